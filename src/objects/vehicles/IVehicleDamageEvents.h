// IVehicleDamageEvents: what a vehicle's damage asks of the AI above it: the soldier who
// destroyed the vehicle told of it. The AI manager, above the vehicles, fills the slot;
// without it no AI hears of a kill. (Bullet holes and the wreck's fire are the effects
// manager's, reached through IVokEffectsMgr.)
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class IVehicleDamageEvents : public KQServiceSlot<IVehicleDamageEvents> {
public:
    virtual ~IVehicleDamageEvents() = default;

    // The soldier's AI hands the vehicle he destroyed to his fire team.
    virtual void NotifyVehicleDestroyed(std::uint32_t soldierID, std::uint32_t vehicleID) = 0;
};
