// BarrageUtility: the trigger of a proximity barrage: an enemy in play, or a squad soldier
// inside the zone's bounding rectangle, tracked from the side he came in by until he stays
// too long or leaves by another side, when he draws one aimed round.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"

class ProximityBarrage;
class SetupFileZoneEntry;
class VokStreamReader;

class BarrageUtility {
public:
    static constexpr std::int32_t kNoSide = -1;
    // Two flags, the tracked index, countdown, two sides, the walk direction, four corners.
    static constexpr std::uint32_t kStreamBytes = 2 + 4 + 4 + 8 + 12 + 32;

    void Initialize(ProximityBarrage* owner, bool squadTriggered, bool enemyTriggered,
                    const KQArray<std::int32_t>& allies, const SetupFileZoneEntry& zone, float threshold,
                    float halfWidth);
    // No tracked soldier, the countdown full, no sides.
    void Reset();
    void SetPlayerAllies(const KQArray<std::int32_t>& allies) { mPlayerAllies = allies; }
    // The trigger and the strike of this frame (the owner's walk or hold).
    void Update(float dt);

    bool IsInitialized() const { return mInitialized; }
    std::int32_t GetTrackedSoldier() const { return mTracked; }
    std::int32_t GetEntrySide() const { return mEntrySide; }
    std::int32_t GetExitSide() const { return mExitSide; }
    float GetCountdown() const { return mCountdown; }
    const KQVector3& GetWalkDirection() const { return mWalkDirection; }
    // The bounding rectangle's corners: (min x, min y), (min x, max y), (max x, max y),
    // (max x, min y).
    const KQVector3& GetCorner(std::uint32_t i) const { return mCorners[i % 4]; }
    bool Contains(const KQVector3& point) const;
    // Of the four sides (corner k to corner k + 1), the one nearest the point in x and y.
    std::int32_t NearestSide(const KQVector3& point) const;

    void Write(std::ostream& out) const;
    // Fails on a tracked index outside the ally list or a side outside -1 to 3.
    bool Read(VokStreamReader& in);

private:
    bool SquadCheck(float dt);
    void StartWalk(bool enemy);

    bool mInitialized = false;
    bool mSquadTriggered = false;
    bool mEnemyTriggered = false;
    std::int32_t mTracked = -1;  // game object id, -1 for none
    float mThreshold = 0.0f;
    float mCountdown = 0.0f;
    std::int32_t mEntrySide = kNoSide;
    std::int32_t mExitSide = kNoSide;
    KQVector3 mWalkDirection{0.0f, 0.0f, 0.0f};
    float mHalfWidth = 0.0f;
    float mMinX = 0.0f, mMaxX = 0.0f, mMinY = 0.0f, mMaxY = 0.0f;
    KQVector3 mCorners[4];
    ProximityBarrage* mOwner = nullptr;
    KQArray<std::int32_t> mPlayerAllies;
};
