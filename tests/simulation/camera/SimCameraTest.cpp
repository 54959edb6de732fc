// The player camera: the view cycle, zoom limits, the field of view's approach, shake and
// rumble, the free camera's pitch stop, the once-a-frame update; the over-the-shoulder
// placement in a corridor and the aim assistance by distance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/console/ConsoleTestSupport.h"
#include "platform/physics/PhysPhantom.h"
#include "platform/physics/PhysWorld.h"

#include "simulation/camera/ISimCameraLeader.h"
#include "simulation/camera/SimCamera.h"
#include "support/TestDrives.h"

namespace {

// The fields are public so that a test can change the leader between updates. The camera is handed
// a pointer through SetLeader and reads the leader again while it updates, so a changed eye or
// field of view shows in the next update that runs. The tests declare the leader before the
// camera, so it is destroyed after it.
struct FakeLeader final : public ISimCameraLeader {
    KQVector3 eye{0.0f, 0.0f, 1.6f};
    KQVector3 facing{1.0f, 0.0f, 0.0f};
    float fov = SimCamera::kDefaultFieldOfView;
    float targetFov = SimCamera::kDefaultFieldOfView;
    float speed = 1.8f;
    bool riding = false, upright = true, prone = false, peekLeft = false;

    std::uint32_t GetCameraLeaderID() const override { return 7; }
    KQVector3 GetEyePosition() const override { return eye; }
    KQVector3 GetFacingDirection() const override { return facing; }
    float GetCurrentFieldOfView() const override { return fov; }
    float GetTargetFieldOfView() const override { return targetFov; }
    float GetMovementSpeed() const override { return speed; }
    bool IsAttachedToVehicle() const override { return riding; }
    bool IsUpright() const override { return upright; }
    bool IsProne() const override { return prone; }
    bool IsPeekingLeft() const override { return peekLeft; }
    KQVector3 GetAimLookDirection() const override { return facing; }
    KQVector3 GetAimMuzzlePosition() const override { return eye; }
    std::int32_t GetAwarenessIndex() const override { return awarenessIndex; }
    std::int32_t GetCompanyID() const override { return 1; }
    bool HoldsAssistedFirearm() const override { return assistedFirearm; }
    bool IsReticuleSteady() const override { return steady; }

    std::int32_t awarenessIndex = -1;
    bool assistedFirearm = true, steady = true;
};

// Walls on both sides of the view line behind the leader, at a distance along it.
struct Corridor final : public ISimCameraRays {
    float wall = 0.5f;
    bool CastCameraRay(const KQVector3&, const KQVector3& direction, float length, std::uint32_t,
                       float& hit) const override {
        // For a unit direction, x at -0.5 or below means within 60 degrees of straight back. A
        // wall at or beyond the ray's length counts as a miss, and a miss leaves hit unwritten, so
        // a caller must look at the result first.
        if (direction.x > -0.5f || wall >= length) return false;  // only the rays back from the eye
        hit = wall;
        return true;
    }
};

// Zoom divides the tangent of the half angle, not the angle itself. Zoom 1 gives back the default
// field of view, and zoom 2 halves the width of the picture at a given distance.
float FovOfZoom(float zoom) { return 2.0f * std::atan(std::tan(SimCamera::kDefaultFieldOfView / 2.0f) / zoom); }

}  // namespace

TEST(SimCamera, TheToggleCyclesTwoViewsOrFourWithTheExtraViews) {
    SimCamera camera(0, 0);
    EXPECT_EQ(camera.GetRequestedCameraMode(), SimCamera::kCameraMode_OverTheShoulder);
    camera.ToggleView();
    EXPECT_EQ(camera.GetRequestedCameraMode(), SimCamera::kCameraMode_FirstPerson);
    camera.ToggleView();
    EXPECT_EQ(camera.GetRequestedCameraMode(), SimCamera::kCameraMode_OverTheShoulder);
    EXPECT_EQ(gCameraHasInput, 0);

    // The extra views are switched on while the camera is in the over-the-shoulder view, so the
    // walk below passes 2 and 3 before it wraps to 0 and ends on 1.
    camera.SetExtraViews(true);
    const std::int32_t expected[] = {2, 3, 0, 1};
    for (std::int32_t view : expected) {
        camera.ToggleView();
        EXPECT_EQ(camera.GetRequestedCameraMode(), view);
        // Views 2 and 3 take the player's input for the camera, and views 0 and 1 give it back.
        // The flag is global, so the wrap from 3 to 0 has to clear it.
        EXPECT_EQ(gCameraHasInput, view > 1 ? 1 : 0) << view;
    }
}

TEST(SimCamera, ZoomStopsAtItsLimitsAndTheObserverLevelsWrap) {
    SimCamera camera(0, 0);
    camera.SetView(SimCamera::kCameraMode_Free);
    // Half a unit below the upper limit, one step in has to end at exactly 20 instead of passing
    // it. The second step shows that the limit holds when zoom already stands on it.
    camera.SetZoom(19.5f);
    camera.AnalogZoom(true);
    EXPECT_FLOAT_EQ(camera.GetZoom(), 20.0f);
    camera.AnalogZoom(true);
    EXPECT_FLOAT_EQ(camera.GetZoom(), 20.0f);
    // The target field of view follows the clamped zoom, so it must be that of 20 and not of the
    // sum before the clamp.
    EXPECT_NEAR(camera.GetTargetFieldOfView(), FovOfZoom(20.0f), 1e-6f);
    camera.SetZoom(1.5f);
    camera.AnalogZoom(false);
    EXPECT_FLOAT_EQ(camera.GetZoom(), 1.0f);

    // The observer's levels are 1, 6 and 20. Zooming in goes 1, 6, 20 and wraps to 1; zooming out
    // from 1 wraps to 20. This differs from the analog zoom above, which stops at both ends.
    struct Case {
        float from;
        bool in;
        float to;
    } cases[] = {{6.0f, true, 20.0f}, {20.0f, true, 1.0f}, {1.0f, false, 20.0f}, {6.0f, false, 1.0f}, {1.0f, true, 6.0f}};
    for (const Case& c : cases) {
        // Setting the start level for each case keeps the cases independent of their order in the
        // table.
        camera.SetZoom(c.from);
        camera.ObserverWeaponZoom(c.in);
        EXPECT_FLOAT_EQ(camera.GetZoom(), c.to) << c.from << (c.in ? " in" : " out");
    }

    // Attached views do not take the analog zoom.
    SimCamera attached(0, 0);
    // A new camera starts in the over-the-shoulder view, so no SetView is needed to get an
    // attached one.
    attached.AnalogZoom(true);
    EXPECT_FLOAT_EQ(attached.GetZoom(), 1.0f);
}

TEST(SimCamera, ShakeFallsOffWithDistanceAndTheRumbleIsClamped) {
    // The amplitude falls in a straight line from 0.1 at the blast to 0 at 30: at 15 it is 0.1 *
    // (1 - 15/30) = 0.05. At 45 the same line would give -0.05, so the result has to be held at 0.
    EXPECT_NEAR(SimCamera::GetExplosionShakeAmplitude(0.0f), 0.1f, 1e-7f);
    EXPECT_NEAR(SimCamera::GetExplosionShakeAmplitude(15.0f), 0.05f, 1e-7f);
    EXPECT_EQ(SimCamera::GetExplosionShakeAmplitude(30.0f), 0.0f);
    EXPECT_EQ(SimCamera::GetExplosionShakeAmplitude(45.0f), 0.0f);
    // These values fit a factor of 500000: 0.1 gives 50000, while 0.132 would give 66000 and is
    // cut to 65535, the largest unsigned 16-bit number. A negative amplitude gives 0 and does not
    // wrap to a strong rumble.
    EXPECT_EQ(SimCamera::GetRumbleStrength(0.1f), 50000);
    EXPECT_EQ(SimCamera::GetRumbleStrength(0.132f), 65535);
    EXPECT_EQ(SimCamera::GetRumbleStrength(5.0f), 65535);
    EXPECT_EQ(SimCamera::GetRumbleStrength(-1.0f), 0);

    FakeLeader leader;
    SimCamera camera(0, 0);
    camera.SetLeader(&leader);
    // First person puts the camera on the leader's eye, so a distance from the eye further down
    // can come from the shake alone.
    camera.SetView(SimCamera::kCameraMode_FirstPerson);
    camera.Enable();
    camera.StartShake(0.1f, 1.0f, 0.1f, false);
    EXPECT_EQ(camera.GetRumbleCount(), 0u) << "vibration off: the view shakes, the pad does not";
    camera.StartShake(0.1f, 1.0f, 0.1f, true);
    EXPECT_EQ(camera.GetRumbleCount(), 1u);
    bool moved = false;
    // Forty frames of 1/30 s make about 1.33 s, longer than the 1 s shake, so it must be over
    // after the loop. The clock argument stays at 0 throughout, which means the shake runs on the
    // frame times and not on the clock.
    for (int frame = 0; frame < 40; ++frame) {
        // Without this call the camera would treat the update as a second one in the same frame
        // and skip it, and the shake would never advance.
        camera.ClearUpdatedThisFrame();
        camera.Update(1.0f / 30.0f, 0.0f);
        const KQVector3& p = camera.GetPosition();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        // The limit is a squared distance: 1e-8 stands for an offset of 0.0001. One displaced
        // frame is enough, since a shake may cross zero in others.
        moved = moved || p.DistanceSquared(leader.eye) > 1e-8f;
    }
    EXPECT_TRUE(moved);
    EXPECT_FALSE(camera.IsShaking());

    // A shake of period 0 keeps the camera still and finite.
    camera.StartShake(0.1f, 1.0f, 0.0f, false);
    camera.ClearUpdatedThisFrame();
    camera.Update(0.1f, 0.0f);
    EXPECT_EQ(camera.GetPosition(), leader.eye);
}

TEST(SimCamera, TheFreeCameraStopsShortOfVertical) {
    SimCamera camera(0, 0);
    camera.SetView(SimCamera::kCameraMode_Free);
    // A look of 0.1 turns the camera by 0.01 rad, so 200 steps ask for 2 rad, more than the 1.57
    // from level to vertical. A step that would pass the stop is refused whole, which leaves a gap
    // of up to one step; the 0.02 allowed below covers it.
    for (int i = 0; i < 200; ++i) camera.Look(-0.1f);  // pitch up in small steps
    const KQVector3 forward = camera.GetOrientation().Rotate(KQVector3(1.0f, 0.0f, 0.0f));
    // For a unit vector, z is the cosine of the angle to the vertical. The absolute value makes
    // the same formula serve for looking up and down, so the sign of z has to be checked
    // separately.
    const float toVertical = std::acos(std::fabs(forward.z));
    EXPECT_GT(toVertical, SimCamera::kPitchStop);
    EXPECT_LT(toVertical, SimCamera::kPitchStop + 0.02f);
    EXPECT_GT(forward.z, 0.0f);
    // 400 steps are 4 rad, enough to come down from the upper stop through level and reach the
    // lower one.
    for (int i = 0; i < 400; ++i) camera.Look(0.1f);
    const KQVector3 down = camera.GetOrientation().Rotate(KQVector3(1.0f, 0.0f, 0.0f));
    EXPECT_LT(down.z, 0.0f);
    EXPECT_GT(std::acos(std::fabs(down.z)), SimCamera::kPitchStop);
}

TEST(SimCamera, ASecondUpdateInAFrameDoesNothing) {
    FakeLeader leader;
    SimCamera camera(0, 0);
    camera.SetLeader(&leader);
    camera.Enable();
    camera.Update(0.1f, 0.0f);
    const KQVector3 first = camera.GetPosition();
    // The leader jumps 50 units away, so a second placement in the same frame could not go
    // unnoticed.
    leader.eye = KQVector3(50.0f, 0.0f, 1.6f);
    camera.Update(0.1f, 0.0f);
    EXPECT_EQ(camera.GetPosition(), first);
    // The skipped call is not counted either: the counter holds the updates that did work.
    EXPECT_EQ(camera.GetUpdateCount(), 1u);
}

TEST(SimCamera, AZoomedWeaponShowsFirstPersonWithoutChangingTheView) {
    FakeLeader leader;
    SimCamera camera(0, 0);
    camera.SetLeader(&leader);
    camera.Enable();
    // The requested view is the player's choice, and the shown mode is worked out from it in the
    // update. A leader zoomed to 2 overrides the shown mode while the choice stays, so the camera
    // can go back to it once the zoom ends.
    leader.fov = leader.targetFov = FovOfZoom(2.0f);
    camera.Update(0.1f, 0.0f);
    EXPECT_EQ(camera.GetCameraMode(), SimCamera::kCameraMode_FirstPerson);
    EXPECT_EQ(camera.GetRequestedCameraMode(), SimCamera::kCameraMode_OverTheShoulder);
    // Current and target field of view are both put back, so neither of them can still report a
    // zoom.
    leader.fov = leader.targetFov = SimCamera::kDefaultFieldOfView;
    camera.ClearUpdatedThisFrame();
    camera.Update(0.1f, 0.0f);
    EXPECT_EQ(camera.GetCameraMode(), SimCamera::kCameraMode_OverTheShoulder);
}

TEST(SimCamera, InACorridorTheShoulderCameraSnapsInAndMovesOutSlowly) {
    FakeLeader leader;
    Corridor corridor;
    SimCamera camera(0, 0);
    camera.SetLeader(&leader);
    camera.SetRays(&corridor);
    camera.Enable();
    camera.Update(0.1f, 0.0f);
    // The first frame takes the allowed distance: the wall less the margin.
    EXPECT_NEAR(camera.GetCurrentDistance(), 0.3f, 1e-5f);
    // At 100 the wall lies beyond the reach of the camera's rays, so the corridor reports no hit
    // and the full distance is free again.
    corridor.wall = 100.0f;
    float last = camera.GetCurrentDistance();
    for (int frame = 0; frame < 5; ++frame) {
        camera.ClearUpdatedThisFrame();
        camera.Update(0.1f, 0.0f);
        // Outwards the camera may gain at most 0.1 in a frame of 0.1 s. Five such frames take it
        // from 0.3 to 0.8, still short of the full distance back.
        EXPECT_LE(camera.GetCurrentDistance() - last, 0.1f + 1e-5f);
        last = camera.GetCurrentDistance();
    }
    EXPECT_NEAR(last, 0.8f, 1e-4f);
    // Inwards there is no such limit: one frame takes the camera from 0.8 to 0.4 - 0.2 = 0.2.
    // Easing in would leave it behind the wall for several frames.
    corridor.wall = 0.4f;
    camera.ClearUpdatedThisFrame();
    camera.Update(0.1f, 0.0f);
    EXPECT_NEAR(camera.GetCurrentDistance(), 0.2f, 1e-5f);
}

TEST(SimCamera, AimAssistanceByDistance) {
    // The angle is held at 181 up to distance 1 and then falls in a straight line to 79 at 5: at 3
    // it is 181 - 2 * 25.5 = 130. It still has 15 at 40 and drops to 0 past that. The table gives
    // pixels, which the check divides by 640.
    struct Case {
        float distance;
        float pixels;
    } cases[] = {{0.5f, 181.0f}, {1.0f, 181.0f}, {3.0f, 130.0f}, {5.0f, 79.0f}, {40.0f, 15.0f}, {40.5f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(SimCamera::GetAimAssistAngle(c.distance, false), c.pixels / 640.0f, 1e-6f) << c.distance;
    EXPECT_EQ(SimCamera::GetAimAssistAngle(3.0f, true), 0.0f);
}

TEST(SimCamera, ConsoleCommandsResetTheViewsAndSetTheShoulderDistances) {
    KQConsole& console = tavrin::test::ReadyConsole();
    // The output callback is a lambda converted to a plain function pointer, so it cannot capture
    // a local variable; a static needs no capture. Being static, the string also keeps its text
    // when the test is repeated in one process, hence the clear.
    static std::string output;
    output.clear();
    console.SetOutputCallback([](const char* text) { output += text; });
    SimCamera camera(0, 0);
    camera.SetView(SimCamera::kCameraMode_FirstPerson);

    ASSERT_TRUE(console.Execute(false, "%s", "rcv"));
    EXPECT_EQ(camera.GetRequestedCameraMode(), SimCamera::kCameraMode_OverTheShoulder);
    EXPECT_NE(output.find("Cameras reset to third person view"), std::string::npos);
    ASSERT_TRUE(console.Execute(false, "%s", "extraviews"));
    EXPECT_TRUE(camera.HasExtraViews());
    EXPECT_NE(output.find("Extra views are enabled"), std::string::npos);

    // The tuning is global and outlives this camera, so it is saved here and put back at the end
    // for the tests that follow.
    const SimCameraTuning saved = gSimCameraTuning;
    tavrin::test::ChannelCapture log(0);
    // Execute returns true although the command refuses its two arguments, so the refusal has to
    // be read from the log and from the unchanged distance, still at its default of 1.25.
    ASSERT_TRUE(console.Execute(false, "%s", "SetThirdPersonValues 1 2"));
    EXPECT_NE(log.Text().find("SetThirdPersonValues requires four parameters"), std::string::npos);
    EXPECT_EQ(output.find("SetThirdPersonValues requires four parameters"), std::string::npos) << "it goes to the log";
    EXPECT_FLOAT_EQ(gSimCameraTuning.mDistanceBack, 1.25f);
    ASSERT_TRUE(console.Execute(false, "%s", "setcameraback 2.5"));
    EXPECT_FLOAT_EQ(gSimCameraTuning.mDistanceBack, 2.5f);
    EXPECT_NE(output.find("OTS Camera Distance Back 2.5"), std::string::npos);
    // A number that reads as infinite or not a number moves no camera value.
    ASSERT_TRUE(console.Execute(false, "%s", "setcameraback nan"));
    ASSERT_TRUE(console.Execute(false, "%s", "SetThirdPersonValues 1 2 inf 4"));
    // The second command has three usable numbers and one infinite one. The distance back is still
    // 2.5, so a single bad value rejects the whole set instead of applying the rest.
    EXPECT_FLOAT_EQ(gSimCameraTuning.mDistanceBack, 2.5f);
    EXPECT_FLOAT_EQ(gSimCameraTuning.mDistanceUp, saved.mDistanceUp);
    gSimCameraTuning = saved;
    console.SetOutputCallback(nullptr);
}

TEST(SimCamera, ASecondMapTakesTheFirstPhantomOutBeforePlacingItsOwn) {
    // The braces matter: with parentheses around WorldDesc() this line would declare a function,
    // not a world.
    plat::phys::World first{plat::phys::WorldDesc()};
    plat::phys::World second{plat::phys::WorldDesc()};
    {
        // The inner scope ends the camera while both worlds still live, so the second world's
        // count can be read after the camera is gone.
        SimCamera camera(0, 0);
        camera.PlacePhantom(&first);
        ASSERT_NE(camera.GetPhantom(), nullptr);
        EXPECT_EQ(first.GetNumPhantoms(), 1);
        // A phantom left in the first world would go on being counted there, so the move has to
        // remove it from the old world as well as add one to the new.
        camera.PlacePhantom(&second);
        EXPECT_EQ(first.GetNumPhantoms(), 0);
        EXPECT_EQ(second.GetNumPhantoms(), 1);
        EXPECT_EQ(camera.GetPhantom()->GetWorld(), &second);
    }
    EXPECT_EQ(second.GetNumPhantoms(), 0) << "the camera's end takes its phantom out";
}
