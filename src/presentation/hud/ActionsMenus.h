// ActionsMenus: each local player's four action menus (team, equipment, inventory, view),
// opened by holding their buttons and chosen from with the d-pad, with the quick tap of each
// button, the platoon's hold fire, the inventory menu's item models, the range read-out, and
// the squad box ("SQUAD", a SquadOrdersBox) kept up to date for each view: the order the
// player's reticule target offers as its title, the platoon's hold fire and each teammate's
// health, placed for the split-screen pane.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "presentation/hud/WeaponModelView.h"

class GunFile;
class IVokViewDrawer;
class ISimHuman;
class KQComponent;
class KQContainer;
class KQGameMessage;
class KQTextComponent;
class Platoon;
class SquadOrdersBox;
class VokActionMenuBox;

class ActionsMenus {
public:
    static constexpr std::uint32_t kMaxPanes = 4;
    static constexpr std::uint32_t kMaxPlayers = 4;
    static constexpr std::uint32_t kItemCount = 4;
    static constexpr std::uint32_t kNoMember = 0xFFFFFFFFu;
    static constexpr std::uint32_t kHoldTicks = 250;
    static constexpr std::int32_t kNoMenu = -1;
    static constexpr std::uint8_t kNoFireMode = 255;
    enum Menu : std::uint32_t { kTeam = 0, kEquipment = 1, kInventory = 2, kView = 3, kMenuCount = 4 };
    // The fire modes' places: full auto, burst, single shot.
    enum FireMode : std::uint32_t { kFullAuto = 0, kBurst = 1, kSingle = 2 };
    // The titles' strings: this id plus the order kind.
    static constexpr std::int32_t kOrderTitles = 0xE00498;

    ActionsMenus();
    ~ActionsMenus() { UnregisterHandlers(); }
    ActionsMenus(const ActionsMenus&) = delete;
    ActionsMenus& operator=(const ActionsMenus&) = delete;

    // Registers the buttons' handlers (once) and binds the root's "ACTIONS_MENU0".."3" with
    // their children and "SQUAD"; a layout without one of them shows nothing of it.
    void Initialize(KQContainer* root);
    void UnregisterHandlers();
    // Entering (true) or leaving the action phase: every menu closed; each pane's teammates
    // to be found again, the box on while entering outside a vehicle mission; placed for one
    // view.
    void Reset(bool entering, bool vehicleMission, std::uint32_t activePlayers);
    // Every player's menus closed (the letterbox came on).
    void CloseAll();
    // One view's update: the context order for the soldier, the squad box fed and drawn
    // while the pane's is on, a menu held past its deadline opened and filled, and the open
    // menu drawn. The platoon may be missing (then no teammates). reticuleY: the reticule
    // centre's height on the screen, 0 top to 1 bottom.
    void Update(const ISimHuman& soldier, std::uint32_t player, std::uint32_t pane, std::uint32_t numViews,
                const Platoon* platoon, const IVokViewDrawer* objects, float screenWidth, float screenHeight,
                float reticuleY = 0.5f);
    // The top left of the pane the next Update's squad box is placed in, in pixels of the
    // whole screen (the interface's models draw in them): the box's split-screen places are
    // the pane's own.
    void SetPaneOrigin(std::int32_t x, std::int32_t y) {
        mPaneX = x;
        mPaneY = y;
    }

    // The inventory menus' item models of every player whose inventory menu is open, each in
    // its rectangle beside its wedge (after the interface of the frame is drawn).
    void DrawMenuItems();
    // The range-finder's read-out in the player's view (viewport in screen pixels): drawn
    // always while a menu of his is open (the range a lock would take, at the menu's centre)
    // or while the display's range switch is on; otherwise only with the target range on
    // and a gun with the special sight in hand. targetRange below 0: nothing under the
    // reticule.
    void DrawRangeDisplay(std::uint32_t player, const KQViewportRect& viewport, const ISimHuman& soldier, float targetRange,
                          bool menuOpen, bool rangeSwitch) const;

    // kMsgID_TeamActionMenu .. kMsgID_ViewActionMenu: payload 0 the avatar (32-bit
    // unsigned), payload 1 pressed; the player is the sender's controller.
    void HandleMenuButton(KQGameMessage* msg);
    // kMsgID_ActionsMenuDirection: payload 0 the d-pad button, payload 1 pressed: a press
    // highlights the item of that direction, its release takes it.
    void HandleDirection(KQGameMessage* msg);
    // kMsgID_CloseActionsMenus: payload 0 the face button; the menu it belongs to closes
    // when it is the open one.
    void HandleCloseActionsMenus(KQGameMessage* msg);
    // kMsgID_ToggleHoldFire: payload 1 pressed (a press toggles).
    void HandleToggleHoldFire(KQGameMessage* msg);

    bool IsMenuShowing(std::uint32_t player) const;
    std::int32_t GetOpenMenu(std::uint32_t player) const { return player < kMaxPlayers ? mCurrentMenu[player] : kNoMenu; }
    bool IsPressed(std::uint32_t player, Menu menu) const {
        return player < kMaxPlayers && menu < kMenuCount && mPressed[player][menu];
    }
    bool IsItemDisabled(std::uint32_t player, std::uint32_t item) const {
        return player < kMaxPlayers && item < kItemCount && mItemDisabled[player][item];
    }
    const KQUnicodeString& GetItemLabel(std::uint32_t player, std::uint32_t item) const;
    std::uint8_t GetFireModeIndex(std::uint32_t player, FireMode mode) const {
        return player < kMaxPlayers && mode < 3 ? mFireModes[player][mode] : kNoFireMode;
    }

    std::int32_t GetContextOrder(std::uint32_t player) const { return player < kMaxPlayers ? mContextOrder[player] : 0; }
    bool IsSquadEnabled(std::uint32_t pane) const { return pane < kMaxPanes && mSquadEnabled[pane]; }
    std::uint32_t GetTeammate(std::uint32_t pane, std::uint32_t j) const {
        return pane < kMaxPanes && j < 3 ? mTeamIDs[pane][j] : kNoMember;
    }
    SquadOrdersBox* GetSquadBox() const { return mSquadBox; }
    VokActionMenuBox* GetMenuBox(std::uint32_t player) const { return player < kMaxPlayers ? mBound[player].box : nullptr; }

    // The status the box shows for a teammate: 4 none, 3 dead, 0 incapacitated, 1 wounded,
    // 2 healthy.
    static std::int32_t MemberStatus(const ISimHuman* mate);
    // The gun's selective-fire options in the menu's places (full auto, burst, single shot;
    // kNoFireMode where it has none; a later option of a kind wins).
    static void FindFireModes(const GunFile* gun, std::uint8_t modes[3]);
    // The range read-out: "---m" below 0, else the metres; and the range a lock shows
    // (the target's, or the locked one), kept within 6..999.
    static void RangeText(float range, char16_t* out, std::uint32_t size);
    static float ShownLockedRange(float targetRange, bool locked, float lockedRange);
    // The rectangle (640 x 480 pixels) of an inventory item's model for the view's pane:
    // one view, else the split screen's place for the pane.
    static KQViewportRect ModelRect(std::uint32_t item, std::uint32_t pane, std::uint32_t numViews);
    const WeaponModelView& GetModelView(std::uint32_t player, std::uint32_t item) const {
        return mModelViews[player % kMaxPlayers][item % kItemCount];
    }

private:
    struct Bound {
        VokActionMenuBox* box = nullptr;
        KQTextComponent* labels[kItemCount] = {};
        KQComponent* fireIcons[6] = {};
        KQComponent* orderIcons[4] = {};
        KQComponent* rangeBackground = nullptr;
        KQComponent* special[7] = {};
    };

    void RegisterHandlers();
    void ResetPlayer(std::uint32_t player);
    void ResetAll();
    void Open(const ISimHuman& soldier, std::uint32_t player, Menu menu, std::uint32_t pane, std::uint32_t numViews);
    void Layout(std::uint32_t player, Menu menu, std::uint32_t numViews, float screenHeight, float reticuleY);
    void ReleaseModels(std::uint32_t player);
    void DrawOpenMenu(std::uint32_t player, std::uint32_t pane, std::uint32_t numViews);
    void SetLabel(std::uint32_t player, std::uint32_t item, const char16_t* text);
    void SetDisabled(std::uint32_t player, std::uint32_t item, bool disabled);
    void SelectItem(std::uint32_t item, std::uint8_t player);
    // Closes the player's menus and gives his pad its game bindings back.
    void Close(std::uint8_t player);
    void UpdateSquadBox(const ISimHuman& soldier, std::uint32_t player, std::uint32_t pane, std::uint32_t numViews,
                        const Platoon* platoon, const IVokViewDrawer* objects);
    void RefreshTeammates(const ISimHuman& soldier, std::uint32_t pane, const Platoon* platoon);

    // Per player.
    std::int32_t mCurrentMenu[kMaxPlayers] = {};
    bool mPressed[kMaxPlayers][kMenuCount] = {};
    std::uint32_t mHoldDeadline[kMaxPlayers][kMenuCount] = {};
    bool mItemDisabled[kMaxPlayers][kItemCount] = {};
    KQUnicodeString mLabels[kMaxPlayers][kItemCount];
    std::uint8_t mFireModes[kMaxPlayers][3] = {};
    std::int32_t mContextOrder[kMaxPlayers] = {};
    std::uint32_t mAvatar[kMaxPlayers] = {};
    Bound mBound[kMaxPlayers];
    // The inventory menu's item models, one per item.
    WeaponModelView mModelViews[kMaxPlayers][kItemCount];
    bool mRegistered = false;
    // A vehicle mission has no menus; its view button toggles the night vision.
    bool mVehicleMission = false;

    // Per pane.
    SquadOrdersBox* mSquadBox = nullptr;
    std::int32_t mPaneX = 0, mPaneY = 0;
    bool mSquadEnabled[kMaxPanes] = {};
    bool mSquadRefresh[kMaxPanes] = {};
    std::uint32_t mTeamIDs[kMaxPanes][3] = {};
};
