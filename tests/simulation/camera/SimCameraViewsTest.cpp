// The player camera's chase and scripted views, the vibration of a moving vehicle and the
// continuous shake, the point kept in view across a change of mode, the leader hidden in
// first person, the HUD values and the console commands of speeds, field of view and inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/console/ConsoleTestSupport.h"
#include "simulation/camera/CameraLeaderFake.h"
#include "simulation/camera/SimCamera.h"

namespace {

using camera_test::CameraLeaderFake;
using camera_test::Near;

constexpr float kHalfPi = 1.5707964f;

// Every ray hits at the same distance.
struct Wall final : public ISimCameraRays {
    float distance = 5.0f;
    bool CastCameraRay(const KQVector3&, const KQVector3&, float length, std::uint32_t, float& hit) const override {
        if (distance >= length) return false;
        hit = distance;
        return true;
    }
};

// A camera following the leader, enabled, run frame by frame.
struct Rig {
    explicit Rig(std::uint32_t player = 0) : camera(player, 0) {
        camera.Enable();
        camera.SetLeader(&leader);
    }
    // The arguments are the other way round from SimCamera::Update, which takes the frame time
    // first. Clearing the mark first is what makes each call a frame of its own; without it the
    // update would be skipped. Clock and frame time are independent here, so a test can jump the
    // clock while passing a short frame.
    void Frame(float now, float dt = 0.033f) {
        camera.ClearUpdatedThisFrame();
        camera.Update(dt, now);
    }
    CameraLeaderFake leader;
    SimCamera camera;
};

}  // namespace

TEST(SimCameraViews, TheChaseCameraRidesInTheLeadersFrameAndPitchesFreely) {
    Rig rig;
    rig.leader.feet = KQVector3(5.0f, 0.0f, 0.0f);
    // A quarter turn makes the leader face +y, so an offset kept in the leader's frame and one
    // kept in the world's give different places.
    rig.leader.heading = kHalfPi;
    rig.camera.SetExtraViews(true);
    rig.camera.SetView(SimCamera::kCameraMode_Chase);
    EXPECT_TRUE(Near(rig.camera.GetChaseOffset(), KQVector3(-3.0f, 0.0f, 1.8f)));
    rig.Frame(1.0f);
    EXPECT_EQ(rig.camera.GetCameraMode(), SimCamera::kCameraMode_Chase);
    // The offset is turned with the leader and added to its feet, not its eye: (-3, 0) turned a
    // quarter becomes (0, -3), and with the feet at (5, 0, 0) the camera stands at (5, -3, 1.8).
    EXPECT_TRUE(Near(rig.camera.GetPosition(), KQVector3(5.0f, -3.0f, 1.8f))) << "behind the leader, who faces +y";
    EXPECT_TRUE(Near(rig.camera.GetViewDirection(), KQVector3(0.0f, 1.0f, 0.0f)));

    // The inputs move the offset along the chase orientation at 3 per second.
    rig.camera.SetInput(SimCamera::kInput_Forward, true);
    // One second of forward at 3 per second takes the offset from x = -3 to 0. It moves along x
    // although the leader faces +y, because the offset is kept in the leader's frame.
    rig.Frame(2.0f, 1.0f);
    rig.camera.SetInput(SimCamera::kInput_Forward, false);
    EXPECT_TRUE(Near(rig.camera.GetChaseOffset(), KQVector3(0.0f, 0.0f, 1.8f)));

    // Pitched to 0.07 rad from straight up: the chase camera takes it, the free one does not.
    rig.camera.Look(-15.0f);
    const KQVector3 pitched = rig.camera.GetChaseOrientation().Rotate(KQVector3(1.0f, 0.0f, 0.0f));
    EXPECT_GT(pitched.z, 0.99f);
    SimCamera free(1, 0);
    free.SetView(SimCamera::kCameraMode_Free);
    free.Enable();
    free.Update(0.033f, 1.0f);
    free.Look(-15.0f);
    // The free camera refuses the whole step and stays level; it does not go as far as its stop
    // and wait there.
    EXPECT_NEAR(free.GetOrientation().Rotate(KQVector3(1.0f, 0.0f, 0.0f)).z, 0.0f, 1e-5f);

    // Riding, the chase view starts further back and to the side.
    rig.leader.riding = true;
    // Choosing the chase view again, even from the chase view, resets the offset from the leader's
    // present state. No frame is needed for it.
    rig.camera.SetView(SimCamera::kCameraMode_Chase);
    EXPECT_TRUE(Near(rig.camera.GetChaseOffset(), KQVector3(-8.0f, 2.5f, 3.0f)));
}

TEST(SimCameraViews, TheScriptedCameraFliesThereAndBack) {
    Rig rig;
    // One frame has to run first, so that the camera has a place to fly from.
    rig.Frame(9.0f);
    const KQVector3 start = rig.camera.GetPosition();
    const KQVector3 location(10.0f, 0.0f, 5.0f);
    // The flag is raised by hand so that the scripted switch can be seen to clear it: during the
    // flight the player's input must not steer the camera.
    gCameraHasInput = 1;
    // The flight starts at clock 10 and takes 2 s. The point looked at lies 10 along +y from the
    // location, which is why the view direction ends as (0, 1, 0).
    rig.camera.CinemaSwitch(SimCamera::kEveryCamera, location, KQVector3(10.0f, 10.0f, 5.0f), 2.0f, 10.0f);
    EXPECT_EQ(rig.camera.GetRequestedCameraMode(), SimCamera::kCameraMode_Cinema);
    EXPECT_EQ(rig.camera.GetPreviousMode(), SimCamera::kCameraMode_OverTheShoulder);
    EXPECT_EQ(gCameraHasInput, 0);
    EXPECT_TRUE(Near(rig.camera.GetPosition(), start));
    // At clock 11, half of the 2 s is over and the camera is halfway along the straight line. The
    // frame time passed is still 0.033, so the flight follows the clock and not the sum of the
    // frames.
    rig.Frame(11.0f);
    EXPECT_TRUE(Near(rig.camera.GetPosition(), start + (location - start) * 0.5f));
    // Clock 12.5 is past the end of the flight; the camera must stay at the location and not fly
    // on beyond it.
    rig.Frame(12.5f);
    EXPECT_TRUE(Near(rig.camera.GetPosition(), location));
    EXPECT_TRUE(Near(rig.camera.GetViewDirection(), KQVector3(0.0f, 1.0f, 0.0f)));

    // Flown back over a second to behind the leader's shoulder, then the player's view again.
    rig.camera.CinemaReturn(SimCamera::kEveryCamera, 1.0f, 13.0f);
    EXPECT_TRUE(rig.camera.IsCinemaReturnTimed());
    // During a timed return the scripted mode stays in force, because the flight back is still the
    // script's. The player's view comes back on arrival.
    EXPECT_EQ(rig.camera.GetRequestedCameraMode(), SimCamera::kCameraMode_Cinema);
    // The leader faces +x, so the shoulder place is 1.25 behind the eye, 0.12 to its right, which
    // is -y, and 0.36 above it.
    const KQVector3 shoulder = rig.leader.eye + KQVector3(-1.25f, -0.12f, 0.36f);
    // The return runs from 13 to 14, so this frame finds it finished: the camera is put at the
    // shoulder and the requested mode changes in the same update. The shown mode is checked one
    // frame later.
    rig.Frame(14.5f);
    EXPECT_TRUE(Near(rig.camera.GetPosition(), shoulder));
    EXPECT_EQ(rig.camera.GetRequestedCameraMode(), SimCamera::kCameraMode_OverTheShoulder);
    rig.Frame(14.6f);
    EXPECT_EQ(rig.camera.GetCameraMode(), SimCamera::kCameraMode_OverTheShoulder);

    // Back at once.
    rig.camera.CinemaSwitch(SimCamera::kEveryCamera, location, KQVector3(10.0f, 10.0f, 5.0f), 0.0f, 20.0f);
    rig.Frame(20.1f);
    // With a time of 0 nothing is left to fly, so the mode goes back inside the call, before
    // another frame runs.
    rig.camera.CinemaReturn(SimCamera::kEveryCamera, 0.0f, 21.0f);
    EXPECT_EQ(rig.camera.GetRequestedCameraMode(), SimCamera::kCameraMode_OverTheShoulder);
}

TEST(SimCameraViews, AScriptedCameraForOnePlayerMovesOnlyThatPlayersCamera) {
    Rig rig(1);
    rig.leader.controller = 1;
    const KQVector3 there(3.0f, 3.0f, 3.0f);
    // The byte holds the player's index in its top two bits and the system in the lower six: (1 <<
    // 6) | 2 is 66, player 1 of system 2. The camera moves if the index is its own and its leader
    // is a local player; either one missing leaves it alone.
    const struct {
        std::uint8_t whom;
        bool local;
        bool moves;
    } cases[] = {
        {(0u << 6) | 2u, true, false},  // player 0 of system 2
        {(1u << 6) | 2u, false, false},  // the right index, but no local player leads
        {(1u << 6) | 2u, true, true},
    };
    for (const auto& c : cases) {
        // Setting the view anew keeps a scripted mode from one case out of the next.
        rig.camera.SetView(SimCamera::kCameraMode_OverTheShoulder);
        rig.leader.local = c.local;
        rig.camera.CinemaSwitch(c.whom, there, there + KQVector3(1.0f, 0.0f, 0.0f), 0.0f, 1.0f);
        // The conversion to int makes a failure print the number; a std::uint8_t would be written
        // as a character.
        EXPECT_EQ(rig.camera.GetRequestedCameraMode() == SimCamera::kCameraMode_Cinema, c.moves) << int(c.whom);
    }
}

TEST(SimCameraViews, AMovingVehicleVibratesTheFirstPersonViewSlightly) {
    Rig rig;
    rig.leader.riding = true;
    // No view is asked for: riding alone makes the shown mode first person, which puts the camera
    // on the eye and makes the offset easy to measure.
    rig.Frame(1.2345f);
    EXPECT_EQ(rig.camera.GetCameraMode(), SimCamera::kCameraMode_FirstPerson) << "riding shows first person";
    EXPECT_TRUE(Near(rig.camera.GetPosition(), rig.leader.eye, 0.0f)) << "a vehicle at rest does not vibrate";
    rig.leader.vehicleMoving = true;
    float largest = 0.0f;
    // The vibration changes with the clock and may pass through zero, so the largest of twenty
    // offsets is taken instead of trusting one frame.
    for (int i = 0; i < 20; ++i) {
        rig.Frame(2.0f + 0.0137f * static_cast<float>(i));
        const KQVector3 off = rig.camera.GetPosition() - rig.leader.eye;
        largest = std::fmax(largest, std::sqrt(off.LengthSquared()));
    }
    EXPECT_GT(largest, 0.0f);
    // The bound comes to about 0.0085. Three perpendicular components of 0.002 give a length of
    // about 0.0035, so the check limits the size of the vibration without fixing its exact form.
    EXPECT_LE(largest, 3.0f * 0.002f * std::sqrt(2.0f) + 1e-6f) << "three components of at most 2 mm each way";
}

TEST(SimCameraViews, AContinuousShakeLastsUntilTheRumbleStops) {
    Rig rig;
    rig.camera.SetView(SimCamera::kCameraMode_FirstPerson);
    // Each start returns a new number, one higher than the last, so two shakes of the same
    // strength can be told apart.
    const std::int32_t first = rig.camera.StartContinuousShake(0.05f);
    EXPECT_EQ(rig.camera.StartContinuousShake(0.05f), first + 1);
    bool moved = false;
    // The loop ends at the first displaced frame; a single frame might catch the shake near zero.
    for (int i = 0; i < 10 && !moved; ++i) {
        rig.Frame(1.0f + 0.031f * static_cast<float>(i));
        moved = !Near(rig.camera.GetPosition(), rig.leader.eye, 1e-6f);
    }
    EXPECT_TRUE(moved);
    // One call ends both of the shakes started above, and the next frame puts the camera back on
    // the eye with no remainder, hence the tolerance of 0.
    rig.camera.StopRumble();
    EXPECT_FALSE(rig.camera.IsContinuouslyShaking());
    rig.Frame(5.0f);
    EXPECT_TRUE(Near(rig.camera.GetPosition(), rig.leader.eye, 0.0f));
}

TEST(SimCameraViews, AChangeOfModeKeepsTheSamePointInView) {
    Wall wall;
    for (const bool hits : {true, false}) {
        // A new rig for each pass lets the change of mode start from a first frame again, with no
        // point left over from the pass before.
        Rig rig;
        if (hits) rig.camera.SetRays(&wall);
        rig.Frame(1.0f);
        ASSERT_EQ(rig.camera.GetCameraMode(), SimCamera::kCameraMode_OverTheShoulder);
        const KQVector3 from = rig.camera.GetPosition();
        const KQVector3 along = rig.camera.GetViewDirection();
        rig.camera.SetView(SimCamera::kCameraMode_FirstPerson);
        rig.Frame(1.1f);
        ASSERT_TRUE(rig.camera.HasLookAtPoint());
        // With a wall the point is where the view ray hits, 5 ahead of the old place. Without rays
        // there is nothing to hit, and a point 20 ahead stands in for it.
        const KQVector3 point = from + along * (hits ? 5.0f : 20.0f);
        EXPECT_TRUE(Near(rig.camera.GetLookAtPoint(), point)) << hits;
        // The shoulder camera stands behind and beside the eye, so the old view direction would
        // miss the point from the new place. The direction has to be worked out again from the
        // eye.
        KQVector3 toPoint = point - rig.leader.eye;
        toPoint /= std::sqrt(toPoint.LengthSquared());
        EXPECT_TRUE(Near(rig.camera.GetViewDirection(), toPoint)) << hits;
        // If the point were kept for longer, the view would stay fixed on it and the leader could
        // no longer turn it.
        rig.Frame(1.2f);
        EXPECT_FALSE(rig.camera.HasLookAtPoint()) << "only the frame of the change";
    }
}

TEST(SimCameraViews, TheShoulderPlaceTurnsWithTheLeaderOverTheFilterTime) {
    Rig turning;
    // This rig faces the new way from its first frame, so its offset is the goal that the turning
    // rig has to approach.
    Rig turned;
    turned.leader.heading = kHalfPi;
    turning.Frame(1.0f);
    turned.Frame(1.0f);
    const KQVector3 from = turning.camera.GetPosition() - turning.leader.eye;
    const KQVector3 to = turned.camera.GetPosition() - turned.leader.eye;
    // The turn moves the offset from about (-1.25, -0.12) to (0.12, -1.25), a squared distance
    // near 3.15. Were the two offsets alike, the quarter-way check below would pass without any
    // filtering.
    ASSERT_GT((to - from).LengthSquared(), 1.0f) << "the first frame of the view takes its place at once";
    turning.leader.heading = kHalfPi;
    // The share covered is the frame time over the filter time, 0.05 / 0.2 = 0.25, and it is
    // applied to the offset from the eye in a straight line.
    turning.Frame(1.05f, 0.05f);
    EXPECT_TRUE(Near(turning.camera.GetPosition() - turning.leader.eye, from + (to - from) * 0.25f))
        << "a quarter of the way in 0.05 s of 0.2 s";
    // A leader moving without turning carries the camera along at once.
    turned.leader.eye += KQVector3(0.0f, 3.0f, 0.0f);
    turned.Frame(1.05f, 0.05f);
    EXPECT_TRUE(Near(turned.camera.GetPosition() - turned.leader.eye, to));
}

TEST(SimCameraViews, FirstPersonHidesTheLeaderOnlyWhileItDraws) {
    Rig rig;
    rig.camera.SetView(SimCamera::kCameraMode_FirstPerson);
    rig.Frame(1.0f);
    // Draw and PostDraw form a pair around the drawing of this view: the first hides the body and
    // the second shows it again, so that other views drawn afterwards still have it.
    rig.camera.Draw();
    EXPECT_TRUE(rig.leader.hidden);
    rig.camera.PostDraw();
    EXPECT_FALSE(rig.leader.hidden);
    // A body hidden for its own reasons stays hidden.
    rig.leader.hidden = true;
    rig.camera.Draw();
    // PostDraw may undo just what Draw did. Showing the body without regard to its earlier state
    // would reveal one that was hidden before.
    rig.camera.PostDraw();
    EXPECT_TRUE(rig.leader.hidden);
    rig.leader.hidden = false;
    rig.camera.SetView(SimCamera::kCameraMode_OverTheShoulder);
    rig.Frame(2.0f);
    rig.camera.Draw();
    EXPECT_FALSE(rig.leader.hidden);
    rig.camera.PostDraw();
}

TEST(SimCameraViews, TheHUDShowsTheReticuleInTheLeadersViewsOnly) {
    SimCamera lonely(2, 1);
    // No leader was set, so the display has to be filled without reading one; it reports the lack
    // and keeps the reticule off.
    lonely.UpdateDisplay();
    EXPECT_TRUE(lonely.GetHUD().mLeaderMissing);
    EXPECT_FALSE(lonely.GetHUD().mReticuleShown);
    EXPECT_EQ(lonely.GetHUD().mPlayer, 2);
    EXPECT_EQ(lonely.GetHUD().mView, 1);

    Rig rig;
    rig.Frame(1.0f);
    rig.camera.UpdateDisplay();
    EXPECT_FALSE(rig.camera.GetHUD().mLeaderMissing);
    EXPECT_TRUE(rig.camera.GetHUD().mReticuleShown);
    EXPECT_TRUE(rig.camera.GetHUD().mReticuleSteady);
    EXPECT_FLOAT_EQ(rig.camera.GetHUD().mAccuracy, 0.25f);
    rig.camera.SetExtraViews(true);
    rig.camera.SetView(SimCamera::kCameraMode_Free);
    // A frame follows the change of view before the display is read, because the shown mode is
    // settled in the update.
    rig.Frame(2.0f);
    rig.camera.UpdateDisplay();
    EXPECT_FALSE(rig.camera.GetHUD().mReticuleShown) << "a detached view shows no reticule";
    // Looking straight down the world's up cannot be the view's up.
    rig.camera.SetView(SimCamera::kCameraMode_OverTheShoulder);
    EXPECT_TRUE(Near(rig.camera.GetDrawUp(), KQVector3(0.0f, 0.0f, 1.0f)));
}

TEST(SimCameraViews, ConsoleCommandsSetSpeedsFieldOfViewAndTheInputs) {
    tavrin::test::ReadyConsole();
    tavrin::test::ConsoleOutput().clear();
    KQConsole& console = *KQConsole::Instance();
    console.SetOutputCallback([](const char* text) { tavrin::test::ConsoleOutput() += text; });
    // This is a reference to the string the callback appends to, so later searches see new output
    // without fetching it again.
    const std::string& out = tavrin::test::ConsoleOutput();
    // The settings are global, and several commands below change them for good, so they are saved
    // and restored at the end.
    const SimCameraSettings saved = gSimCameraSettings;
    Rig rig;

    ASSERT_TRUE(console.Execute(false, "%s", "cameraspeed"));
    EXPECT_FLOAT_EQ(gSimCameraSettings.mCameraSpeed, 3.0f) << "without a value nothing changes";
    ASSERT_TRUE(console.Execute(false, "%s", "cameraspeed 6"));
    EXPECT_FLOAT_EQ(gSimCameraSettings.mCameraSpeed, 6.0f);
    EXPECT_NE(out.find("Camera Speed 6.000000"), std::string::npos);
    // The command takes and prints degrees, while the setting holds radians: 90 is stored as
    // 1.5708.
    ASSERT_TRUE(console.Execute(false, "%s", "cameraturnspeed 90"));
    EXPECT_NEAR(gSimCameraSettings.mTurnSpeed, kHalfPi, 1e-5f);
    EXPECT_NE(out.find("Camera Turn Speed 90"), std::string::npos);

    ASSERT_TRUE(console.Execute(false, "%s", "fov"));
    EXPECT_NE(out.find("Default field-of-view: "), std::string::npos);
    // 60 degrees is pi / 3, or 1.0471976 rad. The value is passed on to the leader and not kept by
    // the camera alone.
    ASSERT_TRUE(console.Execute(false, "%s", "fov 60"));
    EXPECT_NEAR(rig.leader.setFov, 1.0471976f, 1e-5f) << "the leader's state takes the new field of view";
    EXPECT_NE(out.find("New default field-of-view:  60"), std::string::npos);
    // Zeroing the field first makes an accepted value visible, since 60 would otherwise still be
    // there. Execute returns true for the refused 0 as well, so its result does not tell the two
    // apart.
    rig.leader.setFov = 0.0f;
    ASSERT_TRUE(console.Execute(false, "%s", "fov 0"));
    EXPECT_EQ(rig.leader.setFov, 0.0f) << "no picture at 0 degrees";

    ASSERT_TRUE(console.Execute(false, "%s", "drawcameralocation"));
    EXPECT_NE(out.find("Draw Camera Location enabled"), std::string::npos);
    // These three commands take no value and flip their setting; the filter answers "disabled"
    // because it starts out on.
    ASSERT_TRUE(console.Execute(false, "%s", "camerafilter"));
    EXPECT_NE(out.find("Camera Movement Filter disabled"), std::string::npos);
    ASSERT_TRUE(console.Execute(false, "%s", "cameraheadz"));
    EXPECT_NE(out.find("Attach Camera to Head Z enabled"), std::string::npos);

    // The input hand-over: the camera's flag takes the toggle's previous value.
    gCameraHasInput = 1;
    ASSERT_TRUE(console.Execute(false, "%s", "camerainput"));
    EXPECT_EQ(gCameraHasInput, 0);
    EXPECT_TRUE(gSimCameraSettings.mInputToSoldier);
    ASSERT_TRUE(console.Execute(false, "%s", "camerainput"));
    EXPECT_EQ(gCameraHasInput, 1);
    EXPECT_FALSE(gSimCameraSettings.mInputToSoldier);

    gSimCameraSettings = saved;
    gCameraHasInput = 0;
    console.SetOutputCallback(nullptr);
}
