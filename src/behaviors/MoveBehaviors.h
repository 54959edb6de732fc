// MoveBehaviors: the soldier behaviours that walk, watch and ride: a walk to a point (planned
// over the navigation mesh, or one straight leg of a planned route), keeping one's place in
// the fire team's formation, a probe toward a point, watching an arc, and riding a vehicle.
// The fire-team behaviours push them on their members.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class HumanAI;
class IHumanAI;

class LocationBehavior final : public PooledBehavior<LocationBehavior, kLocationBehaviorType, 75, 32> {
public:
    static constexpr const char* kName = "LocationBehavior";
    static constexpr float kDefaultArrivalRadius = 1.65f;
    static constexpr float kVehicleDetourInterval = 2.0f;

    void SetGoal(const KQVector3& point) { mGoal = point; }
    const KQVector3& GetGoal() const { return mGoal; }
    // A leg of a planned route: walked straight, no search of its own.
    void SetDirect(bool on) { mDirect = on; }
    bool IsDirect() const { return mDirect; }
    void SetShootWhileMoving(bool on) { mShootWhileMoving = on; }
    void SetArrivalRadius(float radius) { mArrivalRadius = radius; }
    float GetArrivalRadius() const { return mArrivalRadius; }
    // Reach the point backing up, facing the way one came.
    void SetStepStraight(bool on) { mStepStraight = on; }
    void SetMaxPathLength(float metres) { mMaxPathLength = metres; }
    void SetAllowStanceChange(bool on) { mAllowStanceChange = on; }
    // The move mode while the walk runs; the soldier's own comes back after it.
    void SetMoveMode(std::int32_t mode) { mMoveMode = mode; }

    bool CanShootWhileMoving() const override { return mShootWhileMoving; }
    bool AllowsStanceChange() const override { return mAllowStanceChange; }
    void Reset() override;
    // Finished within the arrival radius, or when no route (or too long a one) is found.
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    // The route over the mesh, its legs pushed on this behaviour; false without one.
    bool Plan(HumanAI& human);
    void Finish(HumanAI& human, bool& completed);

    KQVector3 mGoal{0.0f, 0.0f, 0.0f};
    float mArrivalRadius = kDefaultArrivalRadius;
    float mMaxPathLength = 1e8f;
    std::int32_t mMoveMode = -1;
    std::int32_t mSavedMoveMode = -1;
    bool mDirect = false;
    bool mShootWhileMoving = true;
    bool mStepStraight = false;
    bool mAllowStanceChange = true;
    bool mStarted = false;
    bool mPlanned = false;
};

class MoveInFormationBehavior final
    : public PooledBehavior<MoveInFormationBehavior, kMoveInFormationBehaviorType, 88, 3> {
public:
    static constexpr const char* kName = "MoveInFormationBehavior";

    void SetLeader(IHumanAI* leader);
    IHumanAI* GetLeader() const { return mLeader; }
    void SetSpacing(float metres) { mSpacing = metres; }
    // Added to the spacing before a member moves, when positive.
    void SetExtraTolerance(float metres) { mExtraTolerance = metres; }
    // The member's place is the leader's route point of his slot, not the formation's spot.
    void SetFollowLeaderRoute(bool on) { mFollowLeaderRoute = on; }
    bool IsMovingToSlot() const { return mMovingToSlot; }

    bool IsStationary() const override { return !mMovingToSlot; }
    void Reset() override;
    // Finished when the leader is gone or dead.
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    IHumanAI* mLeader = nullptr;
    std::int32_t mLeaderID = -1;
    float mSpacing = LocationBehavior::kDefaultArrivalRadius;
    float mExtraTolerance = -1.0f;
    float mNextMoveTime = 0.0f;
    bool mFollowLeaderRoute = false;
    bool mMovingToSlot = true;
};

class ProbeBehavior final : public PooledBehavior<ProbeBehavior, kProbeBehaviorType, 95, 2> {
public:
    static constexpr const char* kName = "ProbeBehavior";

    void SetTarget(const KQVector3& point) { mTarget = point; }
    void SetStopOnContact(bool on) { mStopOnSighting = on; }
    void SetMaxDistance(float metres) { mMaxDistance = metres; }
    bool IsProbeDone() const { return mDone; }

    void Reset() override;
    // A walk toward the target, at most the distance; done when it ends.
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    KQVector3 mTarget{0.0f, 0.0f, 0.0f};
    float mMaxDistance = 20.0f;
    bool mStopOnSighting = true;
    bool mStarted = false;
    bool mDone = false;
};

class CoverAreaBehavior final : public PooledBehavior<CoverAreaBehavior, kCoverAreaBehaviorType, 89, 4> {
public:
    static constexpr const char* kName = "CoverAreaBehavior";
    static constexpr float kLookAroundPeriod = 3.0f;

    // The point watched from, the direction watched and the arc's half angle (radians).
    void SetArea(const KQVector3& point, const KQVector3& direction, float halfAngle) {
        mCoverLocation = point;
        mDirection = direction;
        mHalfAngle = halfAngle;
    }
    const KQVector3& GetCoverLocation() const { return mCoverLocation; }
    const KQVector3& GetDirection() const { return mDirection; }
    float GetHalfAngle() const { return mHalfAngle; }
    void SetGuardDirection(const KQVector3& direction) { mDirection = direction; }
    void SetEndTime(float time) { mEndTime = time; }
    float GetEndTime() const { return mEndTime; }
    void SetNoLookAround(bool on) { mNoLookAround = on; }
    void SetGunID(std::int32_t id) { mGunID = id; }
    std::int32_t GetGunID() const { return mGunID; }

    void Reset() override;
    // Looks round the arc every 3 s; finished at the end time (none below 0).
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    KQVector3 mCoverLocation{0.0f, 0.0f, 0.0f};
    KQVector3 mDirection{1.0f, 0.0f, 0.0f};
    float mHalfAngle = 0.0f;
    float mEndTime = -1.0f;
    float mNextLookTime = 0.0f;
    std::int32_t mLookStep = 0;
    std::int32_t mGunID = -1;
    bool mNoLookAround = false;
};

class RideBehavior final : public PooledBehavior<RideBehavior, kRideBehaviorType, 127, 2> {
public:
    static constexpr const char* kName = "RideBehavior";
    enum RideState : std::int32_t { kBoarding = 0, kRiding = 1, kLeaving = 2 };

    void SetVehicleName(const KQString& name) { mVehicleName = name; }
    const KQString& GetVehicleName() const { return mVehicleName; }
    // The driver's seat.
    void SetSeatFlag(bool driver) { mDriver = driver; }
    bool GetSeatFlag() const { return mDriver; }
    RideState GetRideState() const { return mRideState; }
    // The soldier gets off; the ride ends at its next run.
    void Exit(HumanAI& human);

    void Reset() override;
    // Asks once to board the named vehicle (872), then rides until it leaves.
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    KQString mVehicleName;
    std::int32_t mVehicleID = -1;
    RideState mRideState = kBoarding;
    bool mDriver = false;
};
