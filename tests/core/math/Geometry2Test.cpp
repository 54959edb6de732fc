#include <gtest/gtest.h>

#include <cmath>

#include "core/math/KQGeometry2.h"

namespace {

using namespace KQGeometry2;

using V = KQVector2;

void ExpectNear(const V& v, float x, float y, float tolerance) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
}

TEST(Geometry2Test, SegmentsIntersect) {
    const struct {
        V p1, p2, p3, p4;
        int result;
        const char* what;
    } cases[] = {
        {V(0, 0), V(2, 0), V(1, 0), V(3, 0), kSegments_Collinear, "collinear, overlapping"},
        {V(0, 0), V(1, 0), V(2, 0), V(3, 0), kSegments_Disjoint, "collinear, apart"},
        {V(0, 0), V(2, 2), V(0, 2), V(2, 0), kSegments_Cross, "crossing"},
        {V(0, 0), V(2, 0), V(2, 0), V(3, 5), kSegments_Cross, "touching at an end point"},
        {V(0, 0), V(2, 0), V(1, 0), V(1, 5), kSegments_Cross, "an end on the other"},
        {V(0, 0), V(2, 0), V(0, 1), V(2, 1), kSegments_Disjoint, "parallel"},
        {V(0, 0), V(2, 2), V(3, 0), V(2, 1.5f), kSegments_Disjoint, "lines cross beyond an end"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(SegmentsIntersect(k.p1, k.p2, k.p3, k.p4), k.result) << k.what;
        EXPECT_EQ(SegmentsIntersect(k.p3, k.p4, k.p1, k.p2), k.result) << k.what << " (swapped)";
    }
}

TEST(Geometry2Test, LinesAndClipping) {
    V point;
    float t = 99;
    ASSERT_TRUE(IntersectLines(V(0, 0), V(2, 2), V(0, 4), V(4, 0), point, t));
    ExpectNear(point, 2, 2, 1e-6f);
    EXPECT_FLOAT_EQ(t, 1.0f);
    ASSERT_TRUE(IntersectLines(V(0, 0), V(1, 1), V(0, 4), V(4, 0), point, t));
    EXPECT_FLOAT_EQ(t, 2.0f);  // not clamped
    EXPECT_FALSE(IntersectLines(V(0, 0), V(1, 1), V(0, 1), V(1, 2), point, t));

    const V mn(0, 0), mx(10, 10);
    const struct {
        V p0, p1;
        bool inside;
        V c0, c1;
        const char* what;
    } cases[] = {
        {V(-5, 5), V(15, 5), true, V(0, 5), V(10, 5), "across"},
        {V(2, 2), V(8, 3), true, V(2, 2), V(8, 3), "inside"},
        {V(5, 5), V(5, 20), true, V(5, 5), V(5, 10), "leaving"},
        {V(-5, -5), V(-1, 20), false, V(0, 0), V(0, 0), "beside"},
        {V(-5, 5), V(5, 15), true, V(0, 10), V(0, 10), "touching a corner"},
        {V(3, 3), V(3, 3), true, V(3, 3), V(3, 3), "a point inside"},
        {V(13, 3), V(13, 3), false, V(0, 0), V(0, 0), "a point outside"},
    };
    for (const auto& k : cases) {
        V p0 = k.p0, p1 = k.p1;
        EXPECT_EQ(ClipSegmentToRectangle(p0, p1, mn, mx), k.inside) << k.what;
        if (!k.inside) continue;
        ExpectNear(p0, k.c0.x, k.c0.y, 1e-5f);
        ExpectNear(p1, k.c1.x, k.c1.y, 1e-5f);
    }
    float t0 = 0, t1 = 1;
    EXPECT_FALSE(ClipParameter(0, 1, t0, t1));  // parallel and outside
    EXPECT_TRUE(ClipParameter(0, -1, t0, t1));
    EXPECT_TRUE(ClipParameter(2, 1, t0, t1));
    EXPECT_FLOAT_EQ(t0, 0.5f);
    EXPECT_TRUE(ClipParameter(-2, -1.5f, t0, t1));
    EXPECT_FLOAT_EQ(t1, 0.75f);
    EXPECT_FALSE(ClipParameter(1, 0.9f, t0, t1));
}

TEST(Geometry2Test, Triangles) {
    const V a(0, 0), b(4, 0), c(0, 4);
    const struct {
        V p, a, b, c;
        bool inside;
        const char* what;
    } cases[] = {
        {V(1, 1), a, b, c, true, "inside"},
        {V(2, 2), a, b, c, true, "on the long edge"},
        {V(0, 2), a, b, c, true, "on the upright edge"},
        {V(0, 0), a, b, c, true, "a corner"},
        {V(3, 3), a, b, c, false, "outside"},
        {V(-1, 1), a, b, c, false, "outside the upright edge"},
        {V(1, 1), a, V(0, 4), V(4, 0), true, "wound the other way, b straight above a"},
        {V(1, 0), a, b, V(8, 0), false, "no area"},
        {V(0, 1), a, V(0, 4), V(0, 8), false, "no area, upright"},
        {V(0, 0), a, a, a, false, "a point"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(PointInTriangle(k.p, k.a, k.b, k.c), k.inside) << k.what;
        const V triangle[3] = {k.a, k.b, k.c};
        EXPECT_EQ(PointInTriangle(k.p, triangle), k.inside) << k.what;
    }
    EXPECT_FLOAT_EQ(TriangleAreaDoubled(a, b, c), 16.0f);
    EXPECT_FLOAT_EQ(TriangleAreaDoubled(a, c, b), 16.0f);

    const V big[3] = {V(0, 0), V(10, 0), V(0, 10)};
    const V small[3] = {V(1, 1), V(2, 1), V(1, 2)};
    const V crossing[3] = {V(5, -5), V(6, 8), V(20, 0)};
    const V apart[3] = {V(20, 20), V(30, 20), V(20, 30)};
    EXPECT_TRUE(TrianglesOverlap(big, small));  // by the centroid
    EXPECT_TRUE(TrianglesOverlap(small, big));
    EXPECT_TRUE(TrianglesOverlap(big, crossing));
    EXPECT_FALSE(TrianglesOverlap(big, apart));
}

TEST(Geometry2Test, DistancesAndCircles) {
    const struct {
        V p;
        float d2;
    } cases[] = {{V(-3, 4), 25}, {V(13, 4), 25}, {V(5, 3), 9}, {V(5, 0), 0}};
    for (const auto& k : cases) EXPECT_FLOAT_EQ(DistanceSquaredToSegment(k.p, V(0, 0), V(10, 0)), k.d2) << k.p.x;
    EXPECT_FLOAT_EQ(DistanceSquaredToSegment(V(3, 4), V(0, 0), V(0, 0)), 25.0f);  // a point
    EXPECT_FLOAT_EQ(SignedDistanceToLine(V(3, 5), V(0, 1), V(0, 2)), 8.0f);

    const V a(0, 0), b(10, 0), n(0, 1);
    const struct {
        V center;
        float radius;
        bool touches;
    } circles[] = {{V(5, 1), 1, true}, {V(5, -2), 1, false}, {V(11, 0.5f), 1.2f, true}, {V(12, 0.5f), 1.2f, false},
                   {V(-0.5f, 0), 0.6f, true}};
    for (const auto& k : circles) EXPECT_EQ(SegmentTouchesCircle(a, b, n, k.center, k.radius), k.touches) << k.center.x;
    // A normal a hair short of unit length (a fast normalisation) still finds the foot
    // between the ends of an axis-aligned edge.
    EXPECT_TRUE(SegmentTouchesCircle(a, b, V(0, 0.99999f), V(5, 0.25f), 0.35f));
    EXPECT_TRUE(SegmentTouchesCircle(V(0, 0), V(0, 10), V(1.00001f, 0), V(0.25f, 5), 0.35f));
}

TEST(Geometry2Test, AnglesAndProjections) {
    const V v = V(0.6f, 0.8f).GetNormalized();
    EXPECT_EQ(AngleBetweenUnitVectors(v, v), 0.0f);
    EXPECT_NEAR(AngleBetween(V(3, 0), V(0, -2)), kKQHalfPi, 1e-5);
    EXPECT_EQ(AngleBetween(V(0, 0), V(0, -2)), 0.0f);

    const struct {
        V p, a, b;
        float t, clamped;
        const char* what;
    } cases[] = {
        {V(5, 3), V(0, 0), V(10, 0), 0.5f, 0.5f, "inside"},
        {V(-5, 3), V(0, 0), V(10, 0), -0.5f, 0.0f, "before the start"},
        {V(15, 3), V(0, 0), V(10, 0), 1.5f, 1.0f, "past the end"},
        {V(0, 0), V(0, 0), V(10, 0), 0.0f, 0.0f, "at the start"},
        {V(5, 3), V(2, 2), V(2, 2), 0.0f, 0.0f, "a segment without length"},
    };
    for (const auto& k : cases) {
        V point(-9, -9);
        float t = NAN;
        ProjectPointOnLine(k.p, k.a, k.b, point, t);
        EXPECT_NEAR(t, k.t, 1e-4) << k.what;
        ExpectNear(point, k.a.x + (k.b.x - k.a.x) * k.t, k.a.y + (k.b.y - k.a.y) * k.t, 1e-3f);
        ClosestPointOnSegment(k.p, k.a, k.b, point, t, 0.0f, 1.0f);
        EXPECT_NEAR(t, k.clamped, 1e-4) << k.what;
        ExpectNear(point, k.a.x + (k.b.x - k.a.x) * k.clamped, k.a.y + (k.b.y - k.a.y) * k.clamped, 1e-3f);
    }
}

TEST(Geometry2Test, CircleSweeps) {
    const V a(0, 0);
    const struct {
        V b0, b1;
        bool hit;
        float t0, t1;
        const char* what;
    } cases[] = {
        {V(2, 0), V(9, 0), true, 0, 0, "touching at the start"},
        {V(1, 1), V(9, 0), true, 0, 0, "overlapping at the start"},
        {V(10, 0), V(-10, 0), true, 0.4f, 0.6f, "head-on"},
        {V(10, 0), V(6, 0), true, 2, 3, "short of it: times past the step"},
        {V(10, 5), V(-10, 5), false, 0, 0, "passing beside"},
        {V(10, 0), V(10, 0), false, 0, 0, "standing still"},
        {V(10, 0), V(20, 0), true, -1.2f, -0.8f, "moving away: times before the step"},
    };
    for (const auto& k : cases) {
        float t0 = NAN, t1 = NAN;
        EXPECT_EQ(SweepCircleAgainstCircle(1, a, 1, k.b0, k.b1, t0, t1), k.hit) << k.what;
        if (!k.hit) continue;
        EXPECT_NEAR(t0, k.t0, 1e-4) << k.what;
        EXPECT_NEAR(t1, k.t1, 1e-4) << k.what;
    }

    float t0, t1;
    ASSERT_TRUE(IntersectLineCircle(V(-5, 0), V(1, 0), V(0, 0), 2, t0, t1));
    EXPECT_NEAR(t0, 3, 1e-4);
    EXPECT_NEAR(t1, 7, 1e-4);
    ASSERT_TRUE(IntersectLineCircle(V(5, 0), V(1, 0), V(0, 0), 2, t0, t1));
    EXPECT_NEAR(t0, -7, 1e-4);
    EXPECT_NEAR(t1, -3, 1e-4);
    EXPECT_FALSE(IntersectLineCircle(V(-5, 3), V(1, 0), V(0, 0), 2, t0, t1));
    EXPECT_FALSE(IntersectLineCircle(V(0, 0), V(0, 0), V(0, 0), 2, t0, t1));
}

TEST(Geometry2Test, CirclesAndRectangles) {
    const V mn(0, 0), mx(4, 2);
    const struct {
        V center;
        float radius;
        bool hit;
        const char* what;
    } cases[] = {
        {V(2, 1), 0.1f, true, "inside"},
        {V(0, 0), 0.1f, true, "on a corner"},
        {V(-0.6f, -0.8f), 1, false, "corner exactly one away"},
        {V(-0.6f, -0.8f), 1.01f, true, "corner just within"},
        {V(5, 3), 1.5f, true, "past the far corner"},
        {V(5, -1), 1.5f, true, "past the lower right corner"},
        {V(-1, 3), 1.5f, true, "past the upper left corner"},
        {V(2, 3), 1, false, "above, touching"},
        {V(2, 3), 1.1f, true, "above"},
        {V(2, -1), 1.1f, true, "below"},
        {V(-1, 1), 1, false, "left, touching"},
        {V(5.5f, 1), 1.6f, true, "right"},
    };
    for (const auto& k : cases) EXPECT_EQ(CircleIntersectsRectangle(k.center, k.radius, mn, mx), k.hit) << k.what;

    EXPECT_TRUE(PointInRectangle(V(0, 2), mn, mx));
    EXPECT_TRUE(PointInRectangle(V(4, 0), mn, mx));
    EXPECT_FALSE(PointInRectangle(V(4.001f, 1), mn, mx));
}

}  // namespace
