// IKQUISounds: the interface's sounds, played by index (0 press A, 5 press B, 6 error,
// 7 pop-up, 9 notification, 10 menu item select, 11 pass-code entry) and the alternating
// pair of the menus. The sound manager fills the slot; without it nothing plays.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class IKQUISounds : public KQServiceSlot<IKQUISounds> {
public:
    static constexpr std::uint32_t kSound_PressA = 0;
    static constexpr std::uint32_t kSound_PressB = 5;
    static constexpr std::uint32_t kSound_Error = 6;
    static constexpr std::uint32_t kSound_PopUp = 7;
    static constexpr std::uint32_t kSound_Notification = 9;
    static constexpr std::uint32_t kSound_MenuItemSelect = 10;
    static constexpr std::uint32_t kSound_PassCode = 11;

    virtual ~IKQUISounds() = default;

    virtual void PlayUISound(std::uint32_t soundId) = 0;
    // Interface sound 46 or 47 in turn, at volume 0.7; the name and volume are not used.
    virtual void PlayAlternatingSound(const char* name, float volume, bool flag) = 0;
};
