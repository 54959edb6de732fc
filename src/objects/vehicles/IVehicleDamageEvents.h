// IVehicleDamageEvents: what a vehicle's damage asks of the visual effects and the AI above
// it: a bullet hole where a round struck, a world effect on the wreck, and the soldier who
// destroyed the vehicle told of it. The effects and AI managers, above the vehicles, fill
// the slot; without it a hit leaves no mark and no AI hears of a kill.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class IKQNode;

class IVehicleDamageEvents : public KQServiceSlot<IVehicleDamageEvents> {
public:
    static constexpr std::int32_t kEffect_BurningWreck = 10;
    static constexpr int kNumEffectValues = 7;

    virtual ~IVehicleDamageEvents() = default;

    // surface: the prop index << 8 | the id of the vehicle's room. node: the node the hole
    // moves with (null: none); decal false leaves no decal.
    virtual void AddBulletHole(const KQVector3& point, const KQVector3& normal, std::uint16_t surface, IKQNode* node,
                               bool decal) = 0;
    // World effect `effect` at the offset from the node (the world without one), pointing
    // along direction, with the effect's seven further values.
    virtual void StartEffect(std::int32_t effect, const KQVector3& offset, const KQVector3& direction, IKQNode* node,
                             const float (&values)[kNumEffectValues]) = 0;
    // The soldier's AI hands the vehicle he destroyed to his fire team.
    virtual void NotifyVehicleDestroyed(std::uint32_t soldierID, std::uint32_t vehicleID) = 0;
};
