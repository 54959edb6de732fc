// The host's multiplayer set-up: every player of the lobby gets a side, and the TOE file
// receives the companies, platoons, fire teams and soldiers the force creation later makes;
// the master's synchronisation at the end of loading and the departure of a system.
#include <cstdio>

#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "data/map/TOEFile.h"
#include "data/mission/SetupFileData.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "state/IVokNetworkMgr.h"
#include "simulation/VokSimulationMgr.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokGameInfo.h"

namespace {

// Lobby configurations compared with the value LobbyConfig returns. Without game information that
// value is 0, which matches none of these, so HandleCreateMPToe logs an invalid configuration and
// builds nothing.
constexpr std::int32_t kLobbyCoop = 2;
constexpr std::int32_t kLobbySolo = 3;
constexpr std::int32_t kLobbyTeam = 4;
constexpr std::int32_t kLobbyCoopAlike = 5;
// The limit on the blue squad in co-operative games; CompleteTeamAssignment and
// AssignTeamsRandomly both apply it and make observers of those beyond it.
constexpr std::uint32_t kCoopPlayers = 4;
constexpr KQMessageRoute kTeamRoute = KQMessageRoute::MasterSendAll(kSystemChannel_Sim);

const VokGameInfo* GameInfo() { return IVokStateMgr::Get()->GetGameDescription(); }

std::int32_t LobbyConfig() {
    const VokGameInfo* info = GameInfo();
    return info ? info->GetLobbyConfig() : 0;
}

bool IsCoop(std::int32_t config) { return config == kLobbyCoop || config == kLobbyCoopAlike; }

const IVokNetworkMgr* Network() { return IVokNetworkMgr::Get(); }

// Returns an inclusive index, hence the `i <= MaxPlayerIndex()` loops. Without a network manager
// it is -1 and those loops do not run at all.
std::int32_t MaxPlayerIndex() {
    const IVokNetworkMgr* network = Network();
    return network ? network->GetLastPlayerIndex() : -1;
}

// May be null, both without a network manager and for an index that has no player, so callers test
// the result before using it.
VokPlayerInfo* PlayerAt(std::int32_t index) {
    const IVokNetworkMgr* network = Network();
    return network ? network->GetPlayerInfoAt(index) : nullptr;
}

bool IsAssigned(const VokPlayerInfo& player) { return player.IsFlagSet(kPlayerFlag_Assigned); }

// The serving console's own player (launch option "-autoserve") never plays.
bool IsServingConsolesPlayer(const VokPlayerInfo& player) {
    // Without a system directory the answer is false, and the player is then treated like an
    // ordinary one.
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return systems && player.GetSystemID() == systems->GetLocalSystemID() &&
           IVokStateMgr::Get()->IsLaunchFlagSet(kLaunchFlag_AutoServe);
}

// Only sends the message; it does not touch the player's record here. Code that must know at once
// who was given a side keeps its own tally, as `chosen` and `perSquad` do below. The payload order
// is player ID as unsigned char, then side as int.
void SendTeam(std::uint8_t player, std::int32_t side, KQMessageRoute route = kTeamRoute) {
    KQSendMessage(kMsgID_MPTeamAssignment, route, [=](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned char>(player));
        msg->AddPayload(static_cast<int>(side));
    });
}

void SendObserver(std::uint8_t player) {
    KQSendMessage(kMsgID_ObserverModeAssignment, kTeamRoute, [player](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned char>(player));
        msg->AddPayload(true);
    });
}

// Common start of the three force builders. On success it returns the setup data to fill and
// leaves the file in `toe`, which the builder needs for SetLoaded at its end; on failure both are
// null and the builder gives up.
SetupFileData* ResetTOE(TOEFile*& toe) {
    IVokDataMgr* data = IVokDataMgr::Get();
    toe = data ? data->GetTOEFile() : nullptr;
    if (!toe) {
        KQChannelLine(0, "VokSimulationMgr - no TOE file to build the forces in");
        return nullptr;
    }
    // The reset has to come before the entries are added, since afterwards it would undo the
    // builder's work.
    toe->SetDefaults();
    return &toe->GetSetupData();
}

// The soldier entry of a player: the squad's character set, the player's kit, the player's
// console and controller, "_" and the display name, and a new editor id.
SetupFileActorEntry PlayerSoldier(const VokPlayerInfo& player, std::uint32_t cmsIndex, SetupFileData& setup) {
    SetupFileActorEntry actor;
    const VokGameInfo* info = GameInfo();
    if (info) {
        actor.mCharacterModelSet = info->GetTeamCMSFile(cmsIndex);
        // The game set of a team's characters shares the model set's name.
        const KQString& modelSet = actor.mCharacterModelSet;
        // Swaps the extension by cutting at the last dot: for "alpha.cms" the dot is at 5, the
        // first 5 characters are kept and the result is "alpha.cgs". A name without a dot leaves
        // the game set at its default.
        const std::uint16_t dot = modelSet.ReverseFind('.');
        if (dot != KQString::kNotFound) actor.mCharacterGameSet = KQString(modelSet.CStr(), dot) + ".cgs";
        actor.mWeaponSet = info->GetKitRestriction();
    }
    actor.mOwner = static_cast<std::int32_t>(player.GetSystemID());
    actor.mController = player.GetControllerIdx();
    actor.mName = KQString("_") + player.GetDisplayName();
    // The ID is drawn here, but the entry is not added to the setup; the caller adds it and puts
    // the same ID in the team's list.
    actor.mVeskId = setup.GetNextVeskId();
    actor.mAllegiance = kAllegiance_Allied;
    return actor;
}

}  // namespace

// --- Assignment of sides

std::uint32_t VokSimulationMgr::CountUnassignedPlayers() {
    // The list is rebuilt from the player records at every call, so it reflects what the records
    // say now and not what has merely been sent.
    mNumUnassignedPlayers = 0;
    for (std::int32_t i = 0; i <= MaxPlayerIndex(); ++i) {
        const VokPlayerInfo* player = PlayerAt(i);
        // Once the list is full, further players are passed over, which keeps the write below
        // inside the array.
        if (!player || mNumUnassignedPlayers >= kMaxUnassignedPlayers) continue;
        if (IsAssigned(*player) || player->StartedAsObserver() || IsServingConsolesPlayer(*player)) continue;
        // The list holds player indices, not player IDs. Readers go back through PlayerAt and take
        // GetPlayerID from the record before sending a message.
        mUnassignedPlayers[mNumUnassignedPlayers++] = static_cast<std::uint8_t>(i);
    }
    return mNumUnassignedPlayers;
}

void VokSimulationMgr::CompleteTeamAssignment() {
    // With nobody left to place this does nothing, so it can be called again after an earlier call
    // has taken effect, as happens when HandleCreateMPToe runs it for locked teams and the TOE
    // method then runs it once more.
    if (CountUnassignedPlayers() == 0) return;
    std::uint32_t nonObservers = 0;
    // Head count by squad number, used below to balance the sides and to see whether the
    // co-operative squad has room.
    std::uint32_t perSquad[3] = {0, 0, 0};
    for (std::int32_t i = 0; i <= MaxPlayerIndex(); ++i) {
        const VokPlayerInfo* player = PlayerAt(i);
        if (!player || IsServingConsolesPlayer(*player)) continue;
        if (!player->StartedAsObserver()) ++nonObservers;
        const std::int32_t squad = player->GetSquad();
        // The range test protects the array: a player whose squad lies outside 0 to 2 is counted
        // in no squad.
        if (squad >= 0 && squad < 3) ++perSquad[squad];
    }
    // Equal counts mean that no playing member has a side yet, so the whole lobby is drawn at
    // random. With 6 players of whom 1 observes and none is assigned, it is 5 against 5; had 2 of
    // them been assigned, it would be 5 against 3 and the newcomers would be fitted in below.
    if (nonObservers == mNumUnassignedPlayers) {
        AssignTeamsRandomly();
    } else {
        // Co-operative games have the one blue squad: a newcomer, such as a player who joined
        // the running game and waited for this round, joins it while it has room, else he
        // watches, as the random assignment does with the players beyond four.
        const bool coop = IsCoop(LobbyConfig());
        for (std::uint32_t k = 0; k < mNumUnassignedPlayers; ++k) {
            const VokPlayerInfo* player = PlayerAt(mUnassignedPlayers[k]);
            if (!player || IsAssigned(*player)) continue;
            if (coop && perSquad[kPlayerSquad_Blue] >= kCoopPlayers) {
                SendObserver(player->GetPlayerID());
                continue;
            }
            // The newcomer goes to the smaller side, and a tie goes to blue. With 3 blue and 1
            // gold, three newcomers get gold, gold and then, at 3 to 3, blue. Co-operative games
            // do not get as far as the comparison and use blue.
            const std::int32_t side = !coop && perSquad[kPlayerSquad_Gold] < perSquad[kPlayerSquad_Blue]
                                          ? kPlayerSquad_Gold
                                          : kPlayerSquad_Blue;
            SendTeam(player->GetPlayerID(), side);
            // Counted at once, so that the next newcomer is weighed against the side just sent and
            // not against a record that may not have changed yet.
            ++perSquad[side];
        }
    }
    // Recounts from the records so that the log line shows how many are still without a side after
    // the messages were sent.
    CountUnassignedPlayers();
    KQChannelLine(0, "CompleteTeamAssignment: mNumUnassignedPlayers is ", mNumUnassignedPlayers);
}

void VokSimulationMgr::AssignTeamsRandomly() {
    const std::uint32_t count = CountUnassignedPlayers();
    const std::int32_t config = LobbyConfig();
    // Co-operative games cap the draw: 6 unassigned players give 4 to assign, 3 give 3. Other
    // lobbies place everyone in the list.
    std::uint32_t toAssign = IsCoop(config) && count > kCoopPlayers ? kCoopPlayers : count;
    // Who this pass has sent a side, whether or not the records have caught up yet.
    bool chosen[kMaxUnassignedPlayers] = {};
    // True when entry k cannot be drawn: already chosen in this pass, no longer present, or
    // flagged as assigned. A false answer therefore also guarantees that PlayerAt returns a
    // player, which the sends below rely on.
    const auto taken = [&](std::uint32_t k) {
        const VokPlayerInfo* player = PlayerAt(mUnassignedPlayers[k]);
        return chosen[k] || !player || IsAssigned(*player);
    };
    std::int32_t side = kPlayerSquad_Blue;
    for (std::uint32_t i = 0; i < count && toAssign > 0; ++i) {
        // The loop condition ensures that count is at least 1 here, so the upper bound does not
        // fall below 0.
        const std::uint32_t first = static_cast<std::uint32_t>(gRandom.IntRange(0, static_cast<std::int32_t>(count) - 1));
        std::uint32_t pick = first;
        // If the drawn entry is taken, walk forward to the next free one, wrapping at the end.
        // With count 4, a draw of 3 and entries 3 and 0 taken, the walk goes 3, 0, 1 and settles
        // on 1. Coming back to `first` ends the walk, since nobody is free.
        while (taken(pick)) {
            pick = pick + 1 == count ? 0 : pick + 1;
            if (pick == first) break;
        }
        // Tells the two ways out of the walk apart: a full circle leaves `pick` on a taken entry,
        // and there is no one left to place.
        if (taken(pick)) break;
        chosen[pick] = true;
        SendTeam(PlayerAt(mUnassignedPlayers[pick])->GetPlayerID(), side);
        --toAssign;
        // Only the team lobby alternates, starting with blue: five players give blue, gold, blue,
        // gold, blue, or 3 against 2. In other lobbies everyone drawn stays blue.
        if (config == kLobbyTeam) side = side == kPlayerSquad_Blue ? kPlayerSquad_Gold : kPlayerSquad_Blue;
    }
    if (!IsCoop(config)) return;
    // Co-operative games take four players; the others watch.
    for (std::uint32_t k = 0; k < count; ++k) {
        // Because `taken` looks at `chosen` too, a player who has just been sent a side is not
        // also made an observer while his record still shows him unassigned.
        if (taken(k)) continue;
        SendObserver(PlayerAt(mUnassignedPlayers[k])->GetPlayerID());
    }
}

// Appends in player index order without emptying the array first. The entries are pointers to the
// network manager's records, not copies.
void VokSimulationMgr::CollectAssignedPlayers(KQArray<const VokPlayerInfo*>& players) const {
    for (std::int32_t i = 0; i <= MaxPlayerIndex(); ++i) {
        const VokPlayerInfo* player = PlayerAt(i);
        if (player && IsAssigned(*player) && !IsServingConsolesPlayer(*player)) players.Add(player);
    }
}

// --- The TOE of each lobby

void VokSimulationMgr::CreateSoloTOE() {
    // Solo play has no sides, so players are taken whether or not they are assigned; observers and
    // the serving console's own player are left out.
    KQArray<const VokPlayerInfo*> players{8};
    for (std::int32_t i = 0; i <= MaxPlayerIndex(); ++i) {
        const VokPlayerInfo* player = PlayerAt(i);
        if (player && !player->StartedAsObserver() && !IsServingConsolesPlayer(*player)) players.Add(player);
    }
    CreateSoloForces(players);
}

void VokSimulationMgr::CreateSoloForces(const KQArray<const VokPlayerInfo*>& players) {
    TOEFile* toe = nullptr;
    SetupFileData* setup = ResetTOE(toe);
    if (!setup) return;
    // Each player gets a complete chain of his own: one soldier in one team in one platoon in one
    // company.
    for (const VokPlayerInfo* player : players) {
        // The character set index is fixed at 2 here, whereas AddTeamMembers passes the squad
        // number.
        SetupFileActorEntry soldier = PlayerSoldier(*player, 2, *setup);
        SetupFileTeamEntry team;
        team.mVeskId = setup->GetNextVeskId();
        team.mName = "_Alpha";
        team.mAllegiance = kAllegiance_Allied;
        // Parents refer to children by ID, so the chain is built from the bottom up: a child's ID
        // must be drawn before it goes into the parent's list. The same holds for platoon and
        // company below.
        team.mActorIds.Add(soldier.mVeskId);
        SetupFilePlatoonEntry platoon;
        platoon.mVeskId = setup->GetNextVeskId();
        platoon.mName = "_Platoon";
        platoon.mTeamIds.Add(team.mVeskId);
        SetupFileCompanyEntry company;
        company.mVeskId = setup->GetNextVeskId();
        company.mName = KQString("_") + player->GetDisplayName() + "'s Company";
        company.mAllegiance = kAllegiance_Allied;
        company.mPlatoonIds.Add(platoon.mVeskId);
        // The entries are handed over only when their IDs, names and lists are complete.
        setup->AddActor(soldier);
        setup->AddTeam(team);
        setup->AddPlatoon(platoon);
        setup->AddCompany(company);
    }
    toe->SetLoaded(true);
}

void VokSimulationMgr::AddTeamMembers(std::int32_t squad, SetupFileData& setup, SetupFilePlatoonEntry& platoon,
                                      const KQArray<const VokPlayerInfo*>& players) {
    SetupFileTeamEntry team;
    team.mAllegiance = kAllegiance_Allied;
    for (const VokPlayerInfo* player : players) {
        // Callers pass the full player list; only the members of this squad are taken from it.
        if (player->GetSquad() != squad) continue;
        SetupFileActorEntry soldier = PlayerSoldier(*player, static_cast<std::uint32_t>(squad), setup);
        setup.AddActor(soldier);
        team.mActorIds.Add(soldier.mVeskId);
    }
    // An empty squad adds no team and leaves the platoon's list untouched. Callers test that list
    // to decide whether the platoon and its company are worth creating.
    if (team.mActorIds.Size() == 0) return;
    team.mVeskId = setup.GetNextVeskId();
    team.mName = "_Alpha";
    setup.AddTeam(team);
    platoon.mTeamIds.Add(team.mVeskId);
}

void VokSimulationMgr::CreateTeamTOE() {
    const VokGameInfo* info = GameInfo();
    // With random teams the old sides are withdrawn first, because CompleteTeamAssignment deals
    // only with players who are not flagged as assigned.
    if (info && info->IsFlagSet(kGameInfoFlag_RandomTeams)) {
        for (std::int32_t i = 0; i <= MaxPlayerIndex(); ++i)
            if (const VokPlayerInfo* player = PlayerAt(i))
                SendTeam(player->GetPlayerID(), kPlayerSquad_None, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim));
    }
    CompleteTeamAssignment();
    KQArray<const VokPlayerInfo*> players{8};
    // Must follow the assignment, since players are collected by their assigned flag.
    CollectAssignedPlayers(players);
    CreateTeamTOEFiles(players);
}

void VokSimulationMgr::CreateTeamTOEFiles(const KQArray<const VokPlayerInfo*>& players) {
    TOEFile* toe = nullptr;
    SetupFileData* setup = ResetTOE(toe);
    if (!setup) return;
    // One pass for each side, with a fresh company and platoon. The loop variable serves as the
    // squad filter, the character set index and the number in the platoon's name.
    for (std::int32_t squad = kPlayerSquad_Blue; squad <= kPlayerSquad_Gold; ++squad) {
        SetupFileCompanyEntry company;
        company.mAllegiance = kAllegiance_Allied;
        SetupFilePlatoonEntry platoon;
        AddTeamMembers(squad, *setup, platoon, players);
        // Written before the test for members because the log line for an empty side uses it too.
        // The buffer is ample: 8 characters of "_Platoon", up to 11 for a 32-bit number and the
        // terminator make 20 of 24.
        char platoonName[24];
        std::snprintf(platoonName, sizeof(platoonName), "_Platoon%d", squad);
        if (platoon.mTeamIds.Size() > 0) {
            platoon.mVeskId = setup->GetNextVeskId();
            platoon.mName = platoonName;
            company.mPlatoonIds.Add(platoon.mVeskId);
            setup->AddPlatoon(platoon);
        }
        // The company has a platoon only if the side had a team, so a side without players
        // produces a log line and no company.
        if (company.mPlatoonIds.Size() > 0) {
            company.mVeskId = setup->GetNextVeskId();
            company.mName = squad == kPlayerSquad_Blue ? "_Blue Team" : "_Gold Team";
            setup->AddCompany(company);
        } else {
            KQChannelLine(0, "CreateTeamTOEFiles: Nobody on ", platoonName);
        }
    }
    // Reached even if a side, or both, had nobody.
    toe->SetLoaded(true);
}

void VokSimulationMgr::CreateCoopTOE() {
    const VokGameInfo* info = GameInfo();
    // Same sequence as CreateTeamTOE (withdraw, assign, collect, build), but the withdrawal goes
    // out on the default team route.
    if (info && info->IsFlagSet(kGameInfoFlag_RandomTeams)) {
        for (std::int32_t i = 0; i <= MaxPlayerIndex(); ++i)
            if (const VokPlayerInfo* player = PlayerAt(i)) SendTeam(player->GetPlayerID(), kPlayerSquad_None);
    }
    CompleteTeamAssignment();
    KQArray<const VokPlayerInfo*> players{8};
    CollectAssignedPlayers(players);
    CreateCoopForces(players);
}

void VokSimulationMgr::CreateCoopForces(const KQArray<const VokPlayerInfo*>& players) {
    TOEFile* toe = nullptr;
    SetupFileData* setup = ResetTOE(toe);
    if (!setup) return;
    SetupFileCompanyEntry company;
    company.mAllegiance = kAllegiance_Allied;
    SetupFilePlatoonEntry platoon;
    // Only the blue squad is built; a player in the list with another squad gets no soldier.
    AddTeamMembers(kPlayerSquad_Blue, *setup, platoon, players);
    if (platoon.mTeamIds.Size() > 0) {
        platoon.mName = "_Platoon1";
        platoon.mVeskId = setup->GetNextVeskId();
        company.mPlatoonIds.Add(platoon.mVeskId);
        setup->AddPlatoon(platoon);
    }
    // With nobody in the blue squad nothing has been added, and the method ends without marking
    // the file as loaded.
    if (company.mPlatoonIds.Size() == 0) return;
    const VokGameInfo* info = GameInfo();
    company.mVeskId = setup->GetNextVeskId();
    // Without game information the name is just the underscore.
    company.mName = KQString("_") + (info ? info->GetGameName() : KQString());
    setup->AddCompany(company);
    toe->SetLoaded(true);
}

bool VokSimulationMgr::CheckMissionRequirements(std::int32_t& requirement) const {
    requirement = kMissionRequiresNothing;
    return true;
}

void VokSimulationMgr::RemoveDepartedSystems() {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    if (!systems) return;
    // The departed are those still in the set for all channels but gone from the simulation
    // channel. With all = {1, 2, 3} and sim = {1, 3}, system 2 loses its objects. A system missing
    // from both sets is not touched here; HandleRemoveLogicalSystem deals with that case.
    const KQSystemIDSet all = systems->GetSystemIDSet(kSystemChannel_All, kSystemScope_All);
    const KQSystemIDSet sim = systems->GetSystemIDSet(kSystemChannel_Sim, kSystemScope_All);
    for (KQSystemIDValue id = 1; id <= 17; ++id)
        if (KQSystemID::SetIncludesID(all, id) && !KQSystemID::SetIncludesID(sim, id)) RemoveSystemObjects(id);
}

// --- Message processors

void VokSimulationMgr::HandleCreateMPToe(KQGameMessage* msg) {
    if (!msg) return;
    const VokGameInfo* info = GameInfo();
    const std::int32_t config = LobbyConfig();
    // Locked teams are completed before the build. Solo lobbies are left out because their build
    // does not look at sides.
    if (info && info->IsFlagSet(kGameInfoFlag_TeamsLocked) && config != kLobbySolo) CompleteTeamAssignment();
    // IsCoop covers two configurations, 2 and 5, which share one build.
    if (IsCoop(config)) CreateCoopTOE();
    else if (config == kLobbySolo) CreateSoloTOE();
    else if (config == kLobbyTeam) CreateTeamTOE();
    else KQChannelLine(0, "HandleCreateMPToe - Invalid lobby configuration");
}

void VokSimulationMgr::HandleMasterSync(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleMasterSync";
    if (!msg) return;
    // The check must precede the read of payload 1, the packed state word; the int in payload 0 is
    // required but not read here.
    if (!KQHasPayloads(msg, {kClassID_KQInt, kClassID_KQULong}, kWho)) return;
    const std::uint32_t word = msg->GetPayloadULong(1);
    // Packs the four parts and compares whole words, so a branch is taken only when phase, mode,
    // screen and status all match. A word that matches no branch does nothing.
    const auto is = [word](std::uint8_t phase, std::uint8_t mode, std::uint8_t screen, std::uint8_t status) {
        return word == IVokStateMgr::MakeGameState(phase, mode, screen, status);
    };
    // Passes the received word on unchanged, to this system only; multiplayer branches bring the
    // others along with SyncState.
    const auto changeStates = [word] {
        KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(),
                      [word](KQGameMessage* out) { out->AddPayloadULong(word); });
    };
    const auto activate = [] {
        KQSendMessage(kMsgID_ActivateUpdates, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                      [](KQGameMessage* out) { out->AddPayload(true); });
    };
    const auto starting = [] { KQSendMessage(kMsgID_GameStarting, KQMessageRoute::MasterSendAll(kSystemChannel_Sim)); };
    const auto loaded = [] { KQSendMessage(kMsgID_LoadMissionComplete, KQMessageRoute::MasterPostScope0(kSystemChannel_Sim)); };
    constexpr std::uint8_t kAction = kGameStatePhase_Action;
    constexpr std::uint8_t kSingle = kGameStateMode_SinglePlayer;
    constexpr std::uint8_t kServer = kGameStateMode_MultiplayerServer;
    constexpr std::uint8_t kMenu = kGameStateScreen_ActionMenu;
    if (is(kAction, kSingle, kMenu, kGameStateStatus_Loading)) {
        loaded();
    } else if (is(kAction, kSingle, kMenu, kGameStateStatus_Running)) {
        changeStates();
        activate();
        starting();
    } else if (is(kAction, kServer, kMenu, kGameStateStatus_Loading)) {
        // In the loading step the objects are synchronised first, then the state changes here and
        // on the other systems, and only then is the mission reported as loaded.
        KQSendMessage(kMsgID_MasterSyncObjects, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim));
        changeStates();
        // The other systems take phase, screen and status; each keeps its own mode.
        IVokStateMgr::Get()->SyncState(kSystemChannel_Sim, true, false, true, true);
        loaded();
    } else if (is(kAction, kServer, kMenu, kGameStateStatus_Running)) {
        // Objects of systems that left during loading are removed before updates are activated, so
        // the game does not start running with them.
        RemoveDepartedSystems();
        activate();
        KQSendMessage(kMsgID_IgnoreInput, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                      [](KQGameMessage* out) { out->AddPayload(false); });
        const KQClockMgr* clock = KQClockMgr::Get();
        KQChannelLine(0, "=== Had HandleMasterSync(). === ", clock ? clock->GetCurrentTime() : 0.0f);
        KQSendMessage(kMsgID_DisplayMessageBox, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                      [](KQGameMessage* out) {
                          out->AddPayload(0xFFFFFFFFu);
                          out->AddPayload("Waiting for other players.");
                          out->AddPayload(0.0f);
                          out->AddPayload(false);
                          out->AddPayload(false);
                      });
        // Sent last, after updates and input have been enabled: HandleGameStarting answers it by
        // releasing the clock.
        starting();
    } else if (is(kGameStatePhase_PostShell, kServer, kMenu, 0)) {
        std::int32_t requirement = 0;
        CheckMissionRequirements(requirement);
        // The push comes before the change, so that the state saved is the one in force before the
        // new word is applied.
        IVokStateMgr::Get()->PushGameState();
        changeStates();
        // Unlike the loading step, the status is not passed on here, only phase and screen.
        IVokStateMgr::Get()->SyncState(kSystemChannel_Sim, true, false, true, false);
        KQSendMessage(kMsgID_ResetMPSetup, KQMessageRoute::SendLocal());
    }
}

void VokSimulationMgr::HandleGameStarting(KQGameMessage* msg) {
    if (!msg) return;
    KQClockMgr* clock = KQClockMgr::Get();
    if (!clock) return;
    // Logged before the release, so the simulation time shown is the one at which the clock stood.
    KQChannelLine(0, "===== Unpausing clock =====   UI clock = ", clock->GetRealTime(), " Sim clock = ",
                  clock->GetCurrentTime());
    clock->Unsuspend();
}

void VokSimulationMgr::HandleRemoveLogicalSystem(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleRemoveLogicalSystem";
    if (!msg) return;
    // The rules manager names the system by a char; an unsigned byte is taken too, as every
    // other reader of the message takes it.
    const bool signedID = msg->GetPayloadChecked(0, kClassID_KQChar) != nullptr;
    if (!KQHasPayloads(msg, {signedID ? kClassID_KQChar : kClassID_KQUChar, kClassID_KQUChar}, kWho)) return;
    // The two payload types are read through different getters, so the type found above decides
    // which one is used. The resulting ID is checked for validity before anything is looked up
    // with it.
    const KQSystemIDValue system =
        signedID ? static_cast<KQSystemIDValue>(msg->GetPayloadChar(0)) : msg->GetPayloadUChar(0);
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (msg->GetPayloadUChar(1) != kSystemChannel_Sim || !systems || !KQSystemID::IsValidID(system)) return;
    // The system that is master of the simulation channel does not have its objects removed by
    // this message.
    if (systems->GetMasterSystemID(kSystemChannel_Sim) == system) return;
    // Outside the action phase of a multiplayer game the message has no effect.
    if (state->GetGameStatePhase() != kGameStatePhase_Action || !state->InMultiplayerMode())
        return;
    // A system still listed on some channel keeps its objects here; only one that has gone from
    // the directory altogether is cleared. This complements RemoveDepartedSystems, which handles
    // systems that left just the simulation channel.
    if (KQSystemID::SetIncludesID(systems->GetSystemIDSet(kSystemChannel_All, kSystemScope_All), system)) return;
    RemoveSystemObjects(system);
}
