// SimAvatarMenuButtons: the four action-menu buttons (team, equipment, inventory, view) of
// the player's soldier: a quick tap (released within 250 ms of game time) gives the squad the
// order that what he aims at offers (team), changes the magazine (equipment), selects the
// next item (inventory) or toggles night vision (view). Holding the team or the inventory
// button longer opens its menu: the pad switches to the menu's bindings and a d-pad direction
// takes an item: the team menu's squad orders (right "Flank Right", up "Suppress", left
// "Flank Left", down "Hold Position", each offered only while the platoon can take it), or
// the first four inventory slots (right slot 3, up 0, left 1, down 2); its own face button
// closes it. The hold-fire button toggles the platoon's hold fire. The menus are not drawn
// yet, and the equipment and view buttons open nothing.
#pragma once

#include <cstdint>

#include "frame/system/KQPlayerID.h"

class KQGameMessage;

class SimAvatarMenuButtons {
public:
    static constexpr std::uint32_t kHoldMs = 250;
    enum Menu : std::uint32_t { kTeam = 0, kEquipment = 1, kInventory = 2, kView = 3, kMenuCount = 4 };
    static constexpr std::int32_t kNoMenu = -1;
    static constexpr std::uint32_t kItemCount = 4;

    SimAvatarMenuButtons() = default;
    ~SimAvatarMenuButtons() { UnregisterHandlers(); }
    SimAvatarMenuButtons(const SimAvatarMenuButtons&) = delete;
    SimAvatarMenuButtons& operator=(const SimAvatarMenuButtons&) = delete;

    void RegisterHandlers();
    void UnregisterHandlers();

    // Each frame: a menu whose button has been held past its deadline opens (one per
    // player, while none of his is open).
    void Update();

    // kMsgID_TeamActionMenu, kMsgID_EquipmentActionMenu, kMsgID_InventoryActionMenu and
    // kMsgID_ViewActionMenu: payload 0 the avatar (32-bit unsigned), payload 1 pressed; the
    // player is the sender's controller.
    void HandleMenuButton(KQGameMessage* msg);
    // kMsgID_ActionsMenuDirection: payload 0 the d-pad button (32-bit), payload 1 pressed; a
    // release takes the item of that direction.
    void HandleDirection(KQGameMessage* msg);
    // kMsgID_CloseActionsMenus: payload 0 the face button (32-bit); the menu it belongs to
    // closes when it is the open one.
    void HandleCloseActionsMenus(KQGameMessage* msg);
    // kMsgID_ToggleHoldFire: payload 0 the avatar (32-bit unsigned), payload 1 pressed (a
    // press toggles); the soldier is the sender's player's avatar.
    void HandleToggleHoldFire(KQGameMessage* msg);

    bool IsPressed(std::uint32_t player, Menu menu) const {
        return player < kMaxSplitScreenViews && menu < kMenuCount && mPressed[player][menu];
    }
    // The player's open menu, kNoMenu when none.
    std::int32_t GetOpenMenu(std::uint32_t player) const {
        return player < kMaxSplitScreenViews ? mOpenMenu[player] : kNoMenu;
    }
    bool IsItemDisabled(std::uint32_t player, std::uint32_t item) const {
        return player < kMaxSplitScreenViews && item < kItemCount && mItemDisabled[player][item];
    }

private:
    void Open(std::uint8_t player, Menu menu);
    // Closes the player's menus and gives his pad its game bindings back.
    void Close(std::uint8_t player);
    void ChooseItem(std::uint8_t player, std::uint32_t item);

    bool mPressed[kMaxSplitScreenViews][kMenuCount] = {};
    std::uint32_t mHoldDeadline[kMaxSplitScreenViews][kMenuCount] = {};
    std::int32_t mOpenMenu[kMaxSplitScreenViews] = {kNoMenu, kNoMenu, kNoMenu, kNoMenu};
    // The soldier whose button was pressed: the open menu's items are his.
    std::uint32_t mAvatar[kMaxSplitScreenViews] = {};
    bool mItemDisabled[kMaxSplitScreenViews][kItemCount] = {};
    bool mRegistered = false;
};
