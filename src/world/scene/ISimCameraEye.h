// ISimCameraEye: the current player's camera as the scene's visibility test needs it: the
// eye position. The player cameras implement it and install it in the scene.
#pragma once

#include "core/math/KQVector.h"

class ISimCameraEye {
public:
    virtual KQVector3 GetEyePosition() const = 0;

protected:
    ~ISimCameraEye() = default;
};
