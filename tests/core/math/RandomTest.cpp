/*
 * Holds the random generator to exact numbers: how a seed fills its ring of words, the sum a draw
 * is made from, and how draws become integers, floats and booleans. Expected values are worked out
 * separately or replayed on a second generator with the same seed. Every generator is seeded
 * before it draws, so results repeat from run to run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/math/KQMathhelp.h"
#include "core/math/KQRandom.h"

namespace {

TEST(RandomTest, SeedingFillsTheRing) {
    KQRandom r;
    r.Seed(0);
    EXPECT_EQ(r.GetSeed(), 0u);
    // Each word is 31 times the one before plus 1: 0, 1, 32, 993.
    EXPECT_EQ(r.GetState(0), 0u);
    EXPECT_EQ(r.GetState(1), 1u);
    EXPECT_EQ(r.GetState(2), 32u);
    EXPECT_EQ(r.GetState(3), 993u);

    // A seed above 2^30 stays raw in word 0; the rest follow (31 x + 1) mod 2^30.
    r.Seed(0xFFFFFFFFu);
    EXPECT_EQ(r.GetState(0), 0xFFFFFFFFu);
    // Modulo 2^30, 31 x 0xFFFFFFFF + 1 is the same as -30, so word 1 is 1073741794.
    std::uint64_t expect = (31ull * 0xFFFFFFFFull + 1ull) % (1ull << 30);
    EXPECT_EQ(r.GetState(1), expect);
    for (int i = 2; i < KQRandom::kStateSize; ++i) {
        expect = (31ull * expect + 1ull) % (1ull << 30);
        ASSERT_EQ(r.GetState(i), expect) << i;
    }
}

TEST(RandomTest, SequenceIsTheLaggedSumOfTheSeededWords) {
    for (std::uint32_t seed : {0u, 12345u, 0xDEADBEEFu}) {
        KQRandom r;
        r.Seed(seed);
        std::vector<std::uint64_t> x;
        for (int i = 0; i < KQRandom::kStateSize; ++i) x.push_back(r.GetState(i));
        for (int n = 0; n < 500; ++n) {
            // A draw is the latest value plus the one 32 back, modulo 2^30. Word 0 may exceed
            // 2^30, as with 0xDEADBEEF, and the remainder brings the draw back in range.
            const std::uint64_t next = (x[x.size() - 1] + x[x.size() - 32]) % (1ull << 30);
            x.push_back(next);
            ASSERT_EQ(r.Next(), next) << "seed " << seed << " draw " << n;
        }
    }
}

TEST(RandomTest, SameSeedSameSequenceAndReseedRestarts) {
    KQRandom a, b;
    a.Seed(777);
    b.Seed(777);
    std::vector<std::uint32_t> first;
    for (int i = 0; i < 200; ++i) {
        first.push_back(a.Next());
        EXPECT_EQ(first.back(), b.Next());
        EXPECT_LT(first.back(), 1u << 30);
    }
    a.Seed(777, __FILE__, __LINE__);
    // Passing a file and line changes neither the seeding nor the draws.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(a.NextTraced(__FILE__, __LINE__), first[i]);
}

TEST(RandomTest, RangesStayWithinTheirBounds) {
    KQRandom r;
    r.Seed(42);
    int trues = 0;
    int seenLow = 0, seenHigh = 0;
    for (int i = 0; i < 20000; ++i) {
        EXPECT_EQ(r.IntRange(5, 5), 5);
        // Bounds may come in either order and both are included; the counts show that 3 and 7 are
        // really reached.
        const int v = r.IntRange(7, 3);
        EXPECT_GE(v, 3);
        EXPECT_LE(v, 7);
        seenLow += (v == 3);
        seenHigh += (v == 7);
        const int wide = r.IntRange(0, 65535);
        EXPECT_GE(wide, 0);
        EXPECT_LE(wide, 65535);
        const float f = r.FloatRange(2.0f, 1.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 2.0f);
        const float around = r.Around(10.0f, 0.5f);
        EXPECT_GE(around, 9.5f);
        EXPECT_LE(around, 10.5f);
        const float angle = r.Angle();
        EXPECT_GE(angle, -kKQPi);
        EXPECT_LE(angle, kKQPi);
        const float u = r.UnitFloat();
        EXPECT_GE(u, 0.0f);
        EXPECT_LE(u, 1.0f);
        trues += r.Bool();
    }
    EXPECT_GT(seenLow, 0);
    EXPECT_GT(seenHigh, 0);
    EXPECT_NEAR(trues / 20000.0, 0.5, 0.02);
}

TEST(RandomTest, DrawsMapOntoFloatsIntegersAndBooleansExactly) {
    // Replay the same draws through Next to see what each operation made of them.
    KQRandom r, shadow;
    r.Seed(99);
    // Each call on r must use up exactly one draw; otherwise shadow falls out of step and later
    // comparisons fail.
    shadow.Seed(99);
    for (int i = 0; i < 5000; ++i) {
        const std::uint32_t n = shadow.Next();
        EXPECT_EQ(r.Bool(), n >= (1u << 29));
        const std::uint32_t m = shadow.Next();
        // The top 15 bits are scaled to the 31 values from -10 to 20. The largest draw gives 32767
        // x 31 / 32768 = 30, so 20.
        EXPECT_EQ(r.IntRange(-10, 20), -10 + static_cast<int>(((m / 32768) * 31) / 32768));
        const std::uint32_t k = shadow.Next();
        EXPECT_EQ(r.UnitFloat(), static_cast<float>(k) / 1073741824.0f);
    }
    // The largest draws round to exactly 1.0 and never beyond.
    EXPECT_EQ(static_cast<float>((1u << 30) - 32) / 1073741824.0f, 1.0f);
    // Floats just below 2^30 are 64 apart. 2^30 - 32 is the midpoint and rounds to 2^30; 2^30 - 33
    // rounds down to 2^30 - 64.
    EXPECT_LT(static_cast<float>((1u << 30) - 33) / 1073741824.0f, 1.0f);
}

TEST(RandomTest, WideIntegerSpansStayInRange) {
    // Spans beyond 65538 would overflow a 32-bit product; they must still land in range.
    KQRandom r;
    r.Seed(3);
    for (int i = 0; i < 20000; ++i) {
        // The bounds are 4000000000 apart, more than a signed 32-bit integer holds.
        const std::int32_t v = r.IntRange(-2000000000, 2000000000);
        EXPECT_GE(v, -2000000000);
        EXPECT_LE(v, 2000000000);
        const std::int32_t w = r.IntRange(0, 1000000);
        EXPECT_GE(w, 0);
        EXPECT_LE(w, 1000000);
    }
}

TEST(RandomTest, GlobalGeneratorIsReady) {
    gRandom.Seed(5);
    KQRandom local;
    local.Seed(5);
    EXPECT_EQ(gRandom.Next(), local.Next());
}

}  // namespace
