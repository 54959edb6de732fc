// ShellMenu: "SHELL_MENU_NEW", the pop-up menu START opens over the menu screens and the
// reports for the player who pressed it: quit (or leave the session), the online list of a
// signed-in player, the server list of a host, sign-out and the host's team and server locks.
#pragma once

#include <cstdint>

#include "ui/component/KQContainer.h"

class BarrelList;

// One object is shown and hidden many times: showing resets the question and the list, hiding
// resets the controlling player, and the handlers and mMainBox last throughout.
class ShellMenu : public KQContainer {
public:
    static constexpr std::uint8_t kUIClassID = 35;
    // The capacity of mItemIDs; the longest list built here, the online one, has five items.
    static constexpr std::int32_t kMaxItems = 12;
    // The level decides what Back does: kMainList closes the menu, the others return to it.
    enum ListLevel : std::int32_t { kMainList = 0, kOnlineList = 1, kServerList = 2 };
    // What a YES will carry out; Ask sets the value and Answer uses it up.
    enum DialogMode : std::int32_t {
        kNoQuestion = 0,
        kQuitAfterMission = 1,
        kSignOut = 2,
        kQuitFromShell = 3,
        kHostLeaves = 5,
        kClientLeaves = 6,
    };
    // The items, known by their string ids.
    static constexpr std::uint32_t kQuitItem = 0xE00406, kOnlineItem = 0xE00407, kServerItem = 0xE00408,
                                   kOfflineItem = 0xE00409;
    static constexpr std::uint32_t kServerItems[] = {0xE0040A, 0xE0040B};
    // The lock and unlock items share one row of the server list, chosen by the server-locked
    // flag.
    static constexpr std::uint32_t kServerLockItem = 0xE0040C, kServerUnlockItem = 0xE0040D, kServerBackItem = 0xE0040E;
    static constexpr std::uint32_t kOnlineItems[] = {0xE00410, 0xE00411, 0xE00412};
    // These two share the fourth row of the online list, chosen by the player's online flag.
    static constexpr std::uint32_t kAppearOfflineItem = 0xE00413, kAppearOnlineItem = 0xE00414,
                                   kOnlineBackItem = 0xE00415;
    // The questions.
    static constexpr std::uint32_t kSignOutText = 0xE00310, kHostLeavesText = 0xE000ED, kClientLeavesText = 0xE000EC,
                                   kQuitText = 0xE000E8, kCampaignWonQuitText = 0xE0023C;

    ShellMenu() = default;
    ~ShellMenu() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Initialize() override;
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void RegisterHandlers() override;
    void UnregisterHandlers() override;
    void Show(bool visible) override;
    bool Load(std::istream& in) override;

    void HandleLogoffComplete(KQGameMessage* msg);
    void HandleLockTeamsAssign(KQGameMessage* msg);
    void HandleServerLockAssign(KQGameMessage* msg);
    void HandleControllingPlayer(KQGameMessage* msg);

    std::int32_t GetListLevel() const { return mListLevel; }
    std::int32_t GetDialogMode() const { return mDialogMode; }
    std::int32_t GetControllingPlayer() const { return mControllingPlayer; }
    std::int32_t GetItemCount() const { return mItemCount; }
    // Gives 0 for an index outside the current list, which no item uses as its id.
    std::uint32_t GetItem(std::int32_t i) const { return i >= 0 && i < mItemCount ? mItemIDs[i] : 0; }

private:
    void BuildMainList();
    void BuildOnlineList(std::int32_t selected = 0);
    void BuildServerList();
    void SetItems(const std::uint32_t* ids, std::int32_t count, std::int32_t level, std::int32_t selected);
    void UpdateLockTeams();
    // The player is the sender of the press and matters only to the appear-online toggle.
    void SelectItem(std::uint32_t id, std::uint8_t player);
    void AskQuit();
    void Ask(std::int32_t mode, std::uint32_t textID);
    void Answer();
    void QuitToMain();
    void SignOut();
    void LockTeams();
    void LockServer();
    void LeaveSession();

    // Looked up by name in Finish and not deleted here; it may be null.
    BarrelList* mMainBox = nullptr;
    // Only the first mItemCount entries are valid, in the order of the box's rows.
    std::uint32_t mItemIDs[kMaxItems] = {};
    std::int32_t mItemCount = 0;
    std::int32_t mListLevel = kMainList;
    std::int32_t mDialogMode = kNoQuestion;
    // -1 lets every player's messages through; otherwise an index below kMaxSplitScreenViews.
    std::int32_t mControllingPlayer = -1;
};
