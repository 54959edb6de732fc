/*
 * Checks the quaternion class against a double-precision reference, against the row-form matrices
 * and against its own conversions run there and back. Since q and -q are one rotation,
 * ExpectSameRotation and RotationAngleBetween accept either sign; components are compared directly
 * where the sign is part of the result. A tolerance of 0 asks for equal values, not close ones.
 * The two tests that provoke assertions hold an AssertRecorder while they do.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "core/math/KQMatrix.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQMatrix43.h"
#include "core/math/KQQuat.h"
#include "support/AssertRecorder.h"
#include "tests/core/math/MathTestSupport.h"

namespace {

using mathtest::D3;

// Built on first use: axis-angle construction needs the fast-math tables, which do not
// exist yet while static objects are constructed.
const std::vector<KQQuat>& Rotations() {
    static const std::vector<KQQuat> rotations = {
        KQQuat(),
        KQQuat(KQVector3(0, 0, 1), kKQHalfPi),
        KQQuat(KQVector3(1, 0, 0), 3.1f),
        KQQuat(KQVector3(1, -2, 0.5f), 1.3f),
        KQQuat(KQVector3(-0.3f, 0.2f, 0.9f), 2.9f),
        KQQuat(KQVector3(0, 1, 0), -2.0f),
        KQQuat(KQVector3(1, 1, 1), 0.01f),
    };
    return rotations;
}

// Same rotation: q or -q.
void ExpectSameRotation(const KQQuat& a, const KQQuat& b, float tolerance) {
    // A negative dot product means b lies nearer to -a, so b is negated before the comparison. For
    // b = -a the dot is -1 and the differences come out as 0.
    const float sign = a.Dot(b) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, sign * b.x, tolerance);
    EXPECT_NEAR(a.y, sign * b.y, tolerance);
    EXPECT_NEAR(a.z, sign * b.z, tolerance);
    EXPECT_NEAR(a.w, sign * b.w, tolerance);
}

// Angle of the rotation turning a into b, in double precision.
double RotationAngleBetween(const KQQuat& a, const KQQuat& b) {
    // The dot product of unit quaternions is the cosine of half the angle between them, and fabs
    // makes q and -q count as one. Products are taken in double because near 1 a small error in
    // the cosine becomes a large one in the angle.
    double d = std::fabs(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                         static_cast<double>(a.z) * b.z + static_cast<double>(a.w) * b.w);
    // Rounding can lift the dot product just past 1, where acos gives NaN.
    return 2.0 * std::acos(std::fmin(1.0, d));
}

TEST(QuatTest, AxisAngleConstruction) {
    struct Case {
        KQVector3 axis;
        float angle;
        KQQuat expected;
    };
    const float s = std::sin(kKQPi / 4.0f), c = std::cos(kKQPi / 4.0f);
    // The axis is normalised first: (0, 0, 2) with a quarter turn gives z = sin(pi / 4) = 0.7071,
    // not twice that. A zero axis, or one only 1e-7 long, gives the identity although the angle is
    // 1.
    const Case cases[] = {
        {KQVector3(0, 0, 0), 1.0f, KQQuat(0, 0, 0, 1)},
        {KQVector3(0, 0, 2), kKQHalfPi, KQQuat(0, 0, s, c)},
        {KQVector3(-3, 0, 0), kKQPi, KQQuat(-1, 0, 0, std::cos(kKQHalfPi))},
        {KQVector3(0.0000001f, 0, 0), 1.0f, KQQuat(0, 0, 0, 1)},
    };
    for (const Case& k : cases) {
        const KQQuat q(k.axis, k.angle);
        EXPECT_NEAR(q.x, k.expected.x, 1e-6f);
        EXPECT_NEAR(q.y, k.expected.y, 1e-6f);
        EXPECT_NEAR(q.z, k.expected.z, 1e-6f);
        EXPECT_NEAR(q.w, k.expected.w, 1e-6f);
    }
}

TEST(QuatTest, RotateMatchesRowFormMatrixAndDoubleReference) {
    mathtest::ExpectNear(KQQuat(KQVector3(0, 0, 1), kKQHalfPi).Rotate(KQVector3(1, 0, 0)), 0, 1, 0, 1e-6);
    const KQVector3 v(0.3f, -1.2f, 2.0f);
    const double vd[3] = {v.x, v.y, v.z};
    const struct {
        KQVector3 axis;
        float angle;
    } cases[] = {{KQVector3(1, -2, 0.5f), 1.3f}, {KQVector3(0, 1, 0), -2.0f}, {KQVector3(3, 1, 1), 3.0f}};
    for (const auto& c : cases) {
        const KQQuat q(c.axis, c.angle);
        double expect[3];
        D3::AxisAngle(c.axis.x, c.axis.y, c.axis.z, c.angle).Apply(vd, expect);
        mathtest::ExpectNear(q.Rotate(v), expect[0], expect[1], expect[2], 1e-5);
        const KQVector3 viaMatrix = v * KQMatrix33(q);
        mathtest::ExpectNear(viaMatrix, expect[0], expect[1], expect[2], 1e-5);
    }
}

TEST(QuatTest, ProductRotatesByTheRightOperandFirst) {
    const KQQuat a(KQVector3(1, 2, 3), 0.7f), b(KQVector3(-1, 0, 2), 1.9f);
    const KQVector3 v(1.0f, -0.5f, 0.25f);
    const KQVector3 composed = (a * b).Rotate(v);
    const KQVector3 stepwise = a.Rotate(b.Rotate(v));
    mathtest::ExpectNear(composed, stepwise.x, stepwise.y, stepwise.z, 1e-5);
    KQQuat c = a;
    c *= b;
    ExpectSameRotation(c, a * b, 0.0f);
    // In matrices: KQMatrix(a x b) = KQMatrix(b) x KQMatrix(a).
    const KQMatrix m = KQMatrix(b) * KQMatrix(a);
    // Row vectors meet the left matrix first, so KQMatrix(b) stands on the left to turn by b
    // before a, while the quaternion product puts b on the right.
    const KQMatrix n(a * b);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], n.m[i], 1e-5f);
}

// The trace of the rotation part is 1 + 2 cos(angle): 2.76 at 0.5 radians, but -0.98 at 3.0. At
// 2.5 about (1, 1, 1) it is -0.60 and the three diagonal entries are nearly equal at -0.20, so the
// largest is picked from a near tie.
TEST(QuatTest, FromMatrixRecoversTheRotationOnEveryBranch) {
    // Trace > 0, and the three largest-diagonal branches (angles near pi about x, y, z).
    const KQQuat cases[] = {
        KQQuat(KQVector3(1, 2, 3), 0.5f),  KQQuat(KQVector3(1, 0.1f, 0.1f), 3.0f),
        KQQuat(KQVector3(0.1f, 1, 0.2f), 3.0f), KQQuat(KQVector3(0.1f, -0.2f, 1), 3.0f),
        KQQuat(KQVector3(1, 1, 1), 2.5f),
    };
    // The fast square root is good to about 6e-6.
    for (const KQQuat& q : cases) {
        KQQuat r;
        ExpectSameRotation(r.FromMatrix(KQMatrix(q)), q, 1e-5f);
        ExpectSameRotation(r.FromMatrix(KQMatrix43(q)), q, 1e-5f);
        ExpectSameRotation(r.FromMatrix(KQMatrix33(q)), q, 1e-5f);
    }
    KQQuat r;
    r.FromMatrix(KQMatrix());
    EXPECT_EQ(r.w, 1.0f);
    EXPECT_EQ(r.x, 0.0f);
    KQMatrix33 halfTurn;
    halfTurn.SetRotation(KQVector3(1, 0, 0), kKQPi);
    r.FromMatrix(halfTurn);
    EXPECT_NEAR(std::fabs(r.x), 1.0f, 1e-6f);
    EXPECT_NEAR(r.y, 0.0f, 1e-6f);
    EXPECT_NEAR(r.z, 0.0f, 1e-6f);
    EXPECT_NEAR(r.w, 0.0f, 1e-6f);
}

TEST(QuatTest, ShortestArcBetweenTwoDirections) {
    struct Case {
        KQVector3 from, to;
    };
    const Case cases[] = {
        {KQVector3(1, 0, 0), KQVector3(0, 1, 0)},  {KQVector3(2, 0, 0), KQVector3(0, 0, -5)},
        {KQVector3(1, 2, 3), KQVector3(-3, 1, 0.5f)}, {KQVector3(0, 0, 1), KQVector3(0.01f, 0, 1)},
        {KQVector3(1, 1, 0), KQVector3(-1, -1.0001f, 0)},
    };
    for (const Case& c : cases) {
        KQQuat q;
        q.FromTwoVectors(c.from, c.to);
        EXPECT_TRUE(q.IsUnit());
        const KQVector3 turned = q.Rotate(c.from.Normalized());
        const KQVector3 target = c.to.Normalized();
        mathtest::ExpectNear(turned, target.x, target.y, target.z, 1e-3);
        // Shortest arc: the rotation angle equals the angle between the directions.
        const double between = std::acos(std::fmax(-1.0, std::fmin(1.0, c.from.Normalized().Dot(target))));
        // Turning from onto to is not enough, as rotations about other axes can do so by larger
        // angles. Measured from the identity, the angle of q must be the smallest one.
        EXPECT_NEAR(RotationAngleBetween(KQQuat(), q), between, 2e-3);
    }
    KQQuat q;
    ExpectSameRotation(q.FromTwoVectors(KQVector3(1, 0, 0), KQVector3(3, 0, 0)), KQQuat(), 0.0f);
    // Opposite directions leave the axis undetermined. For (1, 0, 0) the choice (0, a.z, -a.y) is
    // the zero vector, so the z axis is expected instead; w is 0, the cosine of half a half turn.
    q.FromTwoVectors(KQVector3(1, 0, 0), KQVector3(-1, 0, 0));
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_NEAR(q.z, 1.0f, 1e-6f);
    EXPECT_EQ(q.w, 0.0f);
    q.FromTwoVectors(KQVector3(0, 1, 0), KQVector3(0, -1, 0));
    EXPECT_NEAR(q.z, -1.0f, 1e-6f);  // axis (0, a.z, -a.y)
    EXPECT_EQ(q.w, 0.0f);
}

TEST(QuatTest, EulerAnglesRoundTrip) {
    const KQVector3 eulers[] = {KQVector3(0.3f, -0.7f, 1.1f), KQVector3(-2.5f, 0.4f, 0.9f), KQVector3(3.0f, 1.2f, -3.0f),
                                KQVector3(0.5f, kKQHalfPi, 0.25f), KQVector3(0.0f, -kKQHalfPi, 1.0f)};
    // Several angle triples can describe one rotation, so the rebuilt quaternion is compared, not
    // the angles. The last two triples have a middle angle of plus or minus half pi, where only a
    // combination of the other two is determined.
    for (const KQVector3& e : eulers) {
        const KQQuat q(e);
        KQVector3 back;
        q.GetEuler(back);
        KQQuat again;
        again.FromEuler(back.x, back.y, back.z);
        ExpectSameRotation(again, q, 2e-3f);  // gimbal lock costs precision near +-pi/2
    }
    KQVector3 e;
    KQQuat(KQVector3(0.3f, -0.7f, 1.1f)).GetEuler(e);
    mathtest::ExpectNear(e, 0.3, -0.7, 1.1, 1e-4);
}

TEST(QuatTest, AxisAngleRoundTripAndDriftedUnitQuaternions) {
    KQVector3 axis;
    float angle = 0.0f;
    KQQuat(KQVector3(0, 3, 4), 1.25f).GetAxisAngle(axis, angle);
    EXPECT_NEAR(angle, 1.25f, 1e-6f);
    mathtest::ExpectNear(axis, 0, 0.6, 0.8, 1e-6);

    // w drifted a little past 1 (or -1): the angle must stay a number.
    KQQuat(0.0f, 0.0f, 0.0f, 1.0000001f).GetAxisAngle(axis, angle);
    EXPECT_EQ(angle, 0.0f);
    mathtest::ExpectNear(axis, 0, 0, 0, 0);
    KQQuat(0.0f, 0.0f, 0.0f, -1.0000002f).GetAxisAngle(axis, angle);
    EXPECT_FLOAT_EQ(angle, 2.0f * kKQPi);
}

TEST(QuatTest, GetMatrixIsTheColumnForm) {
    for (const KQQuat& q : Rotations()) {
        KQMatrix column;
        // GetMatrix writes the transpose of what the KQMatrix constructor builds. For a rotation
        // the transpose is the inverse, so using one form in place of the other turns the wrong
        // way.
        q.GetMatrix(column);
        const KQMatrix row(q);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(column(r, c), row(c, r), 1e-6f);
    }
}

TEST(QuatTest, NlerpEndpointsAndNegatedStart) {
    const KQQuat a(KQVector3(1, 0, 0), 0.4f), b(KQVector3(0, 1, 0), 1.4f);
    KQQuat out;
    KQQuat::Nlerp(out, a, b, 0.0f);
    ExpectSameRotation(out, a, 1e-6f);
    KQQuat::Nlerp(out, a, b, 1.0f);
    EXPECT_NEAR(out.w, b.w, 1e-6f);
    EXPECT_NEAR(out.y, b.y, 1e-6f);
    const KQQuat minusA(-a.x, -a.y, -a.z, -a.w);
    // A plain blend of a and -a halfway is the zero vector, which cannot be normalised. Here the
    // start is negated first, so both ends are -a and so is the result.
    KQQuat::Nlerp(out, a, minusA, 0.5f);
    EXPECT_NEAR(out.x, minusA.x, 1e-6f);
    EXPECT_NEAR(out.w, minusA.w, 1e-6f);
    KQQuat::Nlerp(out, a, KQQuat(-b.x, -b.y, -b.z, -b.w), 0.0f);
    EXPECT_NEAR(out.w, -a.w, 1e-6f);  // the start is negated, not the end
}

TEST(QuatTest, FastSlerpFollowsTrueSlerpForEitherSignOfTheEnd) {
    const KQQuat a(KQVector3(1, 2, 0), 0.3f);
    const KQQuat ends[] = {KQQuat(KQVector3(0, 0, 1), 1.5f), KQQuat(KQVector3(1, -1, 2), 2.5f),
                           KQQuat(KQVector3(1, 2, 0), 0.35f)};
    for (const KQQuat& end : ends) {
        const double total = RotationAngleBetween(a, end);
        for (const float sign : {1.0f, -1.0f}) {
            const KQQuat b(end.x * sign, end.y * sign, end.z * sign, end.w * sign);
            for (float t = 0.0f; t <= 1.0f; t += 0.125f) {
                KQQuat out;
                KQQuat::FastSlerp(out, a, b, t);
                EXPECT_TRUE(out.IsUnit());
                // A constant-speed interpolation is t of the way from a and 1 - t from b.
                EXPECT_NEAR(RotationAngleBetween(a, out), t * total, 2e-3 + 0.002 * total) << "t " << t << " sign " << sign;
                EXPECT_NEAR(RotationAngleBetween(out, b), (1.0 - t) * total, 2e-3 + 0.002 * total);
            }
            KQQuat out;
            KQQuat::FastSlerp(out, a, b, 0.0f);
            // At t = 0 the start may come out negated, so either sign passes; at t = 1 the result
            // must be b itself, sign included.
            ExpectSameRotation(out, a, 1e-6f);
            KQQuat::FastSlerp(out, a, b, 1.0f);
            EXPECT_NEAR(out.w, b.w, 1e-6f);
            EXPECT_NEAR(out.x, b.x, 1e-6f);
        }
    }
    EXPECT_FLOAT_EQ(KQQuat::SlerpCorrection(1.0f, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ(KQQuat::SlerpCorrection(0.5f, -0.9f), 1.0f);
    EXPECT_NEAR(KQQuat::SlerpCorrection(0.0f, 0.0f), 1.0f + 0.506926894f, 1e-6f);
}

TEST(QuatTest, AngleBetweenIsHalfTheRelativeRotation) {
    const KQQuat q(KQVector3(1, 2, 3), 1.2f);
    EXPECT_EQ(KQQuat::AngleBetween(q, q), 0.0f);
    // The sign of the dot product does not count, so q and -q are 0 apart. Below, r differs from q
    // by a turn of 0.8 and the result is acos of cos(0.4) = 0.4, half of it.
    EXPECT_EQ(KQQuat::AngleBetween(q, KQQuat(-q.x, -q.y, -q.z, -q.w)), 0.0f);
    const KQQuat r = KQQuat(KQVector3(0, 1, 0), 0.8f) * q;
    EXPECT_NEAR(KQQuat::AngleBetween(q, r), 0.4f, 1e-5f);

    tavrin::test::AssertRecorder asserts;
    EXPECT_FLOAT_EQ(KQQuat::AngleBetween(KQQuat(NAN, 0, 0, 0), q), -kKQPi);
    EXPECT_TRUE(asserts.Fired("false"));
}

TEST(QuatTest, ExpAndLogAreInverse) {
    // Exp repeats as the vector's length grows by 2 pi, so Log can return v only for lengths up to
    // pi, as these are. The zero vector is the case without a direction to divide by.
    const KQVector3 vs[] = {KQVector3(0.1f, 0.2f, -0.3f), KQVector3(1.0f, 0.0f, 0.5f), KQVector3(0, 0, 0)};
    for (const KQVector3& v : vs) {
        const KQQuat e = Exp(v);
        EXPECT_TRUE(e.IsUnit());
        const KQQuat l = Log(e);
        EXPECT_EQ(l.w, 0.0f);
        mathtest::ExpectNear(KQVector3(l.x, l.y, l.z), v.x, v.y, v.z, 1e-5);
        KQQuat m(v.x, v.y, v.z, 7.0f);  // w is ignored by Exp
        m.Exp();
        ExpectSameRotation(m, e, 0.0f);
        m.Log();
        mathtest::ExpectNear(KQVector3(m.x, m.y, m.z), v.x, v.y, v.z, 1e-5);
    }
    // exp of (0, 0, theta / 2) is the rotation by theta about z.
    ExpectSameRotation(Exp(KQVector3(0, 0, 0.6f)), KQQuat(KQVector3(0, 0, 1), 1.2f), 1e-6f);
}

TEST(QuatTest, UnitCheckValidityAndNormalize) {
    tavrin::test::AssertRecorder asserts;
    EXPECT_TRUE(KQQuat().IsUnit());
    // The limit of 0.002 applies to the length, not its square: 1.0015 is 0.0015 off and passes,
    // though its square is 0.003 off; 1.003 fails and raises the assertion. The count of 0 must be
    // read before that call.
    EXPECT_TRUE(KQQuat(0, 0, 0, 1.0015f).IsUnit());
    EXPECT_EQ(asserts.Count(), 0u);
    EXPECT_FALSE(KQQuat(0, 0, 0, 1.003f).IsUnit());
    EXPECT_TRUE(asserts.Fired("check <= 0.002f"));

    KQQuat q(1, 2, 3, 4);
    q.Normalize();
    EXPECT_NEAR(q.Dot(q), 1.0f, 1e-6f);
    EXPECT_EQ(q[0], q.x);
    EXPECT_EQ(q[3], q.w);
    q[1] = INFINITY;
    EXPECT_FALSE(q.IsValid());
    EXPECT_TRUE(KQQuat().IsValid());
}

TEST(QuatTest, TextFormWritesAndReadsNormalised) {
    std::ostringstream out;
    out << KQQuat();
    EXPECT_EQ(out.str(), "<0, 0, 0, 1>");

    // Reading scales to unit length, so w = 2 becomes 1 and (0, 3, 0, 4) is divided by 5. The
    // second read works only if the first consumes its closing bracket.
    std::istringstream in("<0, 0, 0, 2> <0, 3, 0, 4>");
    KQQuat a, b;
    in >> a >> b;
    EXPECT_EQ(a.w, 1.0f);
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_NEAR(b.y, 0.6f, 1e-6f);
    EXPECT_NEAR(b.w, 0.8f, 1e-6f);
}

}  // namespace
