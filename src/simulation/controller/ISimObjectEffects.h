// ISimObjectEffects: what a simulated object asks of the visual effects: the lighting of its
// actor at its shadow level (the visibility factor the awareness reads; the effects also give
// the actor the lights that reach it), and, as its shadowing is reset, the end of the muzzle
// flashes and the node effects it started. The effects manager, above the simulation, fills
// the slot; without it the lighting has the sun alone and nothing is running to stop.
#pragma once

#include "frame/manager/KQServiceSlot.h"

class IActor;
class IKQNode;

class ISimObjectEffects : public KQServiceSlot<ISimObjectEffects> {
public:
    virtual ~ISimObjectEffects() = default;

    // The visibility factor in [0, 1] of the actor at the shadow level.
    virtual float LightActor(IActor* actor, float shadowLevel) = 0;
    virtual void StopMuzzleFlashes(IKQNode* node) = 0;
    // The effects attached to the node tree end.
    virtual void RemoveNodeTreeEffects(IKQNode* node) = 0;
};
