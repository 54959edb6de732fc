// MPGameList: the game list "GAME_LIST": up to ten found games a page (system link or the
// online search's results), re-read every two seconds with the highlight kept on the same
// game, scrolled over a longer list, and the join of the highlighted game.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "presentation/shell/VokSceneContainer.h"
#include "screens/VokScreenDialogs.h"

// Declares a game list screen with a fixed set of row slots, where each slot pairs its display
// components with the index of the session it shows. An index of -1 stands for no session, both in
// the rows and in the selection. The selection is held twice, as a row and as a session index, so
// the two have to be changed together. The public getters hand out this state and check row and
// bar numbers first, giving -1 or null when a number is out of range.
class IKQGameInfoMgr;
class KQTextComponent;
class VokGameInfo;

class MPGameList : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 54;
    static constexpr std::int32_t kRows = 10;
    // Sizes both the ping bars and the rank boxes, so changing it alters both groups. PingBars
    // gives a count from 1 to 5, while GetPingBar takes an index from 0 to 4.
    static constexpr std::int32_t kBoxes = 5;
    static constexpr std::uint32_t kRefreshMs = 2000;
    // What a found game may show: other consoles send these, so they are cut for display.
    static constexpr std::uint16_t kMaxRowTextChars = 32;
    static constexpr std::int32_t kMaxShownPlayers = 16;
    // One day: 24 * 3600 = 86400 seconds.
    static constexpr std::int32_t kMaxShownSeconds = 24 * 3600;
    static constexpr std::int32_t kMaxShownPing = 10000;
    static constexpr std::int32_t kJoinDialogOpen = 1;

    ~MPGameList() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void UpdateRenderNode() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void UnregisterHandlers() override;
    void Show(bool visible) override;
    void OnAccept() override;
    void OnBack() override;
    // The empty override keeps the base class's delete handling from running on this screen.
    void OnDelete() override {}
    void OnXButton() override;

    void HandleResults(KQGameMessage* msg);
    void Refresh();

    // "SETUP" for 0, "h:mm" from an hour, else "mm:ss".
    static KQUnicodeString FormatTime(std::int32_t seconds);
    // The bars (1-5) and their colour id for a ping in milliseconds.
    static void PingBars(std::int32_t ping, std::int32_t& bars, std::int32_t& colorID);

    // A row outside 0 to 9 gives -1, the same value as a row without a session, so a caller cannot
    // tell the two apart.
    std::int32_t GetRowSession(std::int32_t row) const { return row >= 0 && row < kRows ? mRowSessions[row] : -1; }
    std::int32_t GetSelectedRow() const { return mSelectedRow; }
    std::int32_t GetSelectedSession() const { return mSelectedSession; }
    bool IsSearching() const { return mSearching; }
    std::int32_t GetJoinDialogState() const { return mJoinDialog.Get(); }
    KQTextComponent* GetNameText(std::int32_t row) const { return row >= 0 && row < kRows ? mEntry[row].mName : nullptr; }
    KQTextComponent* GetPlayersText(std::int32_t row) const { return row >= 0 && row < kRows ? mEntry[row].mPlayers : nullptr; }
    KQTextComponent* GetTimeText(std::int32_t row) const { return row >= 0 && row < kRows ? mEntry[row].mTime : nullptr; }
    KQTextComponent* GetModeText(std::int32_t row) const { return row >= 0 && row < kRows ? mEntry[row].mMode : nullptr; }
    KQComponent* GetPingGroup(std::int32_t row) const { return row >= 0 && row < kRows ? mEntry[row].mPing : nullptr; }
    KQComponent* GetRankGroup(std::int32_t row) const { return row >= 0 && row < kRows ? mEntry[row].mRank : nullptr; }
    // Null can mean an index out of range or a bar that was never set, so the result needs a check
    // either way.
    KQComponent* GetPingBar(std::int32_t row, std::int32_t bar) const {
        return row >= 0 && row < kRows && bar >= 0 && bar < kBoxes ? mEntry[row].mPingBars[bar] : nullptr;
    }
    KQComponent* GetPrev() const { return mPrev; }
    KQComponent* GetNext() const { return mNext; }

private:
    // Every pointer starts null and the session starts at -1, so an untouched row reads as empty.
    struct Row {
        KQContainer* mPing = nullptr;
        KQComponent* mPingBars[kBoxes] = {};
        KQTextComponent* mName = nullptr;
        KQTextComponent* mPlayers = nullptr;
        KQTextComponent* mTime = nullptr;
        KQTextComponent* mType = nullptr;
        KQTextComponent* mMode = nullptr;
        KQContainer* mRank = nullptr;
        KQComponent* mRankBoxes[kBoxes] = {};
        KQComponent* mBackground = nullptr;
        std::int32_t mColorID = 0;
        std::int32_t mSessionIdx = -1;
    };

    void ClearRow(std::int32_t row);
    void HighlightRow(std::int32_t row, bool on);
    void FillRow(std::int32_t row, std::int32_t session, const VokGameInfo& info);
    void Window();
    void FillFrom(std::int32_t first);
    bool IsValid(std::int32_t session) const;
    bool AnyValidBefore(std::int32_t session) const;
    bool AnyValidAfter(std::int32_t session) const;
    void OpenSearchDialog(std::uint32_t textID);
    void StartJoining();
    void MoveSelection(std::int32_t key);
    bool OnlineMode() const;
    static std::uint32_t Now();

    KQContainer* mMainArea = nullptr;
    KQComponent* mPrev = nullptr;
    KQComponent* mNext = nullptr;
    Row mEntry[kRows];
    IKQGameInfoMgr* mGameInfoMgr = nullptr;
    // All ten values are spelled out because a shorter list would leave the remaining entries at
    // 0, which reads as a session index and not as none. Raising kRows means adding a -1 here for
    // every new row.
    std::int32_t mRowSessions[kRows] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t mSelectedRow = -1;
    // Stored beside the row because a row number alone could not follow a game that moves to
    // another row after a re-read.
    std::int32_t mSelectedSession = -1;
    std::int32_t mValidCount = 0;
    bool mSearching = false;
    std::uint32_t mLastRefresh = 0;
    screens::DialogMode mJoinDialog;
};
