// ISimSquadOrderAI: what the squad orders ask of the AI manager in a single-player game:
// whether the platoon of the giving soldier can carry out an order now. The AI manager
// implements it; while none is installed no platoon takes an order.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class VokSimController;

class ISimSquadOrderAI : public KQServiceSlot<ISimSquadOrderAI> {
public:
    virtual ~ISimSquadOrderAI() = default;

    // False when the soldier has no platoon AI or the platoon cannot take the order; the
    // target is the order's object, or null.
    virtual bool CanPlatoonTakeOrder(std::uint32_t soldierID, const KQVector3& point, VokSimController* target,
                                     std::uint32_t order) = 0;
};
