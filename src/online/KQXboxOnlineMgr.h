// KQXboxOnlineMgr: the Live manager, the game manager's last child: it starts the Live client,
// pumps every Live task once a frame, follows the game state for the hosted session and owns the
// statistics, teams, message and competition components. One instance; Create makes it and
// installs it behind IKQXboxOnlineMgr::Get.
#pragma once

#include <cstdint>

#include "frame/manager/KQManager.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/KQXboxCompetitionMgr.h"
#include "online/components/KQXboxMessageMgr.h"
#include "online/components/KQXboxOnlineStats.h"
#include "online/components/KQXboxOnlineTeams.h"
#include "online/components/KQXbOnlineMuteListMgr.h"
#include "online/tasks/KQXboxOnlineTaskMgr.h"
#include "platform/online/OnlineLogon.h"
#include "state/records/VokGameInfo.h"

class KQGameMessage;
class ILiveEngine;
class ILiveFriendsList;
class ILivePlayersList;
struct UIXExitInfo;

inline constexpr std::uint16_t kClassID_KQXboxOnlineMgr = 149;

class KQXboxOnlineMgr : public IKQXboxOnlineMgr, public KQManager {
public:
    static constexpr std::uint32_t kInvalidUIXFeature = 4;
    static constexpr std::uint32_t kPlayersFeature = 0;
    static constexpr std::uint32_t kFriendsFeature = 1;
    static constexpr std::uint32_t kLogonFeature = 3;
    static constexpr std::uint8_t kMaxSplitScreenViews = 4;
    // Session update modes: at once, at most every 60 s, up to date.
    static constexpr std::uint32_t kSessionUpdate_Now = 0;
    static constexpr std::uint32_t kSessionUpdate_Throttled = 1;
    static constexpr std::uint32_t kSessionUpdate_UpToDate = 2;
    static constexpr float kPresenceInterval = 2.0f;
    // The allocation categories of the performance counters around the client's start-up.
    static constexpr std::int32_t kAllocation_Online = 89;
    static constexpr std::int32_t kAllocation_Default = 26;

    // The existing manager, or a new one installed behind IKQXboxOnlineMgr::Get.
    static KQXboxOnlineMgr* Create();
    static KQXboxOnlineMgr* Get() { return IKQXboxOnlineMgr::InstalledAs<KQXboxOnlineMgr>(); }
    ~KQXboxOnlineMgr() override;

    // --- KQManager
    // The managers' start-up, then the Live client's: without a service the manager runs on
    // without Live and still answers 0.
    std::int32_t Initialize() override;
    KQXboxOnlineMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override;
    std::int32_t RegisterMessageClasses() override { return 0; }
    const char* GetName() const override { return "XboxOnline"; }
    std::uint16_t GetClassID() const override { return kClassID_KQXboxOnlineMgr; }
    // Presence, the tasks, a pending log-off, one session operation, the friends list, then
    // the components, in that order.
    void Update() override;
    void Reset() override;
    void Shutdown() override;

    // --- IKQXboxOnlineMgr
    // The mute lists' answers (false, nothing, before the Live client started).
    bool IsPlayerMuted(std::uint32_t controller, const plat::XUID& user) const override {
        return mOnlineMuteListMgr && mOnlineMuteListMgr->IsMuted(controller, user);
    }
    void UpdatePlayerMute(std::uint32_t controller, std::uint8_t playerID) override {
        if (mOnlineMuteListMgr) mOnlineMuteListMgr->UpdatePlayerMute(controller, playerID);
    }
    bool IsLogoffPending() const override { return mLogoffPending; }
    bool IsOnline() const override { return mIsOnline; }
    void AddTask(plat::OnlineTaskHandle task, std::uint16_t taskID, bool persistent) override {
        mTaskMgr.AddTask(task, taskID, persistent);
    }
    void RemoveTask(plat::OnlineTaskHandle task) override { mTaskMgr.RemoveTask(task); }
    void DeactivateTask(plat::OnlineTaskHandle task) override { mTaskMgr.DeactivateTask(task); }
    bool GetServiceAddress(plat::Ipv4Address& address, std::uint32_t& serviceID) const override;
    // The Live pages' engine, its features enabled (once, by the UI manager that makes it).
    void SetUIX(void* engine) override;
    void SetUIXFeatureToStart(std::uint32_t feature, std::uint8_t controller, std::uint32_t param) override;
    void ClearUIXFeatureToStart() override;
    bool StartUIXFeature() override;
    std::uint8_t GetUIXController() const override;
    void LogOff() override;
    void SetFriendToJoin(const std::uint8_t* record) override;
    void SetGameInviteToJoin(const std::uint8_t* record) override;
    void ClearJoinTarget() override;
    // The players list of the players pages: a player who joined, and one who left.
    void AddUserToUIXPlayerList(KQPlayersListItem* item) override;
    void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem* item) override;
    // The voice engine lent to the pages around voice mail, and taken back.
    void GiveVoiceEngineToUIX(void* voiceEngine) override;
    void TakeVoiceEngineFromUIX() override;
    std::uint32_t GetUIXFeatureToStart() const override { return mUIXFeatureToStart; }
    std::uint32_t GetLogonFeatureParam() const override;
    // A development run's sign-in waiting for the Live pages counts as begun.
    bool IsLogonInProgress() const override { return mLogonIsInProgress || mDevelopmentLogonPending; }
    // Asks the service whether new content is offered (after a logon).
    void CheckForNewContent() override;
    // Hands the console to the content downloader, with the logon of the controller that
    // signed in through the Live pages; returns when the launch fails.
    void LaunchDownloader(std::uint8_t controller) override;
    // The downloader's launch data: "10ld", 0xFFFFFFFF, then, with a logon, the controller
    // at byte 8 and the saved logon at bytes 16 to 531.
    static void BuildDownloaderLaunchData(std::uint8_t data[3072], const std::uint8_t* logon, std::uint8_t controller);
    static constexpr const char* kDownloaderImage = "d:\\TavrinXboxDownloader.xbe";
    bool IsNewContentAvailable() const override { return mNewContentAvailable; }
    void ClearNewContentAvailable() override { mNewContentAvailable = false; }
    const std::uint8_t* GetJoinTarget() const override {
        return mHasGameInviteToJoin ? mGameInviteToJoin : mFriendToJoin;
    }
    bool IsAutoJoinGame() const override { return mAutoJoinGame; }
    bool IsJoinTargetInThisTitle() const override { return mJoinTargetInThisTitle; }
    bool HasGameInviteToJoin() const override { return mHasGameInviteToJoin; }
    // A development run that asked for the sign-in page (--live-logon page) keeps the page.
    void SetSilentLogon(bool silent) override;
    // --- Friends, feedback and string verification.
    bool AcquireFriendsList(std::uint32_t controller) override;
    void ReleaseFriendsList() override;
    bool HasFriendsList() const override { return mUIXFriendsList != nullptr; }
    bool FriendsListIsReady() const override;
    std::uint32_t FriendsListGetSize() const override;
    bool FriendsListGetFriend(std::uint32_t index, KQXbOnlineUserInfo& user) const override;
    bool IsFriend(const KQXbOnlineUserInfo& user) const override;
    std::uint32_t GetPotentialRecruits(std::uint32_t controller, KQArray<KQXbOnlineUserInfo>& users) const override;
    bool SendFriendRequest(std::uint32_t controller, const plat::XUID& user, KQXboxMessage* message) override;
    bool AnswerFriendRequest(std::uint32_t controller, const plat::XUID& user, std::uint32_t answer) override;
    // At most one verification runs: a second while one runs is refused with a line.
    bool VerifyStrings(const KQArray<KQUnicodeString>& strings) override;
    bool VerifyString(const KQUnicodeString& text) override;
    // The platform feedback type of a feedback screen's kind (0-5; any other 20).
    static std::uint32_t FeedbackType(std::uint32_t what);
    static constexpr std::uint32_t kNumOfFeedbackOptions = 6;
    bool IsFriendRequestPending() const { return mFriendRequestMsg != nullptr; }
    bool IsStringVerifyPending() const { return mNumStringsToVerify != 0; }
    const KQArray<UserStatistic>* GetLeaderBoardEntries() const override { return &mStats.GetLeaderBoardEntries(); }
    bool IsStatDownloadInProgress() const override { return mStats.IsDownloadInProgress(); }
    IKQXboxOnlineTeams* Teams() override { return &mTeams; }
    // The team of the first signed-in port's player, from the teams' cache.
    bool GetCurrentTeamID(std::uint8_t teamID[8]) const override;
    IKQXboxMessageMgr* Messages() override { return &mMessageMgr; }
    IKQXboxCompetitionMgr* Competitions() override { return &mCompetitionMgr; }

    // --- For the components and the tests.
    const KQXboxOnlineTaskMgr& GetTaskMgr() const { return mTaskMgr; }
    KQXboxOnlineStats& GetStats() { return mStats; }
    KQXbOnlineMuteListMgr* GetMuteListMgr() { return mOnlineMuteListMgr; }
    plat::OnlineTaskHandle GetGameSessionTask() const { return mGameSessionTask; }
    void SetGameSessionTask(plat::OnlineTaskHandle task) { mGameSessionTask = task; }
    bool IsStartSessionPending() const { return mStartSessionPending; }
    bool IsUpdateSessionPending() const { return mUpdateSessionPending; }
    bool IsRemoveSessionPending() const { return mRemoveSessionPending; }
    std::uint32_t GetSessionUpdateMode() const { return mSessionUpdateMode; }
    bool IsPresenceUpdateForced() const { return mForcePresenceUpdate; }
    const std::uint32_t* GetLogonServiceIDs() const { return mLogonServiceIDs; }
    // Marks a local user logged on or not (the logon sets it).
    void SetOnline(bool online) { mIsOnline = online; }
    void SetUpdateSessionPending(bool pending) { mUpdateSessionPending = pending; }
    bool IsSessionRegistered() const { return mSessionRegistered; }
    void SetSessionRegistered(bool registered) { mSessionRegistered = registered; }
    std::uint32_t GetQosListenFlags() const { return mQosListenFlags; }
    const std::uint8_t* GetQosData() const { return mQosData; }
    // The probe data of a hosted game's name: "A" to "S" and a zero, the name's first 19
    // characters over them.
    static void FillQosData(const char* name, std::uint8_t data[20]);
    static constexpr float kSessionUpdateInterval = 60.0f;

private:
    KQXboxOnlineMgr();
    // The --live-logon of a development run, started once the Live pages exist.
    void StartDevelopmentLogon();

    void HandleStatusUpdate(KQGameMessage* msg);
    void HandleGameStateChange(KQGameMessage* msg);
    void HandleTaskShutdown(KQGameMessage* msg);
    void HandleUpdateSessionStatus(KQGameMessage* msg);
    void HandleSendPlayerFeedback(KQGameMessage* msg);
    void HandlePlayersListUpdated(KQGameMessage* msg);
    void HandleUIXInput(KQGameMessage* msg);
    void HandleTeamMembershipComplete(KQGameMessage* msg);
    void HandleLogonComplete(KQGameMessage* msg);
    void FriendRequestComplete(plat::OnlineTaskHandle task, std::int32_t status);
    void StringVerifyComplete(plat::OnlineTaskHandle task, std::int32_t status);
    // Refreshes the held friends list; 1186 when it changed.
    void UpdateFriendsList();
    ILiveFriendsList* FriendsList() const { return static_cast<ILiveFriendsList*>(mUIXFriendsList); }
    void NewContentCheckComplete(std::int32_t status);
    bool StartLogonFeature(std::uint32_t param);
    bool StartPlayersFeature(std::uint8_t controller);
    bool StartFriendsFeature(std::uint8_t controller);
    void HandleFriendsExit(const UIXExitInfo& exitInfo);
    // The controller bits (6 and 7) of the controller's local player id.
    static std::uint32_t LocalPlayerController(std::uint8_t controller);
    ILivePlayersList* PlayersList() const { return static_cast<ILivePlayersList*>(mUIXPlayersList); }
    void HandleLogonExit(const UIXExitInfo& exitInfo);
    ILiveEngine* Engine() const { return static_cast<ILiveEngine*>(mUIXEngine); }
    void UpdateUserStateWithService();
    // The hosted game's match session: at most one of these a frame, in this priority.
    void StartGameSessionOnService();
    void UpdateGameSessionOnService();
    void RemoveMatchFromService();
    // The status of the create (task 7) and of the delete (task 20).
    void MatchSessionCreate(plat::OnlineTaskHandle task, std::int32_t status);
    void MatchSessionDeleteComplete(plat::OnlineTaskHandle task, std::int32_t status);
    // The hosted game's attributes as the service takes them (count in `count`).
    const plat::OnlineSessionAttribute* SessionAttributes(std::uint32_t& count);

    std::uint32_t mLogonServiceIDs[8] = {6, 9, 8, 4, 7, 19, 20, 13};
    KQXboxOnlineTaskMgr mTaskMgr;
    plat::OnlineTaskHandle mGameSessionTask = nullptr;
    const VokSessionAttribute* mSessionAttributes = nullptr;
    plat::OnlineSessionAttribute mWireAttributes[kGameInfoSessionAttributeCount] = {};
    bool mStartSessionPending = false;
    bool mUpdateSessionPending = false;
    bool mRemoveSessionPending = false;
    float mLastSessionUpdateTime = 0.0f;
    std::uint32_t mSessionUpdateMode = kSessionUpdate_UpToDate;
    bool mNewContentAvailable = false;
    bool mLogoffPending = false;
    bool mSessionRegistered = false;
    KQXbOnlineMuteListMgr* mOnlineMuteListMgr = nullptr;
    bool mForcePresenceUpdate = false;
    float mLastPresenceUpdateTime = 0.0f;
    std::uint32_t mQosListenFlags = 0;
    std::uint8_t mQosData[20] = {};
    void* mUIXEngine = nullptr;
    bool mUIXInputInProgress = false;
    bool mIsOnline = false;
    void* mUIXPlayersList = nullptr;
    void* mUIXFriendsList = nullptr;
    std::uint32_t mUIXFeatureToStart = kInvalidUIXFeature;
    std::uint8_t mUIXFeatureController = kMaxSplitScreenViews;
    std::uint32_t mUIXFeatureParam = 0;
    bool mDevelopmentLogonPending = false;
    std::uint8_t mFriendToJoin[kXbFriendRecordSize] = {};
    bool mJoinTargetInThisTitle = false;
    bool mAutoJoinGame = false;
    bool mHasGameInviteToJoin = false;
    std::uint8_t mGameInviteToJoin[kXbGameInviteRecordSize] = {};
    KQXboxMessage* mFriendRequestMsg = nullptr;
    std::uint8_t mNumStringsToVerify = 0;
    bool mSilentLogon = false;
    bool mLogonIsInProgress = false;
    // Destroyed in the reverse order: competitions, messages, teams, statistics, then the
    // tasks above them.
    KQXboxOnlineStats mStats;
    KQXboxOnlineTeams mTeams;
    KQXboxMessageMgr mMessageMgr;
    KQXboxCompetitionMgr mCompetitionMgr;
};
