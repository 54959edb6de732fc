// Reads arbitrary bytes as a mission's vehicle grid file and builds the vehicles' path
// networks from it as a mission load does, then routes between every pair of each network's
// nodes and finds the nearest points of a few places. Nothing may crash or hang, and every
// route the table gives must reach its end within the network's node count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "ai/VehiclePath.h"
#include "ai/VokAIMgr.h"
#include "data/map/VehicleGridFileReader.h"
#include "simulation/mission/VehiclePathList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    VehicleGridFileReader grid;
    if (!grid.LoadFromStream(in)) return 0;
    VehiclePathList list;
    list.Build(grid);
    static VokAIMgr* mgr = VokAIMgr::Create();
    mgr->SetPathList(&list);
    mgr->BuildVehiclePaths();
    for (std::uint32_t p = 0; p < mgr->GetNumVehiclePaths(); ++p) {
        const VehiclePath* path = mgr->GetVehiclePath(static_cast<std::int32_t>(p));
        const std::uint32_t n = path->GetNumPoints();
        for (std::uint32_t from = 0; from < n; ++from)
            for (std::uint32_t to = 0; to < n; ++to) {
                const VehiclePathNode* at = path->GetPoint(from);
                for (std::uint32_t steps = 0; at && at != path->GetPoint(to); ++steps) {
                    if (steps > n) std::abort();
                    at = path->GetNextNode(at, path->GetPoint(to));
                }
            }
        VehiclePathNode* a = nullptr;
        VehiclePathNode* b = nullptr;
        KQVector3 point;
        for (const KQVector3& place : {KQVector3(0, 0, 0), KQVector3(1e6f, -1e6f, 3)})
            for (const bool all : {false, true}) path->FindNearestPoint(place, a, b, point, all);
    }
    mgr->SetPathList(nullptr);
    mgr->BuildVehiclePaths();
    return 0;
}
