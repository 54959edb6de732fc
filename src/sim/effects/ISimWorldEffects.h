// ISimWorldEffects: the world effects that simulated objects start by number (a rain splash
// on a soldier's body and its kin) at a point, pointing along a direction; the effects
// manager (above the simulated objects) fills the slot. An empty slot starts none.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class ISimWorldEffects : public KQServiceSlot<ISimWorldEffects> {
public:
    // The splash of rain running off a soldier.
    static constexpr std::int32_t kEffect_RainSplash = 22;

    virtual ~ISimWorldEffects() = default;
    // World effect `effect` at a world position along a direction, with its two further
    // value groups (a colour and a scale, each four values).
    virtual void StartWorldEffect(std::int32_t effect, const KQVector3& position, const KQVector3& direction,
                                  const KQVector4& first, const KQVector4& second) = 0;
};
