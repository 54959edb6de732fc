// ScriptLocation: a place a script tests soldiers and positions against: a sphere (with the level of
// the circle zone it came from), a box or a polygon, built afresh for each test.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQVector.h"

class SetupFileData;
class SetupFileZoneEntry;

class ScriptLocation {
public:
    enum Kind : std::int32_t { kSphere = 0, kBox = 1, kPolygon = 2 };
    // The polygon test counts the edges crossing the segment from the point this far along x.
    static constexpr float kCrossingRay = 10000.0f;

    ScriptLocation() = default;
    void SetSphere(const KQVector3& centre, float radius, std::int32_t level);
    void SetBox(const KQVector3& a, const KQVector3& b, std::int32_t level);
    void SetPolygon(const KQArray<KQVector3>& points, std::int32_t level);
    // The first zone of the setup with the script id: a polygon (level -1), a box for type 0, else a
    // sphere around corner 0 through corner 1; false when no zone has the id.
    bool SetFromZone(const SetupFileData& setup, std::int32_t zoneID);
    void SetFromZoneEntry(const SetupFileZoneEntry& zone);

    // Polygon: an odd count of proper crossings (x and y); box: inclusive in x and y; sphere of
    // level -1: strictly inside in 3-D; a sphere of another level: strictly inside in x and y.
    bool Contains(const KQVector3& point) const;
    // A polygon's mean corner (the origin, asserted, without corners), a sphere's centre, else the
    // middle of the box.
    KQVector3 GetCenter() const;

    // A sphere of a radius about 0 takes the fallback radius.
    void ApplyFallbackRadius(float radius);

    Kind GetKind() const { return mKind; }
    float GetRadius() const { return mRadius; }
    // A box's corners.
    const KQBoundbox& GetBox() const { return mBox; }
    std::int32_t GetLevel() const { return mLevel; }

private:
    Kind mKind = kSphere;
    KQVector3 mCentre{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;
    KQArray<KQVector3> mPoints{4};
    KQBoundbox mBox;
    std::int32_t mLevel = -1;
};
