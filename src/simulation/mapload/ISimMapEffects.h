// ISimMapEffects: the visual effects of a map as a map loads: the special-effect file that
// the map's environment names, which the effects manager (above the simulation) takes once
// the data manager has read it. An empty slot takes nothing.
#pragma once

#include "frame/manager/KQServiceSlot.h"

class SpecialEffectsFile;

class ISimMapEffects : public KQServiceSlot<ISimMapEffects> {
public:
    virtual ~ISimMapEffects() = default;
    // The map's effect definitions, which the data manager keeps until the next map.
    virtual void TakeMapEffects(const SpecialEffectsFile& effects) = 0;
};
