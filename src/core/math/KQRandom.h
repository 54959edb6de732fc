// Additive lagged-Fibonacci generator (x[n] = x[n-1] + x[n-32] mod 2^30) over a 55-word
// ring. The game draws from the global gRandom; what only shows (the visual effects'
// particles, their forces' jitter and the wind's) draws from gEffectsRandom, so that no view
// of the game, and no renderer, changes what the game simulates. Nothing locks either.
#pragma once

#include <cstdint>

class KQRandom {
public:
    static constexpr int kStateSize = 55;
    static constexpr std::uint32_t kModulus = 1u << 30;

    // Seeded with the current time in milliseconds.
    KQRandom();
    ~KQRandom() {}

    // The trailing source file and line of these operations name the caller for
    // tracing; they change nothing.

    // Restarts the sequence: the same seed always gives the same sequence.
    void Seed(std::uint32_t seed, const char* file = nullptr, int line = 0);
    std::uint32_t GetSeed() const { return mSeed; }

    // The next value, 0 to 2^30 - 1.
    std::uint32_t Next();
    std::uint32_t NextTraced(const char* file = nullptr, int line = 0) { return Next(); }

    // 0 to 1 inclusive: draws of 2^30 - 32 and above round to exactly 1.0.
    float UnitFloat(const char* file = nullptr, int line = 0);
    // From the smaller to the larger of a and b.
    float FloatRange(float a, float b, const char* file = nullptr, int line = 0);
    // From centre - spread to centre + spread.
    float Around(float centre, float spread, const char* file = nullptr, int line = 0);
    // From -pi to pi.
    float Angle(const char* file = nullptr, int line = 0);
    // From the smaller to the larger of a and b, both included.
    std::int32_t IntRange(std::int32_t a, std::int32_t b, const char* file = nullptr, int line = 0);
    // True for draws of 2^29 and above: about half of them.
    bool Bool(const char* file = nullptr, int line = 0);

    // Ring word i (0-54), for inspection.
    std::uint32_t GetState(int i) const { return mState[i]; }
    // The ring position of the last value produced (0-54).
    std::uint32_t GetIndex() const { return mIndex; }
    // Puts back a state read from GetState and GetIndex, so the sequence goes on from there;
    // false, with nothing changed, for an index past the ring.
    bool SetState(std::uint32_t seed, const std::uint32_t (&state)[kStateSize], std::uint32_t index);

private:
    std::uint32_t mSeed;
    std::uint32_t mState[kStateSize];
    std::uint32_t mIndex;  // ring position of the last value produced
};

extern KQRandom gRandom;
extern KQRandom gEffectsRandom;
