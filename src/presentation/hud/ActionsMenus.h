// ActionsMenus: each local player's action-menu side of the HUD. Here, the squad box ("SQUAD",
// a SquadOrdersBox) kept up to date for each view: the order the player's reticule target
// offers as its title, the platoon's hold fire and each teammate's health, placed for the
// split-screen pane. (The menu buttons themselves are still SimAvatarMenuButtons'.)
#pragma once

#include <cstdint>

class IVokViewDrawer;
class ISimHuman;
class KQContainer;
class Platoon;
class SquadOrdersBox;

class ActionsMenus {
public:
    static constexpr std::uint32_t kMaxPanes = 4;
    static constexpr std::uint32_t kNoMember = 0xFFFFFFFFu;
    // The titles' strings: this id plus the order kind.
    static constexpr std::int32_t kOrderTitles = 0xE00498;

    // Binds the root's "SQUAD" (a layout without it shows no squad box).
    void Initialize(KQContainer* root);
    // Entering (true) or leaving the action phase: each pane's teammates to be found again,
    // the box on while entering outside a vehicle mission; placed for one view.
    void Reset(bool entering, bool vehicleMission, std::uint32_t activePlayers);
    // One view's update: the context order for the soldier and, while the pane's box is on,
    // the box fed and drawn. The platoon may be missing (then no teammates).
    void Update(const ISimHuman& soldier, std::uint32_t pane, std::uint32_t numViews, const Platoon* platoon,
                const IVokViewDrawer* objects, float screenWidth, float screenHeight);

    std::int32_t GetContextOrder(std::uint32_t pane) const { return pane < kMaxPanes ? mContextOrder[pane] : 0; }
    bool IsSquadEnabled(std::uint32_t pane) const { return pane < kMaxPanes && mSquadEnabled[pane]; }
    std::uint32_t GetTeammate(std::uint32_t pane, std::uint32_t j) const {
        return pane < kMaxPanes && j < 3 ? mTeamIDs[pane][j] : kNoMember;
    }
    SquadOrdersBox* GetSquadBox() const { return mSquadBox; }

    // The status the box shows for a teammate: 4 none, 3 dead, 0 incapacitated, 1 wounded,
    // 2 healthy.
    static std::int32_t MemberStatus(const ISimHuman* mate);

private:
    void RefreshTeammates(const ISimHuman& soldier, std::uint32_t pane, const Platoon* platoon);

    SquadOrdersBox* mSquadBox = nullptr;
    std::int32_t mContextOrder[kMaxPanes] = {};
    bool mSquadEnabled[kMaxPanes] = {};
    bool mSquadRefresh[kMaxPanes] = {};
    std::uint32_t mTeamIDs[kMaxPanes][3] = {};
};
