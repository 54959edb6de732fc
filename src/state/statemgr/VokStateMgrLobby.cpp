// The lobby of a multiplayer game: the host's assignments applied to this console's game
// description and local player records, and on the host the setup timer with auto-start,
// the launch decision, the five-second launch countdown, the game status and the list of
// players sent to waiting consoles.
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokDataMgr.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

// With 5, StepCountdown sends 5, 4, 3, 2 and 1 about a second apart and reports the launch about a
// second after the 1, so roughly five seconds pass in all.
constexpr std::int16_t kLaunchCountdownSeconds = 5;
constexpr std::int32_t kMPSquadCount = 3;
constexpr std::uint32_t kPlayerListRefreshTicks = 3000;
constexpr float kLaunchSyncTimeout = 60.0f;
// The value the server access goes back to its holder with after a launch.
constexpr std::int32_t kServerAccessAfterLaunch = 5;

// Without a clock the time stands at 0, so time differences taken from it do not grow: a countdown
// sends its forced first number and then waits.
float RealNow() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetRealTime() : 0.0f;
}

// The message goes to the whole channel, but HandlePlayerReadyAssign changes a record only on the
// console whose system id is inside playerID. The sender's own records are not touched here.
void SendReadyAssign(std::uint8_t playerID, bool ready) {
    KQSendMessage(kMsgID_PlayerReadyAssign, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned char>(playerID));
        msg->AddPayload(ready);
    });
}

// The systems of a channel in its slave scope (consoles waiting for the next mission on
// channel 5).
KQSystemIDSet ChannelSystems(std::uint8_t channel) {
    return IVokRulesMgr::Get()->GetSystemIDSet(channel, kSystemScope_Slaves);
}

}  // namespace

// --- Shared checks.

bool VokStateMgr::ForMe(std::uint8_t playerID, const char* handler, bool logOther) const {
    // A player id holds a system id and a controller index. Only the system is compared, so a
    // handler that gets true still has to pick the local record by mControllerIdx. Handlers pass
    // logOther as false when a message about someone else's player is normal.
    if (KQPlayerID(playerID).mSystemID == IVokRulesMgr::Get()->GetLocalSystemID()) return true;
    if (logOther) KQChannelLine(0, handler, " - Not for me");
    return false;
}

void VokStateMgr::TellUI() const {
    KQSendMessage(kMsgID_LocalPlayerInfoUpdated, KQMessageRoute::SendLocal());
}

// --- Assignments.

void VokStateMgr::HandleUpdateServerStatus(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleUpdateServerStatus";
    // The holder of the server setup may send it as well as the host.
    const std::uint8_t holder = mLocalGameInfo->GetServerSetupSempahore();
    // 0xFF means that nobody holds the server setup. It is ruled out before the comparison, so a
    // free setup cannot match a sender. A message made on this console also fails this test and
    // needs the master's right instead.
    const bool fromHolder = msg && msg->IsIncoming() && holder != 0xFF && msg->GetSender() == holder;
    if (!fromHolder && !KQMaySend(msg, KQSenderRight::MasterOf(kSystemChannel_Sim), kWho)) return;
    if (!KQHasPayloads(msg, {kClassID_KQInt}, kWho)) return;
    const std::int32_t status = msg->GetPayloadInt(0);
    // The comparison has to come before the assignment, otherwise the old status is gone and a
    // change could not be seen. The flag makes the next UpdateLobby send one local update.
    if (status != mLocalGameInfo->GetGameStatus()) mLobbyInfoChanged = true;
    mLocalGameInfo->SetGameStatus(status);
}

void VokStateMgr::HandleMPTeamAssignment(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleMPTeamAssignment";
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQInt}, kWho)) return;
    const std::uint8_t player = msg->GetPayloadUChar(0);
    const std::int32_t squad = msg->GetPayloadInt(1);
    // Squads 0, 1 and 2 pass; -1 or 3 is logged and dropped before any player record is touched.
    if (squad < 0 || squad >= kMPSquadCount) {
        KQChannelLine(0, kWho, " - squad ", squad, " out of range, ignored");
        return;
    }
    if (!ForMe(player, kWho, true)) return;
    VokPlayerInfo& info = GetLocalPlayerInfo(KQPlayerID(player).mControllerIdx);
    info.SetSquad(squad);  // assigned exactly when the squad is not None
    TellUI();
}

void VokStateMgr::HandlePlatoonLeaderVoteAssignment(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandlePlatoonLeaderVoteAssignment";
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQUChar}, kWho)) return;
    const std::uint8_t player = msg->GetPayloadUChar(0);
    if (!ForMe(player, kWho, true)) return;
    // A vote names a player of the game, or none.
    const std::uint8_t candidate = msg->GetPayloadUChar(1);
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    // The undefined id passes without a lookup, since it stands for no vote. Any other candidate
    // must be found by the network manager, so without that manager only the empty vote is
    // accepted.
    if (candidate != kPlayerID_Undefined && (!network || !network->GetPlayerInfo(KQPlayerID(candidate)))) {
        KQChannelLine(0, kWho, " - no candidate ", static_cast<std::uint32_t>(candidate), ", ignored");
        return;
    }
    GetLocalPlayerInfo(KQPlayerID(player).mControllerIdx).SetPlatoonLeaderVote(KQPlayerID(candidate));
    TellUI();
}

void VokStateMgr::HandleSetSetupTimeRemaining(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleSetSetupTimeRemaining";
    if (!KQHasPayloads(msg, {kClassID_KQFloat}, kWho)) return;
    const float seconds = msg->GetPayloadFloat(0);
    // Infinity and NaN are stopped here, before they reach the auto-start time in the game
    // description. A refused time leaves the old one in place and raises no lobby change.
    if (!std::isfinite(seconds)) {
        KQChannelLine(0, kWho, " - a time that is no number, ignored");
        return;
    }
    mLocalGameInfo->SetAutoStartTime(seconds);
    mLobbyInfoChanged = true;
}

void VokStateMgr::HandlePlayerReadyAssign(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandlePlayerReadyAssign";
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQBool}, kWho)) return;
    const std::uint8_t player = msg->GetPayloadUChar(0);
    if (ForMe(player, kWho, false))
        GetLocalPlayerInfo(KQPlayerID(player).mControllerIdx).SetReady(msg->GetPayloadBool(1));
    // The interface is told even when the player belongs to another console. Only the change to
    // the local record depends on ForMe.
    TellUI();
}

void VokStateMgr::HandlePlayerNameUpdate(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandlePlayerNameUpdate";
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQUIStr}, kWho)) return;
    const std::uint8_t player = msg->GetPayloadUChar(0);
    // The name is checked before the owner, so a name that is not acceptable is dropped on each
    // console that gets it, with no record changed and no interface update.
    if (!VokPlayerInfo::IsAcceptableName(msg->GetPayloadUIStr(1))) {
        KQChannelLine(0, kWho, " - name too long, ignored");
        return;
    }
    if (ForMe(player, kWho, false)) GetLocalPlayerInfo(KQPlayerID(player).mControllerIdx).SetName(msg->GetPayloadUIStr(1));
    TellUI();
}

void VokStateMgr::HandleMissionNameAssign(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleMissionNameAssign";
    if (!KQHasPayloads(msg, {kClassID_KQUShort}, kWho)) return;
    const std::uint16_t index = msg->GetPayloadUShort(0);
    // An index names a mission lobby this console has loaded, or none.
    const IVokDataMgr* data = IVokDataMgr::Get();
    // Without a data manager the count is 0, so only kNullDataIndex gets through. With 4 lobbies
    // loaded, indices 0 to 3 are accepted and 4 is refused.
    const std::uint16_t count = data ? data->GetNumMissionLobbies() : 0;
    if (index != kNullDataIndex && index >= count) {
        KQChannelLine(0, kWho, " - mission lobby index ", index, " out of range (", count, " lobbies), ignored");
        return;
    }
    mLocalGameInfo->SetMissionLobbyIndex(index);
    mLobbyInfoChanged = true;
}

void VokStateMgr::HandleAutoStartAssign(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleAutoStartAssign";
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
    const bool on = msg->GetPayloadBool(0);
    // The old flag is read here, so this test must stay above the SetFlag call. Switching
    // auto-start off while it was on calls off a running launch, even one that began because all
    // players were ready.
    if (!on && mLocalGameInfo->IsFlagSet(kGameInfoFlag_AutoStart) && IsLaunching()) {
        // HandleLaunchGame ignores requests while mLaunchPending is set, so the mark is dropped
        // before the launch is switched off. In the other order a stop request handled at once
        // would be ignored.
        mLaunchPending = false;
        SetLaunchGame(false);
    }
    mLocalGameInfo->SetFlag(kGameInfoFlag_AutoStart, on);
    mLobbyInfoChanged = true;
}

void VokStateMgr::HandleSetupTimeAssign(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleSetupTimeAssign";
    if (!KQHasPayloads(msg, {kClassID_KQUChar}, kWho)) return;
    // The time travels as one byte, so whole seconds from 0 to 255 can be assigned. It goes both
    // to the game description and to the timer that UpdateHostLaunch watches, and the two must
    // stay equal.
    const float seconds = static_cast<float>(msg->GetPayloadUChar(0));
    mLocalGameInfo->SetSetupTime(seconds);
    mSetupTimer.SetDuration(seconds);
    // A new setup time also ends a launch that is already counting down. As in
    // HandleAutoStartAssign, the pending mark is cleared first.
    if (IsLaunching()) {
        mLaunchPending = false;
        SetLaunchGame(false);
    }
    mLobbyInfoChanged = true;
}

void VokStateMgr::HandleLockTeamsAssign(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleLockTeamsAssign";
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
    mLocalGameInfo->SetTeamsLocked(msg->GetPayloadBool(0));
    mLobbyInfoChanged = true;
}

void VokStateMgr::HandleServerLockAssign(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleServerLockAssign";
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
    mLocalGameInfo->SetServerLocked(msg->GetPayloadBool(0));
    mLobbyInfoChanged = true;
}

void VokStateMgr::HandleActorKitAssignment(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleActorKitAssignment";
    if (!KQHasPayloads(msg, {kClassID_KQUChar}, kWho)) return;
    // The whole byte is a system id here.
    if (msg->GetPayloadUChar(0) != IVokRulesMgr::Get()->GetLocalSystemID()) {
        KQChannelLine(0, kWho, " - Not for me");
        return;
    }
    // Nothing from the message is stored; it only makes the interface of the addressed console
    // refresh.
    TellUI();
}

void VokStateMgr::HandleHostGameInfo(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleHostGameInfo";
    if (!KQHasPayloads(msg, {kClassID_VokGameInfo}, kWho)) return;
    // Only a multiplayer client takes over the description. A host that gets this message keeps
    // its own, which is the one it sends out.
    if (!InMultiplayerClientMode()) return;
    const auto* info = static_cast<const VokGameInfo*>(msg->GetPayloadChecked(0, kClassID_VokGameInfo));
    KQASSERT(info && "info");
    if (!info) return;
    mLocalGameInfo->Copy(info);
    mLocalGameInfo->ClearChanges();
    mLobbyInfoChanged = true;
    if (VokRulesMgr* rules = VokRulesMgr::Get()) rules->SetDifficultyLevel(info->GetDifficulty());
    // The host's elapsed time is stored together with this console's clock at the same moment.
    // UpdateLobbyTick adds the time passed since then, so the two values must be replaced as a
    // pair.
    mHostElapsedAtArrival = info->GetElapsedTime();
    const KQClockMgr* clock = KQClockMgr::Get();
    mHostClockAtArrival = clock ? clock->GetCurrentTime() : 0.0f;
}

void VokStateMgr::HandlePlayerVotingAssign(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandlePlayerVotingAssign";
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
    mLocalGameInfo->SetFlag(kGameInfoFlag_Voting, msg->GetPayloadBool(0));
    mLobbyInfoChanged = true;
}

void VokStateMgr::HandleObserverModeAssignment(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleObserverModeAssignment";
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQBool}, kWho)) return;
    const std::uint8_t player = msg->GetPayloadUChar(0);
    if (!ForMe(player, kWho, true)) return;
    GetLocalPlayerInfo(KQPlayerID(player).mControllerIdx).SetStartedAsObserver(msg->GetPayloadBool(1));
    TellUI();
}

void VokStateMgr::HandleGameInfoUpdated(KQGameMessage* msg) {
    (void)msg;
    (void)IVokRulesMgr::Get()->IsMaster(kSystemChannel_Sim);
}

void VokStateMgr::HandleResetMPSetup(KQGameMessage* msg) {
    // The host resets the lobby: every ready player is marked not ready again.
    mResumeLaunch = false;
    mLaunchDecided = false;
    mLaunchRequested = false;
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (!network) return;
    const std::int32_t highest = network->GetLastPlayerIndex();
    for (std::int32_t slot = 0; slot <= highest; ++slot) {
        const VokPlayerInfo* info = network->GetPlayerInfoAt(slot);
        if (info && info->IsReady()) SendReadyAssign(info->GetPlayerID(), false);
    }
}

void VokStateMgr::HandleTakeServerSemaphore(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleTakeServerSemaphore";
    if (!KQHasPayloads(msg, {kClassID_KQChar}, kWho)) return;
    // The holder travels as a char, as every sender adds it; its byte read back unsigned
    // is the system id, 0xFF the undefined one.
    const KQSystemIDValue who = static_cast<KQSystemIDValue>(static_cast<unsigned char>(msg->GetPayloadChar(0)));
    KQASSERT(who != kSystemID_Undefined && "who != kSystemID_Undefined");
    if (!KQPlayerIDSet::IsStorableID(who)) {
        KQChannelLine(0, kWho, " - system ", static_cast<int>(who), " out of range, ignored");
        return;
    }
    // One console at a time: a hold is ended by its own release (or its leaving) first.
    const std::uint8_t holder = mLocalGameInfo->GetServerSetupSempahore();
    // The present holder may ask again and is accepted; only a different system is turned away. If
    // system 2 holds the setup, a request for 3 is ignored until 2 has released it.
    if (holder != 0xFF && holder != who) {
        KQChannelLine(0, kWho, " - system ", static_cast<int>(who), " cannot take it while system ",
                      static_cast<int>(holder), " holds it, ignored");
        return;
    }
    mLocalGameInfo->TakeServerSetupSemaphore(who);
    mLocalGameInfo->ClearChanges();
}

void VokStateMgr::HandleReleaseServerSemaphore(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleReleaseServerSemaphore";
    // The release names the console whose hold it ends; one without a name is the host's own.
    const IVokRulesMgr* rules = IVokRulesMgr::Get();
    // This is the default when the message names nobody: the sender for an incoming message, this
    // console for a local one. A name in the payload replaces it below.
    KQSystemIDValue who = msg->IsIncoming() ? msg->GetSender() : rules ? rules->GetLocalSystemID() : 0;
    if (msg->GetPayloadCount() > 0) {
        if (!KQHasPayloads(msg, {kClassID_KQChar}, kWho)) return;
        who = static_cast<KQSystemIDValue>(static_cast<unsigned char>(msg->GetPayloadChar(0)));
    }
    const std::uint8_t holder = mLocalGameInfo->GetServerSetupSempahore();
    // Releasing a setup that nobody holds does nothing and is not logged, so a repeated release
    // does no harm.
    if (holder == 0xFF) return;
    if (holder != who) {
        KQChannelLine(0, kWho, " - system ", static_cast<int>(who), " does not hold it (system ",
                      static_cast<int>(holder), " does), ignored");
        return;
    }
    mLocalGameInfo->ReleaseServerSetupSemaphore();
}

void VokStateMgr::HandleLaunchGame(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleLaunchGame";
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
    // Only the host runs the countdown, from its own requests.
    if (!IVokRulesMgr::Get()->IsServer() || msg->IsIncoming() || mLaunchPending) return;
    const bool launch = msg->GetPayloadBool(0);
    mLaunchRequested = launch;
    // The forced step makes StepCountdown send the first number at once instead of waiting for a
    // second to pass.
    mCountdownForce = launch;
    mCountdown = kLaunchCountdownSeconds;
    mCountdownLastTick = 0.0f;
    mLocalGameInfo->SetLaunching(launch);
    // Calling off a launch before it is decided also gives up a resumed one. Once mLaunchDecided
    // is set, the same message is only the end of the countdown and leaves mResumeLaunch alone.
    if (!launch && !mLaunchDecided) mResumeLaunch = false;
}

void VokStateMgr::HandleServerOptionsUpdate(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleServerOptionsUpdate";
    if (!KQHasPayloads(msg, {kClassID_VokGameInfo}, kWho)) return;
    KQASSERT(IVokRulesMgr::Get()->IsClient());
    if (!IVokRulesMgr::Get()->IsClient()) return;
    const auto* info = static_cast<const VokGameInfo*>(msg->GetPayloadChecked(0, kClassID_VokGameInfo));
    KQASSERT(info && "info");
    if (info) mLocalGameInfo->Copy(info);
}

void VokStateMgr::HandleSynchData(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleSynchData";
    if (!KQHasPayloads(msg, {kClassID_KQUChar}, kWho)) return;
    const std::uint8_t system = msg->GetPayloadUChar(0);
    // The id becomes the destination of the reply, so it is checked before the message is built.
    // The reply is the whole game description, which HandleHostGameInfo takes over on a client.
    if (!KQPlayerIDSet::IsStorableID(system)) {
        KQChannelLine(0, kWho, " - system ", static_cast<int>(system), " out of range, ignored");
        return;
    }
    KQSendMessage(kMsgID_HostGameInfo, KQMessageRoute::MasterSend(kSystemChannel_Sim), [&](KQGameMessage* info) {
        info->AddPayload(static_cast<KQObject*>(mLocalGameInfo));
        info->SetDestinationSystem(system);
    });
}

// --- The lobby update.

void VokStateMgr::UpdateLobby() {
    const float now = RealNow();
    // A host in the shell runs the normal launch, even if a resume is also marked. The resumed
    // launch gets its turn only outside that case.
    if (InMultiplayerServerMode() && InShellPhase()) {
        UpdateHostLaunch();
    } else if (mResumeLaunch) {
        UpdateResumeLaunch();
    }
    if (now - mLobbyClock >= 1.0f) UpdateLobbyTick(now);
    // Handlers only raise the flag, so several changes between two updates lead to a single local
    // message. UpdateLobbyTick raises it too, which refreshes listeners about once a second even
    // when nothing else changed.
    if (mLobbyInfoChanged) {
        KQSendMessage(kMsgID_GameInfoUpdated, KQMessageRoute::SendLocal());
        mLobbyInfoChanged = false;
    }
    UpdatePlayerList();
}

bool VokStateMgr::AllPlayersReady() const {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (!network) return false;
    std::int32_t ready = 0;
    std::int32_t playing = 0;
    const std::int32_t highest = network->GetLastPlayerIndex();
    for (std::int32_t slot = 0; slot <= highest; ++slot) {
        const VokPlayerInfo* info = network->GetPlayerInfoAt(slot);
        if (!info) continue;
        if (info->IsReady()) ++ready;
        if (!info->StartedAsObserver()) ++playing;
    }
    // An unattended host's own player never gets ready.
    if (IsLaunchFlagSet(kLaunchFlag_AutoServe)) --playing;
    // Two players and an observer with both players ready give playing 2 and ready 2, so the
    // answer is true. On an unattended host with two ready guests, playing is 3 - 1 = 2. The test
    // for ready > 0 keeps a lobby where nobody is ready from launching when playing is 0.
    return ready > 0 && playing == ready;
}

void VokStateMgr::UpdateHostLaunch() {
    // The hold works twice: it keeps a new launch from being chosen, and further down it pauses a
    // countdown that has begun. mCountdown keeps its value meanwhile.
    const bool hold = mLocalGameInfo->IsFlagSet(kGameInfoFlag_LaunchHold);
    LaunchReason reason = LaunchReason::kNone;
    if (!mLaunchDecided && !hold) {
        if (mLocalGameInfo->IsFlagSet(kGameInfoFlag_AutoStart) && mSetupTimer.GetState() == VokSetupTimer::kExpiredTimer)
            reason = LaunchReason::kAutoStart;
        else if (AllPlayersReady())
            reason = LaunchReason::kAllReady;
    }
    if (reason != LaunchReason::kNone) {
        // The launch is requested before mLaunchPending is set, because HandleLaunchGame refuses
        // requests once the mark is there.
        SetLaunchGame(true);
        mLaunchPending = true;
        // The countdown resets the setup timer, so the reason is kept for the end of it.
        mLaunchReason = reason;
    }
    if (!IsLaunching() || hold) return;
    const CountdownResult result = StepCountdown();
    mSetupTimer.Reset();
    if (result != CountdownResult::kLaunchNow) return;
    reason = mLaunchReason;
    mLaunchReason = LaunchReason::kNone;

    // Someone must play: a launch with only observers is called off.
    bool anyPlayer = false;
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    // Without a network manager highest is -1, so neither loop over the slots runs and the null
    // pointer is not used. The launch is then called off as if nobody were playing.
    const std::int32_t highest = network ? network->GetLastPlayerIndex() : -1;
    for (std::int32_t slot = 0; slot <= highest && !anyPlayer; ++slot) {
        const VokPlayerInfo* info = network->GetPlayerInfoAt(slot);
        anyPlayer = info && !info->StartedAsObserver();
    }
    if (!anyPlayer) {
        KQSendMessage(kMsgID_LaunchGame, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
            msg->AddPayload(false);
        });
        if (reason == LaunchReason::kAutoStart) {
            KQSendMessage(kMsgID_SetupTimeAssign, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
                // The current setup time is sent again so that HandleSetupTimeAssign sets the
                // timer's duration anew. Adding 0.5 before the cut to a byte rounds it: 89.7
                // becomes 90.2 and is sent as 90, while 300 is limited to 255.
                const float again = mLocalGameInfo->GetSetupTime() + 0.5f;
                msg->AddPayload(static_cast<unsigned char>(again > 255.0f ? 255 : again < 0.0f ? 0 : again));
            });
        } else if (reason == LaunchReason::kAllReady) {
            // All listed players are set to not ready, so another launch for this reason needs
            // them to confirm again.
            for (std::int32_t slot = 0; slot <= highest; ++slot) {
                if (const VokPlayerInfo* info = network->GetPlayerInfoAt(slot)) SendReadyAssign(info->GetPlayerID(), false);
            }
        }
        return;
    }
    // This is set before the closing launch message goes out, since HandleLaunchGame reads it to
    // decide whether mResumeLaunch survives. It also stops UpdateHostLaunch from choosing a reason
    // again until the lobby is reset.
    mLaunchDecided = true;
    mSetupTimer.Reset();
    KQSendMessage(kMsgID_LaunchGame, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(false);
    });
    if (mLocalGameInfo->IsServerSetupInUse()) {
        // The server setup goes back from its holder, who is told it may ask again.
        KQASSERT(IVokRulesMgr::Get()->IsServer());
        VokRulesMgr::SendServerAccessRelease(mLocalGameInfo->GetServerSetupSempahore(), kServerAccessAfterLaunch);
    }
    KQSendMessage(kMsgID_RequestActorDataFromPlayers, KQMessageRoute::SendAll(kSystemChannel_Sim));
    StartLaunchSynchronisation();
}

void VokStateMgr::UpdateResumeLaunch() {
    // A resumed launch is dropped as soon as any console is waiting on that channel. The check
    // runs on each update, so it also ends a countdown that is under way.
    if (ChannelSystems(kSystemChannel_Waiting) != kSystemIDSet_Empty) {
        SetResumeLaunch(false);
        return;
    }
    if (!mLaunchDecided) SetLaunchGame(true);
    if (!IsLaunching()) return;
    if (StepCountdown() != CountdownResult::kLaunchNow) return;
    mLaunchDecided = true;
    KQSendMessage(kMsgID_ActivateUpdates, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(false);
    });
    StartLaunchSynchronisation();
    mResumeLaunch = false;
}

// Both launch paths end here. The message carries the post-shell phase combined with the current
// game mode, and the 60-second timeout.
void VokStateMgr::StartLaunchSynchronisation() const {
    KQSendMessage(kMsgID_MasterSynchStart, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim),
                  [&](KQGameMessage* msg) {
        msg->AddPayload(1);
        msg->AddPayload(1);
        msg->AddPayloadULong(
            MakeGameState(kGameStatePhase_PostShell, GetCurrentGameStateMode(), kGameStateScreen_ActionMenu, 0));
        msg->AddPayload(kLaunchSyncTimeout);
        msg->AddPayload(true);
    });
}

VokStateMgr::CountdownResult VokStateMgr::StepCountdown() {
    const float now = RealNow();
    const float since = now - mCountdownLastTick;
    // With a start at 0 s the numbers 5 to 1 go out at 0, 1, 2, 3 and 4 s, and the launch is
    // reported at 5 s. The forced first step skips the wait; after it, mCountdown is already 4.
    if ((mCountdown > 0 && since >= 1.0f) || mCountdownForce) {
        KQSendMessage(kMsgID_LaunchCountdown, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
            msg->AddPayload(true);
            msg->AddPayload(static_cast<short>(mCountdown));
        });
        // The next wait is counted from the actual send. If an update comes 1.4 s late, one number
        // is sent and the next follows at least a second later, so no number is skipped.
        mCountdownLastTick = now;
        --mCountdown;
        mCountdownForce = false;
        return CountdownResult::kNotYet;
    }
    if (mCountdown == 0 && since >= 1.0f) {
        KQSendMessage(kMsgID_LaunchCountdown, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
            msg->AddPayload(false);
        });
        mLocalGameInfo->SetLaunching(false);
        // The mark must be gone before kLaunchNow is returned, because UpdateHostLaunch then sends
        // a launch message with false, which HandleLaunchGame would otherwise ignore.
        mLaunchPending = false;
        return CountdownResult::kLaunchNow;
    }
    return CountdownResult::kNotYet;
}

void VokStateMgr::UpdateLobbyTick(float now) {
    KQASSERT(mLocalGameInfo && "mLocalGameInfo");
    const KQClockMgr* clock = KQClockMgr::Get();
    const float gameNow = clock ? clock->GetCurrentTime() : 0.0f;
    const std::uint8_t phase = GetGameStatePhase();
    if (InMultiplayerServerMode()) {
        const bool playing = phase == kGameStatePhase_Action || phase == kGameStatePhase_PreAction ||
                             phase == kGameStatePhase_PostShell;
        const std::int32_t status = playing ? kMPStatusPlaying : kMPStatusJoining;
        // Waiting consoles are told only when the status differs from the stored one. The store
        // follows below; done earlier, it would hide each change from this test.
        if (status != mLocalGameInfo->GetGameStatus()) {
            KQSendMessage(kMsgID_UpdateGameStatus, KQMessageRoute::MasterSend(kSystemChannel_Waiting),
                          [&](KQGameMessage* msg) {
                msg->AddPayload(static_cast<int>(status));
                msg->SetDestinationByMask(ChannelSystems(kSystemChannel_Waiting));
            });
            VokRulesMgr::SendOnlineSessionStatus(true);
        }
        mLocalGameInfo->SetGameStatus(status);
        if (phase == kGameStatePhase_Action) {
            mLocalGameInfo->SetElapsedTime(gameNow);
            VokRulesMgr::SendOnlineSessionStatus(false);
        } else {
            mLocalGameInfo->SetElapsedTime(0.0f);
        }
    } else if (phase != kGameStatePhase_Action) {
        // If the host reported 120 s when this clock stood at 30 s, then at 34.5 s the result is
        // 34.5 - 30 + 120 = 124.5 s. The elapsed time thus keeps moving between two messages from
        // the host.
        mLocalGameInfo->SetElapsedTime(gameNow - mHostClockAtArrival + mHostElapsedAtArrival);
    }
    if (mLocalGameInfo->IsFlagSet(kGameInfoFlag_AutoStart) && IVokRulesMgr::Get()->IsServer() && InShellPhase() &&
        mSetupTimer.GetState() == VokSetupTimer::kRunningTimer) {
        // The setup timer advances here, in steps of about a second. UpdateHostLaunch has already
        // run in this update, so a timer that expires now starts the launch on the next one at the
        // earliest.
        mSetupTimer.Update(now);
        KQSendMessage(kMsgID_SetSetupTimeRemaining, KQMessageRoute::MasterSendAll(kSystemChannel_All),
                      [&](KQGameMessage* msg) {
            msg->AddPayload(mSetupTimer.GetRemaining());
        });
    }
    mLobbyInfoChanged = true;
    mLobbyClock = now;
}

void VokStateMgr::UpdatePlayerList() {
    const IVokRulesMgr* rules = IVokRulesMgr::Get();
    if (!rules->IsServer() || ChannelSystems(kSystemChannel_Waiting) == kSystemIDSet_Empty) return;
    const KQClockMgr* clock = KQClockMgr::Get();
    const std::uint32_t ticks = clock ? clock->GetRealTicks() : 0;
    // Zero means that no list has been sent yet, so the first one goes out at once. The unsigned
    // difference stays right when the counter wraps: from 4294967000 to 2704 it is 3000, and the
    // list is due.
    if (mLastPlayerListRefresh != 0 && ticks - mLastPlayerListRefresh < kPlayerListRefreshTicks) return;
    // The list is rebuilt from the network manager's slots, so the old entries go first; otherwise
    // players who left would stay in it.
    mLocalGameInfo->ClearPlayers();
    const VokRulesMgr* concrete = VokRulesMgr::Get();
    if (const IVokNetworkMgr* network = IVokNetworkMgr::Get()) {
        const std::int32_t highest = network->GetLastPlayerIndex();
        for (std::int32_t slot = 0; slot <= highest; ++slot) {
            const VokPlayerInfo* info = network->GetPlayerInfoAt(slot);
            if (!info) continue;
            const KQPlayerID id(info->GetPlayerID());
            // A seventeenth player is not listed.
            if (!mLocalGameInfo->AddPlayer(id, concrete && concrete->GetDeadPlayers().IncludesPlayer(id))) break;
        }
    }
    // A tick count of 0 is stored as 1, because 0 would read as "not sent yet" and let the next
    // update send the list again without waiting.
    mLastPlayerListRefresh = ticks ? ticks : 1;
    KQSendMessage(kMsgID_HostGameInfo, KQMessageRoute::MasterSendScope3(kSystemChannel_Waiting),
                  [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<KQObject*>(mLocalGameInfo));
    });
}
