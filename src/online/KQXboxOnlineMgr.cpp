#include "online/KQXboxOnlineMgr.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/perf/TavPerfCounters.h"
#include "online/tasks/KQXbOnlineTaskIDs.h"
#include "platform/kernel/KernelSockets.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokStateMgr.h"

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
    // The presence request comes with the logon; the interval starts again all the same.
    mForcePresenceUpdate = false;
    mLastPresenceUpdateTime = Now();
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
void KQXboxOnlineMgr::HandleUIXInput(KQGameMessage*) {}

void KQXboxOnlineMgr::HandleTeamMembershipComplete(KQGameMessage* msg) {
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), "KQXboxOnlineMgr::HandleTeamMembershipComplete")) return;
    KQSendMessage(kMsgID_LogonComplete, KQMessageRoute::SendLocal(), [](KQGameMessage*) {});
}
