// The helicopter AI's flight on a helicopter with no world behind it, posed by the test: the
// pause that zeroes every setting while the plan goes on, the climb capped at the largest
// vertical speed, yaw left alone near the face position, and the attitude rule per axis.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "objects/vehicles/SimHelicopter.h"
#include "frame/messages/VokStreamReader.h"
#include "unitai/HelicopterAI.h"

namespace {

constexpr float kFrame = 0.016f;

// A helicopter AI flying the test's helicopter from the pose the test gives, over flat ground
// at height 0.
class FlightAI : public HelicopterAI {
public:
    explicit FlightAI(SimHelicopter& heli) : HelicopterAI(77) { mSimVehicle = &heli; }
    void Place(const KQVector3& at) { mPosition = at; }

protected:
    void ReadPose() override {}
    float FrameTime() const override { return kFrame; }
    bool FindGround(const KQVector3&, float& height) const override {
        height = 0.0f;
        return true;
    }
};

class HelicopterAITest : public ::testing::Test {
protected:
    void SetUp() override { gHelicopter = HelicopterSettings(); }
    void TearDown() override { gHelicopter = HelicopterSettings(); }
    SimHelicopter heli_;
    FlightAI ai_{heli_};
};

TEST_F(HelicopterAITest, APauseZeroesEverySettingWhileThePlanGoesOn) {
    ai_.AddVelocity(KQVector3(5, 0, 0));
    ai_.AddAngularVelocity(KQVector3(0.5f, 0, 0));
    ai_.SetMoveTarget(KQVector3(100, 0, 20));
    gHelicopter.mPause = true;
    ai_.UpdateFlight();
    EXPECT_EQ(heli_.GetLinearVelocity(), KQVector3(0, 0, 0));
    EXPECT_FLOAT_EQ(heli_.GetAngularVelocityX(), 0.0f);
    EXPECT_FLOAT_EQ(heli_.GetAngularVelocityY(), 0.0f);
    EXPECT_FLOAT_EQ(heli_.GetAngularVelocityZ(), 0.0f);
    EXPECT_GT(ai_.GetThrottle(), 0.0f) << "the height plan is still made";
    EXPECT_GT(ai_.GetDesiredPitch(), 0.0f) << "nose down toward the target";

    gHelicopter.mPause = false;
    ai_.UpdateFlight();
    EXPECT_GT(heli_.GetLinearVelocity().x, 0.0f) << "flying again";
}

TEST_F(HelicopterAITest, AClimbAsksForNoMoreThanTheLargestVerticalSpeed) {
    ai_.SetMoveTarget(KQVector3(10, 0, 40));
    ai_.UpdateFlight();
    // The throttle is what the vertical request needs over one second against gravity.
    const float asked = ai_.GetThrottle() * HelicopterAI::kLift + (ai_.GetVelocity().z - gHelicopter.mGravity);
    EXPECT_NEAR(asked, 15.0f, 1e-3f);
    gHelicopter.mMaxVertSpeed = 5.0f;
    ai_.UpdateFlight();
    const float slower = ai_.GetThrottle() * HelicopterAI::kLift + (ai_.GetVelocity().z - gHelicopter.mGravity);
    EXPECT_NEAR(slower, 5.0f, 1e-3f);
}

TEST_F(HelicopterAITest, YawIsLeftAloneWithinThreeMetresOfTheFacePosition) {
    for (const auto& [side, turns] : {std::pair{2.0f, false}, {5.0f, true}}) {
        SimHelicopter heli;
        FlightAI ai(heli);
        ai.SetMoveTarget(KQVector3(50, 0, 0));
        // Square to the left of the nose, that far away.
        ai.SetFacePosition(KQVector3(0, side, 0));
        ai.UpdateFlight();
        EXPECT_NEAR(ai.GetFaceYaw(), 90.0f, 1e-3f);
        EXPECT_EQ(ai.GetAngularVelocity().x > 0.0f, turns) << side << " m to the side";
    }
}

// Five metres short of its target at 10 m/s, it brakes over the stop time: 3 s asks a sixth of
// the speed; a stop time at or below 0, or no number, brakes as the smallest positive one,
// that is not before the target, with nothing divided by 0.
TEST_F(HelicopterAITest, AStopTimeAtOrBelowZeroBrakesAsTheSmallestPositiveOne) {
    const auto pitchWith = [](float stopTime) {
        gHelicopter.mStopTime = stopTime;
        SimHelicopter heli;
        FlightAI ai(heli);
        ai.SetMoveTarget(KQVector3(5, 0, 0));
        ai.UpdateFlight();
        EXPECT_TRUE(std::isfinite(ai.GetThrottle())) << stopTime;
        return ai.GetDesiredPitch();
    };
    const float braking = pitchWith(3.0f);
    const float late = pitchWith(1e-6f);
    EXPECT_NEAR(braking, 7.5f, 1e-3f) << "a sixth of 10 m/s, a twentieth of the pitch range a m/s";
    EXPECT_GT(late, braking);
    for (const float stopTime : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FLOAT_EQ(pitchWith(stopTime), late) << stopTime;
}

TEST(HelicopterAttitude, TheRuleBrakesNearTheTargetAndCutsOffFarFromIt) {
    gHelicopter = HelicopterSettings();
    struct Case {
        float error, rate, command;
    };
    // Limit 80, turn time 1, cut-off 30.
    const Case cases[] = {
        {10.0f, 20.0f, -40.0f},   // stops on target in 0.5 s: brake by rate / time
        {10.0f, 5.0f, 26.6667f},  // 2 s away: the proportional share
        {45.0f, 0.0f, 80.0f},     // past the cut-off: the full rate
        {-45.0f, 0.0f, -80.0f},
        {15.0f, 0.0f, 40.0f},     // within it: error / cut-off of the full rate
        {1.0f, 1000.0f, -80.0f},  // a brake past the limit is clamped
        {0.0f, 12.0f, 0.0f},      // on target: nothing
    };
    for (const Case& c : cases)
        EXPECT_NEAR(HelicopterAI::AxisCommand(c.error, c.rate, 80.0f), c.command, 1e-3f)
            << "error " << c.error << " rate " << c.rate;
    // Settings it divides by at 0 or below are taken at their defaults.
    gHelicopter.mTurnTime = 0.0f;
    gHelicopter.mYawRateCutoffAngle = -1.0f;
    EXPECT_NEAR(HelicopterAI::AxisCommand(10.0f, 20.0f, 80.0f), -40.0f, 1e-3f);
    EXPECT_NEAR(HelicopterAI::AxisCommand(15.0f, 0.0f, 80.0f), 40.0f, 1e-3f);
    gHelicopter = HelicopterSettings();
}

}  // namespace

// The flight state starts at rest after a read, but the move target comes back: a helicopter
// read back on its way down to a landing point goes on to that point; one that had none has
// none, and its record reads back as it was written.
TEST_F(HelicopterAITest, AReadBackHelicopterFliesOnToTheMoveTargetItHad) {
    for (const bool target : {true, false}) {
        SCOPED_TRACE(target);
        SimHelicopter heli;
        FlightAI ai(heli);
        if (target) ai.SetMoveTarget(KQVector3(-20.0f, 6.0f, 0.0f));
        std::ostringstream out;
        ai.Write(out);
        std::istringstream in(out.str());
        VokStreamReader reader(in, "helicopter AI");
        SimHelicopter other;
        FlightAI back(other);
        ASSERT_TRUE(back.Read(reader));
        EXPECT_EQ(back.HasMoveTarget(), target);
        if (target) {
            EXPECT_EQ(back.GetMoveTarget(), KQVector3(-20.0f, 6.0f, 0.0f));
            back.Place(KQVector3(-13.0f, 13.0f, 4.0f));
            back.UpdateFlight();
            EXPECT_NE(back.GetThrottle(), 0.0f) << "it flies, not hangs where it was read";
        }
        std::ostringstream again;
        back.Write(again);
        EXPECT_EQ(again.str(), out.str());
    }
}
