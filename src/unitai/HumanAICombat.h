// HumanAICombat: a soldier's fire decisions and shot rolls. Its fields and their saved
// form are kept from the start; the firing itself comes with the soldier's fighting.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/math/KQVector.h"

class VokSimController;
class VokStreamReader;

class HumanAICombat {
public:
    enum FiringMode : std::int32_t { fmAimed = 0, fmSuppress, fmMoving, fmLocation, fmLauncher, fmFixed };

    HumanAICombat() { Reset(); }
    void Reset();

    float GetAccuracyScale() const { return mAccuracyScale; }
    void SetAccuracyScale(float scale) { mAccuracyScale = scale; }
    VokSimController* GetThreat() const { return mThreat; }
    VokSimController* GetNextThreat() const { return mNextThreat; }
    void SetNextThreat(VokSimController* threat) { mNextThreat = threat; }
    std::int32_t GetFiringMode() const { return mFiringMode; }

    // Accuracy scale, threat id (-1 none), target location, next threat id, burst start,
    // last burst shot, firing mode, hold-fire end. An id that no longer resolves reads as null.
    void Save(std::ostream& out) const;
    bool Load(VokStreamReader& in);

private:
    float mAccuracyScale;
    VokSimController* mThreat;
    KQVector3 mTargetLocation;
    VokSimController* mNextThreat;
    float mBurstStartTime;
    float mLastBurstShotTime;
    std::int32_t mFiringMode;
    float mHoldFireEndTime;
};
