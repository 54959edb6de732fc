// MoveBehaviors: the soldier behaviours that walk, watch, ride and heal: a walk to a point
// (planned over the navigation mesh, or one straight leg of a planned route), keeping one's
// place in a formation behind a soldier or a vehicle, a probe toward a point, watching an arc,
// riding a vehicle and treating a downed teammate. The fire-team behaviours push them on their
// members.
#pragma once

#include <cstdint>

#include "ai/ITeamBehaviors.h"
#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "unitai/IProbeReport.h"

class HumanAI;
class IHumanAI;

class LocationBehavior final : public PooledBehavior<LocationBehavior, kLocationBehaviorType, 75, 32> {
public:
    static constexpr const char* kName = "LocationBehavior";
    static constexpr float kDefaultArrivalRadius = 1.65f;
    static constexpr float kVehicleDetourInterval = 2.0f;
    // Two goals closer than this (squared, in plan) are one.
    static constexpr float kMergeDistanceSquared = 0.04f;
    // The normalised way from the goal to the soldier, dotted with the travel direction,
    // above this: he walked past it.
    static constexpr float kPassedGoalDot = 0.233445f;
    enum ApproachMode : std::int32_t { kApproachWalk = 0, kApproachStrafeLeft = 1, kApproachStrafeRight = 2 };

    // The point to reach (hides the behaviour's reported location, Behavior::SetLocation).
    void SetLocation(const KQVector3& point) { mGoal = point; }
    const KQVector3& GetGoal() const { return mGoal; }
    // A leg of a planned route: walked straight, no search and no stuck handling of its own.
    void SetDirect(bool on = true) { mDirect = on; }
    bool IsDirect() const { return mDirect; }
    void SetShootWhileMoving(bool on) { mShootWhileMoving = on; }
    void SetArrivalRadius(float radius) { mArrivalRadius = radius; }
    float GetArrivalRadius() const { return mArrivalRadius; }
    // Reach the point with a straight step instead of walking.
    void SetStepStraight(bool on) { mStepStraight = on; }
    void SetMaxPathLength(float metres) { mMaxPathLength = metres; }
    void SetAllowStanceChange(bool on) { mAllowStanceChange = on; }
    // The move mode while the walk runs; the soldier's own comes back after it.
    void SetMoveMode(std::int32_t mode) {
        mUseMoveMode = true;
        mMoveMode = mode;
    }
    std::int32_t GetMoveMode() const { return mUseMoveMode ? mMoveMode : -1; }
    std::int32_t GetApproachMode() const { return mApproachMode; }
    const KQVector2& GetTravelDirection() const { return mTravelDir; }
    bool IsStuck() const { return mStuck; }
    bool IsStrafing() const { return mStrafing; }
    bool IsStrafingLeft() const { return mStrafeLeft; }
    bool NeedsPath() const { return mNeedsPath; }

    bool CanShootWhileMoving() const override { return mShootWhileMoving; }
    bool AllowsStanceChange() const override { return mAllowStanceChange; }
    void Reset() override;
    // Done on arrival, when the goal is the next leg's, or when no route (or too long a one)
    // is found.
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The twenty fields in their order; a read fails on an approach mode outside 0-2 and on
    // a sub-stack holding anything but legs.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    // The goal merged with the next leg (true: done), moved onto the mesh, the travel
    // direction and the first progress check.
    bool Start(HumanAI& human);
    // The route over the mesh, its legs pushed on this behaviour; false without one.
    bool FindPath(HumanAI& human);
    // True while a stuck strafe drives the soldier this frame.
    bool CheckStuck(HumanAI& human);
    bool HasArrived(const HumanAI& human, const KQVector3& goal, float radius) const;
    void MoveStep(HumanAI& human, const KQVector3& goal);
    void UpdateApproachMode(HumanAI& human, const KQVector3& goal);
    // In plan, to the head leg's goal, else to this goal.
    float RemainingDistance(const HumanAI& human) const;
    std::uint8_t CountWaypoints() const;

    KQVector3 mGoal{0.0f, 0.0f, 0.0f};
    KQVector2 mTravelDir{1.0f, 0.0f};
    float mArrivalRadius = kDefaultArrivalRadius;
    float mMaxPathLength = 1e8f;
    bool mUseMoveMode = false;
    std::int32_t mSavedMoveMode = -1;
    std::int32_t mMoveMode = -1;
    bool mStarted = false;
    bool mNeedsPath = false;
    bool mDirect = false;
    std::int32_t mApproachMode = kApproachWalk;
    bool mShootWhileMoving = true;
    std::uint8_t mWaypointCount = 0;
    float mLastDistance = 0.0f;
    float mNextStuckCheck = 0.0f;
    bool mStuck = false;
    bool mStrafing = false;
    bool mStrafeLeft = false;
    bool mStepStraight = false;
    bool mAllowStanceChange = true;
};

class MoveInFormationBehavior final
    : public PooledBehavior<MoveInFormationBehavior, kMoveInFormationBehaviorType, 88, 3> {
public:
    static constexpr const char* kName = "MoveInFormationBehavior";
    // The formation's unit of distance.
    static constexpr float kFormationUnit = 1.65f;
    // Squared, 7 m: beyond it a member catches up even ahead of his point.
    static constexpr float kFarDistanceSquared = 49.0f;
    // After going round a vehicle a member keeps to the leader's route this long.
    static constexpr float kDetourMemory = 10.0f;

    // The leader (a soldier's or a vehicle's AI), held by its game-object id.
    void SetLeader(IHumanAI* leader);
    void SetLeader(AI* leader);
    void SetLeaderID(std::int32_t id) { mLeaderID = id; }
    std::int32_t GetLeaderID() const { return mLeaderID; }
    void SetSpacing(float metres) { mSpacing = metres; }
    // Added to the in-position tolerance, when positive.
    void SetExtraTolerance(float metres) { mExtraTolerance = metres; }
    // The member's place is the leader's route point of his slot, not the formation's spot.
    void SetFollowLeaderRoute(bool on) { mFollowLeaderRoute = on; }
    float GetSpacing() const { return mSpacing; }
    float GetExtraTolerance() const { return mExtraTolerance; }
    bool IsFollowingLeaderRoute() const { return mFollowLeaderRoute; }
    bool IsMovingToSlot() const { return !mInPosition; }
    bool IsInPosition() const { return mInPosition; }
    float GetBlockedTime() const { return mBlockedTime; }
    float GetRepathTime() const { return mRepathTime; }

    // The formation point for a member in that slot behind the leader: false without one.
    bool FormationPoint(const HumanAI& human, AI& leader, KQVector3& point, KQVector3& facing, bool& run) const;

    bool IsStationary() const override;
    bool AllowsClamber() const override { return !mInPosition; }
    void Reset() override;
    // Done only when the leader is gone or dead.
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    // The leader's AI by its id: a soldier's HumanAI, a vehicle's AI; null for anything else.
    AI* FindLeader() const;

    std::int32_t mLeaderID = -1;
    float mSpacing = kFormationUnit;
    float mExtraTolerance = -1.0f;
    float mBlockedTime = 0.0f;
    float mLastUpdate = 0.0f;
    bool mInPosition = false;
    bool mFollowLeaderRoute = false;
    float mRepathTime = 0.0f;
};

class ProbeBehavior final : public PooledBehavior<ProbeBehavior, kProbeBehaviorType, 95, 2>, public IProbeReport {
public:
    static constexpr const char* kName = "ProbeBehavior";
    static constexpr float kHopDistance = 3.5f;
    // Beyond this a route of cover hops is planned (2.1 hops).
    static constexpr float kHopRouteDistance = 7.35f;
    static constexpr std::uint32_t kMaxHops = 11;
    static constexpr float kCoverPause = 2.0f;
    static constexpr float kCoverPauseInterval = 32.0f;
    static constexpr float kCoverAhead = 10.0f;
    static constexpr float kCoverHalfAngle = 0.523599f;
    static constexpr float kMovedSquared = 25.0f;
    // A threat this far (squared) from the one spotted does not stop him.
    static constexpr float kSightingRangeSquared = 100.0f;

    void SetTarget(const KQVector3& point) { mTarget = point; }
    void SetStopOnContact(bool on) { mStopOnSighting = on; }
    void SetMaxDistance(float metres) { mMaxDistance = metres; }
    const KQVector3& GetTarget() const { return mTarget; }
    float GetMaxDistance() const { return mMaxDistance; }
    float GetDistanceTravelled() const { return mDistanceTravelled; }
    bool IsCovering() const { return mCovering; }
    float GetNextCoverTime() const { return mNextCoverTime; }
    bool IsProbeDone() const override { return mDone; }
    // Whether a sighting ends the probe: never under the Vale rules of its fire team, nor for
    // a threat far from the enemy spotted; with the stop-on-contact flag always, without it
    // only while the team may not advance at all costs.
    bool StopsOnSighting(HumanAI& human) const;
    // The stance (0 upright, 1 crouched, 2 prone) and move mode of a suppression level.
    static void StanceForSuppression(std::int32_t level, std::int32_t& stance, std::int32_t& moveMode);

    void Reset() override;
    // The route of cover hops toward the target, walked at most the distance; done at its
    // end, on a sighting or once the distance is walked.
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    void PlanRoute(HumanAI& human);

    bool mStarted = false;
    KQVector3 mTarget{0.0f, 0.0f, 0.0f};
    float mMaxDistance = 15.0f;
    float mDistanceTravelled = 0.0f;
    bool mStopOnSighting = true;
    bool mCovering = false;
    KQVector3 mLastCoverPosition{0.0f, 0.0f, 0.0f};
    float mNextCoverTime = 0.0f;
    // Ended (not streamed).
    bool mDone = false;
};

class CoverAreaBehavior final : public PooledBehavior<CoverAreaBehavior, kCoverAreaBehaviorType, 89, 4>,
                                public ICoverArea {
public:
    static constexpr const char* kName = "CoverAreaBehavior";
    static constexpr float kGlancePeriod = 3.0f;
    static constexpr float kDefaultHalfAngle = 0.785398f;
    static constexpr float kNoToggle = 3.40282e+38f;
    static constexpr float kCoverSearchRadius = 5.0f;
    static constexpr float kContactSeconds = 120.0f;
    // With no more than this left of its time the covering flag is never switched on.
    static constexpr float kShortCover = 10.0f;

    // The point watched, the direction watched and the arc's half angle (radians).
    void SetArea(const KQVector3& point, const KQVector3& direction, float halfAngle) override {
        mCoverLocation = point;
        mDirection = direction;
        mHalfAngle = halfAngle;
    }
    const KQVector3& GetCoverLocation() const { return mCoverLocation; }
    const KQVector3& GetDirection() const { return mDirection; }
    float GetHalfAngle() const { return mHalfAngle; }
    // The arc turned that way, and the soldier guards it at once.
    void SetGuardDirection(HumanAI& human, const KQVector3& direction);
    void SetEndTime(float time) { mEndTime = time; }
    float GetEndTime() const { return mEndTime; }
    void SetAdjustStance(bool on) override { mAdjustStance = on; }
    bool AdjustsStance() const { return mAdjustStance; }
    void SetNoLookAround(bool on) override { mNoLookAround = on; }
    void SetGunID(std::int32_t id) { mGunID = id; }
    std::int32_t GetGunID() const { return mGunID; }
    bool IsStarted() const { return mStarted; }
    float GetNextCoverToggle() const { return mNextCoverToggle; }
    float GetNextGunCheck() const { return mNextGunCheck; }
    // The stance the watch asks for: from the suppression level, the script control, the
    // team's combat rules and the stance-limit flag; -1 to leave the stance as it is.
    static std::int32_t ChooseStance(bool scriptControlled, bool valeRules, bool stanceLimit, std::int32_t suppression,
                                     std::int32_t desiredStance);

    bool CanCheckSix() const override { return !mNoLookAround; }
    void Reset() override;
    // Watches the arc; finished at the end time (none below 0).
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The ten streamed fields in their order (the started flag as 4 bytes).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    void Guard(HumanAI& human, const KQVector3& direction) const;
    // The gun handling of this run: false when it ended it (the gun given up).
    void HandleGun(HumanAI& human, float now);
    void LookForCover(HumanAI& human);

    bool mStarted = false;
    KQVector3 mCoverLocation{0.0f, 0.0f, 0.0f};
    KQVector3 mDirection{1.0f, 0.0f, 0.0f};
    float mHalfAngle = kDefaultHalfAngle;
    float mEndTime = -1.0f;
    bool mAdjustStance = true;
    std::int32_t mGunID = -1;
    float mNextCoverToggle = kNoToggle;
    bool mNoLookAround = false;
    float mNextGunCheck = -1.0f;
    bool mLookedForCover = false;
};

class RideBehavior final : public PooledBehavior<RideBehavior, kRideBehaviorType, 127, 2> {
public:
    static constexpr const char* kName = "RideBehavior";
    enum RideState : std::int32_t { kEnter = 0, kRiding = 1, kGotOut = 2 };

    void SetVehicleName(const KQString& name) { mVehicleName = name; }
    const KQString& GetVehicleName() const { return mVehicleName; }
    // Sent with the request to board (the plan's driver's seat).
    void SetSeatFlag(bool on) { mSeatFlag = on; }
    bool GetSeatFlag() const { return mSeatFlag; }
    std::int32_t GetRideState() const { return mState; }
    // The soldier gets off (873 when he rides); the ride ends at its next run.
    void Exit(HumanAI& human);

    void Reset() override;
    // Asks once to board the named vehicle (872), then rides until the vehicle at rest wants
    // its riders out.
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The state, the name's binary form and the flag; a state outside 0-2 fails the read.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    std::int32_t mState = kEnter;
    KQString mVehicleName;
    // The vehicle found by name, kept by its id (-1 until found; not streamed).
    std::int32_t mVehicleID = -1;
    bool mSeatFlag = false;
    // Seen on his seat since the ride began or was read back (not streamed): off it again,
    // the ride is over.
    bool mSeated = false;
};

class MedicBehavior final : public PooledBehavior<MedicBehavior, kMedicBehaviorType, 201, 1> {
public:
    static constexpr const char* kName = "MedicBehavior";
    enum MedicState : std::int32_t { kFind = 0, kWalking = 1, kTreat = 2, kTreating = 3, kFinished = 4 };
    // The medic stands this much beyond twice the probe radius short of the patient.
    static constexpr float kMeetMargin = 0.3f;

    void SetPatientID(std::int32_t id) { mPatientID = id; }
    std::int32_t GetPatientID() const { return mPatientID; }
    std::int32_t GetMedicState() const { return mState; }
    const KQVector3& GetMeetPoint() const { return mMeetPoint; }
    bool IsTreatmentStarted() const { return mTreatmentStarted; }

    void Reset() override;
    // Walks to a downed teammate, treats him, and is done once he is dead or up again.
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The meet point, the patient's id, the treatment flag and the state (0-4, else the read
    // fails); the patient is looked up again from the id.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    std::int32_t mState = kFind;
    KQVector3 mMeetPoint{0.0f, 0.0f, 0.0f};
    // Looked up from the id on every run (never held across frames).
    std::int32_t mPatientID = -1;
    bool mPatientKnown = false;
    bool mTreatmentStarted = false;
};
