// The path finder's route searches: an A* over the navigation mesh's polygons, from the
// crossing of one shared edge to the next, with the red and yellow zones' costs.
#include <cmath>
#include <vector>

#include "ai/AIParams.h"
#include "unitai/PathFinder.h"
#include "world/navmesh/NavMeshTypes.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace {

// One entry per polygon, indexed by polygon number. mCost includes the zone costs and steers the
// search; mLength is the plain distance along the same route, so the reported path length carries
// no penalties. mAt is the point where the route enters the polygon, mFrom the polygon it came
// from.
struct Node {
    float mCost = 0.0f;
    float mLength = 0.0f;
    KQVector3 mAt{0.0f, 0.0f, 0.0f};
    std::uint16_t mFrom = kInvalidArrayIndex16;
    bool mOpen = false;
    bool mClosed = false;
};

float Distance(const KQVector3& a, const KQVector3& b) { return (a - b).Length(); }

}  // namespace

// Sums what the two zones add for a step to this point, measured in x and y alone. A zone of kind
// 1 charges points outside its circle, any other kind points inside it. With radius 10 and kind 1,
// a point 12 from the centre pays and one exactly 10 away does not.
float PathFinder::ZoneCost(const KQVector3& point) const {
    static constexpr std::uint32_t kCosts[2] = {AIParams::aipPathingCostRedZone, AIParams::aipPathingCostYellowZone};
    float cost = 0.0f;
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
        const PathArea& zone = mZones[slot];
        // Negated so that a NaN radius is skipped along with zero and negative ones.
        if (!(zone.mRadius > 0.0f)) continue;
        const float dx = point.x - zone.mCenter.x;
        const float dy = point.y - zone.mCenter.y;
        const bool inside = dx * dx + dy * dy <= zone.mRadius * zone.mRadius;
        if (inside != (zone.mKind == 1)) cost += AIParam(kCosts[slot]);
    }
    return cost;
}

bool PathFinder::FindPath(const KQVector3& start, const KQVector3& end, float radius, Behavior* behavior,
                          const KQArray<DangerArea>* dangerAreas, bool notify) {
    (void)radius, (void)behavior, (void)dangerAreas, (void)notify;
    const SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    mPathLength = 0.0f;
    return mesh && FindPathOn(*mesh, start, end);
}

bool PathFinder::FindPathOn(const NavigationMesh& mesh, const KQVector3& start, const KQVector3& end) {
    mPathLength = 0.0f;
    mPath.RemoveAll();
    const std::uint16_t from = mesh.GetMeshIndex(start);
    const std::uint16_t to = mesh.GetMeshIndex(end);
    if (from == kInvalidArrayIndex16 || to == kInvalidArrayIndex16) return false;
    std::vector<Node> nodes(mesh.GetNumPolygons());
    mOpen.RemoveAll();
    nodes[from].mAt = start;
    nodes[from].mOpen = true;
    mOpen.Add(from);
    while (mOpen.Size() > 0) {
        // The open polygon of the least cost and estimate.
        std::uint32_t best = 0;
        float bestScore = 0.0f;
        for (std::uint32_t i = 0; i < mOpen.Size(); ++i) {
            const Node& n = nodes[mOpen[i]];
            const float score = n.mCost + Distance(n.mAt, end);
            if (i == 0 || score < bestScore) best = i, bestScore = score;
        }
        const std::uint16_t poly = mOpen[best];
        mOpen.RemoveAt(best);
        Node& here = nodes[poly];
        here.mOpen = false;
        here.mClosed = true;
        if (poly == to) {
            mPathLength = here.mLength + Distance(here.mAt, end);
            // Walks back from the goal and inserts at the front, so mPath runs from start to end
            // with both end polygons in it. The start is closed before any neighbour is looked at,
            // so it keeps its invalid mFrom, which ends the loop.
            for (std::uint16_t p = poly; p != kInvalidArrayIndex16; p = nodes[p].mFrom) mPath.InsertAt(0, p);
            return true;
        }
        for (std::uint16_t k = 0; k < mesh.GetNumPolygonEdges(poly); ++k) {
            const std::uint16_t edge = mesh.GetPolygonEdge(poly, k);
            if (!mesh.IsEdgePassable(edge)) continue;
            const std::uint16_t next = mesh.GetOtherPolygon(edge, poly);
            if (next == kInvalidArrayIndex16 || next >= nodes.size() || nodes[next].mClosed) continue;
            KQVector3 a, b;
            bool passable = false, clamber = false;
            if (!mesh.GetEdge(edge, a, b, passable, clamber)) continue;
            const KQVector3 crossing = (a + b) * 0.5f;
            const float step = Distance(here.mAt, crossing);
            const float cost = here.mCost + step + ZoneCost(crossing);
            Node& there = nodes[next];
            // An open polygon is entered anew only by a strictly cheaper crossing: cost 10, a step
            // of 4 and a zone cost of 5 give 19, which replaces 20 but not 19.
            if (there.mOpen && cost >= there.mCost) continue;
            there.mCost = cost;
            there.mLength = here.mLength + step;
            there.mAt = crossing;
            there.mFrom = poly;
            if (!there.mOpen) {
                there.mOpen = true;
                mOpen.Add(next);
            }
        }
    }
    return false;
}
