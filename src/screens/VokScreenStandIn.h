// VokScreenStandIn: a screen of the table whose own class is not built yet: a plain screen
// base under its code, so that a resource file holding every screen loads and opens them.
#pragma once

#include <cstdint>

#include "presentation/shell/VokSceneContainer.h"

class VokScreenStandIn : public VokSceneContainer {
public:
    explicit VokScreenStandIn(std::uint8_t code) : mCode(code) {}
    std::uint8_t GetUIClassID() const override { return mCode; }

private:
    std::uint8_t mCode;
};

// The same for the two pop-up menus, which are containers and not screens.
class VokMenuStandIn : public KQContainer {
public:
    explicit VokMenuStandIn(std::uint8_t code) : mCode(code) {}
    std::uint8_t GetUIClassID() const override { return mCode; }

private:
    std::uint8_t mCode;
};
