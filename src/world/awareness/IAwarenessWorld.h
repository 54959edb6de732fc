// IAwarenessWorld: what the awareness and sound propagation code ask of the simulation around
// them: the list of objects, the clock, the ray cast, spotting ranges and the local listeners.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class IAwarenessUnit;

class IAwarenessWorld {
public:
    // The first object of the simulation's list, null when it is empty.
    virtual IAwarenessUnit* GetFirstAwarenessUnit() const = 0;
    virtual IAwarenessUnit* FindAwarenessUnit(std::int32_t gameObjectID) const = 0;
    // Main-clock seconds.
    virtual float GetTime() const = 0;
    // The action phase runs and the objects' updates are on.
    virtual bool IsActionRunning() const = 0;
    // True when a ray from `from` along the unit direction hits something within length,
    // leaving out the bodies of ignore and ignoreAlso (either may be null) and those whose
    // filter word shares a bit with excludeMask.
    virtual bool CastAwarenessRay(const KQVector3& from, const KQVector3& direction, float length,
                                  const IAwarenessUnit* ignore, const IAwarenessUnit* ignoreAlso,
                                  std::uint32_t excludeMask) const = 0;
    // How far a soldier spots, with or without night vision.
    virtual float GetSpottingDistance(bool nightVision) const = 0;
    // The debug modes in which nobody is noticed (every team), or the local players are not.
    virtual bool IsTeamShadowOn() const = 0;
    virtual bool IsShadowOn() const = 0;
    // The view positions of the local players' soldiers, in player order; answers how many
    // (at most max) were written.
    virtual std::int32_t GetListenerPositions(KQVector3* positions, std::int32_t max) const = 0;
    // The number of active local players.
    virtual std::int32_t GetActiveLocalPlayerCount() const = 0;

protected:
    ~IAwarenessWorld() = default;
};
