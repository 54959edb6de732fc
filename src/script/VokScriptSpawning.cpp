// VokScriptSpawning: the responses that add forces before the action: a soldier at a safe point of
// a location, and empty fire teams, platoons and companies, each bound to the script's variable.
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileUnitEntries.h"
#include "script/ScriptLocation.h"
#include "script/VokScriptMembers.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptResponses.h"
#include "sim/respawn/EnemyRespawn.h"  // MakeUnitID
#include "simulation/VokSimulationMgr.h"
#include "simulation/placement/ISimPlacementWorld.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"

using vok_script::CompanyOf;
using vok_script::PlatoonOf;
using vok_script::TeamOf;

namespace {

constexpr std::uint32_t kMaxTeamMembers = 6;
constexpr float kTwoPi = 6.2831853f;
// A spawned soldier keeps this far (squared) from every live soldier.
constexpr float kSpawnClearanceSquared = 1.0f;
constexpr int kSphereTries = 100;
constexpr std::uint16_t kNoRoom = 0xFFFF;
// Given to a company spawned without an allegiance of its own, and the fallback of AllegianceOf.
constexpr std::int32_t kSpawnedCompanyAllegiance = 2;

// True means refused, with a line in the log. The callers ask after popping their arguments, so a
// refused response still leaves the stack balanced.
bool RefusedAfterPreAction(const VokScriptMgr& s, const char* response) {
    if (!s.IsPreActionFired()) return false;
    KQChannelLine(0, "Scripting Error: Response ", response, " attempted after PreAction.");
    return true;
}

// Falls back to kSpawnedCompanyAllegiance without rules, for an index past the last company, or
// for a company without a record.
std::int32_t AllegianceOf(std::uint32_t company) {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const Company* record = rules && company < rules->GetNumberOfCompanies() ? rules->GetCompany(company) : nullptr;
    return record ? record->GetAllegiance() : kSpawnedCompanyAllegiance;
}

// A box's top corner: 0 (min x, min y), 1 (max x, min y), 2 (min x, max y), 3 (max x, max y).
KQVector3 TopCorner(const KQBoundbox& box, std::int32_t corner) {
    const KQVector3& min = box.GetMin();
    const KQVector3& max = box.GetMax();
    return KQVector3((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y, max.z);
}

// The first of the box's top corners, from a random one on, that lies on the ground away from
// every live soldier; a point of a sphere that lies on the ground. False when none does.
bool FindSpawnPoint(KQRandom& random, const ScriptLocation& location, ISimPlacementWorld& world, KQVector3& point) {
    switch (location.GetKind()) {
    case ScriptLocation::kBox: {
        // The random start varies the corner while the wrap still tries all four: from 2 the order
        // is 2, 3, 0, 1.
        const std::int32_t start = random.IntRange(0, 3);
        for (std::int32_t k = 0; k < 4; ++k) {
            point = TopCorner(location.GetBox(), (start + k) % 4);
            if (!world.FixupLocation(point, true)) continue;
            // The distance is measured from the point as FixupLocation left it, so this test has
            // to follow that call.
            if (!VokScriptMgr::IsLiveSoldierNear(point, kSpawnClearanceSquared, true)) return true;
        }
        return false;
    }
    case ScriptLocation::kSphere: {
        const KQVector3 centre = location.GetCenter();
        for (int i = 0; i < kSphereTries; ++i) {
            const float angle = random.FloatRange(0.0f, kTwoPi);
            const float distance = random.FloatRange(0.0f, location.GetRadius());
            // The height is the centre's; angle and distance vary the point in the horizontal
            // plane before FixupLocation judges it.
            point = KQVector3(centre.x + std::cos(angle) * distance, centre.y + std::sin(angle) * distance, centre.z);
            if (world.FixupLocation(point, true)) return true;
        }
        return false;
    }
    default:
        KQASSERT(false);
        return false;
    }
}

// Arguments come off in reverse push order, the location first and the actor's variable last. All
// six are popped before the first early return. Each failure logs a line or is logged by
// RefusedAfterPreAction, leaves the variable as it was and returns true, so the rest of the block
// still runs.
bool SpawnActor(VokScriptMgr& s) {
    const std::int32_t locationID = s.PopInt();
    const std::int32_t weaponSetID = s.PopInt();
    const std::int32_t modelSetID = s.PopInt();
    const std::int32_t gameSetID = s.PopInt();
    const std::int32_t teamID = s.PopInt();
    const std::int32_t actorVariable = s.PopInt();
    if (RefusedAfterPreAction(s, "SpawnActor")) return true;
    std::uint32_t unit = 0;
    VokRulesMgr* rules = VokRulesMgr::Get();
    VokSimulationMgr* sim = VokSimulationMgr::Get();
    if (!s.LookupUnit(teamID, unit) || !rules || !sim) {
        KQChannelLine(0, "Scripting Error: Team ", teamID, " not found for response SpawnActor.");
        return true;
    }
    const std::uint32_t c = CompanyOf(unit);
    const std::uint32_t p = PlatoonOf(unit);
    const std::uint32_t t = TeamOf(unit);
    // The count is also the new soldier's index: a team of 4 gets member 4, and a team of 6, with
    // members 0 to 5, is full.
    const std::uint32_t count = rules->GetNumberOfFireTeamMembers(c, p, t);
    if (count >= kMaxTeamMembers) {
        KQChannelLine(0, "Scripting Error: Team ", teamID, " is already full for response SpawnActor.");
        return true;
    }
    SetupFileActorEntry actor;
    s.GetScriptString(gameSetID, actor.mCharacterGameSet);
    s.GetScriptString(modelSetID, actor.mCharacterModelSet);
    s.GetScriptString(weaponSetID, actor.mWeaponSet);
    ScriptLocation location;
    if (!s.GetLocation(locationID, location)) {
        KQChannelLine(0, "Scripting Error: Location ", locationID, " not found for response SpawnActor.");
        return true;
    }
    // The point and its room are settled before CreateHuman, so a refused spawn leaves no soldier
    // behind.
    KQVector3 point;
    if (!FindSpawnPoint(s.Random(), location, sim->GetPlacementWorld(), point)) {
        KQChannelLine(0, "Scripting Error: Location ", locationID,
                      " does not have a safe spawn point for response SpawnActor.");
        return true;
    }
    if (sim->GetRoomIDAt(point) == kNoRoom) {
        KQChannelLine(0, "Scripting Error: Location ", locationID, " is not in a room for response SpawnActor.");
        return true;
    }
    actor.mName = KQString("_Spawned Actor");
    actor.mPositionValid = true;
    actor.mPosition = point;
    actor.mFacing = s.Random().FloatRange(0.0f, kTwoPi);
    // The soldier takes the side of the company that its team belongs to.
    const std::int32_t allegiance = AllegianceOf(c);
    actor.mAllegiance = allegiance;
    sim->CreateHuman(actor, c, p, t, count, allegiance, nullptr, -1);
    // The id is looked up by the index taken before the creation, so this must follow CreateHuman.
    // Asking for the member count again here would give an index one too high once the soldier is
    // in.
    s.BindObject(actorVariable, static_cast<std::uint32_t>(rules->GetFireTeamMemberID(c, p, t, count)));
    KQChannelLine(0, "Script Trace: Actor spawned from script");
    return true;
}

// Pops the platoon, then the variable for the new team. The looked-up unit supplies the company
// and platoon that the team is created in.
bool SpawnTeam(VokScriptMgr& s) {
    const std::int32_t platoonID = s.PopInt();
    const std::int32_t teamVariable = s.PopInt();
    if (RefusedAfterPreAction(s, "SpawnTeam")) return true;
    std::uint32_t unit = 0;
    const VokRulesMgr* rules = VokRulesMgr::Get();
    VokSimulationMgr* sim = VokSimulationMgr::Get();
    if (!s.LookupUnit(platoonID, unit) || !rules || !sim) {
        KQChannelLine(0, "Scripting Error: Platoon ", platoonID, " not found for response SpawnTeam.");
        return true;
    }
    const std::uint32_t c = CompanyOf(unit);
    const std::uint32_t p = PlatoonOf(unit);
    // Read before CreateFireTeam: a platoon with teams 0 and 1 has a count of 2, which is the
    // index the new team will take.
    const std::uint32_t index = rules->GetNumberOfFireTeams(c, p);
    SetupFileTeamEntry team;
    team.mName = KQString("_Spawned Team");
    const std::int32_t allegiance = AllegianceOf(c);
    team.mAllegiance = allegiance;
    sim->CreateFireTeam(team, SetupFileData(), c, p, true, allegiance);
    // Binds the variable to a unit id built from the indexes, which is why the count had to be
    // taken earlier.
    s.BindUnit(teamVariable, static_cast<std::uint32_t>(MakeUnitID(static_cast<std::int32_t>(c), static_cast<std::int32_t>(p),
                                                                   static_cast<std::int32_t>(index))));
    KQChannelLine(0, "Script Trace: Team spawned from script");
    return true;
}

// Works as SpawnTeam does one level up: the company is popped first, and the platoon count before
// creation is the new platoon's index.
bool SpawnPlatoon(VokScriptMgr& s) {
    const std::int32_t companyID = s.PopInt();
    const std::int32_t platoonVariable = s.PopInt();
    if (RefusedAfterPreAction(s, "SpawnPlatoon")) return true;
    std::uint32_t unit = 0;
    const VokRulesMgr* rules = VokRulesMgr::Get();
    VokSimulationMgr* sim = VokSimulationMgr::Get();
    if (!s.LookupUnit(companyID, unit) || !rules || !sim) {
        KQChannelLine(0, "Scripting Error: Company ", companyID, " not found for response SpawnPlatoon.");
        return true;
    }
    const std::uint32_t c = CompanyOf(unit);
    const std::uint32_t index = rules->GetNumberOfPlatoons(c);
    SetupFilePlatoonEntry platoon;
    platoon.mName = KQString("_Spawned Platoon");
    sim->CreatePlatoon(platoon, nullptr, c, AllegianceOf(c));
    // 255 in the team's place makes the id stand for the whole platoon.
    s.BindUnit(platoonVariable,
               static_cast<std::uint32_t>(MakeUnitID(static_cast<std::int32_t>(c), static_cast<std::int32_t>(index), 255)));
    KQChannelLine(0, "Script Trace: Platoon spawned from script");
    return true;
}

// Serves two responses, one with an allegiance argument and one without. The flag must match what
// the script pushed: a wrong one would pop a word too many or leave one behind, and both end the
// run with a fault.
bool SpawnCompany(VokScriptMgr& s, bool withAllegiance) {
    // The allegiance was pushed last, so it comes off before the variable.
    const std::int32_t allegiance = withAllegiance ? s.PopInt() : kSpawnedCompanyAllegiance;
    const std::int32_t companyVariable = s.PopInt();
    if (RefusedAfterPreAction(s, "SpawnCompany")) return true;
    const VokRulesMgr* rules = VokRulesMgr::Get();
    VokSimulationMgr* sim = VokSimulationMgr::Get();
    if (!rules || !sim) return true;
    // Taken before CreateCompany, so with 2 companies the new one is bound as index 2.
    const std::uint32_t index = rules->GetNumberOfCompanies();
    SetupFileCompanyEntry company;
    company.mName = KQString("_Spawned Company");
    sim->CreateCompany(company, SetupFileData(), allegiance);
    // Both lower parts are 255, so the id stands for the company as a whole.
    s.BindUnit(companyVariable, static_cast<std::uint32_t>(MakeUnitID(static_cast<std::int32_t>(index), 255, 255)));
    KQChannelLine(0, "Script Trace: Company spawned from script");
    return true;
}

}  // namespace

// Null tells the caller that the id belongs to another family. The two lambdas capture nothing,
// which lets them convert to the plain function pointer; they fix the flag that tells 106 from
// 222.
VokScriptResponseFn FindSpawningResponse(std::int32_t id) {
    switch (id) {
    case 103: return &SpawnActor;
    case 104: return &SpawnTeam;
    case 105: return &SpawnPlatoon;
    case 106: return [](VokScriptMgr& s) { return SpawnCompany(s, false); };
    case 222: return [](VokScriptMgr& s) { return SpawnCompany(s, true); };
    default: return nullptr;
    }
}
