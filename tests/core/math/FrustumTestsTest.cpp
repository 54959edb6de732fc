#include <gtest/gtest.h>

#include <cmath>

#include "core/math/KQFrustumTests.h"
#include "tests/core/math/MathTestSupport.h"

namespace {

// A camera at the origin looking along +z with a 90-degree field of view, near 1 and
// far 10: inside means |x| <= z, |y| <= z and 1 <= z <= 10.
class FrustumTest : public testing::Test {
protected:
    void SetUp() override {
        const float zn = 1.0f, zf = 10.0f, q = zf / (zf - zn);
        // The transpose of the left-handed view-projection: rows are clip x, y, z and w.
        const KQMatrix transposed(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, -zn * q, 0, 0, 1, 0);
        KQExtractFrustumPlanes(transposed, mPlanes);
        ASSERT_TRUE(KQFrustumCornersFromPlanes(mPlanes, mCorners));
    }

    // The same frustum moved along x.
    void Shifted(float dx, KQPlane planes[6], KQVector3 corners[8]) const {
        for (int i = 0; i < 6; ++i)
            planes[i] = KQPlane(mPlanes[i].GetNormal(), mPlanes[i].GetD() - mPlanes[i].GetNormal().x * dx);
        for (int k = 0; k < 8; ++k) corners[k] = mCorners[k] + KQVector3(dx, 0, 0);
    }

    KQPlane mPlanes[6];
    KQVector3 mCorners[8];
};

TEST_F(FrustumTest, PlanesAreNormalisedAndPointOut) {
    const float h = std::sqrt(0.5f);
    const struct {
        float nx, ny, nz, d;
    } expected[6] = {{-h, 0, -h, 0}, {h, 0, -h, 0}, {0, h, -h, 0}, {0, -h, -h, 0}, {0, 0, -1, 1}, {0, 0, 1, -10}};
    for (int i = 0; i < 6; ++i) {
        mathtest::ExpectNear(mPlanes[i].GetNormal(), expected[i].nx, expected[i].ny, expected[i].nz, 1e-5);
        EXPECT_NEAR(mPlanes[i].GetD(), expected[i].d, 1e-4) << "plane " << i;
    }
    // Corners: near-top-right, near-top-left, near-bottom-left, near-bottom-right, then far.
    const float c[8][3] = {{1, 1, 1},    {-1, 1, 1},   {-1, -1, 1},   {1, -1, 1},
                           {10, 10, 10}, {-10, 10, 10}, {-10, -10, 10}, {10, -10, 10}};
    for (int k = 0; k < 8; ++k) mathtest::ExpectNear(mCorners[k], c[k][0], c[k][1], c[k][2], 1e-3);
}

TEST(PlaneTest, SphereAndBoxAgainstOnePlane) {
    const KQPlane up(KQVector3(0, 0, 1), 0.0f);  // outside is z > 0
    const struct {
        float z, radius;
        int result;
    } spheres[] = {{1, 1, kClassify_Outside}, {-1, 1, kClassify_Inside}, {0.5f, 1, kClassify_Intersecting},
                   {3, 1, kClassify_Outside},  {-3, 1, kClassify_Inside}, {0, 0, kClassify_Inside}};
    for (const auto& s : spheres)
        EXPECT_EQ(KQPlaneClassifySphere(up, KQVector3(5, 5, s.z), s.radius), s.result) << s.z << " " << s.radius;

    const struct {
        float zMin, zMax;
        int result;
    } boxes[] = {{-2, 0, kClassify_Inside},       // far corner exactly on the plane
                 {0, 1, kClassify_Intersecting},  // near corner exactly on the plane: not outside
                 {-1, 1, kClassify_Intersecting},
                 {0.5f, 1, kClassify_Outside},
                 {-3, -1, kClassify_Inside}};
    for (const auto& b : boxes)
        EXPECT_EQ(KQPlaneClassifyBox(up, KQVector3(-1, -1, b.zMin), KQVector3(1, 1, b.zMax)), b.result) << b.zMin;
    // A tilted plane picks its corners per axis.
    const KQPlane tilted = KQPlane(KQVector3(1, -1, 0), 0.0f).Normalized();
    EXPECT_EQ(KQPlaneClassifyBox(tilted, KQVector3(1, -2, 0), KQVector3(2, -1, 1)), kClassify_Outside);
    EXPECT_EQ(KQPlaneClassifyBox(tilted, KQVector3(-2, 1, 0), KQVector3(-1, 2, 1)), kClassify_Inside);
    EXPECT_EQ(KQPlaneClassifyBox(tilted, KQVector3(-1, -1, 0), KQVector3(1, 1, 1)), kClassify_Intersecting);
}

TEST_F(FrustumTest, SpheresAndBoxes) {
    const struct {
        KQVector3 center;
        float radius;
        int result;
    } spheres[] = {
        {KQVector3(0, 0, 5), 1, kClassify_Inside},         {KQVector3(0, 0, 1), 0.5f, kClassify_Intersecting},
        {KQVector3(0, 0, -5), 1, kClassify_Outside},       {KQVector3(0, 0, 12), 1, kClassify_Outside},
        {KQVector3(-20, 0, 5), 1, kClassify_Outside},      {KQVector3(5, 0, 5), 0.5f, kClassify_Intersecting},
        {KQVector3(0, 0, 5), 100, kClassify_Intersecting},
        {KQVector3(0, 0, 0), 1, kClassify_Outside},  // exactly one radius out of the near plane
        {KQVector3(0, 0, 2), 1, kClassify_Inside},   // exactly one radius in
        {KQVector3(0, 0, 1), 0, kClassify_Inside},   // a point on the near plane
    };
    for (const auto& s : spheres)
        EXPECT_EQ(KQFrustumClassifySphere(mPlanes, s.center, s.radius), s.result) << s.center;

    // The mask loses the planes a box lies wholly inside, and only those.
    std::uint32_t mask = 0x3F;
    EXPECT_EQ(KQFrustumClassifyBox(mPlanes, KQVector3(-1, -1, 4), KQVector3(1, 1, 6), &mask), kClassify_Inside);
    EXPECT_EQ(mask, 0u);
    mask = 0x3F;
    EXPECT_EQ(KQFrustumClassifyBox(mPlanes, KQVector3(-0.5f, -0.5f, 0.8f), KQVector3(0.5f, 0.5f, 6), &mask),
              kClassify_Intersecting);
    EXPECT_EQ(mask, 1u << kFrustum_Near);
    // Planes outside the mask are not tested: a box beyond the far plane passes without it.
    mask = 0x3F & ~(1u << kFrustum_Far);
    EXPECT_EQ(KQFrustumClassifyBox(mPlanes, KQVector3(-1, -1, 20), KQVector3(1, 1, 21), &mask), kClassify_Inside);
    EXPECT_EQ(KQFrustumClassifyBox(mPlanes, KQVector3(-1, -1, 20), KQVector3(1, 1, 21), nullptr), kClassify_Outside);
}

TEST_F(FrustumTest, Triangles) {
    const struct {
        KQVector3 a, b, c;
        int result;
        const char* what;
    } cases[] = {
        {KQVector3(0, 0, 5), KQVector3(50, 0, 5), KQVector3(0, 50, 5), kClassify_Inside, "a vertex inside"},
        {KQVector3(0, 0, 20), KQVector3(1, 0, 20), KQVector3(0, 1, 20), kClassify_Outside, "beyond the far plane"},
        {KQVector3(-20, 0, 5), KQVector3(20, 0, 5), KQVector3(0, 0, -30), kClassify_Intersecting, "an edge crosses"},
        {KQVector3(-100, -100, 5), KQVector3(100, -100, 5), KQVector3(0, 100, 5), kClassify_Intersecting,
         "the frustum pierces it"},
        {KQVector3(-20, 0, 5), KQVector3(-30, 0, 5), KQVector3(-25, 5, 0), kClassify_Outside, "beside it"},
    };
    for (const auto& c : cases) EXPECT_EQ(KQFrustumClassifyTriangle(mCorners, mPlanes, c.a, c.b, c.c), c.result) << c.what;
}

TEST_F(FrustumTest, FrustaAgainstFrusta) {
    KQPlane far[6], near[6];
    KQVector3 farCorners[8], nearCorners[8];
    Shifted(100.0f, far, farCorners);
    Shifted(3.0f, near, nearCorners);
    EXPECT_EQ(KQFrustumClassifyFrustum(mCorners, mPlanes, farCorners, far), kClassify_Outside);
    EXPECT_EQ(KQFrustumClassifyFrustum(mCorners, mPlanes, nearCorners, near), kClassify_Intersecting);

    // A small box-shaped frustum around (0, 0, 5) lies inside.
    const KQPlane box[6] = {KQPlane(KQVector3(-1, 0, 0), -0.5f), KQPlane(KQVector3(1, 0, 0), -0.5f),
                            KQPlane(KQVector3(0, 1, 0), -0.5f),  KQPlane(KQVector3(0, -1, 0), -0.5f),
                            KQPlane(KQVector3(0, 0, -1), 4.5f),  KQPlane(KQVector3(0, 0, 1), -5.5f)};
    KQVector3 boxCorners[8];
    ASSERT_TRUE(KQFrustumCornersFromPlanes(box, boxCorners));
    EXPECT_EQ(KQFrustumClassifyFrustum(mCorners, mPlanes, boxCorners, box), kClassify_Inside);
    EXPECT_EQ(KQFrustumClassifyFrustum(boxCorners, box, mCorners, mPlanes), kClassify_Intersecting);
}

TEST(PlaneTest, ThreePlanes) {
    KQVector3 point(9, 9, 9);
    EXPECT_TRUE(KQIntersectThreePlanes(KQPlane(KQVector3(1, 0, 0), -1), KQPlane(KQVector3(0, 1, 0), -2),
                                       KQPlane(KQVector3(0, 0, 1), -3), point));
    mathtest::ExpectNear(point, 1, 2, 3, 1e-6);
    // Two parallel planes, and three through one line: no single point, nothing written.
    point = KQVector3(9, 9, 9);
    EXPECT_FALSE(KQIntersectThreePlanes(KQPlane(KQVector3(1, 0, 0), -1), KQPlane(KQVector3(1, 0, 0), 4),
                                        KQPlane(KQVector3(0, 0, 1), -3), point));
    EXPECT_FALSE(KQIntersectThreePlanes(KQPlane(KQVector3(1, 0, 0), 0), KQPlane(KQVector3(0, 1, 0), 0),
                                        KQPlane(KQVector3(1, 1, 0).Normalized(), 0), point));
    mathtest::ExpectNear(point, 9, 9, 9, 0);
}

TEST(PlaneTest, RaysAndSegmentsAgainstAPlane) {
    const KQPlane plane(KQVector3(0, 0, 1), -2.0f);  // z = 2
    const struct {
        KQVector3 start, end;
        bool ray, segment;
        float hitZ;
    } cases[] = {
        {KQVector3(0, 0, 0), KQVector3(0, 0, 4), true, true, 2},
        {KQVector3(0, 0, 0), KQVector3(0, 0, 1), true, false, 2},   // short of the plane
        {KQVector3(0, 0, 3), KQVector3(0, 0, 5), false, false, 0},  // moving away
        {KQVector3(0, 0, 2), KQVector3(1, 0, 2), false, false, 0},  // parallel, in the plane
        {KQVector3(0, 0, 0), KQVector3(1, 0, 0), false, false, 0},  // parallel
        {KQVector3(0, 0, 2), KQVector3(0, 0, 4), true, true, 2},    // starts on it
    };
    for (const auto& c : cases) {
        KQVector3 point;
        EXPECT_EQ(KQRayIntersectsPlane(plane, c.start, c.end - c.start), c.ray) << c.start << c.end;
        EXPECT_EQ(KQSegmentIntersectsPlane(plane, c.start, c.end), c.segment) << c.start << c.end;
        if (KQRayPlaneIntersection(plane, c.start, c.end - c.start, point)) {
            EXPECT_FLOAT_EQ(point.z, c.hitZ);
        }
    }
}

TEST_F(FrustumTest, SegmentsAgainstTheVolume) {
    const struct {
        KQVector3 start, end;
        bool crosses;
    } cases[] = {
        {KQVector3(0, 0, 4), KQVector3(0, 0, 6), false},  // wholly inside: neither end point on it
        {KQVector3(0, 0, 5), KQVector3(0, 0, 20), true},  // leaves through the far plane
        {KQVector3(0, 0, -5), KQVector3(0, 0, 5), true},  // enters through the near plane
        {KQVector3(0, 0, -5), KQVector3(0, 0, 20), true},
        {KQVector3(-20, 0, 5), KQVector3(-20, 0, 9), false},
        {KQVector3(-20, 0, 5), KQVector3(20, 0, 5), true},
    };
    for (const auto& c : cases) {
        float tIn, tOut;
        EXPECT_EQ(KQSegmentIntersectsPlanes(mPlanes, 6, c.start, c.end, tIn, tOut), c.crosses) << c.start << c.end;
    }
    float tIn, tOut;
    ASSERT_TRUE(KQClipSegmentToPlanes(mPlanes, 6, KQVector3(0, 0, 0), KQVector3(0, 0, 1), tIn, tOut));
    EXPECT_NEAR(tIn, 1.0f, 1e-5);
    EXPECT_NEAR(tOut, 10.0f, 1e-4);
    // A line running outside a plane it is parallel to misses.
    EXPECT_FALSE(KQClipSegmentToPlanes(mPlanes, 6, KQVector3(0, 0, 20), KQVector3(1, 0, 0), tIn, tOut));
    // The volume wholly behind the start.
    EXPECT_FALSE(KQClipSegmentToPlanes(mPlanes, 6, KQVector3(0, 0, 20), KQVector3(0, 0, 1), tIn, tOut));
}

TEST(TriangleTest, RaysAndSegments) {
    // (b - a) x (c - a) points to +z: the front faces rays coming from above.
    const KQVector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    const struct {
        KQVector3 origin, direction;
        bool twoSided;
        bool hit;
        float u, v, t;
        const char* what;
    } cases[] = {
        {KQVector3(0.25f, 0.5f, 2), KQVector3(0, 0, -1), false, true, 0.25f, 0.5f, 2, "front"},
        {KQVector3(0.25f, 0.5f, -2), KQVector3(0, 0, 1), false, false, 0, 0, 0, "back, one-sided"},
        {KQVector3(0.25f, 0.5f, -2), KQVector3(0, 0, 1), true, true, 0.25f, 0.5f, 2, "back, two-sided"},
        {KQVector3(0.25f, 0.5f, 2), KQVector3(0, 0, 1), true, false, 0, 0, 0, "behind the origin"},
        {KQVector3(0.75f, 0.5f, 2), KQVector3(0, 0, -1), true, false, 0, 0, 0, "past the long edge"},
        {KQVector3(0, 0, 2), KQVector3(0, 0, -1), false, true, 0, 0, 2, "through a corner"},
        {KQVector3(0.2f, 0.2f, 2), KQVector3(1, 0, 0), true, false, 0, 0, 0, "parallel"},
    };
    for (const auto& k : cases) {
        float u = -1, v = -1, t = -1;
        EXPECT_EQ(KQRayIntersectsTriangle(k.origin, k.direction, a, b, c, u, v, t, k.twoSided), k.hit) << k.what;
        if (!k.hit) continue;
        EXPECT_NEAR(u, k.u, 1e-6) << k.what;
        EXPECT_NEAR(v, k.v, 1e-6) << k.what;
        EXPECT_NEAR(t, k.t, 1e-6) << k.what;
    }
    // Degenerate triangles never hit.
    float u, v, t;
    EXPECT_FALSE(KQRayIntersectsTriangle(KQVector3(0.5f, 0, 2), KQVector3(0, 0, -1), a, b, KQVector3(2, 0, 0), u, v, t, true));
    EXPECT_FALSE(KQRayIntersectsTriangle(KQVector3(0, 0, 2), KQVector3(0, 0, -1), a, a, a, u, v, t, true));
    // Segments stop at their end.
    EXPECT_TRUE(KQSegmentIntersectsTriangle(KQVector3(0.2f, 0.2f, 1), KQVector3(0.2f, 0.2f, -1), a, b, c, u, v, t, false));
    EXPECT_NEAR(t, 0.5f, 1e-6);
    EXPECT_FALSE(KQSegmentIntersectsTriangle(KQVector3(0.2f, 0.2f, 3), KQVector3(0.2f, 0.2f, 1), a, b, c, u, v, t, true));
}

}  // namespace
