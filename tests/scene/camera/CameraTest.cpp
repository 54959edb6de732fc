/*
 * Takes a camera through set-up, culling, projection and deferred drawing, and compares the
 * answers with numbers worked out by hand. UpdateMatrices, called through Ready, derives the view
 * edges and the frustum planes, so it comes after a change of view and before culling or
 * projecting. Planes are numbered 0 left, 1 right, 2 top, 3 bottom, 4 near, 5 far, with normals
 * pointing outwards: a positive distance is outside. A cull test given a record may switch planes
 * off in the camera until RestorePlanes gets that record back. Light lists, current room and the
 * pixel size switch are shared state, so tests put them back.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "core/math/KQFrustumTests.h"
#include "render/KQLightSet.h"
#include "render/RecordingRendererFixture.h"
#include "scene/camera/KQCamera.h"
#include "scene/light/KQLight.h"
#include "scene/occluder/KQOccluder.h"
#include "support/AssertRecorder.h"

namespace {

constexpr float kPi = 3.14159265f;

// The default view (eye at the origin looking along +x, z up, 90 degrees) made real.
void Ready(KQCamera& camera) { camera.UpdateMatrices(); }

TEST(Camera, DefaultsBeforeAndAfterTheFirstUpdate) {
    KQCamera camera;
    EXPECT_EQ(camera.GetViewProjectionMatrix().At(0, 0), 1.0f);
    EXPECT_EQ(camera.GetViewProjectionMatrix().At(3, 2), 0.0f);
    EXPECT_EQ(camera.GetFrustumPlane(4).GetNormal().z, 1.0f);  // default planes
    EXPECT_EQ(camera.GetViewport().GetWidth(), 639);
    EXPECT_EQ(camera.GetViewport().GetHeight(), 479);
    EXPECT_EQ(camera.GetAccumulator(), &gDefaultAccumulator);

    Ready(camera);
    // Half of 90 degrees has tangent 1, so at the near distance of 0.1 the right edge is at 0.1;
    // with a 4:3 view the top is at 0.1 * 3 / 4 = 0.075.
    EXPECT_NEAR(camera.GetViewRight(), 0.1f, 1e-6f);
    EXPECT_NEAR(camera.GetViewLeft(), -0.1f, 1e-6f);
    EXPECT_NEAR(camera.GetViewTop(), 0.075f, 1e-6f);
    EXPECT_NEAR(camera.GetViewBottom(), -0.075f, 1e-6f);
    // Right is forward x up: looking along +x with z up, right is -y.
    EXPECT_NEAR(camera.WorldToCamera(KQVector3(5.0f, -2.0f, 3.0f)).x, 2.0f, 1e-6f);
    // The near plane's normal points back at the eye, the far plane's away from it.
    EXPECT_NEAR(camera.GetFrustumPlane(4).DistanceTo(KQVector3(0.1f, 0.0f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_LT(camera.GetFrustumPlane(4).DistanceTo(KQVector3(1.0f, 0.0f, 0.0f)), 0.0f);
    EXPECT_NEAR(camera.GetFrustumPlane(5).DistanceTo(KQVector3(300.0f, 0.0f, 0.0f)), 0.0f, 0.05f);
}

TEST(Camera, ViewAndProjectionSetUp) {
    KQCamera camera;
    camera.SetPerspective(0.2f, 0.1f, 0.1f, 100.0f);  // width 2 x near
    // The angle is horizontal and in radians: 2 * atan(0.1 / 0.1) = pi / 2. The aspect is 0.2 /
    // 0.1 = 2.
    EXPECT_NEAR(camera.GetFieldOfView(), kPi / 2.0f, 1e-6f);
    EXPECT_NEAR(camera.GetAspect(), 2.0f, 1e-6f);

    // Forward is +y and up is +z, so right, forward x up, is +x.
    camera.LookAt(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 10.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(camera.GetForward().y, 1.0f, 1e-5f);
    EXPECT_NEAR(camera.GetRight().x, 1.0f, 1e-5f);
    EXPECT_NEAR(camera.GetUp().z, 1.0f, 1e-5f);

    KQMatrix move;
    move.SetTranslation(1.0f, 2.0f, 3.0f);
    camera.TransformBy(move);
    EXPECT_NEAR(camera.GetPosition().z, 3.0f, 1e-6f);
    EXPECT_NEAR(camera.GetForward().y, 1.0f, 1e-5f);  // directions ignore the translation

    // Width and height are full extents, so the edges lie at half of them, 10 and 5. The edges are
    // read after UpdateMatrices, while the angle and axes above were read without it.
    camera.SetOrthographic(20.0f, 10.0f, 1.0f, 50.0f);
    camera.UpdateMatrices();
    EXPECT_TRUE(camera.IsOrthographic());
    EXPECT_NEAR(camera.GetViewRight(), 10.0f, 1e-5f);
    EXPECT_NEAR(camera.GetViewTop(), 5.0f, 1e-5f);
}

// One row serves the sphere test, the outside-only test and the box test, so expected must hold
// for all three.
struct SphereCase {
    const char* what;
    KQVector3 center;
    float radius;
    int expected;
};

TEST(Camera, SphereCullingTable) {
    KQCamera camera;
    Ready(camera);
    const SphereCase cases[] = {
        {"ahead", {10.0f, 0.0f, 0.0f}, 1.0f, kCull_Inside},
        {"behind the eye", {-10.0f, 0.0f, 0.0f}, 1.0f, kCull_Outside},
        {"beyond the far plane", {400.0f, 0.0f, 0.0f}, 1.0f, kCull_Outside},
        {"straddling the right edge", {10.0f, -10.0f, 0.0f}, 1.0f, kCull_Crossing},
        {"straddling the far plane", {300.0f, 0.0f, 0.0f}, 5.0f, kCull_Crossing},
        {"holding the eye", {0.0f, 0.0f, 0.0f}, 2.0f, kCull_Crossing},
        {"far to the left", {10.0f, 30.0f, 0.0f}, 1.0f, kCull_Outside},
    };
    for (const SphereCase& c : cases) {
        EXPECT_EQ(camera.TestSphere(KQBoundingSphere(c.center, c.radius)), c.expected) << c.what;
        EXPECT_EQ(camera.IsSphereOutside(KQBoundingSphere(c.center, c.radius)), c.expected == kCull_Outside) << c.what;
        // The box reaches only half the radius each way from the centre. A new row must therefore
        // straddle a plane by more than that if it is to count as crossing for both shapes.
        EXPECT_EQ(camera.TestBox(KQBoundbox(c.center - KQVector3(c.radius, c.radius, c.radius) * 0.5f,
                                            c.center + KQVector3(c.radius, c.radius, c.radius) * 0.5f)),
                  c.expected)
            << c.what << " (box)";
    }
}

// The centre lies (30 - 20) / sqrt(2), about 7.07, outside the right plane. A radius of exactly
// that distance counts as crossing, and one percent less as outside. Both sphere tests must draw
// the line at the same place, or one would drop an object the other keeps.
TEST(Camera, ASphereTouchingAPlaneFromOutsideCrosses) {
    KQCamera camera;
    Ready(camera);
    const KQPlane& right = camera.GetFrustumPlane(1);
    const KQVector3 center(20.0f, -30.0f, 0.0f);
    const float distance = right.DistanceTo(center);
    ASSERT_GT(distance, 0.0f);
    EXPECT_EQ(camera.TestSphere(KQBoundingSphere(center, distance)), kCull_Crossing);
    EXPECT_EQ(camera.TestSphere(KQBoundingSphere(center, distance * 0.99f)), kCull_Outside);
    EXPECT_FALSE(camera.IsSphereOutside(KQBoundingSphere(center, distance)));
    EXPECT_TRUE(camera.IsSphereOutside(KQBoundingSphere(center, distance * 0.99f)));
}

TEST(Camera, PlaneRecordsNoteInnerPlanesUntilRestored) {
    KQCamera camera;
    Ready(camera);
    // Inside five planes and outside the left one, which the walk (5 down to 0) meets last.
    std::uint8_t record[16] = {};
    // The left plane is at 45 degrees, so the centre is (30 - 10) / sqrt(2), about 14.1, beyond
    // it, against a radius of 1. Each plane passed before that is noted with a 1 and switched off
    // in the camera itself.
    EXPECT_EQ(camera.TestSphere(KQBoundingSphere(KQVector3(10.0f, 30.0f, 0.0f), 1.0f), record), kCull_Outside);
    EXPECT_EQ(record[0], 0);
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(record[i], 1) << i;
        EXPECT_FALSE(camera.IsPlaneEnabled(i)) << i;
    }
    // Switches on the planes the record notes and zeroes it, so the same record can be used again.
    camera.RestorePlanes(record);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(camera.IsPlaneEnabled(i)) << i;
        EXPECT_EQ(record[i], 0) << i;
    }

    // A parent wholly inside switches every plane off for its descendants: a child test
    // then costs nothing and answers inside, whatever the child's sphere.
    std::uint8_t parent[16] = {};
    EXPECT_EQ(camera.TestSphere(KQBoundingSphere(KQVector3(50.0f, 0.0f, 0.0f), 5.0f), parent), kCull_Inside);
    std::uint8_t child[16] = {};
    EXPECT_EQ(camera.TestSphere(KQBoundingSphere(KQVector3(-50.0f, 0.0f, 0.0f), 1.0f), child), kCull_Inside);
    // Records go back innermost first. Without the parent's, all six planes would stay off and the
    // sphere behind the eye would still be reported as inside.
    camera.RestorePlanes(child);
    camera.RestorePlanes(parent);
    EXPECT_EQ(camera.TestSphere(KQBoundingSphere(KQVector3(-50.0f, 0.0f, 0.0f), 1.0f)), kCull_Outside);
}

// The box test over a spread of boxes (flat ones and ones touching planes among them) gives
// what classifying the box against each plane in turn, from plane 5 down, gives: the answer
// and the planes its record notes.
TEST(Camera, TheBoxTestAgreesWithThePlaneByPlaneWalk) {
    KQCamera camera;
    // The direction has unit length (0.36 + 0.64 = 1) and lies between the x and y axes, so the
    // side planes are not symmetric about an axis as in the default view.
    camera.SetView(KQVector3(1.0f, 2.0f, 3.0f), KQVector3(0.6f, 0.8f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
    Ready(camera);
    // A fixed start makes the sequence repeat from run to run, so the n printed by a failure can
    // be found again. Unsigned overflow wraps by definition. The top 24 bits divided by 2^24 fit a
    // float exactly and give a value from 0 up to but not including 1.
    std::uint32_t state = 12345u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    for (int n = 0; n < 2000; ++n) {
        const KQVector3 center(next() * 120.0f - 40.0f, next() * 120.0f - 40.0f, next() * 60.0f - 30.0f);
        // Each seventh box has no thickness in y, which brings in the flat case.
        const KQVector3 half(next() * 8.0f, n % 7 == 0 ? 0.0f : next() * 8.0f, next() * 8.0f);
        const KQBoundbox box(center - half, center + half);
        int expected = kCull_Inside;
        std::uint8_t expectedRecord[16] = {};
        // An outside plane ends the walk and leaves the lower planes unnoted. A crossing one does
        // not end it, since a later plane may still put the box outside, and an inside plane after
        // a crossing does not turn the answer back to inside.
        for (int i = 5; i >= 0; --i) {
            const int side = KQPlaneClassifyBox(camera.GetFrustumPlane(i), box.GetMin(), box.GetMax());
            if (side == kClassify_Outside) {
                expected = kCull_Outside;
                break;
            }
            if (side == kClassify_Inside) {
                expectedRecord[i] = 1;
            } else {
                expected = kCull_Crossing;
            }
        }
        std::uint8_t record[16] = {};
        ASSERT_EQ(camera.TestBox(box, record), expected) << n;
        for (int i = 0; i < 6; ++i) ASSERT_EQ(record[i], expectedRecord[i]) << n << " plane " << i;
        // Planes noted for this box would otherwise stay off, and the next box would be tested
        // against fewer than the six the expected walk uses.
        camera.RestorePlanes(record);
    }
}

TEST(Camera, OccludersHideWhatLiesBehindThem) {
    KQCamera camera;
    Ready(camera);
    // A two-sided wall 10 units ahead, 4 x 4, facing the eye.
    KQArray<KQVector3> corners;
    corners.Add(KQVector3(10.0f, -2.0f, -2.0f));
    corners.Add(KQVector3(10.0f, 2.0f, -2.0f));
    corners.Add(KQVector3(10.0f, 2.0f, 2.0f));
    corners.Add(KQVector3(10.0f, -2.0f, 2.0f));
    KQConvexOccluder wall(1, false, corners);
    // The planes are built with the camera passed in, so this follows Ready and precedes the cull
    // tests that use the wall.
    ASSERT_TRUE(wall.BuildPlanes(camera));
    camera.AddOccluder(&wall);

    const KQBoundingSphere behind(KQVector3(30.0f, 0.0f, 0.0f), 1.0f);
    const KQBoundingSphere before(KQVector3(5.0f, 0.0f, 0.0f), 1.0f);
    // The wall is 2 to each side at distance 10, so its shadow at 30 is 6 to each side. This
    // sphere reaches 5.5 + 1 = 6.5 and shows past the edge, while the one on the axis reaches only
    // 1.
    const KQBoundingSphere peeking(KQVector3(30.0f, 5.5f, 0.0f), 1.0f);
    EXPECT_EQ(camera.TestSphere(behind), kCull_Outside);
    EXPECT_EQ(camera.TestSphere(before), kCull_Inside);
    // Partly hidden does not mean crossing: only full cover changes the answer, otherwise the
    // frustum's own result stands.
    EXPECT_EQ(camera.TestSphere(peeking), kCull_Inside);
    EXPECT_TRUE(camera.IsSphereOutside(behind));
    EXPECT_FALSE(camera.IsSphereOutside(peeking));
    EXPECT_EQ(camera.TestBox(KQBoundbox(KQVector3(29.0f, -1.0f, -1.0f), KQVector3(31.0f, 1.0f, 1.0f))), kCull_Outside);
    camera.ClearOccluders();
    // The same sphere is inside once the list is empty, so the wall alone was hiding it.
    EXPECT_EQ(camera.TestSphere(behind), kCull_Inside);
    EXPECT_FALSE(camera.IsSphereOutside(behind));
}

TEST(Camera, TheTwoHundredAndFirstOccluderIsRefused) {
    KQCamera camera;
    KQConeOccluder cone(0, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f), 1.0f, 1.0f, 1.0f);
    // Adding one cone over and over fills the list, as duplicates are not merged.
    for (std::uint32_t i = 0; i < KQCamera::kMaxOccluders; ++i) camera.AddOccluder(&cone);
    // Created after the filling, so an assert it reports comes from the one extra call. That call
    // leaves the count unchanged.
    tavrin::test::AssertRecorder asserts;
    camera.AddOccluder(&cone);
    EXPECT_TRUE(asserts.Fired("mNumberOccluders < MAX_OCCLUDERS"));
    EXPECT_EQ(camera.GetNumberOccluders(), KQCamera::kMaxOccluders);
}

TEST(Camera, ProjectPlacesPointsAndRefusesThoseBehindTheEye) {
    KQCamera camera;
    camera.SetViewport(KQViewportRect{0, 0, 640, 480});
    Ready(camera);
    float out[4];
    ASSERT_TRUE(camera.Project(KQVector3(10.0f, 0.0f, 0.0f), out));
    // The view axis lands in the middle of the 640 x 480 viewport, and a 1 in the last slot marks
    // a valid result.
    EXPECT_NEAR(out[0], 320.0f, 1e-3f);
    EXPECT_NEAR(out[1], 240.0f, 1e-3f);
    EXPECT_EQ(out[3], 1.0f);
    // On the right edge (-y is right) and on the top edge.
    ASSERT_TRUE(camera.Project(KQVector3(10.0f, -10.0f, 7.5f), out));
    // At 10 ahead the view reaches 10 sideways and 7.5 up, so this point is the top right corner.
    // Screen y grows downwards, so the top is 0.
    EXPECT_NEAR(out[0], 640.0f, 1e-2f);
    EXPECT_NEAR(out[1], 0.0f, 1e-2f);
    // Depth is held to [0, 1] on both sides of the frustum.
    ASSERT_TRUE(camera.Project(KQVector3(500.0f, 0.0f, 0.0f), out));
    // 500 is past the far plane at 300, and 0.05 below is nearer than the near plane at 0.1. Both
    // still succeed: being outside the depth range is not a refusal.
    EXPECT_EQ(out[2], 1.0f);
    ASSERT_TRUE(camera.Project(KQVector3(0.05f, 0.0f, 0.0f), out));
    EXPECT_EQ(out[2], 0.0f);
    // At the eye and behind it there is no screen position: no division by zero, no mirror image.
    for (const KQVector3& p : {KQVector3(0.0f, 3.0f, 0.0f), KQVector3(-10.0f, 1.0f, 0.0f)}) {
        EXPECT_FALSE(camera.Project(p, out));
        // A refused point still has its output written: 0 in the last slot, and finite x and y.
        EXPECT_EQ(out[3], 0.0f);
        EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]));
    }
}

TEST(Camera, PixelSize) {
    KQCamera camera;
    camera.SetViewport(KQViewportRect{0, 0, 640, 480});
    Ready(camera);
    // A unit sphere 10 ahead: its radius covers a tenth of the half width.
    EXPECT_NEAR(camera.ComputePixelSize(KQBoundingSphere(KQVector3(10.0f, 0.0f, 0.0f), 1.0f)), 64.0f, 0.1f);
    // The first sphere's diameter is 64 pixels, so a radius of 1000 would give about 64,000; the
    // result stops at the viewport's width. The next sphere, centred nearer than the near plane,
    // gets the same 640.
    EXPECT_EQ(camera.ComputePixelSize(KQBoundingSphere(KQVector3(10.0f, 0.0f, 0.0f), 1000.0f)), 640.0f);
    EXPECT_EQ(camera.ComputePixelSize(KQBoundingSphere(KQVector3(0.05f, 0.0f, 0.0f), 0.01f)), 640.0f);
    // The switch is global, so it has to be turned on again here or later tests would get FLT_MAX
    // as well.
    gPixelSizeEnable = false;
    EXPECT_EQ(camera.ComputePixelSize(KQBoundingSphere(KQVector3(10.0f, 0.0f, 0.0f), 1.0f)), FLT_MAX);
    gPixelSizeEnable = true;
}

TEST(Camera, CornersAndScreenDirectionsAgreeWithThePlanes) {
    KQCamera camera;
    camera.SetPosition(KQVector3(1.0f, 2.0f, 3.0f));
    camera.SetViewport(KQViewportRect{0, 0, 640, 480});
    Ready(camera);
    KQVector3 corners[8];
    camera.GetFrustumCorners(corners);
    // Corner 0 is near-top-right: on the near, top and right planes.
    for (int plane : {4, 2, 1}) EXPECT_NEAR(camera.GetFrustumPlane(plane).DistanceTo(corners[0]), 0.0f, 1e-3f);
    // Corner 6 is the opposite one: far, bottom and left.
    for (int plane : {5, 3, 0}) EXPECT_NEAR(camera.GetFrustumPlane(plane).DistanceTo(corners[6]), 0.0f, 0.1f);
    // The eye's x of 1 plus the far distance of 300: corners are world positions, not offsets from
    // the eye.
    EXPECT_NEAR(corners[4].x, 301.0f, 1e-2f);

    // Half a pixel is added to the input, so 319.5 means 320, the middle, and -0.5 means the very
    // edge. The result is an offset from the eye to the near plane: its x is 0.1 though the eye is
    // at x = 1, and it is not of unit length.
    const KQVector3 middle = camera.ScreenToWorldDirection(319.5f, 239.5f);
    EXPECT_NEAR(middle.x, 0.1f, 1e-6f);
    EXPECT_NEAR(middle.y, 0.0f, 1e-6f);
    const KQVector3 topLeft = camera.ScreenToWorldDirection(-0.5f, -0.5f);
    EXPECT_NEAR(topLeft.y, 0.1f, 1e-6f);   // left is +y
    EXPECT_NEAR(topLeft.z, 0.075f, 1e-6f);
}

// Writes its id to a list it borrows, which must outlive it; the list then shows the order of
// drawing.
struct Recorded : IKQAccumulatedDrawable {
    explicit Recorded(std::vector<int>* order, int id) : order(order), id(id) {}
    void DrawAccumulated(KQCamera*, const KQAccumulatedObject&) override { order->push_back(id); }
    std::vector<int>* order;
    int id;
};

TEST(Camera, AccumulatedDrawablesDrawFarthestFirstOnce) {
    KQCamera camera;
    KQAccumulator accumulator;
    camera.SetAccumulator(&accumulator);
    std::vector<int> order;
    Recorded nearOne(&order, 1), farOne(&order, 2), middle(&order, 3);
    const KQMatrix world;
    const KQTransform transform;
    camera.BeginAccumulating();
    EXPECT_TRUE(camera.Accumulate(&nearOne, world, transform, KQBoundingSphere(KQVector3(2.0f, 0.0f, 0.0f), 1.0f), 0, nullptr));
    EXPECT_TRUE(camera.Accumulate(&farOne, world, transform, KQBoundingSphere(KQVector3(0.0f, 50.0f, 0.0f), 1.0f), 0, nullptr));
    EXPECT_TRUE(camera.Accumulate(&middle, world, transform, KQBoundingSphere(KQVector3(0.0f, 0.0f, -9.0f), 1.0f), 0, nullptr));
    camera.EndAccumulating();
    // Sorting goes by distance from the eye at the origin: 50, 9, 2. Depth along the view would
    // not give this order, since the objects at 50 and 9 both have depth 0.
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(accumulator.Size(), 0u);
    // The first call emptied the accumulator, so ending again draws nothing twice.
    camera.EndAccumulating();
    EXPECT_EQ(order.size(), 3u);

    camera.SetAccumulator(nullptr);
    EXPECT_FALSE(camera.HasAccumulator());
    // With no accumulator the object is not taken, and the false return tells the caller so. Begin
    // and End can still be called.
    EXPECT_FALSE(camera.Accumulate(&nearOne, world, transform, KQBoundingSphere(), 0, nullptr));
    camera.BeginAccumulating();
    camera.EndAccumulating();
}

// What a deferred draw finds when its turn comes: the current room and the light set's
// four lists.
struct Noting : IKQAccumulatedDrawable {
    // Copies what it sees during the draw, because the flush puts the shared state back before the
    // test can look.
    void DrawAccumulated(KQCamera*, const KQAccumulatedObject&) override {
        KQLightSet& set = KQRenderer::Get()->GetLightSet();
        room = KQGetCurrentRoom();
        counts = {set.GetNumberOfNodeLights(), set.GetNumberOfRoomLights(), set.GetNumberOfPixelLights(),
                  set.GetNumberOfLightEffects()};
        // Entry 0 is read only when the list has one, so an empty list shows up as a null pointer
        // in the checks.
        if (set.GetNumberOfRoomLights()) roomLight = set.GetRoomLight(0);
        if (set.GetNumberOfLightEffects()) effect = set.GetLightEffect(0);
    }
    Room* room = nullptr;
    std::vector<std::uint32_t> counts;
    IKQLight* roomLight = nullptr;
    EffectsBase* effect = nullptr;
};

// The fixture supplies the renderer whose light set both the test and Noting reach.
class AccumulatorTest : public tavrin::test::RecordingRendererTest {};

TEST_F(AccumulatorTest, ADeferredDrawHasItsRoomAndAllFourLightListsBack) {
    KQCamera camera;
    KQAccumulator accumulator;
    camera.SetAccumulator(&accumulator);
    KQLightSet& set = renderer->GetLightSet();
    KQLight node, inRoom, pixel;
    // The accumulator only hands these on: any distinct addresses stand for a room and an effect.
    Room* const hall = reinterpret_cast<Room*>(&node + 1);
    EffectsBase* const flash = reinterpret_cast<EffectsBase*>(&pixel + 1);

    Noting drawn;
    KQSetCurrentRoom(hall);
    set.AddNodeLight(&node);
    set.AddRoomLight(&inRoom);
    set.AddPixelLight(&pixel);
    set.AddLightEffect(flash);
    camera.BeginAccumulating();
    ASSERT_TRUE(camera.Accumulate(&drawn, KQMatrix(), KQTransform(), KQBoundingSphere(KQVector3(5, 0, 0), 1), 0, nullptr));
    // All lists and the room are cleared between Accumulate and the flush, so whatever the draw
    // finds must have been kept by Accumulate.
    set.RemoveNodeLight(&node);
    set.RemoveRoomLight(&inRoom);
    set.RemovePixelLight(&pixel);
    set.RemoveLightEffect(flash);
    KQSetCurrentRoom(nullptr);

    camera.EndAccumulating();
    EXPECT_EQ(drawn.room, hall);
    EXPECT_EQ(drawn.counts, (std::vector<std::uint32_t>{1, 1, 1, 1}));
    EXPECT_EQ(drawn.roomLight, &inRoom);
    EXPECT_EQ(drawn.effect, flash);
    // Afterwards everything is as before the flush.
    EXPECT_EQ(KQGetCurrentRoom(), nullptr);
    // The counts are unsigned, so they cannot cancel out: a sum of zero here means that each of
    // the three lists is empty.
    EXPECT_EQ(set.GetNumberOfNodeLights() + set.GetNumberOfRoomLights() + set.GetNumberOfPixelLights(), 0u);
    EXPECT_EQ(set.GetNumberOfLightEffects(), 0u);
}

}  // namespace
