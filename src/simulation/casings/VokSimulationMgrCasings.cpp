// The simulation manager's shell casings, fake projectiles and train cars, on the collision
// scene's physics world.
#include "scene/portal/PortalRenderer.h"
#include "simulation/VokSimulationMgr.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

SimScenePhysics* ScenePhysics() {
    SimScene* scene = SimScene::Get();
    return scene ? scene->GetPhysics() : nullptr;
}

}  // namespace

void VokSimulationMgr::CreateShellCasings() {
    const SimScene* scene = SimScene::Get();
    const KQSimRoom* outdoors = scene ? scene->GetOutdoorRoom() : nullptr;
    mShellCasings.Create(ScenePhysics(), PortalRenderer::Get(), outdoors ? outdoors->GetSceneRoom() : nullptr);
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
    if (!controller || !controller->GetItem(slot)) return false;
    return controller->IsThrownItemAt(slot);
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
    for (TrainCar* car : mTrainCars) delete car;
    mTrainCars.RemoveAll();
}
