/*
 * Downloads a mute list for each signed-in, non-guest port and pushes it onto the players of the
 * running game. Start opens the startup task and the downloads and registers them with the Live
 * manager when there is one; their progress comes back as messages to OnStatusUpdate, which finds
 * the port from the task id. A successful download passes through ListComplete, which marks the
 * list usable, to ApplyList, which mutes or unmutes the remote players one by one. A stored handle
 * means a task still to be closed here, so it is set to null as soon as the task is removed or the
 * manager reports it shut down.
 */
#include "online/components/KQXbOnlineMuteListMgr.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/input/IVoiceManager.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/tasks/KQXbOnlineTask.h"
#include "online/tasks/KQXbOnlineTaskIDs.h"
#include "platform/online/LiveWire.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/player/KQXbOnlineUserInfo.h"
#include "state/player/VokPlayerInfo.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

// Start registers its tasks with the Live manager, so they are withdrawn through it; the direct
// close serves when no manager exists. The handle is passed by value, so callers must null their
// own copy or it would be removed twice.
void RemoveTask(plat::OnlineTaskHandle task) {
    if (!task) return;
    if (IKQXboxOnlineMgr* live = IKQXboxOnlineMgr::Get())
        live->RemoveTask(task);
    else
        plat::OnlineTaskClose(task);
}

}  // namespace

KQXbOnlineMuteListMgr::KQXbOnlineMuteListMgr() {
    KQGameMessageHandler<KQXbOnlineMuteListMgr>::Register(this, kMsgID_XboxOnlineStatusUpdate,
                                                          &KQXbOnlineMuteListMgr::OnStatusUpdate);
    KQGameMessageHandler<KQXbOnlineMuteListMgr>::Register(this, kMsgID_XboxOnlineTaskShutdown,
                                                          &KQXbOnlineMuteListMgr::OnTaskShutdown);
}

// The bus holds this object's address for both messages, so both registrations must go before the
// object does. With the bus already gone there is nothing to undo.
KQXbOnlineMuteListMgr::~KQXbOnlineMuteListMgr() {
    Stop();
    if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get()) {
        bus->UnregisterProcessor(kMsgID_XboxOnlineStatusUpdate, this);
        bus->UnregisterProcessor(kMsgID_XboxOnlineTaskShutdown, this);
        KQASSERT_TEXT(!bus->IsProcessorRegistered(this), "!IKQGameMessageMgr::Get()->IsProcessorRegistered(this)");
    }
}

void KQXbOnlineMuteListMgr::ClearList(PortList& list) {
    // The task goes first because it was given the addresses of mUsers and mNumUsers to fill. The
    // old bytes stay in mUsers, but a cleared mInUse keeps IsMuted from reading them.
    RemoveTask(list.mGetListTask);
    list.mGetListTask = nullptr;
    list.mNumUsers = 0;
    list.mInUse = false;
}

bool KQXbOnlineMuteListMgr::Start() {
    // The startup handle doubles as the started flag, so a second call fetches nothing, not even
    // for a port signed in since; Stop has to come first.
    if (mStartupTask) return true;
    plat::OnlineTaskHandle startup = nullptr;
    if (plat::OnlineMutelistStartup(&startup) < 0) {
        KQASSERT(false);
        return false;
    }
    mStartupTask = startup;
    IKQXboxOnlineMgr* live = IKQXboxOnlineMgr::Get();
    if (live) live->AddTask(startup, kTaskID_MuteListStartup, true);
    VokStateMgr* state = VokStateMgr::Get();
    // Without a state manager the loop does not run, and Start still succeeds with the startup
    // task alone.
    for (std::uint32_t port = 0; port < kNumPorts && state; ++port) {
        const VokPlayerInfo& player = state->GetLocalPlayerInfo(port);
        if (!player.IsLoggedInToLive() || player.GetOnlineUserInfo().IsOnlineGuest()) continue;
        PortList& list = mPlayerMuteList[port];
        plat::OnlineTaskHandle task = nullptr;
        // The service fills the array and the count while the task runs, so both live in the
        // member list and not on the stack.
        if (plat::OnlineMutelistGet(port, kMaxUsersAsked, list.mUsers, &list.mNumUsers, &task) < 0) {
            KQASSERT(false);
            KQChannelLine(0, "MUTE_LIST: Unable to start get for port ", port);
            // Undoes the startup task and the downloads of earlier ports, so IsStarted turns false
            // and a later Start begins afresh.
            Stop();
            return false;
        }
        list.mGetListTask = task;
        // The port is encoded in the id: port 2 gets kTaskID_MuteListDownloadPort0 + 2, and
        // OnStatusUpdate subtracts the base to get 2 back.
        if (live) live->AddTask(task, static_cast<std::uint16_t>(kTaskID_MuteListDownloadPort0 + port), false);
    }
    return true;
}

bool KQXbOnlineMuteListMgr::Stop() {
    for (PortList& list : mPlayerMuteList) ClearList(list);
    RemoveTask(mStartupTask);
    mStartupTask = nullptr;
    return true;
}

bool KQXbOnlineMuteListMgr::IsMuted(std::uint32_t port, const plat::XUID& user) const {
    if (port >= kNumPorts) return false;
    const PortList& list = mPlayerMuteList[port];
    VokStateMgr* state = VokStateMgr::Get();
    // A list not in use is expected only for a port that is signed out or a guest; otherwise the
    // question came before the download completed.
    KQASSERT_TEXT(list.mInUse || !state || !state->GetLocalPlayerInfo(port).IsLoggedInToLive() ||
                      state->GetLocalPlayerInfo(port).GetOnlineUserInfo().IsOnlineGuest(),
                  "mPlayerMuteList[localPlayerIdx].mInUse || IVokStateMgr::Get()->GetLocalPlayerInfo( localPlayerIdx "
                  ")->GetOnlineUserInfo().IsOnlineGuest()");
    if (!list.mInUse) return false;
    // Reading stops at the capacity of mUsers: a reported count of 300 would search 275 entries.
    const std::uint32_t count = list.mNumUsers < kMaxUsers ? list.mNumUsers : kMaxUsers;
    for (std::uint32_t ii = 0; ii < count; ++ii) {
        plat::XUID entry{};
        // Entries are raw bytes spaced kOnlineMuteUserSize apart with no alignment promised for an
        // XUID, so each is copied out rather than cast in place.
        std::memcpy(&entry, list.mUsers + ii * plat::kOnlineMuteUserSize, sizeof entry);
        // Only the guest bits of the flags are compared; a difference in other flag bits does not
        // stop a match.
        if (entry.qwUserID == user.qwUserID &&
            (entry.dwUserFlags & kXbOnlineUserFlags_Guest) == (user.dwUserFlags & kXbOnlineUserFlags_Guest))
            return true;
    }
    return false;
}

void KQXbOnlineMuteListMgr::OnStatusUpdate(KQGameMessage* msg) {
    constexpr const char* kWho = "KQXbOnlineMuteListMgr::OnStatusUpdate";
    KQXbOnlineTaskStatus update;
    if (!update.Read(msg, kWho)) return;
    const std::uint16_t taskID = update.taskID;
    const std::int32_t status = update.status;
    plat::OnlineTaskHandle task = update.task;
    if (taskID == kTaskID_MuteListStartup) {
        KQASSERT_TEXT(status >= 0, "! FAILED(status)");
        return;
    }
    // The range check must precede the subtraction, whose result indexes mPlayerMuteList.
    if (taskID < kTaskID_MuteListDownloadPort0 || taskID > kTaskID_MuteListDownloadPort3) return;
    const std::uint32_t port = taskID - kTaskID_MuteListDownloadPort0;
    // A stale task's status completes no list.
    KQASSERT_TEXT(task == mPlayerMuteList[port].mGetListTask, "task == mPlayerMuteList[port].mGetListTask");
    // The null test matters because a port with no open task holds null, which a null task would
    // otherwise match.
    if (!task || task != mPlayerMuteList[port].mGetListTask) return;
    if (status == XONLINETASK_S_SUCCESS) ListComplete(port);
}

void KQXbOnlineMuteListMgr::OnTaskShutdown(KQGameMessage* msg) {
    constexpr const char* kWho = "KQXbOnlineMuteListMgr::OnTaskShutdown";
    // Accepts the message from a local sender only, and checks for the one unsigned short before
    // reading it.
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), kWho) || !KQHasPayloads(msg, {kClassID_KQUShort}, kWho)) return;
    // The Live manager closed the task itself: its handle is no longer ours to close.
    const std::uint16_t taskID = msg->GetPayloadUShort(0);
    // Nulling this handle also makes IsStarted false, so Start may run again; lists already
    // downloaded stay in use.
    if (taskID == kTaskID_MuteListStartup) mStartupTask = nullptr;
    if (taskID >= kTaskID_MuteListDownloadPort0 && taskID <= kTaskID_MuteListDownloadPort3)
        mPlayerMuteList[taskID - kTaskID_MuteListDownloadPort0].mGetListTask = nullptr;
}

void KQXbOnlineMuteListMgr::ListComplete(std::uint32_t port) {
    KQASSERT_TEXT(port < kNumPorts, "port >= 0 && port < XGetPortCount()");
    PortList& list = mPlayerMuteList[port];
    KQASSERT_TEXT(list.mGetListTask != nullptr, "NULL != mPlayerMuteList[port].mGetListTask");
    RemoveTask(list.mGetListTask);
    list.mGetListTask = nullptr;
    // Must be set before ApplyList, since IsMuted answers false for a list not in use and every
    // player would be unmuted.
    list.mInUse = true;
    ApplyList(port);
}

void KQXbOnlineMuteListMgr::ApplyList(std::uint32_t port) {
    VokStateMgr* state = VokStateMgr::Get();
    const IVokRulesMgr* rules = IVokRulesMgr::Get();
    IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (!state || !rules || !network || !state->IsPlayerActive(port)) return;
    if (!state->GetLocalPlayerInfo(port).IsLoggedInToLive()) return;
    const KQPlayerID localID = rules->GetLocalPlayerID(port);
    VokPlayerInfo* local = network->GetPlayerInfo(localID);
    if (!local) return;
    // The last index is inclusive and slots may be empty: a last index of 3 visits 0 to 3 and
    // skips the inactive ones.
    const std::int32_t last = network->GetLastPlayerIndex();
    for (std::int32_t ii = 0; ii <= last; ++ii) {
        if (!network->IsPlayerActiveAt(ii)) continue;
        const VokPlayerInfo* remote = network->GetPlayerInfoAt(ii);
        KQASSERT_TEXT(remote != nullptr, "remotePlayerInfo != NULL");
        if (!remote || remote == local || remote->GetPlayerID() == localID.GetByte()) continue;
        const bool muted = IsMuted(port, remote->GetOnlineUserInfo().GetOnlineUserId());
        // Applied in both directions, so a player who is no longer on the list loses an earlier
        // mute in the voice manager and in the muted set alike.
        if (gVoiceManager) gVoiceManager->SetMute(localID.GetByte(), remote->GetPlayerID(), muted);
        const KQPlayerID remoteID(remote->GetPlayerID());
        if (muted)
            local->GetMutedList().AddPlayer(remoteID);
        else
            local->GetMutedList().RemovePlayer(remoteID);
        UpdatePlayerMute(port, remote->GetPlayerID());
    }
}

void KQXbOnlineMuteListMgr::UpdatePlayerMute(std::uint32_t port, std::uint8_t remotePlayerID) {
    VokStateMgr* state = VokStateMgr::Get();
    const IVokRulesMgr* rules = IVokRulesMgr::Get();
    IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (!state || !rules || !network || port >= kNumPorts) return;
    // The players of this console hear one another through no mute list.
    if (KQPlayerID(remotePlayerID).mSystemID == rules->GetLocalSystemID() || !state->IsPlayerActive(port)) return;
    const std::uint8_t localID = rules->GetLocalPlayerID(port).GetByte();
    const VokPlayerInfo* remote = network->GetPlayerInfo(KQPlayerID(remotePlayerID));
    if (!remote) {
        KQASSERT(false);
        return;
    }
    // Looked up again from the port's list rather than passed in, so the message agrees with
    // IsMuted whoever calls this.
    const bool muted = IsMuted(port, remote->GetOnlineUserInfo().GetOnlineUserId());
    // This console and the host, which tells the muted player's console.
    KQSendMessage(kMsgID_UpdatePlayerMute, KQMessageRoute::Send(), [&](KQGameMessage* msg) {
        // Payloads are positional: the muting player, the muted player, then the flag.
        msg->AddPayload(localID);
        msg->AddPayload(remotePlayerID);
        msg->AddPayload(muted);
        msg->AddDestinationScope2(kSystemChannel_Players);
    });
}
