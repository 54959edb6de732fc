// IAnimatedTextureEffect: what a model's users may change of the animated texture of a
// mesh's material (its scroll speed and frame period).
#pragma once

#include "core/math/KQVector.h"

class IAnimatedTextureEffect {
public:
    virtual void SetScrollSpeed(const KQVector2& speed) = 0;
    virtual const KQVector2* GetScrollSpeed() const = 0;
    virtual void SetFramePeriod(float period) = 0;
    virtual float GetFramePeriod() const = 0;
    virtual bool IsFrameAnimated() const = 0;

protected:
    ~IAnimatedTextureEffect() = default;
};
