/*
 * Checks planes, given by a normal n and a number D with signed distance n . p + D, and lines,
 * given by an origin and a direction. Most expected values are worked out by hand; the line to
 * segment distance is also compared with a dense sampling of the segment. Several cases use a
 * normal or direction that is not of unit length, since the functions differ in whether they make
 * up for it. Each test builds its own objects, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/math/KQLine3.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQPlane.h"
#include "core/math/KQQuat.h"
#include "support/AssertRecorder.h"
#include "tests/core/math/MathTestSupport.h"

namespace {

TEST(PlaneTest, ThroughThreePoints) {
    KQPlane plane;
    // The order of the points decides the side. (b - a) x (c - a) is +z here and the expected
    // normal is -z, so the normal points to the side from which the points run clockwise.
    // Exchanging two points would flip it.
    ASSERT_TRUE(KQPlaneFromPoints(plane, KQVector3(0, 0, 0), KQVector3(1, 0, 0), KQVector3(0, 1, 0)));
    mathtest::ExpectNear(plane.GetNormal(), 0, 0, -1, 1e-6);
    EXPECT_EQ(plane.GetD(), 0.0f);

    // The edges are (0, 2, 0) and (3, 0, 0) with cross product (0, 0, -6), so the normal is +z,
    // and D = -n . p = -5.
    ASSERT_TRUE(KQPlaneFromPoints(plane, KQVector3(0, 0, 5), KQVector3(0, 2, 5), KQVector3(3, 0, 5)));
    mathtest::ExpectNear(plane.GetNormal(), 0, 0, 1, 1e-6);
    EXPECT_NEAR(plane.GetD(), -5.0f, 1e-6f);
    for (const KQVector3& p : {KQVector3(0, 0, 5), KQVector3(0, 2, 5), KQVector3(3, 0, 5)})
        EXPECT_NEAR(plane.DistanceTo(p), 0.0f, 1e-6f);

    // Three points on one line define no plane. The function returns false and leaves the plane
    // passed in as it was, which the D of 7 shows.
    KQPlane kept(KQVector3(1, 0, 0), 7.0f);
    EXPECT_FALSE(KQPlaneFromPoints(kept, KQVector3(0, 0, 0), KQVector3(1, 1, 1), KQVector3(2, 2, 2)));
    EXPECT_EQ(kept.GetD(), 7.0f);
    // A repeated point gives an edge of zero length and is refused as well.
    EXPECT_FALSE(KQPlaneFromPoints(kept, KQVector3(1, 1, 1), KQVector3(1, 1, 1), KQVector3(0, 3, 0)));
}

TEST(PlaneTest, DistancesSidesAndProjection) {
    const KQPlane plane;  // z = 0, normal +z
    // Points near the plane count as on it, on both sides alike: 0.005 is within the band and 0.02
    // is outside it.
    EXPECT_EQ(plane.ClassifyPoint(KQVector3(3, 4, 0.005f)), kPlaneSide_On);
    EXPECT_EQ(plane.ClassifyPoint(KQVector3(3, 4, -0.005f)), kPlaneSide_On);
    EXPECT_EQ(plane.ClassifyPoint(KQVector3(3, 4, 0.02f)), kPlaneSide_Front);
    EXPECT_EQ(plane.ClassifyPoint(KQVector3(3, 4, -0.02f)), kPlaneSide_Back);
    EXPECT_FLOAT_EQ(plane.DistanceTo(KQVector3(9, 9, -2.5f)), -2.5f);

    // With n = (0, 0, 2) the value for z = 5 is 10. ClosestPoint divides by the squared length: 5
    // - 10 * 2 / 4 = 0. KQProjectPointOnPlane does not: 5 - 10 * 2 = -15, so it needs a unit
    // normal to land on the plane.
    const KQPlane unnormalised(KQVector3(0, 0, 2), 0.0f);
    mathtest::ExpectNear(unnormalised.ClosestPoint(KQVector3(1, 1, 5)), 1, 1, 0, 1e-6);
    mathtest::ExpectNear(KQProjectPointOnPlane(unnormalised, KQVector3(1, 1, 5)), 1, 1, -15, 1e-6);

    // A unit normal, where both functions agree. The distance of (5, 5, 1) is 3 + 4 - 2 = 5, and
    // the foot is (2, 1, 1).
    const KQPlane tilted(KQVector3(0.6f, 0.8f, 0.0f), -2.0f);
    const KQVector3 foot = tilted.ClosestPoint(KQVector3(5, 5, 1));
    EXPECT_NEAR(tilted.DistanceTo(foot), 0.0f, 1e-5f);
    mathtest::ExpectNear(KQProjectPointOnPlane(tilted, KQVector3(5, 5, 1)), foot.x, foot.y, foot.z, 1e-5);
}

TEST(PlaneTest, NormalizedAndStrictlyInFront) {
    // The normal has length 5, and D is divided by it too, -10 / 5 = -2, so the plane stays where
    // it is.
    const KQPlane plane = KQPlane(KQVector3(0, 3, 4), -10).Normalized();
    mathtest::ExpectNear(plane.GetNormal(), 0, 0.6, 0.8, 1e-5);
    EXPECT_NEAR(plane.GetD(), -2, 1e-5);
    EXPECT_TRUE(plane.IsInFront(KQVector3(0, 0, 3)));
    EXPECT_FALSE(plane.IsInFront(KQVector3(0, 0, 2.5f)));  // on the plane is not in front
    EXPECT_FALSE(plane.IsInFront(KQVector3(0, 0, 0)));
}

TEST(PlaneTest, TransformByMatrixRowAndColumnForms) {
    // Points move as (p, 1) x M, so a plane moves as the column product M^-1 . (n, d),
    // which is also the row product (n, d) x (M^-1)^T.
    const KQPlane plane(KQVector3(0, 0, 1), -1.0f);  // z = 1
    // The quarter turn about x takes +z to -y, so the plane z = 1 becomes y = -1; the lift along z
    // then slides the plane within itself. The point (2, -1, 1) goes to (2, -1, 2), which lies on
    // it.
    KQMatrix move(KQQuat(KQVector3(1, 0, 0), kKQHalfPi));
    move = Translate(move, 0.0f, 0.0f, 3.0f);
    const KQPlane moved = Inverse(move) * plane;  // column form with the inverse
    // A point of the plane, moved, lies on the moved plane.
    const KQVector3 p = move.TransformPoint(KQVector3(2, -1, 1));
    EXPECT_NEAR(moved.DistanceTo(p), 0.0f, 1e-5f);

    // Transform of a plane is a plain row product and does not invert anything itself. The caller
    // has to pass the inverse transpose of the matrix that moves the points.
    KQMatrix inverseTranspose = Inverse(move);
    inverseTranspose.Transpose();
    KQPlane rowMoved = plane;
    rowMoved.Transform(inverseTranspose);
    EXPECT_NEAR(rowMoved.DistanceTo(p), 0.0f, 1e-5f);
    mathtest::ExpectNear(rowMoved.GetNormal(), moved.GetNormal().x, moved.GetNormal().y, moved.GetNormal().z, 1e-6);
    const KQPlane viaOperator = plane * inverseTranspose;
    EXPECT_FLOAT_EQ(viaOperator.GetD(), rowMoved.GetD());
}

TEST(PlaneTest, TextFormRoundTripNormalisesTheNormal) {
    std::ostringstream out;
    out << KQPlane(KQVector3(0, 3, 4), -2.5f);
    // Writing leaves the normal at its length of 5; it is the reading below that brings it to unit
    // length.
    EXPECT_EQ(out.str(), "<<0, 3, 4>, -2.5>");
    std::istringstream in(out.str() + "!");
    KQPlane back;
    in >> back;
    mathtest::ExpectNear(back.GetNormal(), 0, 0.6, 0.8, 1e-6);
    // D is read as written and not divided along with the normal: it stays -2.5, not -0.5. A plane
    // keeps its position through the text form only if its normal had unit length before.
    EXPECT_EQ(back.GetD(), -2.5f);
    EXPECT_EQ(static_cast<char>(in.peek()), '!');

    std::stringstream again;
    again << back;
    KQPlane twice;
    again >> twice;
    mathtest::ExpectNear(twice.GetNormal(), 0, 0.6, 0.8, 1e-6);
    EXPECT_EQ(twice.GetD(), -2.5f);
}

TEST(LineTest, PointDistance) {
    const KQLine3 line(KQVector3(1, 1, 0), KQVector3(0, 0, 1));
    // The line runs along z through (1, 1), so only the offset (3, 4) counts and the z of 100 does
    // not: 9 + 16 = 25.
    EXPECT_FLOAT_EQ(line.DistanceSquared(KQVector3(4, 5, 100)), 25.0f);
    mathtest::ExpectNear(line.GetOrigin(), 1, 1, 0, 0);
    mathtest::ExpectNear(line.GetVector(), 0, 0, 1, 0);

    tavrin::test::AssertRecorder asserts;
    const KQLine3 loose(KQVector3(0, 0, 0), KQVector3(0, 0, 2));
    // The squared length of the direction enters the result: the true squared distance is 1, and
    // the direction of length 2 makes it 4. Callers have to pass a unit vector.
    EXPECT_FLOAT_EQ(loose.DistanceSquared(KQVector3(1, 0, 0)), 4.0f);  // computed with it anyway
    EXPECT_TRUE(asserts.Fired("mVector.IsUnit() == true"));
}

TEST(LineTest, SegmentDistanceAgainstSampledMinimum) {
    struct Case {
        KQLine3 line;
        KQSegment3 segment;
        float distanceSquared, s, t;  // NAN: compare with sampling only
    };
    const KQLine3 xAxis(KQVector3(0, 0, 0), KQVector3(1, 0, 0));
    // The first segment crosses above the line, with its nearest point in the middle. In the
    // parallel case s has no expected value, as it depends on which of the equally near points is
    // taken, but t must be 0. The next two have their nearest point at an end, 1 + 4 = 5, so t is
    // held at 0 or 1. The last is a general skew pair without hand values.
    const Case cases[] = {
        {xAxis, KQSegment3(KQVector3(0, 1, -1), KQVector3(0, 1, 1)), 1.0f, 0.0f, 0.5f},
        {xAxis, KQSegment3(KQVector3(5, 2, 0), KQVector3(6, 2, 0)), 4.0f, NAN, 0.0f},  // parallel
        {xAxis, KQSegment3(KQVector3(3, 1, 2), KQVector3(3, 2, 5)), 5.0f, 3.0f, 0.0f},  // start closest
        {xAxis, KQSegment3(KQVector3(3, 2, 5), KQVector3(-1, 1, 2)), 5.0f, -1.0f, 1.0f},  // end closest
        {KQLine3(KQVector3(1, 2, 3), KQVector3(0.6f, 0.0f, 0.8f)), KQSegment3(KQVector3(-2, 0, 1), KQVector3(4, 5, -2)),
         NAN, NAN, NAN},
    };
    for (const Case& c : cases) {
        float s = 0.0f, t = 0.0f;
        const float d = c.line.DistanceSquared(c.segment, s, t);
        if (!std::isnan(c.distanceSquared)) {
            EXPECT_NEAR(d, c.distanceSquared, 1e-5f);
        }
        if (!std::isnan(c.s)) {
            EXPECT_NEAR(s, c.s, 1e-5f);
        }
        if (!std::isnan(c.t)) {
            EXPECT_NEAR(t, c.t, 1e-5f);
        }
        // The reported parameters give the reported distance, and no sampled pair is closer.
        const KQVector3 onLine = c.line.GetOrigin() + c.line.GetVector() * s;
        // Here t is a fraction of the segment from mStart to mEnd, whereas s is a length along the
        // line's unit vector.
        const KQVector3 onSegment = c.segment.mStart + (c.segment.mEnd - c.segment.mStart) * t;
        EXPECT_NEAR(onLine.DistanceSquared(onSegment), d, 1e-4f);
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 1.0f);
        double best = 1e30;
        for (int i = 0; i <= 1000; ++i) {
            const KQVector3 q = c.segment.mStart + (c.segment.mEnd - c.segment.mStart) * (i / 1000.0f);
            const KQVector3 k = q - c.line.GetOrigin();
            // For a unit direction the squared length of the cross product is the squared distance
            // from q to the endless line. That settles s for each q, so only the segment has to be
            // sampled.
            best = std::fmin(best, k.Cross(c.line.GetVector()).LengthSquared());
        }
        // No sample can be nearer than the true minimum, so the result may exceed the best sample
        // only by rounding.
        EXPECT_LE(d, best + 1e-4);
        // The other direction: the best sample may lie slightly above the minimum. For the skew
        // segment, of squared length 70, half a step of 0.0005 adds at most 70 * 0.0005 * 0.0005,
        // about 0.00002.
        EXPECT_NEAR(d, best, 1e-3);
    }
}

}  // namespace
