// ISimImpactEffects: the visual effects the simulation's damage messages start on every
// console (a bullet's impact on the world). The effects manager, above the simulation,
// fills the slot; an empty slot shows nothing.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class ISimImpactEffects : public KQServiceSlot<ISimImpactEffects> {
public:
    virtual ~ISimImpactEffects() = default;
    // The impact at the point with the unit normal; flags as the shot packed them.
    virtual void CreateImpactEffect(const KQVector3& point, const KQVector3& normal, std::uint16_t impactFlags) = 0;
};
