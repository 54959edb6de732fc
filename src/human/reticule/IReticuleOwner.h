// IReticuleOwner: what a reticule reads of the soldier that owns it each frame: the
// soldier's current state (movement flags, wounds), its stance and its turning rate.
#pragma once

#include <cstdint>

class SimHumanState;

class IReticuleOwner {
public:
    virtual const SimHumanState& GetReticuleState() const = 0;
    // 0 upright, 1 crouched, 2 prone (3, riding, counts as upright).
    virtual std::uint32_t GetReticuleStance() const = 0;
    // Radians per second, of the last update.
    virtual float GetReticuleTurnRate() const = 0;

protected:
    ~IReticuleOwner() = default;
};
