// The actions a ground vehicle puts in the physics world: the one that steps its ray-cast
// vehicle every period-th physics step, and (from the world's actions) the one that pins a
// vehicle holding still.
#pragma once

#include <cstdint>

#include "platform/physics/PhysVehicle.h"
#include "platform/physics/PhysWorld.h"
// The action that pins a vehicle holding still is the world's (one class for every vehicle).
#include "world/physics/SimActions.h"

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
