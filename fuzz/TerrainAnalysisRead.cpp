// Reads arbitrary bytes as the terrain grid's body of a collision cache. A body that reads has
// its keys inside the grid, in order, with finite points, and answers its searches; any other
// leaves the grid empty. Nothing may read out of bounds, hang or raise a fatal error.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "unitai/TerrainAnalysis.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    TerrainAnalysis grid;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (grid.Load(in)) {
        std::int32_t previous = -1;
        const auto& areas = grid.GetStagingAreas();
        for (auto it = areas.Begin(); it != areas.End(); ++it) {
            const std::uint16_t key = it.GetKey();
            if (key >= grid.GetCellCount() || key <= previous || !std::isfinite(it.GetValue().mPoint.x)) std::abort();
            previous = key;
            for (std::uint32_t d = 0; d < 8; ++d) grid.GetNeighbourKey(d, key);
        }
        const KQVector3 centre(grid.GetOriginX() + 30.0f, grid.GetOriginY() + 30.0f, 0.0f);
        grid.FindNearestStagingArea(centre);
        KQVector3 beyond;
        grid.FindStagingAreaBeyond(centre, 10.0f, beyond);
        TerrainAnalysis::StagingArea area;
        grid.FindStagingAreaXPosYPos(centre.x, centre.y, area);
        grid.FindStagingAreaXPosYNeg(centre.x, centre.y, area);
        grid.FindStagingAreaXNegYNeg(centre.x, centre.y, area);
        grid.FindStagingAreaXNegYPos(centre.x, centre.y, area);
    } else if (grid.GetStagingAreaCount() != 0 || grid.GetCellCount() != 0) {
        std::abort();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
