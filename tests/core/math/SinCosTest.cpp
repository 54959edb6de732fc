// KQSinCos: against the double-precision library rounded once to float, at the quarter
// turns, across a sweep of angles, and where it hands over to the float library; the block
// form and the wide run give the same bits lane by lane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/math/KQSinCos.h"

namespace {

std::uint32_t Bits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

TEST(SinCos, MatchesTheRoundedDoubleResult) {
    const float halfPi = 1.5707964f;
    const float special[] = {0.0f,     1e-30f,     -1e-30f,      1e-4f,   halfPi,   -halfPi,  2 * halfPi,
                             3 * halfPi, 4 * halfPi, 0.785398f, -0.785398f, 100.0f, -2500.5f, 1048575.0f};
    for (float a : special) {
        float s = 0.0f, c = 0.0f;
        KQSinCos(a, s, c);
        EXPECT_EQ(s, static_cast<float>(std::sin(static_cast<double>(a)))) << a;
        EXPECT_EQ(c, static_cast<float>(std::cos(static_cast<double>(a)))) << a;
    }
    // A sweep over several turns either way: the rounded double result, and never more than
    // one unit in the last place from the float library.
    int differing = 0;
    for (int i = -200000; i <= 200000; ++i) {
        const float a = static_cast<float>(i) * 1.3e-4f;
        float s = 0.0f, c = 0.0f;
        KQSinCos(a, s, c);
        const float ds = static_cast<float>(std::sin(static_cast<double>(a)));
        const float dc = static_cast<float>(std::cos(static_cast<double>(a)));
        if (s != ds) ++differing;
        if (c != dc) ++differing;
        EXPECT_LE(std::fabs(s - std::sin(a)), std::fabs(std::nextafter(std::sin(a), 2.0f) - std::sin(a))) << a;
        EXPECT_LE(std::fabs(c - std::cos(a)), std::fabs(std::nextafter(std::cos(a), 2.0f) - std::cos(a))) << a;
    }
    EXPECT_LE(differing, 4) << "rare double roundings only";
}

TEST(SinCos, ZerosLargeAnglesAndNaN) {
    float s = 1.0f, c = 0.0f;
    KQSinCos(-0.0f, s, c);
    EXPECT_EQ(Bits(s), Bits(-0.0f)) << "the sine keeps the sign of a zero";
    EXPECT_EQ(c, 1.0f);
    for (float angle : {3e6f, -7.5e9f, std::numeric_limits<float>::infinity()}) {
        // Read through a volatile, so that neither side is folded at compile time: the
        // compiler's folded cosine is correctly rounded, the library's can differ by a unit.
        const volatile float held = angle;
        const float a = held;
        KQSinCos(a, s, c);
        EXPECT_EQ(Bits(s), Bits(std::sin(a))) << a;
        EXPECT_EQ(Bits(c), Bits(std::cos(a))) << a;
    }
    KQSinCos(std::numeric_limits<float>::quiet_NaN(), s, c);
    EXPECT_TRUE(std::isnan(s));
    EXPECT_TRUE(std::isnan(c));
}

TEST(SinCos, TheBlockGivesEachAnglesOwnResult) {
    // Zeros and angles the library takes among ordinary ones, in every lane position.
    const float inf = std::numeric_limits<float>::infinity();
    const float mixed[] = {-0.0f, 0.0f, 3e6f, -inf, std::numeric_limits<float>::quiet_NaN(), 1e-30f, 1048575.0f};
    for (int shift = 0; shift < 8; ++shift) {
        float angles[8], sines[8], cosines[8];
        for (int j = 0; j < 8; ++j) {
            const int m = j - shift;
            angles[j] = m >= 0 && m < 7 ? mixed[m] : static_cast<float>(j * 7 - 20) * 0.9f;
        }
        KQSinCosBlock(angles, sines, cosines);
        for (int j = 0; j < 8; ++j) {
            float s = 0.0f, c = 0.0f;
            KQSinCos(angles[j], s, c);
            EXPECT_EQ(Bits(sines[j]), Bits(s)) << angles[j];
            EXPECT_EQ(Bits(cosines[j]), Bits(c)) << angles[j];
        }
    }
    // Ordinary angles over many turns either way, in every lane.
    for (int i = -20000; i < 20000; i += 8) {
        float angles[8], sines[8], cosines[8];
        for (int j = 0; j < 8; ++j) angles[j] = static_cast<float>(i + j) * 0.0137f + 0.001f * static_cast<float>(j);
        KQSinCosBlock(angles, sines, cosines);
        for (int j = 0; j < 8; ++j) {
            float s = 0.0f, c = 0.0f;
            KQSinCos(angles[j], s, c);
            ASSERT_EQ(Bits(sines[j]), Bits(s)) << angles[j];
            ASSERT_EQ(Bits(cosines[j]), Bits(c)) << angles[j];
        }
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
TEST(SinCos, TheWideRunGivesEachAnglesOwnResult) {
    if (!KQHasAVX2()) GTEST_SKIP() << "no AVX2 on this machine";
    // Runs of eights and a last four, with zeros and angles the library takes among them.
    const float inf = std::numeric_limits<float>::infinity();
    const float mixed[] = {-0.0f, 0.0f, 3e6f, -inf, std::numeric_limits<float>::quiet_NaN(), 1e-30f, 1048575.0f};
    constexpr int kCount = 20;
    for (int i = -20000; i < 20000; i += kCount) {
        float angles[kCount], sines[kCount], cosines[kCount];
        for (int j = 0; j < kCount; ++j) {
            angles[j] = static_cast<float>(i + j) * 0.0137f + 0.001f * static_cast<float>(j);
        }
        if (i % 400 == 0) angles[(i / 400 + 100) % kCount] = mixed[(i / 400 + 700) % 7];
        KQSinCosRunWide(angles, sines, cosines, kCount);
        for (int j = 0; j < kCount; ++j) {
            float s = 0.0f, c = 0.0f;
            KQSinCos(angles[j], s, c);
            ASSERT_EQ(Bits(sines[j]), Bits(s)) << angles[j];
            ASSERT_EQ(Bits(cosines[j]), Bits(c)) << angles[j];
        }
    }
}
#endif

}  // namespace
