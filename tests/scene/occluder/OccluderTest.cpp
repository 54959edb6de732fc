/*
 * Checks the shapes that hide what lies behind them: convex polygons, cones and cylinders. An
 * occluder is first measured by area and solid angle, then BuildPlanes sets up its planes for one
 * eye position, and the sphere and box queries test against those planes. The planes depend on the
 * eye, so they have to be rebuilt whenever it moves. When BuildPlanes fails, the queries must
 * answer "not hidden", since a wrong "hidden" would drop visible objects. The last test counts the
 * draw calls made by the debug shapes.
 */
#include <gtest/gtest.h>

#include "render/RecordingRendererFixture.h"
#include "scene/camera/KQCamera.h"
#include "scene/occluder/KQOccluder.h"
#include "support/AssertRecorder.h"

namespace {

// A 2 x 2 square in the plane x = 5 whose corners turn counter-clockwise seen from +x.
KQArray<KQVector3> Square(float x = 5.0f, float half = 1.0f) {
    KQArray<KQVector3> corners;
    corners.Add(KQVector3(x, -half, -half));
    corners.Add(KQVector3(x, half, -half));
    corners.Add(KQVector3(x, half, half));
    corners.Add(KQVector3(x, -half, half));
    return corners;
}

TEST(Occluder, ConeAndCylinderMeasures) {
    // The radii are 1 and 3 and the height is 2, along +z from the base point.
    const KQConeOccluder cone(7, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f), 1.0f, 3.0f, 2.0f);
    EXPECT_EQ(cone.GetKind(), kOccluder_Cone);
    // The area is that of the side view: the sum of the radii times the height, (1 + 3) * 2 = 8.
    EXPECT_FLOAT_EQ(cone.GetArea(), 8.0f);
    EXPECT_FLOAT_EQ(cone.GetCenter().z, 1.0f);
    // The eye is 4 away from the centre at (0, 0, 1), so the result is 8 / 16 = 0.5.
    EXPECT_FLOAT_EQ(cone.GetSolidAngle(KQVector3(4.0f, 0.0f, 1.0f)), 0.5f);
    // The box spans the largest of the two radii and the height around the base point.
    EXPECT_FLOAT_EQ(cone.GetBoundingBox().GetMax().x, 3.0f);

    const KQCylinderOccluder cylinder(8, KQVector3(1.0f, 2.0f, 3.0f), KQVector3(0.0f, 0.0f, 1.0f), 1.0f, 10.0f);
    EXPECT_EQ(cylinder.GetKind(), kOccluder_Cylinder);
    // The height of 10 is larger than the radius and is applied in every direction around the base
    // point: 1 - 10 = -9 in x and 3 + 10 = 13 in z. The box is deliberately loose, not a tight
    // fit.
    EXPECT_FLOAT_EQ(cylinder.GetBoundingBox().GetMin().x, -9.0f);
    EXPECT_FLOAT_EQ(cylinder.GetBoundingBox().GetMax().z, 13.0f);
    // With equal radii the side view is a rectangle: (1 + 1) * 10 = 20.
    EXPECT_FLOAT_EQ(cylinder.GetArea(), 20.0f);
}

TEST(Occluder, ConvexMeasuresAndSidedness) {
    KQArray<KQVector3> corners = Square();
    const KQConvexOccluder oneSided(1, true, corners);
    EXPECT_EQ(corners.Size(), 0u);  // taken over
    ASSERT_TRUE(oneSided.IsValid());
    EXPECT_FLOAT_EQ(oneSided.GetArea(), 4.0f);
    EXPECT_FLOAT_EQ(oneSided.GetCenter().x, 5.0f);
    const float front = oneSided.GetSolidAngle(KQVector3(10.0f, 0.0f, 0.0f));
    // Area 4, distance 5 and its square 25 give 0.8.
    EXPECT_FLOAT_EQ(front, 4.0f * 5.0f / 25.0f);
    // The same distance on the back of a one-sided polygon gives -0.8, so the sign tells the side.
    // The two-sided polygon below gives +0.8 from both.
    EXPECT_FLOAT_EQ(oneSided.GetSolidAngle(KQVector3(0.0f, 0.0f, 0.0f)), -front);

    KQArray<KQVector3> again = Square();
    const KQConvexOccluder twoSided(2, false, again);
    EXPECT_FLOAT_EQ(twoSided.GetSolidAngle(KQVector3(0.0f, 0.0f, 0.0f)), front);
    EXPECT_FLOAT_EQ(twoSided.GetSolidAngle(KQVector3(10.0f, 0.0f, 0.0f)), front);
}

TEST(Occluder, ConvexHidesWhatLiesBehindItFromEitherSide) {
    KQArray<KQVector3> corners = Square(5.0f, 2.0f);
    KQConvexOccluder wall(1, false, corners);
    for (float eyeX : {0.0f, 10.0f}) {
        ASSERT_TRUE(wall.BuildPlanes(KQVector3(eyeX, 0.0f, 0.0f)));
        // One plane for each of the four edges, plus the plane of the polygon itself.
        ASSERT_EQ(wall.GetNumberPlanes(), 5u);
        // Which side counts as behind depends on the eye: x = 8 seen from 0, and x = 2 seen from
        // 10. Both are 8 away from the eye, where the hidden region reaches 2 * 8 / 5 = 3.2 to
        // each side.
        const float behindX = eyeX == 0.0f ? 8.0f : 2.0f;
        const float frontX = eyeX == 0.0f ? 3.0f : 7.0f;
        EXPECT_TRUE(wall.IsSphereHidden(KQBoundingSphere(KQVector3(behindX, 0.0f, 0.0f), 0.5f))) << eyeX;
        EXPECT_FALSE(wall.IsSphereHidden(KQBoundingSphere(KQVector3(frontX, 0.0f, 0.0f), 0.5f))) << eyeX;
        // A radius of 4 is more than 3.2 and also reaches through the wall's plane, so part of the
        // sphere can be seen.
        EXPECT_FALSE(wall.IsSphereHidden(KQBoundingSphere(KQVector3(behindX, 0.0f, 0.0f), 4.0f))) << eyeX;
        EXPECT_TRUE(wall.IsBoxHidden(KQBoundbox(KQVector3(behindX - 0.5f, -0.5f, -0.5f),
                                                KQVector3(behindX + 0.5f, 0.5f, 0.5f))))
            << eyeX;
        // One face at y = 9 lies far outside the 3.2, and a box is hidden only if all of it is.
        EXPECT_FALSE(wall.IsBoxHidden(KQBoundbox(KQVector3(behindX - 0.5f, -0.5f, -0.5f),
                                                 KQVector3(behindX + 0.5f, 9.0f, 0.5f))))
            << eyeX;
    }
}

TEST(Occluder, ASphereTouchingASidePlaneFromInsideIsHidden) {
    KQArray<KQVector3> corners = Square(5.0f, 2.0f);
    KQConvexOccluder wall(1, false, corners);
    ASSERT_TRUE(wall.BuildPlanes(KQVector3(0.0f, 0.0f, 0.0f)));
    // Every plane's hidden side is positive: find the side plane closest to a point behind.
    const KQVector3 center(10.0f, 1.0f, 0.0f);
    // The nearest plane passes through the eye and the edge at y = 2: (2 * 10 - 5 * 1) / sqrt(29)
    // is about 2.79, against 5 for the wall's own plane.
    float nearest = 1e30f;
    for (std::uint32_t i = 0; i < wall.GetNumberPlanes(); ++i) {
        const float d = wall.GetPlane(i).DistanceTo(center);
        ASSERT_GT(d, 0.0f) << i;
        if (d < nearest) nearest = d;
    }
    // A radius equal to the distance still counts as hidden, so the comparison includes the limit;
    // one percent more does not.
    EXPECT_TRUE(wall.IsSphereHidden(KQBoundingSphere(center, nearest)));
    EXPECT_FALSE(wall.IsSphereHidden(KQBoundingSphere(center, nearest * 1.01f)));
}

TEST(Occluder, ConeHidesBehindItsSilhouetteAndSkipsAnEyeOnItsAxis) {
    // An upright pillar of radius 1 and height 10 at x = 5.
    KQCylinderOccluder pillar(3, KQVector3(5.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f), 1.0f, 10.0f);
    ASSERT_TRUE(pillar.BuildPlanes(KQVector3(0.0f, 0.0f, 5.0f)));
    // The eye is 5 from the axis and this sphere 9 from the eye, where the hidden half width is
    // about 1.8. The next sphere, at y = 3, is outside it, and the one at x = 2 is in front of the
    // pillar.
    EXPECT_TRUE(pillar.IsSphereHidden(KQBoundingSphere(KQVector3(9.0f, 0.0f, 5.0f), 0.3f)));
    EXPECT_FALSE(pillar.IsSphereHidden(KQBoundingSphere(KQVector3(9.0f, 3.0f, 5.0f), 0.3f)));
    EXPECT_FALSE(pillar.IsSphereHidden(KQBoundingSphere(KQVector3(2.0f, 0.0f, 5.0f), 0.3f)));
    // Another occluder wholly behind it is hidden; one beside it is not.
    KQArray<KQVector3> raised;
    // Only the bounding box of this polygon is used below; it needs no planes of its own.
    raised.Add(KQVector3(12.0f, -0.5f, 4.5f));
    raised.Add(KQVector3(12.0f, 0.5f, 4.5f));
    raised.Add(KQVector3(12.0f, 0.5f, 5.5f));
    raised.Add(KQVector3(12.0f, -0.5f, 5.5f));
    KQConvexOccluder hiddenOne(5, false, raised);
    EXPECT_TRUE(pillar.IsBoxHidden(hiddenOne.GetBoundingBox()));
    EXPECT_FALSE(pillar.IsBoxHidden(KQBoundbox(KQVector3(12.0f, 2.0f, 4.0f), KQVector3(12.5f, 4.0f, 6.0f))));

    // Seen from straight above, along its axis, the pillar has no silhouette quad.
    EXPECT_FALSE(pillar.BuildPlanes(KQVector3(5.0f, 0.0f, 50.0f)));
    // The failed build must leave no planes behind. A query over zero planes must also answer
    // false, although no plane rejects the sphere.
    EXPECT_EQ(pillar.GetNumberPlanes(), 0u);
    EXPECT_FALSE(pillar.IsSphereHidden(KQBoundingSphere(KQVector3(5.0f, 0.0f, -5.0f), 0.1f)));
}

TEST(Occluder, APolygonWithFewerThanThreeCornersIsRefused) {
    tavrin::test::AssertRecorder asserts;
    KQArray<KQVector3> two;
    two.Add(KQVector3(0.0f, 0.0f, 0.0f));
    two.Add(KQVector3(1.0f, 0.0f, 0.0f));
    KQConvexOccluder line(9, true, two);
    // The constructor asserts but still leaves an object that can be queried: no planes, nothing
    // hidden, and a solid angle of zero.
    EXPECT_FALSE(line.IsValid());
    EXPECT_FALSE(asserts.None());
    EXPECT_FALSE(line.BuildPlanes(KQVector3(0.0f, 5.0f, 0.0f)));
    EXPECT_FALSE(line.IsSphereHidden(KQBoundingSphere(KQVector3(0.0f, -5.0f, 0.0f), 0.1f)));
    EXPECT_EQ(line.GetSolidAngle(KQVector3(0.0f, 5.0f, 0.0f)), 0.0f);

    // An eye in the polygon's own plane sees it edge on.
    KQArray<KQVector3> corners = Square();
    KQConvexOccluder wall(1, false, corners);
    // The eye has the same x = 5 as all four corners, so the edges and the eye span no volume to
    // hide anything in.
    EXPECT_FALSE(wall.BuildPlanes(KQVector3(5.0f, 10.0f, 0.0f)));
    EXPECT_FALSE(wall.IsSphereHidden(KQBoundingSphere(KQVector3(5.0f, -10.0f, 0.0f), 0.1f)));
}

class OccluderDebugDrawTest : public tavrin::test::RecordingRendererTest {
protected:
    // Counts the immediate draws among the device calls recorded since the last Forget.
    std::size_t Draws() const {
        std::size_t draws = 0;
        for (const plat::GfxCall& call : device->GetCalls()) draws += call.op == plat::GfxOp::DrawPrimitiveUP;
        return draws;
    }
};

TEST_F(OccluderDebugDrawTest, EachKindDrawsItselfWithTheDebugShapes) {
    ASSERT_TRUE(Start());
    KQCamera camera;
    camera.UpdateMatrices();
    // A polygon of four corners: a fan of two triangles.
    KQArray<KQVector3> corners = Square();
    KQConvexOccluder wall(1, false, corners);
    wall.DebugDraw(camera);
    // Each triangle of the fan is its own draw call, so four corners give 4 - 2 = 2.
    EXPECT_EQ(Draws(), 2u);
    // A cone in any direction, straight up or down included: one debug cone each.
    device->Forget();
    // The two vertical axes matter because a helper direction built from z would vanish there.
    // Forget has cleared the polygon's draws, so the final count of 4 is one for each axis.
    for (const KQVector3& axis : {KQVector3(1, 0, 0), KQVector3(0, 0, 1), KQVector3(0, 0, -1),
                                  KQVector3(0.6f, 0.0f, 0.8f)}) {
        KQConeOccluder cone(2, KQVector3(5, 0, 0), axis, 1.0f, 2.0f, 3.0f);
        // A new recorder for each axis ties a reported assertion to the direction that caused it.
        tavrin::test::AssertRecorder asserts;
        cone.DebugDraw(camera);
        EXPECT_TRUE(asserts.None()) << axis.x << " " << axis.z;
    }
    EXPECT_EQ(Draws(), 4u);
}

}  // namespace
