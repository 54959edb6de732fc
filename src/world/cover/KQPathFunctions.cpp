/*
 * Answers walking questions by asking the navigation mesh which polygon holds a point and which
 * edges a straight segment crosses. The overloads without a mesh fetch the current scene's one and
 * hand over to those that take a mesh, so the rules live in the latter. With no scene or no mesh
 * the answer is false. The crossing tests use x and y alone.
 */
#include "world/cover/KQPathFunctions.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQGeometry2.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace {

NavigationMesh* SceneMesh() {
    SimScene* scene = SimScene::Get();
    return scene ? scene->GetNavigationMesh() : nullptr;
}

KQVector2 Plan(const KQVector3& v) { return KQVector2(v.x, v.y); }

}  // namespace

namespace KQPathFunctions {

bool IsOnSamePolygon(const KQVector3& a, const KQVector3& b) {
    const NavigationMesh* mesh = SceneMesh();
    return mesh && IsOnSamePolygon(*mesh, a, b);
}

bool IsOnSamePolygon(const NavigationMesh& mesh, const KQVector3& a, const KQVector3& b) {
    const std::uint16_t polyA = mesh.GetMeshIndex(a);
    const std::uint16_t polyB = mesh.GetMeshIndex(b);
    // Two points off the mesh both give the invalid index and would compare equal, so that index
    // is ruled out first.
    return polyA != kInvalidArrayIndex16 && polyB != kInvalidArrayIndex16 && polyA == polyB;
}

bool IsStraightLineWalkable(const KQVector3& from, const KQVector3& to, bool* needsClamber) {
    // Cleared here as well, because without a mesh the call below is not reached.
    if (needsClamber) *needsClamber = false;
    const NavigationMesh* mesh = SceneMesh();
    return mesh && IsStraightLineWalkable(*mesh, from, to, needsClamber);
}

bool IsStraightLineWalkable(const NavigationMesh& mesh, const KQVector3& from, const KQVector3& to,
                            bool* needsClamber) {
    if (needsClamber) *needsClamber = false;
    const std::uint16_t start = mesh.GetMeshIndex(from);
    const std::uint16_t end = mesh.GetMeshIndex(to);
    if (start == kInvalidArrayIndex16 || end == kInvalidArrayIndex16) return false;
    const KQVector2 a = Plan(from), b = Plan(to);
    std::uint16_t current = start;
    std::uint16_t entry = kInvalidArrayIndex16;
    // Each step enters a new polygon; a segment through a vertex that several polygons
    // share could otherwise pass between them for ever.
    for (std::uint32_t steps = 0; current != end; ++steps) {
        if (steps >= mesh.GetNumPolygons()) return false;
        std::uint16_t crossed = kInvalidArrayIndex16;
        bool passable = false, clamber = false;
        const std::uint16_t edges = mesh.GetNumPolygonEdges(current);
        for (std::uint16_t k = 0; k < edges; ++k) {
            const std::uint16_t edge = mesh.GetPolygonEdge(current, k);
            // The segment also meets the edge it came in by; without this skip the walk could step
            // straight back. In the first polygon entry is invalid, so no edge is skipped.
            if (edge == entry) continue;
            KQVector2 p, q;
            if (!mesh.GetEdge2D(edge, p, q, passable, clamber)) continue;
            const int result = KQGeometry2::SegmentsIntersect(a, b, p, q);
            if (result == KQGeometry2::kSegments_Cross || result == KQGeometry2::kSegments_Collinear) {
                crossed = edge;
                break;
            }
        }
        // passable belongs to the last edge read, so it counts only when crossed shows that the
        // loop stopped there.
        if (crossed == kInvalidArrayIndex16 || !passable) return false;
        const std::uint16_t next = mesh.GetOtherPolygon(crossed, current);
        if (next == kInvalidArrayIndex16) return false;
        // Set as the walk goes, so it can be true even when a later edge makes the walk fail.
        if (clamber && needsClamber) *needsClamber = true;
        entry = crossed;
        current = next;
    }
    return true;
}

bool PushClearOfWalls(KQVector3& position) {
    NavigationMesh* mesh = SceneMesh();
    if (!KQVERIFY_TEXT(mesh, "navMeshObj")) return false;
    return PushClearOfWalls(*mesh, position);
}

bool PushClearOfWalls(NavigationMesh& mesh, KQVector3& position) {
    KQVector3 corrected = position;
    if (!mesh.StaticCollision2D(position, corrected, kProbeRadius, false, kUprightStanceType, true, true, false,
                                false)) {
        return true;
    }
    // A contact that offers no other place is a failure, and the caller's point stays as it was.
    if (!(corrected != position)) return false;
    position = corrected;
    return true;
}

}  // namespace KQPathFunctions
