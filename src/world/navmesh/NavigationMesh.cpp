// The navigation mesh's queries: point location through the grid, regions, edges, the
// box walk, stances, cylinders on a segment, sections, cover masks and the memory report.
#include "world/navmesh/NavigationMesh.h"

#include <cfloat>
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQGeometry2.h"
#include "frame/perf/IKQPerfLabels.h"
#include "world/navmesh/NavMeshArrays.h"

namespace {
// The mesh the console command works on, or null; it is not owned. The destructor clears it if it
// names the dying mesh, so that the command cannot reach a destroyed one.
NavigationMesh* gCommandMesh = nullptr;

bool ValidStance(int stance) { return stance >= 0 && stance < kNumCollisionCylinderTypes; }
}  // namespace

NavigationMesh::NavigationMesh() = default;

NavigationMesh::~NavigationMesh() {
    if (gCommandMesh == this) gCommandMesh = nullptr;
}

void NavigationMesh::SetCommandMesh(NavigationMesh* mesh) { gCommandMesh = mesh; }
NavigationMesh* NavigationMesh::GetCommandMesh() { return gCommandMesh; }

// Numbers cells row by row from the grid's lower corner: with the corner at (0, 0) and 10 cells
// across, (7, 4) falls in column 2 and row 1, cell 12. Unlike CellOf in the query index, this
// refuses a point beyond the grid instead of holding it to the border. The negated comparisons
// refuse NaN as well.
std::uint16_t NavigationMesh::GetCellIndex(const KQVector3& point) const {
    if (!(point.x >= mGridMinX) || !(point.y >= mGridMinY)) return kInvalidArrayIndex16;
    const float fx = (point.x - mGridMinX) / kNavMeshCellSize;
    const float fy = (point.y - mGridMinY) / kNavMeshCellSize;
    // Beyond the grid (or beyond 16 bits) is outside.
    if (fx >= static_cast<float>(mGridNumAcross) || fy >= static_cast<float>(mGridNumDown)) return kInvalidArrayIndex16;
    const std::uint32_t cx = static_cast<std::uint32_t>(fx);
    const std::uint32_t cy = static_cast<std::uint32_t>(fy);
    if (cx >= mGridNumAcross || cy >= mGridNumDown) return kInvalidArrayIndex16;
    const std::uint32_t cell = cx + cy * mGridNumAcross;
    if (cell >= mCellStart.Size()) return kInvalidArrayIndex16;
    return static_cast<std::uint16_t>(cell);
}

// Gives in heightFromPolygon the polygon's z less the point's, written only on true. Containment
// is decided in the ground plane, so the polygon may lie at any height above or below the point;
// callers choose between floors by the height.
bool NavigationMesh::IsPointInPolygon(const KQVector3& point, std::uint16_t poly, float& heightFromPolygon) const {
    if (!ValidPolygon(poly)) return false;
    const NavMeshPolygon& polygon = mPolygons[poly];
    if (polygon.mMin.x > point.x || polygon.mMin.y > point.y || point.x > polygon.mMax.x || point.y > polygon.mMax.y) {
        return false;
    }
    const std::uint16_t n = polygon.mVertexIndices.Size();
    if (n < 3) return false;
    const KQVector3 t = point - mVertices[polygon.mVertexIndices[0]];
    std::uint16_t buffer[kMaxGatheredSlots];
    const std::uint16_t* slots = buffer;
    std::uint16_t count = 0;
    const KQVector2 at(point.x, point.y);
    // Fan slots start at 1, hence the lower limit. An answer from the index is final even with no
    // slot in it; a refusal falls through to the walk of the whole fan. Both ways take the
    // triangles in rising order, so they settle on the same one where two overlap by the
    // tolerance.
    if (IsIndexed(poly) && GatherSlots(mFanByCell, poly, at, at, 1, buffer, slots, count)) {
        for (std::uint16_t k = 0; k < count; ++k) {
            if (InFanTriangle(polygon, slots[k], t, heightFromPolygon)) return true;
        }
        return false;
    }
    for (std::uint16_t i = 1; i + 1 < n; ++i) {
        if (InFanTriangle(polygon, i, t, heightFromPolygon)) return true;
    }
    return false;
}

// Finds the polygon at the point's place in the ground plane, taking the nearest in height where
// floors overlap. For floors at 0 and 4 and a point at z = 3 the heights are -3 and 1, so the
// upper floor wins and heightAbove, the point's z less the polygon's, is -1. Without a polygon it
// is -FLT_MAX.
std::uint16_t NavigationMesh::GetMeshIndex(const KQVector3& point, float* heightAbove) const {
    const std::uint16_t cell = GetCellIndex(point);
    if (cell == kInvalidArrayIndex16) {
        if (heightAbove) *heightAbove = -FLT_MAX;
        return kInvalidArrayIndex16;
    }
    const std::uint16_t first = mCellStart[cell];
    // A cell's entries end where the next cell's begin; those of the last cell run to the end of
    // the array.
    const std::uint16_t last =
        cell + 1 < mCellStart.Size() ? mCellStart[static_cast<std::uint16_t>(cell + 1)] : mCellPolygons.Size();
    // A marked sole entry covers the whole cell, so it is returned without a containment test:
    // 0x8005 means polygon 5. A caller who wants the height takes the longer way, because this one
    // computes none.
    if (!heightAbove && last == first + 1 && (mCellPolygons[first] & kCoveredCellMark)) {
        return static_cast<std::uint16_t>(mCellPolygons[first] - kCoveredCellMark);
    }
    float best = FLT_MAX;
    float bestHeight = 0.0f;
    std::uint16_t found = kInvalidArrayIndex16;
    for (std::uint16_t entry = first; entry < last; ++entry) {
        const std::uint16_t poly = static_cast<std::uint16_t>(mCellPolygons[entry] & ~kCoveredCellMark);
        float height = 0.0f;
        if (!IsPointInPolygon(point, poly, height)) continue;
        // The strict comparison keeps the earlier entry when two floors are equally near.
        if (std::fabs(height) < best) {
            best = std::fabs(height);
            bestHeight = height;
            found = poly;
        }
    }
    if (heightAbove) *heightAbove = found == kInvalidArrayIndex16 ? -FLT_MAX : 0.0f - bestHeight;
    return found;
}

std::uint8_t NavigationMesh::GetRoomIndex(const KQVector3& point) const {
    const std::uint16_t poly = GetMeshIndex(point);
    return poly == kInvalidArrayIndex16 ? kInvalidRegion : mPolygons[poly].mRegion;
}

// Moves the point in z onto the nearest floor of one region. Regions are filtered before heights
// are compared, so a nearer floor of another region does not get in the way. True does not prove a
// move: a point outside the grid also returns true and is left as it was.
bool NavigationMesh::SnapToRegionHeight(KQVector3& point, std::uint8_t region) const {
    const std::uint16_t cell = GetCellIndex(point);
    if (cell == kInvalidArrayIndex16) return true;
    const std::uint16_t first = mCellStart[cell];
    const std::uint16_t last =
        cell + 1 < mCellStart.Size() ? mCellStart[static_cast<std::uint16_t>(cell + 1)] : mCellPolygons.Size();
    float best = FLT_MAX;
    float bestHeight = 0.0f;
    bool found = false;
    for (std::uint16_t entry = first; entry < last; ++entry) {
        const std::uint16_t poly = static_cast<std::uint16_t>(mCellPolygons[entry] & ~kCoveredCellMark);
        if (!ValidPolygon(poly) || mPolygons[poly].mRegion != region) continue;
        float height = 0.0f;
        if (!IsPointInPolygon(point, poly, height)) continue;
        if (std::fabs(height) < best) {
            best = std::fabs(height);
            bestHeight = height;
            found = true;
        }
    }
    if (found) point.z += bestHeight;
    return found;
}

// The mean of the vertices, not the centroid by area; it still lies within a convex polygon. An
// invalid or empty polygon gives the origin, which a caller cannot tell from a real centre there.
KQVector3 NavigationMesh::GetPolygonCenter(std::uint16_t poly) const {
    KQVector3 sum(0.0f, 0.0f, 0.0f);
    if (!ValidPolygon(poly) || mPolygons[poly].mVertexIndices.Size() == 0) return sum;
    for (std::uint16_t v : mPolygons[poly].mVertexIndices) sum += mVertices[v];
    return sum / static_cast<float>(mPolygons[poly].mVertexIndices.Size());
}

std::uint16_t NavigationMesh::GetNumPolygonEdges(std::uint16_t poly) const {
    return ValidPolygon(poly) ? mPolygons[poly].mEdgeIndices.Size() : 0;
}
std::uint16_t NavigationMesh::GetPolygonEdge(std::uint16_t poly, std::uint16_t k) const {
    return ValidPolygon(poly) && k < mPolygons[poly].mEdgeIndices.Size() ? mPolygons[poly].mEdgeIndices[k]
                                                                       : kInvalidArrayIndex16;
}
std::uint16_t NavigationMesh::GetPolygonVertex(std::uint16_t poly, std::uint16_t k) const {
    return ValidPolygon(poly) && k < mPolygons[poly].mVertexIndices.Size() ? mPolygons[poly].mVertexIndices[k]
                                                                         : kInvalidArrayIndex16;
}
std::uint8_t NavigationMesh::GetPolygonRegion(std::uint16_t poly) const {
    return ValidPolygon(poly) ? mPolygons[poly].mRegion : kInvalidRegion;
}
// An invalid polygon has tag 0, which GetAllowedStances reads as all stances allowed.
std::uint32_t NavigationMesh::GetPolygonTag(std::uint16_t poly) const {
    return ValidPolygon(poly) ? mPolygons[poly].mTag : 0;
}
std::uint16_t NavigationMesh::GetTrianglePolygon(std::uint16_t triangle) const {
    return triangle < mTriangleToPolygon.Size() ? mTriangleToPolygon[triangle] : kInvalidArrayIndex16;
}

std::uint16_t NavigationMesh::GetNumCollisionCylinders(int stance) const {
    KQASSERT(stance<kNumCollisionCylinderTypes);
    return ValidStance(stance) ? mCollisionCylinders[stance].Size() : 0;
}
bool NavigationMesh::GetCollisionCylinder(int stance, std::uint16_t index, KQCollisionCylinder& out) const {
    KQASSERT(stance>=0 && stance<kNumCollisionCylinderTypes);
    if (!ValidStance(stance) || index >= mCollisionCylinders[stance].Size()) return false;
    out = mCollisionCylinders[stance][index];
    return true;
}
std::uint16_t NavigationMesh::GetNumPolygonCylinders(std::uint16_t poly, int stance) const {
    KQASSERT(stance>=0 && stance<kNumCollisionCylinderTypes);
    return ValidStance(stance) && ValidPolygon(poly) ? mPolygons[poly].mCylinderIndices[stance].Size() : 0;
}
std::uint16_t NavigationMesh::GetPolygonCylinder(std::uint16_t poly, int stance, std::uint16_t k) const {
    KQASSERT(stance>=0 && stance<kNumCollisionCylinderTypes);
    if (!ValidStance(stance) || !ValidPolygon(poly) || k >= mPolygons[poly].mCylinderIndices[stance].Size()) {
        return kInvalidArrayIndex16;
    }
    return mPolygons[poly].mCylinderIndices[stance][k];
}

// Passable means that a second polygon exists. requiresClamber is set if either direction climbs;
// IsClimbUpFrom tells which. On false none of the outputs is written.
bool NavigationMesh::GetEdge(std::uint16_t edge, KQVector3& endPointA, KQVector3& endPointB, bool& passable,
                             bool& requiresClamber) const {
    if (!ValidEdge(edge)) return false;
    const NavMeshEdge& e = mEdges[edge];
    endPointA = mVertices[e.mVertexA];
    endPointB = mVertices[e.mVertexB];
    passable = e.mPoly2Index != kInvalidArrayIndex16;
    requiresClamber = (e.mFlags & (kNavEdge_ClimbUpFrom1 | kNavEdge_ClimbUpFrom2)) != 0;
    return true;
}

bool NavigationMesh::GetEdge2D(std::uint16_t edge, KQVector2& endPointA, KQVector2& endPointB, bool& passable,
                               bool& requiresClamber) const {
    KQVector3 a, b;
    if (!GetEdge(edge, a, b, passable, requiresClamber)) return false;
    endPointA = KQVector2(a.x, a.y);
    endPointB = KQVector2(b.x, b.y);
    return true;
}

bool NavigationMesh::IsEdgePassable(std::uint16_t edge) const {
    return ValidEdge(edge) && mEdges[edge].mPoly2Index != kInvalidArrayIndex16;
}
bool NavigationMesh::EdgeRequiresClamber(std::uint16_t edge) const {
    return ValidEdge(edge) && (mEdges[edge].mFlags & (kNavEdge_ClimbUpFrom1 | kNavEdge_ClimbUpFrom2)) != 0;
}
std::uint8_t NavigationMesh::GetEdgeFlags(std::uint16_t edge) const { return ValidEdge(edge) ? mEdges[edge].mFlags : 0; }

void NavigationMesh::GetEdgePolygons(std::uint16_t edge, std::uint16_t& poly1, std::uint16_t& poly2) const {
    poly1 = ValidEdge(edge) ? mEdges[edge].mPoly1Index : kInvalidArrayIndex16;
    poly2 = ValidEdge(edge) ? mEdges[edge].mPoly2Index : kInvalidArrayIndex16;
}

// Gives kInvalidArrayIndex16 when a polygon asks across its own boundary edge, and also when the
// edge no longer belongs to it, as after CutEdge.
std::uint16_t NavigationMesh::GetOtherPolygon(std::uint16_t edge, std::uint16_t poly) const {
    if (!ValidEdge(edge)) return kInvalidArrayIndex16;
    const NavMeshEdge& e = mEdges[edge];
    if (poly == e.mPoly2Index) return e.mPoly1Index;
    if (poly == e.mPoly1Index) return e.mPoly2Index;
    return kInvalidArrayIndex16;
}

bool NavigationMesh::IsClimbUpFrom(std::uint16_t edge, std::uint16_t poly) const {
    if (!ValidEdge(edge)) return false;
    const NavMeshEdge& e = mEdges[edge];
    if (poly == e.mPoly1Index) return (e.mFlags & kNavEdge_ClimbUpFrom1) != 0;
    if (poly == e.mPoly2Index) return (e.mFlags & kNavEdge_ClimbUpFrom2) != 0;
    return false;
}

// The unit normal points into poly. Poly 1 lies on the left of A->B, so for the other side the
// direction is reversed before the quarter turn: with A = (0, 0) and B = (2, 0), poly 1 gets (0,
// 1) and poly 2 gets (0, -1). Any index other than poly 1 is treated as poly 2.
void NavigationMesh::GetEdgeNormal(std::uint16_t edge, std::uint16_t poly, KQVector2& normal) const {
    if (!ValidEdge(edge)) {
        normal = KQVector2(0.0f, 0.0f);
        return;
    }
    const NavMeshEdge& e = mEdges[edge];
    const KQVector2 a = Vertex2D(e.mVertexA), b = Vertex2D(e.mVertexB);
    const KQVector2 d = poly == e.mPoly1Index ? b - a : a - b;
    normal = KQVector2(-d.y, d.x);
    if (!normal.IsZero()) normal.Normalize();
}

bool NavigationMesh::PointInPolygon2D(const KQVector2& point, std::uint16_t poly) const {
    float height = 0.0f;
    // Any z would do, since u and v in InFanTriangle do not depend on it; the height found is
    // dropped.
    return IsPointInPolygon(KQVector3(point.x, point.y, 0.0f), poly, height);
}

bool NavigationMesh::PolygonOverlapsBox(const KQVector2& min, const KQVector2& max, std::uint16_t poly) const {
    if (!ValidPolygon(poly)) return false;
    const NavMeshPolygon& polygon = mPolygons[poly];
    if (min.x > polygon.mMax.x || polygon.mMin.x > max.x || min.y > polygon.mMax.y || polygon.mMin.y > max.y) {
        return false;
    }
    const int meets = IndexedOutlineMeetsBox(min, max, poly);
    // When no side meets the box, the box lies wholly inside the polygon or wholly outside, so one
    // corner decides. A negative answer falls through to the same question asked of the whole
    // outline.
    if (meets >= 0) return meets == 1 || PointInPolygon2D(max, poly);
    for (std::uint16_t v : polygon.mVertexIndices) {
        if (KQGeometry2::PointInRectangle(Vertex2D(v), min, max)) return true;
    }
    if (PointInPolygon2D(max, poly)) return true;
    const std::uint16_t n = polygon.mVertexIndices.Size();
    for (std::uint16_t k = 0; k < n; ++k) {
        const KQVector2 a = Vertex2D(polygon.mVertexIndices[k]);
        const KQVector2 b = Vertex2D(polygon.mVertexIndices[static_cast<std::uint16_t>((k + 1) % n)]);
        if (SideCrossesBox(min, max, a, b)) return true;
    }
    return false;
}

bool NavigationMesh::BoxInsidePolygon(const KQVector2& min, const KQVector2& max, std::uint16_t poly) const {
    if (!ValidPolygon(poly)) return false;
    const NavMeshPolygon& polygon = mPolygons[poly];
    if (min.x > polygon.mMax.x || polygon.mMin.x > max.x || min.y > polygon.mMax.y || polygon.mMin.y > max.y) {
        return false;
    }
    for (std::uint16_t v : polygon.mVertexIndices) {
        if (KQGeometry2::PointInRectangle(Vertex2D(v), min, max)) return false;
    }
    return PointInPolygon2D(max, poly);
}

// Walks depth first from startPoly across passable edges and appends the polygons that overlap the
// box. The caller sets numPolys beforehand, to 0 for a fresh walk. A polygon that can be reached
// only through others outside the box is not found, and once maxPolys are collected the rest are
// dropped without notice.
void NavigationMesh::GetPolygonsInBoundingBox(const KQVector2& min, const KQVector2& max, std::uint16_t startPoly,
                                              std::uint16_t* polyIndexArray, std::uint16_t maxPolys,
                                              std::uint16_t& numPolys) const {
    static KQPerfLabel label("NavigationMeshStaticCollision2D_GetPolygonsInBoundingBox");
    KQPerfScope scope(label);
    if (startPoly == kInvalidArrayIndex16 || !ValidPolygon(startPoly) || numPolys >= maxPolys) return;
    for (std::uint16_t i = 0; i < numPolys; ++i) {
        if (polyIndexArray[i] == startPoly) return;
    }
    if (!PolygonOverlapsBox(min, max, startPoly)) return;
    // Stored before its neighbours are visited, because the array is also the record of visited
    // polygons; otherwise two neighbours would call each other without end. As each level stores
    // one polygon before going deeper, maxPolys also bounds the recursion.
    polyIndexArray[numPolys++] = startPoly;
    // Each neighbour once, in the order the polygon's edges first reach it: a neighbour
    // already collected, or outside the box, would return at once at its later edges.
    const NavMeshPolygon& polygon = mPolygons[startPoly];
    for (std::uint16_t k = 0; k < polygon.mNeighbours.Size() && numPolys < maxPolys; ++k) {
        const std::uint16_t other = polygon.mNeighbours[k];
        bool collected = false;
        for (std::uint16_t i = 0; i < numPolys && !collected; ++i) collected = polyIndexArray[i] == other;
        if (collected) continue;
        GetPolygonsInBoundingBox(min, max, other, polyIndexArray, maxPolys, numPolys);
    }
}

// The tag bits forbid stances: a tag of 0x6 leaves prone alone.
void NavigationMesh::GetAllowedStances(std::uint16_t poly, bool& stand, bool& crouch, bool& prone) const {
    const std::uint32_t tag = GetPolygonTag(poly);
    stand = (tag & kNavTag_NoStand) == 0;
    crouch = (tag & kNavTag_NoCrouch) == 0;
    prone = (tag & kNavTag_NoProne) == 0;
}

bool NavigationMesh::IsStanceRestrictedArea(std::uint16_t poly) const {
    return (GetPolygonTag(poly) & kNavTag_StanceRestricted) != 0;
}

// Combines the restrictions of up to 10 polygons met by a box of 1 by 1 around the point: one that
// forbids a stance forbids it for the place. Off the mesh all outputs are true. At least one
// stance is true on return, whatever the tags say.
void NavigationMesh::GetAllowedStancesNear(const KQVector3& point, bool& stand, bool& crouch, bool& prone,
                                           bool& clearOfObstacles, bool testCylinders) const {
    stand = crouch = prone = clearOfObstacles = true;
    const std::uint16_t start = GetMeshIndex(point);
    if (start == kInvalidArrayIndex16) return;
    constexpr std::uint16_t kMaxPolys = 10;
    std::uint16_t polys[kMaxPolys];
    std::uint16_t numPolys = 0;
    const KQVector2 centre(point.x, point.y);
    GetPolygonsInBoundingBox(centre - KQVector2(0.5f, 0.5f), centre + KQVector2(0.5f, 0.5f), start, polys, kMaxPolys,
                             numPolys);
    bool overhung = false;
    for (std::uint16_t i = 0; i < numPolys; ++i) {
        const NavMeshPolygon& polygon = mPolygons[polys[i]];
        if (polygon.mTag & kNavTag_NoStand) stand = false;
        if (polygon.mTag & kNavTag_NoCrouch) crouch = false;
        if (polygon.mTag & kNavTag_NoProne) prone = false;
        for (std::uint16_t k = 0; k < polygon.mEdgeIndices.Size() && clearOfObstacles; ++k) {
            const std::uint16_t edge = polygon.mEdgeIndices[k];
            if (!EdgeRequiresClamber(edge)) continue;
            const NavMeshEdge& e = mEdges[edge];
            // The distance is squared, so a climbing edge nearer than 2 units counts as an
            // obstacle.
            if (KQGeometry2::DistanceSquaredToSegment(centre, Vertex2D(e.mVertexA), Vertex2D(e.mVertexB)) < 4.0f) {
                clearOfObstacles = false;
            }
        }
        if (!testCylinders) continue;
        for (std::uint16_t index : polygon.mCylinderIndices[kUprightStanceType]) {
            if (index >= mCollisionCylinders[kUprightStanceType].Size()) continue;
            const KQCollisionCylinder& upright = mCollisionCylinders[kUprightStanceType][index];
            if (IsZero(upright.mRadius)) continue;
            const float distanceSquared = centre.DistanceSquared(KQVector2(upright.mPosition.x, upright.mPosition.y));
            const float reach = kHumanRadius + upright.mRadius + 0.1f;
            if (distanceSquared >= reach * reach) continue;
            // One index is read from all three stance lists, so an entry must describe the same
            // cylinder in each.
            const float crouchRadius = mCollisionCylinders[kCrouchStanceType][index].mRadius;
            const float proneRadius = mCollisionCylinders[kProneStanceType][index].mRadius;
            // A radius that differs between stances marks an overhang, which may rule out standing
            // below.
            if (!IsZero(crouchRadius - upright.mRadius) || !IsZero(proneRadius - upright.mRadius)) overhung = true;
            if (distanceSquared < 9.0f) clearOfObstacles = false;
        }
    }
    bool error = false;
    // If the tags forbid all three stances, standing is given back and the place is logged. Under
    // an overhang standing is withdrawn only when another stance remains; otherwise it stays and
    // the place is logged too.
    if (!stand && !crouch && !prone) {
        stand = true;
        error = true;
    } else if (overhung) {
        if (crouch || prone) {
            stand = false;
        } else {
            error = true;
        }
    }
    if (error) {
        KQChannelLine(2, "ARTIST_OUT: ", "Error: All stances restricted within 1 meter box around ", point);
    }
}

// Asks whether a body of kHumanRadius moving straight along the segment would touch an upright
// cylinder. The result is the first one in walk order, not the nearest to the start. The outputs
// are written for each cylinder tried, so after false they may hold one that was not touched.
bool NavigationMesh::FindCylinderOnSegment(const KQVector3& from, const KQVector3& to, KQVector3& cylinderPosition,
                                           float& cylinderRadius) const {
    const KQVector2 a(from.x, from.y), b(to.x, to.y);
    const KQVector2 d = b - a;
    if (IsZero(d.Length())) return false;
    const std::uint16_t start = GetMeshIndex(from);
    if (start == kInvalidArrayIndex16) return false;
    const KQVector2 normal = KQVector2(-d.y, d.x).GetNormalized();
    constexpr std::uint16_t kMaxPolys = 10;
    std::uint16_t polys[kMaxPolys];
    std::uint16_t numPolys = 0;
    // The box reaches 1 unit beyond the segment, so that cylinders listed by polygons beside it
    // are tried as well.
    const KQVector2 min(std::fmin(a.x, b.x) - 1.0f, std::fmin(a.y, b.y) - 1.0f);
    const KQVector2 max(std::fmax(a.x, b.x) + 1.0f, std::fmax(a.y, b.y) + 1.0f);
    GetPolygonsInBoundingBox(min, max, start, polys, kMaxPolys, numPolys);
    for (std::uint16_t i = 0; i < numPolys; ++i) {
        for (std::uint16_t index : mPolygons[polys[i]].mCylinderIndices[kUprightStanceType]) {
            if (index >= mCollisionCylinders[kUprightStanceType].Size()) continue;
            const KQCollisionCylinder& cylinder = mCollisionCylinders[kUprightStanceType][index];
            cylinderPosition = cylinder.mPosition;
            cylinderRadius = cylinder.mRadius;
            if (KQGeometry2::SegmentTouchesCircle(a, b, normal, KQVector2(cylinder.mPosition.x, cylinder.mPosition.y),
                                                  kHumanRadius + cylinder.mRadius)) {
                return true;
            }
        }
    }
    return false;
}

// Takes the edge from polyIndex and leaves it as a boundary of the other polygon. The losing
// polygon still lists the edge, but finds nothing across it. If polyIndex is the edge's first
// polygon, a second must exist to take its place; DeactivateSection checks this before calling. No
// vertex or outline slot moves, so the cell index needs no rebuilding.
void NavigationMesh::CutEdge(std::uint16_t edgeIndex, std::uint16_t polyIndex) {
    if (!ValidEdge(edgeIndex)) return;
    NavMeshEdge& e = mEdges[edgeIndex];
    // Both are kept before the record is rewritten, because both neighbour lists must be noted
    // again afterwards.
    const std::uint16_t poly1 = e.mPoly1Index, poly2 = e.mPoly2Index;
    if (polyIndex == e.mPoly1Index) {
        // The other side keeps the edge as its own: its winding runs the other way.
        const std::uint16_t a = e.mVertexA;
        // An edge 4->9 between polygons 2 and 7, cut from 2, becomes 9->4 with 7 as poly 1, which
        // keeps poly 1 on its left.
        e.mVertexA = e.mVertexB;
        e.mVertexB = a;
        e.mPoly1Index = e.mPoly2Index;
    } else {
        KQASSERT(mEdges[edgeIndex].mPoly2Index == polyIndex);
        if (e.mPoly2Index != polyIndex) return;
    }
    e.mPoly2Index = kInvalidArrayIndex16;
    NoteNeighbours(poly1);
    NoteNeighbours(poly2);
}

// Isolates the polygons that carry the section's bit by cutting their passable edges. They stay in
// the grid, so GetMeshIndex can still find them; what ends is the walk into and out of them.
void NavigationMesh::DeactivateSection(std::uint8_t section) {
    KQASSERT(section >= 1 && section <= 10);
    if (section < 1 || section > 10) return;
    // Section 3 gives 0x400 << 2 = 0x1000. The range check comes first, since section 0 would
    // shift by a negative count.
    const std::uint32_t bit = static_cast<std::uint32_t>(kNavTag_FirstSection) << (section - 1);
    for (std::uint16_t p = 0; p < mPolygons.Size(); ++p) {
        if (!(mPolygons[p].mTag & bit)) continue;
        for (std::uint16_t edge : mPolygons[p].mEdgeIndices) {
            if (!ValidEdge(edge)) continue;
            const NavMeshEdge& e = mEdges[edge];
            // An edge already cut (or a boundary) keeps its one polygon.
            if (e.mPoly2Index != kInvalidArrayIndex16 && (e.mPoly1Index == p || e.mPoly2Index == p)) CutEdge(edge, p);
        }
    }
}

void NavigationMesh::ActivateSection(std::uint8_t) { KQASSERT(false); }

void NavigationMesh::MeshTest() {
    const std::uint16_t first = GetMeshIndex(KQVector3(-226.0f, 10.0f, 0.0f));
    const std::uint16_t second = GetMeshIndex(KQVector3(-224.0f, 10.0f, 0.0f));
    if (first == kInvalidArrayIndex16 || second == kInvalidArrayIndex16) return;
    for (std::uint16_t edge : mPolygons[first].mEdgeIndices) {
        if (NavContains(mPolygons[second].mEdgeIndices, edge)) {
            CutEdge(edge, second);
            return;
        }
    }
}

// The mask is laid out as one byte per unit square, row by row from the box's lower corner rounded
// down. For a box from (2.3, 1.2) to x = 6.1 a row has 7 - 2 = 5 squares, and (4.5, 3.7) falls in
// column 2, row 2, index 12. With an empty mask the answer is always -1.
std::int32_t NavigationMesh::GetCoverMaskIndex(std::uint16_t poly, const KQVector3& point) const {
    if (!ValidPolygon(poly)) return -1;
    const NavMeshPolygon& polygon = mPolygons[poly];
    const float minX = std::floor(polygon.mMin.x), minY = std::floor(polygon.mMin.y);
    const std::int32_t numAcross = static_cast<std::int32_t>(std::ceil(polygon.mMax.x) - minX);
    const std::int32_t i = static_cast<std::int32_t>(std::floor(point.x - minX));
    const std::int32_t j = static_cast<std::int32_t>(std::floor(point.y - minY));
    if (i < 0 || i >= numAcross || j < 0) return -1;
    const std::int64_t index = static_cast<std::int64_t>(i) + static_cast<std::int64_t>(j) * numAcross;
    return index < polygon.mCoverMask.Size() ? static_cast<std::int32_t>(index) : -1;
}

// An index past the end reads as 0. A -1 from GetCoverMaskIndex becomes the largest unsigned value
// here, so it reads as 0 too.
std::uint8_t NavigationMesh::GetCoverMaskByte(std::uint16_t poly, std::uint32_t index) const {
    if (!ValidPolygon(poly) || index >= mPolygons[poly].mCoverMask.Size()) return 0;
    return mPolygons[poly].mCoverMask[static_cast<std::uint16_t>(index)];
}
