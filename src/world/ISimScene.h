// ISimScene: the static collision scene as the world model's lower parts see it. The
// navigation mesh's construction asks it for floor heights; the scene implements it.
#pragma once

#include "core/math/KQVector.h"

class ISimScene {
public:
    virtual ~ISimScene() = default;

    // The height of the first ground straight below the point; false when there is none.
    // includeExtraGround: also stop on the map's extra ground (its vehicle-only surfaces).
    virtual bool FindHeight(const KQVector3& point, float* height, bool includeExtraGround) const = 0;
};
