/*
 * Runs the game's link to the Live service: starts the client, signs local users on and off,
 * advertises the hosted match, and handles friends, feedback, string checks and new content. A
 * service call yields a task handle, which goes to the task manager under a task id; its end comes
 * back as a status message that HandleStatusUpdate hands to the matching completion method.
 * Session work is requested through pending flags, and Update takes at most one such step a frame.
 * Sign-in runs through the engine's pages, whose exit arrives in HandleUIXInput. Log-off may span
 * several frames, since it waits for the match session's delete.
 */
#include "online/KQXboxOnlineMgr.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/containers/KQArray.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/perf/TavPerfCounters.h"
#include "frame/input/IVoiceManager.h"
#include "frame/startup/VokHostOptions.h"
#include "frame/system/IKQSystemDirectory.h"
#include "online/messages/KQXboxMessage.h"
#include "netgame/players/KQPlayersListItem.h"
#include "online/tasks/KQXbOnlineTask.h"
#include "online/tasks/KQXbOnlineTaskIDs.h"
#include "presentation/root/VokRootContainer.h"
#include "platform/online/OnlineMessages.h"
#include "state/player/KQXbOnlineUserInfo.h"
#include "platform/online/LiveEngine.h"
#include "platform/online/OnlineLogon.h"
#include "platform/kernel/KernelLaunch.h"
#include "platform/kernel/KernelSockets.h"
#include "platform/kernel/KernelTime.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokStateMgr.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

// The Live client's lines go to channel 0 while the manager lives.
void LogOnChannel0(const char* line) { KQChannelLine(0, line); }

// Does nothing without performance counters. No scope object restores the category, so the caller
// must set the default again itself, on failing paths too.
void SetAllocationCategory(std::int32_t category) {
    if (TavPerfCounters* counters = TavPerfCounters::Get()) counters->SetAllocationCategory(category);
}

// Without a clock manager the time stands at 0. A stamp taken and compared this way then gives a
// difference of 0, so the interval tests in Update and UpdateGameSessionOnService see no time
// pass.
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
    delete mOnlineMuteListMgr;
    // The bus may already be gone, and then there is nothing to unregister from. The ids must stay
    // the same nine that RegisterMessageHandlers registers: one added there and missed here would
    // leave the bus with a pointer to a destroyed manager.
    if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get())
        for (std::uint16_t id : {kMsgID_XboxOnlineStatusUpdate, kMsgID_GameStateChanged, kMsgID_XboxOnlineTaskShutdown,
                                 kMsgID_UpdateOnlineSessionStatus, kMsgID_SendPlayerFeedback,
                                 kMsgID_PlayersListUpdated, kMsgID_UIXInput, kMsgID_QueryTeamMembershipStatusComplete,
                                 kMsgID_LogonComplete})
            bus->UnregisterProcessor(id, this);
    // The list is on loan from the engine, so it is given back through Release and not deleted.
    if (mUIXFriendsList) FriendsList()->Release();
    // Non-null when a friend request was still under way, because its message is owned here until
    // FriendRequestComplete runs.
    delete mFriendRequestMsg;
    plat::SetOnlineLog(nullptr);
    IKQXboxOnlineMgr::Vacate(this);
}

// A nonzero answer comes from the base manager alone. A failed client start still answers 0 and
// leaves mInitialized false, so code that needs Live has to look at that flag and not at the
// status.
std::int32_t KQXboxOnlineMgr::Initialize() {
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) {
        mInitialized = false;
        return status;
    }
    // Installed before the startup call, so that lines the client writes while starting are logged
    // too.
    plat::SetOnlineLog(LogOnChannel0);
    SetAllocationCategory(kAllocation_Online);
    const std::int32_t started = plat::OnlineStartup();
    // Set back before the result is looked at, so that the failing path below leaves the default
    // category as well.
    SetAllocationCategory(kAllocation_Default);
    if (started < 0) {
        // The game runs on without Live: nobody can log on.
        mInitialized = false;
        return 0;
    }
    mStats.Initialize();
    mTeams.Initialize();
    // Made once: a second Initialize keeps the lists that exist instead of leaking them.
    if (!mOnlineMuteListMgr) mOnlineMuteListMgr = new KQXbOnlineMuteListMgr;
    mInitialized = true;
    // A development run signs in as the start screen (silent) or the main menu (page) would,
    // once the Live pages exist (the UI manager starts them on its first frame).
    mDevelopmentLogonPending = VokGetHostOptions().liveLogon != VokHostOptions::LiveLogon::kNone;
    // The engine and this initialisation may come in either order. If the engine is not there yet,
    // SetUIX makes the same call once it arrives.
    if (Engine()) StartDevelopmentLogon();
    return 0;
}

// Called from both Initialize and SetUIX. The pending flag and mInitialized together make the
// later of the two do the work, and do it once.
void KQXboxOnlineMgr::StartDevelopmentLogon() {
    if (!mDevelopmentLogonPending || !mInitialized) return;
    // Cleared before the launch flags are looked at, so a run that turns out to go to the front
    // end gives up the development sign-in and does not try again.
    mDevelopmentLogonPending = false;
    // A run that goes to the front end signs in at the start screen's press, as a console does.
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Without a state manager this test is passed over and the sign-in goes ahead. With one,
    // either the mission or the client launch flag is enough.
    if (state && !state->IsLaunchFlagSet(kLaunchFlag_Mission) && !state->IsLaunchFlagSet(kLaunchFlag_Client)) return;
    SetSilentLogon(VokGetHostOptions().liveLogon == VokHostOptions::LiveLogon::kSilent);
    SetUIXFeatureToStart(kLogonFeature, 0, 1);
    StartUIXFeature();
}

// The host option for the page beats the caller's wish: with kPage a request for a silent logon is
// stored as false, while with kNone or kSilent it is stored as asked.
void KQXboxOnlineMgr::SetSilentLogon(bool silent) {
    mSilentLogon = silent && VokGetHostOptions().liveLogon != VokHostOptions::LiveLogon::kPage;
}

// Each id registered here needs its counterpart in the destructor's list. The statistics, team and
// message managers register their own handlers.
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
    Handler::Register(this, kMsgID_LogonComplete, &KQXboxOnlineMgr::HandleLogonComplete);
    mStats.RegisterMessageHandlers();
    mTeams.RegisterMessageHandlers();
    mMessageMgr.RegisterMessageHandlers();
    return 0;
}

void KQXboxOnlineMgr::Update() {
    // Presence is sent at once when something forced it, otherwise when the interval has passed
    // since the last sending. Nothing is sent while nobody is signed in.
    if (mIsOnline && (mForcePresenceUpdate || Now() - mLastPresenceUpdateTime >= kPresenceInterval))
        UpdateUserStateWithService();
    plat::OnlineServiceUpdate();
    mTaskMgr.PumpTasks();
    // A log-off that had to wait is tried again each frame until LogOff clears the flag. A waiting
    // create or update is dropped, as it would advertise a game whose host is leaving. The delete
    // flag is left alone, because the chain below must still carry it out before LogOff can
    // finish.
    if (mLogoffPending) {
        LogOff();
        mStartSessionPending = false;
        mUpdateSessionPending = false;
        mSessionUpdateMode = kSessionUpdate_UpToDate;
    }
    // One step a frame, create before update before delete. An update held back by its interval
    // would keep the delete from being reached, which is why LogOff and HandleGameStateChange
    // clear mUpdateSessionPending when they ask for a delete.
    if (mStartSessionPending)
        StartGameSessionOnService();
    else if (mUpdateSessionPending)
        UpdateGameSessionOnService();
    else if (mRemoveSessionPending)
        RemoveMatchFromService();
    UpdateFriendsList();
    mTeams.Update();
    mMessageMgr.Update();
    mCompetitionMgr.Update();
    KQManager::Update();
}

// Tells the service, for each active port signed in with its own account, what friends may see:
// online, playing, voice, joinable, and the session to join. The session id is worked out once, as
// all ports share one game.
void KQXboxOnlineMgr::UpdateUserStateWithService() {
    VokStateMgr* state = VokStateMgr::Get();
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (state && Engine()) {
        const std::uint8_t mode = IVokStateMgr::GetGameStateMode(state->GetGameState());
        const bool multiplayer =
            mode == kGameStateMode_MultiplayerServer || mode == kGameStateMode_MultiplayerClient;
        const bool online = network && network->IsOnlineGame();
        const VokGameInfo& game = state->GetLocalGameInfo();
        std::uint64_t session = 0;
        // The host has a session id only after MatchSessionCreate has registered the key with the
        // network manager. Until then session stays 0, and so no port is shown as joinable.
        if (online && mode == kGameStateMode_MultiplayerServer && network->IsHostSessionRegistered()) {
            const XNKID id = network->GetHostSessionKeyID();
            // The id is eight opaque bytes. Copying them into the integer keeps their order and
            // makes no demand on the id's alignment.
            std::memcpy(&session, &id, sizeof session);
        } else if (online && mode == kGameStateMode_MultiplayerClient) {
            // The session this client joined.
            const XNKID id = network->GetSelectedHostKeyID();
            std::memcpy(&session, &id, sizeof session);
        }
        for (std::uint32_t port = 0; port < kMaxSplitScreenViews; ++port) {
            if (!state->IsPlayerActive(port)) continue;
            const VokPlayerInfo& player = state->GetLocalPlayerInfo(port);
            const KQXbOnlineUserInfo& user = player.GetOnlineUserInfo();
            // Guests are passed over because they have no account of their own whose state could
            // be set.
            if (!player.IsLoggedInToLive() || user.IsOnlineGuest()) continue;
            // Joinable: a session, and open places of the kind the game offers.
            const bool joinable =
                session != 0 && ((user.HasOpenPublicSlots() && !game.IsPrivateGame()) ||
                                 (user.HasOpenPrivateSlots() && game.IsPrivateGame()));
            // Bits 0x02 and 0x10 exclude each other: a player in an online match is shown either
            // as playing or as joinable. A host with voice and an open public place in a public
            // game gives 0x01 + 0x08 + 0x10 = 0x19; once the game is full the same player gives
            // 0x01 + 0x02 + 0x08 = 0x0B.
            std::uint32_t word = 0;
            if (user.IsOnline()) word |= 0x01;
            if (!joinable && online && multiplayer) word |= 0x02;
            if (player.HasVoiceDevice() && !player.IsVoiceBanned()) word |= 0x08;
            if (joinable) word |= 0x10;
            if (Engine()->NotificationSetState(port, word, session) < 0)
                KQChannelLine(0, "KQXboxOnlineMgr::UpdateUserStateWithService - NotificationSetState failed");
        }
    }
    // Done even when a call failed or there was no engine, so a failure waits for the next
    // interval instead of being repeated every frame.
    mForcePresenceUpdate = false;
    mLastPresenceUpdateTime = Now();
}

// --- The hosted game's match session

void KQXboxOnlineMgr::FillQosData(const char* name, std::uint8_t data[20]) {
    // The buffer is first filled with the letters A to S and a closing zero, and the name is then
    // laid over it without its own terminator. The name "Bob" therefore gives
    // "BobDEFGHIJKLMNOPQRS". Byte 19 is never overwritten, so the text always ends inside the 20
    // bytes.
    for (std::uint8_t i = 0; i < 19; ++i) data[i] = static_cast<std::uint8_t>('A' + i);
    data[19] = 0;
    // The name is the host's own choice: at most 19 characters, never past its end.
    for (std::size_t i = 0; name && i < 19 && name[i]; ++i) data[i] = static_cast<std::uint8_t>(name[i]);
}

// Rebuilds the game's attributes and converts them to the service's form in mWireAttributes. The
// answer points at that member array, so it holds until the next call. The caller reads just the
// first count entries.
const plat::OnlineSessionAttribute* KQXboxOnlineMgr::SessionAttributes(std::uint32_t& count) {
    // Set before the early return, so that without a state manager the caller gets an array with
    // no valid entries.
    count = 0;
    VokStateMgr* state = VokStateMgr::Get();
    if (!state) return mWireAttributes;
    VokGameInfo& game = state->GetLocalGameInfo();
    std::uint8_t teamID[8] = {};
    std::uint64_t team = 0;
    // Team 0 is used when nobody is signed in or the first signed-in user's team is not known.
    if (GetCurrentTeamID(teamID)) std::memcpy(&team, teamID, sizeof team);
    game.BuildSessionAttributes(team);
    mSessionAttributes = game.GetSessionAttributes();
    count = game.GetNumSessionAttributes();
    // Keeps the loop inside mWireAttributes, whatever number the game info reports.
    if (count > kGameInfoSessionAttributeCount) count = kGameInfoSessionAttributeCount;
    for (std::uint32_t i = 0; i < count; ++i) {
        const VokSessionAttribute& from = mSessionAttributes[i];
        plat::OnlineSessionAttribute& to = mWireAttributes[i];
        to.id = from.mAttributeID;
        // A bit in the attribute's id decides which of the two values counts. The other one is
        // cleared, so no stale value from the previous call stays in the reused array.
        to.isText = (from.mAttributeID & kSessionAttribute_String) != 0;
        to.integer = to.isText ? 0 : from.mInteger;
        // The pointer is taken over, not the characters, so the game info's strings must outlive
        // the service call. A missing string is sent as an empty one, since a null text marks an
        // integer attribute.
        to.text = to.isText ? (from.mString ? from.mString : u"") : nullptr;
    }
    return mWireAttributes;
}

namespace {

// Slot counts as the service takes them: public filled, public open, private filled,
// private open; a count below 0 (more players than places) is sent as 0.
struct SessionSlots {
    std::uint32_t counts[4] = {};
};

std::uint32_t Places(std::int32_t count) { return count > 0 ? static_cast<std::uint32_t>(count) : 0; }

// Splits the present players into public and private places. With update false, as for a create, a
// public game counts them all as public; with update true the private places already filled are
// taken out first. Without a state manager all four counts are 0.
SessionSlots CountSlots(bool update) {
    SessionSlots slots;
    const VokStateMgr* state = VokStateMgr::Get();
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (!state) return slots;
    // GetLocalGameInfo has no const form; the game info is only read here.
    const VokGameInfo& game = const_cast<VokStateMgr*>(state)->GetLocalGameInfo();
    const std::int32_t players = network ? network->GetPlayerCount() : 0;
    // In a private game everybody sits in a private place and the public counts stay 0. Three
    // players with eight private places give 0, 0, 3, 5.
    if (game.IsPrivateGame()) {
        slots.counts[2] = Places(players);
        slots.counts[3] = Places(game.GetMaxPrivatePlayers() - players);
    } else if (!update) {
        slots.counts[0] = Places(players);
        slots.counts[1] = Places(game.GetMaxPublicPlayers() - players);
    } else {
        // Example: ten players of whom two hold private places, with four private and twelve
        // public places. Private filled is 2 and open 2; public filled is 10 - 2 = 8 and open 12 -
        // 8 = 4.
        const std::int32_t privateFilled = game.GetPrivatePlayersFilled();
        const std::int32_t publicFilled = players - privateFilled;
        slots.counts[2] = Places(privateFilled);
        slots.counts[3] = Places(game.GetMaxPrivatePlayers() - privateFilled);
        slots.counts[0] = Places(publicFilled);
        slots.counts[1] = Places(game.GetMaxPublicPlayers() - publicFilled);
    }
    // Applied last, to filled and open counts alike, so no count passed to the service is above
    // its limit.
    for (std::uint32_t& count : slots.counts)
        if (count > plat::kLiveMaxSlots) count = plat::kLiveMaxSlots;
    return slots;
}

}  // namespace

// Called by Update while mStartSessionPending is set. It starts the create and returns; the
// session key arrives later in MatchSessionCreate.
void KQXboxOnlineMgr::StartGameSessionOnService() {
    const SessionSlots slots = CountSlots(false);
    std::uint32_t count = 0;
    const plat::OnlineSessionAttribute* attributes = SessionAttributes(count);
    mGameSessionTask = nullptr;
    const std::int32_t rc = plat::OnlineMatchSessionCreate(slots.counts[0], slots.counts[1], slots.counts[2],
                                                           slots.counts[3], count, attributes, &mGameSessionTask);
    // A call that reports success but gives no task counts as failed too, since no completion
    // would ever arrive. A task given along with an error is closed here, because the task manager
    // never gets to know it.
    if (rc < 0 || !mGameSessionTask) {
        KQChannelLine(0, "KQXboxOnlineMgr::StartGameSessionOnService - XOnlineMatchSessionCreate failed");
        if (mGameSessionTask) plat::OnlineTaskClose(mGameSessionTask);
        mGameSessionTask = nullptr;
    } else {
        AddTask(mGameSessionTask, kTaskID_MatchSessionCreate, true);
        // The create counts as the first update, so a throttled update has to wait a full interval
        // after it.
        mLastSessionUpdateTime = Now();
        const VokStateMgr* state = VokStateMgr::Get();
        // Prepared now because MatchSessionCreate hands mQosData to the probe listener as soon as
        // the create succeeds. Without a state manager the name is null and the buffer holds the
        // filler letters alone.
        FillQosData(state ? const_cast<VokStateMgr*>(state)->GetLocalGameInfo().GetGameName().CStr() : nullptr, mQosData);
    }
    // A failed create is not tried again.
    mStartSessionPending = false;
}

void KQXboxOnlineMgr::UpdateGameSessionOnService() {
    // A throttled request leaves the pending flag set and is looked at again next frame. In mode
    // kSessionUpdate_Now the interval is not looked at.
    if (mSessionUpdateMode == kSessionUpdate_Throttled && Now() - mLastSessionUpdateTime < kSessionUpdateInterval)
        return;
    KQASSERT_TEXT(mGameSessionTask != nullptr, "mGameSessionTask != NULL");
    if (mGameSessionTask) {
        // The create's or the previous update's task is kept after it finishes, as the sign that a
        // session exists. It is closed here because the new update's task takes its place.
        RemoveTask(mGameSessionTask);
        mGameSessionTask = nullptr;
    }
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    const SessionSlots slots = CountSlots(true);
    std::uint32_t count = 0;
    const plat::OnlineSessionAttribute* attributes = SessionAttributes(count);
    // Without a network manager the key is all zero, and it is left to the service call to refuse
    // it.
    const XNKID keyID = network ? network->GetHostSessionKeyID() : XNKID{};
    const std::int32_t rc = plat::OnlineMatchSessionUpdate(keyID, slots.counts[0], slots.counts[1], slots.counts[2],
                                                           slots.counts[3], count, attributes, &mGameSessionTask);
    if (rc < 0 || !mGameSessionTask) {
        // Tried again by a later frame.
        KQChannelLine(0, "KQXboxOnlineMgr::UpdateGameSessionOnService - XOnlineMatchSessionUpdate failed");
        if (mGameSessionTask) plat::OnlineTaskClose(mGameSessionTask);
        mGameSessionTask = nullptr;
        return;
    }
    AddTask(mGameSessionTask, kTaskID_MatchSessionUpdate, true);
    // Cleared only on this path: after a failed call the flag is still set, which is what brings a
    // later frame back here.
    mUpdateSessionPending = false;
    // Sent once the update has been started and not after a failed call, so the attribute flags
    // are not cleared for values that were never passed on.
    KQSendMessage(kMsgID_XboxClearAttributeFlags, KQMessageRoute::MasterSend(kSystemChannel_Sim),
                  [](KQGameMessage*) {});
    mLastSessionUpdateTime = Now();
    mSessionUpdateMode = kSessionUpdate_UpToDate;
}

// Without a session task nothing is advertised, so the request is simply dropped. Otherwise the
// session's task is closed and the delete runs under a handle of its own.
void KQXboxOnlineMgr::RemoveMatchFromService() {
    if (!mGameSessionTask) {
        mRemoveSessionPending = false;
        return;
    }
    RemoveTask(mGameSessionTask);
    mGameSessionTask = nullptr;
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    // Before the create has answered there is no key yet: the service drops the session
    // with this console's connection.
    const XNKID keyID = network && network->IsHostSessionRegistered() ? network->GetHostSessionKeyID() : XNKID{};
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t rc = plat::OnlineMatchSessionDelete(keyID, &task);
    if (rc < 0 || !task) {
        KQChannelLine(0, "KQXboxOnlineMgr::RemoveMatchFromService - XOnlineMatchSessionDelete failed");
        if (task) plat::OnlineTaskClose(task);
        // No completion will come for a delete that did not start, so the session is marked as
        // gone here. In the other branch MatchSessionDeleteComplete does that.
        mSessionRegistered = false;
    } else {
        AddTask(task, kTaskID_MatchSessionDelete, true);
    }
    mRemoveSessionPending = false;
}

// On success the task stays open in mGameSessionTask for the next update or the delete to close.
// Each other outcome leaves drop true, and the task and the registered mark are then given up at
// the end.
void KQXboxOnlineMgr::MatchSessionCreate(plat::OnlineTaskHandle task, std::int32_t status) {
    bool drop = true;
    if (status == XONLINETASK_S_SUCCESS) {
        plat::KeyId keyID{};
        plat::Key key{};
        if (plat::OnlineMatchSessionGetInfo(task, &keyID, &key) < 0) {
            KQChannelLine(0, "KQXboxOnlineMgr::MatchSessionCreate - Could not get session info");
        } else {
            drop = false;
            // The key is registered and the listener started once, even if success is reported for
            // the same session again. From here on HandleUpdateSessionStatus accepts update
            // requests.
            if (!mSessionRegistered) {
                if (IVokNetworkMgr* network = IVokNetworkMgr::Get()) network->RegisterSessionKey(keyID, key);
                mSessionRegistered = true;
                mQosListenFlags = plat::kQosListen_Enable | plat::kQosListen_SetData | plat::kQosListen_SetBitRate;
                // From now on searching consoles that probe this session get mQosData, which holds
                // the game's name. The bit rate passed is 0. If listening fails the session is
                // kept, but it does not answer probes.
                const std::int32_t result = plat::NetQosListen(keyID, mQosData, sizeof mQosData, 0, mQosListenFlags);
                KQASSERT_TEXT(result == 0, "result == 0");
                if (result != 0)
                    KQChannelLine(0, "KQXboxOnlineMgr::MatchSessionCreate - Server not listening for probes");
            }
        }
    } else if (status == XONLINETASK_S_RESULTS_AVAIL) {
        KQChannelLine(0, "Results available task status");
        KQASSERT_TEXT(false, "false");
    } else {
        KQChannelLine(0, "Unknown task status");
        KQASSERT_TEXT(false, "false");
    }
    if (!drop) return;
    RemoveTask(task);
    // A different handle may have been stored since; only the one just closed is forgotten.
    if (task == mGameSessionTask) mGameSessionTask = nullptr;
    // The session is gone: no update may be asked for it.
    mSessionRegistered = false;
}

// Any final status, an error included, ends the session on this side. RESULTS_AVAIL is not
// expected here and leaves the host session and the registered mark untouched; the task is closed
// in each case.
void KQXboxOnlineMgr::MatchSessionDeleteComplete(plat::OnlineTaskHandle task, std::int32_t status) {
    if (status == XONLINETASK_S_RESULTS_AVAIL) {
        KQChannelLine(0, "Results available task status");
        KQASSERT_TEXT(false, "false");
    } else {
        if (status != XONLINETASK_S_SUCCESS) KQChannelLine(0, "Unknown task status");
        // The network manager holds the key until now because RemoveMatchFromService has to pass
        // it to the delete call.
        if (IVokNetworkMgr* network = IVokNetworkMgr::Get())
            if (network->IsHostSessionRegistered()) network->ReleaseHostSession();
        mSessionRegistered = false;
    }
    RemoveTask(task);
    // The delete ran under its own handle. A create started in the meantime may have stored
    // another one in mGameSessionTask, and that one must be kept.
    if (task == mGameSessionTask) mGameSessionTask = nullptr;
}

// --- The Live pages and sign-in

void KQXboxOnlineMgr::SetUIX(void* engine) {
    // The players list came from the previous engine, so it is forgotten before the new engine is
    // asked for one. With a null engine both stay empty, and the methods that use them fail or do
    // nothing.
    mUIXEngine = engine;
    mUIXPlayersList = nullptr;
    ILiveEngine* live = Engine();
    if (!live) return;
    // A feature that cannot be enabled is logged and the rest is still set up, so one missing page
    // does not cost the others.
    if (live->EnableFeature(UIX_LOGON_FEATURE) < 0) KQChannelLine(0, "KQXboxOnlineMgr::SetUIX -  could not enable logon feature");
    if (live->EnableFeature(UIX_FRIENDS_FEATURE) < 0)
        KQChannelLine(0, "KQXboxOnlineMgr::SetUIX -  could not enable friends feature");
    if (live->EnableFeature(UIX_PLAYERS_FEATURE) < 0)
        KQChannelLine(0, "KQXboxOnlineMgr::SetUIX -  could not enable players feature");
    ILivePlayersList* players = nullptr;
    if (live->GetPlayersList(&players) < 0 || !players)
        KQChannelLine(0, "KQXboxOnlineMgr::SetUIX -  could not retrieve the players list interface");
    else
        mUIXPlayersList = players;
    live->SetProperty(UIX_PROPERTY_HOST_NO_MIGRATION, 1);
    live->UseVoiceMail(true);
    // Comes last because it may start the logon pages at once, and they need the feature enabled
    // above.
    StartDevelopmentLogon();
}

// Only notes the choice; StartUIXFeature acts on it. A controller out of range asserts and is then
// taken as 0, so the stored index is valid after this call.
void KQXboxOnlineMgr::SetUIXFeatureToStart(std::uint32_t feature, std::uint8_t controller, std::uint32_t param) {
    KQASSERT_TEXT(controller < kMaxSplitScreenViews, "whichController >= 0 && whichController < kMaxSplitScreenViews");
    mUIXFeatureToStart = feature;
    mUIXFeatureController = controller < kMaxSplitScreenViews ? controller : 0;
    mUIXFeatureParam = param;
}

// kMaxSplitScreenViews is one past the last port and stands for no controller; GetUIXController
// asserts on it. The parameter keeps its old value, which has no meaning without a feature.
void KQXboxOnlineMgr::ClearUIXFeatureToStart() {
    mUIXFeatureToStart = kInvalidUIXFeature;
    mUIXFeatureController = kMaxSplitScreenViews;
}

std::uint8_t KQXboxOnlineMgr::GetUIXController() const {
    KQASSERT_TEXT(mUIXFeatureController != kMaxSplitScreenViews, "mUIXFeatureController != kMaxSplitScreenViews");
    return mUIXFeatureController;
}

// Needs SetUIXFeatureToStart first. With no feature chosen, or an unknown one, the answer is
// false. The logon takes its controller from the member and gets the parameter instead.
bool KQXboxOnlineMgr::StartUIXFeature() {
    KQASSERT_TEXT(mUIXFeatureToStart != kInvalidUIXFeature, "mUIXFeatureToStart != kInvalidUIXFeature");
    KQASSERT_TEXT(mUIXFeatureController < kMaxSplitScreenViews, "mUIXFeatureController < kMaxSplitScreenViews");
    switch (mUIXFeatureToStart) {
        case kPlayersFeature: return StartPlayersFeature(mUIXFeatureController);
        case kFriendsFeature: return StartFriendsFeature(mUIXFeatureController);
        case kLogonFeature: return StartLogonFeature(mUIXFeatureParam);
        default: return false;
    }
}

// A player id byte carries the port in its top two bits. Without a system directory the byte is
// built the same way: controller 2 gives 2 << 6 = 128, and 128 >> 6 gives 2 again.
std::uint32_t KQXboxOnlineMgr::LocalPlayerController(std::uint8_t controller) {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    const std::uint8_t id = systems ? systems->GetLocalPlayerID(controller).GetByte() : controller << 6;
    return id >> 6;
}

bool KQXboxOnlineMgr::StartPlayersFeature(std::uint8_t controller) {
    // The players pages change mutes: the lists are fetched again when the pages exit.
    if (mOnlineMuteListMgr) mOnlineMuteListMgr->Stop();
    // The first word is the block's own size in bytes, four for each word; the second is the local
    // player's port.
    std::uint32_t params[kLivePlayersParamWords] = {kLivePlayersParamWords * 4, LocalPlayerController(controller),
                                                    0, 0, 1, 0, 3};
    // Word 2 would point at the local player's own entry; the engine knows the entries from
    // the players list, and a 32-bit word holds no pointer here.
    const std::int32_t rc =
        Engine() ? Engine()->StartFeature(UIX_PLAYERS_FEATURE, controller, params, kLivePlayersParamWords) : -1;
    if (rc >= 0) return true;
    KQChannelLine(0, "KQXboxOnlineMgr::StartPlayersFeature - Could not start the feature");
    return false;
}

bool KQXboxOnlineMgr::StartFriendsFeature(std::uint8_t controller) {
    // The pages and a list taken with AcquireFriendsList are not meant to be in use together, so
    // the holder has to release it first.
    KQASSERT_TEXT(!mUIXFriendsList, "NULL == mUIXFriendsList");
    if (mOnlineMuteListMgr) mOnlineMuteListMgr->Stop();
    std::uint32_t params[kLiveFriendsParamWords] = {kLiveFriendsParamWords * 4, LocalPlayerController(controller),
                                                    0, 0, 0, 0};
    std::int32_t rc = -1;
    if (ILiveEngine* live = Engine()) {
        // SetUIX sets this property to 1; it is put to 0 before the friends pages start.
        live->SetProperty(UIX_PROPERTY_HOST_NO_MIGRATION, 0);
        rc = live->StartFeature(UIX_FRIENDS_FEATURE, controller, params, kLiveFriendsParamWords);
    }
    if (rc >= 0) return true;
    KQChannelLine(0, "KQXboxOnlineMgr::StartFriendsFeature - Could not start the feature");
    return false;
}

void KQXboxOnlineMgr::HandleFriendsExit(const UIXExitInfo& exitInfo) {
    // Called from HandleUIXInput when the friends pages close. Going back needs no action, while
    // choosing a friend starts a search for that friend's game.
    KQASSERT_TEXT(exitInfo.FeatureID == UIX_FRIENDS_FEATURE, "UIX_FRIENDS_FEATURE == exitInfo.FeatureID");
    switch (exitInfo.ExitReason) {
        case UIX_EXIT_BACK:
        case UIX_EXIT_FRIENDS_OTHER: break;
        case UIX_EXIT_JOIN_FRIEND:
            KQASSERT_TEXT(exitInfo.FriendData, "friendData");
            // Without the friend's record there is no session to look for, so no search is
            // started.
            if (!exitInfo.FriendData) break;
            // The join target and the network kind are in place before the message goes out, so
            // whoever handles the search finds both.
            SetFriendToJoin(exitInfo.FriendData);
            if (VokRootContainer* root = VokRootContainer::Get()) root->SetNetworkKind(VokRootContainer::kNetworkKind_Online);
            KQSendMessage(kMsgID_StartOnlineSearch, KQMessageRoute::SendLocal(),
                          [](KQGameMessage* msg) { msg->AddPayload(3); });
            break;
        default:
            // A reason this feature does not report: logged, and nothing else changes.
            KQChannelLine(0, "KQXboxOnlineMgr::HandleFriendsExit - unknown exit reason ", exitInfo.ExitReason);
            break;
    }
}

// The list exists only after SetUIX got one from the engine. Without it the call asserts and does
// nothing, and a refused player is logged but not reported to the caller.
void KQXboxOnlineMgr::AddUserToUIXPlayerList(KQPlayersListItem* item) {
    KQASSERT_TEXT(mUIXPlayersList, "mUIXPlayersList");
    if (!PlayersList()) return;
    if (PlayersList()->RegisterPlayer(item) < 0)
        KQChannelLine(0, "KQXboxOnlineMgr::AddUserToUIXPlayerList - could not add player to the players list");
}

void KQXboxOnlineMgr::MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem* item) {
    KQASSERT_TEXT(mUIXPlayersList, "mUIXPlayersList");
    if (!PlayersList()) return;
    if (PlayersList()->UnregisterPlayer(item) < 0)
        KQChannelLine(0,
                      "KQXboxOnlineMgr::MoveUserToDepartedOnUIXPlayerList - could not remove player from the players list");
}

// Lends the voice engine to the Live pages for voice mail; TakeVoiceEngineFromUIX takes it back.
// The property must be empty beforehand, which is asserted but does not stop the new value from
// being set.
void KQXboxOnlineMgr::GiveVoiceEngineToUIX(void* voiceEngine) {
    std::uintptr_t current = 0;
    if (Engine()) Engine()->GetProperty(UIX_PROPERTY_VOICE_MAIL_ENGINE, current);
    KQASSERT_TEXT(current == 0, "NULL == reinterpret_cast<PXHVENGINE>(curEngine)");
    KQASSERT_TEXT(Engine(), "NULL != mUIXEngine");
    KQASSERT_TEXT(voiceEngine, "NULL != engine");
    if (Engine()) Engine()->SetProperty(UIX_PROPERTY_VOICE_MAIL_ENGINE, reinterpret_cast<std::uintptr_t>(voiceEngine));
}

// Only clears the property. The voice engine itself is not destroyed here and stays with whoever
// lent it.
void KQXboxOnlineMgr::TakeVoiceEngineFromUIX() {
    std::uintptr_t current = 0;
    if (Engine()) Engine()->GetProperty(UIX_PROPERTY_VOICE_MAIL_ENGINE, current);
    KQASSERT_TEXT(current != 0, "NULL != reinterpret_cast<PXHVENGINE>(curEngine)");
    if (Engine()) Engine()->SetProperty(UIX_PROPERTY_VOICE_MAIL_ENGINE, 0);
}

// Voice is off from here until the logon ends: the failing path below starts it again, and after a
// successful start each exit handled by HandleLogonExit does. A new way out of the logon has to do
// the same.
bool KQXboxOnlineMgr::StartLogonFeature(std::uint32_t param) {
    KQASSERT_TEXT(!mLogonIsInProgress, "!mLogonIsInProgress");
    mLogonIsInProgress = true;
    // The logon pages cannot start while a voice engine exists.
    if (gVoiceManager) gVoiceManager->Shutdown();
    std::uint32_t params[kLiveLogonParamWords] = {};
    params[0] = kLiveLogonParamWords * 4;
    // An invitation beats the silent mode, and it also replaces the caller's parameter by 1 in the
    // next word. Without either, the mode is 0 and the pages are shown.
    params[1] = mHasGameInviteToJoin ? kLiveLogonMode_Invitation : (mSilentLogon ? kLiveLogonMode_Silent : 0);
    params[2] = mHasGameInviteToJoin ? 1 : param;
    // The service ids fill words 3 to 10; the words after them stay 0.
    for (int i = 0; i < 8; ++i) params[3 + i] = mLogonServiceIDs[i];
    // Word 20 points at the invitation on the console; this engine reads none.
    const std::int32_t rc = Engine() ? Engine()->StartFeature(UIX_LOGON_FEATURE,
                                                              mUIXFeatureController < kMaxSplitScreenViews
                                                                  ? mUIXFeatureController
                                                                  : 0,
                                                              params, kLiveLogonParamWords)
                                     : -1;
    // Nobody counts as signed in while the pages run, nor after a failed start. HandleLogonExit
    // sets the flag again for the users it finds.
    mIsOnline = false;
    if (rc >= 0) return true;
    const char* reason = rc == XONLINE_E_SILENT_LOGON_DISABLED           ? "XONLINE_E_SILENT_LOGON_DISABLED"
                         : rc == XONLINE_E_SILENT_LOGON_NO_ACCOUNTS      ? "XONLINE_E_SILENT_LOGON_NO_ACCOUNTS"
                         : rc == XONLINE_E_SILENT_LOGON_PASSCODE_REQUIRED ? "XONLINE_E_SILENT_LOGON_PASSCODE_REQUIRED"
                                                                          : "unknown reason";
    KQChannelLine(0, "UIX Logon feature failed to start: ", reason);
    // Undoes the two steps taken before the start, as no exit will be reported for pages that
    // never opened.
    if (gVoiceManager) gVoiceManager->Initialize();
    mLogonIsInProgress = false;
    return false;
}

void KQXboxOnlineMgr::HandleLogonExit(const UIXExitInfo& exitInfo) {
    KQASSERT_TEXT(exitInfo.FeatureID == UIX_LOGON_FEATURE, "exitInfo.FeatureID == UIX_LOGON_FEATURE");
    // Cleared whatever the reason, since StartLogonFeature asserts that no logon is in progress.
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
            // One record for each port, in port order. An empty port has user id 0.
            plat::OnlineGetLogonUsers(records);
            VokStateMgr* state = VokStateMgr::Get();
            bool any = false;
            for (std::uint32_t port = 0; port < plat::kOnlineMaxLogonUsers; ++port) {
                // A logon record begins with the user's XUID, so its first bytes can be copied out
                // before the whole record is taken over.
                plat::XUID xuid{};
                std::memcpy(&xuid, records[port], sizeof xuid);
                if (!state) continue;
                VokPlayerInfo& player = state->GetLocalPlayerInfo(port);
                // Each port is reset before its record is judged, so a user who was signed in on
                // it before and is not now does not linger.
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
            // The mute lists are fetched and the signed-in ports' teams asked for: the logon
            // is complete once they have arrived (HandleTeamMembershipComplete), at once when
            // nobody signed in; the statistics are asked for.
            if (any && mOnlineMuteListMgr) mOnlineMuteListMgr->Start();
            KQArray<std::uint8_t> ports;
            for (std::uint8_t port = 0; any && state && port < plat::kOnlineMaxLogonUsers; ++port)
                if (state->GetLocalPlayerInfo(port).IsLoggedInToLive()) ports.Add(port);
            // A team query that did not start would never report back, so the completion is sent
            // from here then, just as when there are no ports to ask about.
            if (ports.Size() == 0 || !mTeams.QueryTeamMembershipStatus(ports))
                KQSendMessage(kMsgID_LogonComplete, KQMessageRoute::SendLocal(), [](KQGameMessage*) {});
            if (gVoiceManager) gVoiceManager->Initialize();
            if (any)
                KQSendMessage(kMsgID_DownloadStatsFromOnlineService, KQMessageRoute::SendLocal(), [](KQGameMessage* msg) {
                    msg->AddPayload(1);
                    msg->AddPayload(5);
                });
            break;
        }
        case UIX_EXIT_LOGON_FAILED: {
            const char* text = nullptr;
            // The codes have their top bit set and are negative as signed numbers, so the result
            // is made unsigned to match the case labels.
            switch (static_cast<std::uint32_t>(exitInfo.Result)) {
                case 0x80151001u: text = "Live Logon failed: XONLINE_E_LOGON_CANNOT_ACCESS_SERVICE"; break;
                case 0x80151002u: text = "Live Logon failed: XONLINE_E_LOGON_UPDATE_REQUIRED"; break;
                case 0x80151003u: text = "Live Logon failed: XONLINE_E_LOGON_SERVERS_TOO_BUSY"; break;
                case 0x80151004u: text = "Live Logon failed: XONLINE_E_LOGON_CONNECTION_LOST"; break;
                case 0x80151005u: text = "Live Logon failed: XONLINE_E_LOGON_KICKED_BY_DUPLICATE_LOGON"; break;
                case 0x80151006u: text = "Live Logon failed: XONLINE_E_LOGON_INVALID_USER"; break;
                default: break;
            }
            if (gVoiceManager) gVoiceManager->Initialize();
            if (text)
                KQChannelLine(0, text);
            else
                KQChannelLine(0, "Live Logon failed: ", exitInfo.Result);
            // Sent after a failure too, so that whoever waits for the logon's end gets one.
            // HandleLogonComplete checks mIsOnline and asks for nothing in this case.
            KQSendMessage(kMsgID_LogonComplete, KQMessageRoute::SendLocal(), [](KQGameMessage*) {});
            break;
        }
        case UIX_EXIT_LOGON_CANCELLED:
            if (gVoiceManager) gVoiceManager->Initialize();
            // Leaving the pages also gives up the friend or invitation that the logon was meant to
            // lead to, so a later logon does not start as an invitation.
            ClearJoinTarget();
            break;
        default:
            // A reason this feature does not report: logged, and the voice engine the logon
            // stopped is started again.
            KQChannelLine(0, "KQXboxOnlineMgr::HandleLogonExit - unknown exit reason ", exitInfo.ExitReason);
            if (gVoiceManager) gVoiceManager->Initialize();
            break;
    }
    // Reached by all exits. The next Update then sends the presence at once if somebody is signed
    // in, without waiting for the interval.
    mForcePresenceUpdate = true;
}

// The record is copied, so the caller's need not outlive the call, but it must hold at least as
// many bytes as mFriendToJoin. A null record changes nothing.
void KQXboxOnlineMgr::SetFriendToJoin(const std::uint8_t* record) {
    KQASSERT_TEXT(record, "friendToJoin");
    if (!record) return;
    std::memcpy(mFriendToJoin, record, sizeof mFriendToJoin);
    mAutoJoinGame = true;
    // This service serves one title: a friend's session found through it plays this one.
    mJoinTargetInThisTitle = true;
}

// Besides the auto-join this sets the mark that makes StartLogonFeature choose the invitation
// mode. The record must be as long as mGameInviteToJoin.
void KQXboxOnlineMgr::SetGameInviteToJoin(const std::uint8_t* record) {
    if (!record) return;
    std::memcpy(mGameInviteToJoin, record, sizeof mGameInviteToJoin);
    mAutoJoinGame = true;
    mHasGameInviteToJoin = true;
}

// The flags decide whether there is a target. The invitation's bytes stay where they are and mean
// nothing once mHasGameInviteToJoin is false.
void KQXboxOnlineMgr::ClearJoinTarget() {
    mAutoJoinGame = false;
    mJoinTargetInThisTitle = false;
    mHasGameInviteToJoin = false;
    std::memset(mFriendToJoin, 0, sizeof mFriendToJoin);
}

// May need several calls. For a host, the first one asks for the session's delete, sets
// mLogoffPending and returns; Update then runs the delete and calls again each frame. When no
// delete is pending and at most one task is left, the engine is logged off and the completion
// message goes out.
void KQXboxOnlineMgr::LogOff() {
    KQASSERT_TEXT(IsOnline(), "IsOnline()");
    if (mOnlineMuteListMgr) mOnlineMuteListMgr->Stop();
    if (mGameSessionTask) {
        mRemoveSessionPending = true;
        mUpdateSessionPending = false;
        mSessionUpdateMode = kSessionUpdate_UpToDate;
    }
    // On the first call the running tasks get their chance to finish; from the second on, the
    // non-persistent ones are closed so that they cannot hold the log-off up.
    if (mLogoffPending) mTaskMgr.CloseNonPersistentTasks();
    if (mUIXFriendsList) ReleaseFriendsList();
    // The delete has to be started and finished while the user is still signed in. One remaining
    // task does not hold the log-off back.
    if (mTaskMgr.GetNumTasks() > 1 || mRemoveSessionPending) {
        mLogoffPending = true;
        return;
    }
    mLogoffPending = false;
    mForcePresenceUpdate = false;
    // The players' records and mIsOnline change only if the engine did log off, so the game's view
    // stays in step with the engine's.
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

// Keeps the sign-in, tasks and session as they are and just has the next Update send the presence
// again.
void KQXboxOnlineMgr::Reset() {
    if (mIsOnline) mForcePresenceUpdate = true;
}

void KQXboxOnlineMgr::Shutdown() {
    // Makes a second call harmless, so the client is not cleaned up twice.
    if (IsShutdown()) return;
    KQWriteChannel0("KQXboxOnlineMgr: KQXboxOnlineMgr::Shutdown() IN\n");
    mTaskMgr.CloseAllTasks();
    if (mUIXFriendsList) ReleaseFriendsList();
    if (mIsOnline) LogOff();
    // Comes after the tasks, the friends list and the log-off, since all of these still use the
    // client.
    plat::OnlineCleanup();
    KQManager::Shutdown();
    KQWriteChannel0("KQXboxOnlineMgr: KQXboxOnlineMgr::Shutdown() OUT\n");
}

// On false both outputs are left untouched. The port is read because the call gives it, but it is
// not passed on.
bool KQXboxOnlineMgr::GetServiceAddress(plat::Ipv4Address& address, std::uint32_t& serviceID) const {
    std::uint32_t host = 0;
    std::uint16_t port = 0;
    if (!plat::OnlineGetServiceAddress(host, port)) return false;
    // Network byte order.
    address = plat::Ipv4Address{{static_cast<std::uint8_t>(host >> 24), static_cast<std::uint8_t>(host >> 16),
                                 static_cast<std::uint8_t>(host >> 8), static_cast<std::uint8_t>(host)}};
    // No service id is known from this call, so the caller gets 0.
    serviceID = 0;
    return true;
}

// The parameter belongs to whichever feature was chosen last, so it means something to the caller
// only while that is the logon.
std::uint32_t KQXboxOnlineMgr::GetLogonFeatureParam() const {
    KQASSERT(mUIXFeatureToStart == kLogonFeature);
    return mUIXFeatureParam;
}

// --- Message handlers

void KQXboxOnlineMgr::HandleStatusUpdate(KQGameMessage* msg) {
    // Gets the reports on the tasks that AddTask registered and picks the completion by task id.
    // Each id given to AddTask needs a case here, or its task is not closed when it ends.
    constexpr const char* kWho = "KQXboxOnlineMgr::HandleStatusUpdate";
    KQXbOnlineTaskStatus update;
    // Read checks the message and takes the task and its id out of it. Payload 1 is read below as
    // the status.
    if (!update.Read(msg, kWho)) return;
    const std::uint16_t taskID = update.taskID;
    plat::OnlineTaskHandle task = update.task;
    switch (taskID) {
        case 0: KQASSERT(false); break;
        case kTaskID_PlayerFeedback:
        case kTaskID_OfferingEnumerate: RemoveTask(task); break;
        case kTaskID_MatchSessionCreate: MatchSessionCreate(task, msg->GetPayloadLong(1)); break;
        case kTaskID_MatchSessionDelete: MatchSessionDeleteComplete(task, msg->GetPayloadLong(1)); break;
        // The update's task stays until the next update or the delete closes it.
        case kTaskID_MatchSessionUpdate: break;
        case kTaskID_NewContentCheck:
            // The task may be closed first because the status is in the message. The completion
            // may then start the enumeration under a new task.
            RemoveTask(task);
            NewContentCheckComplete(msg->GetPayloadLong(1));
            break;
        case kTaskID_FriendRequest: FriendRequestComplete(task, msg->GetPayloadLong(1)); break;
        // The task is passed on still open, since the results have to be read from it before it is
        // closed.
        case kTaskID_StringVerify: StringVerifyComplete(task, msg->GetPayloadLong(1)); break;
        default: break;
    }
}

void KQXboxOnlineMgr::HandleGameStateChange(KQGameMessage* msg) {
    constexpr const char* kWho = "KQXboxOnlineMgr::HandleGameStateChange";
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), kWho) ||
        !KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong}, kWho))
        return;
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    // Matches off the service, or without a signed-in user, have no session to create or remove.
    if (!network || !network->IsOnlineGame() || !mIsOnline) return;
    // Payload 0 is the new state word and payload 1 the one before. Each word holds both the mode
    // and the phase.
    const std::uint32_t next = msg->GetPayloadChecked(0, kClassID_KQULong)->GetULong();
    const std::uint32_t previous = msg->GetPayloadChecked(1, kClassID_KQULong)->GetULong();
    const auto mode = [](std::uint32_t word) { return IVokStateMgr::GetGameStateMode(word); };
    const auto phase = [](std::uint32_t word) { return IVokStateMgr::GetStatePhase(word); };
    // True only on the change itself: going from another phase to Action counts, a message from
    // Action to Action does not. This keeps a session from being created twice.
    const auto entering = [&](std::uint8_t value, auto part) { return part(next) == value && part(previous) != value; };

    if (entering(kGameStateMode_MultiplayerServer, mode)) {
        mStartSessionPending = true;
    } else if (mode(previous) == kGameStateMode_MultiplayerServer && mode(next) != kGameStateMode_MultiplayerServer) {
        // Leaving the server mode removes the session only if one was started, and the waiting
        // update goes with it so that it cannot stand before the delete in Update.
        if (mGameSessionTask) mRemoveSessionPending = true;
        mUpdateSessionPending = false;
        mSessionUpdateMode = kSessionUpdate_UpToDate;
    }
    if (mGameSessionTask) {
        if (entering(kGameStatePhase_PreAction, phase)) {
            // Probes are not answered while the level loads, and are answered again once the
            // action begins. The flags carry no set-data bit, so the null data here does not
            // replace what MatchSessionCreate set.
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
    // The create's task was shut down elsewhere, so its handle must not be closed or used again.
    // Without it the manager counts as having no session task.
    if (msg->GetPayloadUShort(0) == kTaskID_MatchSessionCreate) mGameSessionTask = nullptr;
}

void KQXboxOnlineMgr::HandleUpdateSessionStatus(KQGameMessage* msg) {
    constexpr const char* kWho = "KQXboxOnlineMgr::HandleUpdateSessionStatus";
    // Takes requests from the simulation's master only. They are dropped until the service has
    // confirmed the session, as there is no key to update before that.
    if (!KQMaySend(msg, KQSenderRight::MasterOf(kSystemChannel_Sim), kWho) ||
        !KQHasPayloads(msg, {kClassID_KQBool}, kWho) || !mSessionRegistered)
        return;
    mUpdateSessionPending = true;
    // True asks for an update at once, false for one that may wait for the interval. A weaker
    // request does not lower a stronger one: true followed by false still leaves
    // kSessionUpdate_Now.
    if (msg->GetPayloadBool(0))
        mSessionUpdateMode = kSessionUpdate_Now;
    else if (mSessionUpdateMode != kSessionUpdate_Now)
        mSessionUpdateMode = kSessionUpdate_Throttled;
}

// The network manager's players changed (joined, left, voice): the players list reads its
// entries again.
void KQXboxOnlineMgr::HandlePlayersListUpdated(KQGameMessage* msg) {
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), "KQXboxOnlineMgr::HandlePlayersListUpdated")) return;
    if (PlayersList()) PlayersList()->PlayersChanged();
}

// Maps the feedback screen's option to the service's number, the first option to 12 and the sixth
// to 17. An option outside the table asserts and gives 20.
std::uint32_t KQXboxOnlineMgr::FeedbackType(std::uint32_t what) {
    static constexpr std::uint32_t kTypes[kNumOfFeedbackOptions] = {12, 14, 13, 11, 10, 17};
    if (what < kNumOfFeedbackOptions) return kTypes[what];
    KQASSERT_TEXT(false, "false && \"Unknown feedback type!\"");
    return 20;
}

void KQXboxOnlineMgr::HandleSendPlayerFeedback(KQGameMessage* msg) {
    constexpr const char* kWho = "KQXboxOnlineMgr::HandleSendPlayerFeedback";
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), kWho) ||
        !KQHasPayloads(msg, {kClassID_KQInt64, kClassID_KQUInt, kClassID_KQUIStr}, kWho))
        return;
    // The message carries just the user id, so the flags are given as 0.
    const plat::XUID offender{static_cast<std::uint64_t>(msg->GetPayloadInt64(0)), 0};
    const std::uint32_t what = msg->GetPayloadUInt(1);
    KQASSERT_TEXT(what < kNumOfFeedbackOptions, "what >= 0 && what < kNumOfFeedbackOptions");
    const char16_t* context = msg->GetPayloadUIStr(2);
    // The complaining user's port, as the feedback screen sends it.
    const std::uint32_t port = msg->GetSenderPlayerNdx();
    plat::OnlineTaskHandle task = nullptr;
    // The port is checked first, so an invalid one never reaches the service; both kinds of
    // failure end in the same log line.
    if (port >= kMaxSplitScreenViews ||
        plat::OnlineFeedbackSend(port, offender, FeedbackType(what), context, &task) < 0) {
        KQChannelLine(0, "KQXboxOnlineMgr::HandleSendPlayerFeedback - XOnlineFeedbackSend failed");
        if (task) plat::OnlineTaskClose(task);
        return;
    }
    AddTask(task, kTaskID_PlayerFeedback, true);
}

// --- The friends list

namespace {

// The range is tested before the player's record is fetched, so any number may be passed, and a
// missing state manager answers false.
bool IsPortLoggedIn(std::uint32_t port) {
    VokStateMgr* state = VokStateMgr::Get();
    return state && port < KQXboxOnlineMgr::kMaxSplitScreenViews && state->GetLocalPlayerInfo(port).IsLoggedInToLive();
}

}  // namespace

// One list can be held at a time, and each success must be matched by ReleaseFriendsList. That the
// user is signed in is only asserted; the refusals here are for a held list, a bad port and a
// missing engine.
bool KQXboxOnlineMgr::AcquireFriendsList(std::uint32_t controller) {
    KQASSERT_TEXT(!mUIXFriendsList, "NULL == mUIXFriendsList");
    KQASSERT_TEXT(controller < kMaxSplitScreenViews, "port >= 0 && port < kMaxSplitScreenViews");
    KQASSERT_TEXT(IsPortLoggedIn(controller), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    if (mUIXFriendsList || controller >= kMaxSplitScreenViews || !Engine()) return false;
    ILiveFriendsList* list = nullptr;
    const std::int32_t result = Engine()->GetFriendsForUser(controller, &list);
    KQASSERT_TEXT(result >= 0, "SUCCEEDED(result)");
    if (result < 0 || !list) return false;
    mUIXFriendsList = list;
    return true;
}

void KQXboxOnlineMgr::ReleaseFriendsList() {
    KQASSERT_TEXT(mUIXFriendsList, "NULL != mUIXFriendsList");
    if (ILiveFriendsList* list = FriendsList()) list->Release();
    // Cleared so that Update stops refreshing the list and the destructor does not release it a
    // second time.
    mUIXFriendsList = nullptr;
}

// Runs each frame, but does work only while a list is held. The refresh comes first so that
// HasChanged speaks of this frame.
void KQXboxOnlineMgr::UpdateFriendsList() {
    ILiveFriendsList* list = FriendsList();
    if (!list) return;
    list->Refresh();
    if (list->HasChanged())
        KQSendMessage(kMsgID_FriendsListUpdated, KQMessageRoute::SendLocal(), [](KQGameMessage*) {});
}

bool KQXboxOnlineMgr::FriendsListIsReady() const {
    KQASSERT_TEXT(mUIXFriendsList, "NULL != mUIXFriendsList");
    return mUIXFriendsList && FriendsList()->IsReady();
}

// 0 while the list is missing or not ready, so a loop over the friends simply does not run then.
std::uint32_t KQXboxOnlineMgr::FriendsListGetSize() const {
    KQASSERT_TEXT(mUIXFriendsList, "NULL != mUIXFriendsList");
    KQASSERT_TEXT(FriendsListIsReady(), "FriendsListIsReady()");
    return FriendsListIsReady() ? FriendsList()->Count() : 0;
}

// False means no list or an index past its end, with user unchanged. A record that cannot be read
// still answers true, with user filled from an all-zero record.
bool KQXboxOnlineMgr::FriendsListGetFriend(std::uint32_t index, KQXbOnlineUserInfo& user) const {
    KQASSERT_TEXT(mUIXFriendsList, "NULL != mUIXFriendsList");
    KQASSERT_TEXT(FriendsListIsReady(), "FriendsListIsReady()");
    // An index from a screen: checked against the list before it is read.
    KQASSERT_TEXT(index < FriendsListGetSize(), "idx < FriendsListGetSize()");
    if (!FriendsListIsReady() || index >= FriendsListGetSize()) return false;
    std::uint8_t record[kXbFriendRecordSize] = {};
    if (FriendsList()->GetFriendByIndex(index, record) < 0) std::memset(record, 0, sizeof record);
    user.FillFromFriendRecord(record);
    return true;
}

// Compares the XUID at the start of each record directly, without building a full user entry.
// Entries that cannot be read are passed over, and a list that is not ready answers false.
bool KQXboxOnlineMgr::IsFriend(const KQXbOnlineUserInfo& user) const {
    if (!FriendsListIsReady()) return false;
    const std::uint32_t count = FriendsListGetSize();
    std::uint8_t record[kXbFriendRecordSize];
    for (std::uint32_t i = 0; i < count; ++i) {
        if (FriendsList()->GetFriendByIndex(i, record) < 0) continue;
        plat::XUID xuid{};
        std::memcpy(&xuid, record, sizeof xuid);
        if (user == xuid) return true;
    }
    return false;
}

// Fills users with the friends who are not in the team of the controller's user. The array is
// emptied first, also when the list is not ready, and the answer equals its new size.
std::uint32_t KQXboxOnlineMgr::GetPotentialRecruits(std::uint32_t controller, KQArray<KQXbOnlineUserInfo>& users) const {
    users.Clear();
    if (!FriendsListIsReady()) return 0;
    const std::uint32_t count = FriendsListGetSize();
    std::uint32_t added = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        KQXbOnlineUserInfo user;
        if (!FriendsListGetFriend(i, user) || mTeams.IsTeamMember(controller, user.GetOnlineUserId())) continue;
        users.Add(user);
        ++added;
    }
    return added;
}

// Takes ownership of message whatever the outcome: on failure it is deleted here, on success it is
// held until FriendRequestComplete. The caller must not use it after the call. It may be null for
// a request without a message.
bool KQXboxOnlineMgr::SendFriendRequest(std::uint32_t controller, const plat::XUID& user, KQXboxMessage* message) {
    KQASSERT_TEXT(IsPortLoggedIn(controller), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(!mFriendRequestMsg, "NULL == mFriendRequestMsg");
    plat::OnlineTaskHandle task = nullptr;
    std::int32_t result = plat::kOnline_Error;
    // While an earlier request still holds its message no second one is sent, and the preset error
    // leads to the failing path.
    if (!mFriendRequestMsg && controller < kMaxSplitScreenViews)
        result = plat::OnlineFriendsRequest(controller, user, message ? message->CreateHandle() : nullptr, &task);
    if (result < 0) {
        if (task) plat::OnlineTaskClose(task);
        KQChannelPrintf(0, "Failed to send friend request 0x%08x\n", static_cast<unsigned>(result));
        delete message;
        return false;
    }
    AddTask(task, kTaskID_FriendRequest, false);
    mFriendRequestMsg = message;
    return true;
}

void KQXboxOnlineMgr::FriendRequestComplete(plat::OnlineTaskHandle task, std::int32_t status) {
    // The message had to live until the task ended, since the request was started with a handle
    // made from it.
    delete mFriendRequestMsg;
    mFriendRequestMsg = nullptr;
    KQXboxMessageMgr::SendMessageSendComplete(status);
    RemoveTask(task);
}

// The user is looked up in the friends list first, and an answer goes out only for somebody found
// there. Answers run from 0 to 2. True means that the call was started, not that the service has
// accepted it.
bool KQXboxOnlineMgr::AnswerFriendRequest(std::uint32_t controller, const plat::XUID& user, std::uint32_t answer) {
    KQASSERT_TEXT(IsPortLoggedIn(controller), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(FriendsListIsReady(), "FriendsListIsReady()");
    if (!FriendsListIsReady() || controller >= kMaxSplitScreenViews || answer > 2) return false;
    const std::uint32_t count = FriendsListGetSize();
    for (std::uint32_t i = 0; i < count; ++i) {
        KQXbOnlineUserInfo entry;
        if (!FriendsListGetFriend(i, entry) || entry != user) continue;
        plat::OnlineTaskHandle task = nullptr;
        const std::int32_t result = plat::OnlineFriendsAnswerRequest(controller, entry.GetOnlineUserId(), answer, &task);
        if (result < 0) {
            if (task) plat::OnlineTaskClose(task);
            return false;
        }
        // Nobody waits for the answer's end: the friends list shows it.
        AddTask(task, kTaskID_FriendRequest, false);
        return true;
    }
    KQASSERT_TEXT(false, "NULL != pToFriend");
    return false;
}

// --- String verification

bool KQXboxOnlineMgr::VerifyStrings(const KQArray<KQUnicodeString>& strings) {
    KQASSERT_TEXT(strings.Size() > 0 && strings.Size() <= 4, "! strings.IsEmpty() && strings.size() <= 4");
    // The number of strings doubles as the busy mark, so one verification runs at a time.
    // StringVerifyComplete sets it back to 0.
    if (mNumStringsToVerify != 0) {
        KQChannelLine(0, "Failed to start string verification: one is running");
        return false;
    }
    if (strings.Size() == 0 || strings.Size() > 4) return false;
    const char16_t* texts[4] = {};
    for (std::uint32_t ii = 0; ii < strings.Size(); ++ii) {
        KQASSERT_TEXT(strings[ii].Length() < 256, "strings[ii].Length() < 256");
        // Only the pointer is stored, so strings has to stay alive until the service call below
        // has returned.
        texts[ii] = strings[ii].CStr();
    }
    // The check is not tied to a particular player, so the first signed-in port is used. With
    // nobody signed in, the error is set without calling the service.
    const int port = plat::OnlineFirstSignedInPort();
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t result =
        port < 0 ? XONLINE_E_LOGON_INVALID_USER
                 : plat::OnlineStringVerify(static_cast<std::uint32_t>(port), strings.Size(), texts,
                                            KQXboxMessage::kLanguage, &task);
    if (result < 0) {
        if (task) plat::OnlineTaskClose(task);
        KQChannelLine(0, "Failed to start string verification");
        return false;
    }
    // Set only after the start has succeeded, so a failure does not leave later checks locked out.
    mNumStringsToVerify = static_cast<std::uint8_t>(strings.Size());
    AddTask(task, kTaskID_StringVerify, false);
    return true;
}

bool KQXboxOnlineMgr::VerifyString(const KQUnicodeString& text) {
    KQArray<KQUnicodeString> strings;
    strings.Add(text);
    return VerifyStrings(strings);
}

// Sends one flag for the whole check and then one for each string. Two strings with results 0 and
// -1 give true, true, false; if the check itself failed all three are false.
void KQXboxOnlineMgr::StringVerifyComplete(plat::OnlineTaskHandle task, std::int32_t status) {
    KQASSERT_TEXT(mNumStringsToVerify > 0, "mNumStringsToVerify > 0");
    // Keeps the count within the four places of results.
    const std::uint32_t count = mNumStringsToVerify <= 4 ? mNumStringsToVerify : 4;
    std::int32_t results[4] = {-1, -1, -1, -1};
    const bool ok = status >= 0 && count > 0 && plat::OnlineStringVerifyGetResults(task, count, results) >= 0;
    KQSendMessage(kMsgID_VerifyStringsComplete, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(ok);
        for (std::uint32_t i = 0; i < count; ++i) msg->AddPayload(ok && results[i] >= 0);
    });
    mNumStringsToVerify = 0;
    // Closed last, because the results were read from this task above.
    RemoveTask(task);
}
void KQXboxOnlineMgr::HandleUIXInput(KQGameMessage* msg) {
    constexpr const char* kWho = "KQXboxOnlineMgr::HandleUIXInput";
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), kWho) || !KQHasPayloads(msg, {kClassID_KQULong}, kWho)) return;
    const std::uint32_t flags = msg->GetPayloadChecked(0, kClassID_KQULong)->GetULong();
    // Flag 4, the engine's reboot request, never comes: there is no dashboard to go to.
    if (!(flags & kLiveWorkFlag_FeatureExited) || !Engine()) return;
    UIXExitInfo exitInfo;
    const std::int32_t rc = Engine()->GetExitInfo(exitInfo);
    KQASSERT_TEXT(rc >= 0, "!FAILED(result)");
    // A negative Result is just logged when the call itself worked: a failed logon ends that way,
    // and HandleLogonExit needs the record to name the reason.
    if (rc < 0 || exitInfo.Result < 0) KQChannelLine(0, "KQXboxOnlineMgr::HandleUIXInput - GetExitInfo() failed");
    // Replaces whatever the failed call may have left by a fresh record, so that no half-filled
    // one is acted on.
    if (rc < 0) exitInfo = UIXExitInfo{};
    if (exitInfo.FeatureID == UIX_LOGON_FEATURE) {
        HandleLogonExit(exitInfo);
    } else if (exitInfo.FeatureID == UIX_FRIENDS_FEATURE) {
        HandleFriendsExit(exitInfo);
    } else if (exitInfo.FeatureID == UIX_PLAYERS_FEATURE) {
        // The pages may have changed the mutes: the lists are fetched and applied again.
        if (mOnlineMuteListMgr) mOnlineMuteListMgr->Start();
    }
    // Posted after the feature's own handling, and also when the exit record could not be read, so
    // that whoever waits for the pages to close is told.
    KQSendMessage(kMsgID_UIXExited, KQMessageRoute::PostLocal(), [](KQGameMessage*) {});
}

// Answers for the first signed-in port only. False, with teamID unchanged, when nobody is signed
// in, the team data has not arrived or the user has no team.
bool KQXboxOnlineMgr::GetCurrentTeamID(std::uint8_t teamID[8]) const {
    const int port = plat::OnlineFirstSignedInPort();
    if (port < 0 || !mTeams.IsTeamCacheValid(static_cast<std::uint8_t>(port))) return false;
    plat::XUID team{};
    if (!mTeams.GetTeamXUID(static_cast<std::uint8_t>(port), team)) return false;
    std::memcpy(teamID, &team.qwUserID, sizeof team.qwUserID);
    return true;
}

void KQXboxOnlineMgr::HandleTeamMembershipComplete(KQGameMessage* msg) {
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), "KQXboxOnlineMgr::HandleTeamMembershipComplete")) return;
    // Second half of the sign-in: HandleLogonExit held this message back until the team query had
    // ended.
    KQSendMessage(kMsgID_LogonComplete, KQMessageRoute::SendLocal(), [](KQGameMessage*) {});
}

void KQXboxOnlineMgr::HandleLogonComplete(KQGameMessage* msg) {
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), "KQXboxOnlineMgr::HandleLogonComplete")) return;
    // The backdrop screen asks once signed in; a development sign-in asks in its place.
    if (mIsOnline && VokGetHostOptions().liveLogon != VokHostOptions::LiveLogon::kNone) CheckForNewContent();
}

// --- New content and the downloader

void KQXboxOnlineMgr::CheckForNewContent() {
    plat::OnlineTaskHandle task = nullptr;
    const int port = plat::OnlineFirstSignedInPort();
    // With nobody signed in the call is not made, and the error takes the same path as a refused
    // one.
    const std::int32_t rc =
        port < 0 ? plat::kOnline_Error : plat::OnlineOfferingIsNewContentAvailable(static_cast<std::uint32_t>(port), &task);
    if (rc < 0 || !task) {
        KQChannelLine(0, "KQXboxOnlineMgr::CheckForNewContent - XOnlineOfferingIsNewContentAvailable failed");
        if (task) plat::OnlineTaskClose(task);
        return;
    }
    AddTask(task, kTaskID_NewContentCheck, false);
}

// With new content it sets mNewContentAvailable and goes on to ask for the list of offerings. The
// mark is set first, so it stays even if that second request cannot be started.
void KQXboxOnlineMgr::NewContentCheckComplete(std::int32_t status) {
    if (status != XONLINE_S_OFFERING_NEW_CONTENT) {
        KQChannelLine(0, "No new content available for download");
        return;
    }
    KQChannelLine(0, "New content available for download");
    mNewContentAvailable = true;
    // The enumeration's parameters ask for at most 4 offerings.
    constexpr std::uint32_t kMaxOfferings = 4;
    KQChannelLine(0, "Offering enumeration buffer size = ", plat::OnlineOfferingEnumerateMaxSize(kMaxOfferings));
    const VokStateMgr* state = VokStateMgr::Get();
    if (!state) return;
    std::int32_t port = -1;
    // The loop stops at the first signed-in port; port keeps -1 when there is none, and nothing is
    // enumerated then.
    for (std::uint32_t p = 0; p < kMaxSplitScreenViews && port < 0; ++p)
        if (const_cast<VokStateMgr*>(state)->GetLocalPlayerInfo(p).IsLoggedInToLive()) port = static_cast<std::int32_t>(p);
    if (port < 0) return;
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t rc = plat::OnlineOfferingEnumerate(static_cast<std::uint32_t>(port), &task);
    if (rc < 0 || !task) {
        KQChannelLine(0, "KQXboxOnlineMgr::NewContentCheckComplete - XOnlineOfferingEnumerate failed");
        if (task) plat::OnlineTaskClose(task);
        return;
    }
    AddTask(task, kTaskID_OfferingEnumerate, false);
}

// Layout: the tag in bytes 0 to 3, 0xFF in bytes 4 to 7, the controller in byte 8 and the logon
// token from byte 16. Without a logon everything from byte 8 on stays 0.
void KQXboxOnlineMgr::BuildDownloaderLaunchData(std::uint8_t data[3072], const std::uint8_t* logon,
                                                std::uint8_t controller) {
    // The caller passes an uninitialised array, so it is cleared first; otherwise leftover stack
    // contents would go along to the next image.
    std::memset(data, 0, plat::kLaunchDataSize);
    std::memcpy(data, "10ld", 4);
    std::memset(data + 4, 0xFF, 4);
    if (!logon) return;
    data[8] = controller;
    std::memcpy(data + 16, logon, plat::kOnlineLogonTokenSize);
}

namespace {

// The saved logon of the port's user: the service's one-use token, waited for (the title is
// about to end). False when it cannot be had within 2 s.
bool SaveLogonState(std::uint32_t port, std::uint8_t token[plat::kOnlineLogonTokenSize]) {
    plat::OnlineTaskHandle task = nullptr;
    if (plat::OnlineSaveLogonState(port, &task) < 0 || !task) {
        if (task) plat::OnlineTaskClose(task);
        return false;
    }
    std::int32_t status = XONLINETASK_S_RUNNING;
    // At most 200 rounds of 10 ms, which makes the 2 s. The wait blocks the calling thread, and a
    // task that is still running afterwards counts as failed.
    for (int wait = 0; wait < 200 && status == XONLINETASK_S_RUNNING; ++wait) {
        status = plat::OnlineTaskContinue(task);
        if (status == XONLINETASK_S_RUNNING) plat::SleepMs(10);
    }
    // The running status is excluded by name, as a test for a negative status alone would not
    // catch a wait that ran out. The token is read before the task is closed.
    const bool saved = status >= 0 && status != XONLINETASK_S_RUNNING && plat::OnlineGetLogonState(task, token) >= 0;
    plat::OnlineTaskClose(task);
    return saved;
}

}  // namespace

void KQXboxOnlineMgr::LaunchDownloader(std::uint8_t controller) {
    std::uint8_t data[plat::kLaunchDataSize];
    // The form without a logon is the default; it is overwritten below only if a token was
    // obtained.
    BuildDownloaderLaunchData(data, nullptr, 0);
    bool withLogon = false;
    // The logon is passed on only for the controller that the pages were last started with.
    // Another controller, or nobody signed in, launches without one.
    if (IsOnline() && controller == mUIXFeatureController) {
        KQASSERT_TEXT(controller != 255, "kInvalidPlayerID != starter");
        std::uint8_t token[plat::kOnlineLogonTokenSize];
        // A controller beyond the four ports launches without a logon.
        if (controller < kMaxSplitScreenViews && SaveLogonState(controller, token)) {
            BuildDownloaderLaunchData(data, token, controller);
            KQChannelLine(0, "Launching downloader with logon on controller ", static_cast<std::uint32_t>(controller));
            withLogon = true;
        }
    }
    if (!withLogon) KQChannelLine(0, "Launching downloader without logon", static_cast<std::uint32_t>(controller));
    // A successful launch ends this title and does not return, so the line after it is reached
    // only on failure.
    const std::uint32_t result = plat::LaunchNewImage(kDownloaderImage, data, sizeof data);
    KQChannelLine(0, "KQXboxOnlineMgr::LaunchDownloader - XLaunchNewImage failed: ", result);
}
