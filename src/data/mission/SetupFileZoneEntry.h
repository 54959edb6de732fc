// SetupFileZoneEntry: an area of the map (a box between two corners, a circle around
// corner 0 through corner 1, or a polygon), with the game-type roles it plays. Respawn
// cameras and barrages hold a whole copy of their zone. Geometry works in x and y; z is
// height.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "data/mission/SetupObjectEntry.h"

enum SetupZoneType : std::int32_t {
    ztBox = 0,     // the rectangle between the corners
    ztRadius = 1,  // a circle around corner 0 through corner 1
};

// The environment tag of zones and rooms that set none.
inline constexpr std::int32_t kSetupDefaultEnvTag = 19;

class SetupFileZoneEntry : public SetupEntryOf<SetupFileZoneEntry> {
public:
    // Polygon zones count the crossings of a segment from the point this far along x.
    static constexpr float kCrossingRay = 10000.0f;

    // A polygon zone by the crossing count; else a circle by squared x-y distance to
    // corner 0; else the rectangle of the corners, bounds included.
    bool Contains(const KQVector3& point) const;
    // The squared x-y distance between the corners; asserts a circle zone.
    float GetRadiusSquared() const;
    // The mean of a polygon's points (the origin when it has none); corner 0 of a zone of
    // any type but 0; the midpoint of a rectangle's corners.
    KQVector3 GetCenter() const;
    // A zone with a game-type role (assault platoon, firefight spawn, point, base,
    // central area, in or out zone, sound, barrage).
    bool IsSpecial() const;

    std::int32_t mType = ztBox;
    KQVector3 mCorner0 = SetupOrigin();
    KQVector3 mCorner1 = SetupOrigin();
    std::int32_t mLevel = 0;
    float mFacing = 0.0f;
    bool mInsertion = false;
    bool mExtraction = false;
    std::int32_t mPoint = -1;  // -1 = none
    std::int32_t mBase = -1;   // -1 = none
    bool mFirefightSpawn = false;
    std::int32_t mFirefightPlatoon = 0;
    bool mCoopBase = false;
    bool mAssaultPlatoonSet = false;
    std::int32_t mAssaultPlatoon = 0;
    bool mCentralArea = false;
    bool mValeIn = false;
    bool mValeOut = false;
    bool mSound = false;
    std::int32_t mEnvTag = kSetupDefaultEnvTag;
    bool mPolygon = false;
    KQArray<KQVector3> mPolygonPoints{4};
    bool mBarrage = false;
};
