// The actions a ground vehicle puts in the physics world: the one that steps its ray-cast
// vehicle every period-th physics step, and the one that pins a vehicle holding still.
#pragma once

#include <cstdint>

#include "platform/physics/PhysVehicle.h"
#include "platform/physics/PhysWorld.h"

// Owns the vehicle: deleting the action deletes it. The vehicle passes counter 0, period 1.
class GroundVehicleAction : public plat::phys::VehicleStepAction {
public:
    GroundVehicleAction(plat::phys::RigidBody* chassis, plat::phys::RaycastVehicle* vehicle, std::int32_t counter,
                        std::int32_t period)
        : VehicleStepAction(vehicle, counter, period), mChassis(chassis) {}
    plat::phys::RigidBody* GetChassis() const { return mChassis; }

private:
    plat::phys::RigidBody* mChassis;
};

// After every step, puts the chassis back at the position and rotation it was made with,
// at rest, whatever pushed it.
class StandStillWouldYaAction : public plat::phys::Action {
public:
    StandStillWouldYaAction(plat::phys::RigidBody* chassis, const float position[3], const float rotation[4]);
    void Apply(plat::phys::World& world, float dt) override;

private:
    plat::phys::RigidBody* mChassis;
    float mPosition[3];
    float mRotation[4];
    bool mRotationValid;
};
