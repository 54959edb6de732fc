/*
 * Checks how a ground vehicle is built from its wheel points and vehicle file, and how it then
 * drives. The first tests stay with the description: GroundVehicleSetup turns the wheel data into
 * a VehicleDesc, or refuses it, and the numbers are compared. The later ones use the
 * GroundVehicleDrive fixture, which puts such a vehicle on a chassis in a physics world and wraps
 * it in an action. Control goes from the shared driver input through that action into the vehicle
 * at each world step, so a test sets the pedal or steering first and then runs steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "data/equipment/VehicleFile.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysVehicle.h"
#include "platform/physics/PhysWorld.h"
#include "simulation/groundvehicle/GroundVehicleActions.h"
#include "simulation/groundvehicle/GroundVehicleSetup.h"

using plat::phys::RaycastVehicle;
using plat::phys::VehicleDesc;

namespace {

// Wheels in left/right pairs from the front (x = front) backwards, spaced evenly over
// spread, anchors at z 0 and centres at z -0.5, radius 0.4.
struct Wheels {
    VehicleFile file;
    GroundVehicleSetupInfo info;

    Wheels(std::uint32_t count, float mass, float spread = 3.0f, bool tracked = false) {
        file.SetBodyMass(mass);
        // The info points into this same object. A copied or moved Wheels would still point at the
        // old one's file, so it is built in place and passed by pointer or reference.
        info.mVehicleFile = &file;
        info.mTracked = tracked ? 1 : 0;
        // Rounded up, so an odd count leaves a single left wheel in the last row.
        const std::uint32_t pairs = (count + 1) / 2;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t pair = i / 2;
            // Four wheels over a spread of 3 stand at x 1.5 and -1.5, eight at 1.5, 0.5, -0.5 and
            // -1.5. A single pair would divide by zero and is put at the front instead.
            const float x = spread * 0.5f - (pairs > 1 ? spread * static_cast<float>(pair) / (pairs - 1) : 0.0f);
            const float y = (i % 2) ? -0.9f : 0.9f;
            info.mWheelAnchorPoint.Add(KQVector3(x, y, 0.0f));
            info.mWheelCenterPoint.Add(KQVector3(x, y, -0.5f));
            info.mWheelRadius.Add(0.4f);
        }
    }
};

// On wheels the torque differs between the two vehicles, while on treads it is 10000 for 3000 kg
// and 40000 kg alike. Wheel mass and suspension strength depend on treads only. The six-wheeler
// weighs 12000 because a light chassis on six wheels is refused, as a later test shows.
TEST(GroundVehicleSetup, EngineTorqueWheelMassAndStrengthByWheelsAndTreads) {
    struct Case {
        std::uint32_t wheels;
        float mass;
        bool tracked;
        float torque, wheelMass, strength;
    } cases[] = {
        {4, 3000.0f, false, 2000.0f, 40.0f, 50.0f},
        {6, 12000.0f, false, 24000.0f, 40.0f, 50.0f},
        {4, 3000.0f, true, 10000.0f, 20.0f, 30.0f},
        {8, 40000.0f, true, 10000.0f, 20.0f, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wheels << " wheels, mass " << c.mass << ", tracked " << c.tracked);
        Wheels w(c.wheels, c.mass, 3.0f, c.tracked);
        GroundVehicleSetup setup;
        VehicleDesc desc;
        ASSERT_TRUE(setup.Describe(w.info, 0, desc));
        EXPECT_FLOAT_EQ(desc.engine.torque, c.torque);
        EXPECT_FLOAT_EQ(desc.chassisMass, c.mass);
        for (const auto& wheel : desc.wheels) {
            EXPECT_FLOAT_EQ(wheel.mass, c.wheelMass);
            EXPECT_FLOAT_EQ(wheel.suspensionStrength, c.strength);
        }
    }
}

TEST(GroundVehicleSetup, EightWheelsFrontPairSteersRestOnHandBrake) {
    Wheels w(8, 20000.0f);
    GroundVehicleSetup setup;
    VehicleDesc desc;
    ASSERT_TRUE(setup.Describe(w.info, 0, desc));
    EXPECT_EQ(setup.GetNumWheels(), 8u);
    ASSERT_EQ(desc.wheels.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Only the first pair steers and forms axle 0. The other six wheels share axle 1 although
        // they stand in three rows, and the hand brake acts on them alone.
        const bool front = i < 2;
        EXPECT_EQ(desc.wheels[i].steers, front);
        EXPECT_EQ(desc.wheels[i].axle, front ? 0 : 1);
        EXPECT_EQ(desc.wheels[i].onHandBrake, !front);
        // The torque is shared evenly, 1 / 8 for each wheel, steering or not.
        EXPECT_FLOAT_EQ(desc.wheels[i].torqueRatio, 0.125f);
        // The suspension length is the drop from anchor to wheel centre, from z 0 to z -0.5.
        EXPECT_FLOAT_EQ(desc.wheels[i].suspensionLength, 0.5f);
        EXPECT_FLOAT_EQ(desc.wheels[i].maxBrakingTorque, 1500.0f);
        EXPECT_FLOAT_EQ(desc.wheels[i].hardpoint[0], w.info.mWheelAnchorPoint[static_cast<std::uint32_t>(i)].x);
        EXPECT_FLOAT_EQ(desc.wheels[i].direction[2], -1.0f);
    }
    // This is a quarter of pi, or 45 degrees.
    EXPECT_NEAR(desc.maxSteeringAngle, 0.785398f, 1e-6f);
    EXPECT_NEAR(desc.maxSpeedFullSteeringAngle, 57.9583f, 1e-3f);
}

TEST(GroundVehicleSetup, SuspensionDampingFollowsAnchorSpread) {
    // The cases sit on both sides of each limit. A spread of exactly 3.5 still has the damping of
    // short vehicles and exactly 6.0 that of middle ones; the values just above fall into the next
    // band.
    const struct {
        float spread, damping;
    } cases[] = {{3.5f, 3.0f}, {3.6f, 2.0f}, {6.0f, 2.0f}, {6.1f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spread);
        Wheels w(4, 3000.0f, c.spread);
        GroundVehicleSetup setup;
        VehicleDesc desc;
        ASSERT_TRUE(setup.Describe(w.info, 0, desc));
        for (const auto& wheel : desc.wheels) {
            EXPECT_FLOAT_EQ(wheel.dampingCompression, c.damping);
            EXPECT_FLOAT_EQ(wheel.dampingRelaxation, c.damping);
        }
    }
}

TEST(GroundVehicleSetup, PrimaryRatioIsTheSameForEveryVehicle) {
    // 7500 turns a minute are 785.398 radians a second; times the radius of 0.4 this is 314.159,
    // and divided by 57.9583 it gives 5.4204. The divisor is the same speed that the eight-wheeled
    // test expects for full steering.
    EXPECT_NEAR(GroundVehicleSetup::ComputePrimaryTransmissionRatio(130.0f, 0.4f, 7500.0f), 5.4204f, 1e-3f);
    Wheels small(4, 1500.0f);
    Wheels big(8, 30000.0f, 7.0f, true);
    small.info.mWheelRadius[0] = 0.7f;  // the ratio assumes 0.4 whatever the wheels
    for (Wheels* w : {&small, &big}) {
        GroundVehicleSetup setup;
        VehicleDesc desc;
        ASSERT_TRUE(setup.Describe(w->info, 0, desc));
        EXPECT_NEAR(desc.transmission.primaryTransmissionRatio, 5.4204f, 1e-3f);
        EXPECT_EQ(desc.transmission.gearsRatio.size(), 4u);
    }
}

TEST(GroundVehicleSetup, RefusesWhatCannotDrive) {
    // Each case breaks one thing in a vehicle that is otherwise accepted. The weight rule depends
    // on the wheel count: 3000 kg is enough on four wheels, while 9999 kg is too little on six.
    struct Case {
        const char* what;
        std::uint32_t wheels;
        float mass;
        bool flatWheel, noFile;
    } cases[] = {
        {"three wheels", 3, 3000.0f, false, false},
        {"a wheel centre level with its anchor", 4, 3000.0f, true, false},
        {"a light chassis on six wheels", 6, 9999.0f, false, false},
        {"no vehicle file", 4, 3000.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wheels w(c.wheels, c.mass);
        // One wheel without any suspension length is enough to refuse the whole vehicle.
        if (c.flatWheel) w.info.mWheelCenterPoint[2].z = w.info.mWheelAnchorPoint[2].z;
        if (c.noFile) w.info.mVehicleFile = nullptr;
        GroundVehicleSetup setup;
        VehicleDesc desc;
        EXPECT_FALSE(setup.Describe(w.info, 0, desc));
        plat::phys::World world{plat::phys::WorldDesc{}};
        plat::phys::BoxShape* box = new plat::phys::BoxShape(2.0f, 1.0f, 0.5f);
        plat::phys::ChassisDesc chassisDesc;
        chassisDesc.shape = box;
        std::unique_ptr<plat::phys::RigidBody> chassis(RaycastVehicle::CreateChassis(chassisDesc));
        // The test gives up its own reference only after the chassis has been made with the shape.
        box->RemoveReference();
        auto input = GroundVehicleSetup::CreateDriverInput();
        // Creation must refuse the same input as the description, and it reports this with a null
        // pointer.
        EXPECT_EQ(setup.CreateVehicle(world, *input, *chassis, w.info), nullptr);
    }
}

TEST(GroundVehicleSetup, WheelListsCutToTheShortestAndCappedAtSixteen) {
    Wheels uneven(6, 20000.0f);
    // Six anchors, five centres and four radii leave four complete wheels. The rest is ignored and
    // not refused, and each remaining wheel gets 1 / 4 of the torque.
    uneven.info.mWheelCenterPoint.Resize(5);
    uneven.info.mWheelRadius.Resize(4);
    GroundVehicleSetup setup;
    VehicleDesc desc;
    ASSERT_TRUE(setup.Describe(uneven.info, 0, desc));  // four wheels: no heavy-chassis rule
    EXPECT_EQ(setup.GetNumWheels(), 4u);
    EXPECT_FLOAT_EQ(desc.wheels[0].torqueRatio, 0.25f);

    Wheels many(20, 50000.0f);
    // The setup and description of the four-wheeler are used again. Exactly 16 wheels afterwards,
    // and not 20, show that a description replaces the earlier wheels.
    ASSERT_TRUE(setup.Describe(many.info, 0, desc));
    EXPECT_EQ(setup.GetNumWheels(), 16u);
    EXPECT_EQ(desc.wheels.size(), 16u);
    EXPECT_FLOAT_EQ(desc.wheels[15].torqueRatio, 1.0f / 16.0f);
}

TEST(GroundVehicleSetup, DriverInputStartsAtItsSetUpStatus) {
    auto input = GroundVehicleSetup::CreateDriverInput();
    // A new input is not neutral: it steers, and its negative pedal means gas. A caller that wants
    // the vehicle to stand must clear the status first, as the fixture below does.
    EXPECT_FLOAT_EQ(input->status.steering, 0.4f);
    EXPECT_FLOAT_EQ(input->status.pedal, -0.3f);
    EXPECT_FALSE(input->status.handBrake);
    EXPECT_FLOAT_EQ(input->desc.slopeChangePointX, 0.7f);
    EXPECT_FLOAT_EQ(input->desc.initialSlope, 0.5f);
    EXPECT_TRUE(input->desc.autoReverse);
}

// A four-wheeled truck of 3000 kg on a flat 200 x 200 m ground, its action stepping it.
class GroundVehicleDrive : public testing::Test {
protected:
    // Leaves the truck settled on its wheels with neutral controls. The order matters: the vehicle
    // needs the chassis and the input, and the action needs the vehicle.
    void SetUp() override {
        auto* groundShape = new plat::phys::BoxShape(100.0f, 100.0f, 0.5f);
        plat::phys::BodyDesc groundDesc;
        groundDesc.shape = groundShape;
        // The ground box reaches half a metre up from its centre, so its upper face lies at z 0.
        groundDesc.position[2] = -0.5f;
        groundDesc.friction = 1.0f;
        ground = std::make_unique<plat::phys::RigidBody>(groundDesc);
        groundShape->RemoveReference();
        world.AddBody(ground.get());

        auto* box = new plat::phys::BoxShape(2.0f, 1.0f, 0.5f);
        plat::phys::ChassisDesc chassisDesc;
        chassisDesc.shape = box;
        chassisDesc.mass = 1.0f;
        chassisDesc.position[2] = 1.0f;
        chassis.reset(RaycastVehicle::CreateChassis(chassisDesc));
        box->RemoveReference();
        world.AddBody(chassis.get());

        input = GroundVehicleSetup::CreateDriverInput();
        // Clears the steering and gas that a new input starts with, or the truck would drive off
        // while it settles.
        input->status = {};
        auto vehicle = setup.CreateVehicle(world, *input, *chassis, truck.info);
        ASSERT_NE(vehicle, nullptr);
        // The vehicle is handed over to the action, and the tests reach it through Vehicle(). The
        // last argument is the period, here a vehicle step at every world step.
        action = std::make_unique<GroundVehicleAction>(chassis.get(), vehicle.release(), 0, 1);
        world.AddAction(action.get());
        // 60 steps of 0.016 s are just under one second. The test of the step count relies on this
        // number.
        Run(60);  // settle on the suspension
    }
    // Takes everything out of the world before the members that own it are destroyed. A test that
    // swaps the action must have put the original back by now.
    void TearDown() override {
        world.RemoveAction(action.get());
        world.RemoveBody(chassis.get());
        world.RemoveBody(ground.get());
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) world.Step(0.016f);
    }
    RaycastVehicle& Vehicle() const { return *action->GetVehicle(); }
    // The turn about the vertical axis in radians, from a quaternion stored as x, y, z, w. For a
    // quarter turn to the left, q[2] and q[3] are both 0.7071, which gives atan2(1, 0), or half of
    // pi. The result lies between -pi and pi, so larger turns wrap around.
    float Yaw() const {
        float q[4];
        chassis->GetRotation(q);
        return std::atan2(2.0f * (q[3] * q[2] + q[0] * q[1]), 1.0f - 2.0f * (q[1] * q[1] + q[2] * q[2]));
    }
    void Origin(float out[3]) const { Vehicle().GetChassisOrigin(out); }

    plat::phys::World world{plat::phys::WorldDesc{}};
    Wheels truck{4, 3000.0f};
    GroundVehicleSetup setup;
    std::unique_ptr<plat::phys::RigidBody> ground;
    std::unique_ptr<plat::phys::RigidBody> chassis;
    std::unique_ptr<plat::phys::VehicleDriverInput> input;
    std::unique_ptr<GroundVehicleAction> action;
};

TEST_F(GroundVehicleDrive, GasDrivesForwardAndTheHandBrakeStopsIt) {
    float start[3];
    Origin(start);
    EXPECT_NEAR(start[2], 0.5f, 0.4f) << "the truck rests on its wheels";
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Vehicle().IsWheelInContact(i));

    input->status.pedal = -1.0f;  // negative is gas
    // 150 steps are 2.4 seconds of full gas.
    Run(150);
    float moved[3];
    Origin(moved);
    EXPECT_GT(moved[0] - start[0], 3.0f);
    EXPECT_NEAR(moved[1], start[1], 0.2f);
    EXPECT_GT(Vehicle().GetForwardSpeed(), 3.0f);

    // The gas is released first, so the truck is slowed by the hand brake and not held against a
    // driving engine.
    input->status.pedal = 0.0f;
    input->status.handBrake = true;
    Run(250);
    EXPECT_NEAR(Vehicle().GetForwardSpeed(), 0.0f, 0.2f);
}

TEST_F(GroundVehicleDrive, SteeringRightTurnsClockwiseAndTheBrakeFromStillReverses) {
    input->status.pedal = -0.6f;
    input->status.steering = 1.0f;
    Run(80);
    float turned[3];
    Origin(turned);
    EXPECT_LT(Yaw(), -0.3f) << "right is towards -y";
    // The lower bound, slightly more than a quarter turn, makes sure that the truck has curved and
    // not spun round.
    EXPECT_GT(Yaw(), -1.6f);
    EXPECT_LT(turned[1], -0.5f);

    // Starts again with a fresh truck in the same world. TearDown has to come first, because SetUp
    // replaces the owned bodies and the world must no longer hold the old ones.
    GroundVehicleDrive::TearDown();
    GroundVehicleDrive::SetUp();
    float start[3];
    Origin(start);
    input->status.pedal = 1.0f;  // a brake held at a standstill drives backwards
    Run(150);
    float moved[3];
    Origin(moved);
    EXPECT_LT(moved[0] - start[0], -1.0f);
    EXPECT_EQ(Vehicle().GetGear(), -1);

    // Gas while rolling backwards brakes first; once stopped it drives forward again.
    const float backwards = Vehicle().GetForwardSpeed();
    // The rest of the test means something only if the truck is really rolling backwards at this
    // point.
    ASSERT_LT(backwards, -0.5f);
    input->status.pedal = -1.0f;
    Run(10);
    // After 10 steps, 0.16 s, the reverse gear is still in, but the speed has moved towards zero,
    // so the gas is acting as a brake.
    EXPECT_EQ(Vehicle().GetGear(), -1);
    EXPECT_GT(Vehicle().GetForwardSpeed(), backwards);
    Run(400);
    EXPECT_GE(Vehicle().GetGear(), 0);
    EXPECT_GT(Vehicle().GetForwardSpeed(), 1.0f);
}

TEST_F(GroundVehicleDrive, ActionStepsTheVehicleEveryPeriodthStep) {
    EXPECT_EQ(action->GetNumVehicleSteps(), 60);  // period 1: every step
    // The first action leaves the world so that only the new one drives the shared chassis.
    world.RemoveAction(action.get());
    auto vehicle = setup.CreateVehicle(world, *input, *chassis, truck.info);
    ASSERT_NE(vehicle, nullptr);
    GroundVehicleAction third(chassis.get(), vehicle.release(), 0, 3);
    world.AddAction(&third);
    // With a period of 3 the counter runs 1, 2, 0, and the vehicle is stepped when it returns to
    // 0. Six world steps therefore give two vehicle steps.
    const struct {
        int counter, vehicleSteps;
    } after[] = {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}};
    for (const auto& expected : after) {
        Run(1);
        EXPECT_EQ(third.GetCounter(), expected.counter);
        EXPECT_EQ(third.GetNumVehicleSteps(), expected.vehicleSteps);
    }
    // The second action is a local object and must leave the world before it goes out of scope.
    // The first is added again because TearDown removes it.
    world.RemoveAction(&third);
    world.AddAction(action.get());
}

TEST_F(GroundVehicleDrive, StandStillHoldsThePlaceAgainstAPush) {
    float position[3], rotation[4];
    chassis->GetPosition(position);
    chassis->GetRotation(rotation);
    StandStillWouldYaAction hold(chassis.get(), position, rotation);
    world.AddAction(&hold);
    // The engine pulls as well, so the hold has to withstand both the gas and the push.
    input->status.pedal = -1.0f;
    const float push[3] = {300000.0f, 100000.0f, 0.0f};
    for (int i = 0; i < 30; ++i) {
        // The push is applied anew before each step. At 3000 kg, 300000 N would accelerate the
        // truck by 100 metres per second squared, so a step without the hold would show.
        chassis->ApplyForce(push);
        Run(1);
        float now[3];
        chassis->GetPosition(now);
        for (int k = 0; k < 3; ++k) ASSERT_FLOAT_EQ(now[k], position[k]) << "step " << i;
    }
    // Without the hold the gas, still fully on, must move the truck. This shows that the action
    // had kept it in place and that nothing else was blocking it.
    world.RemoveAction(&hold);
    Run(30);
    float freed[3];
    chassis->GetPosition(freed);
    EXPECT_GT(freed[0], position[0]);
}

}  // namespace
