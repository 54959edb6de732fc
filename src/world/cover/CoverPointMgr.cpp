/*
 * Keeps the map's cover points in a grid of square cells, fills that grid from the navigation mesh
 * and answers searches over it. Build lays the grid out first, because a point is filed under the
 * cell of its location and cannot be added without one; it then tries places along the mesh's
 * edges and last adds the collision cylinders. The nearest-point searches walk outwards from a
 * position's cell, pass over taken points and, when asked, test whether a candidate shields from
 * the threat. The pointers handed out lead into the cells' vectors, so adding, removing, clearing
 * or rebuilding can leave them stale.
 */
#include "world/cover/CoverPointMgr.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQGeometry2.h"
#include "world/cover/KQPathFunctions.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace {

KQVector2 Plan(const KQVector3& v) { return KQVector2(v.x, v.y); }

}  // namespace

// Looked up on each call, so a manager made without a scene follows whatever the singleton is at
// that moment.
SimScene* CoverPointMgr::Scene() const { return mScene ? mScene : SimScene::Get(); }

NavigationMesh* CoverPointMgr::Mesh() const {
    SimScene* scene = Scene();
    return scene ? scene->GetNavigationMesh() : nullptr;
}

// With no cells and a width of 0, CellOf turns down every point, so an emptied manager finds and
// accepts nothing. Pointers to points given out earlier are dead after this.
void CoverPointMgr::Clear() {
    mCells.clear();
    mBounds.Reset();
    mCellsAcross = 0;
}

// --- Grid

bool CoverPointMgr::CellOf(const KQVector3& point, std::int32_t& cx, std::int32_t& cy) const {
    // The width test also guards the division by mCellsAcross below.
    if (mCells.empty() || mCellsAcross == 0) return false;
    const KQVector3& min = mBounds.GetMin();
    const KQVector3& max = mBounds.GetMax();
    // Written as a negated chain so that a NaN coordinate fails it too; it must not reach the
    // casts to integers.
    if (!(point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y && point.z >= min.z &&
          point.z <= max.z)) {
        return false;
    }
    // Within a grid that holds together the cell is always inside it; a stored grid whose
    // box is larger than its cells gives no cell beyond them.
    const float fx = (point.x - min.x) / kCellSize;
    const float fy = (point.y - min.y) / kCellSize;
    if (!(fx < static_cast<float>(mCellsAcross)) || !(fy < static_cast<float>(mCells.size() / mCellsAcross))) {
        return false;
    }
    // Both values are at least 0 here, so the cast rounds down: a point 25 m from the box's low x
    // edge gives 2.5 and lands in column 2.
    cx = static_cast<std::int32_t>(fx);
    cy = static_cast<std::int32_t>(fy);
    return true;
}

std::int32_t CoverPointMgr::GetCellIndex(const KQVector3& point) const {
    std::int32_t cx = 0, cy = 0;
    if (!CellOf(point, cx, cy)) return -1;
    // Cells are stored row by row: column 2 of row 1 in a grid 4 across is 2 + 1 * 4 = 6. Search
    // and TryCoverPoint compute the same layout themselves, so a change here has to be made there
    // as well.
    const std::uint64_t index = static_cast<std::uint64_t>(cx) + static_cast<std::uint64_t>(cy) * mCellsAcross;
    return index < mCells.size() ? static_cast<std::int32_t>(index) : -1;
}

std::uint32_t CoverPointMgr::GetNumCoverPoints(std::int32_t cell) const {
    // An invalid cell counts as empty, which lets GetCoverPoint reject a bad cell and a bad index
    // with its one comparison.
    if (cell < 0 || static_cast<std::uint32_t>(cell) >= mCells.size()) return 0;
    return static_cast<std::uint32_t>(mCells[static_cast<std::size_t>(cell)].size());
}

std::uint32_t CoverPointMgr::GetTotalCoverPoints() const {
    std::uint32_t total = 0;
    for (const auto& cell : mCells) total += static_cast<std::uint32_t>(cell.size());
    return total;
}

CoverPoint* CoverPointMgr::GetCoverPoint(std::int32_t cell, std::uint32_t index) {
    if (index >= GetNumCoverPoints(cell)) return nullptr;
    // The pointer holds only until the cell's vector changes; an add may move the storage and a
    // removal shifts the later points.
    return &mCells[static_cast<std::size_t>(cell)][index];
}

const CoverPoint* CoverPointMgr::GetCoverPoint(std::int32_t cell, std::uint32_t index) const {
    if (index >= GetNumCoverPoints(cell)) return nullptr;
    return &mCells[static_cast<std::size_t>(cell)][index];
}

CoverPoint* CoverPointMgr::Resolve(PointRef ref) { return ref.IsValid() ? GetCoverPoint(ref.cell, ref.index) : nullptr; }

void CoverPointMgr::RemoveCoverPoint(const CoverPoint* point) {
    if (!point) return;
    // The cell is found from the point's own location, so the pointer must still be live when it
    // is passed in.
    const std::int32_t cell = GetCellIndex(point->GetLocation());
    if (cell < 0) return;
    auto& points = mCells[static_cast<std::size_t>(cell)];
    for (auto it = points.begin(); it != points.end(); ++it) {
        // Matched by address, not by value, since a pillar can have two points at one location. A
        // copy of a point therefore removes nothing.
        if (&*it == point) {
            points.erase(it);
            return;
        }
    }
}

CoverPointMgr::PointRef CoverPointMgr::CreateCoverPoint(const KQVector3& location, float radius, const KQVector2& left,
                                                        const KQVector2& right, bool crouch) {
    PointRef ref;
    const std::int32_t cell = GetCellIndex(location);
    // A location outside the grid, or a full cell, gives back the default reference with cell -1,
    // which IsValid rejects.
    if (cell < 0) return ref;
    auto& points = mCells[static_cast<std::size_t>(cell)];
    if (points.size() >= kMaxPointsPerCell) return ref;
    points.emplace_back(location, radius, left, right, crouch);
    ref.cell = cell;
    ref.index = static_cast<std::uint32_t>(points.size() - 1);
    return ref;
}

// --- Building

void CoverPointMgr::LayOutGrid(const NavigationMesh& mesh) {
    Clear();
    const KQBoundbox& box = mesh.GetBoundingBox();
    const KQVector3& min = box.GetMin();
    const KQVector3& max = box.GetMax();
    // An inverted or NaN box ends here with the grid still empty, and Build then stops.
    if (!(min.x <= max.x && min.y <= max.y)) return;
    const float width = (max.x - min.x) / kCellSize;
    const float depth = (max.y - min.y) / kCellSize;
    // The sides are compared as floats before any cast, so an enormous or NaN extent never reaches
    // the integer conversion. The product is then taken in 64 bits, where it cannot overflow.
    if (!(width < static_cast<float>(kMostCellsAcross)) || !(depth < static_cast<float>(kMostCellsAcross)) ||
        (static_cast<std::uint64_t>(width) + 1) * (static_cast<std::uint64_t>(depth) + 1) > kMostCells) {
        KQChannelLine(0, "CoverPointMgr::Build: the navigation mesh spans ", width * kCellSize, " by ",
                      depth * kCellSize, " m, more than the cover grid holds; no cover points");
        return;
    }
    // The extra cell holds the box's far edge: a 30 m width gives 3 + 1 = 4 columns, so a point
    // exactly at max.x falls in column 3 instead of past the end. A 25 m width gives 3.
    const auto across = static_cast<std::uint32_t>(width) + 1;
    const auto rows = static_cast<std::uint32_t>(depth) + 1;
    mCellsAcross = across;
    mCells.resize(static_cast<std::size_t>(across) * rows);
    // The height range is fixed and wide, so cells divide the map in plan only and points on
    // different floors can share a cell.
    mBounds = KQBoundbox(KQVector3(min.x, min.y, -10000.0f), KQVector3(max.x, max.y, 10000.0f));
}

void CoverPointMgr::Build() {
    NavigationMesh* mesh = Mesh();
    if (!KQVERIFY_TEXT(mesh, "navMeshObj")) return;
    LayOutGrid(*mesh);
    if (mCells.empty()) return;
    for (std::uint16_t edge = 0; edge < mesh->GetNumEdges(); ++edge) {
        // An edge that can be walked across without clambering is no wall and gets no cover.
        if (!mesh->IsEdgePassable(edge) || mesh->EdgeRequiresClamber(edge)) BuildWall(*mesh, edge);
    }
    const struct {
        int stance;
        float extra;
    } passes[] = {{kUprightStanceType, kSecondTierOffset}, {kCrouchStanceType, kFirstTierOffset}};
    // The upright pass runs first, so a pillar's upright point precedes its crouch point in the
    // cell. Search takes only strictly nearer points, so the upright one wins the tie between
    // them.
    for (const auto& pass : passes) {
        for (std::uint16_t i = 0; i < mesh->GetNumCollisionCylinders(pass.stance); ++i) {
            KQCollisionCylinder cylinder, prone;
            if (!mesh->GetCollisionCylinder(pass.stance, i, cylinder)) continue;
            // Both passes take the position of the prone cylinder with the same index when there
            // is one. This puts a pillar's two points at exactly one location, which SetTaken
            // relies on to claim them together.
            if (mesh->GetCollisionCylinder(kProneStanceType, i, prone)) cylinder.mPosition = prone.mPosition;
            // The radius is widened by the stance's extra and capped: an upright cylinder of 0.2
            // becomes 1.5, one of 0.5 would be 1.8 and becomes 1.65, and a crouch one of 0.2
            // becomes 0.8.
            cylinder.mRadius = std::min(cylinder.mRadius + pass.extra, kLargestCylinderRadius);
            AddCylinderCoverPoint(cylinder, pass.stance);
        }
    }
}

bool CoverPointMgr::SetUpWall(CoverWall& wall) const {
    if (wall.mLeft.IsEqual(wall.mRight)) return false;
    const KQVector3 d = wall.mRight - wall.mLeft;
    wall.mLeftToRight = d.Normalized();
    // A quarter turn of the wall in plan: for a wall along (1, 0, 0) this is (0, -1, 0).
    const KQVector3 p = KQVector3(d.y, -d.x, d.z).Normalized();
    const NavigationMesh* mesh = Mesh();
    // Which side is walkable is settled by probing 0.1 m from the wall's centre. If that place is
    // on the mesh, the normal is flipped to point the other way, into the obstacle. Without a mesh
    // the unflipped side is kept.
    const bool onMesh = mesh && mesh->GetMeshIndex(wall.mCenter + p * 0.1f) != kInvalidArrayIndex16;
    wall.mNormalOut = onMesh ? -p : p;
    return true;
}

void CoverPointMgr::BuildWall(const NavigationMesh& mesh, std::uint16_t edge) {
    KQVector3 a, b;
    bool passable = false, clamber = false;
    if (!mesh.GetEdge(edge, a, b, passable, clamber)) return;
    KQASSERT_TEXT(a != b, "v1 != v2");
    CoverWall wall;
    wall.mEdge = edge;
    // The right end is the one with the larger x, or the smaller y when the x values are equal, so
    // the result does not depend on the order in which the mesh stores the ends.
    const bool aIsRight = a.x > b.x || (a.x == b.x && a.y < b.y);
    wall.mRight = aIsRight ? a : b;
    wall.mLeft = aIsRight ? b : a;
    wall.mCenter = (a + b) * 0.5f;
    if (!SetUpWall(wall)) return;
    const float lengthSquared = (wall.mRight - wall.mLeft).LengthSquared();
    // Compared squared. A wall under 0.7 m gets nothing, one from 0.7 m up to 1 m one pair of
    // tiers at its middle, and a longer one a pair near each end: 0.8 m squares to 0.64, between
    // 0.49 and 1, so it takes the middle.
    if (lengthSquared < kShortestWall * kShortestWall) return;
    if (lengthSquared < kLongWall * kLongWall) {
        BuildTierPair(wall, true, true);
    } else {
        BuildTierPair(wall, false, true);
        BuildTierPair(wall, false, false);
    }
}

void CoverPointMgr::BuildTierPair(const CoverWall& wall, bool middle, bool fromLeft) {
    // Points stand off the wall on the walkable side.
    const KQVector2 out = Plan(wall.mNormalOut);
    // The normal points into the obstacle, hence the minus: with a normal of (0, 1) the first tier
    // lies at (0, -0.6) from the wall and the second at (0, -1.3).
    const KQVector2 first = -out * kFirstTierOffset;
    const KQVector2 second = -out * kSecondTierOffset;
    const PointRef tier1 = middle ? TryMiddleCoverPoint(wall, first) : TryCoverPointsAlongWall(wall, first, fromLeft);
    const CoverPoint* point = Resolve(tier1);
    // The farther tier is tried only when the nearer place exists and the wall also shields a
    // standing soldier there.
    if (!point || point->Crouch()) return;
    // Points are named by cell and index: the second tier's add may move the first's storage.
    const PointRef tier2 = middle ? TryMiddleCoverPoint(wall, second) : TryCoverPointsAlongWall(wall, second, fromLeft);
    LinkTiers(tier1, tier2);
}

void CoverPointMgr::LinkTiers(PointRef first, PointRef second) {
    CoverPoint* tier1 = Resolve(first);
    CoverPoint* tier2 = Resolve(second);
    if (!tier1 || !tier2) return;
    if (tier2->Crouch()) {
        // The second tier was added last, so erasing it does not shift the first, even in the same
        // cell. A farther place that shields only a crouching soldier is not kept, and the first
        // keeps the flags it was made with.
        RemoveCoverPoint(tier2);
        return;
    }
    // When both places shield a standing soldier they split the roles: the one near the wall is
    // for crouching, the farther one for standing.
    tier1->SetCrouch(true);
    tier2->SetStand(true);
    KQASSERT_TEXT(!(tier2->Crouch() && tier2->Stand()), "!(PointTier2->Crouch() && PointTier2->Stand())");
}

CoverPointMgr::PointRef CoverPointMgr::TryMiddleCoverPoint(const CoverWall& wall, const KQVector2& offset) {
    const KQVector3 location(wall.mCenter.x + offset.x, wall.mCenter.y + offset.y, wall.mCenter.z);
    // Half the length is the distance from the middle to either end, which TryCoverPoint needs to
    // look past the ends.
    const float halfLength = (wall.mRight - wall.mLeft).Length() * 0.5f;
    return TryCoverPoint(wall, location, halfLength, kSide_Middle);
}

CoverPointMgr::PointRef CoverPointMgr::TryCoverPointsAlongWall(const CoverWall& wall, const KQVector2& offset,
                                                               bool fromLeft) {
    // Tries move inwards from the chosen end and the first place that passes is kept, so a wall
    // end gives at most one point for each tier.
    const KQVector3& start = fromLeft ? wall.mLeft : wall.mRight;
    const KQVector3 direction = fromLeft ? wall.mLeftToRight : -wall.mLeftToRight;
    const int type = fromLeft ? kSide_FromLeft : kSide_FromRight;
    // Six tries, 0.30 to 0.55 in single precision steps of 0.05.
    for (float t = kFirstTry; t <= 0.6f; t += 0.05f) {
        const KQVector3 along = start + direction * t;
        // The wall centre's height is only a start for the mesh and floor lookups; TryCoverPoint
        // replaces it with the floor's.
        const KQVector3 location(along.x + offset.x, along.y + offset.y, wall.mCenter.z);
        const PointRef made = TryCoverPoint(wall, location, t, type);
        if (made.IsValid()) return made;
    }
    return PointRef();
}

bool CoverPointMgr::IsWalkable(const KQVector3& from, const KQVector3& to) const {
    const NavigationMesh* mesh = Mesh();
    return mesh && KQPathFunctions::IsStraightLineWalkable(*mesh, from, to, nullptr);
}

bool CoverPointMgr::RayHits(const KQVector3& from, const KQVector3& direction) const {
    const SimScene* scene = Scene();
    // Without a scene nothing is hit, which PeekIsOpen would read as an open view; TryCoverPoint
    // therefore checks for the scene before it casts anything.
    if (!scene) return false;
    SimCastRayResult result;
    return scene->CastRay(KQLine3(from, direction), result, kCoverRayLength, nullptr, kCoverRayExclusion, false);
}

bool CoverPointMgr::PeekIsOpen(const KQVector3& from, const KQVector3& direction) const {
    // The peek looks past the wall's end at the height the wall shields a crouching soldier.
    return !RayHits(KQVector3(from.x, from.y, from.z + kCrouchCoverHeight), direction);
}

CoverPointMgr::PointRef CoverPointMgr::TryCoverPoint(const CoverWall& wall, const KQVector3& at, float x, int type) {
    SimScene* scene = Scene();
    NavigationMesh* mesh = Mesh();
    if (!scene || !mesh) return PointRef();
    KQVector3 location = at;
    // 1. On the mesh, with a floor.
    if (mesh->GetMeshIndex(location) == kInvalidArrayIndex16) return PointRef();
    float floor = 0.0f;
    if (!scene->FindHeight(location, &floor, false)) return PointRef();
    location.z = floor;
    // 2. Clear of walls and cylinders.
    KQVector3 probe = location;
    // Start and end are the same place, so this tests a standing body of radius 0.3675, slightly
    // more than a soldier's.
    if (mesh->StaticCollision2D(location, probe, kHumanRadius * 1.05f, false, kUprightStanceType, false, true, false,
                                false)) {
        return PointRef();
    }
    // 3. No other point within a soldier's radius (the points of the neighbouring cells).
    std::int32_t cx = 0, cy = 0;
    if (!CellOf(location, cx, cy)) return PointRef();
    const auto rows = static_cast<std::int32_t>(mCells.size() / mCellsAcross);
    // One cell each way is enough, because a cell's 10 m side far exceeds the 0.35 m radius. The
    // rows and columns are clamped to the grid's edges.
    for (std::int32_t y = std::max(0, cy - 1); y <= std::min(rows - 1, cy + 1); ++y) {
        for (std::int32_t x0 = std::max(0, cx - 1); x0 <= std::min(static_cast<std::int32_t>(mCellsAcross) - 1, cx + 1);
             ++x0) {
            for (const CoverPoint& other : mCells[static_cast<std::size_t>(x0 + y * static_cast<std::int32_t>(mCellsAcross))]) {
                // The distance includes height, so a point on another floor does not block this
                // one. On level ground the two tiers are 0.7 m apart and do not block each other
                // either.
                if (other.GetLocation().DistanceSquared(location) < kHumanRadius * kHumanRadius) return PointRef();
            }
        }
    }
    // 4. The boundaries, with the sides turned so that the wall's centre lies to the right.
    KQVector2 left = Plan(wall.mLeft - location);
    KQVector2 right = Plan(wall.mRight - location);
    if (!KQVERIFY_TEXT(!left.IsZero(), "!leftBoundry.IsZero()")) return PointRef();
    KQVector2 v = Plan(wall.mLeftToRight);
    KQVector2 w = -v;
    // Take a wall from (0, 0) to (2, 0) and a point at (0.3, -0.6): left is (-0.3, 0.6), the
    // centre lies at (0.7, 0.6), and the cross product is negative, so the sides stay. From (0.3,
    // 0.6), across the wall, it is positive and they are swapped.
    const float turn = left.GetNormalized().Cross(Plan(wall.mCenter - location));
    if (!(turn < 0.0f)) {
        std::swap(left, right);
        std::swap(v, w);
        // The type has to turn with the ends. After the swap v still leads to the right end and w
        // to the left, and the type still names the end this try started from.
        if (type == kSide_FromLeft) {
            type = kSide_FromRight;
        } else if (type == kSide_FromRight) {
            type = kSide_FromLeft;
        }
    }
    // Location is captured by reference, so once the middle case moves the point, distances are
    // measured from the new place.
    const auto Along = [&location](const KQVector2& side, float distance) {
        return KQVector3(location.x + side.x * distance, location.y + side.y * distance, location.z);
    };
    // 5. The open side: a soldier can step out and see past the wall's end.
    const KQVector2 normal = Plan(wall.mNormalOut);
    if (normal.IsZero()) return PointRef();
    const KQVector2 d2 = normal.GetNormalized();
    const KQVector3 d(d2.x, d2.y, 0.0f);
    if (type == kSide_FromLeft || type == kSide_FromRight) {
        const KQVector2& side = type == kSide_FromLeft ? w : v;
        // x is the distance to the near end, so the soldier must be able to walk 1.1 m past it,
        // and the view is tested 0.4 m past it. For x = 0.3 these are 1.4 m and 0.7 m along the
        // wall.
        if (!IsWalkable(location, Along(side, x + 1.1f))) return PointRef();
        if (!PeekIsOpen(Along(side, x + 0.4f), d)) return PointRef();
    } else {
        bool openV = IsWalkable(location, Along(v, x + 1.1f));
        bool openW = IsWalkable(location, Along(w, x + 1.1f));
        if (!openV && !openW) return PointRef();
        if (!openV || !openW) {
            // With one side open the point moves halfway towards that end, and x becomes what is
            // left to it: on a 0.8 m wall x goes from 0.4 to 0.2.
            x *= 0.5f;
            const KQVector2& side = openV ? v : w;
            if (!IsWalkable(location, Along(side, x + 1.1f))) return PointRef();
            location = Along(side, x);
        }
        // A side that cannot be walked counts as blocked, so a middle point needs at least one end
        // that is both walkable and open to view.
        const bool hitV = !openV || !PeekIsOpen(Along(v, x + 0.4f), d);
        const bool hitW = !openW || !PeekIsOpen(Along(w, x + 0.4f), d);
        if (hitV && hitW) return PointRef();
    }
    // 6. The wall shields a crouching soldier; one it does not shield standing is crouch-only.
    if (!RayHits(KQVector3(location.x, location.y, floor + kCrouchCoverHeight), d)) return PointRef();
    // The rays start 0.9 m and 1.75 m above the floor. A 1.2 m wall stops the lower and lets the
    // upper pass, so its point is crouch-only; a 2 m wall stops both.
    const bool crouchOnly = !RayHits(KQVector3(location.x, location.y, floor + kStandingEyeHeight), d);
    // 7. The point.
    return CreateCoverPoint(location, 0.0f, left, right, crouchOnly);
}

bool CoverPointMgr::AddCylinderCoverPoint(const KQCollisionCylinder& cylinder, int stance) {
    if (cylinder.mRadius >= kThinnestCylinder && cylinder.mHeight >= kLowestCylinder) {
        // The boundaries stay zero because a cylinder has no ends; the radius above 0 is what
        // marks it as one. The answer reports that the size was fit, not that the grid accepted
        // the point.
        CreateCoverPoint(cylinder.mPosition, cylinder.mRadius, KQVector2(0.0f, 0.0f), KQVector2(0.0f, 0.0f),
                         stance == kCrouchStanceType);
        return true;
    }
    if (cylinder.mRadius < kThinnestCylinder) {
        KQChannelLine(0, "this cylinder is too skinny (", cylinder.mRadius, ") to be included as a cover point");
    } else {
        KQChannelLine(0, "this cylinder is too short (", cylinder.mHeight, ") to be included as a cover point");
    }
    return false;
}

void CoverPointMgr::SetTaken(CoverPoint& point, bool taken) {
    point.SetTaken(taken);
    if (!point.IsCylinder()) return;
    const std::int32_t cell = GetCellIndex(point.GetLocation());
    if (cell < 0) return;
    // Points at the same location share a cell, so one cell is enough to find a pillar's other
    // point.
    for (CoverPoint& other : mCells[static_cast<std::size_t>(cell)]) {
        if (other.IsCylinder() && other.GetLocation() == point.GetLocation()) other.SetTaken(taken);
    }
}

// --- Queries

bool CoverPointMgr::GetCoverPosition(const CoverPoint* point, const KQVector3& threat, KQVector3& out) const {
    out = KQVector3(0.0f, 0.0f, 0.0f);
    if (!point) return false;
    if (!point->IsCylinder()) {
        out = point->GetLocation();
        return true;
    }
    // Behind the cylinder, on the side away from the threat, in plan.
    KQVector2 away = Plan(point->GetLocation() - threat);
    // A threat directly above, below or at the centre gives no direction to hide in.
    if (away.IsZero()) return false;
    away.Normalize();
    // A cylinder of radius 1 at the origin with the threat at (10, 0) puts the soldier at (-1.35,
    // 0). If the fixup then fails, out can still hold a place, so callers must go by the answer.
    const float reach = point->GetRadius() + kHumanRadius;
    out = point->GetLocation() + KQVector3(away.x * reach, away.y * reach, 0.0f);
    SimScene* scene = Scene();
    return scene && scene->FixupLocation(out, false);
}

bool CoverPointMgr::GetCoverWallDirections(const CoverPoint& point, KQVector3& leftToRight,
                                           KQVector3& normalOut) const {
    if (point.IsCylinder()) return false;
    CoverWall wall;
    const KQVector3& at = point.GetLocation();
    // The stored boundaries are offsets in plan, so the ends are rebuilt at the point's own
    // height. They follow the sides as turned when the point was made, not the order of the mesh's
    // edge.
    wall.mLeft = at + KQVector3(point.GetLeftBoundry().x, point.GetLeftBoundry().y, 0.0f);
    wall.mRight = at + KQVector3(point.GetRightBoundry().x, point.GetRightBoundry().y, 0.0f);
    wall.mCenter = (wall.mLeft + wall.mRight) * 0.5f;
    if (!SetUpWall(wall)) return false;
    leftToRight = wall.mLeftToRight;
    normalOut = wall.mNormalOut;
    return true;
}

bool CoverPointMgr::ShieldsFrom(const CoverPoint& point, const KQVector3& threat) const {
    KQVector3 standing;
    return GetCoverPosition(&point, threat, standing) && point.ProvidesCoverFrom(threat, standing);
}

bool CoverPointMgr::Search(const KQVector3& position, const KQVector3* threat, float radius, float smallestRadius,
                           CoverPoint** point, bool requireCover, bool coverFirst) {
    std::int32_t cx = 0, cy = 0;
    // A position outside the grid fails even when the caller already holds a point, and a NaN
    // radius is rejected here as well.
    if (!point || !(radius >= 0.0f) || !CellOf(position, cx, cy)) return false;
    float best = radius * radius;
    const float smallest = smallestRadius * smallestRadius;
    CoverPoint* choice = *point;
    bool found = false;
    if (choice) {
        // A held point replaces the radius as the limit to beat and is not itself tested again.
        // The search then answers true even if it finds nothing nearer.
        best = choice->GetLocation().DistanceSquared(position);
        found = true;
    }
    const float threatDistance = kThreatDistance * kThreatDistance;
    const auto rows = static_cast<std::int32_t>(mCells.size() / mCellsAcross);
    const auto across = static_cast<std::int32_t>(mCellsAcross);
    // No ring beyond the grid's larger side holds a cell.
    const float rings = std::fmin(radius / kCellSize + 1.0f, static_cast<float>(std::max(rows, across)));
    const auto reach = static_cast<std::int32_t>(rings);
    // Ring by ring outwards, each ring's cells in rows: the first point found wins a tie.
    const auto visit = [&](std::int32_t x, std::int32_t y) {
        if (x < 0 || x >= across) return;
        for (CoverPoint& candidate : mCells[static_cast<std::size_t>(x + y * across)]) {
            if (candidate.IsTaken()) continue;
            const float distance = candidate.GetLocation().DistanceSquared(position);
            // Both limits are strict. With a smallest radius of 0 the lower one is off, so a point
            // exactly at the position can still be found.
            if (!(distance < best) || !(distance > smallest || smallestRadius <= 0.0f)) continue;
            if (threat) {
                const bool far = candidate.GetLocation().DistanceSquared(*threat) > threatDistance;
                // Both orders accept the same candidates; only which test runs first differs.
                if (coverFirst) {
                    if (requireCover && !ShieldsFrom(candidate, *threat)) continue;
                    if (!far) continue;
                } else {
                    if (!far) continue;
                    if (requireCover && !ShieldsFrom(candidate, *threat)) continue;
                }
            }
            best = distance;
            choice = &candidate;
            found = true;
        }
    };
    // The rings are not cut short at the first find: a point in the centre cell may be 9 m away
    // while one in the next cell is 1 m away.
    for (std::int32_t ring = 0; ring <= reach; ++ring) {
        for (std::int32_t y = std::max(0, cy - ring); y <= std::min(rows - 1, cy + ring); ++y) {
            // The ring's first and last rows are walked whole and the rows between only at their
            // two ends, so no cell is visited twice.
            if (y == cy - ring || y == cy + ring) {
                for (std::int32_t x = cx - ring; x <= cx + ring; ++x) visit(x, y);
            } else {
                visit(cx - ring, y);
                if (ring != 0) visit(cx + ring, y);
            }
        }
    }
    if (found) *point = choice;
    return found;
}

bool CoverPointMgr::FindNearestCoverPoint(const KQVector3& position, const KQVector3* threat, float radius,
                                          CoverPoint** point, bool requireCover) {
    return Search(position, threat, radius, 0.0f, point, requireCover, false);
}

bool CoverPointMgr::FindCoverPointBeyond(const KQVector3& position, const KQVector3* threat, float largestRadius,
                                         float smallestRadius, CoverPoint** point, bool requireCover) {
    return Search(position, threat, largestRadius, smallestRadius, point, requireCover, true);
}

bool CoverPointMgr::ScoreCorridorCover(const CoverCorridor& corridor, const CoverPoint& candidate, float& best) const {
    const KQVector3& at = candidate.GetLocation();
    const KQVector3& min = corridor.mAcceptBox.GetMin();
    const KQVector3& max = corridor.mAcceptBox.GetMax();
    if (!(at.x >= min.x && at.x <= max.x && at.y >= min.y && at.y <= max.y && at.z >= min.z && at.z <= max.z)) {
        return false;
    }
    const KQVector2 p = Plan(at);
    const float toA = p.DistanceSquared(corridor.mA);
    const float toB = p.DistanceSquared(corridor.mB);
    if (!(toA > corridor.mMinDistanceSquaredFromEnds) || !(toB > corridor.mMinDistanceSquaredFromEnds)) return false;
    const float fromSegment = KQGeometry2::DistanceSquaredToSegment(p, corridor.mA, corridor.mB);
    if (!(fromSegment < corridor.mMaxDistanceSquaredFromSegment)) return false;
    // Low scores favour points close to the start and to the line. With mA (0, 0), mB (20, 0) and
    // a point at (6, 3), this is 45 + 9 = 54.
    const float score = toA + fromSegment;
    if (!(score < best)) return false;
    best = score;
    return true;
}

bool CoverPointMgr::FindCoverInCorridor(const CoverCorridor& corridor, const KQVector3& threat, CoverPoint** point) {
    if (!point) return false;
    float best = FLT_MAX;
    CoverPoint* choice = *point;
    if (choice) {
        const KQVector2 p = Plan(choice->GetLocation());
        // The held point is scored by the same formula but not tested against the corridor's
        // limits.
        best = p.DistanceSquared(corridor.mA) + KQGeometry2::DistanceSquaredToSegment(p, corridor.mA, corridor.mB);
    }
    const KQVector3& min = corridor.mSearchBox.GetMin();
    const float width = corridor.mSearchBox.GetMax().x - min.x;
    const float depth = corridor.mSearchBox.GetMax().y - min.y;
    CoverPoint* candidate = nullptr;
    for (float x = 0.0f; x < width; x += kCorridorStep) {
        for (float y = 0.0f; y < depth; y += kCorridorStep) {
            // Probes stand at the search box's lowest height, and the search measures distance
            // with height, so points far above that level are out of reach.
            const KQVector3 probe(min.x + x, min.y + y, min.z);
            // The candidate carries over as the held point of the next probe's search, so it
            // changes only for one strictly nearer to that probe. Scoring the same one again
            // cannot win, because a score must be strictly lower.
            if (FindNearestCoverPoint(probe, &threat, kCorridorStep, &candidate, true) && candidate &&
                ScoreCorridorCover(corridor, *candidate, best)) {
                choice = candidate;
            }
        }
    }
    if (choice == *point) return false;
    *point = choice;
    return true;
}

bool CoverPointMgr::FindCoverPointAt(const KQVector3& position, CoverPoint** point) {
    if (point) *point = nullptr;
    const std::int32_t cell = GetCellIndex(position);
    if (cell < 0) return false;
    for (CoverPoint& candidate : mCells[static_cast<std::size_t>(cell)]) {
        // A cylinder matches within 2.5 m (6.25 squared), because a soldier using it stands beside
        // it and not at its centre. Only the position's own cell is searched, and the first match
        // in it is taken.
        const bool match = candidate.IsCylinder() ? candidate.GetLocation().DistanceSquared(position) < 6.25f
                                                  : candidate.GetLocation().IsEqual(position);
        if (!match) continue;
        if (point) *point = &candidate;
        return true;
    }
    return false;
}

// --- Memory

std::uint32_t CoverPointMgr::GetMemoryUsage() const {
    std::size_t bytes = 0;
    // Counts the points in use, not the capacity the vectors have reserved.
    for (const auto& cell : mCells) bytes += 8 + cell.size() * sizeof(CoverPoint);
    return static_cast<std::uint32_t>(bytes);
}

void CoverPointMgr::LogMemoryStats() const {
    KQChannelLine(0, "  CoverPointMgr:: CoverPoint Count: ", GetTotalCoverPoints());
    KQChannelLine(0, "CoverPointMgr:: Total bytes = ", GetMemoryUsage());
}
