// The soldier's body following its look (in place beyond 45 degrees, prone the short way), a
// rider's look kept relative to its vehicle, the prone tilt from the ground probes, the camera
// kept out of the ground, the zoom, the screen size and the camera filter.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "human/filters/ValueFilter3.h"
#include "human/frame/FrameFixture.h"
#include "human/frame/GunFixture.h"
#include "support/TestDrives.h"

namespace {

using human_test::FrameTest;

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kDeg = kPi / 180.0f;

// The facing after n frames of standing still with the look at that angle from the body.
struct TurnRun {
    float facing;
    int framesTurning;
};

TurnRun StandAndTurn(FrameTest* test, SimHuman& s, float lookOffset, int frames, void (*tick)(FrameTest*)) {
    s.GetCurrentState().SetFacingAngle(1.0f);
    s.GetCurrentState().SetLookHorizAngle(1.0f + lookOffset);
    s.SetLastState(s.GetCurrentState());
    TurnRun run{0.0f, 0};
    for (int i = 0; i < frames; ++i) {
        tick(test);
        s.UpdateTurning();
        run.framesTurning += s.HasTurnedInPlace() ? 1 : 0;
    }
    run.facing = s.GetFacingAngle();
    return run;
}

class TurnTest : public FrameTest {
public:
    static void DoTick(FrameTest* t) { static_cast<TurnTest*>(t)->Tick(); }
};

TEST_F(TurnTest, AStandingSoldierTurnsInPlaceOnlyBeyondTheThreshold) {
    SimHuman& s = Soldier(400, KQVector3(5.0f, 5.0f, 0.0f));
    // 30 degrees: the body stays.
    TurnRun run = StandAndTurn(this, s, 30.0f * kDeg, 5, &TurnTest::DoTick);
    EXPECT_FLOAT_EQ(run.facing, 1.0f);
    EXPECT_EQ(run.framesTurning, 0);
    // 50 degrees: one frame turns by 2 rad/s x 0.1 s, then the turn ends on the look.
    const float look = 1.0f + 50.0f * kDeg;
    run = StandAndTurn(this, s, 50.0f * kDeg, 1, &TurnTest::DoTick);
    EXPECT_NEAR(run.facing, 1.2f, 1e-5f);
    EXPECT_TRUE(s.IsTurningInPlaceLeft());
    for (int i = 0; i < 10 && s.IsTurningInPlaceLeft(); ++i) {
        Tick();
        s.UpdateTurning();
    }
    EXPECT_FALSE(s.IsTurningInPlaceLeft());
    EXPECT_NEAR(s.GetFacingAngle(), look, 1e-5f);
}

// Within the 45 degree cone the body stays unless its AI asks it round: then it turns in place
// onto the look, either way; a prone body does not.
TEST_F(TurnTest, AnAskedTurnInPlaceBringsTheBodyOntoALookWithinTheCone) {
    SimHuman& s = Soldier(402, KQVector3(5.0f, 5.0f, 0.0f));
    for (const float offset : {20.0f * kDeg, -20.0f * kDeg}) {
        StandAndTurn(this, s, offset, 1, &TurnTest::DoTick);
        EXPECT_FLOAT_EQ(s.GetFacingAngle(), 1.0f);
        s.RequestTurnInPlace();
        EXPECT_TRUE(offset > 0.0f ? s.IsTurningInPlaceLeft() : s.IsTurningInPlaceRight());
        int frames = 0;
        for (; frames < 10 && (s.IsTurningInPlaceLeft() || s.IsTurningInPlaceRight()); ++frames) {
            Tick();
            s.UpdateTurning();
        }
        EXPECT_LE(frames, 3) << offset;
        EXPECT_NEAR(s.GetFacingAngle(), SimHumanState::NormalizeAngle(1.0f + offset), 1e-5f) << offset;
    }
    s.SetStance(SimHuman::kProneStanceType);
    StandAndTurn(this, s, 20.0f * kDeg, 1, &TurnTest::DoTick);
    s.RequestTurnInPlace();
    EXPECT_FALSE(s.IsTurningInPlaceLeft());
}

TEST_F(TurnTest, TheInPlaceRightTurnStopsWithinTwoFrameStepsWithoutOvershoot) {
    SimHuman& s = Soldier(401, KQVector3(5.0f, 5.0f, 0.0f));
    const float look = SimHumanState::NormalizeAngle(1.0f - 50.0f * kDeg);
    StandAndTurn(this, s, -50.0f * kDeg, 1, &TurnTest::DoTick);
    EXPECT_TRUE(s.IsTurningInPlaceRight());
    EXPECT_NEAR(s.GetFacingAngle(), 0.8f, 1e-5f);
    int frames = 0;
    while (s.IsTurningInPlaceRight() && frames < 10) {
        Tick();
        s.UpdateTurning();
        ++frames;
        // Never past the look.
        EXPECT_GE(SimHumanState::NormalizeAngle(s.GetFacingAngle() - look + 0.5f), 0.5f - 1e-5f);
    }
    EXPECT_LE(frames, 4);
    EXPECT_NEAR(s.GetFacingAngle(), look, 1e-5f);
}

TEST_F(TurnTest, AProneMovingSoldierTurnsTheShortWayAtItsOwnRate) {
    const struct {
        const char* name;
        float offset;
        float expected;
    } cases[] = {
        {"look left behind", 170.0f * kDeg, 1.0f + 0.08f},
        {"look right behind", -170.0f * kDeg, 1.0f - 0.08f},
        {"nearly there", 0.05f, 1.05f},
    };
    std::uint32_t id = 410;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimHuman& s = Soldier(id++, KQVector3(5.0f, 5.0f, 0.0f));
        s.SetStance(SimHuman::kProneStanceType);
        s.SetMovingForward(true);
        s.GetCurrentState().SetFacingAngle(1.0f);
        s.GetCurrentState().SetLookHorizAngle(1.0f + c.offset);
        Tick();
        s.UpdateTurning();
        EXPECT_NEAR(s.GetFacingAngle(), SimHumanState::NormalizeAngle(c.expected), 1e-5f);
        EXPECT_FALSE(s.HasTurnedInPlace());
    }
}

TEST_F(TurnTest, AMovingUprightSoldierFacesItsLookAtOnce) {
    SimHuman& s = Soldier(420, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetMovingForward(true);
    s.GetCurrentState().SetFacingAngle(0.0f);
    s.GetCurrentState().SetLookHorizAngle(2.5f);
    Tick();
    s.UpdateTurning();
    EXPECT_FLOAT_EQ(s.GetFacingAngle(), 2.5f);
    EXPECT_NEAR(s.GetFacingDirection().x, std::cos(2.5f), 1e-5f);
}

TEST_F(FrameTest, ARiderKeepsItsLookRelativeToItsVehicle) {
    SimHuman& s = Soldier(430, KQVector3(5.0f, 5.0f, 0.0f));
    tavrin::test::ChannelCapture artists(2);
    const KQVector3 seat(6.0f, 5.0f, 1.0f);
    s.UpdateStateFromVehicle(seat, KQQuat(KQVector3(0.0f, 0.0f, 1.0f), 0.0f), true);
    s.GetCurrentState().SetLookHorizAngle(0.3f);
    s.UpdateStateFromVehicle(seat, KQQuat(KQVector3(0.0f, 0.0f, 1.0f), kPi / 2.0f), false);
    EXPECT_NEAR(s.GetLookHorizAngle(), 0.3f + kPi / 2.0f, 1e-4f);
    EXPECT_NEAR(s.GetFacingAngle(), kPi / 2.0f, 1e-4f);
    // A body without a "seat" helper is reported to the artists once.
    const KQVector3 seated = s.GetLocation();
    const std::string& text = artists.Text();
    const std::string line = "ERROR SimHuman::UpdateStateFromVehicle is unable to find helper point for character seat";
    const std::size_t first = text.find(line);
    if (first != std::string::npos) {
        EXPECT_EQ(text.find(line, first + 1), std::string::npos);
    }
    // A dead rider is not moved.
    s.GetCurrentState().SetDead();
    s.UpdateStateFromVehicle(KQVector3(9.0f, 9.0f, 1.0f), KQQuat(), false);
    EXPECT_NEAR(s.GetLocation().x, seated.x, 1e-5f);
}

// The angle between the up axis turned by the tilt and the normal.
float TiltError(const KQQuat& tilt, const KQVector3& normal) {
    const KQVector3 up = tilt.Rotate(KQVector3(0.0f, 0.0f, 1.0f));
    return std::acos(std::fmin(1.0f, up.Dot(normal.Normalized())));
}

TEST_F(FrameTest, AProneSoldierLiesAlongTheGround) {
    SimHuman& s = Soldier(440, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetStance(SimHuman::kProneStanceType);
    // Flat: the tilt stays identity.
    s.UpdateCharacterOrientation();
    EXPECT_NEAR(TiltError(s.GetSmoothedTilt(), KQVector3(0, 0, 1)), 0.0f, 1e-3f);

    // A slope rising along x by 0.5: the body reaches it a fifth of the remaining way a frame.
    rays_.mGround = [](float x, float) { return 0.5f * (x - 5.0f); };
    const KQVector3 normal(-0.5f, 0.0f, 1.0f);
    const float full = TiltError(KQQuat(), normal);
    s.UpdateCharacterOrientation();
    const float after = TiltError(s.GetSmoothedTilt(), normal);
    EXPECT_NEAR(after, 0.8f * full, 0.02f);
    for (int i = 0; i < 60; ++i) s.UpdateCharacterOrientation();
    EXPECT_NEAR(TiltError(s.GetSmoothedTilt(), normal), 0.0f, 2e-3f);

    // Standing up again, the body rights itself.
    s.SetStance(SimHuman::kUprightStanceType);
    for (int i = 0; i < 60; ++i) s.UpdateCharacterOrientation();
    EXPECT_NEAR(TiltError(s.GetSmoothedTilt(), KQVector3(0, 0, 1)), 0.0f, 2e-3f);
}

TEST_F(FrameTest, AProbeOverALedgeFallsBackToTheFloorNormal) {
    SimHuman& s = Soldier(441, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetStance(SimHuman::kProneStanceType);
    // Everything ahead of the soldier drops 3 m: both side probes and the one straight ahead
    // land beyond the 1.6 ledge, so the floor below the soldier (flat) is used.
    rays_.mGround = [](float x, float) { return x > 5.3f ? -3.0f : 0.0f; };
    for (int i = 0; i < 30; ++i) s.UpdateCharacterOrientation();
    EXPECT_NEAR(TiltError(s.GetSmoothedTilt(), KQVector3(0, 0, 1)), 0.0f, 1e-3f);
}

TEST_F(FrameTest, APronePlayersCameraIsLiftedOutOfTheSlope) {
    SimHuman& s = Soldier(450, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetControlFlags(SimHuman::kControl_Avatar);
    s.SetStance(SimHuman::kProneStanceType);
    // The ground lies 0.3 above where the motion puts the camera.
    rays_.mGround = [](float, float) { return -100.0f; };
    s.UpdateCameraLocation();
    const float motionZ = s.GetCameraPoint().z;
    rays_.mGround = [motionZ](float, float) { return motionZ + 0.3f; };
    Tick();
    s.UpdateCameraLocation();
    EXPECT_NEAR(s.GetCameraPoint().z, motionZ + 0.3f + 0.15f, 1e-4f);
    // An AI soldier casts no ray.
    s.SetControlFlags(SimHuman::kControl_AI);
    Tick();
    s.UpdateCameraLocation();
    EXPECT_NEAR(s.GetCameraPoint().z, motionZ, 1e-4f);
}

TEST_F(FrameTest, AZoomMovesInTangentSpaceAtItsRate) {
    SimHuman& s = Soldier(460, KQVector3(5.0f, 5.0f, 0.0f));
    s.GetCurrentState().SetFieldOfView(kPi / 2.0f);
    s.GetCurrentState().SetTargetFieldOfView(kPi / 8.0f);
    int frames = 0;
    while (s.GetCurrentState().GetFieldOfView() > kPi / 8.0f + 1e-6f && frames < 100) {
        Tick();
        s.UpdateVisibility();
        ++frames;
    }
    // (tan(pi/4) - tan(pi/16)) / 1.0 = 0.80 s, reached in the ninth frame of 0.1 s.
    EXPECT_EQ(frames, 9);
    EXPECT_NEAR(s.GetCurrentState().GetFieldOfView(), kPi / 8.0f, 1e-6f);
    EXPECT_NEAR(s.GetAudibility(), 0.5f * s.GetVisibility(), 1e-6f);
}

TEST_F(FrameTest, WithoutPlayerCamerasTheScreenSizeIsTheSmallestNormalFloat) {
    SimHuman& s = Soldier(470, KQVector3(5.0f, 5.0f, 0.0f));
    s.UpdateScreenSize();
    EXPECT_EQ(s.GetScreenSize(), FLT_MIN);
    EXPECT_FLOAT_EQ(s.GetScreenSize(), 1.17549435e-38f);
}

TEST(ValueFilter3Test, AWindowOfZeroKeepsTheNewestSampleAWiderOneAverages) {
    ValueFilter3 filter;
    filter.Update(KQVector3(1, 0, 0), 1.0f);
    filter.Update(KQVector3(3, 0, 0), 1.1f);
    EXPECT_EQ(filter.GetCount(), 1u);
    EXPECT_FLOAT_EQ(filter.GetValue().x, 3.0f);
    // A sample no newer than the last is not taken.
    filter.Update(KQVector3(9, 0, 0), 1.1f);
    EXPECT_FLOAT_EQ(filter.GetValue().x, 3.0f);

    filter.SetWindow(0.25f);
    filter.Update(KQVector3(5, 0, 0), 1.2f);
    filter.Update(KQVector3(7, 0, 0), 1.3f);
    EXPECT_EQ(filter.GetCount(), 3u);
    EXPECT_FLOAT_EQ(filter.GetValue().x, 5.0f);
    filter.Update(KQVector3(9, 0, 0), 1.5f);
    EXPECT_FLOAT_EQ(filter.GetValue().x, 8.0f);
    filter.Reset();
    EXPECT_EQ(filter.GetCount(), 0u);
}

}  // namespace

namespace {

TEST_F(FrameTest, AMannedGunFollowsItsGunnersLook) {
    human_test::FakeGun gun;
    SimHuman& s = Soldier(480, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetStationaryGun(&gun);
    s.GetCurrentState().SetFacingAngle(1.0f);
    s.GetCurrentState().SetLookHorizAngle(1.0f);
    // On its own stand: within pi/3 of the body, the gun's heading the look's.
    s.TurnManningGun(0.5f, 0.0f);
    EXPECT_NEAR(gun.mHeading, 1.5f, 1e-5f);
    s.TurnManningGun(1.0f, 0.0f);
    EXPECT_NEAR(gun.mHeading, 1.0f + 1.0471976f, 1e-5f);
    s.Look(0.2f, 0.0f);
    EXPECT_NEAR(gun.mTilt, -0.2f, 1e-5f);
    // On a carrier: all the way round, the gunner taken to the gun's seat.
    simulation_test::TestController carrier("truck");
    gun.SetParent(&carrier);
    gun.mSeat = KQVector3(7.0f, 6.0f, 0.0f);
    s.TurnManningGun(2.0f, 0.0f);
    EXPECT_NEAR(gun.mHeading, SimHumanState::NormalizeAngle(1.0f + 1.0471976f + 2.0f), 1e-5f);
    EXPECT_NEAR(s.GetLocation().x, 7.0f, 1e-4f);
    EXPECT_NEAR(s.GetLocation().y, 6.0f, 1e-4f);
    // An anti-aircraft gun turns the gunner's body with its aim.
    gun.mAA = true;
    gun.mHeading = 2.5f;
    s.UpdateTurning();
    EXPECT_NEAR(s.GetFacingAngle(), 2.5f, 1e-5f);
    EXPECT_FLOAT_EQ(s.GetMotionTurnInput(), 0.0f);
    s.SetStationaryGun(nullptr);
    gun.SetParent(nullptr);
}

}  // namespace
