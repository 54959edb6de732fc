// The stance states of the soldier's motion machine: ChangeStance (upright, crouched, prone,
// with a second press turning a change into the next one), Roll (sideways while prone) and
// Peeking (leaning out of cover, held at the motion's hold tag).
#pragma once

#include "human/motion/MotionState.h"

class MotionStateChangeStance : public MotionState {
public:
    enum ChangeType : std::int32_t {
        kUprightToCrouch = 0,
        kUprightToProne = 1,
        kCrouchToProne = 2,
        kCrouchToUpright = 3,
        kProneToCrouch = 4,
        kProneToUpright = 5,
        kNoChange = 6,
    };
    // A second press up from prone within this time stands the soldier up.
    static constexpr float kDoublePressTime = 0.5f;

    using MotionState::MotionState;
    void Reset() override;
    bool Update() override;
    void Enter(std::int32_t previous) override;
    // Death and Incapacitated only.
    bool CanExitTo(std::int32_t next) override;
    // The transition, the change type, the rising and dropping requests last seen.
    void ReadState(std::istream& in) override;
    void WriteState(std::ostream& out) const override;
    void Dump() override;

    // The change from the edges of the soldier's dropping and rising requests.
    std::int32_t GetChangeType();
    std::int32_t GetCurrentChangeType() const { return mChangeType; }
    const MotionSet& GetStanceMotion() const { return mStanceMotion; }
    static const char* GetChangeTypeName(std::int32_t type);

private:
    // Plays the walking body set while moving; the fixed transition otherwise.
    bool PlayLocomotionChange(std::uint32_t doneBit);
    bool PlayTransition(std::uint32_t motion);

    MotionSet mStanceMotion;
    std::int32_t mChangeType = kNoChange;
    bool mLastDown = false;
    bool mLastUp = false;
    float mStartTime = 0.0f;
};

class MotionStateRoll : public MotionState {
public:
    using MotionState::MotionState;
    void Reset() override {}
    bool Update() override;
    void Enter(std::int32_t previous) override;
    bool CanExitTo(std::int32_t next) override;
    void ReadState(std::istream& in) override { mRollMotion.Read(in); }
    void WriteState(std::ostream& out) const override { mRollMotion.Write(out); }
    bool AllowsWeaponUse() const override { return false; }
    bool AllowsTurning() const override { return false; }
    void Dump() override;
    // The roll's motion (HumanMotion::SetRollDirection).
    void SetRollMotion(std::uint32_t motion) { mRollMotion.SetInterruptMotion(motion); }
    const MotionSet& GetRollMotion() const { return mRollMotion; }
    // The prone standing motion for a hand-item class (0 for a class of no table).
    static std::uint32_t ProneStandingMotion(std::int32_t itemClass);

private:
    MotionSet mRollMotion;
};

class MotionStatePeeking : public MotionState {
public:
    enum Side : std::int32_t { kSide_None = 0, kSide_Left = 1, kSide_Right = 2 };

    using MotionState::MotionState;
    void Reset() override;
    // Never finishes by itself: it hands over when the soldier stops peeking.
    bool Update() override;
    void Enter(std::int32_t previous) override;
    // While still peeking only Idle, Death, Incapacitated and ThrowItem; the root channel is
    // let go first (not for a throw, which starts from the leaning pose).
    bool CanExitTo(std::int32_t next) override;
    void ReadState(std::istream& in) override { (void)in; }
    void WriteState(std::ostream& out) const override { (void)out; }
    void Dump() override;
    std::int32_t GetSide() const { return mSide; }
    const MotionSet& GetPeekMotion() const { return mPeekMotion; }

private:
    void ReleaseHold();

    MotionSet mPeekMotion;
    MotionSet mPeekArmMotion;
    std::int32_t mSide = kSide_None;
};
