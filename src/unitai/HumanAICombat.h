// HumanAICombat: a soldier's fire decisions and shot rolls: each frame, with the threat his AI
// chose, whether he fires a short burst on the move or pushes aimed or suppressive fire; for
// each round his weapon fires, its direction and whether it is meant to hit.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/math/KQVector.h"
#include "sim/objects/IHumanAIShots.h"

class GunFile;
class HumanAI;
class KQRandom;
class VokSimController;
class VokStreamReader;

// The AI fields of a shot the simulation reports to the debugging tool.
using HumanAIShotReport = AIShotReport;

// What the hit roll multiplies, gathered from the soldier, his weapon and his target; the
// soldier AI fills it for a shot, the tests by hand.
struct HumanAIShotFactors {
    enum Motion : std::int32_t { kStill = 0, kShuffling, kWalking, kRunning };
    enum RateOfFire : std::int32_t { kSingle = 0, kBurst, kFullAuto };
    float mRangeAccuracy = 1.0f;
    std::int32_t mRateOfFire = kSingle;
    bool mScriptControlled = true;
    std::int32_t mSuppressionLevel = 0;
    std::int32_t mMotion = kStill;
    std::int32_t mStance = 0;
    std::int32_t mTargetStance = 0;
    // The difficulty applies (single player or co-operative play); hard otherwise normal.
    bool mDifficultyApplies = false;
    bool mHard = false;
    float mAccuracyScale = 1.0f;
    bool mTargetProtected = false;
};

class HumanAICombat {
public:
    enum FiringMode : std::int32_t { fmAimed = 0, fmSuppress, fmMoving, fmLocation, fmLauncher, fmFixed };
    // Body-part codes of the shot report.
    enum BodyPart : std::int32_t { kHead = 0, kSecondLeg, kFirstLeg, kSecondArm, kFirstArm, kChest };
    static constexpr float kHoldFireWindow = 2.0f;

    explicit HumanAICombat(HumanAI* owner = nullptr) : mHumanAI(owner) { Reset(); }
    void Reset();

    // The per-frame fire decision with the threat the AI chose (in action).
    void Update(VokSimController* nextThreat);
    void ClearNextThreat() { mNextThreat = nullptr; }
    VokSimController* GetNextThreat() const { return mNextThreat; }
    void SetNextThreat(VokSimController* threat) { mNextThreat = threat; }
    VokSimController* GetThreat() const { return mThreat; }
    const KQVector3& GetTargetLocation() const { return mTargetLocation; }
    std::int32_t GetFiringMode() const { return mFiringMode; }
    float GetAccuracyScale() const { return mAccuracyScale; }
    void SetAccuracyScale(float scale) { mAccuracyScale = scale; }

    // The modes the firing behaviours set before they pull the trigger.
    void SetAimedThreat(VokSimController* threat) { SetMode(fmAimed, threat); }
    void SetSuppressThreat(VokSimController* threat) { SetMode(fmSuppress, threat); }
    void SetMovingFireThreat(VokSimController* threat) { SetMode(fmMoving, threat); }
    void SetTargetLocation(const KQVector3& point) {
        mFiringMode = fmLocation;
        mTargetLocation = point;
    }
    void SetLauncherTarget(const KQVector3& point) {
        mFiringMode = fmLauncher;
        mTargetLocation = point;
    }

    // No fire for 2 s after medical attention; the window clears itself once passed.
    void StartHoldFire();
    bool IsHoldingFire();
    float GetHoldFireEndTime() const { return mHoldFireEndTime; }

    // Moving fire's burst times (0: none).
    float GetBurstStartTime() const { return mBurstStartTime; }
    float GetLastBurstShotTime() const { return mLastBurstShotTime; }

    // The round leaving muzzle from a weapon along facing (unit): out its unit direction,
    // the answer whether it is meant to hit.
    bool GetShotTarget(const KQVector3& muzzle, const KQVector3& facing, KQVector3& out);
    // The AI fields of the last shot (any soldier's: they are shared until the next one).
    void FillShotReport(HumanAIShotReport& report) const;
    // The chance to suppress rather than aim at the next threat, rolled.
    bool PreferSuppression();
    // A soldier of the player's squad manning a gun: the nearest enemy vehicle his gun can
    // aim at, with an attack pushed when asked; null for any other soldier.
    VokSimController* FindVehicleTarget(bool pushBehavior);

    // The steps of the shot, open for the tests.
    // The gun data's accuracy at distance d (point blank, the three ranges, out of range);
    // the short, medium and long ranges and their accuracies as the gun data holds them.
    static float RangeAccuracy(const GunFile& gun, float d);
    static float RangeAccuracy(const float (&ranges)[3], const float (&accuracies)[3], float d);
    // The range accuracy times the seven multipliers in their order.
    static float HitChance(const HumanAIShotFactors& factors);
    // The body part a hit aims at for a uniform r in [0, 1).
    static std::int32_t ChooseHitPart(bool scriptControlled, float r);
    // The angle a shot may leave the facing by, d metres to the aim point.
    static float AllowedShotAngle(float d);

    // Accuracy scale, threat id (-1 none), target location, next threat id, burst start,
    // last burst shot, firing mode, hold-fire end. An id that no longer resolves reads as null.
    // A saved game is read while the soldiers of before still stand: the two threats stay
    // null, kept as ids, until LinkSaved finds them among the soldiers read with it.
    void Save(std::ostream& out) const;
    bool Load(VokStreamReader& in);
    void LinkSaved();

private:
    void SetMode(std::int32_t mode, VokSimController* threat) {
        mFiringMode = mode;
        mThreat = threat;
    }
    void MovingFire();
    bool RollHit(const GunFile* gun);
    KQVector3 ChooseHitPoint();
    KQVector3 ChooseMissPoint() const;
    KQVector3 WildShot(const KQVector3& muzzle, const KQVector3& facing) const;
    float Now() const;
    // The soldier's own stream (the shared one without a soldier).
    KQRandom& Random() const;

    HumanAI* mHumanAI;
    float mAccuracyScale;
    VokSimController* mThreat;
    KQVector3 mTargetLocation;
    VokSimController* mNextThreat;
    float mBurstStartTime;
    float mLastBurstShotTime;
    std::int32_t mFiringMode;
    float mHoldFireEndTime;
    // The threats' ids as Load read them, until LinkSaved resolves them.
    bool mLinkPending = false;
    std::uint32_t mSavedThreatID = 0xFFFFFFFFu;
    std::uint32_t mSavedNextThreatID = 0xFFFFFFFFu;
};
