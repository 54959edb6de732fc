/*
 * Passes the simulation's requests about companies, platoons, fire teams, soldiers and vehicles on
 * to the AI manager and turns its answers into plain success flags. No state is kept here beyond
 * the reference to the manager, so each call looks its unit up afresh. Requests that go to a unit
 * itself, such as plans, hits and shots, do nothing when that unit has no AI.
 */
#include "ai/VokAIForces.h"

#include "ai/FireTeamAI.h"
#include "ai/IHumanAI.h"
#include "ai/IPathFinder.h"
#include "ai/MissionPlans.h"
#include "ai/PlatoonAI.h"
#include "ai/VehicleAIBase.h"
#include "ai/VokAIMgr.h"
#include "core/debug/KQAssert.h"

bool VokAIForces::CreateCompanyAI(std::uint32_t company, const char* name) {
    // The simulation learns only whether the AI was made; the pointer stays with the manager.
    return mMgr.CreateCompanyAI(company, name) != nullptr;
}

bool VokAIForces::CreatePlatoonAI(std::uint32_t company, std::uint32_t platoon, const char* name) {
    return mMgr.CreatePlatoonAI(company, platoon, name) != nullptr;
}

void VokAIForces::AddStation(std::uint32_t company, std::uint32_t platoon, std::int32_t stationID,
                             const KQVector3& position, const KQVector3& facing, float facingDistance,
                             std::int32_t priority, std::uint8_t flag) {
    mMgr.AddStation(company, platoon, stationID, position, facing, facingDistance, priority, flag);
}

bool VokAIForces::CreateFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team, const char* name,
                                   bool scriptControlled) {
    return mMgr.CreateFireTeamAI(company, platoon, team, name, scriptControlled) != nullptr;
}

void VokAIForces::AssignFireTeamPlan(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                     const SetupFileData& setup, std::int32_t planID) {
    FireTeamAI* ai = mMgr.GetFireTeamAI(static_cast<std::int32_t>(company), static_cast<std::int32_t>(platoon),
                                        static_cast<std::int32_t>(team));
    // The pointer is tested again after the assertion, so a missing fire team costs only its plan
    // where the assertion lets the program run on.
    KQASSERT(ai);
    // The leading colons pick the free function; without them the name would find this class's own
    // method, which takes other arguments.
    if (ai) ::AssignFireTeamPlan(*ai, setup, planID);
}

bool VokAIForces::CreateHumanAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team, std::uint32_t member,
                                const char* name, std::uint32_t gameObjectID) {
    return mMgr.CreateHumanAI(company, platoon, team, member, name, gameObjectID) != nullptr;
}

bool VokAIForces::CreateVehicleAI(VehicleKind kind, std::uint32_t company, std::uint32_t vehicle, const char* name,
                                  std::uint32_t gameObjectID) {
    // The vehicle number is handed on, but the manager numbers the vehicle by its place in the
    // company instead.
    return mMgr.CreateVehicleAI(kind, company, vehicle, name, gameObjectID) != nullptr;
}

void VokAIForces::AssignVehiclePlan(std::uint32_t gameObjectID, const SetupFileData& setup, std::int32_t planID) {
    VehicleAIBase* ai = mMgr.GetVehicleAIByID(gameObjectID);
    KQASSERT(ai);
    if (ai) ::AssignVehiclePlan(*ai, setup, planID);
}

bool VokAIForces::ResetHumanAI(std::uint32_t gameObjectID) { return mMgr.ResetHumanAI(gameObjectID); }

bool VokAIForces::RestartVehicleAI(std::uint32_t gameObjectID) { return mMgr.RestartVehicleAI(gameObjectID); }

void VokAIForces::NotifyVehicleDamaged(std::uint32_t gameObjectID, bool) {
    // The destroyed flag has no part in this: the AI reacts in the same way to a hit that destroys
    // the vehicle. Vehicles without an AI are passed over.
    if (VehicleAIBase* ai = mMgr.GetVehicleAIByID(gameObjectID)) ai->ReactToHit();
}

bool VokAIForces::HasPlatoonAI(std::uint32_t company, std::uint32_t platoon) const {
    return mMgr.HasPlatoonAI(company, platoon);
}

bool VokAIForces::HasFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const {
    return mMgr.HasFireTeamAI(company, platoon, team);
}

void VokAIForces::ResetFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) {
    mMgr.ResetFireTeamAI(company, platoon, team);
}

// The platoon's order, if it has one, takes the fire team back in.
void VokAIForces::OnFireTeamRespawned(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) {
    PlatoonAI* parent = mMgr.GetPlatoonAI(static_cast<std::int32_t>(company), static_cast<std::int32_t>(platoon));
    FireTeamAI* respawned = parent ? parent->GetFireTeamAI(team) : nullptr;
    // Only the behaviour on top of the platoon's script is told; those waiting beneath it do not
    // hear of the respawn.
    Behavior* order = parent ? parent->TopBehavior() : nullptr;
    if (respawned && order) order->OnFireTeamRespawned(respawned);
}

// The soldier's fire team hears of its member's shots and throws; true when he has an AI.
bool VokAIForces::NotifyPlayerStartedShooting(std::uint32_t gameObjectID) {
    IHumanAI* ai = mMgr.GetHumanAIByID(gameObjectID);
    // The answer below depends on the soldier's AI alone, so a soldier without a fire team still
    // gives true although nobody was told.
    if (FireTeamAI* team = ai ? ai->GetFireTeam() : nullptr) team->OnMemberFiredWeapon(ai);
    return ai != nullptr;
}

bool VokAIForces::NotifyPlayerThrewItem(std::uint32_t gameObjectID) {
    IHumanAI* ai = mMgr.GetHumanAIByID(gameObjectID);
    if (FireTeamAI* team = ai ? ai->GetFireTeam() : nullptr) team->OnMemberThrewItem(ai);
    return ai != nullptr;
}

void VokAIForces::InitPathFinding() {
    // The manager has a path finder only if a factory for it stood when it was initialised, so
    // null is an ordinary case here and in the memory report.
    if (IPathFinder* finder = mMgr.GetPathFinder()) finder->AllocateBuffers();
}

void VokAIForces::LogPathFinderMemoryStats() const {
    if (const IPathFinder* finder = mMgr.GetPathFinder()) finder->PrintMemoryUse();
}

void VokAIForces::BuildVehiclePaths() { mMgr.BuildVehiclePaths(); }
