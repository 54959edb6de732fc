// SimAvatarView: the simulation's answers to the UI manager's stick handling: the field
// of view of the soldier a stick steers, and its local player's look-inversion setting.
#pragma once

#include <cstdint>

#include "ui/IVokAvatarView.h"

class SimAvatarView : public IVokAvatarView {
public:
    float GetFieldOfView(std::uint32_t target) const override;
    std::uint8_t GetLookNotInverted(std::uint32_t target) const override;
};
