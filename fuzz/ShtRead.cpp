// Reads arbitrary bytes as a map's collision cache (".sht"), for a map that owns every
// resource identifier the bytes name, so that the sections are reached. A cache that reads
// holds only what the checks let through (every index names a vertex of its chunk, shape
// groups and surfaces in range) and answers rays, floors and cover searches; any other is
// refused. The AI's terrain grid is installed, so that the cache's terrain body reaches its
// reader: a grid that reads has its keys inside the grid and answers its searches. Nothing
// may read out of bounds, hang or raise a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/math/KQFastMath.h"
#include "unitai/TerrainAnalysis.h"
#include "world/cover/CoverPointMgr.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/KQSimMAPLoader.h"
#include "world/scene/SimScene.h"

namespace {

class AnyMap : public IKQSimMapSource {
public:
    std::uint32_t GetCollisionChunkCount() const override { return 0; }
    const KQMapCollisionChunk& GetCollisionChunk(std::uint32_t) const override { return mNone; }
    KQTransform GetCollisionChunkTransform(std::uint32_t) const override { return KQTransform(); }
    const KQSimPlanningChunk* GetPlanningChunk() const override { return nullptr; }
    bool HasResourceGuid(const KQMapGuid&) const override { return true; }

private:
    KQMapCollisionChunk mNone;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQFastMath::BuildTables();
    tavrin::fuzz::FatalErrorCount() = 0;
    TerrainAnalysis::Install();
    {
        const AnyMap map;
        KQSimMAPLoader loader(map);
        SimScene scene;
        SimScene* previous = SimScene::Install(&scene);
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        if (scene.ReadSHT(loader, in)) {
            for (std::uint32_t c = 0; c < scene.GetNumCollisionChunks(); ++c) {
                const KQCollisionChunk& chunk = scene.GetCollisionChunk(c);
                for (std::uint32_t g = 0; g < chunk.GetNumGroups(); ++g) {
                    const KQCollisionGroup& group = chunk.GetGroup(g);
                    if (group.wallProperties >= 128 || group.surfacePropertyId < 0 || group.surfacePropertyId > 107) {
                        std::abort();
                    }
                    for (std::uint32_t i = 0; i < SimScene::TriangleIndexCount(group); ++i) {
                        if (group.GetIndex(i) >= chunk.GetNumVertices()) std::abort();
                    }
                }
            }
            const KQBoundbox& box = scene.GetBounds();
            const KQVector3 centre = (box.GetMin() + box.GetMax()) * 0.5f;
            float height = 0.0f;
            scene.FindHeight(centre, &height, true);
            SimCastRayResult hit;
            scene.CastRay(KQLine3(centre, KQVector3(1, 0, 0)), hit, 50.0f, nullptr, 0, true);
            CoverPoint* cover = nullptr;
            scene.GetCoverPointMgr()->FindNearestCoverPoint(centre, &box.GetMin(), 30.0f, &cover, true);
            scene.GetNavigationMesh()->GetMeshIndex(centre);
            const TerrainAnalysis& grid = TerrainAnalysis::Get();
            const auto& areas = grid.GetStagingAreas();
            for (auto it = areas.Begin(); it != areas.End(); ++it) {
                if (it.GetKey() >= grid.GetCellCount()) std::abort();
                for (std::uint32_t d = 0; d < 8; ++d) grid.GetNeighbourKey(d, it.GetKey());
            }
            grid.FindNearestStagingArea(centre);
            TerrainAnalysis::StagingArea area;
            grid.FindStagingAreaXNegYNeg(centre.x, centre.y, area);
            grid.FindStagingAreaXPosYPos(centre.x, centre.y, area);
        }
        SimScene::Install(previous);
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
