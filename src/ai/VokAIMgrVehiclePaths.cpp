// The AI manager's vehicle path networks: one VehiclePath per path of the mission's vehicle
// grid list, its nodes in the path's point order, each point's links as neighbours, and the
// route tables built once every link is known.
#include <new>

#include "ai/VehiclePath.h"
#include "ai/VokAIMgr.h"
#include "core/debug/KQDebugger.h"
#include "simulation/mission/VehiclePathList.h"

VehiclePath* VokAIMgr::NewVehiclePath() {
    auto* path = new VehiclePath();
    path->SetIndex(static_cast<std::int32_t>(mVehiclePaths.Size()));
    mVehiclePaths.Add(path);
    return path;
}

void VokAIMgr::ClearVehiclePaths() {
    for (VehiclePath* path : mVehiclePaths) delete path;
    mVehiclePaths.Clear();
}

VehiclePath* VokAIMgr::GetVehiclePath(std::int32_t index) const {
    if (index < 0 || static_cast<std::uint32_t>(index) >= mVehiclePaths.Size()) return nullptr;
    return mVehiclePaths.Get(static_cast<std::uint32_t>(index));
}

void VokAIMgr::BuildVehiclePaths() {
    // A new mission's grid replaces the last one's networks whole.
    ClearVehiclePaths();
    const VehiclePathList* list = GetPathList();
    if (!list || list->GetNumPoints() == 0) return;
    // The node each point of the list became (null for a point left out), for the links.
    const std::uint32_t points = list->GetNumPoints();
    VehiclePathNode** made = new (std::nothrow) VehiclePathNode*[points];
    if (!made) return;
    for (std::uint32_t i = 0; i < points; ++i) made[i] = nullptr;
    for (std::uint32_t p = 0; p < list->GetNumPaths(); ++p) {
        VehiclePath* path = NewVehiclePath();
        const VehiclePathList::Path& grid = list->GetPath(p);
        for (std::uint32_t n = 0; n < grid.mPoints.Size(); ++n) {
            const std::uint32_t at = grid.mPoints.Get(n);
            if (at >= points) continue;
            const VehiclePathList::Point& point = list->GetPoint(at);
            made[at] = path->AddNode(new VehiclePathNode(point.mPosition, static_cast<std::int32_t>(p), point.mSpeed));
        }
    }
    for (std::uint32_t i = 0; i < points; ++i) {
        if (!made[i]) continue;
        const KQArray<std::uint32_t>& links = list->GetPoint(i).mLinks;
        for (std::uint32_t l = 0; l < links.Size(); ++l)
            if (links.Get(l) < points) made[i]->AddLink(made[links.Get(l)]);
    }
    delete[] made;
    for (VehiclePath* path : mVehiclePaths) path->BuildRouteTable();
}
