// The simulation manager's shell casings, fake projectiles and train cars, on the collision
// scene's physics world.
#include "core/debug/KQAssert.h"
#include "data/equipment/ProjectileFile.h"
#include "render/KQRenderer.h"
#include "scene/portal/PortalRenderer.h"
#include "sim/objects/IInventoryItem.h"
#include "simulation/VokSimulationMgr.h"
#include "state/IVokDataMgr.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

// The memory block the casings' model is counted in: the weapons' items'.
constexpr std::uint32_t kCasingModelBlock = 3;

SimScenePhysics* ScenePhysics() {
    SimScene* scene = SimScene::Get();
    return scene ? scene->GetPhysics() : nullptr;
}

}  // namespace

void VokSimulationMgr::CreateShellCasings() {
    if (mShellCasings.IsCreated()) return;
    const SimScene* scene = SimScene::Get();
    const KQSimRoom* outdoors = scene ? scene->GetOutdoorRoom() : nullptr;
    // The model once for the rifle casings and once for the pistol's; each casing's node
    // takes its own reference, and these two go back once the casings hold theirs.
    KQRenderer* renderer = KQRenderer::Get();
    IKQModel* model = renderer ? renderer->GetModel(SimShellCasings::kCasingModel, kCasingModelBlock) : nullptr;
    IKQModel* pistolModel = renderer ? renderer->GetModel(SimShellCasings::kCasingModel, kCasingModelBlock) : nullptr;
    KQASSERT(!renderer || (model && pistolModel));
    mShellCasings.Create(ScenePhysics(), PortalRenderer::Get(), outdoors ? outdoors->GetSceneRoom() : nullptr, model,
                         pistolModel);
    if (renderer) {
        if (model) renderer->ReleaseModel(model);
        if (pistolModel) renderer->ReleaseModel(pistolModel);
    }
}

void VokSimulationMgr::ReleaseShellCasings() {
    mShellCasings.Release(ScenePhysics(), PortalRenderer::Get());
    mFakeProjectiles.Clear(ScenePhysics());
}

void VokSimulationMgr::CreateFakeProjectile(const KQVector3& start, const KQVector3& velocity, std::uint32_t key) {
    mFakeProjectiles.Create(ScenePhysics(), start, velocity, key);
}

void VokSimulationMgr::UpdateFakeProjectiles() { mFakeProjectiles.Update(ScenePhysics()); }

bool VokSimulationMgr::CanFakeThrow(const VokSimController* controller, std::int32_t slot) const {
    const auto* item = controller ? dynamic_cast<const IInventoryItem*>(controller->GetItem(slot)) : nullptr;
    if (!item) return false;
    if (!item->IsFirearm()) return item->IsThrownItem();
    // A launcher: its projectile flies as a thrown one does when it is ballistic (type 0).
    const std::uint16_t id = item->GetDataIndex();
    IVokDataMgr* data = IVokDataMgr::Get();
    const ProjectileFile* projectile = data && id < data->GetNumProjectiles() ? data->GetProjectile(id) : nullptr;
    return projectile && projectile->GetType() == kProjectileType_Ballistic;
}

void VokSimulationMgr::UpdateTrainCars() {
    for (TrainCar* car : mTrainCars) car->Update();
}

VokSimulationMgr::TrainCar* VokSimulationMgr::FindTrainCarAhead(const TrainCar* car) const {
    for (std::uint32_t i = 1; i < mTrainCars.Size(); ++i)
        if (mTrainCars[i] == car) return mTrainCars[i - 1];
    return nullptr;
}

void VokSimulationMgr::DeleteTrainCars() {
    for (std::uint32_t i = mTrainCars.Size(); i-- > 0;) delete mTrainCars[i];
    mTrainCars.RemoveAll();
}
