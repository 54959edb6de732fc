// IFiringBehaviors: the firing behaviours a soldier's combat part pushes on his stack (aimed
// fire, suppressive fire, an attack on a vehicle) and the one a vehicle's combat part keeps,
// made by the behaviours' layer above.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class Behavior;
class IVehicleEngageThreat;
class VokSimController;

class IFiringBehaviors : public KQServiceSlot<IFiringBehaviors> {
public:
    virtual ~IFiringBehaviors() = default;

    // Each answers a behaviour from its pool, owned by the stack it is pushed on; null
    // while the pools are not built.
    virtual Behavior* MakeEngageThreat(VokSimController* threat) = 0;
    virtual Behavior* MakeSuppress(VokSimController* threat, float endTime) = 0;
    virtual Behavior* MakeAttackVehicle(std::uint32_t vehicleID, const KQVector3& startPosition, std::int32_t stance,
                                        bool canLeaveGun) = 0;
    // The vehicle's engage behaviour from its pool, owned by the combat part that asked (it
    // gives it back with ReleaseEngage; never on a stack); null while the pools are not built.
    virtual IVehicleEngageThreat* MakeVehicleEngageThreat() { return nullptr; }
};
