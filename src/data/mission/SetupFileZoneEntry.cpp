#include "data/mission/SetupFileZoneEntry.h"

#include "core/debug/KQAssertText.h"

bool SetupFileZoneEntry::Contains(const KQVector3& point) const {
    if (mPolygon) {
        // Edges that straddle the point's y (half-open, so a shared vertex counts once)
        // and meet the segment's line between the point and its far end.
        const std::uint32_t count = mPolygonPoints.Size();
        const float farX = point.x + kCrossingRay;
        bool inside = false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const KQVector3& a = mPolygonPoints[i];
            const KQVector3& b = mPolygonPoints[i + 1 < count ? i + 1 : 0];
            if ((a.y > point.y) == (b.y > point.y)) continue;
            const float x = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x >= point.x && x <= farX) inside = !inside;
        }
        return inside;
    }
    if (mType == ztRadius) {
        const float dx = point.x - mCorner0.x;
        const float dy = point.y - mCorner0.y;
        return dx * dx + dy * dy <= GetRadiusSquared();
    }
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
    return mAssaultPlatoonSet || mFirefightSpawn || mPoint >= 0 || mBase >= 0 || mCentralArea || mValeIn || mValeOut ||
           mSound || mBarrage;
}
