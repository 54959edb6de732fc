/*
 * Answers where a zone lies and whether it has a game-type role. A set mPolygon takes precedence
 * over mType in both Contains and GetCenter, and the corners then play no part.
 */
#include "data/mission/SetupFileZoneEntry.h"

#include "core/debug/KQAssertText.h"
#include "core/math/KQGeometry2.h"

bool SetupFileZoneEntry::Contains(const KQVector3& point) const {
    if (mPolygon) {
        // Edges the segment from the point kCrossingRay along +x meets. Touching at an end
        // counts, so a corner on the segment counts for both its edges; an edge along the
        // segment counts for none.
        const KQVector2 from(point.x, point.y);
        const KQVector2 to(point.x + kCrossingRay, point.y);
        // An odd count means inside: from within a convex polygon the segment leaves through one
        // edge, while from its left it enters and leaves through two. The polygon must end before
        // the segment does.
        return (KQGeometry2::CountEdgeCrossings(mPolygonPoints.Ptr(), mPolygonPoints.Size(), from, to) & 1u) != 0;
    }
    if (mType == ztRadius) {
        const float dx = point.x - mCorner0.x;
        const float dy = point.y - mCorner0.y;
        return dx * dx + dy * dy <= GetRadiusSquared();
    }
    // The corners may come in either order, so each axis is sorted first: (8, 1) and (2, 5) give x
    // 2 to 8 and y 1 to 5.
    const float minX = mCorner0.x < mCorner1.x ? mCorner0.x : mCorner1.x;
    const float maxX = mCorner0.x < mCorner1.x ? mCorner1.x : mCorner0.x;
    const float minY = mCorner0.y < mCorner1.y ? mCorner0.y : mCorner1.y;
    const float maxY = mCorner0.y < mCorner1.y ? mCorner1.y : mCorner0.y;
    return point.x >= minX && point.x <= maxX && point.y >= minY && point.y <= maxY;
}

float SetupFileZoneEntry::GetRadiusSquared() const {
    KQASSERT_TEXT(mType == ztRadius, "mType == ztRadius");
    const float dx = mCorner1.x - mCorner0.x;
    const float dy = mCorner1.y - mCorner0.y;
    return dx * dx + dy * dy;
}

KQVector3 SetupFileZoneEntry::GetCenter() const {
    if (mPolygon) {
        KQVector3 sum = SetupOrigin();
        const std::uint32_t count = mPolygonPoints.Size();
        if (count == 0) return sum;
        for (const KQVector3& p : mPolygonPoints) sum += p;
        return sum / static_cast<float>(count);
    }
    if (mType != ztBox) return mCorner0;
    return (mCorner0 + mCorner1) * 0.5f;
}

bool SetupFileZoneEntry::IsSpecial() const {
    // Zero is a real point or base number.
    return mAssaultPlatoonSet || mFirefightSpawn || mPoint >= 0 || mBase >= 0 || mCentralArea || mValeIn || mValeOut ||
           mSound || mBarrage;
}
