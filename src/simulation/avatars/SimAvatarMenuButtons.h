// SimAvatarMenuButtons: the quick taps of the four action-menu buttons (team, equipment,
// inventory, view) for the player's soldier: a press and a release within 250 ms of game
// time gives the squad the order that what he aims at offers (team), changes the magazine
// (equipment), selects the next item (inventory) or toggles night vision (view). Holding a
// button longer is what opens its menu on the HUD; the menus are not drawn yet, so a longer
// hold does nothing.
#pragma once

#include <cstdint>

#include "frame/system/KQPlayerID.h"

class KQGameMessage;

class SimAvatarMenuButtons {
public:
    static constexpr std::uint32_t kHoldMs = 250;
    enum Menu : std::uint32_t { kTeam = 0, kEquipment = 1, kInventory = 2, kView = 3, kMenuCount = 4 };

    SimAvatarMenuButtons() = default;
    ~SimAvatarMenuButtons() { UnregisterHandlers(); }
    SimAvatarMenuButtons(const SimAvatarMenuButtons&) = delete;
    SimAvatarMenuButtons& operator=(const SimAvatarMenuButtons&) = delete;

    void RegisterHandlers();
    void UnregisterHandlers();

    // kMsgID_TeamActionMenu, kMsgID_EquipmentActionMenu, kMsgID_InventoryActionMenu and
    // kMsgID_ViewActionMenu: payload 0 the avatar (32-bit unsigned), payload 1 pressed; the
    // player is the sender's controller.
    void HandleMenuButton(KQGameMessage* msg);

    bool IsPressed(std::uint32_t player, Menu menu) const {
        return player < kMaxSplitScreenViews && menu < kMenuCount && mPressed[player][menu];
    }

private:
    bool mPressed[kMaxSplitScreenViews][kMenuCount] = {};
    std::uint32_t mHoldDeadline[kMaxSplitScreenViews][kMenuCount] = {};
    bool mRegistered = false;
};
