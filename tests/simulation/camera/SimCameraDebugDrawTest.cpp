// The camera's debug view: the spheres at its leader's eye, muzzle and animated head that the
// console toggles switch on, drawn through the renderer in the camera's own view; and the
// camera each drawn view shows the physics kit's debug display.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/math/KQVector.h"
#include "hud/IVokDisplayMgr.h"
#include "platform/physics/PhysDebugDisplay.h"
#include "render/RecordingRendererFixture.h"
#include "simulation/camera/CameraLeaderFake.h"
#include "simulation/camera/SimCamera.h"

namespace {

class SimCameraDebugDrawTest : public tavrin::test::RecordingRendererTest {
protected:
    void SetUp() override {
        RecordingRendererTest::SetUp();
        saved_ = gSimCameraSettings;
    }
    void TearDown() override {
        gSimCameraSettings = saved_;
        RecordingRendererTest::TearDown();
    }
    // The triangle counts of the draws, and the flat colours set for them, in order.
    std::vector<std::uint32_t> Triangles() const {
        std::vector<std::uint32_t> out;
        for (const plat::GfxCall& call : device->GetCalls())
            if (call.op == plat::GfxOp::DrawPrimitiveUP) out.push_back(call.b);
        return out;
    }
    std::vector<std::uint32_t> Colours() const {
        std::vector<std::uint32_t> out;
        for (const plat::GfxCall& call : device->GetCalls()) {
            if (call.op != plat::GfxOp::SetRenderState || call.a != plat::kRS_TextureFactor) continue;
            if (call.b == SimCamera::kEyeSphereColor || call.b == SimCamera::kMuzzleSphereColor ||
                call.b == SimCamera::kHeadSphereColor)
                out.push_back(call.b);
        }
        return out;
    }

    SimCameraSettings saved_;
};

TEST_F(SimCameraDebugDrawTest, EachSwitchedOnPlaceDrawsItsSphereInItsColour) {
    ASSERT_TRUE(Start());
    camera_test::CameraLeaderFake leader;
    leader.eye = KQVector3(4.0f, 0.0f, 1.6f);
    SimCamera camera(0, 0);
    camera.Enable();
    camera.SetLeader(&leader);
    camera.SetPosition(KQVector3(0.0f, 0.0f, 1.6f));
    camera.SetViewDirection(KQVector3(1.0f, 0.0f, 0.0f));
    const auto frame = [&](float now) {
        device->Forget();
        camera.ClearUpdatedThisFrame();
        camera.Update(0.033f, now);
        // The update only marks them: the scene draws first, and the sky would cover them.
        EXPECT_TRUE(Triangles().empty());
        camera.PostDraw();
    };
    frame(1.0f);
    EXPECT_TRUE(Triangles().empty()) << "every toggle off";

    struct Case {
        bool eye, shoot, head;
        std::vector<std::uint32_t> colours;
    };
    const Case cases[] = {
        {true, false, false, {SimCamera::kEyeSphereColor}},
        {false, true, false, {SimCamera::kMuzzleSphereColor}},
        {false, false, true, {SimCamera::kHeadSphereColor}},
        {true, true, true, {SimCamera::kEyeSphereColor, SimCamera::kMuzzleSphereColor, SimCamera::kHeadSphereColor}},
    };
    float now = 2.0f;
    for (const Case& c : cases) {
        gSimCameraSettings.mDrawCamera = c.eye;
        gSimCameraSettings.mDrawShoot = c.shoot;
        gSimCameraSettings.mDrawHead = c.head;
        frame(now += 1.0f);
        EXPECT_EQ(Colours(), c.colours) << c.eye << c.shoot << c.head;
        // Each a whole sphere: the camera looks at the soldier from behind his eye.
        EXPECT_EQ(Triangles(), std::vector<std::uint32_t>(c.colours.size(), 180u));
    }
    // Without a leader there is nothing to mark.
    camera.SetLeader(nullptr);
    frame(now += 1.0f);
    EXPECT_TRUE(Triangles().empty());
}

TEST_F(SimCameraDebugDrawTest, TheDebugViewLooksAlongTheCameraBetweenItsNearAndFarPlanes) {
    ASSERT_TRUE(Start());
    SimCamera camera(0, 0);
    const KQVector3 from(2.0f, 3.0f, 1.5f);
    const KQVector3 along(0.0f, 1.0f, 0.0f);
    camera.SetPosition(from);
    camera.SetViewDirection(along);
    const KQDebugCamera debug = camera.GetDebugCamera();
    const KQMatrix toClip = debug.view * debug.projection;
    const auto clip = [&](const KQVector3& p) { return KQVector4(p.x, p.y, p.z, 1.0f) * toClip; };
    // A point along the view is at the centre of the screen; the near and far planes are at
    // depth 0 and 1.
    const KQVector4 ahead = clip(from + along * 10.0f);
    EXPECT_NEAR(ahead.x / ahead.w, 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.y / ahead.w, 0.0f, 1e-5f);
    const KQVector4 nearPoint = clip(from + along * SimCamera::kDebugNearPlane);
    const KQVector4 farPoint = clip(from + along * SimCamera::kDebugFarPlane);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-4f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-4f);
    // The field of view (90 degrees across): a point 45 degrees to the right is at the
    // screen's right edge, and up is up.
    const KQVector4 right = clip(from + along * 10.0f + KQVector3(10.0f, 0.0f, 0.0f));
    EXPECT_NEAR(right.x / right.w, 1.0f, 1e-4f);
    const KQVector4 up = clip(from + along * 10.0f + KQVector3(0.0f, 0.0f, 1.0f));
    EXPECT_GT(up.y / up.w, 0.0f);
}

TEST_F(SimCameraDebugDrawTest, EachDrawnViewShowsThePhysicsDisplayItsCamera) {
    plat::phys::DebugDisplay& display = plat::phys::DebugDisplay::Get();
    display.Clear();
    VokDisplayStandIn stand;
    IVokDisplayMgr* previous = IVokDisplayMgr::Set(&stand);
    struct Named : camera_test::CameraLeaderFake {
        const char* GetLeaderName() const override { return "rifleman_vane"; }
    } leader;
    SimCamera camera(0, 0);
    camera.SetLeader(&leader);
    camera.SetPosition(KQVector3(1.0f, 2.0f, 3.0f));
    camera.SetViewDirection(KQVector3(0.0f, 1.0f, 0.0f));
    camera.Draw();
    camera.PostDraw();
    const plat::phys::DisplayCamera* shown = display.FindCamera("rifleman_vane");
    ASSERT_NE(shown, nullptr);
    EXPECT_FLOAT_EQ(shown->from[1], 2.0f);
    EXPECT_FLOAT_EQ(shown->to[1], 3.0f);
    EXPECT_FLOAT_EQ(shown->up[2], 1.0f);
    EXPECT_FLOAT_EQ(shown->nearPlane, 0.5f);
    EXPECT_FLOAT_EQ(shown->farPlane, 1000.0f);
    EXPECT_NEAR(shown->halfFieldOfViewDegrees, 45.0f, 1e-4f);

    // A scripted view without a leader is the scene's camera; a second draw replaces the first.
    SimCamera scripted(1, 1);
    scripted.CinemaSwitch(SimCamera::kEveryCamera, KQVector3(0.0f, 0.0f, 5.0f), KQVector3(10.0f, 0.0f, 5.0f), 0.0f,
                          0.0f);
    scripted.Draw();
    scripted.SetPosition(KQVector3(0.0f, 0.0f, 7.0f));
    scripted.Draw();
    const plat::phys::DisplayCamera* scene = display.FindCamera("SceneCamera");
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(scene->from[2], 7.0f);
    EXPECT_EQ(display.GetNumCameras(), 2u);
    display.Clear();
    IVokDisplayMgr::Set(previous);
}

}  // namespace
