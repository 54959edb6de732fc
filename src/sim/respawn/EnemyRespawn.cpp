/*
 * Keeps a list of managed platoons and a table of zone sets, and brings a fire team back once all
 * its members are down. Callers fill both through Begin, the setters and AddZone; Update then
 * visits the platoons that are due, CheckPlatoon decides team by team, and RespawnTeam picks a
 * zone and places the soldiers. The world is asked and changed through mHost, without which Update
 * does nothing. WriteState and ParseState carry both tables through a stream, and TakeState puts a
 * parsed copy in force.
 */
#include "sim/respawn/EnemyRespawn.h"

#include <algorithm>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "data/mission/SetupFileData.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/respawn/IEnemyRespawnHost.h"

namespace {

// A size or limit: -1 (none, or the team's own count) or above 0.
bool ValidSize(std::int32_t value) { return value == -1 || value > 0; }

}  // namespace

EnemyRespawn& EnemyRespawn::Get() {
    static EnemyRespawn respawn;
    return respawn;
}

// The pointer leads into mPlatoons, so do not keep it across a call that adds or removes platoons.
ManagedPlatoon* EnemyRespawn::Find(std::int32_t platoonID) {
    for (ManagedPlatoon& p : mPlatoons)
        if (p.mPlatoonID == platoonID) return &p;
    return nullptr;
}

const ManagedPlatoon* EnemyRespawn::FindPlatoon(std::int32_t platoonID) const {
    return const_cast<EnemyRespawn*>(this)->Find(platoonID);
}

// A second Begin for a platoon changes only its zone set; its limits, its plan and the respawns
// already used stay. To start afresh, call End first.
void EnemyRespawn::Begin(std::int32_t platoonID, std::int32_t zoneSetID) {
    if (ManagedPlatoon* p = Find(platoonID)) {
        p->mZoneSetID = zoneSetID;
        return;
    }
    ManagedPlatoon p;
    p.mPlatoonID = platoonID;
    p.mZoneSetID = zoneSetID;
    mPlatoons.push_back(p);
}

void EnemyRespawn::End(std::int32_t platoonID) {
    std::erase_if(mPlatoons, [&](const ManagedPlatoon& p) { return p.mPlatoonID == platoonID; });
}

// A value of 0 or below -1 is refused and the old limit stays, as it does for the two setters
// below.
bool EnemyRespawn::SetLimit(std::int32_t platoonID, std::int32_t value) {
    ManagedPlatoon* p = Find(platoonID);
    if (!p || !ValidSize(value)) return false;
    p->mRespawnLimit = value;
    return true;
}

bool EnemyRespawn::SetMaxActive(std::int32_t platoonID, std::int32_t value) {
    ManagedPlatoon* p = Find(platoonID);
    if (!p || !ValidSize(value)) return false;
    p->mMaxActive = value;
    return true;
}

bool EnemyRespawn::SetTeamSize(std::int32_t platoonID, std::int32_t value) {
    ManagedPlatoon* p = Find(platoonID);
    if (!p || !ValidSize(value)) return false;
    p->mTeamSize = value;
    return true;
}

// Takes any value: -1 means no plan, and other ids are looked up only when a team comes back.
bool EnemyRespawn::SetPlan(std::int32_t platoonID, std::int32_t value) {
    ManagedPlatoon* p = Find(platoonID);
    if (!p) return false;
    p->mPlanID = value;
    return true;
}

std::int32_t EnemyRespawn::GetRespawnsUsed(std::int32_t platoonID) const {
    const ManagedPlatoon* p = FindPlatoon(platoonID);
    return p ? p->mRespawnsUsed : 0;
}

void EnemyRespawn::Reset() {
    mPlatoons.clear();
    mZoneSets.clear();
}

// Zone sets come first, then the platoons as raw bytes. The memory layout of ManagedPlatoon is
// therefore part of the format, and changing its fields changes what ParseState must read.
void EnemyRespawn::WriteState(std::ostream& out) const {
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mZoneSets.size()));
    for (const auto& [id, zones] : mZoneSets) {
        VokPut<std::int32_t>(out, id);
        VokPut<std::int32_t>(out, static_cast<std::int32_t>(zones.size()));
        for (std::int32_t zone : zones) VokPut<std::int32_t>(out, zone);
    }
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mPlatoons.size()));
    for (const ManagedPlatoon& platoon : mPlatoons) out.write(reinterpret_cast<const char*>(&platoon), sizeof platoon);
}

// Fills a separate State, so a failed read leaves the live tables alone. On failure that State may
// hold partial entries; pass it to TakeState only after a true result.
bool EnemyRespawn::ParseState(VokStreamReader& in, State& out) {
    // A set holds its id and zone count at least.
    const std::uint32_t setCount = in.Count<std::uint32_t>(8, 0xFFFFFFFFu, "respawn zone set count");
    for (std::uint32_t i = 0; i < setCount && in.Ok(); ++i) {
        const std::int32_t id = in.Get<std::int32_t>();
        const std::uint32_t zoneCount = in.Count<std::int32_t>(4, 0x7FFFFFFFu, "respawn zone count");
        // Indexing creates the set even when its zone count is 0, so empty sets survive a write
        // and read.
        std::vector<std::int32_t>& zones = out.mZoneSets[id];
        for (std::uint32_t z = 0; z < zoneCount && in.Ok(); ++z) zones.push_back(in.Get<std::int32_t>());
    }
    const std::uint32_t recordCount = in.Count<std::uint32_t>(sizeof(ManagedPlatoon), 0xFFFFFFFFu, "respawn record count");
    for (std::uint32_t i = 0; i < recordCount && in.Ok(); ++i) {
        ManagedPlatoon platoon;
        in.Bytes(&platoon, sizeof platoon);
        out.mPlatoons.push_back(platoon);
    }
    return in.Ok();
}

void EnemyRespawn::TakeState(State&& state) {
    mZoneSets = std::move(state.mZoneSets);
    mPlatoons = std::move(state.mPlatoons);
}

const std::vector<std::int32_t>* EnemyRespawn::FindZoneSet(std::int32_t setID) const {
    const auto it = mZoneSets.find(setID);
    return it == mZoneSets.end() ? nullptr : &it->second;
}

// A zone already in the set is not added again, so repeated calls do not raise its odds in
// PickRespawnZone's draw.
void EnemyRespawn::AddZone(std::int32_t setID, std::int32_t zoneID) {
    std::vector<std::int32_t>& set = mZoneSets[setID];
    if (std::find(set.begin(), set.end(), zoneID) == set.end()) set.push_back(zoneID);
}

void EnemyRespawn::RemoveZone(std::int32_t setID, std::int32_t zoneID) {
    const auto it = mZoneSets.find(setID);
    if (it != mZoneSets.end()) std::erase(it->second, zoneID);
}

// The emptied set stays in the table. CheckPlatoon still finds it, and a respawn then fails in
// PickRespawnZone for want of a zone.
void EnemyRespawn::ClearZoneSet(std::int32_t setID) {
    const auto it = mZoneSets.find(setID);
    if (it != mZoneSets.end()) it->second.clear();
}

std::int32_t EnemyRespawn::GetZone(std::int32_t setID, std::uint32_t index) const {
    const std::vector<std::int32_t>* set = FindZoneSet(setID);
    if (!set || index >= set->size()) {
        KQASSERT_TEXT(false, "false");
        return -1;
    }
    return (*set)[index];
}

std::uint32_t EnemyRespawn::GetZoneSetSize(std::int32_t setID) const {
    const std::vector<std::int32_t>* set = FindZoneSet(setID);
    return set ? static_cast<std::uint32_t>(set->size()) : 0;
}

void EnemyRespawn::Update() {
    if (!mHost) return;
    bool respawned = false;
    const float now = mHost->GetCurrentTime();
    for (std::size_t i = 0; i < mPlatoons.size(); ++i) {
        ManagedPlatoon& platoon = mPlatoons[i];
        if (platoon.mNextCheckTime > now) continue;
        // The next check is set before this one runs, so a platoon that could not respawn waits
        // the full interval too.
        platoon.mNextCheckTime = now + kEnemyRespawnCheckInterval;
        CheckPlatoon(platoon, respawned);
    }
    // One message serves all teams brought back in this pass.
    if (!respawned || !mHost->AreObjectUpdatesActive()) return;
    // The object managers rebuild their destinations so that the soldiers replicate.
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_ActivateUpdates);
    msg->AddPayload(true);
    IKQGameMessageMgr::MasterSendAll(kSystemChannel_Sim, msg, false);
    msg->Release();
}

// A team must pass every test below to come back; one that fails is skipped, and the platoon's
// other teams still get their turn.
void EnemyRespawn::CheckPlatoon(ManagedPlatoon& platoon, bool& respawned) {
    const std::int32_t company = GetUnitIDCompany(platoon.mPlatoonID);
    const std::int32_t platoonIndex = GetUnitIDPlatoon(platoon.mPlatoonID);
    const std::int32_t teams = mHost->GetNumFireTeams(company, platoonIndex);
    KQASSERT_TEXT(teams >= 0, "platoon");
    if (teams < 0) return;
    const std::vector<std::int32_t>* zones = FindZoneSet(platoon.mZoneSetID);
    if (!zones) return;
    if (!mHost->HasPlatoonAI(company, platoonIndex)) return;
    for (std::int32_t team = 0; team < teams; ++team) {
        KQASSERT_TEXT(platoon.mTeamSize != 0, "platoonIt->mTeamSize > 0");
        const std::int32_t members = mHost->GetNumMembers(company, platoonIndex, team);
        // -1 takes the team's own count. With a size of 3 and five members, all five must be down
        // but only members 0 to 2 return; with a size of 6 the team is skipped.
        const std::int32_t size = platoon.mTeamSize == -1 ? members : platoon.mTeamSize;
        if (size <= 0 || members < size) continue;
        // The whole team must fit under the limit: with a limit of 10 and a size of 4, a base of 6
        // passes and a base of 8 does not.
        const auto fits = [&](std::int32_t base, std::int32_t limit) {
            return limit == -1 || static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(size) <=
                                      static_cast<std::uint32_t>(limit);
        };
        if (!fits(platoon.mRespawnsUsed, platoon.mRespawnLimit)) continue;
        if (!fits(mHost->GetPlatoonActiveMembers(company, platoonIndex), platoon.mMaxActive)) continue;
        if (!mHost->HasFireTeamAI(company, platoonIndex, team)) continue;
        bool allDown = true;
        for (std::int32_t k = 0; k < members && allDown; ++k)
            allDown = mHost->GetMemberState(mHost->GetMemberID(company, platoonIndex, team, k)) ==
                      EnemyRespawnMember::Down;
        if (!allDown) continue;
        if (!RespawnTeam(MakeUnitID(company, platoonIndex, team), *zones, size)) continue;
        respawned = true;
        // Adds the members the host now reports active, not the requested size, so a soldier who
        // could not be placed does not use up the limit.
        platoon.mRespawnsUsed += mHost->GetFireTeamActiveMembers(company, platoonIndex, team);
        if (platoon.mPlanID != -1) {
            const SetupFileData* setup = mHost->GetSetupData();
            const SetupFilePlanEntry* plan = nullptr;
            // The platoon holds a script id, while the host wants the plan's mVeskId. When no plan
            // matches, the team stays respawned and the host is still notified below.
            for (std::uint32_t p = 0; setup && p < setup->GetNumPlans() && !plan; ++p)
                if (setup->GetPlan(p).mScriptId == platoon.mPlanID) plan = &setup->GetPlan(p);
            KQASSERT_TEXT(plan != nullptr, "plan");
            if (plan) mHost->AssignFireTeamPlan(company, platoonIndex, team, plan->mVeskId);
        }
        mHost->OnFireTeamRespawned(company, platoonIndex, team);
    }
}

// Draws once: if the drawn zone is not in the setup data the answer is null, even when other zones
// of the set are there.
const SetupFileZoneEntry* EnemyRespawn::PickRespawnZone(const std::vector<std::int32_t>& zones) {
    if (zones.empty()) return nullptr;
    const std::int32_t k = mHost->RandomIntRange(0, static_cast<std::int32_t>(zones.size()) - 1);
    // The clamp keeps the index valid whatever the host's random call returns.
    const std::int32_t zoneID = zones[static_cast<std::size_t>(std::clamp<std::int32_t>(k, 0, zones.size() - 1))];
    const SetupFileData* setup = mHost->GetSetupData();
    for (std::uint32_t z = 0; setup && z < setup->GetNumZones(); ++z)
        if (setup->GetZone(z).mScriptId == zoneID) return &setup->GetZone(z);
    KQASSERT_TEXT(false, "false");
    return nullptr;
}

// True means that a zone was found and the team's AI was reset, not that soldiers were placed;
// each soldier may still fail on his own.
bool EnemyRespawn::RespawnTeam(std::int32_t unitID, const std::vector<std::int32_t>& zones, std::int32_t count) {
    const std::int32_t company = GetUnitIDCompany(unitID);
    const std::int32_t platoon = GetUnitIDPlatoon(unitID);
    const std::int32_t team = GetUnitIDTeam(unitID);
    const SetupFileZoneEntry* zone = PickRespawnZone(zones);
    if (!zone) {
        KQChannelLine(0, "Failed to respawn - no location found");
        return false;
    }
    KQChannelLine(0, "Respawning ", count, " members of team");
    mHost->ResetFireTeamAI(company, platoon, team);
    for (std::int32_t k = 0; k < count; ++k) {
        EnemyRespawnSoldier soldier;
        soldier.mObjectID = mHost->GetMemberID(company, platoon, team, k);
        const char* type = mHost->GetTypeName(soldier.mObjectID);
        if (!type) type = "";
        // A point is sought for each soldier separately, while the facing is the zone's for all. A
        // failure skips only this soldier, and the others keep their member indices.
        if (!mHost->FindPointInZone(*zone, soldier.mPosition)) {
            KQChannelLine(0, "Failed to respawn ", type, " - no location found");
            continue;
        }
        soldier.mCompany = company;
        soldier.mPlatoon = platoon;
        soldier.mTeam = team;
        soldier.mMember = k;
        soldier.mAllegiance = mHost->GetAllegiance(company);
        soldier.mFacing = zone->mFacing;
        if (!mHost->RespawnHuman(soldier)) KQChannelLine(0, "Failed to respawn ", type);
    }
    return true;
}
