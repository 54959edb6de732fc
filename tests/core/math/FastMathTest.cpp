#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/math/KQFastMath.h"
#include "support/AssertRecorder.h"
#include "tests/core/math/MathTestSupport.h"

namespace {

// Relative error of the fast roots against double precision, over 2^-45 .. 2^45 in
// steps that visit every table entry many times and both exponent parities.
TEST(FastMathTest, RootsMatchDoublePrecisionAcrossTheRange) {
    double worstSqrt = 0.0, worstInv = 0.0;
    for (float x = 0x1p-45f; x < 0x1p45f; x *= 1.0137f) {
        const double exact = std::sqrt(static_cast<double>(x));
        worstSqrt = std::fmax(worstSqrt, std::fabs(KQFastMath::Sqrt(x) - exact) / exact);
        worstInv = std::fmax(worstInv, std::fabs(KQFastMath::InvSqrt(x) - 1.0 / exact) * exact);
    }
    // One Newton step on a seed good to about 2^-9 leaves 1.5 e^2 ~ 6e-6; the reciprocal
    // root takes two steps and is good to float precision.
    EXPECT_LT(worstSqrt, 8e-6);
    EXPECT_LT(worstInv, 4e-7);
}

struct RootCase {
    float x;
    float sqrt;
    float invSqrt;  // NAN: not checked
};

TEST(FastMathTest, EdgeCases) {
    const RootCase cases[] = {
        {0.0f, 0.0f, NAN},
        {-4.0f, 0.0f, NAN},
        {4.0f, 2.0f, 0.5f},
        {0.25f, 0.5f, 2.0f},
        {1.0f, 1.0f, 1.0f},  // the stored 0x007FE000 seed (0.99951) refined
        {2.0f, 1.41421356f, 0.70710678f},
        {1e6f, 1000.0f, 0.001f},
    };
    for (const RootCase& c : cases) {
        EXPECT_NEAR(KQFastMath::Sqrt(c.x), c.sqrt, 8e-6f * (1.0f + c.sqrt)) << c.x;
        if (!std::isnan(c.invSqrt)) {
            EXPECT_NEAR(KQFastMath::InvSqrt(c.x), c.invSqrt, 4e-7f * c.invSqrt) << c.x;
        }
    }
    EXPECT_GT(KQFastMath::Sqrt(FLT_EPSILON_SQUARED), 0.0f);
    EXPECT_NEAR(KQFastMath::Sqrt(FLT_EPSILON_SQUARED), 0x1p-23f, 1e-12f);
    EXPECT_EQ(KQFastMath::Sqrt(std::nextafter(FLT_EPSILON_SQUARED, 0.0f)), 0.0f);
    EXPECT_EQ(KQFastMath::gInvSqrtTable[512], 0x007FE000u);
    EXPECT_EQ(KQFastMath::gSqrtTable[512], 0u);
}

TEST(FastMathTest, BuildTablesTwiceLeavesTablesUnchanged) {
    ASSERT_TRUE(KQFastMath::gBuiltTables);
    std::uint32_t inv[KQFastMath::kTableSize], sq[KQFastMath::kTableSize];
    std::memcpy(inv, KQFastMath::gInvSqrtTable, sizeof(inv));
    std::memcpy(sq, KQFastMath::gSqrtTable, sizeof(sq));
    KQFastMath::BuildTables();
    EXPECT_EQ(std::memcmp(inv, KQFastMath::gInvSqrtTable, sizeof(inv)), 0);
    EXPECT_EQ(std::memcmp(sq, KQFastMath::gSqrtTable, sizeof(sq)), 0);
}

TEST(FastMathTest, AssertsOnUnbuiltTablesAndTinyReciprocalArguments) {
    tavrin::test::AssertRecorder asserts;
    (void)KQFastMath::InvSqrt(0.0f);
    EXPECT_TRUE(asserts.Fired("x >= FLT_EPSILON_SQUARED"));
    (void)KQFastMath::InvSqrt(-1.0f);
    EXPECT_EQ(asserts.Count(), 2u);

    KQFastMath::gBuiltTables = false;  // as before start-up
    (void)KQFastMath::Sqrt(4.0f);
    KQFastMath::gBuiltTables = true;
    EXPECT_TRUE(asserts.Fired("gBuiltTables"));
}

}  // namespace
