// What the camera hands the display: each view's HUD values (a manned gun's reticule in place
// of the leader's) and, once the map has loaded, the room it starts in at that room's centre.
#include <gtest/gtest.h>

#include "hud/IVokDisplayMgr.h"
#include "scene/portal/Room.h"
#include "simulation/camera/CameraLeaderFake.h"
#include "simulation/camera/SimCamera.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

// The display stand-in installed for one test.
class DisplayScope {
public:
    DisplayScope() : mPrevious(IVokDisplayMgr::Set(&mDisplay)) {}
    ~DisplayScope() { IVokDisplayMgr::Set(mPrevious); }
    VokDisplayStandIn mDisplay;

private:
    IVokDisplayMgr* mPrevious;
};

class GunReticule : public ISimCameraReticule {
public:
    bool IsReticuleSteady() const override { return false; }
    float GetAccuracyFraction() const override { return 0.75f; }
};

}  // namespace

TEST(SimCameraDisplay, EachViewsHUDGoesToTheDisplayWithAMannedGunsReticule) {
    DisplayScope scope;
    VokDisplayStandIn& display = scope.mDisplay;
    camera_test::CameraLeaderFake leader;
    leader.steady = true;
    leader.accuracy = 0.25f;
    SimCamera camera(1, 2);
    camera.Enable();
    camera.SetLeader(&leader);
    camera.Update(0.033f, 1.0f);
    EXPECT_EQ(display.GetViewHUD(2), nullptr);
    camera.UpdateDisplay();
    const VokViewHUD* hud = display.GetViewHUD(2);
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->mLeaderMissing);
    EXPECT_EQ(hud->mPlayer, 1);
    EXPECT_EQ(hud->mView, 2);
    EXPECT_TRUE(hud->mReticuleShown);
    EXPECT_TRUE(hud->mReticuleSteady);
    EXPECT_FLOAT_EQ(hud->mAccuracy, 0.25f);

    // Manning a gun, the HUD shows the gun's reticule; leaving it, his own again.
    GunReticule gun;
    camera.SetMannedGun(&gun);
    camera.UpdateDisplay();
    EXPECT_FALSE(display.GetViewHUD(2)->mReticuleSteady);
    EXPECT_FLOAT_EQ(display.GetViewHUD(2)->mAccuracy, 0.75f);
    camera.SetMannedGun(nullptr);
    camera.UpdateDisplay();
    EXPECT_FLOAT_EQ(display.GetViewHUD(2)->mAccuracy, 0.25f);

    // Views past the display's are dropped; the mission's end clears them all.
    SimCamera far(0, 9);
    far.UpdateDisplay();
    EXPECT_EQ(display.GetViewHUD(9), nullptr);
    display.ClearPlayerViews();
    EXPECT_EQ(display.GetViewHUD(2), nullptr);
}

TEST(SimCameraDisplay, TheLoadedMapPutsTheCameraInItsRoomAtTheRoomsCentre) {
    DisplayScope scope;
    SimCamera camera(0, 1);
    camera.SetPosition(KQVector3(500.0f, 500.0f, 500.0f));
    EXPECT_FALSE(camera.OnMapLoaded(nullptr));

    SimScene empty;
    EXPECT_FALSE(camera.OnMapLoaded(&empty)) << "a map without a room has no place for the camera";
    EXPECT_EQ(camera.GetCameraRoom(), nullptr);

    // The camera stands in no room: the outdoor room takes it.
    Room outdoors;
    SimScene scene;
    auto* room = new KQSimRoom(0, KQString("outdoors"), &outdoors);
    room->GetBoundingBox() = KQBoundbox(KQVector3(-10.0f, 0.0f, 0.0f), KQVector3(30.0f, 20.0f, 4.0f));
    scene.AddRoom(room);
    ASSERT_TRUE(camera.OnMapLoaded(&scene));
    EXPECT_EQ(camera.GetCameraRoom(), room);
    EXPECT_EQ(camera.GetPosition(), KQVector3(10.0f, 10.0f, 2.0f));
    EXPECT_EQ(scope.mDisplay.GetViewRoom(1), &outdoors);
    EXPECT_EQ(camera.GetScene(), &scene);
}
