// The static 2D collision of a vertical cylinder moving over the navigation mesh: the
// outlines it may not cross push it out, and the map's cylinders stop or push it.
#include "core/debug/KQAssert.h"
#include "core/math/KQGeometry2.h"
#include "frame/perf/IKQPerfLabels.h"
#include "world/navmesh/NavigationMesh.h"

bool NavigationMesh::StaticCollision2D(const KQVector3& from, KQVector3& to, float radius, bool canClamber, int stance,
                                       bool slide, bool testCylinders, bool useCrouchCylinders,
                                       bool proneUsesCrouchCylinders) {
    static KQPerfLabel label("StaticCollision2D_NavigationMeshStaticCollision2D");
    KQPerfScope scope(label);
    if (stance == 3) stance = kCrouchStanceType;
    KQASSERT(stance>=0 && stance<kNumCollisionCylinderTypes);
    if (stance < 0 || stance >= kNumCollisionCylinderTypes) stance = kUprightStanceType;
    int cylinderStance = stance;
    if (useCrouchCylinders || (proneUsesCrouchCylinders && stance == kProneStanceType)) {
        cylinderStance = kCrouchStanceType;
    }
    const std::uint16_t start = GetMeshIndex(from);
    if (start == kInvalidArrayIndex16) {
        to = from;
        return true;
    }
    ++mQueryStamp;
    const KQVector2 from2(from.x, from.y);
    KQVector2 target(to.x, to.y);
    const KQVector2 min(std::fmin(from2.x, target.x) - radius, std::fmin(from2.y, target.y) - radius);
    const KQVector2 max(std::fmax(from2.x, target.x) + radius, std::fmax(from2.y, target.y) + radius);
    constexpr std::uint16_t kMaxPolys = 10;
    std::uint16_t polyIndexArray[kMaxPolys];
    std::uint16_t numPolys = 0;
    GetPolygonsInBoundingBox(min, max, start, polyIndexArray, kMaxPolys, numPolys);

    std::uint32_t tagMask = 0;
    if (!useCrouchCylinders) {
        if (stance == kCrouchStanceType) {
            tagMask = kNavTag_NoCrouch;
        } else if (stance == kProneStanceType) {
            tagMask = kNavTag_NoProne;
        } else {
            KQASSERT(stance == kUprightStanceType);
            tagMask = kNavTag_NoStand;
        }
    }

    bool contact = false;
    for (std::uint16_t i = 0; i < numPolys; ++i) {
        const std::uint16_t poly = polyIndexArray[i];
        const NavMeshPolygon& polygon = mPolygons[poly];
        // The outline's walls push the target out, in the outline's order; on a large
        // polygon only the walls near the target are walked, gathered again after a push.
        const std::uint16_t numEdges = polygon.mEdgeIndices.Size();
        const bool indexed = IsIndexed(poly);
        std::uint16_t next = 0;
        while (next < numEdges) {
            std::uint16_t buffer[kMaxGatheredSlots];
            const std::uint16_t* slots = buffer;
            std::uint16_t count = 0;
            const KQVector2 reach(radius, radius);
            const bool gathered =
                indexed && GatherSlots(mOutlineByCell, poly, target - reach, target + reach, next, buffer, slots, count);
            const std::uint16_t first = next;
            const std::uint16_t steps = gathered ? count : static_cast<std::uint16_t>(numEdges - first);
            bool pushed = false;
            for (std::uint16_t step = 0; step < steps && !pushed; ++step) {
                const std::uint16_t slot = gathered ? slots[step] : static_cast<std::uint16_t>(first + step);
                const std::uint16_t edge = polygon.mEdgeIndices[slot];
                if (!ValidEdge(edge)) continue;
                const NavMeshEdge& record = mEdges[edge];
                const bool passable = record.mPoly2Index != kInvalidArrayIndex16;
                const bool requiresClamber = (record.mFlags & (kNavEdge_ClimbUpFrom1 | kNavEdge_ClimbUpFrom2)) != 0;
                const std::uint16_t other = GetOtherPolygon(edge, poly);
                bool open = passable;
                if (open && requiresClamber && !canClamber && IsClimbUpFrom(edge, poly)) open = false;
                if (open && ValidPolygon(other) && (mPolygons[other].mTag & tagMask)) open = false;
                if (open) continue;
                const KQVector2 a = Vertex2D(record.mVertexA), b = Vertex2D(record.mVertexB);
                KQVector2 normal;
                GetEdgeNormal(edge, poly, normal);
                const float d = (target - a).Dot(normal);
                if (d < 0.0f || d >= radius) continue;
                if (!KQGeometry2::SegmentTouchesCircle(a, b, normal, target, radius)) continue;
                contact = true;
                if (!slide) return true;
                target = target + normal * (radius - d + 0.005f);
                next = static_cast<std::uint16_t>(slot + 1);
                pushed = gathered;
            }
            if (!pushed) break;
        }
        if (!testCylinders) continue;
        KQArray16<KQCollisionCylinder>& cylinders = mCollisionCylinders[cylinderStance];
        for (std::uint16_t k : polygon.mCylinderIndices[cylinderStance]) {
            if (k >= cylinders.Size()) continue;
            KQCollisionCylinder& cylinder = cylinders[k];
            if (cylinder.mQueryStamp == mQueryStamp) continue;
            cylinder.mQueryStamp = mQueryStamp;
            if (IsZero(cylinder.mRadius)) continue;
            KQVector2 moved = target;
            bool touchesOuter = false;
            if (!cylinder.Collide2D(from2, moved, radius, slide, &touchesOuter)) continue;
            contact = true;
            if (!slide) return true;
            target = moved;
        }
    }
    to.x = target.x;
    to.y = target.y;
    return contact;
}
