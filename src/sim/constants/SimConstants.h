// SimConstants: the simulation's shared, read-only world axes and tuning distances, and the
// two debugging flags the "CoverPoints" and "LevelMaps" commands toggle.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class SimConstants : public KQServiceSlot<SimConstants> {
public:
    // Makes the record on the first call; later calls return the same one.
    static SimConstants* Create();
    // Get answers the record, or null before Create (and after Destroy).
    // Deletes the record (the simulation manager's destructor).
    static void Destroy();

    const KQVector3& GetXAxis() const { return mXAxis; }
    const KQVector3& GetUpAxis() const { return mUpAxis; }
    const KQVector3& GetMinusYAxis() const { return mMinusYAxis; }
    float GetStepHeight() const { return mStepHeight; }
    float GetClamberHeightMedium() const { return mClamberHeightMedium; }
    float GetClamberHeightHigh() const { return mClamberHeightHigh; }
    float GetGroundProbeHeight() const { return mGroundProbeHeight; }
    float GetCoverValueA() const { return mCoverValueA; }
    float GetCoverProbeHeight() const { return mCoverProbeHeight; }
    float GetCoverValueB() const { return mCoverValueB; }
    float GetCoverValueC() const { return mCoverValueC; }
    float GetNavMeshProbeRadius() const { return mNavMeshProbeRadius; }
    float GetSoldierCollisionValue() const { return mSoldierCollisionValue; }
    float GetCoverValueD() const { return mCoverValueD; }
    float GetCoverValueE() const { return mCoverValueE; }
    float GetCoverValueF() const { return mCoverValueF; }
    float GetCoverValueG() const { return mCoverValueG; }
    float GetGroundValue() const { return mGroundValue; }
    float GetSightRayLength() const { return mSightRayLength; }
    float GetEyeHeight() const { return mEyeHeight; }
    bool IsShowingCoverPoints() const { return mShowingCoverPoints != 0; }
    bool IsShowingLevelMaps() const { return mShowingLevelMaps != 0; }
    float GetManipulationRangeNear() const { return mManipulationRangeNear; }
    float GetManipulationRangeFar() const { return mManipulationRangeFar; }
    float GetFollowDistance() const { return mFollowDistance; }
    float GetPlatoonSpacing() const { return mPlatoonSpacing; }
    float GetAimConeHalfAngle() const { return mAimConeHalfAngle; }
    // The half sizes of the boxes around demolition and laze points that a squad order's
    // line of aim must enter.
    float GetDemoPointHalfSize() const { return mDemoPointHalfSize; }
    float GetLazePointHalfSize() const { return mLazePointHalfSize; }
    float GetCloseAwarenessRange() const { return mCloseAwarenessRange; }

    void SetShowingCoverPoints(bool on) { mShowingCoverPoints = on ? 1 : 0; }
    void SetShowingLevelMaps(bool on) { mShowingLevelMaps = on ? 1 : 0; }

private:
    SimConstants() = default;

    KQVector3 mXAxis{1.0f, 0.0f, 0.0f};
    KQVector3 mUpAxis{0.0f, 0.0f, 1.0f};
    KQVector3 mMinusYAxis{0.0f, -1.0f, 0.0f};
    float mStepHeight = 0.5f;
    float mClamberHeightMedium = 0.9f;
    float mClamberHeightHigh = 1.1f;
    float mGroundProbeHeight = 1.8f;
    float mCoverValueA = 0.6f;
    float mCoverProbeHeight = 0.3f;
    float mCoverValueB = 1.3f;
    float mCoverValueC = 1.65f;
    float mNavMeshProbeRadius = 0.35f;
    float mSoldierCollisionValue = 0.61f;
    float mCoverValueD = 0.7f;
    float mCoverValueE = 0.85f;
    float mCoverValueF = 0.1f;
    float mCoverValueG = 1.0f;
    float mGroundValue = 1.0f;
    float mSightRayLength = 6.0f;
    float mEyeHeight = 1.75f;
    std::uint8_t mShowingCoverPoints = 0;
    std::uint8_t mShowingLevelMaps = 0;
    float mManipulationRangeNear = 5.0f;
    float mManipulationRangeFar = 10.0f;
    float mFollowDistance = 2.0f;
    float mPlatoonSpacing = 10.0f;
    float mAimConeHalfAngle = 0.7853982f;
    float mCloseAwarenessRange = 8.0f;
    float mDemoPointHalfSize = 5.0f;
    float mLazePointHalfSize = 10.0f;
};
