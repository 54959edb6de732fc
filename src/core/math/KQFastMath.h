// Table-driven square root and reciprocal square root used for every length, distance
// and normalisation. BuildTables must run (start-up does it) before any other math.
#pragma once

#include <bit>
#include <cstdint>

#include "core/debug/KQAssert.h"

// 2^-46, the square of the float epsilon: Sqrt answers 0 below it, InvSqrt asserts.
inline constexpr float FLT_EPSILON_SQUARED = 0x1p-46f;

namespace KQFastMath {

inline constexpr int kTableSize = 1024;

// False until BuildTables has filled the tables.
extern bool gBuiltTables;
// Entry i holds mantissa bits 13-22 of 1/sqrt(f(i)) and of sqrt(f(i)), where f(i) covers
// [0.5, 1) for i < 512 and [1, 2) above, in steps of its top nine mantissa bits.
extern std::uint32_t gInvSqrtTable[kTableSize];
extern std::uint32_t gSqrtTable[kTableSize];

// Fills both tables once; later calls do nothing. Runs on the main thread at start-up.
void BuildTables();

// 1/sqrt(x): table seed and two Newton steps. Asserts on x below FLT_EPSILON_SQUARED
// (zero, negative) and then answers a meaningless value.
inline float InvSqrt(float x) {
    KQASSERT(gBuiltTables);
    KQASSERT(x >= FLT_EPSILON_SQUARED);
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    const std::uint32_t e = bits & 0x7F800000u;
    const std::uint32_t seed = (((0xBE000000u - e) >> 1) & 0x7F800000u) | gInvSqrtTable[(bits >> 14) & 0x3FFu];
    float r = std::bit_cast<float>(seed);
    r = (3.0f - r * r * x) * r * 0.5f;
    r = (3.0f - r * r * x) * r * 0.5f;
    return r;
}

// sqrt(x): table seed and one Newton step; 0 for x below FLT_EPSILON_SQUARED,
// which includes every negative x.
inline float Sqrt(float x) {
    KQASSERT(gBuiltTables);
    if (FLT_EPSILON_SQUARED > x) return 0.0f;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    const std::uint32_t seed = ((((bits & 0x7F800000u) + 0x3F800000u) >> 1) & 0x7F800000u) | gSqrtTable[(bits >> 14) & 0x3FFu];
    float r = std::bit_cast<float>(seed);
    r = (3.0f - r * r / x) * r * 0.5f;
    return r;
}

}  // namespace KQFastMath
