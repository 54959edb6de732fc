// ISimSquadOrderAI: what the squad orders ask of the AI manager in a single-player game:
// whether the platoon of the giving soldier can carry out an order now, whether it holds its
// position or its fire (the menus' toggles give the other state), and which order it carries
// out. The AI manager implements it; while none is installed no platoon takes an order.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class VokSimController;

class ISimSquadOrderAI : public KQServiceSlot<ISimSquadOrderAI> {
public:
    virtual ~ISimSquadOrderAI() = default;

    // False when the commanding soldier has no platoon AI or the platoon cannot take the
    // order (an order type of SimSquadOrders); the target is the order's object, or null.
    virtual bool CanIssueOrder(const std::int32_t& commanderID, const KQVector3& targetPos,
                               VokSimController* targetController, std::int32_t orderType) = 0;
    // The commanding soldier's platoon holds its position / its fire (false without one).
    virtual bool IsHoldingPosition(const std::int32_t& commanderID) const = 0;
    virtual bool IsHoldingFire(const std::int32_t& commanderID) const = 0;
    // The order the commanding soldier's platoon carries out now (an order type of
    // SimSquadOrders), 0 for none or without a platoon: the squad box's state icon.
    virtual std::int32_t GetPlatoonState(const std::int32_t& commanderID) const {
        (void)commanderID;
        return 0;
    }
};
