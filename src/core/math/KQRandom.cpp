#include "core/math/KQRandom.h"

#include "core/debug/KQDebugger.h"
#include "core/math/KQMathhelp.h"

KQRandom gRandom;
KQRandom gEffectsRandom;

KQRandom::KQRandom() { Seed(KQGetTimeMs()); }

void KQRandom::Seed(std::uint32_t seed, const char* file, int line) {
    mState[0] = seed;
    for (int i = 1; i < kStateSize; ++i) {
        // (31 x previous + 1) mod 2^30; the first word may use all 32 bits, so the
        // product is formed in 64 bits.
        mState[i] = static_cast<std::uint32_t>((31ull * mState[i - 1] + 1ull) % kModulus);
    }
    mIndex = kStateSize - 1;
    mSeed = seed;
}

bool KQRandom::SetState(std::uint32_t seed, const std::uint32_t (&state)[kStateSize], std::uint32_t index) {
    if (index >= static_cast<std::uint32_t>(kStateSize)) return false;
    for (int i = 0; i < kStateSize; ++i) mState[i] = state[i];
    mIndex = index;
    mSeed = seed;
    return true;
}

std::uint32_t KQRandom::Next() {
    mIndex = (mIndex + 1) % kStateSize;
    // Unsigned wrap-around keeps the sum right modulo 2^30.
    mState[mIndex] = (mState[(mIndex + 23) % kStateSize] + mState[(mIndex + 54) % kStateSize]) % kModulus;
    return mState[mIndex];
}

float KQRandom::UnitFloat(const char* file, int line) { return static_cast<float>(Next()) / 1073741824.0f; }

float KQRandom::FloatRange(float a, float b, const char* file, int line) {
    if (a > b) KQSwap(a, b);
    return a + UnitFloat() * (b - a);
}

float KQRandom::Around(float centre, float spread, const char* file, int line) {
    return centre + spread * (2.0f * UnitFloat() - 1.0f);
}

float KQRandom::Angle(const char* file, int line) { return UnitFloat() * kKQTwoPi - kKQPi; }

std::int32_t KQRandom::IntRange(std::int32_t a, std::int32_t b, const char* file, int line) {
    if (a > b) {
        const std::int32_t t = a;
        a = b;
        b = t;
    }
    // The draw's top 15 bits scaled onto the span. The product is formed in 64 bits: the
    // results are the same for spans up to 65538, and larger spans stay within [a, b]
    // instead of overflowing.
    const std::int64_t span = static_cast<std::int64_t>(b) - a + 1;
    const std::int64_t n = NextTraced(file, line);
    return static_cast<std::int32_t>(a + ((n / 32768) * span) / 32768);
}

bool KQRandom::Bool(const char* file, int line) {
    const std::uint32_t n = NextTraced(file, line);
    return ((n / 32768) * 2) / 32768 != 0;
}
