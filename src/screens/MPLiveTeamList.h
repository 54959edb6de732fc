// MPLiveTeamList: the Live team screen "TEAM_LIST": the roster of the player's own team (kept
// current by the teams service's continuous update) or of a team a Live message names, in pages
// of ten, and for the own team the management functions by rank: recruit, remove, promote,
// demote, make General, friend request, leave or delete the team.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "online/teams/KQXboxTeam.h"
#include "platform/online/OnlineService.h"
#include "presentation/shell/VokSceneContainer.h"
#include "state/player/KQXbOnlineUserInfo.h"

class BarrelList;
class IKQXboxOnlineTeams;
class KQTextComponent;

class MPLiveTeamList : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 66;
    static constexpr std::uint32_t kRows = 10;
    static constexpr std::uint32_t kMaxFunctions = 6;
    // The widest gamertag, team name and tag a line or the title shows, in characters.
    static constexpr std::uint16_t kNameWidth = 15;
    static constexpr std::uint16_t kTagWidth = 5;

    enum Mode : std::int32_t { kModeRoster = 0, kModeFunctions = 1, kModeCandidates = 2 };
    enum Source : std::int32_t { kOwnTeam = 0, kMessageTeam = 1 };
    enum Function : std::int32_t {
        kNoFunction = -1,
        kMakeGeneral = 0,
        kPromote = 1,
        kDemote = 2,
        kRecruit = 3,
        kRemove = 4,
        kFriendRequest = 5,
        kDeleteTeam = 6,
        kLeaveTeam = 7,
    };
    // The kinds of kMsgID_ComposeLiveMessage this screen sends.
    static constexpr std::int32_t kComposeFriendRequest = 2;
    static constexpr std::int32_t kComposeRecruitment = 4;

    static constexpr std::uint32_t kDateSeparator = 0xE00055;
    static constexpr std::uint32_t kFetchingText = 0xE0047E;
    static constexpr std::uint32_t kFunctionsTitle = 0xE00479;
    static constexpr std::uint32_t kNoMembersText = 0xE004E5;
    static constexpr std::uint32_t kNoTeamText = 0xE004E7;
    static constexpr std::uint32_t kFriendsWaitText = 0xE004DD;
    static constexpr std::uint32_t kGeneralText = 0xE004CF;
    static constexpr std::uint32_t kCaptainText = 0xE004D0;
    static constexpr std::uint32_t kMemberText = 0xE004D1;
    static constexpr std::uint32_t kRecruitText = 0xE004D2;
    static constexpr std::uint32_t kRecruitJoinedText = 0xE004D3;
    static constexpr std::uint32_t kDeleteLabel = 0xE0047B;
    static constexpr std::uint32_t kLeaveLabel = 0xE0047A;
    static constexpr std::uint32_t kMottoLabel = 0xE0047C;
    static constexpr std::uint32_t kFunctionsLabel = 0xE0047D;
    static constexpr std::uint32_t kFriendRequestLabel = 0xE00444;
    static constexpr std::uint32_t kDeleteQuestion = 0xE004C9;
    static constexpr std::uint32_t kLeaveQuestion = 0xE004CA;
    static constexpr std::uint32_t kDeleteWaitText = 0xE004D5;
    static constexpr std::uint32_t kRemoveWaitText = 0xE004D8;
    static constexpr std::uint32_t kRemoveFailedText = 0xE004E3;

    // One team function: its list label, candidate title, question, wait and failure texts
    // (0 for none) and the rank mask of its candidates (0 for the friends list's).
    struct FunctionText {
        std::uint32_t label, title, question, wait, failure;
        std::int32_t mask;
    };
    static const FunctionText& TextsOf(std::int32_t function);

    struct Row {
        KQComponent* playerIcon = nullptr;
        KQComponent* generalIcon = nullptr;
        KQComponent* captainIcon = nullptr;
        KQTextComponent* name = nullptr;
        KQTextComponent* position = nullptr;
        KQTextComponent* joined = nullptr;
        KQComponent* row = nullptr;
        std::int32_t baseColor = 14;
        bool filled = false;
    };

    ~MPLiveTeamList() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Initialize() override;
    void Finish() override;
    void Update() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void RegisterHandlers() override;
    void UnregisterHandlers() override;
    void Show(bool visible) override;
    void OnAccept() override;
    void OnBack() override;
    void OnDelete() override;
    void OnXButton() override;

    void HandleViewArbitraryTeam(KQGameMessage* msg);
    void HandleTeamFetched(KQGameMessage* msg);
    void HandleDeleteTeamComplete(KQGameMessage* msg);
    void HandleFriendsListUpdated(KQGameMessage* msg);
    void HandleMemberRequestComplete(KQGameMessage* msg);

    // Join time as the roster writes it: month, day and year, "%02d" each; empty for a time
    // outside the file-time range.
    static KQUnicodeString JoinDate(const plat::FileTime& joined);
    // A team's title as the roster and its message of the day show it: the name, the opening
    // text, the tag and the closing text, the name and tag cut to their widths.
    static KQUnicodeString TeamTitle(const KQXboxTeam& team);

    std::int32_t GetMode() const { return mMode; }
    std::int32_t GetFunction() const { return mFunction; }
    std::int32_t GetSource() const { return mSource; }
    std::int32_t GetHighlightRow() const { return mHighlightRow; }
    std::int32_t GetSelectedMember() const { return mSelectedMember; }
    std::int32_t GetRowMember(std::uint32_t row) const { return row < kRows ? mRowMember[row] : -1; }
    const Row& GetRow(std::uint32_t row) const { return mRows[row < kRows ? row : 0]; }
    std::uint32_t GetFunctionCount() const { return mFunctionIDs.Size(); }
    std::int32_t GetFunctionAt(std::uint32_t item) const {
        return item < mFunctionIDs.Size() ? static_cast<std::int32_t>(mFunctionIDs[item]) : static_cast<std::int32_t>(kNoFunction);
    }
    const KQArray<KQXboxTeamMember>& GetMembers() const { return mMembers; }
    bool IsPrevShown() const;
    bool IsNextShown() const;

private:
    IKQXboxOnlineTeams* Teams() const;
    const KQXboxTeam* OwnTeam() const;
    void StartFetch();
    void RebuildOwnTeam();
    void RebuildMessageTeam();
    bool BuildCandidates();
    void BuildOrder();
    void FillFromStart();
    void RefreshView();
    void FillRows();
    void ClearRow(Row& row);
    void FillRowFromMember(Row& row, const KQXboxTeamMember& member);
    void HighlightRow(Row& row, bool on);
    bool HasEarlierPage() const;
    bool HasLaterPage() const;
    std::int32_t OrderPosition(std::int32_t entry) const;
    void PageUp();
    void PageDown();
    void Scroll(bool up);
    void SetLegend();
    void Advance();
    void StepBack();
    void Leave();
    void BuildFunctionList();
    void ChooseFunction();
    void AcceptCandidate();
    void Confirmed();
    void TakeOutOfView();
    void SendCompose(std::int32_t kind, const plat::XUID& user, const KQUnicodeString& gamertag, bool withTeam);
    KQUnicodeString SelectedName() const;
    KQUnicodeString OwnGamertag() const;
    void ShowInfo(const KQUnicodeString& text);
    void ShowWait(const KQUnicodeString& text);
    void CloseWait();

    KQContainer* mMemberListBox = nullptr;
    KQComponent* mTitles1 = nullptr;
    KQComponent* mTitles2 = nullptr;
    KQComponent* mPrevArrow = nullptr;
    KQComponent* mNextArrow = nullptr;
    BarrelList* mFunctionList = nullptr;
    KQArray<std::int16_t> mFunctionIDs;
    std::int32_t mFunction = kNoFunction;
    Row mRows[kRows];
    KQArray<KQXbOnlineUserInfo> mFriends;
    KQArray<KQXboxTeamMember> mMembers;
    KQArray<std::int32_t> mOrder;
    std::int32_t mRowMember[kRows] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t mHighlightRow = -1;
    std::int32_t mSelectedMember = -1;
    std::int32_t mMode = kModeRoster;
    std::int32_t mPort = -1;
    KQUnicodeString mTitle;
    bool mRefreshPending = false;
    bool mWaitingForTeam = false;
    bool mWaitingForFriends = false;
    bool mLocalPlayerIsGeneral = false;
    bool mLocalPlayerIsCaptain = false;
    plat::XUID mArbitraryTeamXUID{};
    std::int32_t mSource = kOwnTeam;
};
