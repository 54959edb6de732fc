// The idle and attention states of the soldier's motion machine: Idle (the default), Fidget,
// LookAt, RequestGlance, RequestHandSignal and RequestMotion.
#pragma once

#include "core/math/KQVector.h"
#include "human/motion/MotionState.h"

// Declares the states that play while a soldier stands by, looks at something or acts out a
// request from outside. They share one pattern: Enter prepares the state, Update advances it, and
// CanExitTo answers whether another state may replace it. What a state plays is kept in MotionSet
// members, and ReadState and WriteState carry its data through a save. The first state leaves
// AllowsWeaponUse as inherited, while the others return false from it, so a change to weapon
// handling has to consider both cases.
class MotionStateIdle : public MotionState {
public:
    using MotionState::MotionState;
    void Reset() override;
    bool Update() override;
    void Enter(std::int32_t previous) override;
    bool CanExitTo(std::int32_t next) override;
    // Stream form: the look and fidget times, so that a loaded soldier looks and fidgets when
    // the saved one would have; a time that is not a number fails the stream.
    void ReadState(std::istream& in) override;
    void WriteState(std::ostream& out) const override;
    void Dump() override;
    float GetNextLookTime() const { return mNextLookTime; }
    float GetNextFidgetTime() const { return mNextFidgetTime; }

private:
    bool ShouldLookAtPlayer();
    bool IsFidgetDue();

    float mNextLookTime = 0.0f;
    float mNextFidgetTime = 0.0f;
    MotionSet mBodyMotion;
    MotionSet mArmMotion;
};

class MotionStateFidget : public MotionState {
public:
    static constexpr std::uint32_t kFidgetMotion = 366;
    using MotionState::MotionState;
    // The motion set is the only data this state adds, so resetting, reading and writing it covers
    // the whole state. A field added here has to join all three.
    void Reset() override { mFidgetMotion.Reset(); }
    bool Update() override;
    void Enter(std::int32_t previous) override;
    bool CanExitTo(std::int32_t next) override;
    void ReadState(std::istream& in) override { mFidgetMotion.Read(in); }
    void WriteState(std::ostream& out) const override { mFidgetMotion.Write(out); }
    bool AllowsWeaponUse() const override { return false; }
    void Dump() override;

private:
    MotionSet mFidgetMotion;
};

class MotionStateLookAt : public MotionState {
public:
    static constexpr std::int32_t kNoTarget = -1;
    static constexpr float kTurnTime = 0.5f;
    // In radians, about 41.4 degrees. GetHeadAngle reports the turn before clamping, so its result
    // can be larger than this limit.
    static constexpr float kMaxHeadAngle = 0.7225664f;
    using MotionState::MotionState;
    void Reset() override;
    bool Update() override;
    // Entry runs the full Reset whatever state came before, so anything Reset clears has to be set
    // after the state is entered.
    void Enter(std::int32_t) override { Reset(); }
    bool CanExitTo(std::int32_t next) override;
    void ReadState(std::istream& in) override;
    void WriteState(std::ostream& out) const override;
    bool AllowsWeaponUse() const override { return false; }
    void UpdateHands(KQQuat& left, KQQuat& right) override;
    void Dump() override;
    // Leaves mTargetID untouched, just as SetTarget leaves the point untouched. Both write the
    // same mHoldTime, so the later of the two calls decides how long the look is held.
    void SetTargetPoint(const KQVector3& point, float holdTime) {
        mTargetPoint = point;
        mHoldTime = holdTime;
    }
    void SetTarget(std::int32_t targetID, float holdTime) {
        mTargetID = targetID;
        mHoldTime = holdTime;
    }
    std::int32_t GetPhase() const { return mPhase; }
    std::int32_t GetTargetID() const { return mTargetID; }
    float GetHoldTime() const { return mHoldTime; }
    // The head's turn toward the target this frame (radians, before the clamp).
    float GetHeadAngle() const;

private:
    std::int32_t mPhase = 0;
    std::int32_t mTargetID = kNoTarget;
    KQVector3 mTargetPoint{0.0f, 0.0f, 0.0f};
    bool mStop = false;
    float mHoldTime = 0.0f;
    float mPhaseTime = 0.0f;
};

class MotionStateRequestGlance : public MotionState {
public:
    using MotionState::MotionState;
    void Reset() override { mGlanceMotion.Reset(); }
    bool Update() override;
    void Enter(std::int32_t previous) override;
    // The numbers are the state ids of Death (3) and Incapacitated (13). Every other request is
    // refused, so a glance otherwise lasts until its own Update ends it.
    bool CanExitTo(std::int32_t next) override { return next == 3 || next == 13; }
    void ReadState(std::istream& in) override { mGlanceMotion.Read(in); }
    void WriteState(std::ostream& out) const override { mGlanceMotion.Write(out); }
    bool AllowsWeaponUse() const override { return false; }
    void Dump() override;
    void ChooseGlanceMotion(std::int32_t direction);
    const MotionSet& GetGlanceMotion() const { return mGlanceMotion; }

private:
    MotionSet mGlanceMotion;
};

class MotionStateRequestHandSignal : public MotionState {
public:
    static constexpr std::int32_t kNumSignals = 12;
    using MotionState::MotionState;
    void Reset() override;
    bool Update() override;
    void Enter(std::int32_t previous) override;
    bool CanExitTo(std::int32_t next) override;
    void ReadState(std::istream& in) override;
    void WriteState(std::ostream& out) const override;
    bool AllowsWeaponUse() const override { return false; }
    void Dump() override;
    void ChooseSignalMotion(std::int32_t signal);
    const MotionSet& GetSignalMotion() const { return mSignalMotion; }
    bool IsArmsOnly() const { return mArmsOnly; }

private:
    MotionSet mSignalMotion;
    bool mArmsOnly = false;
};

class MotionStateRequestMotion : public MotionState {
public:
    using MotionState::MotionState;
    // Reset and Enter both leave the requested motion and the hold flag as they are. A request
    // stored through SetMotion and SetHold before the state is entered therefore survives the
    // entry, and the old values stay until they are set again or read from a stream.
    void Reset() override {}
    bool Update() override;
    void Enter(std::int32_t) override {}
    bool CanExitTo(std::int32_t next) override;
    void ReadState(std::istream& in) override;
    void WriteState(std::ostream& out) const override;
    bool AllowsWeaponUse() const override { return false; }
    void Dump() override;
    // Stores the id in the motion set without playing it, and does not change mHold.
    void SetMotion(std::uint32_t motion) { mRequestedMotion.SetInterruptMotion(motion); }
    void SetHold(bool hold) { mHold = hold; }
    bool IsHeld() const { return mHold; }
    const MotionSet& GetRequestedMotion() const { return mRequestedMotion; }

private:
    bool mHold = false;
    MotionSet mRequestedMotion;
};
