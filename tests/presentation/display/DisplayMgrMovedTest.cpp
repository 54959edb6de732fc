// The display manager's letter box switch from the bus, the character glob's textures it
// holds for the glob's load, and a player's view drawn across the camera's field of view.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "frame/messages/BusFixture.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "hud/IVokDisplayMgr.h"
#include "presentation/display/VokDisplayMgr.h"
#include "render/RecordingRendererFixture.h"
#include "render/bitmap/KQB.h"
#include "render/texture/KQSurfaceManager.h"
#include "scene/camera/KQCamera.h"

namespace {

// The display manager takes the cut scene's switch from the bus; a message without its flag
// changes nothing.
using DisplayLetterBox = bus_test::BusTest;

TEST_F(DisplayLetterBox, TheCutScenesSwitchComesFromTheBus) {
    PlayThreeSystems(0, true);
    VokDisplayMgr* manager = VokDisplayMgr::Create(0);
    ASSERT_EQ(manager->RegisterMessageHandlers(), 0);
    const auto send = [&](int flag) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_SetLetterBoxMode);
        if (flag >= 0) msg->AddPayload(flag != 0);
        IKQGameMessageMgr::SendLocal(msg);
        msg->Release();
        mgr_->Update();
    };
    send(1);
    EXPECT_TRUE(IVokDisplayMgr::Get()->IsLetterBoxMode());
    send(-1);
    EXPECT_TRUE(IVokDisplayMgr::Get()->IsLetterBoxMode()) << "no flag";
    send(0);
    EXPECT_FALSE(IVokDisplayMgr::Get()->IsLetterBoxMode());
    send(1);
    delete manager;
    EXPECT_FALSE(IVokDisplayMgr::Get()->IsLetterBoxMode()) << "the stand-in display has none";
}

using DisplayGlobTexturesTest = tavrin::test::RecordingRendererTest;

TEST_F(DisplayGlobTexturesTest, TheCharacterGlobsTexturesAreHeldUntilItsLoadEnds) {
    VokDisplayMgr* display = VokDisplayMgr::Create(0);
    ASSERT_NE(display, nullptr);
    std::istringstream face(TinyKqb());
    ASSERT_TRUE(display->LoadGlobTexture(face, KQString("soldier_face.kqb")));
    EXPECT_NE(FindSurface("soldier_face.kqb"), nullptr);
    display->ReleaseGlobTextures();
    EXPECT_EQ(FindSurface("soldier_face.kqb"), nullptr);
    // Held at the display's end, a texture goes back before the renderer does.
    std::istringstream arm(TinyKqb());
    ASSERT_TRUE(display->LoadGlobTexture(arm, KQString("soldier_arm.kqb")));
    delete display;
    renderer = nullptr;  // the display deleted it
}

// The display draws a player's view as wide as the camera's field of view: a point 45
// degrees to the side of a 90-degree view is at the screen's edge, at any aspect.
TEST(DisplayPlayerView, TheSceneIsDrawnAcrossTheCamerasFieldOfView) {
    VokPlayerView view;
    view.mFrom = KQVector3(1.0f, 2.0f, 1.5f);
    view.mTo = KQVector3(1.0f, 3.0f, 1.5f);
    view.mUp = KQVector3(0.0f, 0.0f, 1.0f);
    view.mFieldOfView = 1.5707964f;
    for (const float height : {480.0f, 360.0f}) {
        KQCamera camera;
        camera.SetNearPlane(0.5f);
        camera.SetFarPlane(60.0f);
        VokDisplayMgr::AimPlayerCamera(camera, view, 640.0f, height);
        EXPECT_FLOAT_EQ(camera.GetNearPlane(), 0.5f) << "the console's planes stay";
        EXPECT_FLOAT_EQ(camera.GetFarPlane(), 60.0f);
        camera.UpdateMatrices();
        const KQDebugCamera matrices = camera.GetDebugCamera();
        const KQVector4 edge = KQVector4(11.0f, 12.0f, 1.5f, 1.0f) * (matrices.view * matrices.projection);
        EXPECT_NEAR(std::fabs(edge.x / edge.w), 1.0f, 1e-4f) << height;
        EXPECT_NEAR(edge.y / edge.w, 0.0f, 1e-4f) << height;
    }
}

}  // namespace
