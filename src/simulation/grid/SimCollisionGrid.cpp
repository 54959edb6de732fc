/*
 * Sorts vehicles and soldiers that take part in collision into a square grid over a box. Rebuild
 * empties the cells, walks the controller list and chains each accepted controller into the cell
 * GetCell finds for it. The chains run through the controllers themselves, so the grid must be
 * rebuilt after they move and before one is destroyed.
 */
#include "simulation/grid/SimCollisionGrid.h"

#include <algorithm>

#include "core/debug/KQAssert.h"
#include "simulation/controller/VokSimController.h"

void SimCollisionGrid::Clear() { std::fill(std::begin(mCells), std::end(mCells), nullptr); }

bool SimCollisionGrid::GetCell(const KQBoundbox& box, const KQVector3& point, std::uint32_t& x, std::uint32_t& y) {
    const KQVector3& min = box.GetMin();
    const KQVector3& max = box.GetMax();
    // The box holds the point, bounds included (NaN fails every comparison).
    if (!(point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y && point.z >= min.z &&
          point.z <= max.z)) {
        return false;
    }
    const float cellX = std::max((max.x - min.x) / kCollisionGridWidth, kMinCellSize);
    const float cellY = std::max((max.y - min.y) / kCollisionGridWidth, kMinCellSize);
    const float fx = (point.x - min.x) / cellX;
    const float fy = (point.y - min.y) / cellY;
    // A point on the upper edge can give exactly the grid width; refusing it keeps the cell index
    // inside mCells.
    if (!(fx < kCollisionGridWidth) || !(fy < kCollisionGridWidth)) return false;
    x = static_cast<std::uint32_t>(fx);
    y = static_cast<std::uint32_t>(fy);
    return true;
}

void SimCollisionGrid::Rebuild(const KQBoundbox& box, const VokSimController* head, const VokSimController* tail) {
    Clear();
    if (!head) return;
    for (VokSimController* c = head->GetNext(); c && c != tail; c = c->GetNext()) {
        if (c->IsDisabled() || c->GetStateValue() == VokSimController::kStateValue_OutOfPlay) continue;
        const bool vehicle = c->IsSimVehicle();
        if (!vehicle && !(c->IsSimHuman() && c->IsCollisionFlagSet())) continue;
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        if (!GetCell(box, c->GetWorldPosition(), x, y)) continue;
        VokSimController*& cell = mCells[x * kCollisionGridWidth + y];
        // The old first entry must be linked before the cell is overwritten, or the rest of the
        // chain is lost.
        c->SetNextInCell(cell);
        cell = c;
    }
}
