/*
 * Pins the numeric contract of the geometry helpers for swept shapes, rays, lines, planes,
 * triangles, angles and the main axis of a point set, with expected values that can be worked out
 * by hand. Tables of rows are fed through one function or a pair of related ones, and a failure
 * prints the row's label or input. In those loops the outputs start as NAN or another marker
 * value, so a result that was never written does not pass for a right one. The tests share no
 * state and may run in any order; deliberate breaks of a precondition are caught by a recorder
 * local to the test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/KQGeometry3.h"
#include "support/AssertRecorder.h"
#include "tests/core/math/MathTestSupport.h"

namespace {

using namespace KQGeometry3;

// r1 is the root taken with the plus sign and divided by 2a, so it is the larger one only while a
// is positive. 1, -3, 2 gives (3 + 1) / 2 = 2 and then 1, while -1, 3, -2 gives (-3 + 1) / -2 = 1
// and then 2. A caller that needs the smaller root has to compare the two.
TEST(Geometry3Test, SolveQuadratic) {
    const struct {
        float a, b, c;
        bool solved;
        // A double root and a plain line count as solved and fill both outputs with the same
        // value: 2x - 4 = 0 gives 2 twice. Once a and b are both near zero there is no answer,
        // even if c is zero too and any x would fit.
        float r1, r2;
        const char* what;
    } cases[] = {
        {1, -3, 2, true, 2, 1, "two roots"},
        {-1, 3, -2, true, 1, 2, "negative leading term"},
        {1, -2, 1, true, 1, 1, "double root"},
        {1, 0, 1, false, 0, 0, "no real root"},
        {0, 2, -4, true, 2, 2, "no quadratic term: the line"},
        {1e-9f, 2, -4, true, 2, 2, "near-zero quadratic term: the line"},
        {0, 0, 1, false, 0, 0, "constant"},
        {0, 0, 0, false, 0, 0, "nothing at all"},
        {1e-9f, 1e-9f, 1, false, 0, 0, "no motion to speak of"},
    };
    for (const auto& k : cases) {
        // EXPECT_NEAR fails on NAN, so a solver that returns true without writing a root is
        // caught.
        float r1 = NAN, r2 = NAN;
        EXPECT_EQ(SolveQuadratic(k.a, k.b, k.c, r1, r2), k.solved) << k.what;
        // Nothing is promised about the roots after a failed solve; the result has to be tested
        // before they are read.
        if (!k.solved) continue;
        EXPECT_NEAR(r1, k.r1, 1e-4) << k.what;
        EXPECT_NEAR(r2, k.r2, 1e-4) << k.what;
    }
}

TEST(Geometry3Test, SweptSpheres) {
    const KQVector3 o(0, 0, 0);
    // Both radii are 1, so contact means centres at most 2 apart, and times are fractions of the
    // step from the first position to the second. Head-on, B covers 20 units from x = 10: the
    // distance falls to 2 after 8 units (0.4) and is back at 2 after 12 (0.6). Only relative
    // motion counts, so two spheres with the same displacement never meet if they start apart.
    const struct {
        KQVector3 a0, a1, b0, b1;
        bool hit;
        // Spheres that already touch or overlap at the start report 0 for both times, wherever
        // they go next. The end of contact is not cut off at the end of the step: with both
        // moving, the gap is 10 - 8t, which reaches 2 at t = 1 and -2 at t = 1.5.
        float t0, t1;
        const char* what;
    } cases[] = {
        {o, o, KQVector3(1.5f, 0, 0), KQVector3(9, 0, 0), true, 0, 0, "overlapping at the start"},
        {o, o, KQVector3(2, 0, 0), KQVector3(2, 0, 0), true, 0, 0, "touching at the start"},
        {o, o, KQVector3(10, 0, 0), KQVector3(-10, 0, 0), true, 0.4f, 0.6f, "head-on through A"},
        {o, KQVector3(4, 0, 0), KQVector3(10, 0, 0), KQVector3(6, 0, 0), true, 1, 1.5f, "both moving"},
        {o, o, KQVector3(10, 5, 0), KQVector3(-10, 5, 0), false, 0, 0, "passing beside"},
        {o, o, KQVector3(10, 0, 0), KQVector3(10, 0, 0), false, 0, 0, "standing still"},
        {o, KQVector3(3, 1, 0), KQVector3(10, 0, 0), KQVector3(13, 1, 0), false, 0, 0, "moving together"},
    };
    for (const auto& k : cases) {
        float t0 = NAN, t1 = NAN;
        EXPECT_EQ(SweptSpheresCollide(1, k.a0, k.a1, 1, k.b0, k.b1, t0, t1), k.hit) << k.what;
        if (!k.hit) continue;
        EXPECT_NEAR(t0, k.t0, 1e-4) << k.what;
        EXPECT_NEAR(t1, k.t1, 1e-4) << k.what;
    }
    float t0, t1;
    // The form with one sphere at rest takes the resting sphere first. The moving one runs the
    // head-on case along y, so it must give the same 0.4.
    ASSERT_TRUE(SweptSphereHitsSphere(1, o, 1, KQVector3(0, 10, 0), KQVector3(0, -10, 0), t0, t1));
    EXPECT_NEAR(t0, 0.4f, 1e-4);
    // Start and end are equal here, so there is no motion to divide by and the answer is a plain
    // miss at distance 10.
    EXPECT_FALSE(SweptSphereHitsSphere(1, o, 1, KQVector3(0, 10, 0), KQVector3(0, 10, 0), t0, t1));
}

TEST(Geometry3Test, SweptBoxes) {
    // e holds half sizes, so two of these boxes meet on an axis once their centres are within 1 +
    // 1 = 2 there.
    const KQVector3 e(1, 1, 1), o(0, 0, 0);
    const struct {
        KQVector3 a1, b0, b1;
        // Contact needs overlap on all three axes at the same time. The box that moves only on y
        // stays 6 apart on x, so it misses although y overlaps at the start.
        bool hit;
        // From 6 to -6 the box covers 12 units, so contact runs from 4/12 to 8/12. Unlike the
        // sphere times, last is cut off at the end of the step: with both moving, the gap 6 - 6t
        // reaches -2 only at t = 4/3, and 1 is reported.
        float first, last;
        const char* what;
    } cases[] = {
        {o, KQVector3(1.5f, 0, 0), KQVector3(5, 0, 0), true, 0, 0, "overlapping at the start"},
        {o, KQVector3(6, 0, 0), KQVector3(-6, 0, 0), true, 1.0f / 3.0f, 2.0f / 3.0f, "approaching, parting within the step"},
        {o, KQVector3(6, 0, 0), KQVector3(-18, 0, 0), true, 1.0f / 6.0f, 1.0f / 3.0f, "passing through"},
        {o, KQVector3(6, 0, 0), KQVector3(9, 0, 0), false, 0, 0, "moving apart"},
        {o, KQVector3(6, 0, 0), KQVector3(5, 0, 0), false, 0, 0, "too slow to arrive within the step"},
        {o, KQVector3(6, 0, 0), KQVector3(6, 0, 0), false, 0, 0, "standing still"},
        {o, KQVector3(6, 0, 0), KQVector3(6, 9, 0), false, 0, 0, "apart on x, moving only on y"},
        {KQVector3(3, 0, 0), KQVector3(6, 0, 0), KQVector3(3, 0, 0), true, 2.0f / 3.0f, 1, "both moving"},
    };
    for (const auto& k : cases) {
        float first = NAN, last = NAN;
        // A starts at the origin in all rows; only its end position comes from the table.
        EXPECT_EQ(SweptBoxesCollide(e, o, k.a1, e, k.b0, k.b1, first, last), k.hit) << k.what;
        if (!k.hit) continue;
        EXPECT_NEAR(first, k.first, 1e-5) << k.what;
        EXPECT_NEAR(last, k.last, 1e-5) << k.what;
    }
}

TEST(Geometry3Test, RaysAgainstVerticalCylinders) {
    // The height of the centre must not matter: the cylinder has no end caps, and rays at z = 0
    // and z = 100 are judged by x and y alone.
    const KQVector3 center(10, 0, 5);
    const struct {
        KQVector3 origin, direction;
        bool hit;
        // t counts in lengths of direction, which need not be a unit vector. The climbing ray (1,
        // 0, 1) therefore still answers 8; normalising it first would give about 11.3. From
        // inside, the near crossing lies behind the origin and comes back as -2. A vertical ray
        // inside never crosses the wall and answers 0.
        float t;
        const char* what;
    } cases[] = {
        {KQVector3(0, 0, 0), KQVector3(1, 0, 0), true, 8, "horizontal, z ignored"},
        {KQVector3(0, 0, 0), KQVector3(1, 0, 1), true, 8, "climbing"},
        {KQVector3(10, 0, 0), KQVector3(1, 0, 0), true, -2, "from inside: behind"},
        {KQVector3(0, 5, 0), KQVector3(1, 0, 0), false, 0, "beside"},
        {KQVector3(10.5f, 0, 100), KQVector3(0, 0, -1), true, 0, "vertical, inside"},
        {KQVector3(0, 0, 100), KQVector3(0, 0, -1), false, 0, "vertical, outside"},
        {KQVector3(0, 0, 0), KQVector3(0, 0, 0), false, 0, "no direction"},
    };
    for (const auto& k : cases) {
        float t = NAN;
        EXPECT_EQ(IntersectRayVerticalCylinder(k.origin, k.direction, center, 2, t), k.hit) << k.what;
        if (k.hit) {
            EXPECT_NEAR(t, k.t, 1e-4) << k.what;
        }
        // The line version must agree with the ray version on hit or miss and on the nearer
        // crossing. Taking the minimum leaves the order of t1 and t2 open.
        float t1 = NAN, t2 = NAN;
        EXPECT_EQ(IntersectLineVerticalCylinder(k.origin, k.direction, center, 2, t1, t2), k.hit) << k.what;
        if (k.hit) {
            EXPECT_NEAR(std::fmin(t1, t2), k.t, 1e-4) << k.what;
            // std::fmin skips a NAN if the other argument is a number, so the line above would
            // pass with one crossing unwritten. This check closes that gap.
            EXPECT_FALSE(std::isnan(t1) || std::isnan(t2)) << k.what;
        }
    }
}

TEST(Geometry3Test, RaysAgainstSpheres) {
    const KQVector3 center(0, 0, 10);
    const struct {
        KQVector3 origin, direction;
        bool hit;
        // t1 is the crossing to use first and not simply the smaller one. From outside it is the
        // entry, 10 - 2 = 8, followed by 12; from the centre it is the exit at 2, and the entry
        // behind the origin moves to t2 as -2. A direction of length 2 halves the parameters to 4
        // and 6.
        float t1, t2;
        const char* what;
    } cases[] = {
        {KQVector3(0, 0, 0), KQVector3(0, 0, 1), true, 8, 12, "entry first"},
        {KQVector3(0, 0, 10), KQVector3(0, 0, 1), true, 2, -2, "from inside: the exit first"},
        {KQVector3(0, 0, 20), KQVector3(0, 0, 1), false, 0, 0, "behind"},
        {KQVector3(5, 0, 0), KQVector3(0, 0, 1), false, 0, 0, "beside"},
        {KQVector3(0, 0, 0), KQVector3(0, 0, 2), true, 4, 6, "direction not of unit length"},
        {KQVector3(0, 0, 10), KQVector3(0, 0, 0), false, 0, 0, "no direction"},
    };
    for (const auto& k : cases) {
        float t1 = NAN, t2 = NAN;
        // A sphere wholly behind the origin is a miss here, whereas the vertical cylinder test
        // accepts crossings behind it.
        EXPECT_EQ(IntersectRaySphere(k.origin, k.direction, center, 2, t1, t2), k.hit) << k.what;
        if (!k.hit) continue;
        EXPECT_NEAR(t1, k.t1, 1e-4) << k.what;
        EXPECT_NEAR(t2, k.t2, 1e-4) << k.what;
    }
}

TEST(Geometry3Test, RaysAgainstBoxes) {
    const KQBoundbox box(KQVector3(0, 0, 0), KQVector3(2, 2, 2));
    const struct {
        KQVector3 origin, direction;
        bool hit;
        // The ray is inside the box while it is inside all three slabs, from the latest entry to
        // the earliest exit. The diagonal miss is in the x slab for t in 2..4 and in the y slab
        // for 5..7, which do not overlap. From inside, tNear is negative. A ray that runs along a
        // slab boundary still counts as inside that slab.
        float tNear, tFar;
        const char* what;
    } cases[] = {
        {KQVector3(-2, 1, 1), KQVector3(1, 0, 0), true, 2, 4, "straight through"},
        {KQVector3(1, 1, 1), KQVector3(1, 0, 0), true, -1, 1, "from inside"},
        {KQVector3(-2, 3, 1), KQVector3(1, 0, 0), false, 0, 0, "parallel, outside a slab"},
        {KQVector3(-2, 2, 2), KQVector3(1, 0, 0), true, 2, 4, "parallel, on two slab boundaries"},
        {KQVector3(-2, -2, 1), KQVector3(1, 1, 0), true, 2, 4, "diagonal"},
        {KQVector3(-2, -5, 1), KQVector3(1, 1, 0), false, 0, 0, "diagonal miss"},
        {KQVector3(1, 1, 1), KQVector3(0, 0, 0), false, 0, 0, "no direction, even inside"},
    };
    for (const auto& k : cases) {
        float tNear = NAN, tFar = NAN;
        EXPECT_EQ(IntersectRayBox(k.origin, k.direction, box, tNear, tFar), k.hit) << k.what;
        if (!k.hit) continue;
        EXPECT_NEAR(tNear, k.tNear, 1e-5) << k.what;
        EXPECT_NEAR(tFar, k.tFar, 1e-5) << k.what;
    }
    // A long thin box turned a quarter about z and doubled along its local x.
    const KQBoundbox thin(KQVector3(-1, -0.1f, -0.1f), KQVector3(1, 0.1f, 0.1f));
    // The scale acts in the box's own frame before the turn. Local x runs from -1 to 1, is doubled
    // to -2..2 and then lies along world y around (5, 0, 0). The ray from y = -10 enters at y = -2
    // (8) and leaves at y = 2 (12). Scaling along world x instead would give 9 and 11.
    const KQQuat quarter(KQVector3(0, 0, 1), kKQHalfPi);
    float tNear, tFar;
    ASSERT_TRUE(IntersectRayOrientedBox(KQVector3(5, -10, 0), KQVector3(0, 1, 0), thin, KQVector3(5, 0, 0), quarter,
                                        KQVector3(2, 1, 1), tNear, tFar));
    EXPECT_NEAR(tNear, 8, 1e-4);
    EXPECT_NEAR(tFar, 12, 1e-4);
    // At y = 3 the ray passes beyond the long end of the turned box, which reaches only y = 2.
    EXPECT_FALSE(IntersectRayOrientedBox(KQVector3(-10, 3, 0), KQVector3(1, 0, 0), thin, KQVector3(5, 0, 0), quarter,
                                         KQVector3(2, 1, 1), tNear, tFar));
}

TEST(Geometry3Test, ClosestPointsOfLines) {
    const struct {
        KQVector3 a0, a1, b0, b1;
        // sA and sB are fractions of a segment's length along its endless line and are not clamped
        // to the ends: the closest point at x = 6 on a segment from 0 to 2 gives 3. Parallel
        // lines, or one without length, have no unique answer and give 0 for both.
        float sA, sB;
        const char* what;
    } cases[] = {
        {KQVector3(0, 0, 0), KQVector3(4, 0, 0), KQVector3(1, -1, 1), KQVector3(1, 1, 1), 0.25f, 0.5f, "skew"},
        {KQVector3(0, 0, 0), KQVector3(2, 0, 0), KQVector3(6, -1, 0), KQVector3(6, 1, 0), 3, 0.5f, "beyond the ends"},
        {KQVector3(0, 0, 0), KQVector3(2, 0, 0), KQVector3(0, 1, 0), KQVector3(2, 1, 0), 0, 0, "parallel"},
        {KQVector3(0, 0, 0), KQVector3(0, 0, 0), KQVector3(1, -1, 1), KQVector3(1, 1, 1), 0, 0, "no length"},
    };
    for (const auto& k : cases) {
        float sA = NAN, sB = NAN;
        ClosestPointsOnSegmentLines(k.a0, k.a1, sA, k.b0, k.b1, sB);
        EXPECT_NEAR(sA, k.sA, 1e-5) << k.what;
        EXPECT_NEAR(sB, k.sB, 1e-5) << k.what;
        float s1 = NAN, s2 = NAN;
        const bool found = ClosestPointsOnLines(KQLine3(k.a0, k.a1 - k.a0), s1, KQLine3(k.b0, k.b1 - k.b0), s2, 0.001f);
        // The table has no column for success. The two rows without a unique answer are exactly
        // those with both fractions 0, so that stands in for it; a new solvable row whose answer
        // is 0 and 0 would break this.
        EXPECT_EQ(found, k.sA != 0 || k.sB != 0) << k.what;
        // The direction passed is the full difference of the end points, so the parameters equal
        // the segment fractions. They are compared on failure too, which means the function must
        // write 0 to both before returning false.
        EXPECT_NEAR(s1, k.sA, 1e-5) << k.what;
        EXPECT_NEAR(s2, k.sB, 1e-5) << k.what;
    }
    // Unit lines answer distances along them.
    float t1, t2;
    EXPECT_TRUE(ClosestPointsOnUnitLines(KQLine3(KQVector3(0, 0, 0), KQVector3(1, 0, 0)), t1,
                                         KQLine3(KQVector3(3, 5, 1), KQVector3(0, -1, 0)), t2, 1e-6f));
    // The first line passes x = 3 after 3 units, and the second drops from y = 5 to y = 0 after 5.
    EXPECT_NEAR(t1, 3, 1e-5);
    EXPECT_NEAR(t2, 5, 1e-5);
    tavrin::test::AssertRecorder asserts;
    ClosestPointsOnUnitLines(KQLine3(KQVector3(0, 0, 0), KQVector3(2, 0, 0)), t1,
                             KQLine3(KQVector3(3, 5, 1), KQVector3(0, -1, 0)), t2, 1e-6f);
    // A direction of length 2 breaks the unit length rule. The condition is matched as text, so
    // rewording the assert in the function means changing this string as well.
    EXPECT_TRUE(asserts.Fired("line1.mVector.IsUnit() == true"));
}

TEST(Geometry3Test, PointsLinesAndPlanes) {
    EXPECT_FLOAT_EQ(TripleProduct(KQVector3(1, 0, 0), KQVector3(0, 1, 0), KQVector3(0, 0, 1)), 1.0f);
    // A plane is n.p + d = 0 and n need not be of unit length. With n = (0, 0, 2) and d = -2 it is
    // z = 1; the point gives 2 * 3 - 2 = 4, and dividing by n.n = 4 moves it by one whole n, from
    // z = 3 to 1.
    mathtest::ExpectNear(ProjectPointOntoPlane(KQVector3(1, 2, 3), KQVector3(0, 0, 2), -2), 1, 2, 1, 1e-6);
    // A zero normal defines no plane, so the point comes back unchanged instead of being divided
    // by zero.
    mathtest::ExpectNear(ProjectPointOntoPlane(KQVector3(1, 2, 3), KQVector3(0, 0, 0), 5), 1, 2, 3, 0);

    float t = 99;
    // The arguments are point, origin and direction, and t counts in lengths of the direction: (3
    // - 1) * 2 / 4 = 1.
    mathtest::ExpectNear(ClosestPointOnLine(KQVector3(3, 4, 0), KQVector3(1, 0, 0), KQVector3(2, 0, 0), t), 3, 0, 0, 1e-6);
    EXPECT_FLOAT_EQ(t, 1.0f);
    t = 99;
    mathtest::ExpectNear(ClosestPointOnLine(KQVector3(3, 4, 0), KQVector3(1, 0, 0), KQVector3(0, 0, 0), t), 1, 0, 0, 0);
    EXPECT_EQ(t, 99);  // not written for a line without direction

    // Includes normals along the axes, where crossing with a fixed helper axis could collapse to
    // zero, and skewed ones. The checks below want a unit, mutually perpendicular set but do not
    // fix the order or handedness of u and v.
    for (const KQVector3& n : {KQVector3(1, 0, 0), KQVector3(0, 1, 0), KQVector3(0, 0, -1),
                               KQVector3(0.6f, 0.8f, 0), KQVector3(0.48f, -0.6f, 0.64f)}) {
        KQVector3 u, v;
        MakePerpendicularVectors(n, u, v);
        EXPECT_NEAR(u.Length(), 1, 1e-4) << n;
        EXPECT_NEAR(v.Length(), 1, 1e-4) << n;
        EXPECT_NEAR(u.Dot(n), 0, 1e-5) << n;
        EXPECT_NEAR(v.Dot(n), 0, 1e-5) << n;
        EXPECT_NEAR(u.Dot(v), 0, 1e-5) << n;
    }

    t = 99;
    mathtest::ExpectNear(IntersectRayPlane(KQVector3(0, 0, 5), KQVector3(0, 0, 1), KQVector3(0, 0, 1), -2, t), 0, 0, 2, 1e-6);
    EXPECT_FLOAT_EQ(t, -3.0f);  // behind the origin is still an answer
    t = 99;
    // A ray parallel to the plane returns its own origin and leaves t alone, so an unchanged t is
    // the only sign of a miss in this form.
    mathtest::ExpectNear(IntersectRayPlane(KQVector3(0, 0, 5), KQVector3(1, 0, 0), KQVector3(0, 0, 1), -2, t), 0, 0, 5, 0);
    EXPECT_EQ(t, 99);
    KQVector3 point;
    // The bool form reports the parallel case directly. Here z falls from 5 to 2 in three steps
    // while y climbs by 3.
    EXPECT_TRUE(IntersectLinePlane(KQLine3(KQVector3(0, 0, 5), KQVector3(0, 1, -1)), KQPlane(KQVector3(0, 0, 1), -2), point, t));
    mathtest::ExpectNear(point, 0, 3, 2, 1e-6);
    EXPECT_FALSE(IntersectLinePlane(KQLine3(KQVector3(0, 0, 5), KQVector3(0, 1, 0)), KQPlane(KQVector3(0, 0, 1), -2), point, t));

    const struct {
        KQVector3 p0, p1;
        bool hit;
        // The plane is z = 2 with a tolerance of 0.1. A start at 2.05 counts as being on it and
        // answers 0 even though the segment leads away. The segment may cross from either side:
        // from z = 0 to 6 it meets the plane at 2/6.
        float t;
    } segments[] = {{KQVector3(0, 0, 4), KQVector3(0, 0, 0), true, 0.5f},
                    {KQVector3(0, 0, 2.05f), KQVector3(0, 0, 9), true, 0},  // starts within the tolerance
                    {KQVector3(0, 0, 4), KQVector3(0, 0, 3), false, 0},
                    {KQVector3(0, 0, 0), KQVector3(0, 0, 6), true, 1.0f / 3.0f}};
    for (const auto& s : segments) {
        float st = NAN;
        EXPECT_EQ(IntersectSegmentPlane(s.p0, s.p1, 0.1f, KQPlane(KQVector3(0, 0, 1), -2), point, st), s.hit) << s.p0;
        if (s.hit) {
            EXPECT_NEAR(st, s.t, 1e-6) << s.p0;
        }
    }
}

TEST(Geometry3Test, Triangles) {
    // The long edge is the line x + y = 2, so (1, 1) lies on the border and counts as inside,
    // while (1.5, 1.5) does not. The first point floats at z = 3 and still passes, because the
    // test drops the axis along the normal.
    const KQVector3 a(0, 0, 0), b(2, 0, 0), c(0, 2, 0), up(0, 0, 1);
    const struct {
        KQVector3 p;
        bool inside;
    } points[] = {{KQVector3(0.5f, 0.5f, 3), true}, {KQVector3(1, 1, 0), true},  // on the long edge
                  {KQVector3(1.5f, 1.5f, 0), false}, {KQVector3(-0.1f, 1, 0), false}};
    for (const auto& k : points) {
        EXPECT_EQ(PointInTriangle(k.p, a, b, c, up), k.inside) << k.p;
        const KQVector3 triangle[3] = {a, b, c};
        EXPECT_EQ(PointInTriangle(k.p, triangle, up), k.inside) << k.p;
    }
    // A triangle in the x-z plane is tested without its y; one without a normal holds nothing.
    EXPECT_TRUE(PointInTriangle(KQVector3(0.5f, 7, 0.5f), a, b, KQVector3(0, 0, 2), KQVector3(0, -1, 0)));
    // The point is a corner of the collinear shape and is still refused, since a zero normal
    // leaves no plane to test in.
    EXPECT_FALSE(PointInTriangle(KQVector3(0, 0, 0), a, b, KQVector3(4, 0, 0), KQVector3(0, 0, 0)));

    float u, v, w;
    // u belongs to the first corner, so the point a gives 1, 0, 0. At the centroid the three
    // weights are equal.
    BarycentricWeights(a, b, c, a, u, v, w);
    EXPECT_NEAR(u, 1, 1e-5);
    EXPECT_NEAR(v, 0, 1e-5);
    EXPECT_NEAR(w, 0, 1e-5);
    BarycentricWeights(a, b, c, KQVector3(2.0f / 3, 2.0f / 3, 0), u, v, w);
    EXPECT_NEAR(u, 1.0f / 3, 1e-4);
    EXPECT_NEAR(v, 1.0f / 3, 1e-4);
    EXPECT_NEAR(w, 1.0f / 3, 1e-4);
    BarycentricWeights(a, b, KQVector3(4, 0, 0), KQVector3(1, 1, 0), u, v, w);
    // One NAN among the weights would make the sum NAN, which equals nothing, so a single
    // comparison covers all three.
    EXPECT_EQ(u + v + w, 0.0f);  // no area: zero weights, not non-numbers

    const struct {
        KQVector3 a, b, c;
        bool degenerate;
    } shapes[] = {{a, b, c, false}, {a, b, KQVector3(4, 0, 0), true}, {a, a, c, true}, {a, a, a, true}};
    for (const auto& s : shapes) EXPECT_EQ(IsDegenerateTriangle(s.a, s.b, s.c), s.degenerate) << s.c;

    const KQVector3 square[4] = {KQVector3(0, 0, 0), KQVector3(1, 0, 0), KQVector3(1, 1, 0), KQVector3(0, 1, 0)};
    EXPECT_NEAR(PolygonArea(4, square), 1.0f, 1e-5);
    // The first three corners form half of the square.
    EXPECT_NEAR(PolygonArea(3, square), 0.5f, 1e-5);
    tavrin::test::AssertRecorder asserts;
    // Two points break the precondition, but the call must still return, and with an area of 0.
    EXPECT_EQ(PolygonArea(2, square), 0.0f);
    EXPECT_TRUE(asserts.Fired("numVerts >= 3"));
}

TEST(Geometry3Test, TrianglesAgainstTriangles) {
    KQSegment3 segment;
    // A vertical triangle standing through a flat one: they share a piece of the x axis.
    ASSERT_TRUE(TrianglesIntersect(KQVector3(-2, -2, 0), KQVector3(4, -2, 0), KQVector3(-2, 4, 0), KQVector3(-1, 0, -1),
                                   KQVector3(1, 0, -1), KQVector3(0, 0, 1), segment));
    // At z = 0 the upright triangle is half as wide as its base of 2, so it spans x from -0.5 to
    // 0.5, well inside the flat triangle's -2 to 2 on that line. The absolute value leaves open
    // which end is the start.
    EXPECT_NEAR(std::fabs(segment.mStart.x - segment.mEnd.x), 1.0f, 1e-4);
    EXPECT_NEAR(segment.mStart.y, 0, 1e-5);
    EXPECT_NEAR(segment.mStart.z, 0, 1e-5);
    // Parallel, apart, and degenerate.
    EXPECT_FALSE(TrianglesIntersect(KQVector3(0, 0, 0), KQVector3(1, 0, 0), KQVector3(0, 1, 0), KQVector3(0, 0, 1),
                                    KQVector3(1, 0, 1), KQVector3(0, 1, 1), segment));
    // The upright triangle crosses the flat one's plane, but between x = 9.5 and 10.5, so the two
    // pieces on the common line do not overlap.
    EXPECT_FALSE(TrianglesIntersect(KQVector3(-2, -2, 0), KQVector3(4, -2, 0), KQVector3(-2, 4, 0), KQVector3(9, 0, -1),
                                    KQVector3(11, 0, -1), KQVector3(10, 0, 1), segment));
    EXPECT_FALSE(TrianglesIntersect(KQVector3(0, 0, 0), KQVector3(1, 0, 0), KQVector3(2, 0, 0), KQVector3(0, 0, -1),
                                    KQVector3(1, 0, 1), KQVector3(0, 1, 1), segment));

    // A line across a triangle in its plane; one that misses it.
    ASSERT_TRUE(TriangleCutByLine(KQLine3(KQVector3(-5, 1, 0), KQVector3(1, 0, 0)), KQVector3(0, 0, 0), KQVector3(4, 0, 0),
                                  KQVector3(0, 4, 0), segment));
    // On y = 1 the triangle reaches from x = 0 to 3. The exact comparison also fixes the order of
    // the ends: the start is at x = 3, against the direction of the line.
    EXPECT_EQ(segment, KQSegment3(KQVector3(3, 1, 0), KQVector3(0, 1, 0)));
    EXPECT_FALSE(TriangleCutByLine(KQLine3(KQVector3(-5, 9, 0), KQVector3(1, 0, 0)), KQVector3(0, 0, 0),
                                   KQVector3(4, 0, 0), KQVector3(0, 4, 0), segment));
}

TEST(Geometry3Test, SpheresAgainstTrianglesBoxesAndPlanes) {
    const KQVector3 a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    const KQPlane plane(KQVector3(0, 0, 1), 0);
    const struct {
        KQVector3 center;
        float radius;
        // onEdge is true only for a touching sphere whose nearest point is on the border. The
        // centre (3, 3, 0) is sqrt(8), about 2.83, from (1, 1, 0) on the long edge, so radius 3
        // touches and radius 2 does not.
        bool touches, onEdge;
        KQVector3 closest;
    } cases[] = {
        {KQVector3(0.5f, 0.5f, 1), 1.5f, true, false, KQVector3(0.5f, 0.5f, 0)},
        {KQVector3(0.5f, 0.5f, 2), 1.5f, false, false, KQVector3(0.5f, 0.5f, 0)},
        {KQVector3(1, -1, 0), 1.5f, true, true, KQVector3(1, 0, 0)},
        {KQVector3(1, -2, 0), 1.5f, false, false, KQVector3(0, 0, 0)},
        {KQVector3(3, 3, 0), 3.0f, true, true, KQVector3(1, 1, 0)},
        {KQVector3(3, 3, 0), 2.0f, false, false, KQVector3(1, 1, 0)},
    };
    for (const auto& k : cases) {
        KQVector3 closest(-9, -9, -9);
        float distance = -1;
        // Starts as true so that the rows expecting false show that the flag is written on a miss
        // too.
        bool onEdge = true;
        EXPECT_EQ(SphereTouchesTriangle(a, b, c, plane, k.center, k.radius, closest, distance, onEdge), k.touches)
            << k.center;
        EXPECT_EQ(onEdge, k.onEdge) << k.center;
        // The closest point and distance are compared only on contact; the points listed in the
        // rows that miss are not checked.
        if (k.touches) {
            mathtest::ExpectNear(closest, k.closest.x, k.closest.y, k.closest.z, 1e-4);
            EXPECT_NEAR(distance, (k.center - k.closest).Length(), 1e-4) << k.center;
        }
    }

    const KQBoundbox box(KQVector3(0, 0, 0), KQVector3(1, 1, 1));
    // The face x = 1 is exactly one radius away, and the border case counts as a hit.
    EXPECT_TRUE(SphereIntersectsBox(box, 1.0f, KQVector3(2, 0.5f, 0.5f)));  // touching
    EXPECT_FALSE(SphereIntersectsBox(box, 0.9f, KQVector3(2, 0.5f, 0.5f)));

    // The unit cube's six planes with outward normals... inside means behind none of them.
    const KQPlane inward[6] = {KQPlane(KQVector3(1, 0, 0), 0),  KQPlane(KQVector3(-1, 0, 0), 1),
                               KQPlane(KQVector3(0, 1, 0), 0),  KQPlane(KQVector3(0, -1, 0), 1),
                               KQPlane(KQVector3(0, 0, 1), 0),  KQPlane(KQVector3(0, 0, -1), 1)};
    // The first two planes evaluate to x and 1 - x, both at least 0 inside the cube. A sphere is
    // rejected once its centre is further than its radius behind a plane: at x = -0.5 a radius of
    // 0.5 still reaches the plane and 0.4 does not.
    EXPECT_TRUE(SphereInsidePlanes(KQVector3(0.5f, 0.5f, 0.5f), 0.1f, inward));
    EXPECT_TRUE(SphereInsidePlanes(KQVector3(-0.5f, 0.5f, 0.5f), 0.5f, inward));
    EXPECT_FALSE(SphereInsidePlanes(KQVector3(-0.5f, 0.5f, 0.5f), 0.4f, inward));
    KQVector3 corners[8];
    KQBoundbox(KQVector3(0.2f, 0.2f, 0.2f), KQVector3(0.4f, 0.4f, 0.4f)).GetCorners(corners);
    EXPECT_TRUE(BoxInsidePlanes(corners, inward));
    KQBoundbox(KQVector3(-3, 0.2f, 0.2f), KQVector3(-2, 0.4f, 0.4f)).GetCorners(corners);
    // All eight corners lie behind the plane x = 0, which is enough to reject the box.
    EXPECT_FALSE(BoxInsidePlanes(corners, inward));
}

TEST(Geometry3Test, Angles) {
    // A dot product just above 1 still gives 0.
    const KQVector3 v = KQVector3(0.6f, 0.8f, 0).Normalized();
    // The arc cosine of anything above 1 is NAN, so the dot product has to be clamped before the
    // call.
    EXPECT_EQ(AngleBetweenUnitVectors(v, v), 0.0f);
    // Inputs need not be of unit length here. Near pi the arc cosine is steep: an error of 1e-7 in
    // the dot product moves the angle by sqrt(2e-7), about 4.5e-4, hence the wider tolerance of
    // the next check.
    EXPECT_NEAR(AngleBetween(KQVector3(2, 0, 0), KQVector3(0, 0, 3)), kKQHalfPi, 1e-5);
    // Near pi the fast normalisation shows in the arc cosine.
    EXPECT_NEAR(AngleBetween(KQVector3(2, 0, 0), KQVector3(-3, 0, 0)), kKQPi, 1e-3);
    // A vector without length has no angle; 0 is the agreed answer.
    EXPECT_EQ(AngleBetween(KQVector3(0, 0, 0), KQVector3(1, 0, 0)), 0.0f);
}

TEST(Geometry3Test, PrincipalAxis) {
    const KQVector3 points[] = {KQVector3(0, 0, 1),   KQVector3(1, 1, 1.1f), KQVector3(2, 2, 0.9f),
                                KQVector3(3, 3, 1),   KQVector3(4, 4, 1.05f), KQVector3(2.1f, 1.9f, 1)};
    KQVector3 centroid, axis;
    ComputePrincipalAxis(6, points, centroid, axis);
    EXPECT_NEAR(centroid.x, 2.0166667f, 1e-4);
    EXPECT_NEAR(centroid.z, 1.0083333f, 1e-4);
    // The points scatter closely around the diagonal x = y. An axis has no preferred sign, so
    // either direction along the diagonal is accepted.
    EXPECT_NEAR(std::fabs(axis.Dot(KQVector3(1, 1, 0).Normalized())), 1.0f, 1e-3);
    // No points must give a centroid of zero, with no division by the count. The old centroid is
    // still in the variable, so the function has to overwrite it.
    ComputePrincipalAxis(0, points, centroid, axis);
    mathtest::ExpectNear(centroid, 0, 0, 0, 0);
}

}  // namespace
