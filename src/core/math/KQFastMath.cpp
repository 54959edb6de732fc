#include "core/math/KQFastMath.h"

#include <cmath>

namespace KQFastMath {

bool gBuiltTables = false;
std::uint32_t gInvSqrtTable[kTableSize];
std::uint32_t gSqrtTable[kTableSize];

namespace {
// The table's sample point: sign 0, biased exponent 126 + (i >> 9), top nine mantissa
// bits i & 511, so entries 0-511 cover [0.5, 1) and 512-1023 cover [1, 2).
float TableArgument(std::uint32_t i) { return std::bit_cast<float>((0x3F800000u & 0xFF003FFFu) | (i << 14)); }

constexpr std::uint32_t kMantissaTopBits = 0x007FE000u;  // mantissa bits 13-22
}  // namespace

void BuildTables() {
    if (gBuiltTables) return;
    gBuiltTables = true;

    for (std::uint32_t i = 0; i < kTableSize; ++i) {
        float r = 1.0f / std::sqrt(TableArgument(i));
        // 1/sqrt(1) has an empty mantissa; storing all ones instead makes the seed
        // 0.99951 once the exponent of the [0.5, 1) half is attached.
        gInvSqrtTable[i] = (r == 1.0f) ? kMantissaTopBits : (std::bit_cast<std::uint32_t>(r) & kMantissaTopBits);
    }
    for (std::uint32_t i = 0; i < kTableSize; ++i) {
        float s = std::sqrt(TableArgument(i));
        gSqrtTable[i] = (s == 1.0f) ? 0u : (std::bit_cast<std::uint32_t>(s) & kMantissaTopBits);
    }
}

}  // namespace KQFastMath
