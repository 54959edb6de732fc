// The vehicle AI's steering and arrival (on a vehicle AI placed by the test), and the ground
// vehicle AI on a ray-cast vehicle of the vehicles' test world: reversing, the steering
// clamp, the forced speed, the throttle law and hand brake, an empty script, the trail it
// leaves while driving a route and the cover points it lays out when halted.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "objects/vehicles/GroundVehicleFixture.h"
#include "objects/vehicles/SimTurret.h"
#include "unitai/GroundVehicleAI.h"
#include "unitai/HelicopterAI.h"
#include "unitai/JetAI.h"
#include "unitai/VehicleAI.h"

namespace {

// A jet's vehicle AI the test places and gives a speed: no vehicle behind it.
class PlacedAI : public VehicleAI {
public:
    PlacedAI() : VehicleAI(7) {}
    Kind GetKind() const override { return kJet; }
    float GetSpeed() const override { return mSpeed; }
    void Place(const KQVector3& at) { mLocation = at; }
    float mSpeed = 0.0f;
};

TEST(VehicleAISteering, ANewMoveTargetKeepsWhereTheLegBegan) {
    PlacedAI ai;
    EXPECT_TRUE(ai.SetMoveTarget(KQVector3(10, 0, 0)));
    EXPECT_TRUE(ai.SetMoveTarget(KQVector3(20, 0, 0)));
    EXPECT_FALSE(ai.SetMoveTarget(KQVector3(20, 0, 0))) << "the same target twice";
    EXPECT_EQ(ai.GetMoveFrom(), KQVector3(10, 0, 0));
    EXPECT_FALSE(ai.HasArrived());
}

TEST(VehicleAISteering, ArrivalIsNearOrJustPastTheTarget) {
    struct Case {
        float x;
        bool arrived;
    };
    // The leg runs from x 10 to x 100; the vehicle stands on it at x.
    const Case cases[] = {{95.0f, true}, {140.0f, false}, {125.0f, true}, {60.0f, false}};
    for (const Case& c : cases) {
        PlacedAI ai;
        ai.SetUseLookAhead(false);
        ai.SetMoveTarget(KQVector3(10, 0, 0));
        ai.SetMoveTarget(KQVector3(100, 0, 0));
        ai.Place(KQVector3(c.x, 0, 0));
        ai.UpdateSteering();
        EXPECT_EQ(ai.HasArrived(), c.arrived) << "at x " << c.x;
    }
}

TEST(VehicleAISteering, TheLookAheadGrowsWithSpeedWithinItsLimits) {
    for (const auto& [speed, ahead] : {std::pair{0.0f, 3.0f}, {10.0f, 10.0f}, {200.0f, 100.0f}}) {
        PlacedAI ai;
        ai.SetMoveTarget(KQVector3(10, 0, 0));
        ai.SetMoveTarget(KQVector3(500, 0, 0));
        ai.SetNextTarget(KQVector3(500, 100, 0));
        ai.Place(KQVector3(20, 5, 0));
        ai.mSpeed = speed;
        ai.UpdateSteering();
        EXPECT_NEAR(ai.GetSteerPoint().x, 20.0f + ahead, 1e-3f) << "speed " << speed;
        EXPECT_NEAR(ai.GetSteerPoint().y, 0.0f, 1e-3f) << "on the leg, not beside it";
    }
}

TEST(VehicleAISteering, ACornerCarriesTheLookAheadAndAHairpinDoesNot) {
    const float kPi = 3.14159265f;
    for (const auto& [turn, carried] : {std::pair{90.0f, true}, {150.0f, false}}) {
        PlacedAI ai;
        ai.SetMoveTarget(KQVector3(1, 0, 0));
        ai.SetMoveTarget(KQVector3(50, 0, 0));
        const float a = turn * kPi / 180.0f;
        ai.SetNextTarget(KQVector3(50.0f + 50.0f * std::cos(a), 50.0f * std::sin(a), 0));
        ai.Place(KQVector3(48, 0, 0));
        ai.mSpeed = 10.0f;
        ai.UpdateSteering();
        if (carried) {
            EXPECT_NEAR(ai.GetSteerPoint().x, 50.0f, 1e-3f);
            EXPECT_NEAR(ai.GetSteerPoint().y, 8.0f, 1e-3f) << "10 ahead: 2 to the corner, 8 round it";
        } else {
            EXPECT_NEAR(ai.GetSteerPoint().x, 58.0f, 1e-3f) << "straight on past the hairpin";
        }
        EXPECT_EQ(ai.HasArrived(), carried);
    }
}

// A script step that drives on: each run it gives the vehicle a far target straight ahead and
// a speed, as a route's point does, and it never completes.
class DriveOn final : public Behavior {
public:
    const char* GetName() const override { return "DriveOn"; }
    std::int32_t Type() const override { return 22; }
    std::uint16_t GetClassID() const override { return 0; }
    void ExecuteVehicle(AI* ai, bool& completed, Behavior*& addElement) override {
        completed = false;
        addElement = nullptr;
        auto* vehicle = static_cast<VehicleAI*>(ai);
        vehicle->SetMoveTarget(KQVector3(300.0f, 0.0f, 0.0f));
        vehicle->SetMoveSpeed(8.0f);
    }
};

class GroundVehicleAITest : public objects_test::GroundVehicleTest {
protected:
    void SetUp() override {
        GroundVehicleTest::SetUp();
        truck_.FourWheels();
        Place(truck_, 0);
        handlers_.Objects()[kVehicleID] = &truck_;
        Settle();
        gGroundVehicle = GroundVehicleSettings();
    }
    void TearDown() override {
        gGroundVehicle = GroundVehicleSettings();
        handlers_.Objects().erase(kVehicleID);
        // The vehicle leaves the physics world before the world goes.
        truckObject_.reset();
        GroundVehicleTest::TearDown();
    }
    // The truck on its wheels, at rest.
    void Settle() { GroundVehicleTest::Run(truck_, 60); }
    // Frames of 16 ms: the game clock, the AI, then the physics and the vehicle.
    void Drive(int frames) {
        for (int i = 0; i < frames; ++i) {
            GameObjectTest::Run(16);
            ai_.Update();
            GroundVehicleTest::Run(truck_, 1);
        }
    }
    SimVehicleState& State() { return *static_cast<SimVehicleState*>(truck_.GetGameObjectState()); }
    // A target 20 m off at that many degrees from the truck's facing (+ to its left, +Y).
    static KQVector3 Off(float degrees) {
        const float a = degrees * 3.14159265f / 180.0f;
        return KQVector3(20.0f * std::cos(a), 20.0f * std::sin(a), 0.0f);
    }

    std::unique_ptr<objects_test::TestGroundVehicle> truckObject_ = std::make_unique<objects_test::TestGroundVehicle>();
    objects_test::TestGroundVehicle& truck_ = *truckObject_;
    GroundVehicleAI ai_{kVehicleID};
};

// A truck with two turrets, a firearm in the first one's inventory slot only.
class ArmedTruck : public objects_test::TestGroundVehicle {
public:
    ArmedTruck() {
        FourWheels();
        mNodes = {"<turret1>", "<maingun1>", "<turret2>", "<maingun2>"};
    }
    bool IsFirearmAt(std::int32_t slot) const override { return slot == 0; }
};

class ArmedGroundVehicleAITest : public objects_test::GroundVehicleTest {};

// Without a local player at its controls, the AI turns its armed turrets at 80 degrees a
// second on both axes; a turret without a firearm keeps its rates.
TEST_F(ArmedGroundVehicleAITest, TheArmedTurretsTurnAtEightyDegreesASecond) {
    ArmedTruck truck;
    Place(truck, 0);
    handlers_.Objects()[kVehicleID] = &truck;
    ASSERT_EQ(truck.GetNumTurrets(), 2u);
    for (std::uint32_t t = 0; t < 2; ++t)
        for (std::uint32_t axis = 0; axis < 2; ++axis)
            const_cast<SimTurret*>(truck.GetTurret(t))->SetComponentSpeed(axis, 0.1f);
    GroundVehicleAI ai(kVehicleID);
    ai.SetMoveSpeed(5.0f);
    ai.SetMoveTarget(KQVector3(20.0f, 0.0f, 0.0f));
    GameObjectTest::Run(16);
    ai.Update();
    for (std::uint32_t axis = 0; axis < 2; ++axis) {
        EXPECT_FLOAT_EQ(truck.GetTurret(0)->GetComponent(axis).mSpeed, 1.3962634f) << "armed, axis " << axis;
        EXPECT_FLOAT_EQ(truck.GetTurret(1)->GetComponent(axis).mSpeed, 0.1f) << "unarmed, axis " << axis;
    }
    handlers_.Objects().erase(kVehicleID);
}

TEST_F(GroundVehicleAITest, AFarTurnReversesAndANearOneDrivesOn) {
    ai_.SetMoveSpeed(5.0f);
    ai_.SetMoveTarget(Off(150.0f));
    ai_.Update();
    EXPECT_TRUE(ai_.IsReversing());
    EXPECT_NEAR(ai_.GetWantedSteering(), -30.0f, 0.5f) << "-180 - (-150)";
    EXPECT_LT(ai_.GetAdjustedSpeed(), 0.0f);
    ai_.SetMoveSpeed(5.0f);
    ai_.SetMoveTarget(Off(130.0f));
    ai_.Update();
    EXPECT_TRUE(ai_.IsReversing()) << "between the two angles it keeps reversing";
    ai_.SetMoveTarget(Off(100.0f));
    ai_.Update();
    EXPECT_FALSE(ai_.IsReversing()) << "below 120 forward again";

    // On a path network without reverse allowed: forward, the steering at its stop.
    GroundVehicleAI network(kVehicleID);
    network.SetPathMode(1);
    network.SetAllowAutoNavReverse(false);
    network.SetMoveTarget(Off(150.0f));
    network.Update();
    EXPECT_FALSE(network.IsReversing());
    EXPECT_FLOAT_EQ(network.GetWantedSteering(), -45.0f);
}

TEST_F(GroundVehicleAITest, TheSpeedLawBrakesHardWhenFarTooFast) {
    ai_.SetMoveTarget(KQVector3(200, 0, 0));
    gGroundVehicle.mSpeed = 10.0f;
    ai_.Update();
    EXPECT_FLOAT_EQ(ai_.GetAdjustedSpeed(), 10.0f) << "gvSpeed wins over the route";
    gGroundVehicle.mSpeed = -1.0f;
    ai_.SetMoveSpeed(3.0f);
    ai_.SetDesiredSpeed(0.0f);
    ai_.Update();
    EXPECT_FLOAT_EQ(ai_.GetAdjustedSpeed(), 3.0f) << "the route's speed again";

    // At 20 asked for 10: full reverse and the hand brake.
    gGroundVehicle.mSpeed = 10.0f;
    State().mSpeed = 20.0f;
    State().mVelocity = KQVector3(20, 0, 0);
    State().mFacingDirection = KQVector3(1, 0, 0);
    ai_.Update();
    EXPECT_FLOAT_EQ(ai_.GetThrottle(), -1.0f);
    EXPECT_FLOAT_EQ(truck_.GetBrake(), 1.0f);
    EXPECT_FLOAT_EQ(truck_.GetGas(), 0.0f);
    EXPECT_TRUE(truck_.GetHandBrake());

    // Standing, asked for nothing: the hand brake holds it.
    gGroundVehicle.mSpeed = 0.0f;
    State().mSpeed = 0.0f;
    State().mVelocity = KQVector3(0, 0, 0);
    ai_.Update();
    EXPECT_TRUE(truck_.GetHandBrake());
}

TEST_F(GroundVehicleAITest, AnEmptyScriptStopsAGroundVehicleButNotAHelicopter) {
    ai_.SetDesiredSpeed(8.0f);
    ai_.Update();
    EXPECT_FLOAT_EQ(ai_.GetDesiredSpeed(), 0.0f);
    HelicopterAI heli(kVehicleID);
    heli.SetDesiredSpeed(8.0f);
    heli.Update();
    EXPECT_FLOAT_EQ(heli.GetDesiredSpeed(), 8.0f);
}

// Halted on its way, the truck brakes and stands where it was (its script is not run, but the
// speed and point its route gave would carry it on); resumed, it drives on.
TEST_F(GroundVehicleAITest, AHaltedVehicleStandsWhereItIsUntilItIsResumed) {
    DriveOn route;
    ai_.PushBack(&route);
    Drive(150);
    const float halted = truck_.GetWorldPosition().x;
    ASSERT_GT(halted, 3.0f) << "it drove";
    ai_.Halt();
    Drive(180);
    const float stopped = truck_.GetWorldPosition().x;
    EXPECT_LT(stopped - halted, 8.0f) << "it braked where the halt found it";
    Drive(120);
    EXPECT_NEAR(truck_.GetWorldPosition().x, stopped, 0.05f) << "and stands";
    EXPECT_LT(std::fabs(ai_.GetSpeed()), 0.5f);
    EXPECT_TRUE(truck_.GetHandBrake());
    ai_.Resume();
    Drive(150);
    EXPECT_GT(truck_.GetWorldPosition().x, stopped + 3.0f) << "it drives on";
    ai_.Clear();
}

TEST_F(GroundVehicleAITest, DrivingARouteLeavesATrailOfSeven) {
    ai_.SetMoveTarget(KQVector3(300, 0, 0));
    gGroundVehicle.mSpeed = 8.0f;
    Drive(400);
    EXPECT_GT(truck_.GetWorldPosition().x, 20.0f) << "it drove";
    EXPECT_LT(std::fabs(truck_.GetWorldPosition().y), 2.0f) << "straight at the target";
    ASSERT_EQ(ai_.GetNumRoutePoints(), GroundVehicleAI::kTrailLength);
    EXPECT_GT(ai_.GetRoutePoint(0).x, ai_.GetRoutePoint(6).x) << "newest first";
    EXPECT_EQ(ai_.GetRoutePoint(7), KQVector3(1, 0, 0)) << "past the trail";
}

TEST_F(GroundVehicleAITest, AHaltedVehicleLaysOutItsCoverPoints) {
    EXPECT_FALSE(ai_.AreCoverPointsCurrent());
    ai_.Update();
    ai_.Halt();
    ASSERT_TRUE(ai_.AreCoverPointsCurrent());
    const KQBoundbox& box = truck_.GetBoundingBox();
    const KQVector3 at = truck_.GetNode()->GetWorldTransform().GetPosition();
    const CoverPoint* first = ai_.GetCoverPoint(0);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->GetLocation().x, at.x + box.GetMin().x - 1.0f, 0.05f);
    EXPECT_NEAR(first->GetLocation().y, at.y + box.GetMin().y + 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(first->GetLocation().z, 0.0f) << "on the ground";
    EXPECT_NEAR(ai_.GetCoverPoint(2)->GetLocation().x, at.x + box.GetMax().x + 1.0f, 0.05f);
    EXPECT_NEAR(ai_.GetCoverPoint(5)->GetLocation().y, at.y + box.GetMax().y + 1.0f, 0.05f);
    for (std::uint32_t i = 0; i < VehicleAIBase::kNumCoverPoints; ++i) EXPECT_FALSE(ai_.GetCoverPoint(i)->IsTaken());
    EXPECT_EQ(ai_.GetCoverPoint(8), nullptr);
    // The halt lock keeps it driving.
    GroundVehicleAI locked(kVehicleID);
    locked.SetHaltLocked(true);
    locked.Halt();
    EXPECT_FALSE(locked.IsHalted());
}

}  // namespace
