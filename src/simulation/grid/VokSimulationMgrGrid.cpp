// The simulation manager's collision grid over the collision scene's box.
#include "simulation/VokSimulationMgr.h"

#include "world/scene/SimScene.h"

void VokSimulationMgr::UpdateCollisionGrid() {
    const SimScene* scene = SimScene::Get();
    // Without a collision scene there is no box to index over, so the cells are emptied; otherwise
    // chains from an earlier rebuild would still be handed out.
    if (!scene) {
        mCollisionGrid.Clear();
        return;
    }
    mCollisionGrid.Rebuild(scene->GetBounds(), &mHead, &mTail);
}

bool VokSimulationMgr::GetCollisionGridCell(const KQVector3& position, std::uint32_t& x, std::uint32_t& y) const {
    const SimScene* scene = SimScene::Get();
    return scene && SimCollisionGrid::GetCell(scene->GetBounds(), position, x, y);
}
