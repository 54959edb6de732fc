/*
 * Checks the two-, three- and four-component vectors, their text and binary stream forms, and the
 * scalar helpers beside them. Expected values are worked out by hand or in double precision, and
 * the tolerance tests sit just inside and just outside each limit. Where a call is meant to
 * assert, a recorder is set up first and then asked which conditions failed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "core/math/KQVector.h"
#include "core/streams/KQStreamIO.h"
#include "support/AssertRecorder.h"
#include "tests/core/math/MathTestSupport.h"

namespace {

// The limit itself counts as zero: 0.000001 passes and 0.0000011 does not. The vector forms apply
// the same limit.
TEST(VectorTest, ZeroToleranceBoundary) {
    EXPECT_TRUE(IsZero(0.000001f));
    EXPECT_TRUE(IsZero(-0.000001f));
    EXPECT_FALSE(IsZero(0.0000011f));
    EXPECT_TRUE(KQVector3(0.000001f, -0.000001f, 0.0f).IsZero());
    EXPECT_FALSE(KQVector3(0.0f, 0.0f, 0.0000011f).IsZero());
    EXPECT_TRUE(KQVector2(0.000001f, 0.0f).IsZero());
    EXPECT_FALSE(KQVector2(0.0f, 0.00001f).IsZero());
}

TEST(VectorTest, UnitToleranceBoundary) {
    struct Case {
        KQVector3 v;
        bool unit;
    };
    const Case cases[] = {
        {KQVector3(1.0009f, 0.0f, 0.0f), true},
        {KQVector3(0.0f, 0.0f, -1.0009f), true},
        {KQVector3(0.9991f, 0.0f, 0.0f), true},
        // Length goes through the fast square root (one Newton step, relative error up
        // to about 6e-6): exactly 1.001 comes out as 1.0009985 and still counts as unit,
        // so the rejection is checked just beyond the fast root's error.
        {KQVector3(1.0011f, 0.0f, 0.0f), false},
        {KQVector3(0.0f, 1.002f, 0.0f), false},
        {KQVector3(0.998f, 0.0f, 0.0f), false},
        {KQVector3(0.6f, 0.8f, 0.0f), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v.IsUnit(), c.unit) << c.v;
}

// A difference of 0.0000005 in one component is still equal, while 0.00001 is not. operator!= must
// give the opposite answer to operator== on the same tolerance.
TEST(VectorTest, EqualityUsesTheZeroTolerancePerComponent) {
    const KQVector3 a(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(a == KQVector3(1.0f, 2.0f, 3.0f + 0.0000005f));
    EXPECT_TRUE(a.IsEqual(KQVector3(1.0f + 0.0000005f, 2.0f, 3.0f)));
    EXPECT_TRUE(a != KQVector3(1.0f, 2.00001f, 3.0f));
    EXPECT_FALSE(a != KQVector3(1.0f, 2.0f, 3.0f));
}

TEST(VectorTest, ArithmeticAgainstDoubleReference) {
    const KQVector3 a(1.5f, -2.0f, 0.25f), b(-0.5f, 4.0f, 3.0f);
    mathtest::ExpectNear(a + b, 1.0, 2.0, 3.25, 1e-6);
    mathtest::ExpectNear(a - b, 2.0, -6.0, -2.75, 1e-6);
    mathtest::ExpectNear(-a, -1.5, 2.0, -0.25, 1e-6);
    mathtest::ExpectNear(2.0f * a, 3.0, -4.0, 0.5, 1e-6);
    mathtest::ExpectNear(a / 4.0f, 0.375, -0.5, 0.0625, 1e-6);
    // The products are -0.75, -8 and 0.75, so the dot product is -8.
    EXPECT_FLOAT_EQ(Dot(a, b), -0.75f - 8.0f + 0.75f);
    // a x b = (ay bz - az by, az bx - ax bz, ax by - ay bx)
    mathtest::ExpectNear(Cross(a, b), -6.0 - 1.0, -0.125 - 4.5, 6.0 - 1.0, 1e-5);
    mathtest::ExpectNear(a.Cross(b), -7.0, -4.625, 5.0, 1e-5);
    EXPECT_NEAR(a.Length(), std::sqrt(2.25 + 4.0 + 0.0625), 1e-5);
    EXPECT_NEAR(a.Distance(b), std::sqrt(4.0 + 36.0 + 7.5625), 1e-5);
    EXPECT_FLOAT_EQ(KQVector3::DistanceSquared(a, b), 47.5625f);

    // Adding b and taking a away again leaves b = (-0.5, 4, 3); times 2 and divided by 4 that is
    // (-0.25, 2, 1.5).
    KQVector3 c = a;
    c += b;
    c -= a;
    c *= 2.0f;
    c /= 4.0f;
    mathtest::ExpectNear(c, -0.25, 2.0, 1.5, 1e-6);

    // The length is 5, which gives the exact ratios 0.6 and 0.8.
    const KQVector3 n = KQVector3(3.0f, 0.0f, 4.0f).Normalized();
    mathtest::ExpectNear(n, 0.6, 0.0, 0.8, 1e-6);
    KQVector2 v2(3.0f, 4.0f);
    EXPECT_NEAR(v2.Length(), 5.0f, 1e-5f);
    EXPECT_NEAR(v2.GetNormalized().x, 0.6f, 1e-6f);
    EXPECT_FLOAT_EQ(v2.DistanceSquared(KQVector2(0.0f, 0.0f)), 25.0f);
    EXPECT_FLOAT_EQ((v2 + KQVector2(1.0f, 1.0f)).y, 5.0f);
}

TEST(VectorTest, TwoComponentArithmetic) {
    const KQVector2 a(3, 4), b(-1, 2);
    const KQVector2 difference = a - b, scaled = 2.0f * a, halved = a / 2.0f, negated = -a;
    EXPECT_EQ(difference.x, 4);
    EXPECT_EQ(difference.y, 2);
    EXPECT_EQ(scaled.x, 6);
    EXPECT_EQ(scaled.y, 8);
    EXPECT_EQ(halved.x, 1.5f);
    EXPECT_EQ(negated.y, -4);
    EXPECT_EQ(a.Dot(b), 5);
    EXPECT_EQ(a.Cross(b), 10);  // 3 * 2 - 4 * -1
    EXPECT_EQ(b.Cross(a), -10);
    EXPECT_TRUE(KQVector2(0.6f, 0.8f).IsUnit());
    EXPECT_FALSE(a.IsUnit());
}

TEST(VectorTest, SnapNearZeroAndValidity) {
    KQVector3 v(0.0000005f, 1.0f, -0.0000009f);
    v.SnapNearZero();
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 1.0f);
    EXPECT_EQ(v.z, 0.0f);
    // -0.0f compares equal to 0.0f, so the check on v.z above cannot tell them apart; the sign bit
    // shows that a small negative value snaps to positive zero.
    EXPECT_FALSE(std::signbit(v.z));
    EXPECT_TRUE(v.IsValid());
    EXPECT_FALSE(KQVector3(0.0f, std::numeric_limits<float>::infinity(), 0.0f).IsValid());
    EXPECT_FALSE(KQVector3(NAN, 0.0f, 0.0f).IsValid());
}

TEST(VectorTest, NormalizeOfZeroAsserts) {
    tavrin::test::AssertRecorder asserts;
    // A zero vector has no direction. The test asks only that the assertion fires, not what v
    // holds afterwards.
    KQVector3 v(0.0f, 0.0f, 0.0f);
    v.Normalize();
    EXPECT_TRUE(asserts.Fired("x >= FLT_EPSILON_SQUARED"));
}

TEST(VectorTest, TextFormWritesAndReadsBack) {
    std::ostringstream out;
    // Nothing separates the two vectors in the stream, so reading them back depends on the reader
    // consuming the first ">" and stopping there.
    out << KQVector3(1.0f, 2.0f, 3.0f) << KQVector3(-0.5f, 0.0f, 1e-3f);
    EXPECT_EQ(out.str(), "<1, 2, 3><-0.5, 0, 0.001>");

    // The added word shows that the second read takes nothing past its own closing bracket.
    std::istringstream in(out.str() + "tail");
    KQVector3 a, b;
    in >> a >> b;
    mathtest::ExpectNear(a, 1, 2, 3, 0);
    mathtest::ExpectNear(b, -0.5, 0, 0.001f, 0);
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "tail");
}

TEST(VectorTest, TextReaderSkipsAnySeparatorsAndKeepsUnreadComponents) {
    struct Case {
        const char* text;
        float x, y, z;
    };
    const Case cases[] = {
        {"<4,5,6>", 4, 5, 6},
        {"  4 5 6", 4, 5, 6},
        {"[x=4; y=-5.5; z=6e2]", 4, -5.5f, 600},
        {"<7, 8", 7, 8, 9},  // z keeps its previous value at the end of the stream
        {"", 1, 2, 9},
    };
    for (const Case& c : cases) {
        // The start values differ from the expected ones where a number is read, so a component
        // that keeps its start value is one the text did not supply: "<7, 8" leaves z at 9.
        KQVector3 v(1.0f, 2.0f, 9.0f);
        std::istringstream in(c.text);
        in >> v;
        EXPECT_EQ(v.x, c.x) << c.text;
        EXPECT_EQ(v.y, c.y) << c.text;
        EXPECT_EQ(v.z, c.z) << c.text;
    }
    // The closing ">" is consumed only when it is there.
    std::istringstream in("<1, 2, 3 ] more");
    KQVector3 v;
    in >> v;
    // The space after the 3 has been skipped, but the "]" stays in the stream for the next reader.
    EXPECT_EQ(static_cast<char>(in.peek()), ']');
}

TEST(VectorTest, BinaryFormIsTwelveRawBytes) {
    std::stringstream stream;
    const KQVector3 v(1.0f, -2.0f, 0.5f);
    const KQVector4 w(1.0f, 2.0f, 3.0f, 4.0f);
    // 3 floats and 4 floats of 4 bytes each make 12 + 16 = 28 bytes, with no count or padding
    // between them. The reads below must follow the same order.
    KQWriteVector3(stream, &v);
    KQWriteFloat4(stream, &w);
    EXPECT_EQ(stream.str().size(), 28u);
    KQVector3 r;
    KQVector4 s;
    KQReadVector3(stream, &r);
    KQReadFloat4(stream, &s);
    EXPECT_TRUE(r == v);
    EXPECT_EQ(s.W(), 4.0f);
}

TEST(VectorTest, ScalarHelpers) {
    EXPECT_EQ(KQMin(2.0f, -1.0f), -1.0f);
    EXPECT_EQ(KQMax(2.0f, -1.0f), 2.0f);
    EXPECT_EQ(KQClamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(KQClamp(-5.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(KQClamp(0.5f, 0.0f, 1.0f), 0.5f);
    float a = 1.0f, b = 2.0f;
    KQSwap(a, b);
    EXPECT_EQ(a, 2.0f);
    EXPECT_EQ(KQFabs(-3.0f), 3.0f);
    // A sight of a quarter turn beside the half-turn-wide default magnifies by tan(pi/4) /
    // tan(pi/8); the default itself by 1, and a zero field of view does not divide.
    EXPECT_NEAR(ComputeZoomFactor(kKQHalfPi * 0.5f, kKQHalfPi), 1.0f / std::tan(kKQPi / 8.0f), 1e-5f);
    EXPECT_FLOAT_EQ(ComputeZoomFactor(kKQHalfPi, kKQHalfPi), 1.0f);
    EXPECT_EQ(ComputeZoomFactor(0.0f, kKQHalfPi), 1.0f);

    // Made only now, so that the count covers nothing but the calls to KQAcosClamped.
    tavrin::test::AssertRecorder asserts;
    EXPECT_FLOAT_EQ(KQAcosClamped(0.5f), std::acos(0.5f));
    EXPECT_EQ(asserts.Count(), 0u);
    // Outside [-1, 1] the function reports an assertion and still answers for the nearest end: 0
    // for 1.0001 and pi for -1.5. That makes the two reports counted below.
    EXPECT_EQ(KQAcosClamped(1.0001f), 0.0f);
    EXPECT_FLOAT_EQ(KQAcosClamped(-1.5f), kKQPi);
    EXPECT_EQ(asserts.Count(), 2u);
    EXPECT_TRUE(asserts.Fired("num <= 1.0f && num >= -1.0f"));
}

}  // namespace
