// ISimDuePose: phantoms whose pose is brought up to date only when a ray may meet them (a
// living soldier's doll): the scene keeps those due a pose and asks them before each ray.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class ISimBodyOwner;

class ISimDuePose {
public:
    virtual ~ISimDuePose() = default;

    // Poses the phantoms now when a ray from `from` to `to`, leaving out the filter bits of
    // excludeMask and the bodies of ignore, could meet them where they are or where they
    // should be; true when it posed them (the scene then forgets them).
    virtual bool PoseForRay(const KQVector3& from, const KQVector3& to, std::uint32_t excludeMask,
                            const ISimBodyOwner* ignore) = 0;
    // The scene that held them is going: they are due no more.
    virtual void LeaveDueScene() = 0;
};
