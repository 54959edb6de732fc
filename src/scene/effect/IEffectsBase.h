// IEffectsBase: what every visual effect answers whatever its type: a byte-sized hold
// value, a flag, and the notice that the object it is attached to goes away (through
// IKQAttachedEffect, the way placed objects reach their attached effects).
#pragma once

#include <cstdint>

#include "scene/objects/IKQAttachedEffect.h"

class IEffectsBase : public IKQAttachedEffect {
public:
    virtual void SetValue(std::uint8_t value) = 0;
    virtual float GetValue() const = 0;
    virtual bool GetFlag() const = 0;
    virtual void SetFlag(bool flag) = 0;

protected:
    ~IEffectsBase() = default;
};
