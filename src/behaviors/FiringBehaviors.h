// FiringBehaviors: the soldier's firing behaviours his combat part pushes: aimed fire at a
// threat (EngageThreatBehavior), suppressive fire at a threat, point or direction until an end
// time (SuppressBehavior), and the attack on a vehicle (AttackVehicleBehavior), with the
// maker the combat part asks for them.
#pragma once

#include <cstdint>

#include "behaviors/FiringSoldier.h"
#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"
#include "unitai/IFiringBehaviors.h"

class HumanAI;
class VokSimController;

class EngageThreatBehavior final : public PooledBehavior<EngageThreatBehavior, kEngageThreatBehaviorType, 81, 8> {
public:
    static constexpr const char* kName = "EngageThreatBehavior";
    enum EngageState : std::int32_t { kInitializing = 0, kAiming, kShooting, kClearingLOS };
    static constexpr float kShotTime = 0.5f;
    static constexpr float kMaxTime = 8.0f;
    // The aim angle the shot needs (22.5 degrees).
    static constexpr float kFacingTolerance = 0.392699f;
    // A teammate this near the line of fire makes the soldier step aside.
    static constexpr float kFriendlyLineRadius = 1.5f;

    // Before the first run.
    void SetThreat(VokSimController* threat);
    void SetThreatID(std::uint32_t id);
    std::uint32_t GetThreatID() const { return mThreatID; }
    std::int32_t GetEngageState() const { return mEngageState; }
    bool IsShooting() const { return mEngageState == kShooting; }
    float GetAimTime() const { return mAimTime; }

    void Reset() override;
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;
    // One execution for the soldier at the game time now.
    void Execute(FiringSoldier& soldier, float now, bool& completed);

protected:
    // The threat's id (-1 none), state, start time, state time, aim time.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    void RestartAiming(FiringSoldier& soldier, const KQVector3& threatPosition, float now);

    std::uint32_t mThreatID = 0xFFFFFFFFu;
    std::int32_t mEngageState = kInitializing;
    float mStartTime = 0.0f;
    float mStateTime = 0.0f;
    float mAimTime = 0.0f;
};

class SuppressBehavior final : public PooledBehavior<SuppressBehavior, kSuppressBehaviorType, 115, 2> {
public:
    static constexpr const char* kName = "SuppressBehavior";
    enum SuppressState : std::int32_t { kInitializing = 0, kAiming, kFiring, kClearingLOS };
    static constexpr float kMinAimTime = 0.5f;
    static constexpr float kPauseAfterBurst = 0.5f;
    // An end time at or below this: none.
    static constexpr float kNoEndTime = -1.0f;
    static constexpr float kFacingTolerance = 0.392699f;
    static constexpr float kFriendlyLineRadius = 2.0f;
    // Without a target point, the one along the direction this far out.
    static constexpr float kDirectionReach = 35.0f;
    static constexpr float kContactMemory = 30.0f;

    // The first three before the first run: a point to fire at, a direction (the point is
    // then found along it), a threat.
    void SetTargetLocation(const KQVector3& point);
    void SetDirection(const KQVector3& direction);
    void SetThreat(VokSimController* threat);
    void SetThreatID(std::uint32_t id);
    void SetEndTime(float time) { mEndTime = time; }
    float GetEndTime() const { return mEndTime; }
    std::uint32_t GetThreatID() const { return mThreatID; }
    std::int32_t GetSuppressState() const { return mSuppressState; }
    bool IsShooting() const { return mSuppressState == kFiring; }
    float GetBurstTime() const { return mBurstTime; }
    const KQVector3& GetTarget() const { return mTarget; }

    void Reset() override;
    // The soldier's suppressing flag goes with the behaviour.
    void Release() override;
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;
    void Execute(FiringSoldier& soldier, float now, bool& completed, Behavior*& addElement);

protected:
    // Direction, target, target given (byte), threat id (-1 none), state, then the end
    // time, state time and burst time.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    void AcquireTarget(FiringSoldier& soldier);
    bool ChoosesGrenade(FiringSoldier& soldier) const;
    bool IsLineOfFireClear(const FiringSoldier& soldier) const;
    bool Faces(const FiringSoldier& soldier) const;

    KQVector3 mDirection{1.0f, 0.0f, 0.0f};
    KQVector3 mTarget{0.0f, 0.0f, 0.0f};
    bool mUseTargetLocation = false;
    std::uint32_t mThreatID = 0xFFFFFFFFu;
    std::int32_t mSuppressState = kInitializing;
    float mStateTime = 0.0f;
    float mBurstTime = 0.0f;
    float mEndTime = 0.0f;
    HumanAI* mHumanAI = nullptr;
};

class FragLocationBehavior final : public PooledBehavior<FragLocationBehavior, kFragLocationBehaviorType, 117, 1> {
public:
    static constexpr const char* kName = "FragLocationBehavior";
    enum FragState : std::int32_t { kAccepting = 0, kAiming = 1, kThrowing = 3, kTakingCover = 4 };
    static constexpr float kPeekTime = 14.0f;
    static constexpr float kThrowHold = 1.0f;
    static constexpr float kBlastWait = 5.0f;
    static constexpr float kLauncherWait = 0.1f;
    // The launch direction must be clear this far, this wide.
    static constexpr float kLaunchCheckDistance = 10.0f;
    static constexpr float kLaunchCheckRadius = 0.5f;
    // A test throw whose landing does not come within this long cannot be predicted.
    static constexpr float kTestThrowTimeout = 5.0f;

    void SetTargetLocation(const KQVector3& point) { mTargetLoc = point; }
    const KQVector3& GetTargetLocation() const { return mTargetLoc; }
    std::int32_t GetFragState() const { return mFragState; }
    float GetTimer() const { return mTimer; }
    bool UsesLauncher() const { return mUseLauncher; }
    bool IsPathChecked() const { return mPathChecked; }

    void Reset() override;
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;
    // One execution for the soldier at the game time now, dt the frame's time.
    void Execute(FiringSoldier& soldier, float now, float dt, bool& completed);

    // The scatter's offset factor and multiplier for a uniform r above 0.3.
    static void ScatterFactors(float r, float& factor, float& multiplier);

protected:
    // State, target, timer, the four flags and the check (a byte each), throw direction.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    bool ModifyTarget(FiringSoldier& soldier);
    void Aim(FiringSoldier& soldier, float now, float dt, bool& completed);

    std::int32_t mFragState = kAccepting;
    KQVector3 mTargetLoc{0.0f, 0.0f, 0.0f};
    KQVector3 mThrowDirection{0.0f, 0.0f, 0.0f};
    bool mTargetModified = false;
    float mTimer = 0.0f;
    bool mUseLauncher = false;
    bool mTestThrowStarted = false;
    bool mPathChecked = false;
    bool mCheckLOS = true;
    // When the test throw left (not streamed: a loaded one waits its full time again).
    float mTestThrowTime = 0.0f;
};

class HumanDestroyTargetBehavior final
    : public PooledBehavior<HumanDestroyTargetBehavior, kHumanDestroyTargetBehaviorType, 136, 1> {
public:
    static constexpr const char* kName = "HumanDestroyTargetBehavior";
    static constexpr std::int32_t kNoTarget = -1;
    static constexpr float kRocketDelay = 1.0f;
    static constexpr float kShotDelay = 0.5f;
    static constexpr float kShotInterval = 2.0f;

    // The object to destroy by its game-object id (-1: the location instead).
    void SetTargetID(std::int32_t id) { mTargetID = id; }
    void SetTargetLocation(const KQVector3& location) { mTargetLocation = location; }
    std::int32_t GetTargetID() const { return mTargetID; }
    const KQVector3& GetTargetLocation() const { return mTargetLocation; }
    bool IsStarted() const { return mStarted; }

    void Reset() override;
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;
    void Execute(FiringSoldier& soldier, float now, bool& completed);

protected:
    // Target id (u32), location, started (byte), next shot time.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    bool IsReadyToFire(FiringSoldier& soldier) const;

    std::int32_t mTargetID = kNoTarget;
    KQVector3 mTargetLocation{0.0f, 0.0f, 0.0f};
    bool mStarted = false;
    float mNextShotTime = 3.40282e+38f;
};

class AcquireLOSBehavior final : public PooledBehavior<AcquireLOSBehavior, kAcquireLOSBehaviorType, 205, 2> {
public:
    static constexpr const char* kName = "AcquireLOSBehavior";
    enum LOSState : std::int32_t { kStarting = 0, kTesting, kDeciding, kTeammateInWay, kWalking, kDone };
    enum SideStepMode : std::int32_t { kNoSideStep = 0, kPlusSide, kMinusSide, kClosingIn };
    static constexpr float kTimeLimit = 15.0f;
    static constexpr float kSearchFirstStep = 2.0f;
    static constexpr float kSearchGrowth = 2.0f;
    static constexpr float kSearchLastStep = 15.0f;
    static constexpr float kRangeSlack = 4.0f;
    static constexpr float kTeammateRadius = 0.5f;
    // The narrowest cylinder a test of this behavior is drawn with.
    static constexpr float kShownLOSRadius = 0.1f;
    // Whether every line-of-fire test draws its cylinder ("showLOSCylinders").
    static bool sShowCylinders;

    AcquireLOSBehavior* SetTargetID(std::int32_t id) {
        mTargetID = id;
        mInitialized = false;
        return this;
    }
    AcquireLOSBehavior* SetAimPoint(const KQVector3& point) {
        mAimPoint = point;
        return this;
    }
    AcquireLOSBehavior* SetIdealStartPosition(const KQVector3& position) {
        mIdealStartPosition = position;
        return this;
    }
    AcquireLOSBehavior* SetLOSRadius(float radius) {
        mLOSRadius = radius;
        return this;
    }
    AcquireLOSBehavior* SetMinRangeSquared(float range) {
        mMinRangeSquared = range;
        return this;
    }
    AcquireLOSBehavior* SetMaxRangeSquared(float range) {
        mMaxRangeSquared = range;
        return this;
    }
    AcquireLOSBehavior* SetKeepStance(bool on) {
        mKeepStance = on;
        return this;
    }
    AcquireLOSBehavior* SetLOSMode(std::int32_t mode) {
        mLOSMode = mode;
        return this;
    }
    AcquireLOSBehavior* SetAimPointChoice(bool useAimPoints, std::int32_t index) {
        mUseAimPoints = useAimPoints;
        mAimPointIndex = index;
        return this;
    }
    std::int32_t GetLOSState() const { return mLOSState; }
    std::int32_t GetSideStepMode() const { return mSideStepMode; }
    bool IsSearching() const { return mSearching; }
    float GetSearchStep() const { return mSearchStep; }
    bool IsSearchPlusSide() const { return mSearchPlusSide; }
    const KQVector3& GetAimPoint() const { return mAimPoint; }

    void Reset() override;
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;
    void Execute(FiringSoldier& soldier, float now, bool& completed);

    // One step of the side-step search (at most two candidates); true when one is clear.
    bool FindSideStep(FiringSoldier& soldier);
    bool MoveToPos(FiringSoldier& soldier, const KQVector3& position);

protected:
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    bool HasLineOfFire(FiringSoldier& soldier, const KQVector3& from, const KQVector3& to);
    bool MoveSideways(FiringSoldier& soldier, bool plusSide, float distance);
    KQVector3 PredictedTarget(FiringSoldier& soldier) const;
    bool SideStep(FiringSoldier& soldier, const KQVector3& from);
    void UpdateStance(FiringSoldier& soldier);
    void Decide(FiringSoldier& soldier);
    float HeightAboveGround(const FiringSoldier& soldier, const KQVector3& point) const;

    std::int32_t mTargetID = -1;
    KQVector3 mAimPoint{0.0f, 0.0f, 0.0f};
    KQVector3 mIdealStartPosition{0.0f, 0.0f, 0.0f};
    bool mInitialized = false;
    bool mTriedStartPosition = false;
    bool mCanSeeAimPos = false;
    std::int32_t mLOSState = kStarting;
    KQVector3 mDirToTarget{0.0f, 0.0f, 0.0f};
    float mMaxRangeSquared = 1600.0f;
    float mMinRangeSquared = 25.0f;
    KQVector3 mMuzzlePosition{0.0f, 0.0f, 0.0f};
    float mLOSRadius = 0.2f;
    bool mKeepStance = true;
    std::int32_t mLastStance = 0;
    std::int32_t mPreferredStance = 0;
    KQVector3 mSideVector{0.0f, 0.0f, 0.0f};
    std::int32_t mSideStepMode = kNoSideStep;
    std::uint8_t mSideStepCount = 0;
    float mStartTime = 0.0f;
    bool mSearching = false;
    float mSearchStep = 0.0f;
    bool mSearchPlusSide = false;
    std::int32_t mLOSMode = 3;
    bool mTargetIsMovingAircraft = false;
    float mNextAimPointTime = 0.0f;
    bool mUseAimPoints = false;
    std::int32_t mAimPointIndex = 0;
};

class AttackVehicleBehavior final : public PooledBehavior<AttackVehicleBehavior, kAttackVehicleBehaviorType, 202, 2> {
public:
    static constexpr const char* kName = "AttackVehicleBehavior";
    enum AttackState : std::int32_t {
        kStarting = 0,
        kChoosing,
        kFragging,
        kWalkingToGun,
        kMounting,
        kMounted,
        kPositioning,
        kRepositioning,
        kAimAndFire,
        kThrowing,
        kBursting,
        kDone
    };
    static constexpr std::int32_t kTankClass = 2;
    static constexpr float kMinAimDelay = 1.0f;
    static constexpr float kMovingMinAimDelay = 0.5f;
    // The look within this of the facing, and the shot at least this far from straight up.
    static constexpr float kFireFacing = 0.3926991f;
    static constexpr float kFireFromUp = 0.62831855f;
    // Stand-in for the vehicle's own bounding sphere in the airspace test.
    static constexpr float kVehicleRadius = 3.0f;

    AttackVehicleBehavior* SetVehicleID(std::uint32_t id) {
        mVehicleID = static_cast<std::int32_t>(id);
        mInitialized = false;
        return this;
    }
    AttackVehicleBehavior* SetIdealStartPosition(const KQVector3& position) {
        mIdealStartPosition = position;
        return this;
    }
    AttackVehicleBehavior* SetPreferredStance(std::int32_t stance) {
        mPreferredStance = stance;
        return this;
    }
    AttackVehicleBehavior* SetCanLeaveGun(bool on) {
        mCanLeaveGun = on;
        return this;
    }
    std::uint32_t GetVehicleID() const { return static_cast<std::uint32_t>(mVehicleID); }
    std::int32_t GetAttackState() const { return mAttackState; }
    std::int32_t GetIdealShootingState() const { return mIdealShootingState; }
    float GetAimDelay() const { return mAimDelay; }
    float GetBurstDuration() const { return mBurstDuration; }
    float GetBurstStartTime() const { return mBurstStartTime; }

    void Reset() override;
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;
    void Execute(FiringSoldier& soldier, float now, float dt, bool& completed);

protected:
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    void ChooseTactic(FiringSoldier& soldier, const FiringTarget& vehicle);
    bool UseStationaryGun(FiringSoldier& soldier, const FiringTarget& vehicle);
    bool HasLineOfFire(FiringSoldier& soldier, const KQVector3& from, const KQVector3& to) const;
    bool UpdateStance(FiringSoldier& soldier);
    void EnterIdealShootingState(FiringSoldier& soldier, bool moving, float now);
    void AimAndFire(FiringSoldier& soldier, const FiringTarget& vehicle, float now);
    void Finish(FiringSoldier& soldier);

    std::int32_t mVehicleID = -1;
    KQVector3 mAimPoint{0.0f, 0.0f, 0.0f};
    KQVector3 mIdealStartPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mDirToTarget{0.0f, 0.0f, 0.0f};
    KQVector3 mShooterPosition{0.0f, 0.0f, 0.0f};
    bool mInitialized = false;
    bool mCanSeeAimPos = false;
    bool mAtIdealStart = false;
    std::int32_t mIdealShootingState = kChoosing;
    std::int32_t mAttackState = kStarting;
    std::int32_t mPreferredStance = 0;
    float mMaxRangeSquared = 1600.0f;
    float mMinRangeSquared = 25.0f;
    float mAimDelay = 0.0f;
    float mAimStartTime = 0.0f;
    float mBurstDuration = 0.0f;
    float mBurstStartTime = 0.0f;
    float mTimeInState = 0.0f;
    bool mTriedStationaryGun = false;
    bool mRepositioned = false;
    std::int32_t mGunID = -1;
    std::int32_t mLOSMode = 0;
    bool mCanLeaveGun = true;
    float mLOSRadius = 0.15f;
    float mNextAimPointTime = 0.0f;
    bool mUseAimPoints = false;
    std::int32_t mAimPointIndex = 0;
};

// Makes the three for the combat part; Install fills its slot.
class FiringBehaviorMaker final : public IFiringBehaviors {
public:
    Behavior* MakeEngageThreat(VokSimController* threat) override;
    Behavior* MakeSuppress(VokSimController* threat, float endTime) override;
    Behavior* MakeAttackVehicle(std::uint32_t vehicleID, const KQVector3& startPosition, std::int32_t stance,
                                bool canLeaveGun) override;
    IVehicleEngageThreat* MakeVehicleEngageThreat() override;
    static void Install();
};
