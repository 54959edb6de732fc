#include "online/KQXboxOnlineMgr.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/perf/TavPerfCounters.h"
#include "frame/startup/VokHostOptions.h"
#include "online/tasks/KQXbOnlineTaskIDs.h"
#include "platform/online/LiveEngine.h"
#include "platform/online/OnlineLogon.h"
#include "platform/kernel/KernelSockets.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokStateMgr.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

// The Live client's lines go to channel 0 while the manager lives.
void LogOnChannel0(const char* line) { KQChannelLine(0, line); }

void SetAllocationCategory(std::int32_t category) {
    if (TavPerfCounters* counters = TavPerfCounters::Get()) counters->SetAllocationCategory(category);
}

float Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

}  // namespace

KQXboxOnlineMgr* KQXboxOnlineMgr::Create() {
    return IKQXboxOnlineMgr::Fill<KQXboxOnlineMgr>([] { return new KQXboxOnlineMgr(); });
}

KQXboxOnlineMgr::KQXboxOnlineMgr() = default;

KQXboxOnlineMgr::~KQXboxOnlineMgr() {
    if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get())
        for (std::uint16_t id : {kMsgID_XboxOnlineStatusUpdate, kMsgID_GameStateChanged, kMsgID_XboxOnlineTaskShutdown,
                                 kMsgID_UpdateOnlineSessionStatus, kMsgID_SendPlayerFeedback,
                                 kMsgID_PlayersListUpdated, kMsgID_UIXInput, kMsgID_QueryTeamMembershipStatusComplete})
            bus->UnregisterProcessor(id, this);
    plat::SetOnlineLog(nullptr);
    IKQXboxOnlineMgr::Vacate(this);
}

std::int32_t KQXboxOnlineMgr::Initialize() {
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) {
        mInitialized = false;
        return status;
    }
    plat::SetOnlineLog(LogOnChannel0);
    SetAllocationCategory(kAllocation_Online);
    const std::int32_t started = plat::OnlineStartup();
    SetAllocationCategory(kAllocation_Default);
    if (started < 0) {
        // The game runs on without Live: nobody can log on.
        mInitialized = false;
        return 0;
    }
    mStats.Initialize();
    mTeams.Initialize();
    mInitialized = true;
    // A development run signs in as the start screen (silent) or the main menu (page) would.
    const VokHostOptions::LiveLogon logon = VokGetHostOptions().liveLogon;
    if (logon != VokHostOptions::LiveLogon::kNone) {
        SetSilentLogon(logon == VokHostOptions::LiveLogon::kSilent);
        SetUIXFeatureToStart(kLogonFeature, 0, 1);
        StartUIXFeature();
    }
    return 0;
}

std::int32_t KQXboxOnlineMgr::RegisterMessageHandlers() {
    using Handler = KQGameMessageHandler<KQXboxOnlineMgr>;
    Handler::Register(this, kMsgID_XboxOnlineStatusUpdate, &KQXboxOnlineMgr::HandleStatusUpdate);
    Handler::Register(this, kMsgID_GameStateChanged, &KQXboxOnlineMgr::HandleGameStateChange);
    Handler::Register(this, kMsgID_XboxOnlineTaskShutdown, &KQXboxOnlineMgr::HandleTaskShutdown);
    Handler::Register(this, kMsgID_UpdateOnlineSessionStatus, &KQXboxOnlineMgr::HandleUpdateSessionStatus);
    Handler::Register(this, kMsgID_SendPlayerFeedback, &KQXboxOnlineMgr::HandleSendPlayerFeedback);
    Handler::Register(this, kMsgID_PlayersListUpdated, &KQXboxOnlineMgr::HandlePlayersListUpdated);
    Handler::Register(this, kMsgID_UIXInput, &KQXboxOnlineMgr::HandleUIXInput);
    Handler::Register(this, kMsgID_QueryTeamMembershipStatusComplete, &KQXboxOnlineMgr::HandleTeamMembershipComplete);
    mStats.RegisterMessageHandlers();
    mTeams.RegisterMessageHandlers();
    mMessageMgr.RegisterMessageHandlers();
    return 0;
}

void KQXboxOnlineMgr::Update() {
    if (mIsOnline && (mForcePresenceUpdate || Now() - mLastPresenceUpdateTime >= kPresenceInterval))
        UpdateUserStateWithService();
    plat::OnlineServiceUpdate();
    mTaskMgr.PumpTasks();
    if (mLogoffPending) {
        LogOff();
        mStartSessionPending = false;
        mUpdateSessionPending = false;
        mSessionUpdateMode = kSessionUpdate_UpToDate;
    }
    if (mStartSessionPending)
        StartGameSessionOnService();
    else if (mUpdateSessionPending)
        UpdateGameSessionOnService();
    else if (mRemoveSessionPending)
        RemoveMatchFromService();
    // The friends list held without the Live pages comes with the friends' requests.
    mTeams.Update();
    mMessageMgr.Update();
    mCompetitionMgr.Update();
    KQManager::Update();
}

void KQXboxOnlineMgr::UpdateUserStateWithService() {
    VokStateMgr* state = VokStateMgr::Get();
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (state && Engine()) {
        const std::uint8_t mode = IVokStateMgr::GetGameStateMode(state->GetGameState());
        const bool multiplayer =
            mode == kGameStateMode_MultiplayerServer || mode == kGameStateMode_MultiplayerClient;
        const bool online = network && network->IsOnlineGame();
        std::uint64_t session = 0;
        if (online && mode == kGameStateMode_MultiplayerServer && network->IsHostSessionRegistered()) {
            const XNKID id = network->GetHostSessionKeyID();
            std::memcpy(&session, &id, sizeof session);
        }
        for (std::uint32_t port = 0; port < kMaxSplitScreenViews; ++port) {
            if (!state->IsPlayerActive(port)) continue;
            const VokPlayerInfo& player = state->GetLocalPlayerInfo(port);
            const KQXbOnlineUserInfo& user = player.GetOnlineUserInfo();
            if (!player.IsLoggedInToLive() || user.IsOnlineGuest()) continue;
            std::uint32_t word = 0;
            if (user.IsOnline()) word |= 0x01;
            if (session == 0 && online && multiplayer) word |= 0x02;
            if (player.HasVoiceDevice() && !player.IsVoiceBanned()) word |= 0x08;
            if (session != 0) word |= 0x10;
            if (Engine()->NotificationSetState(port, word, session) < 0)
                KQChannelLine(0, "KQXboxOnlineMgr::UpdateUserStateWithService - NotificationSetState failed");
        }
    }
    mForcePresenceUpdate = false;
    mLastPresenceUpdateTime = Now();
}

// --- The Live pages and sign-in

void KQXboxOnlineMgr::SetUIX(void* engine) {
    mUIXEngine = engine;
    ILiveEngine* live = Engine();
    if (!live) return;
    if (live->EnableFeature(UIX_LOGON_FEATURE) < 0) KQChannelLine(0, "KQXboxOnlineMgr::SetUIX -  could not enable logon feature");
    if (live->EnableFeature(UIX_FRIENDS_FEATURE) < 0)
        KQChannelLine(0, "KQXboxOnlineMgr::SetUIX -  could not enable friends feature");
    if (live->EnableFeature(UIX_PLAYERS_FEATURE) < 0)
        KQChannelLine(0, "KQXboxOnlineMgr::SetUIX -  could not enable players feature");
    live->SetProperty(UIX_PROPERTY_HOST_NO_MIGRATION, 1);
    live->UseVoiceMail(true);
}

void KQXboxOnlineMgr::SetUIXFeatureToStart(std::uint32_t feature, std::uint8_t controller, std::uint32_t param) {
    KQASSERT_TEXT(controller < kMaxSplitScreenViews, "whichController >= 0 && whichController < kMaxSplitScreenViews");
    mUIXFeatureToStart = feature;
    mUIXFeatureController = controller < kMaxSplitScreenViews ? controller : 0;
    mUIXFeatureParam = param;
}

void KQXboxOnlineMgr::ClearUIXFeatureToStart() {
    mUIXFeatureToStart = kInvalidUIXFeature;
    mUIXFeatureController = kMaxSplitScreenViews;
}

std::uint8_t KQXboxOnlineMgr::GetUIXController() const {
    KQASSERT_TEXT(mUIXFeatureController != kMaxSplitScreenViews, "mUIXFeatureController != kMaxSplitScreenViews");
    return mUIXFeatureController;
}

bool KQXboxOnlineMgr::StartUIXFeature() {
    KQASSERT_TEXT(mUIXFeatureToStart != kInvalidUIXFeature, "mUIXFeatureToStart != kInvalidUIXFeature");
    KQASSERT_TEXT(mUIXFeatureController < kMaxSplitScreenViews, "mUIXFeatureController < kMaxSplitScreenViews");
    switch (mUIXFeatureToStart) {
        case kLogonFeature: return StartLogonFeature(mUIXFeatureParam);
        // The players and friends pages come with their lists.
        default: return false;
    }
}

bool KQXboxOnlineMgr::StartLogonFeature(std::uint32_t param) {
    KQASSERT_TEXT(!mLogonIsInProgress, "!mLogonIsInProgress");
    mLogonIsInProgress = true;
    std::uint32_t params[kLiveLogonParamWords] = {};
    params[0] = kLiveLogonParamWords * 4;
    params[1] = mHasGameInviteToJoin ? kLiveLogonMode_Invitation : (mSilentLogon ? kLiveLogonMode_Silent : 0);
    params[2] = mHasGameInviteToJoin ? 1 : param;
    for (int i = 0; i < 8; ++i) params[3 + i] = mLogonServiceIDs[i];
    // Word 20 points at the invitation on the console; this engine reads none.
    const std::int32_t rc = Engine() ? Engine()->StartFeature(UIX_LOGON_FEATURE,
                                                              mUIXFeatureController < kMaxSplitScreenViews
                                                                  ? mUIXFeatureController
                                                                  : 0,
                                                              params, kLiveLogonParamWords)
                                     : -1;
    mIsOnline = false;
    if (rc >= 0) return true;
    const char* reason = rc == XONLINE_E_SILENT_LOGON_DISABLED           ? "XONLINE_E_SILENT_LOGON_DISABLED"
                         : rc == XONLINE_E_SILENT_LOGON_NO_ACCOUNTS      ? "XONLINE_E_SILENT_LOGON_NO_ACCOUNTS"
                         : rc == XONLINE_E_SILENT_LOGON_PASSCODE_REQUIRED ? "XONLINE_E_SILENT_LOGON_PASSCODE_REQUIRED"
                                                                          : "unknown reason";
    KQChannelLine(0, "UIX Logon feature failed to start: ", reason);
    mLogonIsInProgress = false;
    return false;
}

void KQXboxOnlineMgr::HandleLogonExit(const UIXExitInfo& exitInfo) {
    KQASSERT_TEXT(exitInfo.FeatureID == UIX_LOGON_FEATURE, "exitInfo.FeatureID == UIX_LOGON_FEATURE");
    mLogonIsInProgress = false;
    switch (exitInfo.ExitReason) {
        case UIX_EXIT_JOIN_FRIEND:
            // The friend is set first, so that the auto-join it sets holds.
            if (exitInfo.FriendData) SetFriendToJoin(exitInfo.FriendData);
            KQASSERT_TEXT(IsAutoJoinGame(), "IsAutoJoinGame()");
            KQSendMessage(kMsgID_StartOnlineSearch, KQMessageRoute::SendLocal(),
                          [](KQGameMessage* msg) { msg->AddPayload(3); });
            [[fallthrough]];
        case UIX_EXIT_LOGON_SUCCEEDED: {
            std::uint8_t records[plat::kOnlineMaxLogonUsers][plat::kOnlineLogonUserSize];
            plat::OnlineGetLogonUsers(records);
            VokStateMgr* state = VokStateMgr::Get();
            bool any = false;
            for (std::uint32_t port = 0; port < plat::kOnlineMaxLogonUsers; ++port) {
                plat::XUID xuid{};
                std::memcpy(&xuid, records[port], sizeof xuid);
                if (!state) continue;
                VokPlayerInfo& player = state->GetLocalPlayerInfo(port);
                player.SetLoggedInToLive(false);
                player.GetOnlineUserInfo() = KQXbOnlineUserInfo();
                if (xuid.qwUserID == 0) continue;
                KQXbOnlineLogonUser user{};
                std::memcpy(user.bytes, records[port], sizeof user.bytes);
                player.GetOnlineUserInfo() = KQXbOnlineUserInfo(user);
                player.SetLoggedInToLive(true);
                player.SetVoiceBanned((xuid.dwUserFlags & 0x10000) != 0);
                player.GetOnlineUserInfo().SetOnline(1);
                mIsOnline = true;
                any = true;
            }
            // The mute lists and the team memberships come with their managers: the logon is
            // complete at once, and the statistics are asked for.
            KQSendMessage(kMsgID_LogonComplete, KQMessageRoute::SendLocal(), [](KQGameMessage*) {});
            if (any)
                KQSendMessage(kMsgID_DownloadStatsFromOnlineService, KQMessageRoute::SendLocal(), [](KQGameMessage* msg) {
                    msg->AddPayload(1);
                    msg->AddPayload(5);
                });
            break;
        }
        case UIX_EXIT_LOGON_FAILED: {
            const char* text = nullptr;
            switch (static_cast<std::uint32_t>(exitInfo.Result)) {
                case 0x80151001u: text = "Live Logon failed: XONLINE_E_LOGON_CANNOT_ACCESS_SERVICE"; break;
                case 0x80151002u: text = "Live Logon failed: XONLINE_E_LOGON_UPDATE_REQUIRED"; break;
                case 0x80151003u: text = "Live Logon failed: XONLINE_E_LOGON_SERVERS_TOO_BUSY"; break;
                case 0x80151004u: text = "Live Logon failed: XONLINE_E_LOGON_CONNECTION_LOST"; break;
                case 0x80151005u: text = "Live Logon failed: XONLINE_E_LOGON_KICKED_BY_DUPLICATE_LOGON"; break;
                case 0x80151006u: text = "Live Logon failed: XONLINE_E_LOGON_INVALID_USER"; break;
                default: break;
            }
            if (text)
                KQChannelLine(0, text);
            else
                KQChannelLine(0, "Live Logon failed: ", exitInfo.Result);
            KQSendMessage(kMsgID_LogonComplete, KQMessageRoute::SendLocal(), [](KQGameMessage*) {});
            break;
        }
        case UIX_EXIT_LOGON_CANCELLED: ClearJoinTarget(); break;
        default:
            // A reason this feature does not report: logged, and nothing else changes.
            KQChannelLine(0, "KQXboxOnlineMgr::HandleLogonExit - unknown exit reason ", exitInfo.ExitReason);
            break;
    }
    mForcePresenceUpdate = true;
}

void KQXboxOnlineMgr::SetFriendToJoin(const std::uint8_t* record) {
    KQASSERT_TEXT(record, "friendToJoin");
    if (!record) return;
    std::memcpy(mFriendToJoin, record, sizeof mFriendToJoin);
    mAutoJoinGame = true;
    // This service serves one title: a friend's session found through it plays this one.
    mJoinTargetInThisTitle = true;
}

void KQXboxOnlineMgr::SetGameInviteToJoin(const std::uint8_t* record) {
    if (!record) return;
    std::memcpy(mGameInviteToJoin, record, sizeof mGameInviteToJoin);
    mAutoJoinGame = true;
    mHasGameInviteToJoin = true;
}

void KQXboxOnlineMgr::ClearJoinTarget() {
    mAutoJoinGame = false;
    mJoinTargetInThisTitle = false;
    mHasGameInviteToJoin = false;
    std::memset(mFriendToJoin, 0, sizeof mFriendToJoin);
}

void KQXboxOnlineMgr::LogOff() {
    KQASSERT_TEXT(IsOnline(), "IsOnline()");
    if (mGameSessionTask) {
        mRemoveSessionPending = true;
        mUpdateSessionPending = false;
        mSessionUpdateMode = kSessionUpdate_UpToDate;
    }
    if (mLogoffPending) mTaskMgr.CloseNonPersistentTasks();
    if (mUIXFriendsList) ReleaseFriendsList();
    if (mTaskMgr.GetNumTasks() > 1 || mRemoveSessionPending) {
        mLogoffPending = true;
        return;
    }
    mLogoffPending = false;
    mForcePresenceUpdate = false;
    if (Engine() && Engine()->LogOff() >= 0) {
        if (VokStateMgr* state = VokStateMgr::Get())
            for (std::uint32_t port = 0; port < kMaxSplitScreenViews; ++port) {
                VokPlayerInfo& player = state->GetLocalPlayerInfo(port);
                player.SetLoggedInToLive(false);
                player.GetOnlineUserInfo() = KQXbOnlineUserInfo();
            }
        mIsOnline = false;
    }
    KQSendMessage(kMsgID_XboxLogoffComplete, KQMessageRoute::SendLocal(), [](KQGameMessage*) {});
}

void KQXboxOnlineMgr::Reset() {
    if (mIsOnline) mForcePresenceUpdate = true;
}

void KQXboxOnlineMgr::Shutdown() {
    if (IsShutdown()) return;
    KQWriteChannel0("KQXboxOnlineMgr: KQXboxOnlineMgr::Shutdown() IN\n");
    mTaskMgr.CloseAllTasks();
    if (mUIXFriendsList) ReleaseFriendsList();
    if (mIsOnline) LogOff();
    plat::OnlineCleanup();
    KQManager::Shutdown();
    KQWriteChannel0("KQXboxOnlineMgr: KQXboxOnlineMgr::Shutdown() OUT\n");
}

bool KQXboxOnlineMgr::GetServiceAddress(plat::Ipv4Address& address, std::uint32_t& serviceID) const {
    std::uint32_t host = 0;
    std::uint16_t port = 0;
    if (!plat::OnlineGetServiceAddress(host, port)) return false;
    // Network byte order.
    address = plat::Ipv4Address{{static_cast<std::uint8_t>(host >> 24), static_cast<std::uint8_t>(host >> 16),
                                 static_cast<std::uint8_t>(host >> 8), static_cast<std::uint8_t>(host)}};
    serviceID = 0;
    return true;
}

std::uint32_t KQXboxOnlineMgr::GetLogonFeatureParam() const {
    KQASSERT(mUIXFeatureToStart == kLogonFeature);
    return mUIXFeatureParam;
}

// --- Message handlers

void KQXboxOnlineMgr::HandleStatusUpdate(KQGameMessage* msg) {
    constexpr const char* kWho = "KQXboxOnlineMgr::HandleStatusUpdate";
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), kWho) ||
        !KQHasPayloads(msg, {kClassID_KQUShort, kClassID_KQLong, kClassID_KQVoidPtr}, kWho))
        return;
    const std::uint16_t taskID = msg->GetPayloadUShort(0);
    auto* task = static_cast<plat::OnlineTaskHandle>(msg->GetPayloadVoidPtr(2));
    switch (taskID) {
        case 0: KQASSERT(false); break;
        case kTaskID_PlayerFeedback:
        case kTaskID_OfferingEnumerate: RemoveTask(task); break;
        // The session's create and delete completions come with the session requests; the
        // content check, friend request and verification remove their tasks.
        case kTaskID_MatchSessionCreate:
        case kTaskID_MatchSessionDelete: break;
        case kTaskID_NewContentCheck:
        case kTaskID_FriendRequest:
        case kTaskID_StringVerify: RemoveTask(task); break;
        default: break;
    }
}

void KQXboxOnlineMgr::HandleGameStateChange(KQGameMessage* msg) {
    constexpr const char* kWho = "KQXboxOnlineMgr::HandleGameStateChange";
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), kWho) ||
        !KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong}, kWho))
        return;
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (!network || !network->IsOnlineGame() || !mIsOnline) return;
    const std::uint32_t next = msg->GetPayloadChecked(0, kClassID_KQULong)->GetULong();
    const std::uint32_t previous = msg->GetPayloadChecked(1, kClassID_KQULong)->GetULong();
    const auto mode = [](std::uint32_t word) { return IVokStateMgr::GetGameStateMode(word); };
    const auto phase = [](std::uint32_t word) { return IVokStateMgr::GetStatePhase(word); };
    const auto entering = [&](std::uint8_t value, auto part) { return part(next) == value && part(previous) != value; };

    if (entering(kGameStateMode_MultiplayerServer, mode)) {
        mStartSessionPending = true;
    } else if (mode(previous) == kGameStateMode_MultiplayerServer && mode(next) != kGameStateMode_MultiplayerServer) {
        if (mGameSessionTask) mRemoveSessionPending = true;
        mUpdateSessionPending = false;
        mSessionUpdateMode = kSessionUpdate_UpToDate;
    }
    if (mGameSessionTask) {
        if (entering(kGameStatePhase_PreAction, phase)) {
            mQosListenFlags = plat::kQosListen_Disable;
            if (plat::NetQosListen(network->GetHostSessionKeyID(), nullptr, 0, 0, mQosListenFlags) < 0)
                KQChannelLine(0, "KQXboxOnlineMgr::HandleGameStateChange - attempt to ignore probes during load failed");
        } else if (entering(kGameStatePhase_Action, phase)) {
            mQosListenFlags = plat::kQosListen_Enable;
            if (plat::NetQosListen(network->GetHostSessionKeyID(), nullptr, 0, 0, mQosListenFlags) < 0)
                KQChannelLine(0, "KQXboxOnlineMgr::HandleGameStateChange - attempt to restart probes after load failed");
        }
    }
    if (phase(next) == kGameStatePhase_Action && mIsOnline) mForcePresenceUpdate = true;
}

void KQXboxOnlineMgr::HandleTaskShutdown(KQGameMessage* msg) {
    constexpr const char* kWho = "KQXboxOnlineMgr::HandleTaskShutdown";
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), kWho) || !KQHasPayloads(msg, {kClassID_KQUShort}, kWho)) return;
    if (msg->GetPayloadUShort(0) == kTaskID_MatchSessionCreate) mGameSessionTask = nullptr;
}

// The session update request, player feedback, the players list and the Live pages' input
// are handled with their requests; the manager takes their messages already.
void KQXboxOnlineMgr::HandleUpdateSessionStatus(KQGameMessage*) {}
void KQXboxOnlineMgr::HandleSendPlayerFeedback(KQGameMessage*) {}
void KQXboxOnlineMgr::HandlePlayersListUpdated(KQGameMessage*) {}
void KQXboxOnlineMgr::HandleUIXInput(KQGameMessage* msg) {
    constexpr const char* kWho = "KQXboxOnlineMgr::HandleUIXInput";
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), kWho) || !KQHasPayloads(msg, {kClassID_KQULong}, kWho)) return;
    const std::uint32_t flags = msg->GetPayloadChecked(0, kClassID_KQULong)->GetULong();
    // Our engine never asks for a reboot: there is no dashboard to go to.
    if (!(flags & kLiveWorkFlag_FeatureExited) || !Engine()) return;
    UIXExitInfo exitInfo;
    const std::int32_t rc = Engine()->GetExitInfo(exitInfo);
    if (rc < 0 || exitInfo.Result < 0) KQChannelLine(0, "KQXboxOnlineMgr::HandleUIXInput - GetExitInfo() failed");
    if (rc < 0) return;
    if (exitInfo.FeatureID == UIX_LOGON_FEATURE) HandleLogonExit(exitInfo);
    KQSendMessage(kMsgID_UIXExited, KQMessageRoute::SendLocal(), [](KQGameMessage*) {});
}

void KQXboxOnlineMgr::HandleTeamMembershipComplete(KQGameMessage* msg) {
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), "KQXboxOnlineMgr::HandleTeamMembershipComplete")) return;
    KQSendMessage(kMsgID_LogonComplete, KQMessageRoute::SendLocal(), [](KQGameMessage*) {});
}
