/*
 * Turns object ids into the simulation's own controller class. GetVokSimController does the basic
 * lookup, and the soldier, vehicle and rigid-body versions add a test of kind to it. The other two
 * first obtain an id, from the state manager or from a search of the force, and then use those
 * same lookups. Nothing is remembered between calls.
 */
#include "simulation/SimObjectLookups.h"

#include "sim/IVokObjectMgr.h"
#include "sim/objects/IVokSimController.h"
#include "simulation/controller/VokSimController.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"

namespace sim_lookup {

namespace {

constexpr std::uint32_t kAll = 255;
constexpr float kFarAway = 3.40282e+38f;

}  // namespace

VokSimController* GetVokSimController(std::uint32_t id) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    IVokSimController* controller = objects ? objects->GetVokSimController(id) : nullptr;
    // The registry hands out an interface, and the object itself is asked for the concrete class,
    // so either step may end in null.
    return controller ? controller->GetVokSimController() : nullptr;
}

VokSimController* GetSimHuman(std::uint32_t id) {
    VokSimController* controller = GetVokSimController(id);
    return controller && controller->IsSimHuman() ? controller : nullptr;
}

VokSimController* GetSimVehicle(std::uint32_t id) {
    VokSimController* controller = GetVokSimController(id);
    return controller && controller->IsSimVehicle() ? controller : nullptr;
}

VokSimController* GetSimRigidBody(std::uint32_t id) {
    VokSimController* controller = GetVokSimController(id);
    return controller && controller->IsSimRigidBody() ? controller : nullptr;
}

VokSimController* GetLocalPlayerSimHuman(std::uint32_t controller) {
    const IVokStateMgr* state = IVokStateMgr::Get();
    // The controller index is checked before the state manager is asked, so an index beyond the
    // views never reaches it.
    return state && controller < kMaxSplitScreenViews ? GetSimHuman(state->GetAvatarID(controller)) : nullptr;
}

const VokSimController* GetNearestOrganizationMember(const KQVector3& point, std::uint32_t unitID,
                                                     bool includeVehicles) {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    if (!rules) return nullptr;
    // 0x0102FF00 gives company 1, platoon 2 and team 255, which searches the whole second-index
    // platoon. The lowest byte is ignored.
    const std::uint32_t company = unitID >> 24 & 0xFF;
    const std::uint32_t platoon = unitID >> 16 & 0xFF;
    const std::uint32_t team = unitID >> 8 & 0xFF;
    // Unit ids come with orders and scripts: one beyond the force is no unit.
    if (company >= rules->GetNumberOfCompanies()) return nullptr;
    const Company* pCompany = rules->GetCompany(company);
    if (!pCompany) return nullptr;
    std::int32_t nearest = kForceNoObject;
    float best = kFarAway;
    // This is tested before the team, so with platoon 255 the team byte has no effect. The company
    // has no such value for all and must be a real index.
    if (platoon == kAll) {
        nearest = pCompany->FindNearestActive(point, includeVehicles);
    } else if (const Platoon* pPlatoon = pCompany->GetPlatoon(platoon); !pPlatoon) {
        return nullptr;
    } else if (team == kAll) {
        nearest = pPlatoon->FindNearestActiveMember(point, best);
    } else if (const FireTeam* pTeam = pPlatoon->GetFireTeam(team)) {
        nearest = pTeam->FindNearestActiveMember(point, best);
    }
    // A missing fire team leaves nearest at kForceNoObject and ends here as null, like a search
    // that finds nobody.
    return nearest == kForceNoObject ? nullptr : GetVokSimController(static_cast<std::uint32_t>(nearest));
}

}  // namespace sim_lookup
