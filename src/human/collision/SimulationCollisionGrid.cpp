/*
 * Forwards each query to the simulation manager or the controller itself and keeps no state,
 * answering false or null when there is nothing to ask. Current picks the grid that the soldier's
 * collision reads.
 */
#include "human/collision/SimulationCollisionGrid.h"

#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"

bool SimulationCollisionGrid::GetCell(const KQVector3& point, std::uint32_t& x, std::uint32_t& y) const {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    return sim && sim->GetCollisionGridCell(point, x, y);
}

VokSimController* SimulationCollisionGrid::GetHead(std::uint32_t x, std::uint32_t y) const {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    return sim ? sim->GetCollisionGridHead(x, y) : nullptr;
}

VokSimController* SimulationCollisionGrid::GetNextInCell(const VokSimController* controller) const {
    return controller ? controller->GetNextInCell() : nullptr;
}

const ISoldierCollisionGrid* SimulationCollisionGrid::Current() {
    // An installed grid wins even while a simulation manager exists.
    if (const ISoldierCollisionGrid* installed = ISoldierCollisionGrid::Get()) return installed;
    if (!VokSimulationMgr::Get()) return nullptr;
    // Made on first use and shared by all callers, who must not delete it.
    static const SimulationCollisionGrid simulation;
    return &simulation;
}
