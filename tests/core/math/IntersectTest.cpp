/*
 * Checks the sphere tests against triangles, boxes, rays, lines, cones and moving spheres, and the
 * merging of two spheres into one that holds both. Fixed rows concentrate on the border cases,
 * because the functions differ in whether a mere touch counts as a hit. The triangle test is also
 * compared with a slow independent reference that samples the triangle densely. Marker values in
 * the outputs show which results a function writes and which it must leave alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/KQBoundingSphere.h"
#include "core/math/KQIntersect.h"
#include "tests/core/math/MathTestSupport.h"

namespace {

// Squared distance from c to the triangle, by dense sampling of the triangle.
double SampledTriangleDistanceSquared(const KQVector3& c, const KQVector3& p0, const KQVector3& p1, const KQVector3& p2) {
    double best = 1e30;
    // Steps per edge; the grid has 301 * 302 / 2 = 45451 points, so the cost grows with the square
    // of n. The samples lie on the triangle, so the result is never below the true squared
    // distance apart from rounding, only slightly above it.
    const int n = 300;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; i + j <= n; ++j) {
            // x and y are the weights of p1 and p2, and p0 gets the rest. The loop bound i + j <=
            // n keeps that rest from going negative, which would leave the triangle.
            const double x = static_cast<double>(i) / n, y = static_cast<double>(j) / n;
            double d2 = 0.0;
            for (int a = 0; a < 3; ++a) {
                const double p = p0[a] + x * (p1[a] - p0[a]) + y * (p2[a] - p0[a]);
                d2 += (p - c[a]) * (p - c[a]);
            }
            best = std::fmin(best, d2);
        }
    return best;
}

TEST(IntersectTest, SphereAgainstTriangle) {
    const KQVector3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    struct Case {
        KQVector3 center;
        float radius;
        bool hit;
    };
    // A touch is not a hit here: at height 1 a radius of 1 misses and 1.01 hits. The box test
    // further down counts a touch.
    const Case cases[] = {
        {KQVector3(0.25f, 0.25f, 1), 1.0f, false},  // touches only
        {KQVector3(0.25f, 0.25f, 1), 1.01f, true},
        {KQVector3(2, 0, 0), 1.5f, true},  // nearest point (1, 0, 0)
        {KQVector3(2, 0, 0), 1.0f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(KQSphereIntersectsTriangle(c.center, c.radius, p0, p1, p2), c.hit) << c.center;

    // Centres around every region of a skewed triangle: the boundary radius agrees with
    // the sampled distance.
    const KQVector3 q0(1, -1, 0.5f), q1(4, 0.5f, -0.5f), q2(0.5f, 3, 1);
    for (float x = -2.0f; x <= 6.0f; x += 1.1f)
        for (float y = -3.0f; y <= 5.0f; y += 1.3f)
            for (float z : {-1.0f, 0.3f, 2.0f}) {
                const KQVector3 c(x, y, z);
                const double d = std::sqrt(SampledTriangleDistanceSquared(c, q0, q1, q2));
                // The longest edge is about 4.56, so neighbouring samples are at most about 0.015
                // apart and the sampled distance is too large by less than that. Adding 0.02
                // ensures a hit; the next line shrinks the radius by 2 percent and a little more
                // to expect a miss.
                EXPECT_TRUE(KQSphereIntersectsTriangle(c, static_cast<float>(d) + 0.02f, q0, q1, q2)) << c;
                EXPECT_FALSE(KQSphereIntersectsTriangle(c, static_cast<float>(d) * 0.98f - 0.001f, q0, q1, q2)) << c;
            }

    // Degenerate triangles are their edges.
    EXPECT_TRUE(KQSphereIntersectsTriangle(KQVector3(1, 0.5f, 0), 0.6f, p0, KQVector3(2, 0, 0), p1));
    // The three corners lie on one line with the nearest point at (1, 0, 0), 0.5 away.
    EXPECT_FALSE(KQSphereIntersectsTriangle(KQVector3(1, 0.5f, 0), 0.4f, p0, KQVector3(2, 0, 0), p1));
    // With all corners equal the triangle is a single point, again 0.5 away.
    EXPECT_TRUE(KQSphereIntersectsTriangle(KQVector3(0, 0, 0.5f), 0.6f, p0, p0, p0));
    EXPECT_FALSE(KQSphereIntersectsTriangle(KQVector3(0, 0, 0.5f), 0.4f, p0, p0, p0));
}

TEST(IntersectTest, MergeSpheres) {
    struct Case {
        KQVector3 c;
        float r;
        KQVector3 c2;
        float r2;
        KQVector3 expectedCenter;
        float expectedRadius;
    };
    const KQVector3 o(0, 0, 0);
    // Separate spheres span -1 to 5, which gives centre 2 and radius 3. A sphere inside the other
    // leaves the larger one as it is, from either side. Radius 0 means empty and not a point: an
    // empty first sphere is replaced by the second, and two empty ones keep the first centre.
    // Nearly equal centres must not upset the division by their distance.
    const Case cases[] = {
        {o, 1, KQVector3(4, 0, 0), 1, KQVector3(2, 0, 0), 3},
        {o, 3, KQVector3(1, 0, 0), 1, o, 3},
        {KQVector3(1, 0, 0), 1, o, 3, o, 3},
        {KQVector3(7, 7, 7), 0, KQVector3(1, 1, 1), 0, KQVector3(7, 7, 7), 0},
        {o, 0, KQVector3(5, 5, 5), 2, KQVector3(5, 5, 5), 2},
        {o, 1, KQVector3(0.0000005f, 0, 0), 1, o, (0.0000005f + 1.0f + 1.0f) * 0.5f},
    };
    for (const Case& k : cases) {
        // The first sphere is both input and output, so the row is copied first.
        KQVector3 c = k.c;
        float r = k.r;
        KQMergeSpheres(c, r, k.c2, k.r2);
        mathtest::ExpectNear(c, k.expectedCenter.x, k.expectedCenter.y, k.expectedCenter.z, 1e-6);
        EXPECT_FLOAT_EQ(r, k.expectedRadius);
    }

    // A node's sphere: radius 0 at the origin, then every child merged in order.
    KQVector3 c(0, 0, 0);
    float r = 0.0f;
    const KQBoundingSphere children[] = {KQBoundingSphere(KQVector3(10, 0, 0), 1), KQBoundingSphere(KQVector3(-10, 0, 0), 1),
                                         KQBoundingSphere(KQVector3(0, 5, 0), 2)};
    // The empty start is replaced by the first child. The second widens the result to centre 0 and
    // radius 11, and the third already fits, since 5 + 2 = 7.
    for (const KQBoundingSphere& child : children) KQMergeSpheres(c, r, child.GetCenter(), child.GetRadius());
    for (const KQBoundingSphere& child : children)
        EXPECT_LE(std::sqrt(c.DistanceSquared(child.GetCenter())) + child.GetRadius(), r + 1e-4f);
}

TEST(IntersectTest, SphereAgainstBox) {
    const KQVector3 lo(-1, -1, -1), hi(1, 1, 1);
    EXPECT_TRUE(KQSphereIntersectsBox(KQVector3(2, 0, 0), 1.0f, lo, hi));
    EXPECT_FALSE(KQSphereIntersectsBox(KQVector3(2, 0, 0), 0.99f, lo, hi));
    // A radius of 0 turns this into a point test in which the surface belongs to the box.
    EXPECT_TRUE(KQSphereIntersectsBox(KQVector3(1, 0.5f, 0), 0.0f, lo, hi));
    EXPECT_TRUE(KQSphereIntersectsBox(KQVector3(0, 0, 0), 0.0f, lo, hi));
    // Near a corner the distance counts on all three axes: sqrt(3) ~ 1.732.
    EXPECT_TRUE(KQSphereIntersectsBox(KQVector3(2, 2, 2), 1.74f, lo, hi));
    // The gap is only 1 on each axis, so comparing the axes one by one would wrongly report a hit
    // with 1.73.
    EXPECT_FALSE(KQSphereIntersectsBox(KQVector3(2, -2, 2), 1.73f, lo, hi));
}

TEST(IntersectTest, SphereAgainstRay) {
    const KQVector3 o(0, 0, 0);
    EXPECT_TRUE(KQSphereIntersectsRay(o, 1, KQVector3(-5, 0, 0), KQVector3(1, 0, 0)));
    EXPECT_FALSE(KQSphereIntersectsRay(o, 1, KQVector3(-5, 0, 0), KQVector3(-1, 0, 0)));
    EXPECT_TRUE(KQSphereIntersectsRay(o, 1, KQVector3(-5, 1, 0), KQVector3(1, 0, 0)));  // grazes
    EXPECT_FALSE(KQSphereIntersectsRay(o, 1, KQVector3(-5, 1.01f, 0), KQVector3(1, 0, 0)));
    // The direction is not normalised by the caller. The line passes about 0.36 from the centre.
    EXPECT_TRUE(KQSphereIntersectsRay(o, 1, KQVector3(-5, 0, 0), KQVector3(7, 0.5f, 0)));  // any length
    // From inside, any direction hits, even none at all; from outside, a zero direction misses.
    for (const KQVector3& d : {KQVector3(1, 0, 0), KQVector3(-1, 0, 0), KQVector3(0, 0, 1), KQVector3(0, 0, 0)})
        EXPECT_TRUE(KQSphereIntersectsRay(o, 1, KQVector3(0.5f, 0, 0), d));
    EXPECT_FALSE(KQSphereIntersectsRay(o, 1, KQVector3(-5, 0, 0), KQVector3(0, 0, 0)));
}

TEST(IntersectTest, LineCrossingsOfASphere) {
    struct Case {
        KQVector3 origin, direction;
        bool all;
        int result;
        float t0, t1;  // NAN: not written
    };
    const KQVector3 o(0, 0, 0);
    // With all set, the result counts the crossings ahead. From the centre only the exit counts,
    // and it is copied to both outputs. With all false only the nearer crossing is judged, so the
    // same start gives 0 with -1 and 1 written. A sphere behind returns 0 but still gets its
    // times; only a line that misses writes nothing. A graze counts as two equal crossings.
    const Case cases[] = {
        {KQVector3(-5, 0, 0), KQVector3(1, 0, 0), true, 2, 4, 6},
        {KQVector3(-5, 0, 0), KQVector3(1, 0, 0), false, 1, 4, 6},
        {KQVector3(-5, 0, 0), KQVector3(2, 0, 0), true, 2, 2, 3},
        {o, KQVector3(1, 0, 0), true, 1, 1, 1},
        {o, KQVector3(1, 0, 0), false, 0, -1, 1},
        {KQVector3(5, 0, 0), KQVector3(1, 0, 0), true, 0, -6, -4},
        {KQVector3(-5, 2, 0), KQVector3(1, 0, 0), true, 0, NAN, NAN},
        {KQVector3(-5, 1, 0), KQVector3(1, 0, 0), true, 2, 5, 5},
    };
    for (const Case& c : cases) {
        // Two different markers, so an unwritten or swapped output is noticed.
        float t0 = 123.0f, t1 = 456.0f;
        EXPECT_EQ(KQIntersectLineSphere(o, 1.0f, c.origin, c.direction, t0, t1, c.all), c.result) << c.origin;
        EXPECT_FLOAT_EQ(t0, std::isnan(c.t0) ? 123.0f : c.t0) << c.origin;
        EXPECT_FLOAT_EQ(t1, std::isnan(c.t1) ? 456.0f : c.t1) << c.origin;
    }
    float t0 = 0, t1 = 0;
    EXPECT_EQ(KQIntersectLineSphere(o, 1.0f, KQVector3(-5, 0, 0), KQVector3(0, 0, 0), t0, t1, true), 0);
}

TEST(IntersectTest, SphereAgainstCone) {
    const KQVector3 vertex(0, 0, 0), axis(0, 0, 1);
    // Sine and cosine of 45 degrees are equal, so one constant serves for both arguments.
    const float k = 0.70710677f;
    struct Case {
        KQVector3 center;
        float radius;
        bool hit;
    };
    // The distance from (2, 0, 0) to the slanted surface is 2 * 0.707, about 1.414, between the
    // two radii tried. Behind the vertex along the axis, the vertex itself is the nearest point: 2
    // away is too far for radius 1, 0.5 is not.
    const Case cases[] = {
        {KQVector3(2, 0, 0), 1.5f, true},     // reaches the surface line z = x
        {KQVector3(2, 0, 0), 1.4f, false},    // distance sqrt(2) ~ 1.414
        {KQVector3(0, 0, -2), 1.0f, false},   // behind the vertex
        {KQVector3(0, 0, 5), 0.1f, true},     // inside
        {KQVector3(0, 0, -0.5f), 1.0f, true}, // holds the vertex
        {KQVector3(-3, 0, -1), 1.0f, false},  // behind, beside
    };
    for (const Case& c : cases) EXPECT_EQ(KQSphereIntersectsCone(c.center, c.radius, vertex, axis, k, k), c.hit) << c.center;
}

TEST(IntersectTest, MovingSpheresContactInterval) {
    struct Case {
        KQVector3 c0, v0, c1, v1;
        bool hit;
        float first, last;
    };
    const KQVector3 rest(0, 0, 0);
    // The radii add up to 2 and the interval is cut to 0..1. Closing at 10 from a distance of 5
    // gives 0.3 to 0.7; at speed 2 contact would start at 1.5, which is too late. Closing at 10
    // from 10 gives 0.8 to 1.2, reported as 0.8 to 1. Equal velocities report no contact, even
    // with the centres 0.5 apart.
    const Case cases[] = {
        {KQVector3(0, 0, 0), KQVector3(10, 0, 0), KQVector3(5, 0, 0), rest, true, 0.3f, 0.7f},
        {KQVector3(0, 0, 0), KQVector3(2, 0, 0), KQVector3(5, 0, 0), rest, false, 0, 0},
        {KQVector3(0, 0, 0), KQVector3(-10, 0, 0), KQVector3(1, 0, 0), rest, true, 0.0f, 0.1f},
        {KQVector3(0, 0, 0), KQVector3(10, 0, 0), KQVector3(5, 2, 0), rest, true, 0.5f, 0.5f},  // grazing touch
        {KQVector3(0, 0, 0), KQVector3(1, 1, 0), KQVector3(0.5f, 0, 0), KQVector3(1, 1, 0), false, 0, 0},  // same velocity
        {KQVector3(0, 0, 0), KQVector3(5, 0, 0), KQVector3(10, 0, 0), KQVector3(-5, 0, 0), true, 0.8f, 1.0f},
        {KQVector3(0, 0, 0), KQVector3(-5, 0, 0), KQVector3(10, 0, 0), rest, false, 0, 0},  // moving apart
    };
    for (const Case& c : cases) {
        // -1 lies outside the valid range 0..1, so an output left unwritten on a hit fails the
        // comparison.
        float first = -1.0f, last = -1.0f;
        EXPECT_EQ(KQMovingSpheresIntersect(c.c0, 1.0f, c.v0, c.c1, 1.0f, c.v1, &first, &last), c.hit) << c.v0;
        if (c.hit) {
            EXPECT_NEAR(first, c.first, 1e-6f);
            EXPECT_NEAR(last, c.last, 1e-6f);
        } else {
            EXPECT_EQ(first, -1.0f);  // nothing written
            EXPECT_EQ(last, -1.0f);
        }
        // The out parameters may be null.
        EXPECT_EQ(KQMovingSpheresIntersect(c.c0, 1.0f, c.v0, c.c1, 1.0f, c.v1, nullptr, nullptr), c.hit);
    }
}

}  // namespace
