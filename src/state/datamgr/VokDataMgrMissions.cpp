// The data manager's game types, mission lobbies and the lists that sort them, the
// current mission the host locks in, the campaign state and the squad written into the
// TOE file when a mission ends.
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/memory/KQMemoryCheck.h"
#include "core/object/KQPrimitives.h"
#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileUnitEntries.h"
#include "data/script/ScriptData.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "state/datamgr/VokDataMgr.h"

namespace {

// Each list reserves room for this many missions when it is made.
constexpr std::uint32_t kMissionListReserve = 20;

// The extra lists after the game types' lists.
constexpr std::uint32_t kSinglePlayerListOffset = 0;
// The offsets count from the number of loaded game types. With 5 game types the table has 9 lists:
// 0 to 4 belong to the game types, 5 to single player, 7 to single player vehicle missions and 8
// to co-op. List 6 gets no missions from CategorizeMissions and stays empty.
constexpr std::uint32_t kSinglePlayerVehicleListOffset = 2;
constexpr std::uint32_t kCoopListOffset = 3;
// Must stay larger than every offset above: CategorizeMissions sizes the table with this number
// and then indexes it by the offsets.
constexpr std::uint32_t kExtraMissionLists = 4;

// The character game set directories of a new campaign's squad, in the squad's order.
constexpr const char* kSquadDirectories[] = {"actor\\rifleman", "actor\\support", "actor\\demolitions", "actor\\sniper"};

}  // namespace

// ------------------------------------------------------------------------- message handlers

std::int32_t VokDataMgr::RegisterMessageHandlers() {
    // Without a message bus (tools, tests of the tables alone) there is nothing to hear.
    if (!IKQGameMessageMgr::Get()) return 0;
    mScriptHost.RegisterMessageHandlers();
    // The handler replaces the current mission, so it is registered with the host's sender rights.
    // The synch request below names no rights and takes the default of Register.
    KQGameMessageHandler<VokDataMgr>::Register(this, kMsgID_MissionLocked, &VokDataMgr::HandleMissionLocked,
                                               KQSenderRights::Host());
    KQGameMessageHandler<VokDataMgr>::Register(this, kMsgID_SynchData, &VokDataMgr::HandleSynchData);
    // Tells UnregisterMessageHandlers that there is something to take off. It stays false when
    // registration found no message bus.
    mHandlersRegistered = true;
    return 0;
}

// May be called more than once: the flag is cleared first, so a second call does nothing. A bus
// that is already gone is passed over.
void VokDataMgr::UnregisterMessageHandlers() {
    if (!mHandlersRegistered) return;
    mHandlersRegistered = false;
    if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get()) {
        messages->UnregisterProcessor(kMsgID_MissionLocked, this);
        messages->UnregisterProcessor(kMsgID_SynchData, this);
    }
}

// ------------------------------------------------------------------------- game types

void VokDataMgr::ReloadGameTypes() {
    KQMemoryCheck::Checkpoint("VokDataMgr::ReloadGameTypes: begin");
    // A game type's position is also the number of its mission list, and mCurrentGameTypeIndex
    // points into the same table, so the table is filled from empty and not added to. It has to be
    // filled before CategorizeMissions, which takes the number of lists from its count.
    KQASSERT(mGameTypes.Count() == 0);
    if (KQModSystem* mods = KQModSystem::Get()) {
        KQArray<KQString> paths;
        mods->FindFiles(paths, KQString(), KQString("gtf"));
        for (const KQString& path : paths) {
            const KQString name = KQGetFileName(path);
            if (KQGetFileExtension(name) != "gtf") continue;
            // A file that does not open costs only that game type; the loop goes on with the next.
            // Each stream that did open goes back through CloseForRead.
            std::istream* in = mods->OpenForReadText(path);
            if (!in) {
                KQChannelLine(0, "VokDataMgr::ReloadGameTypes. Failed to open file: ", path.CStr());
                continue;
            }
            ReadGameType(*in, name);
            mods->CloseForRead(in);
        }
    }
    KQMemoryCheck::Checkpoint("VokDataMgr::ReloadGameTypes: end");
}

// ------------------------------------------------------------------------- mission lobbies

void VokDataMgr::ReloadMissionLobbies() {
    KQMemoryCheck::Checkpoint("VokDataMgr::ReloadMissionLobbies: begin");
    KQASSERT(!mMissionLobbiesLoaded);
    KQASSERT(mMissionLobbies.Count() == 0);
    // The flag is set by LoadMissionLobbies and not here, so a direct call fills the table but
    // leaves the missions unsorted.
    if (mMissionLobbiesLoaded) return;
    if (KQModSystem* mods = KQModSystem::Get()) {
        // With a data glob the lobbies come from it, as the other start-up tables do; a
        // glob without mission files leaves them to the directories.
        if (!ReadMissionLobbiesFromGlob(*mods)) ReadMissionLobbiesFromDirectories(*mods);
    }
    KQMemoryCheck::Checkpoint("VokDataMgr::ReloadMissionLobbies: end");
}

// Answers true only when the glob was read to its end and held at least one mission file. On every
// false the caller reads the directories instead, so no lobby from the glob may be left in the
// table by then.
bool VokDataMgr::ReadMissionLobbiesFromGlob(KQModSystem& mods) {
    KQString path;
    if (!mods.FindFile(KQString(kGlobFileName), &path)) return false;
    std::int32_t glob = -1;
    if (!mods.OpenGlob(path, &glob)) return false;
    bool any = false;
    KQString packedName;
    // A null stream ends the loop both at the end of the glob and on a failure, which is why
    // GlobFailed is asked afterwards.
    while (std::iostream* in = mods.GetNextGlobFile(glob, &packedName)) {
        // Packed names may keep their directories; the table knows files by name alone.
        const KQString name = KQGetFileName(packedName);
        if (KQGetFileExtension(name) != "mis") continue;
        ReadMissionLobby(*in, name);
        any = true;
    }
    // Asked before CloseGlob, while the handle still stands for the open glob.
    const bool whole = !mods.GlobFailed(glob);
    mods.CloseGlob(glob);
    if (whole) return any;
    // Lobbies from a glob read only in part are dropped: the directories are read over
    // an empty table.
    KQChannelLine(0, "VokDataMgr::ReloadMissionLobbies: the data glob ", path.CStr(), " could not be read whole");
    // The damaged missions are cleared together with the lobbies, here and in ResetMissionLobbies,
    // so that the directories start from a clean slate for both.
    mMissionLobbies.Reset();
    mDamagedMissions.Clear();
    return false;
}

void VokDataMgr::ReadMissionLobbiesFromDirectories(KQModSystem& mods) {
    KQArray<KQString> paths;
    mods.FindFiles(paths, KQString(), KQString("mis"));
    for (const KQString& path : paths) {
        const KQString name = KQGetFileName(path);
        if (KQGetFileExtension(name) != "mis") continue;
        std::istream* in = mods.OpenForReadText(path);
        if (!in) {
            KQChannelLine(0, "VokDataMgr::ReloadMissionLobbies. Failed to open file: ", path.CStr());
            continue;
        }
        ReadMissionLobby(*in, name);
        mods.CloseForRead(in);
    }
}

// Cheap to call before each use, as GetGameTypesOfLobby does: after the first time it returns at
// once. The lobbies must be read before they are sorted because the lists hold table positions.
// The flag comes last, since ReloadMissionLobbies asserts that it is still false and returns early
// when it is set.
void VokDataMgr::LoadMissionLobbies() {
    if (mMissionLobbiesLoaded) return;
    ReloadMissionLobbies();
    CategorizeMissions();
    mMissionLobbiesLoaded = true;
}

// Puts each lobby into at most one list. A mission that names a game type goes to the list with
// that game type's index; one that names none is sorted by its file name. A mission that fits
// nowhere is logged and stays in the lobby table, where it can still be found by name or index.
void VokDataMgr::CategorizeMissions() {
    KQASSERT(mMissionList.Size() == 0);
    const std::uint32_t numGameTypes = mGameTypes.Count();
    mMissionList.Clear();
    mMissionList.Resize(numGameTypes + kExtraMissionLists);
    for (KQArray<std::uint16_t>& list : mMissionList) {
        list.Clear();
        list.SetCapacity(kMissionListReserve);
    }
    mSinglePlayerMissionList = numGameTypes + kSinglePlayerListOffset;
    mSinglePlayerVehicleList = numGameTypes + kSinglePlayerVehicleListOffset;
    mCoopMissionList = numGameTypes + kCoopListOffset;

    const KQArray<MissionFile*>& lobbies = mMissionLobbies.Files();
    const KQArray<GameTypeFile*>& gameTypes = mGameTypes.Files();
    for (std::uint32_t i = 0; i < lobbies.Size(); ++i) {
        const MissionFile& mission = *lobbies[i];
        // The cast loses nothing: the table holds at most 65535 entries, so the largest position
        // is 65534.
        const std::uint16_t index = static_cast<std::uint16_t>(i);
        bool placed = false;
        const KQString& gameType = mission.GetGTFName();
        if (gameType.IsEmpty()) {
            const KQString& name = mission.GetFileName();
            std::uint32_t list = kNullMissionList;
            // The order decides when a name passes more than one test: single player comes before
            // vehicle, and vehicle before co-op.
            if (IsSinglePlayerMissionName(name)) list = mSinglePlayerMissionList;
            else if (IsSinglePlayerVehicleMissionName(name)) list = mSinglePlayerVehicleList;
            else if (IsCoopMissionName(name)) list = mCoopMissionList;
            if (list != kNullMissionList) {
                mMissionList[list].Add(index);
                placed = true;
            }
        } else {
            // The game type's position g is used directly as the list number. The first match ends
            // the search, so the mission is not added twice.
            for (std::uint32_t g = 0; g < gameTypes.Size(); ++g) {
                if (gameTypes[g]->GetFileName() == gameType) {
                    mMissionList[g].Add(index);
                    placed = true;
                    break;
                }
            }
        }
        if (!placed) KQChannelLine(0, "Could not categorize mission file - ", mission.GetFileName().CStr());
    }
}

// The lists hold positions in the lobby table and would point at nothing once it is emptied, so
// they go with it. Lowering the flag makes the next LoadMissionLobbies read and sort again.
// Pointers got from FindMissionLobby are dead after this.
void VokDataMgr::ResetMissionLobbies() {
    KQMemoryCheck::Checkpoint("VokDataMgr::ResetMissionLobbies: begin");
    if (mMissionLobbies.Count() != 0) {
        mMissionLobbies.Reset();
        mDamagedMissions.Clear();
        mMissionList.Clear();
        mMissionLobbiesLoaded = false;
    }
    KQMemoryCheck::Checkpoint("VokDataMgr::ResetMissionLobbies: end");
}

// Matches a part of the file name and answers the first hit in table order, so a short text such
// as "m0" can fit several missions and finds only the earliest. The table keeps ownership of the
// result. The lobbies are not loaded from here; before LoadMissionLobbies or ReloadMissionLobbies
// has run, the answer is null.
MissionFile* VokDataMgr::FindMissionLobby(const KQString& text) {
    if (text.IsEmpty()) return nullptr;
    for (MissionFile* mission : mMissionLobbies.Files()) {
        if (mission->GetFileName().Contains(text)) return mission;
    }
    return nullptr;
}

// An index past the table, the null index included, gives an empty name.
KQString VokDataMgr::GetMissionLobbyFileName(std::uint16_t index) {
    const MissionFile* mission = mMissionLobbies.Get(index);
    return mission ? mission->GetFileName() : KQString();
}

// ------------------------------------------------------------------------- mission lists

void VokDataMgr::GetGameTypesOfLobby(std::int32_t lobbyConfig, KQArray<std::uint16_t>& lists) {
    KQASSERT(mGameTypes.Count() != 0);
    LoadMissionLobbies();
    lists.Clear();
    const KQArray<GameTypeFile*>& gameTypes = mGameTypes.Files();
    // Game type g owns list g, so the numbers answered here can be passed straight to
    // GetMissionIndices and GetMissionNames. Game types without missions are left out.
    for (std::uint32_t g = 0; g < gameTypes.Size() && g < mMissionList.Size(); ++g) {
        if (gameTypes[g]->GetLobbyConfig() == lobbyConfig && mMissionList[g].Size() != 0)
            lists.Add(static_cast<std::uint16_t>(g));
    }
    const auto addWhenFilled = [&](std::uint32_t list) {
        if (list < mMissionList.Size() && mMissionList[list].Size() != 0) lists.Add(static_cast<std::uint16_t>(list));
    };
    // The extra lists follow the game types' own, with the vehicle missions ahead of the other
    // single player ones. Callers that show the lists in this order depend on it.
    if (lobbyConfig == kLobbySinglePlayer) {
        addWhenFilled(mSinglePlayerVehicleList);
        addWhenFilled(mSinglePlayerMissionList);
    } else if (lobbyConfig == kLobbyMultiplayerCoop) {
        addWhenFilled(mCoopMissionList);
    }
}

// Takes a list number as GetGameTypesOfLobby answers it. The lists are not built here: before
// LoadMissionLobbies, or after a reset, there are none, and every number is out of range and gives
// 0 with the array emptied.
std::uint32_t VokDataMgr::GetMissionIndices(std::uint32_t list, KQArray<std::uint16_t>& indices) {
    KQASSERT(list < mMissionList.Size());
    indices.Clear();
    if (list >= mMissionList.Size()) return 0;
    const KQArray<std::uint16_t>& missions = mMissionList[list];
    indices.SetCapacity(missions.Size());
    for (std::uint16_t index : missions) indices.Add(index);
    return indices.Size();
}

// Walks the list in the same order as GetMissionIndices, so for one list the name at position i
// belongs to the index at position i.
std::uint32_t VokDataMgr::GetMissionNames(std::uint32_t list, KQArray<KQString>& names) {
    KQASSERT(list < mMissionList.Size());
    names.Clear();
    if (list >= mMissionList.Size()) return 0;
    const KQArray<std::uint16_t>& missions = mMissionList[list];
    names.SetCapacity(missions.Size());
    for (std::uint16_t index : missions) names.Add(GetMissionLobbyFileName(index));
    return names.Size();
}

// The bound is checked first so that an index past the table answers false, whatever the name test
// would say to the empty name it yields. The two methods below do the same.
bool VokDataMgr::IsSinglePlayerVehicleMission(std::uint16_t index) {
    return index < mMissionLobbies.Count() && IsSinglePlayerVehicleMissionName(GetMissionLobbyFileName(index));
}

bool VokDataMgr::IsSinglePlayerMission(std::uint16_t index) {
    return index < mMissionLobbies.Count() && IsSinglePlayerMissionName(GetMissionLobbyFileName(index));
}

bool VokDataMgr::IsCoopMission(std::uint16_t index) {
    return index < mMissionLobbies.Count() && IsCoopMissionName(GetMissionLobbyFileName(index));
}

// ------------------------------------------------------------------------- current mission

void VokDataMgr::HandleMissionLocked(KQGameMessage* msg) {
    static const char* const kWho = "VokDataMgr::HandleMissionLocked";
    if (!KQHasPayloads(msg, {kClassID_KQStr}, kWho)) return;
    // Only a mission of the lobby table, named by its file name alone: what another
    // console sends never chooses a drive or directory to read from.
    KQString name(msg->GetPayloadString(0));
    if (!KQIsBareFileName(name)) {
        KQChannelLine(0, kWho, " - not a mission file name, ignored: ", name.CStr());
        return;
    }
    // Lowered before the lookup because the tables keep lower-case names and assert that they are
    // asked for one.
    name.ToLower();
    if (GetMissionLobbyIndex(name) == kNullDataIndex) {
        KQChannelLine(0, kWho, " - not a known mission, ignored: ", name.CStr());
        return;
    }

    // A mission that does not load keeps its defaults; the rest goes on with them.
    mMission.LoadEngine(name);
    // HandleSynchData later sends this name to a console that asks, so it is set even when the
    // mission did not load.
    mMission.SetFileName(name);

    const KQString gameType = mMission.GetGTFName();
    // Set before GetCurrentGameType is asked below. A mission without a game type, or with one
    // that is not in the table, plays without one.
    mCurrentGameTypeIndex = gameType.IsEmpty() ? kNullDataIndex : GetGameTypeIndex(gameType);
    // The rules manager hears the name only when the game type is really there; otherwise it gets
    // an empty one.
    IVokRulesMgr::Get()->SetGameTypeFileName(GetCurrentGameType() ? gameType : KQString());
    if (const GameTypeFile* type = GetCurrentGameType()) {
        // Played under a game type: the map's zones, objects and effects stay, the units,
        // plans and waypoints go, and the game type's script and objectives replace the
        // mission's own.
        mMission.GetSetupFileData().ClearUnitData();
        mMission.GetScriptData() = type->GetScriptData();
        mMission.ClearBriefing();
    } else if (!gameType.IsEmpty()) {
        KQChannelLine(0, kWho, " - game type ", gameType.CStr(), " is not loaded; ", name.CStr(),
                      " keeps its own script");
    }

    LoadEnvironmentFile(mMission.GetEnvironment());

    // A console that joined during a mission waits on its own channel for the next one.
    const IVokRulesMgr* rules = IVokRulesMgr::Get();
    // Asks whether this console is itself among the slaves of the waiting channel.
    const bool waiting = KQSystemID::SetIncludesID(rules->GetSystemIDSet(kSystemChannel_Waiting, kSystemScope_Slaves),
                                                   rules->GetLocalSystemID());
    // Sent last, when the mission, its script and its environment are all in place for whoever
    // sets up the objectives.
    KQSendMessage(kMsgID_InitializeObjectives,
                  KQMessageRoute::SendScope0(waiting ? kSystemChannel_Waiting : kSystemChannel_Sim));
}

void VokDataMgr::HandleSynchData(KQGameMessage* msg) {
    static const char* const kWho = "VokDataMgr::HandleSynchData";
    if (!KQHasPayloads(msg, {kClassID_KQUChar}, kWho)) return;
    const std::uint8_t system = msg->GetPayloadUChar(0);
    // The number comes from a message and becomes the destination of the answer, so it is checked
    // before use.
    if (!KQSystemID::IsValidID(system)) {
        KQChannelLine(0, kWho, " - no such system: ", static_cast<std::uint32_t>(system));
        return;
    }
    KQSendMessage(kMsgID_MissionLocked, KQMessageRoute::MasterSend(kSystemChannel_Sim, true),
                  [&](KQGameMessage* locked) {
        // The order of the payloads matters: HandleMissionLocked reads the mission name from
        // position 0. The bool at position 1 tells whether a game type name follows at position 2.
        // HandleMissionLocked does not read those two; it takes the game type from the mission
        // file.
        locked->AddPayload(mMission.GetFileName());
        const GameTypeFile* gameType = GetCurrentGameType();
        locked->AddPayload(gameType != nullptr);
        if (gameType) locked->AddPayload(gameType->GetFileName());
        // Only the console that asked gets the answer; the others already have their mission.
        locked->SetDestinationSystem(system);
    });
}

// Builds one company with one platoon and three teams from the current mission's player and
// teammate sets. All soldiers go into the first team; the other two stay empty. Whatever the TOE
// file held before is cleared first.
void VokDataMgr::BuildDefaultTOE() {
    ClearTOEFile();
    SetupFileData& setup = mTOEFile.GetSetupData();

    SetupFileCompanyEntry company;
    company.mName = "_Company";
    // Company, platoon, teams and actors draw their ids from the same source, and the entries
    // refer to each other by these ids, so each id is taken before anything points to it.
    company.mVeskId = setup.GetNextVeskId();
    SetupFilePlatoonEntry platoon;
    platoon.mName = "_Platoon";
    platoon.mVeskId = setup.GetNextVeskId();
    SetupFileTeamEntry teams[3];
    const char* const teamNames[3] = {"_Alpha", "_Bravo", "_Charlie"};
    for (std::uint32_t t = 0; t < 3; ++t) {
        teams[t].mName = teamNames[t];
        teams[t].mVeskId = setup.GetNextVeskId();
    }

    struct Slot {
        KQString mGameSet;
        KQString mModelSet;
        KQString mWeaponSet;
    };
    const Slot slots[4] = {
        {mMission.GetPlayerCGS(), mMission.GetPlayerCMS(), mMission.GetPlayerWSF()},
        {mMission.GetTeammateCGS(0), mMission.GetTeammateCMS(0), mMission.GetTeammateWSF(0)},
        {mMission.GetTeammateCGS(1), mMission.GetTeammateCMS(1), mMission.GetTeammateWSF(1)},
        {mMission.GetTeammateCGS(2), mMission.GetTeammateCMS(2), mMission.GetTeammateWSF(2)},
    };
    for (std::uint32_t s = 0; s < 4; ++s) {
        const Slot& slot = slots[s];
        // A slot without a game set is left out and uses up no id, so a mission that names one
        // teammate gives a squad of two.
        if (slot.mGameSet.IsEmpty()) continue;
        SetupFileActorEntry actor;
        actor.mVeskId = setup.GetNextVeskId();
        // The setup keeps set files by base name, as a TOE file read from disk does.
        actor.mCharacterGameSet = KQGetFileBaseName(slot.mGameSet);
        actor.mCharacterModelSet = KQGetFileBaseName(slot.mModelSet);
        actor.mWeaponSet = KQGetFileBaseName(slot.mWeaponSet);
        KQString lower = slot.mGameSet;
        lower.ToLower();
        const CharacterGameSetFile* gameSet = GetCharacterGameSetByPath(lower);
        // The soldier is named after his game set, or after the set's file when the set is not
        // found: "holt.cgs" gives "_holt".
        actor.mName = KQString("_") + (gameSet ? gameSet->GetName() : actor.mCharacterGameSet);
        actor.mCampaignLoad = mInCampaignMode;
        actor.mSquadMember = true;
        // Slot 0 is the player. Only he is tied to this console and to an avatar; the teammates
        // keep the defaults of a new entry.
        if (s == 0) {
            actor.mOwner = static_cast<std::int32_t>(IVokRulesMgr::Get()->GetLocalSystemID());
            const IVokStateMgr* state = IVokStateMgr::Get();
            actor.mWhichAvatar = state ? state->GetFirstActivePlayerNdx() : 0;
        }
        teams[0].mActorIds.Add(actor.mVeskId);
        setup.AddActor(actor);
    }

    company.mPlatoonIds.Add(platoon.mVeskId);
    // The ids are linked before the entries are handed over, so that the setup receives the teams
    // with their actors and the platoon with its teams.
    for (const SetupFileTeamEntry& team : teams) platoon.mTeamIds.Add(team.mVeskId);
    for (const SetupFileTeamEntry& team : teams) setup.AddTeam(team);
    setup.AddCompany(company);
    setup.AddPlatoon(platoon);
    mTOEFile.SetLoaded(true);

    // In a campaign the roster of the current mission is brought up to date from the current
    // roster. A mission number without a roster changes nothing.
    if (mInCampaignMode && mCurrentCampaignState) {
        CampaignStateFile& campaign = *mCurrentCampaignState;
        if (PersistentRoster* roster = campaign.GetMissionRoster(campaign.GetCurrentMissionNumber()))
            campaign.CopyCurrentRosterTo(*roster);
    }
}

// ------------------------------------------------------------------------- campaign

void VokDataMgr::SetInCampaignMode(bool on) {
    mInCampaignMode = on;
    // Leaving campaign mode deletes the state, and with it every roster handed out from it.
    // Turning the mode on creates none; StartNewCampaign does that.
    if (!on && mCurrentCampaignState) {
        delete mCurrentCampaignState;
        mCurrentCampaignState = nullptr;
    }
}

// Replaces any campaign in progress: pointers into the old state are dead afterwards. The campaign
// mode itself is not switched on here.
void VokDataMgr::StartNewCampaign(const char16_t* name, std::int32_t difficulty) {
    delete mCurrentCampaignState;
    mCurrentCampaignState = new CampaignStateFile;
    KQASSERT(mCurrentCampaignState);
    CampaignStateFile& campaign = *mCurrentCampaignState;
    campaign.SetDifficulty(difficulty);
    campaign.SetSaveName(name);
    // Has to come before GetMissionRoster(0) below, which needs the first mission to exist.
    campaign.EnsureFirstMission();

    KQArray<KQString> files;
    if (KQModSystem* mods = KQModSystem::Get()) {
        KQArray<KQString> found;
        for (const char* directory : kSquadDirectories) {
            mods->FindFiles(found, KQString(directory), KQString("cgs"));
            for (const KQString& path : found) {
                KQString file = KQGetFileName(path);
                file.ToLower();
                // Checked after lowering, so that a file ending in ".CGS" counts too.
                if (KQGetFileExtension(file) == "cgs") files.Add(file);
            }
        }
    }
    PersistentRoster* roster = campaign.GetMissionRoster(0);
    // Without a roster, or room in it, the campaign stays with its name and difficulty but no
    // soldiers are loaded.
    if (!roster || !roster->SetSize(files.Size())) return;
    for (std::uint32_t i = 0; i < files.Size(); ++i) (*roster)[i].LoadActor(files[i], true);
}
