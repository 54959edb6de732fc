/*
 * Answers the barrage code's questions about the running game by passing them on to the scene,
 * simulation, rules, data, state and clock managers. The class adds no data of its own: the
 * managers are looked up again in each call, so none is held past its lifetime. When a manager is
 * missing, the call falls back to false, null or zero, or does nothing.
 */
#include "simulation/SimBarrageWorld.h"

#include "core/math/KQLine3.h"
#include "data/equipment/ProjectileFile.h"
#include "frame/clock/KQClockMgr.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/IVokSimController.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/controller/VokSimController.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "data/mission/SetupObjectEntry.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

// What the ground search of a round stops on: the ground of the map and its objects.
constexpr std::uint32_t kGroundMask = 0x25F81;

}  // namespace

SimBarrageWorld& SimBarrageWorld::Instance() {
    static SimBarrageWorld sWorld;
    return sWorld;
}

const ExplosionData* SimBarrageWorld::FindProjectileExplosion(const char* fileName) {
    IVokDataMgr* data = IVokDataMgr::Get();
    const ProjectileFile* projectile = data ? data->GetProjectileByName(KQString(fileName)) : nullptr;
    return projectile ? &projectile->GetExplosionData() : nullptr;
}

bool SimBarrageWorld::CastGroundRay(const KQVector3& from, float length, float& height, std::int32_t& property) {
    const SimScene* scene = SimScene::Get();
    SimCastRayResult hit;
    // The ray points straight down, and the result is the hit's world z, not the distance fallen:
    // from z 50 over ground at z 12 the height is 12, not 38, and length must reach that far. On a
    // miss, height and property keep the caller's values.
    if (!scene || !scene->CastRay(KQLine3(from, KQVector3(0.0f, 0.0f, -1.0f)), hit, length, nullptr, kGroundMask, false))
        return false;
    height = hit.mPoint.z;
    property = hit.mSurfaceProperty;
    return true;
}

bool SimBarrageWorld::PlaceOnGround(KQVector3& point) {
    const SimScene* scene = SimScene::Get();
    return scene && scene->PlaceOnGround(point, 0.0f, point.z);
}

bool SimBarrageWorld::FindSoldier(std::int32_t id, KQVector3& position, bool& alive) {
    // Negative ids are refused before the conversion to unsigned, which would turn -1 into
    // 0xFFFFFFFF. A dead soldier still counts as found: the result is true and alive is false.
    const VokSimController* soldier = id >= 0 ? sim_lookup::GetSimHuman(static_cast<std::uint32_t>(id)) : nullptr;
    if (!soldier) return false;
    position = soldier->GetWorldPosition();
    alive = !soldier->IsDead();
    return true;
}

bool SimBarrageWorld::FindLocalPlayerSoldier(KQVector3& position) {
    const VokSimController* soldier = sim_lookup::GetLocalPlayerSimHuman(0);
    if (!soldier) return false;
    position = soldier->GetWorldPosition();
    return true;
}

bool SimBarrageWorld::IsTeamGameMode() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->InMultiplayerMode();
}

bool SimBarrageWorld::HasDetectableEnemy() {
    IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    const VokRulesMgr* rules = VokRulesMgr::Get();
    // A missing simulation manager also leaves head null, so the one test of head below covers the
    // use of sim after it.
    IVokSimController* head = sim ? sim->GetControllerListHead() : nullptr;
    if (!head || !rules) return false;
    const IVokSimController* end = sim->GetControllerListEnd();
    for (IVokSimController* c = head->GetNextController(); c && c != end; c = c->GetNextController()) {
        const VokSimController* object = c->GetVokSimController();
        if (!object || !object->IsActive() || object->IsDead() || !object->IsDetectable()) continue;
        const std::int32_t company = object->GetCompanyID();
        // An object without a company (a negative id) must not reach the unsigned lookup; it gets
        // no record and is passed over. The first enemy found ends the walk.
        const Company* record = company >= 0 ? rules->GetCompany(static_cast<std::uint32_t>(company)) : nullptr;
        if (record && record->GetAllegiance() == kAllegiance_Enemy) return true;
    }
    return false;
}

float SimBarrageWorld::GetTime() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

// The point plays no part: each impact is given the outdoor room's id, or 0 without a scene or an
// outdoor room.
std::uint16_t SimBarrageWorld::GetImpactRoom(const KQVector3&) {
    const SimScene* scene = SimScene::Get();
    const KQSimRoom* outdoors = scene ? scene->GetOutdoorRoom() : nullptr;
    return outdoors ? static_cast<std::uint16_t>(outdoors->GetID()) : 0;
}

void SimBarrageWorld::ApplyExplosionAt(const ExplosionData& explosion, const KQVector3& point, std::uint16_t roomID) {
    if (IVokSimulationMgr* sim = IVokSimulationMgr::Get()) sim->ApplyExplosionAt(&explosion, point.x, point.y, point.z, roomID);
}
