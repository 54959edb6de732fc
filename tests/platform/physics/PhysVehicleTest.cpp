/*
 * Checks RaycastVehicle on a box chassis: its mass, inertia and lowered centre of mass, wheel
 * access by index, and the mapping from driver input to steering angle. Two helpers build the
 * chassis body and a four-wheel description, and the vehicle then works on that body by reference,
 * so the chassis is declared first and outlives it. Where steering is tested, the vehicle is
 * stepped directly and the world is not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysVehicle.h"
#include "platform/physics/PhysWorld.h"

using namespace plat::phys;

namespace {

// The caller owns the body; the box is kept alive by the body once the local reference is dropped.
// The box takes half extents, so it measures 4 x 2 x 1 m.
std::unique_ptr<RigidBody> Chassis(float mass, float z) {
    auto* box = new BoxShape(2.0f, 1.0f, 0.5f);
    ChassisDesc desc;
    desc.shape = box;
    desc.mass = mass;
    desc.position[0] = 3.0f;
    desc.position[2] = z;
    std::unique_ptr<RigidBody> chassis(RaycastVehicle::CreateChassis(desc));
    box->RemoveReference();
    return chassis;
}

VehicleDesc FourWheels(float mass) {
    VehicleDesc desc;
    desc.chassisMass = mass;
    for (int i = 0; i < 4; ++i) {
        VehicleWheelDesc wheel;
        // Wheels 0 and 1 are at the front and steer; even ones are at positive y. Wheel 3
        // therefore lies at (-1.5, -0.9).
        wheel.hardpoint[0] = i < 2 ? 1.5f : -1.5f;
        wheel.hardpoint[1] = (i % 2) ? -0.9f : 0.9f;
        wheel.steers = i < 2;
        desc.wheels.push_back(wheel);
    }
    return desc;
}

TEST(PhysVehicle, ChassisHasItsCentreOfMassLoweredBoxInertiaAndNeverSleeps) {
    World world{WorldDesc{}};
    auto chassis = Chassis(1.0f, 10.0f);
    float position[3];
    chassis->GetPosition(position);
    EXPECT_FLOAT_EQ(position[0], 3.0f);
    EXPECT_FLOAT_EQ(position[2], 10.0f - RaycastVehicle::kCentreOfMassDrop);

    RaycastVehicle vehicle(world, *chassis, FourWheels(1200.0f));
    // The chassis was made with mass 1, so 1200 shows that building the vehicle sets the mass from
    // its description.
    EXPECT_FLOAT_EQ(chassis->GetMass(), 1200.0f);
    float inertia[3];
    // A solid box has m/12 times the sum of the squares of the two other sides: 500, 1700 and 2000
    // about x, y and z.
    chassis->GetLocalInertia(inertia);
    // A 4 x 2 x 1 m box of 1200 kg.
    EXPECT_NEAR(inertia[0], 1200.0f / 12.0f * (4.0f + 1.0f), 1.0f);
    EXPECT_NEAR(inertia[1], 1200.0f / 12.0f * (16.0f + 1.0f), 1.0f);
    EXPECT_NEAR(inertia[2], 1200.0f / 12.0f * (16.0f + 4.0f), 1.0f);
    float origin[3];
    vehicle.GetChassisOrigin(origin);
    // The body's position is its lowered centre of mass; the chassis origin adds the drop back and
    // gives the height asked for.
    EXPECT_FLOAT_EQ(origin[2], 10.0f);

    // Resting on the ground for seconds, any other body falls asleep; the chassis does not.
    auto* floorShape = new BoxShape(50.0f, 50.0f, 0.5f);
    BodyDesc floorDesc;
    floorDesc.shape = floorShape;
    floorDesc.position[2] = -0.5f;
    RigidBody floor(floorDesc);
    floorShape->RemoveReference();
    world.AddBody(&floor);
    world.AddBody(chassis.get());
    // 9.6 seconds, enough to fall and settle. The vehicle's own Step is not called here, and the
    // expected height of 0.5 is the box's half height.
    for (int i = 0; i < 600; ++i) world.Step(0.016f);
    EXPECT_TRUE(chassis->IsActive());
    vehicle.GetChassisOrigin(origin);
    EXPECT_NEAR(origin[2], 0.5f, 0.05f) << "the box rests on the floor";
    world.RemoveBody(&floor);
    // The body must leave the world before its unique_ptr destroys it.
    world.RemoveBody(chassis.get());
}

TEST(PhysVehicle, WheelsAreReadAndWrittenWithinRange) {
    World world{WorldDesc{}};
    auto chassis = Chassis(1.0f, 1.0f);
    RaycastVehicle vehicle(world, *chassis, FourWheels(1000.0f));
    ASSERT_EQ(vehicle.GetNumWheels(), 4);
    float at[3];
    vehicle.GetWheelPosition(0, at);
    // Hanging free: the wheel's centre at the end of its suspension below its hardpoint.
    EXPECT_NEAR(at[0], 3.0f + 1.5f, 1e-4f);
    EXPECT_NEAR(at[2], 1.0f - 0.5f, 1e-4f);
    float q[4];
    vehicle.GetWheelRotation(0, q);
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-4f);

    vehicle.SetWheelFriction(2, 20.0f);
    vehicle.SetWheelRadius(2, 0.24f);
    EXPECT_FLOAT_EQ(vehicle.GetWheelFriction(2), 20.0f);
    EXPECT_FLOAT_EQ(vehicle.GetWheelRadius(2), 0.24f);
    // A neighbouring wheel keeps the default, so the setter reached wheel 2 alone.
    EXPECT_FLOAT_EQ(vehicle.GetWheelRadius(1), 0.4f);
    // Out of range, or a radius that is none: nothing taken, zeros answered.
    for (std::int32_t bad : {-1, 4, 1000}) {
        vehicle.SetWheelRadius(bad, 1.0f);
        vehicle.SetWheelFriction(bad, 1.0f);
        EXPECT_EQ(vehicle.GetWheelRadius(bad), 0.0f);
        EXPECT_EQ(vehicle.GetWheelFriction(bad), 0.0f);
        EXPECT_FALSE(vehicle.IsWheelInContact(bad));
        vehicle.GetWheelPosition(bad, at);
        // The array still held 0.5 from wheel 0, so a zero shows that a bad index overwrites the
        // output and does not leave it stale.
        EXPECT_EQ(at[2], 0.0f);
    }
    vehicle.SetWheelRadius(0, -1.0f);
    EXPECT_FLOAT_EQ(vehicle.GetWheelRadius(0), 0.4f);

    VehicleDesc many = FourWheels(1000.0f);
    many.wheels.resize(40);
    RaycastVehicle capped(world, *chassis, many);
    EXPECT_EQ(capped.GetNumWheels(), RaycastVehicle::kMaxWheels);
}

TEST(PhysVehicle, SteeringMapsThroughItsSlopeAndNarrowsWithSpeed) {
    World world{WorldDesc{}};
    auto chassis = Chassis(1.0f, 1.0f);
    // Declared before the vehicle, which keeps a pointer to it: changes made to the status later
    // are seen at the next Step.
    VehicleDriverInput input;  // slope 0.5 up to 0.7, then straight to full
    VehicleDesc desc = FourWheels(1000.0f);
    desc.driverInput = &input;
    RaycastVehicle vehicle(world, *chassis, desc);
    const struct {
        // Above 0.7 the rest of the range is spread evenly: 0.85 is halfway to 1, so 0.35 + 0.5 *
        // 0.65 = 0.675. Input beyond 1 is held at full lock, while NaN and infinity count as no
        // steering.
        float x, share;
    } cases[] = {{0.0f, 0.0f}, {0.4f, 0.2f}, {0.7f, 0.35f}, {-0.7f, -0.35f}, {0.85f, 0.675f}, {1.0f, 1.0f}, {3.0f, 1.0f}, {NAN, 0.0f}, {-INFINITY, 0.0f}};
    for (const auto& c : cases) {
        input.status.steering = c.x;
        vehicle.Step(0.016f);
        EXPECT_NEAR(vehicle.GetSteeringAngle(), c.share * desc.maxSteeringAngle, 1e-4f) << c.x;
    }
    // Twice the full-angle speed: a quarter of the angle.
    const float fast[3] = {2.0f * desc.maxSpeedFullSteeringAngle, 0.0f, 0.0f};
    // The loop above ran with no speed given to the chassis, so only from here does speed narrow
    // the angle; doubling it gives (1/2) squared.
    chassis->SetLinearVelocity(fast);
    input.status.steering = 1.0f;
    vehicle.Step(0.016f);
    EXPECT_NEAR(vehicle.GetSteeringAngle(), 0.25f * desc.maxSteeringAngle, 0.01f);
}

}  // namespace
