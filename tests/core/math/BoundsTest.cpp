#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>
#include <vector>

#include "core/math/KQBoundbox.h"
#include "core/math/KQBoundingSphere.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQPlane.h"
#include "core/math/KQQuat.h"
#include "support/AssertRecorder.h"
#include "tests/core/math/MathTestSupport.h"

namespace {

TEST(BoundboxTest, EmptyBoxAndGrowth) {
    KQBoundbox box;
    mathtest::ExpectNear(box.GetMin(), FLT_MAX, FLT_MAX, FLT_MAX, 0);
    mathtest::ExpectNear(box.GetMax(), -FLT_MAX, -FLT_MAX, -FLT_MAX, 0);
    box.AddPoint(KQVector3(1, -2, 3));
    mathtest::ExpectNear(box.GetMin(), 1, -2, 3, 0);
    mathtest::ExpectNear(box.GetMax(), 1, -2, 3, 0);
    box.AddPoint(KQVector3(-1, 5, 3));
    mathtest::ExpectNear(box.GetMin(), -1, -2, 3, 0);
    mathtest::ExpectNear(box.GetMax(), 1, 5, 3, 0);

    // Adding an empty box adds its two inverted corners: every axis spans fully.
    KQBoundbox grown(KQVector3(0, 0, 0));
    grown.AddBox(KQBoundbox());
    mathtest::ExpectNear(grown.GetMin(), -FLT_MAX, -FLT_MAX, -FLT_MAX, 0);
    mathtest::ExpectNear(grown.GetMax(), FLT_MAX, FLT_MAX, FLT_MAX, 0);

    const KQBoundbox two(KQVector3(3, -1, 2), KQVector3(-3, 1, 5));
    mathtest::ExpectNear(two.GetMin(), -3, -1, 2, 0);
    mathtest::ExpectNear(two.GetMax(), 3, 1, 5, 0);
    EXPECT_EQ(two.GetWidth(), 6.0f);
    EXPECT_EQ(two.GetDepth(), 2.0f);
    EXPECT_EQ(two.GetHeight(), 3.0f);
    mathtest::ExpectNear(two.GetCenter(), 0, 0, 3.5, 0);

    const KQBoundbox fromSphere(KQBoundingSphere(KQVector3(1, 2, 3), 2.0f));
    mathtest::ExpectNear(fromSphere.GetMin(), -1, 0, 1, 0);
    mathtest::ExpectNear(fromSphere.GetMax(), 3, 4, 5, 0);
}

TEST(BoundboxTest, PointArraysAndTheirRefusals) {
    const KQVector3 points[] = {KQVector3(1, 1, 1), KQVector3(-2, 0, 4), KQVector3(0, 3, -1)};
    KQBoundbox box(KQVector3(10, 10, 10));
    EXPECT_EQ(box.AddPoints(3, points), 3);
    mathtest::ExpectNear(box.GetMin(), -2, 0, -1, 0);
    mathtest::ExpectNear(box.GetMax(), 10, 10, 10, 0);
    EXPECT_EQ(box.SetFromPoints(3, points), 3);
    mathtest::ExpectNear(box.GetMax(), 1, 3, 4, 0);

    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(box.AddPoints(0, points), 0);
    mathtest::ExpectNear(box.GetMax(), 1, 3, 4, 0);
    EXPECT_EQ(box.AddPoints(2, nullptr), 0);  // refused, not dereferenced
    EXPECT_EQ(asserts.Count(), 2u);
    EXPECT_TRUE(asserts.Fired("( numberPoints > 0 ) && ( pointArray != 0 )"));
    EXPECT_EQ(box.SetFromPoints(-1, points), 0);
    EXPECT_TRUE(box == KQBoundbox());
}

TEST(BoundboxTest, CornerOrder) {
    const KQBoundbox box(KQVector3(0, 0, 0), KQVector3(1, 2, 3));
    const float expected[8][3] = {{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 0, 0}, {0, 0, 3}, {0, 2, 3}, {1, 2, 3}, {1, 0, 3}};
    KQVector3 corners[8];
    box.GetCorners(corners);
    for (int i = 0; i < 8; ++i) {
        mathtest::ExpectNear(box.GetCorner(i), expected[i][0], expected[i][1], expected[i][2], 0);
        EXPECT_TRUE(corners[i] == box.GetCorner(i));
    }
    tavrin::test::AssertRecorder asserts;
    box.GetCorner(8);
    EXPECT_TRUE(asserts.Fired("false"));
}

TEST(BoundboxTest, ContainmentAndOverlap) {
    const KQBoundbox box(KQVector3(0, 0, 0), KQVector3(1, 1, 1));
    EXPECT_TRUE(box.Contains(KQVector3(0.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(box.Contains(KQVector3(1.0f + 0.000001f, 0.5f, 0.5f)));
    EXPECT_TRUE(box.Contains(KQVector3(0.5f, -0.000001f, 0.5f)));
    EXPECT_FALSE(box.Contains(KQVector3(1.00001f, 0.5f, 0.5f)));
    EXPECT_FALSE(box.Contains(KQVector3(0.5f, 0.5f, -0.00001f)));
    EXPECT_TRUE(box.ContainsXY(KQVector3(1.0f, 0.0f, 50.0f)));
    EXPECT_FALSE(box.ContainsXY(KQVector3(1.0f + 0.000001f, 0.5f, 0.5f)));
    EXPECT_FALSE(box.ContainsXY(KQVector3(0.5f, -0.000001f, 0.5f)));

    struct Case {
        KQBoundbox other;
        float tolerance;
        bool intersects;
    };
    const Case cases[] = {
        {KQBoundbox(KQVector3(1, 0, 0), KQVector3(2, 1, 1)), 0.0f, true},  // shared face
        {KQBoundbox(KQVector3(1.1f, 0, 0), KQVector3(2, 1, 1)), 0.0f, false},
        {KQBoundbox(KQVector3(1.1f, 0, 0), KQVector3(2, 1, 1)), 0.2f, true},
        {KQBoundbox(KQVector3(0, 0, -3), KQVector3(1, 1, -0.5f)), 0.0f, false},
        {KQBoundbox(KQVector3(0.2f, 0.2f, 0.2f), KQVector3(0.3f, 0.3f, 0.3f)), 0.0f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(box.Intersects(c.other, c.tolerance), c.intersects) << c.other;
}

TEST(BoundboxTest, OrientedBoxes) {
    const KQBoundbox cube(KQVector3(-1, -1, -1), KQVector3(1, 1, 1));
    const KQQuat identity;
    const KQVector3 origin(0, 0, 0);
    EXPECT_TRUE(cube.IntersectsOriented(identity, origin, cube, identity, origin));
    EXPECT_TRUE(cube.IntersectsOriented(identity, origin, cube, identity, KQVector3(2, 0, 0)));  // touching faces
    EXPECT_FALSE(cube.IntersectsOriented(identity, origin, cube, identity, KQVector3(2.01f, 0, 0)));

    // A cube turned 45 degrees about z reaches sqrt(2) along x: its corner pokes in at 2.3.
    const KQQuat turned(KQVector3(0, 0, 1), kKQPi / 4.0f);
    EXPECT_TRUE(cube.IntersectsOriented(identity, origin, cube, turned, KQVector3(2.3f, 0, 0)));
    EXPECT_FALSE(cube.IntersectsOriented(identity, origin, cube, turned, KQVector3(2.45f, 0, 0)));

    // A thin rod across the cube's top edge, tilted 45 degrees about x: its bounding box
    // overlaps the cube in every case; only the rotated axes tell them apart.
    const KQBoundbox rod(KQVector3(-0.1f, -3, -0.1f), KQVector3(0.1f, 3, 0.1f));
    const KQQuat tilt(KQVector3(1, 0, 0), -kKQPi / 4.0f);
    EXPECT_FALSE(cube.IntersectsOriented(identity, origin, rod, tilt, KQVector3(0, 1.1f, 1.1f)));
    EXPECT_TRUE(cube.IntersectsOriented(identity, origin, rod, tilt, KQVector3(0, 1.05f, 1.05f)));

    // The box's own centre is rotated with it.
    const KQBoundbox offset(KQVector3(2, -1, -1), KQVector3(4, 1, 1));
    const KQQuat halfTurn(KQVector3(0, 0, 1), kKQPi);
    EXPECT_TRUE(offset.IntersectsOriented(halfTurn, KQVector3(0, 0, 0), cube, identity, KQVector3(-3, 0, 0)));
    EXPECT_FALSE(offset.IntersectsOriented(identity, KQVector3(0, 0, 0), cube, identity, KQVector3(-3, 0, 0)));
}

TEST(BoundboxTest, RotatedBoxes) {
    const KQBoundbox box(KQVector3(0, 0, 0), KQVector3(1, 2, 3));
    const KQQuat quarter(KQVector3(0, 0, 1), kKQHalfPi);
    KQBoundbox out;
    box.GetRotatedBox(quarter, out);
    mathtest::ExpectNear(out.GetMin(), -2, 0, 0, 1e-6);
    mathtest::ExpectNear(out.GetMax(), 0, 1, 3, 1e-6);
    // The matrix form uses the column product, the opposite turn for a rotation.
    box.GetRotatedBox(KQMatrix33(quarter), out);
    mathtest::ExpectNear(out.GetMin(), 0, -1, 0, 1e-6);
    mathtest::ExpectNear(out.GetMax(), 2, 0, 3, 1e-6);
}

TEST(BoundboxTest, SphereAndCapsuleOfABox) {
    KQVector3 center;
    float radius = 0.0f;
    KQBoundbox(KQVector3(0, 0, 0), KQVector3(2, 2, 2)).GetBoundingSphere(center, radius);
    mathtest::ExpectNear(center, 1, 1, 1, 0);
    EXPECT_NEAR(radius, std::sqrt(3.0f), 1e-5f);

    struct Case {
        KQBoundbox box;
        float p0[3], p1[3], radius;
    };
    const Case cases[] = {
        {KQBoundbox(KQVector3(0, 0, 0), KQVector3(10, 2, 4)), {2, 1, 2}, {8, 1, 2}, 2},
        {KQBoundbox(KQVector3(0, 0, 0), KQVector3(2, 10, 1)), {1, 1, 0.5f}, {1, 9, 0.5f}, 1},
        {KQBoundbox(KQVector3(-1, -1, 0), KQVector3(1, 1, 6)), {0, 0, 1}, {0, 0, 5}, 1},
        {KQBoundbox(KQVector3(0, 0, 0), KQVector3(2, 2, 2)), {1, 1, 1}, {1, 1, 1}, 1},  // tie: x, a point
    };
    tavrin::test::AssertRecorder asserts;
    for (const Case& c : cases) {
        KQVector3 a, b;
        c.box.GetCapsule(a, b, radius);
        mathtest::ExpectNear(a, c.p0[0], c.p0[1], c.p0[2], 1e-6);
        mathtest::ExpectNear(b, c.p1[0], c.p1[1], c.p1[2], 1e-6);
        EXPECT_EQ(radius, c.radius);
    }
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST(BoundboxTest, ReshapingAndEquality) {
    KQBoundbox box(KQVector3(1, 2, 3), KQVector3(3, 4, 7));
    box.Expand(KQVector3(1, 0, 0.5f));
    mathtest::ExpectNear(box.GetMin(), 0, 2, 2.5, 0);
    mathtest::ExpectNear(box.GetMax(), 4, 4, 7.5, 0);
    box.CenterOnOrigin();
    mathtest::ExpectNear(box.GetMin(), -2, -1, -2.5, 0);
    mathtest::ExpectNear(box.GetMax(), 2, 1, 2.5, 0);
    box.Scale(2.0f);
    mathtest::ExpectNear(box.GetMax(), 4, 2, 5, 0);
    box.Scale(KQVector3(1, -1, 0.5f));  // a negative factor inverts that axis
    mathtest::ExpectNear(box.GetMin(), -4, 2, -2.5, 0);
    mathtest::ExpectNear(box.GetMax(), 4, -2, 2.5, 0);

    const KQBoundbox a(KQVector3(0, 0, 0), KQVector3(1, 1, 1));
    EXPECT_TRUE(a == KQBoundbox(KQVector3(0.0000005f, 0, 0), KQVector3(1, 1, 1)));
    EXPECT_TRUE(a != KQBoundbox(KQVector3(0, 0, 0), KQVector3(1, 1, 1.0001f)));
    KQVector3 lo, hi;
    a.GetMinMax(lo, hi);
    EXPECT_TRUE(lo == a.GetMin() && hi == a.GetMax());
}

TEST(BoundboxTest, TextForm) {
    std::ostringstream out;
    out << KQBoundbox(KQVector3(0, 0, 0), KQVector3(1, 2, 3));
    EXPECT_EQ(out.str(), "Min: <0, 0, 0>  Max: <1, 2, 3>\n");
    std::istringstream in(out.str());
    KQBoundbox back;
    in >> back;
    EXPECT_TRUE(back == KQBoundbox(KQVector3(0, 0, 0), KQVector3(1, 2, 3)));
}

TEST(BoundingSphereTest, TestsAndEquality) {
    const KQBoundingSphere a(KQVector3(0, 0, 0), 1.0f);
    EXPECT_TRUE(a.Intersects(KQBoundingSphere(KQVector3(3, 0, 0), 2.0f)));  // touching
    EXPECT_FALSE(a.Intersects(KQBoundingSphere(KQVector3(3.01f, 0, 0), 2.0f)));
    EXPECT_TRUE(a.Contains(KQVector3(0, 1, 0)));
    EXPECT_FALSE(a.Contains(KQVector3(0, 1.01f, 0)));
    EXPECT_TRUE(a.Contains(KQVector3(0, 1.01f, 0), 0.02f));
    EXPECT_TRUE(a == KQBoundingSphere(KQVector3(0, 0.0000005f, 0), 1.0000005f));
    EXPECT_TRUE(a != KQBoundingSphere(KQVector3(0, 0, 0), 1.0001f));
    const KQBoundingSphere empty;
    EXPECT_EQ(empty.GetRadius(), 0.0f);
    mathtest::ExpectNear(empty.GetCenter(), 0, 0, 0, 0);
}

TEST(BoundingSphereTest, Merge) {
    struct Case {
        KQBoundingSphere self, other, expected;
    };
    const KQVector3 o(0, 0, 0);
    const Case cases[] = {
        {KQBoundingSphere(o, 1), KQBoundingSphere(KQVector3(4, 0, 0), 1), KQBoundingSphere(KQVector3(2, 0, 0), 3)},
        {KQBoundingSphere(o, 0), KQBoundingSphere(KQVector3(5, 5, 5), 2), KQBoundingSphere(KQVector3(5, 5, 5), 2)},
        {KQBoundingSphere(KQVector3(1, 2, 3), 2), KQBoundingSphere(KQVector3(90, 0, 0), 0),
         KQBoundingSphere(KQVector3(1, 2, 3), 2)},
        {KQBoundingSphere(o, 3), KQBoundingSphere(KQVector3(1, 0, 0), 1), KQBoundingSphere(o, 3)},
        {KQBoundingSphere(KQVector3(1, 0, 0), 1), KQBoundingSphere(o, 3), KQBoundingSphere(o, 3)},
        {KQBoundingSphere(o, 1), KQBoundingSphere(KQVector3(0, 0, 2), 2), KQBoundingSphere(KQVector3(0, 0, 1.5f), 2.5f)},
    };
    for (const Case& c : cases) {
        KQBoundingSphere s = c.self;
        s.Merge(c.other);
        mathtest::ExpectNear(s.GetCenter(), c.expected.GetCenter().x, c.expected.GetCenter().y, c.expected.GetCenter().z,
                             1e-5);
        EXPECT_NEAR(s.GetRadius(), c.expected.GetRadius(), 1e-5f);
        // The result holds both spheres.
        if (c.other.GetRadius() > 0.0f && c.self.GetRadius() > 0.0f) {
            EXPECT_LE(s.GetCenter().Distance(c.other.GetCenter()) + c.other.GetRadius(), s.GetRadius() + 1e-5f);
            EXPECT_LE(s.GetCenter().Distance(c.self.GetCenter()) + c.self.GetRadius(), s.GetRadius() + 1e-5f);
        }
    }
}

TEST(BoundingSphereTest, FromPointsEnclosesEveryPoint) {
    const KQVector3 axes[] = {KQVector3(1, 0, 0), KQVector3(-1, 0, 0), KQVector3(0, 1, 0),
                              KQVector3(0, -1, 0), KQVector3(0, 0, 1), KQVector3(0, 0, -1)};
    KQBoundingSphere s;
    s.FromPoints(6, axes, sizeof(KQVector3));
    mathtest::ExpectNear(s.GetCenter(), 0, 0, 0, 1e-6);
    EXPECT_NEAR(s.GetRadius(), 1.0f, 1e-6f);

    // Interleaved vertices (position, normal, uv): the stride skips the rest. Points on a
    // sphere of radius 5 around (10, -3, 2), in a fixed pseudo-random order.
    struct Vertex {
        KQVector3 position, normal;
        float u, v;
    };
    std::vector<Vertex> vertices;
    for (int i = 0; i < 500; ++i) {
        const float a = 0.731f * i, b = 1.913f * i;
        const KQVector3 dir(std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), std::cos(b));
        vertices.push_back({KQVector3(10, -3, 2) + dir * 5.0f, dir, 0.0f, 0.0f});
    }
    tavrin::test::AssertRecorder asserts;
    s.FromPoints(static_cast<int>(vertices.size()), &vertices[0].position, sizeof(Vertex));
    EXPECT_EQ(asserts.Count(), 0u);
    for (const Vertex& v : vertices) EXPECT_LE(v.position.Distance(s.GetCenter()), s.GetRadius() * 1.005f);
    EXPECT_GE(s.GetRadius(), 5.0f * 0.999f);
    EXPECT_LE(s.GetRadius(), 5.0f * 1.25f);  // Ritter's sphere is near-minimal

    s = KQBoundingSphere(KQVector3(1, 1, 1), 1);
    s.FromPoints(0, axes, sizeof(KQVector3));
    EXPECT_TRUE(s == KQBoundingSphere());
    s.FromPoints(3, nullptr, sizeof(KQVector3));
    EXPECT_TRUE(s == KQBoundingSphere());
}

TEST(BoundingSphereTest, FromIndexedPointsUsesOnlyValidIndices) {
    const KQVector3 points[] = {KQVector3(100, 0, 0), KQVector3(-1, 0, 0), KQVector3(1, 0, 0), KQVector3(0, 1, 0)};
    const std::uint16_t indices[] = {1, 2, 3, 2};
    KQBoundingSphere s;
    s.FromIndexedPoints(4, points, 4, indices);
    mathtest::ExpectNear(s.GetCenter(), 0, 0, 0, 1e-6);
    EXPECT_NEAR(s.GetRadius(), 1.0f, 1e-6f);

    tavrin::test::AssertRecorder asserts;
    const std::uint16_t broken[] = {7, 1, 65535, 2, 3};
    s.FromIndexedPoints(4, points, 5, broken);
    EXPECT_TRUE(asserts.Fired("pointConnectivity[i] < numberPoints"));
    mathtest::ExpectNear(s.GetCenter(), 0, 0, 0, 1e-6);
    EXPECT_NEAR(s.GetRadius(), 1.0f, 1e-6f);

    s.FromIndexedPoints(4, points, 0, indices);
    EXPECT_TRUE(asserts.Fired("( numberPointConnectivity > 0 ) && ( pointConnectivity != 0)"));
    EXPECT_TRUE(s == KQBoundingSphere());
}

TEST(BoundingSphereTest, ClassifyAgainstAPlane) {
    const KQPlane ground(KQVector3(0, 0, 1), -1.0f);  // z = 1
    EXPECT_EQ(KQBoundingSphere(KQVector3(0, 0, 1.5f), 1.0f).Classify(ground), kPlaneSide_On);
    EXPECT_EQ(KQBoundingSphere(KQVector3(0, 0, 2.0f), 1.0f).Classify(ground), kPlaneSide_On);  // touching
    EXPECT_EQ(KQBoundingSphere(KQVector3(0, 0, 3.0f), 1.0f).Classify(ground), kPlaneSide_Front);
    EXPECT_EQ(KQBoundingSphere(KQVector3(5, 5, -3.0f), 1.0f).Classify(ground), kPlaneSide_Back);
}

}  // namespace
