// PathFinder: the individual AI's path search over the navigation mesh, as far as the AI
// manager holds it: made when the manager initialises, its search buffers let go at each new
// mission, destroyed with the manager. The squad orders' route searches are in
// PathFinderRoutes.cpp; the soldiers' movement brings the rest.
#pragma once

#include <cstdint>

#include "ai/IPathFinder.h"
#include "ai/PathArea.h"
#include "core/containers/KQArray.h"

class NavigationMesh;

class PathFinder : public IPathFinder {
public:
    void FreeBuffers() override;

    // ---- route searches (PathFinderRoutes.cpp)
    void SetRedZone(const PathArea& area) override { mZones[0] = area; }
    void SetYellowZone(const PathArea& area) override { mZones[1] = area; }
    void ClearZones() override {
        mZones[0].ClearRadius();
        mZones[1].ClearRadius();
    }
    // Over the scene's mesh: the polygons' shared passable edges, each step costing its
    // length plus the zones' costs where a crossing lies on the wrong side of a zone.
    bool FindPath(const KQVector3& start, const KQVector3& end, float radius, Behavior* behavior,
                  const KQArray<DangerArea>* dangerAreas, bool notify) override;
    float GetPathLength() const override { return mPathLength; }
    // The same over a given mesh (the scene's, or a test's).
    bool FindPathOn(const NavigationMesh& mesh, const KQVector3& start, const KQVector3& end);

private:
    float ZoneCost(const KQVector3& point) const;

    KQArray<std::uint16_t> mOpen{64};
    KQArray<std::uint16_t> mPath{64};
    PathArea mZones[2];
    float mPathLength = 0.0f;
};
