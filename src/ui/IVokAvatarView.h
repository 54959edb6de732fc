// IVokAvatarView: what the UI manager's handling of the avatar's sticks asks of the game
// about the soldier a stick steers: the field of view it looks through (turning slows with
// the zoom) and whether its player's look stick is inverted. The simulation answers it;
// without an installed view the soldier looks through the default view, not inverted.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class IVokAvatarView : public KQServiceSlot<IVokAvatarView> {
public:
    static constexpr float kDefaultFieldOfView = 1.5707964f;  // pi / 2

    virtual ~IVokAvatarView() = default;

    // The target's current field of view in radians; kDefaultFieldOfView for an object
    // without one.
    virtual float GetFieldOfView(std::uint32_t target) const = 0;
    // The look-not-inverted byte of the local player whose avatar the target is (0: the
    // look stick is negated); 1 when no local player has it.
    virtual std::uint8_t GetLookNotInverted(std::uint32_t target) const = 0;
};
