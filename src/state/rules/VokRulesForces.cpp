// The order of battle of a mission as the rules keep it: companies, platoons, fire teams
// and the human players placed in them, built from the simulation's messages while the
// mission loads; objectives, respawn rules and the end-of-game result.
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "data/script/ScriptData.h"
#include "state/IVokNetworkMgr.h"
#include "sim/IVokObjectMgr.h"
#include "sim/payloads/TeamMemberInfo.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "ui/IKQStringTable.h"

namespace {

// What a peer may build: companies of one mission, objectives and decorations.
constexpr std::uint32_t kMaxCompanies = 64;
// Upper limit of mObjectives, kept both when a message adds an objective and when the list is
// filled from the mission file.
constexpr std::uint32_t kMaxObjectives = 64;
constexpr std::uint32_t kMaxDecorations = 256;
// Lobby configurations the rules tell apart. With 2 or 5 one company in play is enough for the
// game to go on, and GetPlayerCompany gives an answer in multiplayer. With 3 a company does not
// take its squad from its players.
constexpr std::int32_t kLobbyCoop = 2;
constexpr std::int32_t kLobbySolo = 3;
constexpr std::int32_t kLobbyFive = 5;

// False when there is no object manager or it does not know the id. Without a manager facts is
// left as the caller built it, so callers that depend on the values test the result first.
bool SoldierFacts(std::int32_t id, VokSoldierFacts& facts) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    return objects && objects->GetSoldierFacts(id, facts);
}

// Null when there is no data manager or it has no mission, so each caller tests the result before
// it asks for script or setup data.
const MissionFile* CurrentMission() {
    IVokDataMgr* data = IVokDataMgr::Get();
    return data ? data->GetMission() : nullptr;
}

// The current mission's definition of the objective.
const ScriptObjective* ObjectiveDefinition(std::uint32_t id) {
    const MissionFile* mission = CurrentMission();
    if (!mission) return nullptr;
    const ScriptData& script = mission->GetScriptData();
    for (std::uint32_t i = 0; i < script.GetNumObjectives(); ++i) {
        const ScriptObjective* objective = script.GetObjective(i);
        // The id is compared as a signed number because the script keeps it so: an id of
        // 0xFFFFFFFF matches a script id of -1. The first match in script order wins.
        if (objective && objective->mScriptId == static_cast<std::int32_t>(id)) return objective;
    }
    return nullptr;
}

bool IsMultiplayerServer() { return IVokStateMgr::Get()->InMultiplayerServerMode(); }

// Without a game description the answer is 0, which equals none of the three lobby constants
// above, so callers fall through to their general case.
std::int32_t LobbyConfig() {
    const VokGameInfo* info = IVokStateMgr::Get()->GetGameDescription();
    return info ? info->GetLobbyConfig() : 0;
}

}  // namespace

// --- Reading payloads.

namespace {

// Integer payloads 0 to n-1 of a message into values; false (logged once per id) when
// any is missing or not an integer.
template <std::size_t N>
bool ReadIntegers(const KQGameMessage* msg, std::int64_t (&values)[N], const char* who, std::uint32_t first = 0) {
    // The parameter first shifts the window: with N = 2 and first = 1 the payloads 1 and 2 are
    // read, which skips a leading name. Values read before a failure stay in the array, so callers
    // leave as soon as this returns false.
    for (std::uint32_t i = 0; i < N; ++i) {
        if (!VokRulesMgr::PayloadInteger(msg, first + i, values[i])) {
            // The payload is already known to be unusable here. The result of this call is ignored
            // because it is made only for the report it writes.
            KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong, kClassID_KQULong, kClassID_KQULong, kClassID_KQULong,
                                kClassID_KQULong, kClassID_KQULong, kClassID_KQULong, kClassID_KQULong},
                          who);
            return false;
        }
    }
    return true;
}

// Narrows a payload to an index without cutting off high bits. A plain cast would turn 0x100000002
// into 2 and reach a real entry; here it becomes 0xFFFFFFFF, which fails the callers' tests
// against the company list.
std::uint32_t Index(std::int64_t value) {
    return value < 0 || value > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

}  // namespace

// --- Building the force.

void VokRulesMgr::HandleAddCompany(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleAddCompany";
    std::int64_t values[2];
    // Payload 0 is the name, so the integers are read from payload 1 on: first the index of the
    // company, then a value handed on to AddCompany.
    if (!KQHasPayloads(msg, {kClassID_KQStr}, kWho) || !ReadIntegers(msg, values, kWho, 1)) return;
    // The limit is tested before anything is added, so message 65 is logged and dropped while the
    // 64 companies already held stay as they are.
    if (mCompanyList.Size() >= kMaxCompanies) {
        KQChannelLine(0, kWho, " - more than ", kMaxCompanies, " companies, ignored");
        return;
    }
    KQASSERT(mCompanyList.Size() == Index(values[0]));
    AddCompany(KQString(msg->GetPayloadString(0)), static_cast<std::int32_t>(values[1]));
}

// Payloads are the name, the company index and the platoon index. The company must have been added
// before, and platoons come in order: with 2 platoons present only index 2 is taken. A repeated or
// skipped message therefore changes nothing.
void VokRulesMgr::HandleAddPlatoon(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleAddPlatoon";
    std::int64_t values[2];
    if (!KQHasPayloads(msg, {kClassID_KQStr}, kWho) || !ReadIntegers(msg, values, kWho, 1)) return;
    const std::uint32_t companyIndex = Index(values[0]);
    if (companyIndex >= mCompanyList.Size()) {
        KQWriteChannel0("VokRulesMgr::HandleAddPlatoon() has an illegal company index. \n");
        KQASSERT(false);
        return;
    }
    Company* company = mCompanyList[companyIndex];
    if (Index(values[1]) != company->GetNumberOfPlatoons()) {
        KQChannelLine(0, kWho, " - platoon ", values[1], " is not the next one, ignored");
        return;
    }
    company->AddPlatoon(Index(values[1]), KQString(msg->GetPayloadString(0)));
}

// Applies the rule of HandleAddPlatoon one level down: name, company index, platoon index, fire
// team index. The platoon must exist already, and the team index must equal the number of teams
// the platoon has now.
void VokRulesMgr::HandleAddFireTeam(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleAddFireTeam";
    std::int64_t values[3];
    if (!KQHasPayloads(msg, {kClassID_KQStr}, kWho) || !ReadIntegers(msg, values, kWho, 1)) return;
    const std::uint32_t companyIndex = Index(values[0]);
    if (companyIndex >= mCompanyList.Size()) {
        KQWriteChannel0("VokRulesMgr::HandleAddFireTeam() has an illegal company index. \n");
        KQASSERT(false);
        return;
    }
    // Both indices have passed through Index, so a negative or oversized platoon number arrives as
    // 0xFFFFFFFF and not as the number of some other platoon.
    Platoon* platoon = mCompanyList[companyIndex]->GetPlatoon(Index(values[1]));
    if (!platoon) {
        KQWriteChannel0("VokRulesMgr::HandleAddFireTeam() has an illegal platoon index. \n");
        KQASSERT(false);
        return;
    }
    if (Index(values[2]) != platoon->GetNumberOfFireTeams()) {
        KQChannelLine(0, kWho, " - fire team ", values[2], " is not the next one, ignored");
        return;
    }
    platoon->AddFireTeam(Index(values[2]), KQString(msg->GetPayloadString(0)));
}

// Puts one soldier into its fire team and, when a player controls it, also notes the player
// through AddHumanEntry for the placement queries further down. Company, platoon and fire team
// must have been added by earlier messages. The checks of the place come before the first change
// to the company.
void VokRulesMgr::HandleAddHumanToFireTeam(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleAddHumanToFireTeam";
    // dynamic_cast gives null for a null pointer as well as for another type, so a missing record
    // and an unsuitable one both end in the test below.
    const auto* human = dynamic_cast<const TeamMemberInfo*>(msg->GetPayloadChecked(0, kClassID_TeamMemberInfo));
    if (!human) {
        KQHasPayloads(msg, {kClassID_TeamMemberInfo}, kWho);
        return;
    }
    // The record comes from the wire: its four places are checked against the force before
    // the company's bookkeeping sees them.
    const std::uint32_t companyIndex = human->GetCompany();
    Company* company = companyIndex < mCompanyList.Size() ? mCompanyList[companyIndex] : nullptr;
    if (!company) {
        KQChannelLine(0, kWho, " - no company ", companyIndex, ", ignored");
        return;
    }
    const Platoon* platoon = company->GetPlatoon(human->GetPlatoon());
    const FireTeam* fireTeam = platoon ? platoon->GetFireTeam(human->GetFireTeam()) : nullptr;
    if (!fireTeam) {
        KQChannelLine(0, kWho, " - no fire team ", human->GetPlatoon(), "/", human->GetFireTeam(), " in company ",
                      companyIndex, ", ignored");
        return;
    }
    const std::uint32_t members = fireTeam->GetNumberOfMembers();
    // A respawned soldier takes over a place that exists, while a new one goes to the end of the
    // team. With 3 members a respawn may name index 0 to 2, and a newcomer only 3.
    if (human->IsRespawned() ? human->GetMemberIndex() >= members : human->GetMemberIndex() != members) {
        KQChannelLine(0, kWho, " - member index ", human->GetMemberIndex(), " does not fit a team of ", members,
                      ", ignored");
        return;
    }
    VokAddHumanData data;
    data.mGameObjectID = static_cast<std::int32_t>(human->GetGameObjectID());
    data.mPlatoonIndex = human->GetPlatoon();
    data.mFireTeamIndex = human->GetFireTeam();
    data.mMemberIndex = human->GetMemberIndex();
    data.mPlayer = KQPlayerID(human->GetPlayer());
    // A soldier counts as a player's only if the record says so, the player id is a defined one
    // and its system id can be stored in a player set. Otherwise the soldier is still placed, but
    // without the leader role and without an entry among the human players.
    data.mPlayerSoldier = human->IsPlayerControlled() && human->GetPlayer() < kPlayerID_Undefined &&
                          KQPlayerIDSet::IsStorableID(data.mPlayer.mSystemID);
    data.mReplace = human->IsRespawned();
    data.mLeader = human->IsPlatoonLeader() && data.mPlayerSoldier;
    // The company takes the squad of the player being placed. This has to happen before the entry
    // below is built, because the entry copies the squad from the company.
    if (data.mPlayerSoldier && IVokStateMgr::Get()->InMultiplayerMode() && LobbyConfig() != kLobbySolo) {
        if (const VokPlayerInfo* player = FindPlayer(data.mPlayer.GetByte())) company->SetSquad(player->GetSquad());
    }
    if (!company->AddHumanToFireTeam(data)) {
        KQChannelLine(0, kWho, " - no place for soldier ", data.mGameObjectID, ", ignored");
        return;
    }
    // AI soldiers need no entry. Once kMaxHumanPlayers entries exist, a further player's soldier
    // stays in its fire team but gets no entry, so the queries over mHumanPlayers do not find that
    // player.
    if (!data.mPlayerSoldier || mHumanPlayerCount >= kMaxHumanPlayers) return;
    HumanEntry entry;
    entry.mPlayerID = data.mPlayer.GetByte();
    entry.mCompany = companyIndex;
    entry.mPlatoon = data.mPlatoonIndex;
    entry.mFireTeam = data.mFireTeamIndex;
    entry.mSquad = company->GetSquad();
    entry.mOnThisConsole = data.mPlayer.mSystemID == GetLocalSystemID() ? 1 : 0;
    AddHumanEntry(entry);
}

// The payload order differs from the messages above: the vehicle's object id comes first, then the
// company index and the vehicle index. Vehicles come in order too, so a repeated message does not
// add the same one twice.
void VokRulesMgr::HandleAddVehicleToCompany(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleAddVehicleToCompany";
    std::int64_t values[3];
    if (!ReadIntegers(msg, values, kWho)) return;
    const std::uint32_t companyIndex = Index(values[1]);
    KQASSERT(companyIndex < mCompanyList.Size());
    if (companyIndex >= mCompanyList.Size()) {
        KQChannelLine(0, kWho, " - no company ", values[1], ", ignored");
        return;
    }
    Company* company = mCompanyList[companyIndex];
    if (Index(values[2]) != company->GetNumberOfVehicles()) {
        KQChannelLine(0, kWho, " - vehicle ", values[2], " is not the next one, ignored");
        return;
    }
    company->AddVehicle(Index(values[2]), static_cast<std::int32_t>(values[0]));
}

// --- Changes while the mission runs.

bool VokRulesMgr::FindSoldier(std::int32_t id, Placement& placement) const {
    // The id that stands for no object is turned down before the search, so it cannot match a
    // place that holds no soldier. On false the placement is left unchanged.
    if (id == kForceNoObject) return false;
    for (std::uint32_t c = 0; c < mCompanyList.Size(); ++c) {
        const Company* company = mCompanyList[c];
        for (std::uint32_t p = 0; p < company->GetNumberOfPlatoons(); ++p) {
            const Platoon* platoon = company->GetPlatoon(p);
            // Counts the members of the platoon's earlier fire teams, which makes the last field
            // of the placement a position within the whole platoon. With teams of 4 and 3, member
            // 1 of the second team gets 4 + 1 = 5.
            std::uint32_t position = 0;
            for (std::uint32_t t = 0; t < platoon->GetNumberOfFireTeams(); ++t) {
                const FireTeam* team = platoon->GetFireTeam(t);
                const std::uint32_t m = team->FindMember(id);
                // The result of FindMember is a hit only when it is below the member count;
                // anything else means the soldier is not in this team.
                if (m < team->GetNumberOfMembers()) {
                    placement = Placement{c, p, t, m, position + m};
                    return true;
                }
                position += team->GetNumberOfMembers();
            }
        }
    }
    return false;
}

// Payload 0 is the soldier and payload 2 the damage flags; payload 1 is not read. Damage the
// object manager does not call significant ends here without a log line, before the force is
// searched at all.
void VokRulesMgr::HandleHumanDamaged(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleHumanDamaged";
    std::int64_t id = 0;
    std::int64_t flags = 0;
    if (!PayloadInteger(msg, 0, id) || !PayloadInteger(msg, 2, flags)) {
        KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong, kClassID_KQUChar}, kWho);
        return;
    }
    const auto soldier = static_cast<std::int32_t>(id);
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    if (!objects || !objects->IsDamageSignificant(soldier, static_cast<std::uint32_t>(flags))) return;
    Placement place;
    if (!FindSoldier(soldier, place)) {
        KQChannelLine(0, "VokRulesMgr::HandleHumanDamaged() Could not find company ", soldier);
        return;
    }
    VokSoldierFacts facts;
    SoldierFacts(soldier, facts);
    mCompanyList[place.mCompany]->HandleHumanDamaged(place.mPlatoon, place.mFireTeam, place.mTeamMember, soldier, false,
                                                     !facts.mAIControlled);
}

// The counterpart of HandleHumanDamaged for vehicles. Vehicles belong directly to a company and
// not to a platoon, so FindSoldier cannot find them and the vehicle lists are searched here
// instead.
void VokRulesMgr::HandleControllerDamaged(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleControllerDamaged";
    std::int64_t id = 0;
    std::int64_t flags = 0;
    if (!PayloadInteger(msg, 0, id) || !PayloadInteger(msg, 2, flags)) {
        KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong, kClassID_KQUShort}, kWho);
        return;
    }
    const auto vehicle = static_cast<std::int32_t>(id);
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    if (!objects || !objects->IsDamageSignificant(vehicle, static_cast<std::uint32_t>(flags))) return;
    for (Company* company : mCompanyList) {
        for (std::uint32_t v = 0; v < company->GetNumberOfVehicles(); ++v) {
            if (company->GetVehicleID(v) != vehicle) continue;
            // The first slot that holds this id is marked inactive and the search ends. The slot
            // itself stays, so the indices of the other vehicles do not move.
            company->SetVehicleActive(v, vehicle, false);
            return;
        }
    }
    KQChannelLine(0, "VokRulesMgr::HandleControllerDamaged() Could not find company ", vehicle);
}

void VokRulesMgr::HandleHumanRouted(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleHumanRouted";
    std::int64_t id = 0;
    if (!PayloadInteger(msg, 0, id)) {
        KQHasPayloads(msg, {kClassID_KQULong}, kWho);
        return;
    }
    Placement place;
    if (!FindSoldier(static_cast<std::int32_t>(id), place)) {
        KQChannelLine(0, kWho, " - no soldier ", id, ", ignored");
        return;
    }
    // The chain of calls needs no null tests because FindSoldier has just found the place in these
    // same lists, and nothing has changed them since.
    mCompanyList[place.mCompany]->GetPlatoon(place.mPlatoon)->GetFireTeam(place.mFireTeam)->SetMemberRouted(
        place.mTeamMember, static_cast<std::int32_t>(id), true);
}

void VokRulesMgr::HandleRespawnHuman(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleRespawnHuman";
    std::int64_t id = 0;
    if (!PayloadInteger(msg, 0, id)) {
        KQHasPayloads(msg, {kClassID_KQULong}, kWho);
        return;
    }
    const auto soldier = static_cast<std::int32_t>(id);
    // An id that stands for no object is passed over quietly. FindSoldier would turn it down too,
    // but then a line would be logged for it.
    if (soldier == kForceNoObject) return;
    Placement place;
    if (!FindSoldier(soldier, place)) {
        KQChannelLine(0, kWho, " - no soldier ", id, ", ignored");
        return;
    }
    // The count raised here is the one CanRespawn compares with the limit for respawn type 2. It
    // goes up for every soldier found, whether a player or the AI controls it.
    mCompanyList[place.mCompany]->AddRespawnUsed();
    // A player whose soldier is back leaves the set of dead players. The facts are tested in this
    // order because mPlayer is used only when the soldier is known and not controlled by the AI.
    VokSoldierFacts facts;
    if (SoldierFacts(soldier, facts) && !facts.mAIControlled && facts.mPlayer != kPlayerID_Undefined)
        mDeadPlayers.RemovePlayer(KQPlayerID(facts.mPlayer));
}

// Payloads 0 and 1 pick the company and the platoon, and the other four go to SwapMembers: two as
// indices, two as signed numbers. Both soldiers are therefore looked for within one platoon.
void VokRulesMgr::HandleSwapTeamMembers(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleSwapTeamMembers";
    std::int64_t v[6];
    if (!ReadIntegers(msg, v, kWho)) return;
    Platoon* platoon = GetPlatoon(Index(v[0]), Index(v[1]));
    if (!platoon || !platoon->SwapMembers(Index(v[2]), Index(v[3]), static_cast<std::int32_t>(v[4]),
                                          static_cast<std::int32_t>(v[5])))
        KQChannelLine(0, kWho, " - no such platoon, fire team or soldier, ignored");
}

// Moves a soldier between two fire teams of one platoon. The integers come from payloads 0 to 3
// and 5; payload 4 belongs to the expected layout but its value is not used.
void VokRulesMgr::HandleHumanChangeTeams(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleHumanChangeTeams";
    std::int64_t v[4];
    std::int64_t soldier = 0;
    if (!ReadIntegers(msg, v, kWho) || !PayloadInteger(msg, 5, soldier)) {
        KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong, kClassID_KQULong, kClassID_KQULong, kClassID_KQULong,
                            kClassID_KQULong},
                      kWho);
        return;
    }
    Platoon* platoon = GetPlatoon(Index(v[0]), Index(v[1]));
    if (!platoon || !platoon->MoveMember(Index(v[2]), Index(v[3]), static_cast<std::int32_t>(soldier)))
        KQChannelLine(0, kWho, " - no such platoon, fire team or soldier, ignored");
}

// Moves a soldier between any two fire teams of one company, also across platoons. The payloads
// are the company, the old and new platoon, the old and new fire team, the old and new position,
// and the soldier's id.
void VokRulesMgr::HandleHumanChangeTeamWithinCompany(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleHumanChangeTeamWithinCompany";
    std::int64_t v[8];
    if (!ReadIntegers(msg, v, kWho)) return;
    FireTeam* from = GetFireTeam(Index(v[0]), Index(v[1]), Index(v[3]));
    FireTeam* to = GetFireTeam(Index(v[0]), Index(v[2]), Index(v[4]));
    const std::uint32_t oldPosition = Index(v[5]);
    const std::uint32_t newPosition = Index(v[6]);
    // The id is a cross-check on the old position: if the team has changed since the message was
    // made and another soldier stands there, nothing is moved.
    const auto soldier = static_cast<std::int32_t>(v[7]);
    // Both places must exist and the old one must hold the soldier.
    if (!from || !to || oldPosition >= from->GetNumberOfMembers() || from->GetMemberID(oldPosition) != soldier ||
        newPosition > to->GetNumberOfMembers() - (from == to ? 1 : 0)) {
        KQChannelLine(0, kWho, " - no such fire team, position or soldier ", soldier, ", ignored");
        return;
    }
    // The member is copied first because RemoveMember takes it out of the team. If both teams are
    // the same, the team is one shorter when the insertion happens, so in a team of 4 the last
    // position allowed is 3. The earlier test of the old position guarantees at least one member,
    // which keeps that subtraction from going below zero.
    const FireTeam::Member member = from->GetMember(oldPosition);
    from->RemoveMember(oldPosition);
    to->InsertMember(newPosition, member);
}

// --- Observers, leaders and the end of the game.

void VokRulesMgr::HandleAllActorsSent(KQGameMessage* msg) {
    IVokStateMgr* state = IVokStateMgr::Get();
    if (!state->InMultiplayerMode()) return;
    // The number of the soldier to follow starts at -1, and -1 travels as 0xFFFFFFFF in the
    // message below.
    std::int64_t follow = -1;
    PayloadInteger(msg, 1, follow);
    for (std::uint32_t c = 0; c < kMaxSplitScreenViews; ++c) {
        // Only views in use whose player began as an observer are switched; players with a soldier
        // of their own keep their view.
        if (!state->IsPlayerActive(c) || !state->StartedAsObserver(c)) continue;
        state->SetPlayerObserving(c);
        // Each observing view gets its own message, with a destination set that holds just that
        // one local player.
        const bool sent = KQSendMessage(kMsgID_FollowHuman, KQMessageRoute::Send(true), [&](KQGameMessage* out) {
            out->AddPayloadULong(static_cast<std::uint32_t>(follow));
            out->AddPayload(static_cast<unsigned char>(GetLocalPlayerID(c).GetByte()));
            KQPlayerIDSet local;
            local.AddPlayer(GetLocalPlayerID(c));
            out->SetDestinationSet(local);
        });
        // A send that fails ends the loop, so later views are not switched to observing. The steps
        // below for leaders and observers still run.
        if (!sent) break;
    }
    if (IsServer()) AnnouncePlatoonLeaders();
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (!network) return;
    // The bound is the last index and not a count, hence the comparison with <=. A slot may have
    // no player, so the pointer is tested each time.
    for (std::int32_t i = 0; i <= network->GetLastPlayerIndex(); ++i) {
        const VokPlayerInfo* player = network->GetPlayerInfoAt(i);
        if (player && player->StartedAsObserver() && player->GetPlayerID() != kPlayerID_Undefined)
            mObserverPlayers.AddPlayer(KQPlayerID(player->GetPlayerID()));
    }
}

void VokRulesMgr::HandleEndGameAll(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleEndGameAll";
    std::int64_t result = 0;
    std::int64_t movie = 0;
    if (!PayloadInteger(msg, 0, result) || !PayloadInteger(msg, 1, movie) ||
        !msg->GetPayloadChecked(2, kClassID_KQStr)) {
        KQHasPayloads(msg, {kClassID_KQInt, kClassID_KQInt, kClassID_KQStr}, kWho);
        return;
    }
    // A result set by HandleSetLocalGameResult takes precedence over the one sent to all. If the
    // local result is 1 and this message brings 0, mEndGameResult stays 1, while the two other
    // values are still taken from the message.
    if (!mEndGameReceived) mEndGameResult = static_cast<std::int32_t>(result);
    // VokEndGameForReview fills this payload with the winner company.
    mEndGameMovie = static_cast<std::int32_t>(movie);
    mEndGameText = msg->GetPayloadString(2);
}

void VokRulesMgr::HandleSetLocalGameResult(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleSetLocalGameResult";
    std::int64_t result = 0;
    if (!PayloadInteger(msg, 0, result)) {
        KQHasPayloads(msg, {kClassID_KQInt}, kWho);
        return;
    }
    // The flag set along with the result is what keeps a later HandleEndGameAll from replacing it.
    // A second local result does replace the first.
    mEndGameResult = static_cast<std::int32_t>(result);
    mEndGameReceived = 1;
}

void VokRulesMgr::HandleSetEndGameMovie(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleSetEndGameMovie";
    if (!KQHasPayloads(msg, {kClassID_KQStr}, kWho)) return;
    const char* path = msg->GetPayloadString(0);
    // Keeps the bare name of the file, without folders and extension. Both kinds of slash count as
    // separators, and name ends up just after the last of them.
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    // The dot is looked for in the name and not in the whole path, so a dot in a folder does no
    // harm: a.b/win gives win. Only the last dot counts: win.final.bik gives win.final.
    const char* dot = std::strrchr(name, '.');
    const std::size_t length = dot ? static_cast<std::size_t>(dot - name) : std::strlen(name);
    // The length is limited before the cast, because a longer one might not fit an unsigned short
    // and would wrap to a wrong value.
    mEndGameMovieName = KQString(name, static_cast<unsigned short>(length < 1024 ? length : 1024));
}

void VokRulesMgr::HandleAwardDecoration(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleAwardDecoration";
    std::int64_t v[2];
    if (!ReadIntegers(msg, v, kWho)) return;
    // At 256 decorations a further award is logged and dropped; those already held are kept.
    if (mDecorations.Size() >= kMaxDecorations) {
        KQChannelLine(0, kWho, " - more than ", kMaxDecorations, " decorations, ignored");
        return;
    }
    AddDecoration(static_cast<std::uint32_t>(v[0]), static_cast<std::int32_t>(v[1]));
}

// --- Objectives.

VokRulesMgr::Objective* VokRulesMgr::FindObjective(std::uint32_t id) {
    // Gives the first entry with the id, or null. The pointer leads into mObjectives, so it should
    // be used before entries are added or removed.
    for (Objective& objective : mObjectives)
        if (objective.mID == id) return &objective;
    return nullptr;
}

// One handler serves several messages that all carry the objective's id in payload 0; the message
// id decides what is done with it.
void VokRulesMgr::HandleObjective(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleObjective";
    std::int64_t id = 0;
    if (!PayloadInteger(msg, 0, id)) {
        KQHasPayloads(msg, {kClassID_KQInt}, kWho);
        return;
    }
    const auto objectiveID = static_cast<std::uint32_t>(id);
    switch (msg->GetMessageID()) {
        case kMsgID_ObjectiveAdd:
            if (mObjectives.Size() >= kMaxObjectives) {
                KQChannelLine(0, kWho, " - more than ", kMaxObjectives, " objectives, ignored");
                return;
            }
            AddObjective(objectiveID, 0);
            return;
        case kMsgID_ObjectiveRemove:
            for (std::uint32_t i = 0; i < mObjectives.Size(); ++i) {
                if (mObjectives[i].mID != objectiveID) continue;
                // The method returns right after the removal, because the remaining entries have
                // moved and the loop index no longer fits. An id that is not in the list is
                // ignored without a log line.
                mObjectives.RemoveAt(i);
                return;
            }
            return;
        default:
            // Completion gives state 1, and any other message that reaches this case gives 2.
            // Either one ends the objective's marker, since the target queries below ask for state
            // 0.
            if (Objective* objective = FindObjective(objectiveID))
                objective->mState = msg->GetMessageID() == kMsgID_ObjectiveComplete ? 1 : 2;
            return;
    }
}

void VokRulesMgr::HandleInitializeObjectives(KQGameMessage* msg) {
    // The list is cleared before the mission is looked up, so without a mission it ends up empty
    // and does not keep the objectives of an earlier one.
    mObjectives.Clear();
    IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission = data ? data->GetMission() : nullptr;
    if (!mission) return;
    // The objectives the mission lists from the start.
    const ScriptData& script = mission->GetScriptData();
    // The loop also stops at the limit of 64 objectives. Those without mAddPregame are left out
    // here and can still come in later through HandleObjective.
    for (std::uint32_t i = 0; i < script.GetNumObjectives() && mObjectives.Size() < kMaxObjectives; ++i) {
        const ScriptObjective* objective = script.GetObjective(i);
        if (objective && objective->mAddPregame) AddObjective(static_cast<std::uint32_t>(objective->mScriptId), 0);
    }
}

KQUnicodeString VokRulesMgr::GetObjectiveText(std::uint32_t index) const {
    KQUnicodeString text;
    const ScriptObjective* definition = index < mObjectives.Size() ? ObjectiveDefinition(mObjectives[index].mID) : nullptr;
    if (!definition) return text;
    // A string id of -1 means that the definition carries its text itself. Each byte goes through
    // unsigned char before it is widened, so 0xE9 becomes 0x00E9; a signed char would be extended
    // to 0xFFE9. Without a string table the text stays empty.
    if (definition->mStringId == -1) {
        for (const char* c = definition->mText.CStr(); *c; ++c) text += static_cast<char16_t>(static_cast<unsigned char>(*c));
    } else if (const IKQStringTable* strings = IKQStringTable::Get()) {
        strings->GetText(definition->mStringId, text);
    }
    return text;
}

// The answer -1 has two meanings: the objective has no definition, or its text is written in the
// definition. GetObjectiveText handles both cases.
std::int32_t VokRulesMgr::GetObjectiveTextID(std::uint32_t index) const {
    const ScriptObjective* definition = index < mObjectives.Size() ? ObjectiveDefinition(mObjectives[index].mID) : nullptr;
    return definition ? definition->mStringId : -1;
}

// The flag comes from the mission's definition and not from the entry in the list. An index out of
// range or an objective without a definition gives false.
bool VokRulesMgr::GetObjectiveDefinitionFlag(std::uint32_t index) const {
    const ScriptObjective* definition = index < mObjectives.Size() ? ObjectiveDefinition(mObjectives[index].mID) : nullptr;
    return definition && definition->mSecondary;
}

// Connects an objective to the target its definition names, and stores the result in the entry
// even though the method is const. The target queries call this before they read the entry, so the
// search is made on demand and ends for good once mHasTarget is set.
void VokRulesMgr::ResolveObjectiveTarget(std::uint32_t index) const {
    if (index >= mObjectives.Size() || mObjectives[index].mHasTarget) return;
    Objective& objective = mObjectives[index];
    const ScriptObjective* definition = ObjectiveDefinition(objective.mID);
    KQASSERT(definition != nullptr && "obj != NULL");
    if (!definition) return;
    // An objective whose definition names no target (most of them) has no marker; the HUD
    // asks every objective each frame.
    const std::int32_t script = definition->mTargetScriptId;
    if (script == -1) return;
    const MissionFile* mission = CurrentMission();
    if (!mission) return;
    const SetupFileData& setup = mission->GetSetupFileData();
    // Actors and vehicles count once their game objects exist; until then the search
    // goes on to the zones and is made again at the next question.
    if (const IVokObjectMgr* objects = IVokObjectMgr::Get()) {
        // Succeeds only if the entry has the wanted script id and its game object exists already.
        // The first success ends the whole search, with actors tried before vehicles and vehicles
        // before zones.
        auto connect = [&](const SetupObjectEntry& entry) {
            if (entry.mScriptId != script) return false;
            const std::int32_t id = objects->FindObjectOfSetupEntry(entry.mVeskId);
            if (id == kForceNoObject) return false;
            objective.mHasTarget = 1;
            objective.mTargetObject = id;
            return true;
        };
        for (std::uint32_t i = 0; i < setup.GetNumActors(); ++i)
            if (connect(setup.GetActor(i))) return;
        for (std::uint32_t i = 0; i < setup.GetNumVehicles(); ++i)
            if (connect(setup.GetVehicle(i))) return;
    }
    // Zones are part of the mission's setup data and need no game object, so they can be connected
    // at any time. The index is stored, not the script id.
    for (std::uint32_t i = 0; i < setup.GetNumZones(); ++i) {
        if (setup.GetZone(i).mScriptId != script) continue;
        objective.mHasTarget = 1;
        objective.mTargetZone = static_cast<std::int32_t>(i);
        return;
    }
    // The failure is reported once per objective. The search itself is repeated at each question,
    // and without this mark every frame would add a line to the log.
    if (objective.mTargetReported) return;
    objective.mTargetReported = 1;
    KQChannelLine(0, "Could not connect objective ", index, " to its target script id of ", script);
    KQASSERT("Can't find script target for objective" && false);
}

bool VokRulesMgr::IsObjectiveTargetActive(std::uint32_t index) const {
    if (index >= mObjectives.Size()) return false;
    // An open objective with a target object is answered here; otherwise the zone query decides,
    // and it tests the state again. A finished objective therefore gives false on both ways.
    if (mObjectives[index].mState == 0 && HasObjectiveTargetObject(index)) return true;
    return IsObjectiveZoneTargetActive(index);
}

bool VokRulesMgr::IsObjectiveZoneTargetActive(std::uint32_t index) const {
    // The target must be resolved first, because the fields read below may not be filled in
    // before. An index out of range is harmless there and is turned down by the test that follows.
    ResolveObjectiveTarget(index);
    return index < mObjectives.Size() && mObjectives[index].mState == 0 && mObjectives[index].mHasTarget &&
           mObjectives[index].mTargetZone >= 0;
}

// The state is not asked here, so a completed objective can still have a target object.
// IsObjectiveTargetActive adds the test of the state.
bool VokRulesMgr::HasObjectiveTargetObject(std::uint32_t index) const {
    ResolveObjectiveTarget(index);
    return index < mObjectives.Size() && mObjectives[index].mHasTarget && mObjectives[index].mTargetObject != kForceNoObject;
}

std::int32_t VokRulesMgr::GetObjectiveTargetZone(std::uint32_t index) const {
    ResolveObjectiveTarget(index);
    // The same -1 that HandleObjectiveClearTarget writes for no zone is given for an index out of
    // range.
    return index < mObjectives.Size() ? mObjectives[index].mTargetZone : -1;
}

// Tries the target object first, then the centre of the target zone. An objective can hold both
// after HandleObjectiveSetTarget and HandleObjectiveSetTargetZone; then the object wins, and the
// zone is used only when the object's position cannot be had.
KQVector3 VokRulesMgr::GetObjectiveTargetLocation(std::uint32_t index) const {
    KQVector3 location(0.0f, 0.0f, 0.0f);
    ResolveObjectiveTarget(index);
    if (index >= mObjectives.Size() || !mObjectives[index].mHasTarget) return location;
    const Objective& objective = mObjectives[index];
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    if (objective.mTargetObject != kForceNoObject && objects &&
        objects->GetObjectPosition(objective.mTargetObject, location))
        return location;
    const MissionFile* mission = CurrentMission();
    // The stored zone index is compared with the zone count of the current mission before it is
    // used.
    if (objective.mTargetZone >= 0 && mission &&
        static_cast<std::uint32_t>(objective.mTargetZone) < mission->GetSetupFileData().GetNumZones())
        return mission->GetSetupFileData().GetZone(static_cast<std::uint32_t>(objective.mTargetZone)).GetCenter();
    // A new zero vector is returned, so the answer does not depend on what a failed position query
    // left in location.
    return KQVector3(0.0f, 0.0f, 0.0f);
}

void VokRulesMgr::HandleChangeObjectiveColor(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleChangeObjectiveColor";
    std::int64_t v[2];
    if (!ReadIntegers(msg, v, kWho)) return;
    // The colour is made unsigned first, so one comparison covers both ends: -1 becomes 0xFFFFFFFF
    // and is turned down like 3, while 0 to 2 pass.
    const auto colour = static_cast<std::uint32_t>(v[1]);
    if (colour >= 3) {
        KQChannelLine(0, "Bad color ", colour, " passed in a MapObjectiveColor message");
        return;
    }
    if (Objective* objective = FindObjective(static_cast<std::uint32_t>(v[0])))
        objective->mColour = static_cast<std::int32_t>(colour);
}

void VokRulesMgr::HandleObjectiveSetTarget(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleObjectiveSetTarget";
    std::int64_t v[2];
    if (!ReadIntegers(msg, v, kWho)) return;
    VokSoldierFacts facts;
    const auto target = static_cast<std::int32_t>(v[1]);
    // Only a known soldier or vehicle can become a target. Anything else is dropped without a log
    // line, and the objective keeps the target it had.
    if (!SoldierFacts(target, facts) || !(facts.mIsSoldier || facts.mIsVehicle)) return;
    // Every entry with the id is changed, not just the first as with FindObjective. Setting
    // mHasTarget also keeps ResolveObjectiveTarget from searching, so a target given by message is
    // not replaced by the one in the definition.
    for (Objective& objective : mObjectives) {
        if (objective.mID != static_cast<std::uint32_t>(v[0])) continue;
        objective.mHasTarget = 1;
        objective.mTargetObject = target;
    }
}

void VokRulesMgr::HandleObjectiveSetTargetZone(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleObjectiveSetTargetZone";
    std::int64_t v[2];
    if (!ReadIntegers(msg, v, kWho)) return;
    // The zone of the current mission with that editor id, by its index.
    const MissionFile* mission = CurrentMission();
    std::int32_t zone = -1;
    if (mission) {
        const SetupFileData& setup = mission->GetSetupFileData();
        // The test of zone in the loop condition ends the search at the first match. Zones are
        // matched by mVeskId here, while ResolveObjectiveTarget matches them by mScriptId.
        for (std::uint32_t i = 0; i < setup.GetNumZones() && zone < 0; ++i)
            if (setup.GetZone(i).mVeskId == v[1]) zone = static_cast<std::int32_t>(i);
    }
    if (zone < 0) {
        KQChannelLine(0, kWho, " - no zone ", v[1], " in the mission, ignored");
        return;
    }
    // The target object is left as it is. If one is set, GetObjectiveTargetLocation still prefers
    // it to this zone.
    for (Objective& objective : mObjectives) {
        if (objective.mID != static_cast<std::uint32_t>(v[0])) continue;
        objective.mHasTarget = 1;
        objective.mTargetZone = zone;
    }
}

void VokRulesMgr::HandleObjectiveClearTarget(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleObjectiveClearTarget";
    std::int64_t id = 0;
    if (!PayloadInteger(msg, 0, id)) {
        KQHasPayloads(msg, {kClassID_KQInt}, kWho);
        return;
    }
    // All three fields go back together so that no query sees a leftover object or zone. With
    // mHasTarget at 0 the next target query runs ResolveObjectiveTarget again, which can connect
    // the target named in the mission's definition.
    for (Objective& objective : mObjectives) {
        if (objective.mID != static_cast<std::uint32_t>(id)) continue;
        objective.mHasTarget = 0;
        objective.mTargetObject = kForceNoObject;
        objective.mTargetZone = -1;
    }
}

// --- Force queries.

KQSystemIDSet VokRulesMgr::GetCompanyPlayerSystems(std::uint32_t company, std::uint8_t channel) const {
    KQASSERT(company < mCompanyList.Size());
    return company < mCompanyList.Size() ? mCompanyList[company]->GetChannelSystemMask(channel) : kSystemIDSet_Empty;
}

KQSystemIDSet VokRulesMgr::GetPlatoonPlayerSystems(std::uint32_t company, std::uint32_t platoon,
                                                   std::uint8_t channel) const {
    // GetPlatoon already logs an unknown company. Here a missing platoon simply means that no
    // system is addressed.
    const Platoon* found = GetPlatoon(company, platoon);
    return found ? found->GetChannelSystemMask(channel) : kSystemIDSet_Empty;
}

// Joins the systems of all companies on the simulation channel. It is a union, so a system with
// players in two companies appears once.
KQSystemIDSet VokRulesMgr::GetAllCompanyPlayerSystems() const {
    KQSystemIDSet systems = kSystemIDSet_Empty;
    for (const Company* company : mCompanyList) systems |= company->GetChannelSystemMask(kSystemChannel_Sim);
    return systems;
}

// An unknown company gives an empty set without an assertion, unlike GetCompanyPlayerSystems.
KQPlayerIDSet VokRulesMgr::GetCompanyPlayerSet(std::uint32_t company, std::uint8_t channel) const {
    return company < mCompanyList.Size() ? mCompanyList[company]->GetChannelSet(channel) : KQPlayerIDSet();
}

KQPlayerIDSet VokRulesMgr::GetPlatoonPlayerSet(std::uint32_t company, std::uint32_t platoon,
                                               std::uint8_t channel) const {
    const Platoon* found = GetPlatoon(company, platoon);
    return found ? found->GetChannelSet(channel) : KQPlayerIDSet();
}

void VokRulesMgr::RemovePlayerFromAllCompanies(KQPlayerID player, std::uint8_t channel) {
    for (Company* company : mCompanyList) company->RemovePlayerFromAllPlatoons(player, channel);
}

// For an unknown company the answer is 0 and a line is logged, so a caller that loops up to this
// count does nothing.
std::uint32_t VokRulesMgr::GetNumberOfPlatoons(std::uint32_t company) const {
    if (company < mCompanyList.Size()) return mCompanyList[company]->GetNumberOfPlatoons();
    KQChannelLine(0, "VokRulesMgr::GetNumberOfPlatoons() Could not find company ", company);
    return 0;
}

std::uint32_t VokRulesMgr::GetNumberOfFireTeams(std::uint32_t company, std::uint32_t platoon) const {
    const Platoon* found = company < mCompanyList.Size() ? mCompanyList[company]->GetPlatoon(platoon) : nullptr;
    if (found) return found->GetNumberOfFireTeams();
    KQChannelLine(0, "VokRulesMgr::GetNumberOfFireTeams() Could not find platoon ", platoon);
    return 0;
}

std::uint32_t VokRulesMgr::GetNumberOfFireTeamMembers(std::uint32_t company, std::uint32_t platoon,
                                                      std::uint32_t team) const {
    const FireTeam* found = GetFireTeam(company, platoon, team);
    if (found) return found->GetNumberOfMembers();
    KQChannelLine(0, "VokRulesMgr::GetNumberOfFireTeams() Could not find fireTeam.", team);
    return 0;
}

std::int32_t VokRulesMgr::GetFireTeamMemberID(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                              std::uint32_t member) const {
    const FireTeam* found = GetFireTeam(company, platoon, team);
    // The member index is tested before it is used. A missing team and an index past its end give
    // the same answer, the id that stands for no object.
    if (found && member < found->GetNumberOfMembers()) return found->GetMemberID(member);
    KQChannelLine(0, "VokRulesMgr::GetNumberOfFireTeams() Could not find fireTeam.", member);
    return kForceNoObject;
}

bool VokRulesMgr::GetFireTeamMemberFlag(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                        std::uint32_t member) const {
    const FireTeam* found = GetFireTeam(company, platoon, team);
    // False covers a member that is out as well as a place that does not exist; only the second is
    // logged.
    if (found && member < found->GetNumberOfMembers()) return found->IsMemberActive(member);
    KQChannelLine(0, "VokRulesMgr::GetNumberOfFireTeams() Could not find fireTeam.", member);
    return false;
}

// A member is in play if it is active, or if it is out but may still respawn. The counts below and
// AnyPlayersLeftToContinue are built on this. A fire team that does not exist is answered with
// true.
bool VokRulesMgr::IsMemberInPlay(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                 std::uint32_t member) const {
    const FireTeam* found = company < mCompanyList.Size() && mCompanyList[company]->GetPlatoon(platoon)
                                ? mCompanyList[company]->GetPlatoon(platoon)->GetFireTeam(team)
                                : nullptr;
    KQASSERT(found);
    if (!found) return true;
    // Active members are answered first, so the longer chain of tests in CanRespawn is run only
    // for those that are out.
    if (found->IsMemberActive(member)) return true;
    return member < found->GetNumberOfMembers() && CanRespawn(found->GetMemberID(member));
}

std::uint32_t VokRulesMgr::GetNumberOfVehicles(std::uint32_t company) const {
    if (company < mCompanyList.Size()) return mCompanyList[company]->GetNumberOfVehicles();
    KQChannelLine(0, "VokRulesMgr::GetNumberOfVehicles() Could not find company ", company);
    return 0;
}

// The method is const but hands out a platoon that can be changed, which the handlers for swapping
// and moving soldiers rely on. An unknown company is logged here; an unknown platoon is left to
// the caller.
Platoon* VokRulesMgr::GetPlatoon(std::uint32_t company, std::uint32_t platoon) const {
    if (company >= mCompanyList.Size()) {
        KQChannelLine(0, "VokRulesMgr::GetPlatoon() Can not find company ", company);
        return nullptr;
    }
    return mCompanyList[company]->GetPlatoon(platoon);
}

// Null if the company, the platoon or the fire team is missing. One log line covers all three
// cases and names only the team number.
FireTeam* VokRulesMgr::GetFireTeam(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const {
    const Platoon* found = company < mCompanyList.Size() ? mCompanyList[company]->GetPlatoon(platoon) : nullptr;
    FireTeam* fireTeam = found ? found->GetFireTeam(team) : nullptr;
    if (!fireTeam) KQChannelLine(0, "GetFireTeam::GetFireTeam() Can not find fireteam ", team);
    return fireTeam;
}

bool VokRulesMgr::CompanyHasPlayers(std::uint32_t company) const {
    return company < mCompanyList.Size() && mCompanyList[company]->HasPlatoonWithPlayers();
}

// Goes through the company list itself instead of GetPlatoon, so a question about an unknown
// company gives false without a log line.
bool VokRulesMgr::IsPlayerPlatoon(std::uint32_t company, std::uint32_t platoon) const {
    const Platoon* found = company < mCompanyList.Size() ? mCompanyList[company]->GetPlatoon(platoon) : nullptr;
    return found && found->HasPlayers();
}

// Searches the companies in index order and gives the first whose player set on this channel
// includes the player, or -1. The answer can differ from one channel to another.
std::int32_t VokRulesMgr::FindCompanyOfPlayer(KQPlayerID player, std::uint8_t channel) const {
    for (std::uint32_t i = 0; i < mCompanyList.Size(); ++i)
        if (mCompanyList[i]->GetChannelSet(channel).IncludesPlayer(player)) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t VokRulesMgr::FindPlatoonOfPlayer(KQPlayerID player, std::uint32_t company, std::uint8_t channel) const {
    if (company >= mCompanyList.Size()) return -1;
    const Company* found = mCompanyList[company];
    for (std::uint32_t i = 0; i < found->GetNumberOfPlatoons(); ++i)
        if (found->GetPlatoon(i)->GetChannelSet(channel).IncludesPlayer(player)) return static_cast<std::int32_t>(i);
    return -1;
}

bool VokRulesMgr::GetSquadOfSoldier(std::int32_t id, std::int32_t& squad) const {
    // The squad is set before the search, so the caller has a defined value even when the soldier
    // is not found.
    squad = kSquad_None;
    KQASSERT(id != kForceNoObject);
    Placement place;
    if (!FindSoldier(id, place)) return false;
    squad = mCompanyList[place.mCompany]->GetSquad();
    return true;
}

bool VokRulesMgr::GetPlayerCompany(std::int32_t& company) const {
    company = -1;
    const std::int32_t lobby = LobbyConfig();
    // In multiplayer only lobby configurations 2 and 5 have one company of players to name. Any
    // other gives false, with company left at -1.
    if (IVokStateMgr::Get()->InMultiplayerMode() && lobby != kLobbyCoop && lobby != kLobbyFive) return false;
    for (std::uint32_t i = 0; i < mCompanyList.Size(); ++i) {
        if (!mCompanyList[i]->HasPlatoonWithPlayers()) continue;
        // The loop goes on after a hit so that a second company with players is noticed here.
        // Where assertions do nothing, the last such company is the answer.
        KQASSERT(company == -1);
        company = static_cast<std::int32_t>(i);
    }
    return company >= 0;
}

bool VokRulesMgr::GetPlayerPlatoon(std::int32_t& company, std::int32_t& platoon) const {
    platoon = -1;
    // The company is filled in by this call and stays set even if none of its platoons turns out
    // to have players, so the result must be tested and not the company alone.
    if (!GetPlayerCompany(company)) return false;
    const Company* found = mCompanyList[static_cast<std::uint32_t>(company)];
    for (std::uint32_t p = 0; p < found->GetNumberOfPlatoons(); ++p) {
        if (!found->GetPlatoon(p)->HasPlayers()) continue;
        platoon = static_cast<std::int32_t>(p);
        return true;
    }
    return false;
}

bool VokRulesMgr::GetHumanEntry(std::uint32_t index, std::uint32_t& company, std::uint32_t& platoon,
                                std::uint32_t& team) const {
    // The index is tested before the entry is read. On false the three outputs keep the values the
    // caller gave them.
    if (index >= kMaxHumanPlayers || !mHumanPlayers[index].mUsed) return false;
    company = mHumanPlayers[index].mCompany;
    platoon = mHumanPlayers[index].mPlatoon;
    team = mHumanPlayers[index].mFireTeam;
    return true;
}

bool VokRulesMgr::GetHumanEntryPlacement(KQPlayerID player, std::uint32_t& company, std::uint32_t& platoon,
                                         std::uint32_t& team) const {
    for (const HumanEntry& entry : mHumanPlayers) {
        if (entry.mPlayerID != player.GetByte()) continue;
        if (!entry.mUsed) return false;
        company = entry.mCompany;
        platoon = entry.mPlatoon;
        team = entry.mFireTeam;
        return true;
    }
    return false;
}

bool VokRulesMgr::GetLocalPlayerCompanyPlatoon(std::uint32_t controller, std::uint32_t& company,
                                               std::uint32_t& platoon) const {
    // The controller is turned into this console's player id, and the entries are then compared by
    // that byte. An unused entry is skipped, so an id left in it is not taken for a placed player.
    const std::uint8_t player = GetLocalPlayerID(controller).GetByte();
    for (const HumanEntry& entry : mHumanPlayers) {
        if (!entry.mUsed || entry.mPlayerID != player) continue;
        company = entry.mCompany;
        platoon = entry.mPlatoon;
        return true;
    }
    return false;
}

bool VokRulesMgr::GetLocalPlayerCompany(std::uint32_t controller, std::uint32_t& company) const {
    // Needed only as a place for the second answer, which is dropped.
    std::uint32_t platoon = 0;
    return GetLocalPlayerCompanyPlatoon(controller, company, platoon);
}

// --- Who is still in the game.

bool VokRulesMgr::CanRespawn(std::int32_t soldier) const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Nobody respawns in single player, so IsMemberInPlay then means simply that the member is
    // active.
    if (state->InSinglePlayerMode()) return false;
    VokSoldierFacts facts;
    const bool known = SoldierFacts(soldier, facts);
    KQASSERT(known);
    if (!known || !facts.mMayRespawn) return false;
    // The player's system must still be on the simulation channel. The soldier of a player who has
    // left therefore does not keep its company in play.
    const KQPlayerID player(facts.mPlayer);
    if (facts.mPlayer == kPlayerID_Undefined ||
        !KQSystemID::SetIncludesID(GetSystemIDSet(kSystemChannel_Sim, kSystemScope_All), player.mSystemID))
        return false;
    Placement place;
    // Besides testing that the soldier stands in a platoon with players, this fills in the company
    // whose count is needed for type 2 below.
    if (!FindSoldier(soldier, place) || !IsPlayerPlatoon(place.mCompany, place.mPlatoon)) return false;
    const VokGameInfo* info = state->GetGameDescription();
    if (!info) return false;
    // Type 1 limits each soldier, type 2 the company as a whole, and type 3 sets no limit. With a
    // count of 3, a soldier with 3 respawns is finished under type 1, while under type 2 three
    // respawns by any of its members close it for the whole company. Other types allow none.
    switch (info->GetRespawnType()) {
        case 1: return facts.mRespawnsUsed < info->GetRespawnCount();
        case 2: return mCompanyList[place.mCompany]->GetRespawnsUsed() < info->GetRespawnCount();
        case 3: return true;
        default: return false;
    }
}

// Counts the members who are active or may still respawn, so a company whose soldiers are all down
// can still have a count above 0.
std::uint32_t VokRulesMgr::CountCompanyMembersInPlay(std::uint32_t company) const {
    if (company >= mCompanyList.Size()) return 0;
    const Company* found = mCompanyList[company];
    std::uint32_t count = 0;
    for (std::uint32_t p = 0; p < found->GetNumberOfPlatoons(); ++p) {
        const Platoon* platoon = found->GetPlatoon(p);
        for (std::uint32_t t = 0; t < platoon->GetNumberOfFireTeams(); ++t)
            for (std::uint32_t m = 0; m < platoon->GetFireTeam(t)->GetNumberOfMembers(); ++m)
                if (IsMemberInPlay(company, p, t, m)) ++count;
    }
    return count;
}

// A company counts once however many members it has in play. With 3, 0 and 2 members in play this
// gives 2, while CountMembersInPlay gives 5.
std::uint32_t VokRulesMgr::CountCompaniesInPlay() const {
    std::uint32_t count = 0;
    for (std::uint32_t c = 0; c < mCompanyList.Size(); ++c)
        if (CountCompanyMembersInPlay(c) > 0) ++count;
    return count;
}

std::uint32_t VokRulesMgr::CountMembersInPlay() const {
    std::uint32_t count = 0;
    for (std::uint32_t c = 0; c < mCompanyList.Size(); ++c) count += CountCompanyMembersInPlay(c);
    return count;
}

bool VokRulesMgr::AnyPlayersLeftToContinue() const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!state->InActionPhase()) {
        KQChannelLine(0, "VokRulesMgr::AnyPlayersLeftToContinue - why is this being called outside the action?");
        return false;
    }
    std::uint32_t withPlayers = 0;
    std::uint32_t inPlay = 0;
    const bool server = IsMultiplayerServer();
    for (std::uint32_t c = 0; c < mCompanyList.Size(); ++c) {
        const Company* company = mCompanyList[c];
        if (!company->HasPlatoonWithPlayers()) continue;
        ++withPlayers;
        bool alive = company->GetNumActivePlayers() != 0;
        // Only the server looks beyond the active players: a company without any still counts if a
        // member of one of its player platoons is in play. Each loop tests alive, so the first hit
        // ends all three.
        for (std::uint32_t p = 0; server && !alive && p < company->GetNumberOfPlatoons(); ++p) {
            const Platoon* platoon = company->GetPlatoon(p);
            if (!platoon->HasPlayers()) continue;
            for (std::uint32_t t = 0; !alive && t < platoon->GetNumberOfFireTeams(); ++t)
                for (std::uint32_t m = 0; !alive && m < platoon->GetFireTeam(t)->GetNumberOfMembers(); ++m)
                    alive = IsMemberInPlay(c, p, t, m);
        }
        if (alive) ++inPlay;
    }
    // Without a company that has players there is nobody to continue. This is logged separately,
    // since it differs from all players being out.
    if (withPlayers == 0) {
        KQChannelLine(0, "VokRulesMgr::AnyoneLeftToContinue - No companies with players!");
        return false;
    }
    if (state->InSinglePlayerMode()) return inPlay >= 1;
    if (server) {
        const std::int32_t lobby = LobbyConfig();
        // One company is enough with these two lobby configurations. In any other, at least two
        // must be left: if one of two companies is out, inPlay is 1, which goes on with lobby 2
        // and ends with lobby 0.
        if (lobby == kLobbyCoop || lobby == kLobbyFive) return inPlay >= 1;
        return inPlay > 1;
    }
    // Reached when this system is neither in single player nor the multiplayer server; the
    // question is not meant to be asked there.
    KQASSERT(0);
    return false;
}

// Picks the first soldier not controlled by the AI, in the order of companies, platoons, teams and
// members. Whether that soldier is still active is not asked. The answer is -1 when there is none.
std::int32_t VokRulesMgr::DetermineInitialObservee() const {
    KQASSERT(IsServer());
    for (const Company* company : mCompanyList) {
        for (std::uint32_t p = 0; p < company->GetNumberOfPlatoons(); ++p) {
            const Platoon* platoon = company->GetPlatoon(p);
            for (std::uint32_t t = 0; t < platoon->GetNumberOfFireTeams(); ++t) {
                const FireTeam* team = platoon->GetFireTeam(t);
                for (std::uint32_t m = 0; m < team->GetNumberOfMembers(); ++m) {
                    VokSoldierFacts facts;
                    const bool member = SoldierFacts(team->GetMemberID(m), facts);
                    KQASSERT(member);
                    if (member && !facts.mAIControlled) return team->GetMemberID(m);
                }
            }
        }
    }
    KQChannelLine(0, "VokRulesManager::DetermineInitialObservee: Could not figure out who to observe");
    return -1;
}
