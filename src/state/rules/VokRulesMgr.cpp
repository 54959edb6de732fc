/*
 * Keeps the rules side of a game running on each console: companies and scores, time and score
 * limits, end-game results, debug toggles, passwords and invitations. Work arrives in two ways:
 * messages, routed through one table of processors, and Update, which runs once a frame to check
 * limits, send scores and announce whether the server can be joined. Phase changes tie the two
 * together, since the handlers set the start times and broadcast ticks that Update later compares
 * with the clock. Mission state is wiped by ResetMission, while passwords and invitations outlive
 * it. Handlers are registered after construction and have to be withdrawn before the object goes
 * away.
 */
#include "state/rules/VokRulesMgr.h"

#include "core/debug/KQDebugger.h"
#include "state/rules/VokPasswordProof.h"
#include "data/gametype/GameTypeFile.h"
#include "core/object/KQPrimitives.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "state/IVokNetworkMgr.h"
#include "sim/IVokScriptMgr.h"
#include "state/records/UpdatePlatoonLeaderData.h"
#include "state/player/VokPlayerInfo.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

using Processor = void (VokRulesMgr::*)(KQGameMessage*);

// One row of the routing table: which message goes to which member function, how early it runs
// among the processors of that id, and who may send it.
struct ProcessorEntry {
    std::uint16_t id;
    Processor processor;
    std::int32_t priority;
    KQSenderRights rights = {};  // who besides this console may send it
};

// The system messages run first so that the book is current for every other manager's
// processor of the same ids.
constexpr std::int32_t kSystemPriority = 100;

// Registration and unregistration both walk this table, so a new message needs a row here and
// nothing else to be wired up and withdrawn again. Several ids may share one processor, which then
// tells them apart by the message id, as HandleToggle does. A row without rights keeps the default
// empty set.
const ProcessorEntry kProcessors[] = {
    {kMsgID_GameStateChanged, &VokRulesMgr::OnGameStateChanged, 0},
    {kMsgID_Reset, &VokRulesMgr::OnReset, 0},
    {kMsgID_AddLogicalSystem, &VokRulesMgr::HandleAddLogicalSystem, kSystemPriority,
        KQSenderRights(KQSenderRight::MasterOf(kSystemChannel_All))},
    {kMsgID_RemoveLogicalSystem, &VokRulesMgr::HandleRemoveLogicalSystem, kSystemPriority,
        KQSenderRights(KQSenderRight::MasterOf(kSystemChannel_All))},
    {kMsgID_AddPhysicalSystem, &VokRulesMgr::HandleAddPhysicalSystem, kSystemPriority,
        KQSenderRights(KQSenderRight::MasterOf(kSystemChannel_All))},
    {kMsgID_RemovePhysicalSystem, &VokRulesMgr::HandleRemovePhysicalSystem, kSystemPriority},
    {kMsgID_VoiceDeviceInserted, &VokRulesMgr::HandleVoiceDevice, 0},
    {kMsgID_VoiceDeviceRemoved, &VokRulesMgr::HandleVoiceDevice, 0},
    {kMsgID_ActivateController, &VokRulesMgr::HandleActivateController, 0},
    {kMsgID_DeactivateController, &VokRulesMgr::HandleDeactivateController, 0},
    {kMsgID_ToggleShadow, &VokRulesMgr::HandleToggle, 0},
    {kMsgID_ToggleTeamShadow, &VokRulesMgr::HandleToggle, 0},
    {kMsgID_ToggleSuperman, &VokRulesMgr::HandleToggle, 0},
    {kMsgID_ToggleTeamSuperman, &VokRulesMgr::HandleToggle, 0},
    {kMsgID_ToggleAllSuperman, &VokRulesMgr::HandleToggle, 0},
    {kMsgID_SetNoHumanDamage, &VokRulesMgr::HandleSetNoHumanDamage, 0, KQSenderRights::Host()},
    {kMsgID_ToggleInfiniteAmmo, &VokRulesMgr::HandleToggleInfiniteAmmo, 0},
    {kMsgID_ResetMission, &VokRulesMgr::HandleResetMission, 0, KQSenderRights::Host()},
    {kMsgID_ControllerDamaged, &VokRulesMgr::HandleControllerDamaged, 0, KQSenderRights::Host()},
    {kMsgID_ChangeGameStates, &VokRulesMgr::HandleChangeGameStates, 0, KQSenderRights::Host()},
    // Host requests and what every console takes from the host.
    {kMsgID_RequestServerAccess, &VokRulesMgr::HandleRequestServerAccess, 0, KQSenderRights::Owner()},
    {kMsgID_ReleaseServerAccess, &VokRulesMgr::HandleReleaseServerAccess, 0, KQSenderRights::Owner()},
    {kMsgID_RequestToLockMission, &VokRulesMgr::HandleRequestToLockMission, 0, KQSenderRights::Owner()},
    {kMsgID_LockTeamsRequest, &VokRulesMgr::HandleLockTeamsRequest, 0, KQSenderRights::Owner()},
    {kMsgID_ServerLockRequest, &VokRulesMgr::HandleServerLockRequest, 0, KQSenderRights::Owner()},
    {kMsgID_RequestServerOptionsUpdate, &VokRulesMgr::HandleRequestServerOptionsUpdate, 0, KQSenderRights::Owner()},
    {kMsgID_RequestKickPlayer, &VokRulesMgr::HandleRequestKickPlayer, 0, KQSenderRights::Owner()},
    {kMsgID_PlayerVotingRequest, &VokRulesMgr::HandlePlayerVotingRequest, 0, KQSenderRights::Owner()},
    {kMsgID_PlayerReadyRequest, &VokRulesMgr::HandlePlayerReadyRequest, 0, KQSenderRights::Owner()},
    {kMsgID_RequestTeamAssignment, &VokRulesMgr::HandleRequestTeamAssignment, 0, KQSenderRights::Owner()},
    {kMsgID_RequestObserverMode, &VokRulesMgr::HandleRequestObserverMode, 0, KQSenderRights::Owner()},
    {kMsgID_RequestPlatoonLeaderVote, &VokRulesMgr::HandleRequestPlatoonLeaderVote, 0, KQSenderRights::Owner()},
    {kMsgID_RequestPlayerNameUpdate, &VokRulesMgr::HandleRequestPlayerNameUpdate, 0, KQSenderRights::Owner()},
    {kMsgID_AISetupRequest, &VokRulesMgr::HandleAISetupRequest, 0, KQSenderRights::Owner()},
    {kMsgID_NotifyServerUsingVoiceOverSpeakers, &VokRulesMgr::HandleNotifyServerUsingVoiceOverSpeakers, 0,
        KQSenderRights::Owner()},
    {kMsgID_RequestActorKit, &VokRulesMgr::HandleRequestActorKit, 0, KQSenderRights::Owner()},
    {kMsgID_DifficultyAssign, &VokRulesMgr::HandleDifficultyAssign, 0, KQSenderRights::Host()},
    {kMsgID_PasswordRequest, &VokRulesMgr::HandlePasswordRequest, 0, KQSenderRights::Host()},
    // The force, objectives and the end of the game.
    {kMsgID_AddCompany, &VokRulesMgr::HandleAddCompany, 0, KQSenderRights::Host()},
    {kMsgID_AddPlatoon, &VokRulesMgr::HandleAddPlatoon, 0, KQSenderRights::Host()},
    {kMsgID_AddFireTeam, &VokRulesMgr::HandleAddFireTeam, 0, KQSenderRights::Host()},
    {kMsgID_AddHumanToFireTeam, &VokRulesMgr::HandleAddHumanToFireTeam, 0, KQSenderRights::Host()},
    {kMsgID_AddVehicleToCompany, &VokRulesMgr::HandleAddVehicleToCompany, 0, KQSenderRights::Host()},
    {kMsgID_HumanDamaged, &VokRulesMgr::HandleHumanDamaged, 0, KQSenderRights::Host()},
    {kMsgID_VehicleDamaged, &VokRulesMgr::HandleControllerDamaged, 0, KQSenderRights::Host()},
    {kMsgID_HumanRouted, &VokRulesMgr::HandleHumanRouted, 0, KQSenderRights::Host()},
    {kMsgID_RespawnHuman, &VokRulesMgr::HandleRespawnHuman, 0, KQSenderRights::Host()},
    {kMsgID_SwapTeamMembers, &VokRulesMgr::HandleSwapTeamMembers, 0, KQSenderRights::Host()},
    {kMsgID_HumanChangeTeams, &VokRulesMgr::HandleHumanChangeTeams, 0, KQSenderRights::Host()},
    {kMsgID_HumanChangeTeamWithinCompany, &VokRulesMgr::HandleHumanChangeTeamWithinCompany, 0, KQSenderRights::Host()},
    {kMsgID_AllActorsSent, &VokRulesMgr::HandleAllActorsSent, 0, KQSenderRights::Host()},
    {kMsgID_EndGameAll, &VokRulesMgr::HandleEndGameAll, 0, KQSenderRights::Host()},
    {kMsgID_SetLocalGameResult, &VokRulesMgr::HandleSetLocalGameResult, 0, KQSenderRights::Host()},
    {kMsgID_SetEndGameMovie, &VokRulesMgr::HandleSetEndGameMovie, 0, KQSenderRights::Host()},
    {kMsgID_AwardDecoration, &VokRulesMgr::HandleAwardDecoration, 0, KQSenderRights::Host()},
    {kMsgID_InitializeObjectives, &VokRulesMgr::HandleInitializeObjectives, 0, KQSenderRights::Host()},
    {kMsgID_ObjectiveAdd, &VokRulesMgr::HandleObjective, 0, KQSenderRights::Host()},
    {kMsgID_ObjectiveRemove, &VokRulesMgr::HandleObjective, 0, KQSenderRights::Host()},
    {kMsgID_ObjectiveComplete, &VokRulesMgr::HandleObjective, 0, KQSenderRights::Host()},
    {kMsgID_ObjectiveFail, &VokRulesMgr::HandleObjective, 0, KQSenderRights::Host()},
    {kMsgID_ChangeObjectiveColor, &VokRulesMgr::HandleChangeObjectiveColor, 0, KQSenderRights::Host()},
    {kMsgID_ObjectiveSetTargetFromScripting, &VokRulesMgr::HandleObjectiveSetTarget, 0, KQSenderRights::Host()},
    {kMsgID_ObjectiveSetTargetZoneFromScripting, &VokRulesMgr::HandleObjectiveSetTargetZone, 0, KQSenderRights::Host()},
    {kMsgID_ObjectiveClearTargetFromScripting, &VokRulesMgr::HandleObjectiveClearTarget, 0, KQSenderRights::Host()},
    // Scores and leaders.
    {kMsgID_DownloadScoreBoardStats, &VokRulesMgr::HandleDownloadScoreBoardStats, 0, KQSenderRights::Host()},
    {kMsgID_SetCompanyScore, &VokRulesMgr::HandleSetCompanyScore, 0, KQSenderRights::Host()},
    {kMsgID_SynchData, &VokRulesMgr::HandleSynchData, 0, KQSenderRights::Owner()},
    {kMsgID_AvatarKill, &VokRulesMgr::HandleAvatarKill, 0, KQSenderRights::Host()},
    {kMsgID_UpdatePlatoonLeader, &VokRulesMgr::HandleUpdatePlatoonLeader, 0, KQSenderRights::Host()},
};

}  // namespace

// The system book is put into its reset state here too, so it can be used before Initialize runs,
// which resets it again.
VokRulesMgr::VokRulesMgr() { ResetSystems(); }

// The object is built inside the callback, so the base class decides when to construct it and
// keeps the shared instance; the destructor gives that place up through Vacate.
VokRulesMgr* VokRulesMgr::Create() {
    return IVokRulesMgr::Fill<VokRulesMgr>([] { return new VokRulesMgr(); });
}

VokRulesMgr::~VokRulesMgr() {
    // Handlers go first, so that no message can reach the object while its companies and shooter
    // table are being torn down. After a Shutdown this call does nothing, because the registered
    // flag is already cleared.
    UnregisterMessageHandlers();
    ClearCompanies();
    // The shooter table is reference counted, so this gives up the manager's reference instead of
    // deleting it.
    mShooters->Release();
    IVokRulesMgr::Vacate(this);
}

// Runs the base class first and passes on its non-zero status, in which case none of the arguments
// are stored. A null name is kept as an empty string.
std::int32_t VokRulesMgr::Initialize(const char* name, std::int32_t launchOption, std::uint32_t version,
                                     std::uint32_t requiredVersion) {
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) {
        mInitialized = false;
        return status;
    }
    mGameName = name ? name : "";
    mLaunchOption = launchOption;
    mVersion = version;
    mRequiredVersion = requiredVersion;
    // The version packs four byte-sized parts, highest first: 0x01020304 prints as 1.2.3.4.
    KQChannelLine(0, "Game version = ", version >> 24, ".", (version >> 16) & 0xFF, ".", (version >> 8) & 0xFF, ".",
                  version & 0xFF);
    ResetSystems();
    return 0;
}

// Gives the class factory a creator for each type, so that a receiving console can build the
// object from its class id. The cast to KQStreamable* happens inside the creator because the
// pointer must already be of the base type when it is handed over. Without a factory nothing is
// registered and the result is still success.
std::int32_t VokRulesMgr::RegisterClasses() {
    if (IKQClassUtils* classes = IKQClassUtils::Get()) {
        // Both travel to the other consoles; their reads check the bytes left.
        classes->RegisterWireClass(kClassID_UpdatePlatoonLeaderData,
                               [] { return static_cast<KQStreamable*>(UpdatePlatoonLeaderData::Create()); });
        classes->RegisterWireClass(kClassID_VokShooterTable,
                               [] { return static_cast<KQStreamable*>(VokShooterTable::Create()); });
    }
    return 0;
}

std::int32_t VokRulesMgr::RegisterMessageHandlers() {
    // Without a message bus (tools, tests of the book alone) there is nothing to hear.
    if (!IKQGameMessageMgr::Get()) return 0;
    for (const ProcessorEntry& entry : kProcessors)
        KQGameMessageHandler<VokRulesMgr>::Register(this, entry.id, entry.processor, entry.rights, entry.priority);
    // Set only when the table was really registered, so that UnregisterMessageHandlers can tell
    // whether there is anything to withdraw.
    mHandlersRegistered = true;
    return 0;
}

// May be called repeatedly: both Shutdown and the destructor do so, and the flag lets only the
// first call after a registration through. The message manager is fetched afresh and may already
// be gone, in which case there is nothing left to withdraw from.
void VokRulesMgr::UnregisterMessageHandlers() {
    if (!mHandlersRegistered) return;
    mHandlersRegistered = false;
    IKQGameMessageMgr* messages = IKQGameMessageMgr::Get();
    if (!messages) return;
    for (const ProcessorEntry& entry : kProcessors) messages->UnregisterProcessor(entry.id, this);
}

void VokRulesMgr::Shutdown() {
    if (IsShutdown()) return;
    // Handlers are withdrawn before the base class shuts down, so no message is processed by a
    // manager that counts as shut down.
    UnregisterMessageHandlers();
    KQManager::Shutdown();
}

// Milliseconds for the broadcast schedule, or 0 when there is no clock. Limits and mission times
// use NowSeconds instead, and the two must not be mixed.
std::uint32_t VokRulesMgr::NowTicks() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTicks() : 0;
}

float VokRulesMgr::NowSeconds() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

// --- Per-frame update.

void VokRulesMgr::Update() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Limits are checked on every console in the action phase, but scores go out only from a
    // multiplayer server whose clock is running. The joinable state lies outside this test because
    // players also come and go between missions.
    if (state->InActionPhase()) {
        UpdateLimits();
        const KQClockMgr* clock = KQClockMgr::Get();
        if (state->InMultiplayerMode() && IsServer() && clock && !clock->IsClockPaused()) UpdateScoreBroadcasts();
    }
    UpdateJoinableState();
    KQManager::Update();
}

// Fires each limit once per mission: the reached flags latch, even if there is no script manager
// to tell, and ResetMission clears them.
void VokRulesMgr::UpdateLimits() {
    // The comparison is strict, so with a limit of 600 seconds and a start at 100 the timer has
    // not expired at exactly 700, but it has on the first frame after that.
    if (mTimeLimitEnabled && !mTimeLimitReached &&
        NowSeconds() - mMissionStartTime > static_cast<float>(mTimeLimitSeconds)) {
        if (IVokScriptMgr* script = IVokScriptMgr::Get()) script->OnGameTimerExpired();
        mTimeLimitReached = 1;
        return;  // the score limit waits for the next frame
    }
    if (!mScoreLimitEnabled || mScoreLimitReached) return;
    // Only the companies of players race to the limit.
    for (const Company* company : mCompanyList) {
        // The limit is cast to signed because scores can be compared below zero; in an unsigned
        // comparison a score of -5 would turn into a huge number and win at once. The first
        // company in list order that qualifies ends the search, so a tie still fires one event.
        if (company->HasPlatoonWithPlayers() && company->GetScore() >= static_cast<std::int32_t>(mScoreLimit)) {
            if (IVokScriptMgr* script = IVokScriptMgr::Get()) script->FireScoreLimitReachedForGame();
            mScoreLimitReached = 1;
            return;
        }
    }
}

// Runs two schedules with the same period: a full score send to the Sim channel and an update for
// systems still waiting. OnGameStateChanged starts them at different ticks so that they
// interleave. If both are due in one frame, the full send wins and the waiting update follows on a
// later frame.
void VokRulesMgr::UpdateScoreBroadcasts() {
    const std::uint32_t now = NowTicks();
    if (now >= mNextFullScoreTick) {
        // The next tick is counted from now, not from the tick that was due, so a long frame
        // delays the schedule instead of causing a burst of catch-up sends.
        mNextFullScoreTick = now + kScoreBroadcastPeriodMs;
        RefreshShooterRecords();
        SendScores(kSystemChannel_Sim);
    } else if (now >= mNextScoreUpdateTick) {
        // Rearmed even when nobody is waiting, so the check for waiting systems is made once a
        // period and not every frame.
        mNextScoreUpdateTick = now + kScoreBroadcastPeriodMs;
        if (HasWaitingSystems()) {
            // Records are refreshed before sending so that the message carries current values, and
            // the changed bits are cleared only afterwards, since clearing them earlier would lose
            // what marks the changes.
            RefreshShooterRecords();
            SendScores(kSystemChannel_Waiting);
            ClearChangedBits();
        }
    }
}

// Returns -1 for closed, 0 when only public places are free, 1 when only private ones are, and 2
// for both. Players in private places do not use up public ones: with 10 players, 2 of them
// private, and 8 public places, 10 - 2 = 8 is not below 8, so public is full; if 4 private places
// exist, the result is 1.
std::int32_t VokRulesMgr::ComputeJoinableState(const VokGameInfo& info, std::int32_t playerCount) {
    if (info.IsFlagSet(kGameInfoFlag_ServerLocked)) return -1;
    const std::int32_t privateFilled = info.GetPrivatePlayersFilled();
    const bool publicFree = playerCount - privateFilled < info.GetMaxPublicPlayers();
    const bool privateFree = privateFilled < info.GetMaxPrivatePlayers();
    // A private game never offers its public places, so just the private count matters here.
    if (info.IsFlagSet(kGameInfoFlag_Private)) return privateFree ? 1 : -1;
    if (publicFree && privateFree) return 2;
    if (publicFree) return 0;
    return privateFree ? 1 : -1;
}

// Sends at most one message a frame however many changes set the dirty flag, because the state is
// worked out at sending time. The flag is cleared in every mode, so a change noted while this
// console is not a multiplayer server is dropped, not announced later.
void VokRulesMgr::UpdateJoinableState() {
    if (mJoinableStateDirty && IVokStateMgr::Get()->InMultiplayerServerMode()) {
        KQSendMessage(kMsgID_ServerJoinableStateUpdate, KQMessageRoute::MasterSendAll(kSystemChannel_Players),
                      [&](KQGameMessage* msg) {
            const IVokNetworkMgr* network = IVokNetworkMgr::Get();
            VokStateMgr* state = VokStateMgr::Get();
            // Without a state manager the game is announced as closed, and without a network
            // manager it counts as having no players.
            const std::int32_t joinable =
                state ? ComputeJoinableState(state->GetLocalGameInfo(), network ? network->GetPlayerCount() : 0) : -1;
            msg->AddPayload(static_cast<int>(joinable));
        });
    }
    mJoinableStateDirty = 0;
}

// --- Game state.

void VokRulesMgr::OnGameStateChanged(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::OnGameStateChanged";
    if (!KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong}, kWho)) return;
    const std::uint32_t now = msg->GetPayloadULong(0);
    const std::uint32_t old = msg->GetPayloadULong(1);
    const std::uint8_t newMode = IVokStateMgr::GetGameStateMode(now);
    const std::uint8_t oldMode = IVokStateMgr::GetGameStateMode(old);
    const std::uint8_t newPhase = IVokStateMgr::GetStatePhase(now);
    const std::uint8_t oldPhase = IVokStateMgr::GetStatePhase(old);
    const bool server = newMode == kGameStateMode_MultiplayerServer;

    // Invitations belong to one hosting session, so the list is emptied on entering server mode
    // and not on later phase changes within it.
    if (server && oldMode != kGameStateMode_MultiplayerServer) ClearInvitedFriends();
    if (oldMode == kGameStateMode_MultiplayerServer && newMode == kGameStateMode_SinglePlayer) SetTimeLimit(false, 0);
    if (server && oldPhase == kGameStatePhase_PostAction) {
        const VokGameInfo* info = IVokStateMgr::Get()->GetGameDescription();
        if (info && info->IsFlagSet(kGameInfoFlag_RandomTeams))
            SendRandomTeamResets();
        // Player sets of the finished mission are dropped here, as the phase after PostAction
        // begins on the server.
        mDeadPlayers.Clear();
        mObserverPlayers.Clear();
    }
    // Systems that waited through the action are let in when it ends, not in the middle of a
    // mission.
    if (server && oldPhase == kGameStatePhase_Action && newPhase == kGameStatePhase_PostAction)
        PromoteWaitingSystems();
    if (oldPhase != kGameStatePhase_Action && newPhase == kGameStatePhase_Action) {
        const std::uint32_t ticks = NowTicks();
        // The full send is due at once and the waiting update a fixed delay later, which sets the
        // two schedules of UpdateScoreBroadcasts apart.
        mNextFullScoreTick = ticks;
        mNextScoreUpdateTick = ticks + kFirstScoreUpdateDelayMs;
    }
}

// Puts every known player back to no squad. The last index is inclusive and the list can have
// gaps, so empty entries and undefined ids are skipped.
void VokRulesMgr::SendRandomTeamResets() {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (!network) return;
    const std::int32_t last = network->GetLastPlayerIndex();
    for (std::int32_t i = 0; i <= last; ++i) {
        const VokPlayerInfo* player = network->GetPlayerInfoAt(i);
        if (!player || player->GetPlayerID() == kPlayerID_Undefined) continue;
        KQSendMessage(kMsgID_MPTeamAssignment, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                      [&](KQGameMessage* msg) {
            // The casts fix the types the payloads are sent as; receivers check payload classes,
            // so changing a type here means changing the reader too.
            msg->AddPayload(static_cast<unsigned char>(player->GetPlayerID()));
            msg->AddPayload(static_cast<int>(kPlayerSquad_None));
        });
    }
}

// Sets the mission clock on the host's order. The start time taken here is what UpdateLimits
// measures against, and the end time is what the upload check uses.
void VokRulesMgr::HandleChangeGameStates(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleChangeGameStates";
    if (!KQHasPayloads(msg, {kClassID_KQULong}, kWho)) return;
    const std::uint8_t phase = IVokStateMgr::GetStatePhase(msg->GetPayloadULong(0));
    if (phase == kGameStatePhase_Action) {
        // A console that joined late shares the host's mission clock.
        mMissionStartTime = NowSeconds() - mMissionElapsedAtSync;
        ResetShooterRecords();
        MarkPresentRecords();
    } else if (phase == kGameStatePhase_PostAction) {
        // Must come before SendStatsToOnlineService, which subtracts the start time from it to get
        // the mission's length.
        mMissionEndTime = NowSeconds();
        SendStatsToOnlineService();
    }
}

// Asks for the upload only from the Sim channel's master, with a live connection, a game that
// wants its scores uploaded and a mission of at least the minimum length. If any of these fails it
// returns quietly.
void VokRulesMgr::SendStatsToOnlineService() {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    const VokGameInfo* info = IVokStateMgr::Get()->GetGameDescription();
    if (!IsMaster(kSystemChannel_Sim) || !network || !network->HasActiveConnection() || !info ||
        !info->UploadScoresToLive() || mMissionEndTime - mMissionStartTime < kMinUploadedMissionSeconds)
        return;
    const GameTypeFile* gameType = GetGameTypeFile();
    // No game type file means no leader board to write to; co-op is the one lobby setup in which
    // that is expected, hence the assertion.
    if (!gameType) {
        KQASSERT(kLobbyMultiplayerCoop == info->GetLobbyConfig());
        return;
    }
    KQSendMessage(kMsgID_SendStatsToOnlineService, KQMessageRoute::MasterSend(kSystemChannel_Sim),
                  [&](KQGameMessage* msg) {
        msg->AddPayload(1);
        msg->AddPayload(2);
        msg->AddPayload(static_cast<int>(gameType->GetLeaderBoardId()));
        KQPlayerIDSet players = GetPlayerIDSet(kSystemChannel_Sim, kSystemScope_All);
        // Subtract takes the first set out of the second, so observers are left out of the
        // message's destinations.
        KQPlayerIDSet::Subtract(mObserverPlayers, players);
        msg->SetDestinationSet(players);
    });
}

// Moves each slave system from the Waiting channel to the Sim channel and marks it as playing. The
// state sync is addressed to the Waiting channel, so it has to come before the moves that empty
// it.
void VokRulesMgr::PromoteWaitingSystems() {
    if (VokStateMgr* state = VokStateMgr::Get()) state->SyncState(kSystemChannel_Waiting, true, false, true, false);
    // A copy taken before the loop, so the removals sent below cannot change the set while it is
    // being walked.
    const KQSystemIDSet waiting = GetSystemIDSet(kSystemChannel_Waiting, kSystemScope_Slaves);
    for (std::int32_t id = 0; id < kPromotedSystemIDCount; ++id) {
        if (!KQSystemID::SetIncludesID(waiting, static_cast<KQSystemIDValue>(id))) continue;
        const char system = static_cast<char>(id);
        KQGameMessage* remove = KQGameMessage::Create(kMsgID_RemoveLogicalSystem);
        KQGameMessage* add = KQGameMessage::Create(kMsgID_AddLogicalSystem);
        KQGameMessage* playing = KQGameMessage::Create(kMsgID_SetPlayerState);
        // All three messages or none: a remove without its add would leave the system in neither
        // channel.
        if (remove && add && playing) {
            remove->AddPayload(system);
            remove->AddPayload(static_cast<unsigned char>(kSystemChannel_Waiting));
            remove->AddPayload(static_cast<unsigned char>(kSystemScope_Slaves));
            add->AddPayload(system);
            add->AddPayload(static_cast<unsigned char>(kSystemChannel_Sim));
            add->AddPayload(static_cast<unsigned char>(kSystemScope_Slaves));
            playing->AddPayload(system);
            playing->AddPayload(1);
            // The order matters: the system leaves Waiting, joins Sim and is then marked as
            // playing. Every console gets the same sequence, so their books stay in step.
            IKQGameMessageMgr::MasterSendAll(kSystemChannel_All, remove);
            IKQGameMessageMgr::MasterSendAll(kSystemChannel_All, add);
            IKQGameMessageMgr::MasterSendAll(kSystemChannel_All, playing);
        }
        // Create hands over a reference that must be released whether or not the message was sent.
        // Each pointer is tested because one creation may fail while the others succeed.
        if (remove) remove->Release();
        if (add) add->Release();
        if (playing) playing->Release();
    }
}

// --- Resets.

void VokRulesMgr::OnReset(KQGameMessage* msg) {
    ResetSystems();
    ResetMission();
}

void VokRulesMgr::HandleResetMission(KQGameMessage* msg) {
    ResetMission();
}

// Returns mission data to its starting values. The result, movie and text are copied to the
// previous fields first, so they can still be read after the mission is gone. A second reset with
// no SetEndGame in between overwrites them: a result of 3 is kept by the first reset, then
// replaced by 0.
void VokRulesMgr::ResetMission() {
    mPreviousEndGameResult = mEndGameResult;
    mPreviousEndGameMovie = mEndGameMovie;
    mPreviousEndGameText = mEndGameText;
    // Deletes the Company objects, so pointers obtained from GetCompany or AddCompany must not be
    // kept across a reset.
    ClearCompanies();
    for (HumanEntry& entry : mHumanPlayers) entry = HumanEntry();
    mHumanPlayerCount = 0;
    mTimeLimitReached = 0;
    mScoreLimitReached = 0;
    mMissionElapsedAtSync = 0.0f;
    mEndGameReceived = 0;
    mEndGameResult = 0;
    mEndGameMovie = -1;
    for (std::uint8_t& toggle : mDebugToggles) toggle = 0;
    mDecorations.Clear();
    mEndGameMovieName.Clear();
    mDeadPlayers.Clear();
    mObserverPlayers.Clear();
}

// Stores the outcome and marks it as received, until the next ResetMission moves it to the
// previous fields.
void VokRulesMgr::SetEndGame(std::int32_t result, std::int32_t movie, const KQString& text) {
    mEndGameReceived = 1;
    mEndGameResult = result;
    mEndGameMovie = movie;
    mEndGameText = text;
}

// The list owns its companies, so each is deleted before the pointers are dropped; clearing the
// list alone would leak them.
void VokRulesMgr::ClearCompanies() {
    for (Company* company : mCompanyList) delete company;
    mCompanyList.Clear();
}

// An index past the end trips the check and gives null, so callers have to test the result, as
// SetCompanyScore does.
Company* VokRulesMgr::GetCompany(std::uint32_t index) const {
    if (!KQVERIFY(index < mCompanyList.Size())) return nullptr;
    return mCompanyList[index];
}

// The manager keeps ownership of the returned company. Names are not compared, so adding the same
// name twice makes two companies, and the index used elsewhere is the order of adding.
Company* VokRulesMgr::AddCompany(const KQString& name, std::int32_t allegiance) {
    auto* company = new Company(name, allegiance);
    mCompanyList.Add(company);
    return company;
}

void VokRulesMgr::SetCompanyScore(std::uint32_t company, std::int32_t score) {
    if (Company* found = GetCompany(company)) found->SetScore(score);
}

// Fills slots from the front and returns false, storing nothing, once kMaxHumanPlayers are taken.
// The used mark is set here whatever the caller's entry held.
bool VokRulesMgr::AddHumanEntry(const HumanEntry& entry) {
    if (mHumanPlayerCount >= kMaxHumanPlayers) return false;
    HumanEntry& slot = mHumanPlayers[mHumanPlayerCount++];
    slot = entry;
    slot.mUsed = 1;
    return true;
}

// --- Debug toggles.

void VokRulesMgr::HandleToggle(KQGameMessage* msg) {
    if (!IVokStateMgr::Get()->InSinglePlayerMode()) return;
    // The message id is turned into a slot number, so the toggle ids must run on from
    // kMsgID_ToggleShadow in the same order as the slots. An id below the first one wraps round to
    // a huge unsigned value, and the single upper test rejects it as well.
    const std::uint32_t index = msg->GetMessageID() - kMsgID_ToggleShadow;
    if (index > kToggle_AllSuperman) return;
    mDebugToggles[index] = mDebugToggles[index] == 0 ? 1 : 0;
    // Stays set even when the toggle is switched off again; ResetMission is what clears it.
    mDebugToggles[kToggle_CheatsUsed] = 1;
}

void VokRulesMgr::HandleToggleInfiniteAmmo(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleToggleInfiniteAmmo";
    if (!IVokStateMgr::Get()->InSinglePlayerMode()) return;
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
    // Takes the wanted value from the message instead of flipping it, so receiving the same
    // message twice changes nothing.
    mDebugToggles[kToggle_InfiniteAmmo] = msg->GetPayloadBool(0) ? 1 : 0;
    mDebugToggles[kToggle_CheatsUsed] = 1;
}

// Unlike the other toggles here, this one works in every mode and does not mark cheats as used;
// its table row lets the host send it.
void VokRulesMgr::HandleSetNoHumanDamage(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleSetNoHumanDamage";
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
    mDebugToggles[kToggle_NoHumanDamage] = msg->GetPayloadBool(0) ? 1 : 0;
}

// --- Passwords.

void VokRulesMgr::SetPassword(int type, const char* text) {
    KQASSERT(IsPasswordType(type));
    // The range is tested again after the assertion, so a bad type cannot index outside the
    // password array where assertions do not stop the program. Null text is stored as an empty
    // string.
    if (IsPasswordType(type)) mPasswords[type].mText = text ? text : "";
}

bool VokRulesMgr::MatchesPassword(int type, const char* text) const {
    return IsPasswordType(type) && mPasswords[type].mText == (text ? text : "");
}

// The type is tested first because && stops there, before mPasswords is indexed. The stored text
// goes into the check together with the challenge, so the caller passes a proof and not the
// password.
bool VokRulesMgr::MatchesPasswordProof(int type, const std::uint8_t* challenge, std::size_t challengeSize,
                                       const char* proof) const {
    return IsPasswordType(type) && VokCheckPasswordProof(mPasswords[type].mText.CStr(), challenge, challengeSize, proof);
}

// --- Invited friends.

bool VokRulesMgr::AddInvitedFriend(std::uint64_t userID, std::uint8_t invitingPlayer) {
    for (InvitedFriend& entry : mInvitedFriends) {
        if (entry.mUsed) continue;
        entry.mUserID = userID;
        entry.mInvitingPlayer = invitingPlayer;
        entry.mUsed = 1;
        entry.mAnsweringPlayer = kPlayerID_Undefined;
        return true;
    }
    return false;
}

// Returns the slot of the first match or -1; with duplicate entries the later ones are reached
// only after the first is removed.
std::int32_t VokRulesMgr::FindInvitedFriend(std::uint64_t userID) const {
    for (std::uint32_t i = 0; i < kMaxInvitedFriends; ++i)
        if (mInvitedFriends[i].mUsed && mInvitedFriends[i].mUserID == userID) return static_cast<std::int32_t>(i);
    return -1;
}

// Records which player id the invited user got, so that FreeAnsweredInvitation can later find the
// slot by that id alone.
bool VokRulesMgr::SetInvitedFriendAnswer(std::uint64_t userID, std::uint8_t playerID) {
    const std::int32_t index = FindInvitedFriend(userID);
    if (index < 0) return false;
    mInvitedFriends[index].mAnsweringPlayer = playerID;
    return true;
}

bool VokRulesMgr::RemoveInvitedFriend(std::uint64_t userID, std::uint8_t invitingPlayer) {
    const std::int32_t index = FindInvitedFriend(userID);
    if (index < 0) return false;
    // The inviting player is only asserted; the entry is chosen by user id.
    KQASSERT(invitingPlayer == mInvitedFriends[index].mInvitingPlayer);
    mInvitedFriends[index] = InvitedFriend();
    return true;
}

// Frees every slot of one inviting player, answered or not, and returns how many there were.
std::uint32_t VokRulesMgr::RemoveInvitationsOf(std::uint8_t playerID) {
    std::uint32_t freed = 0;
    for (InvitedFriend& entry : mInvitedFriends) {
        if (entry.mUsed && entry.mInvitingPlayer == playerID) {
            entry = InvitedFriend();
            ++freed;
        }
    }
    return freed;
}

// Frees one slot, the first answered by this player. Pass a real player id, since
// kPlayerID_Undefined is the mark of an unanswered invitation and would match one.
bool VokRulesMgr::FreeAnsweredInvitation(std::uint8_t playerID) {
    for (InvitedFriend& entry : mInvitedFriends) {
        if (entry.mUsed && entry.mAnsweringPlayer == playerID) {
            entry = InvitedFriend();
            return true;
        }
    }
    return false;
}

// Counts places still promised to users who have not answered; an entry leaves the count once
// SetInvitedFriendAnswer stores a player id.
std::uint32_t VokRulesMgr::CountUnansweredInvitations() const {
    std::uint32_t count = 0;
    for (const InvitedFriend& entry : mInvitedFriends)
        if (entry.mUsed && entry.mAnsweringPlayer == kPlayerID_Undefined) ++count;
    return count;
}

void VokRulesMgr::ClearInvitedFriends() {
    for (InvitedFriend& entry : mInvitedFriends) entry = InvitedFriend();
}
