/*
 * Answers enemy respawn's questions by looking things up afresh in the managers at each call; the
 * one thing the host stores is the installed respawn function. Questions about units go through
 * TeamOf and PlatoonOf, whose null becomes a plain answer such as 0, -1 or false. Questions about
 * soldiers go from an object id through FindSoldier to the controller. Calls to the force AI pass
 * through UnitAI, which gives null when the AI manager is absent or an index is negative. The
 * random choices draw on named streams.
 */
#include "simulation/SimEnemyRespawnHost.h"

#include <algorithm>
#include <cmath>

#include "core/math/KQRandomStreams.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "frame/clock/KQClockMgr.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/forces/ISimForceAI.h"
#include "state/IVokDataMgr.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"

namespace {

// Negative indices must be refused before the casts, since -1 would turn into 4294967295. Whether
// an index is too high is left to the rules manager.
const FireTeam* TeamOf(std::int32_t company, std::int32_t platoon, std::int32_t team) {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    if (!rules || company < 0 || platoon < 0 || team < 0) return nullptr;
    return rules->GetFireTeam(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(platoon),
                              static_cast<std::uint32_t>(team));
}

const Platoon* PlatoonOf(std::int32_t company, std::int32_t platoon) {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    if (!rules || company < 0 || platoon < 0) return nullptr;
    return rules->GetPlatoon(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(platoon));
}

}  // namespace

SimEnemyRespawnHost& SimEnemyRespawnHost::Instance() {
    static SimEnemyRespawnHost sHost;
    return sHost;
}

VokSimController* SimEnemyRespawnHost::FindSoldier(std::int32_t objectID) {
    // GetMemberID answers -1 for a missing member, so its result can be passed here unchecked and
    // comes out as no soldier.
    return objectID < 0 ? nullptr : sim_lookup::GetVokSimController(static_cast<std::uint32_t>(objectID));
}

float SimEnemyRespawnHost::GetCurrentTime() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

const SetupFileData* SimEnemyRespawnHost::GetSetupData() {
    IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission = data ? data->GetMission() : nullptr;
    // The pointer leads into the mission's own data, so it must not be kept beyond the mission's
    // life.
    return mission ? &mission->GetSetupFileData() : nullptr;
}

std::int32_t SimEnemyRespawnHost::GetNumFireTeams(std::int32_t company, std::int32_t platoon) {
    const Platoon* set = PlatoonOf(company, platoon);
    // -1 tells a missing platoon from one with no fire teams. GetPlatoonActiveMembers needs no
    // check for it, because its loop from 0 then runs no rounds.
    return set ? static_cast<std::int32_t>(set->GetNumberOfFireTeams()) : -1;
}

std::int32_t SimEnemyRespawnHost::GetNumMembers(std::int32_t company, std::int32_t platoon, std::int32_t team) {
    const FireTeam* set = TeamOf(company, platoon, team);
    return set ? static_cast<std::int32_t>(set->GetNumberOfMembers()) : 0;
}

std::int32_t SimEnemyRespawnHost::GetMemberID(std::int32_t company, std::int32_t platoon, std::int32_t team,
                                              std::int32_t k) {
    const FireTeam* set = TeamOf(company, platoon, team);
    // The test for a negative k comes first, so the cast cannot turn it into a huge index. In a
    // team of four, k from 0 to 3 is valid and 4 gives -1.
    if (!set || k < 0 || static_cast<std::uint32_t>(k) >= set->GetNumberOfMembers()) return -1;
    return set->GetMemberID(static_cast<std::uint32_t>(k));
}

std::int32_t SimEnemyRespawnHost::GetAllegiance(std::int32_t company) {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const Company* set = rules && company >= 0 ? rules->GetCompany(static_cast<std::uint32_t>(company)) : nullptr;
    return set ? set->GetAllegiance() : 0;
}

namespace {

// The AI of a unit of those indices, none for a negative index.
ISimForceAI* UnitAI(std::int32_t company, std::int32_t platoon, std::int32_t team = 0) {
    // The default team of 0 lets platoon questions share this check. Only the signs are tested, so
    // a result does not mean that the unit exists.
    return company < 0 || platoon < 0 || team < 0 ? nullptr : ISimForceAI::Get();
}

}  // namespace

bool SimEnemyRespawnHost::HasPlatoonAI(std::int32_t company, std::int32_t platoon) {
    // The manager is tested here before UnitAI, whose null could also mean a negative index. Only
    // a missing manager may fall back to the force set-up.
    if (!ISimForceAI::Get()) return PlatoonOf(company, platoon) != nullptr;
    const ISimForceAI* ai = UnitAI(company, platoon);
    return ai && ai->HasPlatoonAI(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(platoon));
}

bool SimEnemyRespawnHost::HasFireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team) {
    // The same fallback as for a platoon, but it asks for the fire team's own set-up.
    if (!ISimForceAI::Get()) return TeamOf(company, platoon, team) != nullptr;
    const ISimForceAI* ai = UnitAI(company, platoon, team);
    return ai && ai->HasFireTeamAI(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(platoon),
                                   static_cast<std::uint32_t>(team));
}

void SimEnemyRespawnHost::ResetFireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team) {
    if (ISimForceAI* ai = UnitAI(company, platoon, team))
        ai->ResetFireTeamAI(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(platoon),
                            static_cast<std::uint32_t>(team));
}

void SimEnemyRespawnHost::AssignFireTeamPlan(std::int32_t company, std::int32_t platoon, std::int32_t team,
                                             std::int32_t planVeskID) {
    ISimForceAI* ai = UnitAI(company, platoon, team);
    const SetupFileData* setup = GetSetupData();
    // The plan is handed over together with the mission's set-up data, so without a mission
    // nothing is assigned even when the AI is there.
    if (ai && setup)
        ai->AssignFireTeamPlan(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(platoon),
                               static_cast<std::uint32_t>(team), *setup, planVeskID);
}

void SimEnemyRespawnHost::OnFireTeamRespawned(std::int32_t company, std::int32_t platoon, std::int32_t team) {
    if (ISimForceAI* ai = UnitAI(company, platoon, team))
        ai->OnFireTeamRespawned(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(platoon),
                                static_cast<std::uint32_t>(team));
}

std::int32_t SimEnemyRespawnHost::GetPlatoonActiveMembers(std::int32_t company, std::int32_t platoon) {
    const std::int32_t teams = GetNumFireTeams(company, platoon);
    std::int32_t active = 0;
    // The sum is taken team by team, so a platoon counts a soldier by the same test as his fire
    // team does.
    for (std::int32_t t = 0; t < teams; ++t) active += GetFireTeamActiveMembers(company, platoon, t);
    return active;
}

std::int32_t SimEnemyRespawnHost::GetFireTeamActiveMembers(std::int32_t company, std::int32_t platoon,
                                                           std::int32_t team) {
    const FireTeam* set = TeamOf(company, platoon, team);
    if (!set) return 0;
    std::int32_t active = 0;
    for (std::uint32_t k = 0; k < set->GetNumberOfMembers(); ++k) {
        // A member id with no controller behind it adds nothing, so the result can be lower than
        // GetNumMembers.
        const VokSimController* soldier = FindSoldier(set->GetMemberID(k));
        if (soldier && !soldier->IsOutOfAction()) ++active;
    }
    return active;
}

EnemyRespawnMember SimEnemyRespawnHost::GetMemberState(std::int32_t objectID) {
    const VokSimController* soldier = FindSoldier(objectID);
    if (!soldier) return EnemyRespawnMember::NoSoldier;
    // One killed in play is not disabled: he is down once his death has played out.
    const ISimHuman* human = soldier->GetSimHumanInterfaceConst();
    // This must come before the disabled test, which would report such a soldier as up. A
    // controller without a human interface goes straight on to that test.
    if (human && human->IsReadyToBeRespawned()) return EnemyRespawnMember::Down;
    // Both conditions are needed: a soldier who is out of action but neither disabled nor ready to
    // be respawned still counts as up.
    return soldier->IsDisabled() && soldier->IsOutOfAction() ? EnemyRespawnMember::Down : EnemyRespawnMember::Up;
}

bool SimEnemyRespawnHost::FindPointInZone(const SetupFileZoneEntry& zone, KQVector3& point) {
    KQVector3 low = zone.mCorner0;
    KQVector3 high = zone.mCorner0;
    if (zone.mPolygon) {
        // An empty polygon has no first point to start the bounds from, so the search fails before
        // reading one.
        if (zone.mPolygonPoints.Size() == 0) return false;
        low = high = zone.mPolygonPoints[0];
        // The bounds grow from the first point: (0, 0), (4, 1) and (2, 5) give x from 0 to 4 and y
        // from 0 to 5. Heights are left out because the tried point takes its z from mCorner0.
        for (const KQVector3& p : zone.mPolygonPoints) {
            low = KQVector3(std::min(low.x, p.x), std::min(low.y, p.y), low.z);
            high = KQVector3(std::max(high.x, p.x), std::max(high.y, p.y), high.z);
        }
    } else if (zone.mType == ztRadius) {
        const float radius = std::sqrt(zone.GetRadiusSquared());
        low = zone.mCorner0 - KQVector3(radius, radius, 0.0f);
        high = zone.mCorner0 + KQVector3(radius, radius, 0.0f);
    } else {
        // The two corners may come in either order: x values of 8 and 3 give the range 3 to 8.
        low = KQVector3(std::min(zone.mCorner0.x, zone.mCorner1.x), std::min(zone.mCorner0.y, zone.mCorner1.y), 0.0f);
        high = KQVector3(std::max(zone.mCorner0.x, zone.mCorner1.x), std::max(zone.mCorner0.y, zone.mCorner1.y), 0.0f);
    }
    // Each zone's respawn points come from its own stream, of its name in the mission.
    KQRandom& random = KQRandomStreams::ForOwner("respawn", zone.mName.CStr());
    for (int i = 0; i < kZoneTries; ++i) {
        // x is drawn in its own statement because C++ does not fix the order in which constructor
        // arguments in parentheses are evaluated. With both draws inside the call, the same stream
        // could give different points on different compilers.
        const float x = random.FloatRange(low.x, high.x);
        const KQVector3 tried(x, random.FloatRange(low.y, high.y), zone.mCorner0.z);
        // The bounds can be larger than the zone: a circle covers about 79 percent of its square.
        // Points in the corners are therefore thrown away, and each still uses up a try and two
        // random numbers. The caller's point is written only on success.
        if (zone.Contains(tried)) {
            point = tried;
            return true;
        }
    }
    return false;
}

bool SimEnemyRespawnHost::RespawnHuman(const EnemyRespawnSoldier& soldier) {
    // With no function installed the answer is false, the same as a respawn that failed.
    return mRespawn && mRespawn(soldier);
}

const char* SimEnemyRespawnHost::GetTypeName(std::int32_t objectID) {
    const VokSimController* soldier = FindSoldier(objectID);
    return soldier ? soldier->GetName() : "(no object)";
}

bool SimEnemyRespawnHost::AreObjectUpdatesActive() {
    const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    // Without a simulation manager, updates count as inactive.
    return sim && sim->AreObjectUpdatesActive();
}

std::int32_t SimEnemyRespawnHost::RandomIntRange(std::int32_t a, std::int32_t b) {
    // This stream has a fixed name, apart from the ones FindPointInZone names after each zone.
    return KQRandomStreams::ForOwner("respawn", "zones").IntRange(a, b);
}
