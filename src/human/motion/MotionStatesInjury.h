// The injury and death states of the soldier's motion machine: Death (the death motion, then
// the ragdoll; it never ends), Wounded (the flinch of a hit), Incapacitated (the fall, the
// looping down motion and the getting up) and PlayDoctor (a medic treating another soldier).
#pragma once

#include "human/motion/MotionStatesWeapon.h"

class IHumanInjuryOwner;

class MotionStateDeath : public MotionState {
public:
    static constexpr std::uint32_t kNoDeathMotion = 396;  // "Begin_Death_Motion_Check"
    static constexpr float kPhysicsShare = 0.25f;          // of the death motion, then the ragdoll
    static constexpr float kVehicleDoneTime = 5.0f;
    static constexpr float kDoneTime = 30.0f;
    static constexpr float kRespawnTime = 5.0f;

    explicit MotionStateDeath(HumanMotion* parent) : MotionState(parent) { Reset(); }
    void Reset() override;
    bool Update() override;
    void Enter(std::int32_t previous) override;
    // Nothing replaces death (reported).
    bool CanExitTo(std::int32_t next) override;
    // Death motion, motion id, the four flags, elapsed time, whether the motion was given.
    void ReadState(std::istream& in) override;
    void WriteState(std::ostream& out) const override;
    bool AllowsWeaponUse() const override { return false; }
    void Dump() override;

    // The motion the damage message carries (chosen on the console that computed the death).
    void SetDeathMotion(std::int32_t motion);
    // The motion a fresh choice gives (kNoDeathMotion when none), for the damage message.
    std::int32_t ChooseDeathMotionID();
    std::int32_t ChooseDeathMotionID(std::int32_t ignored) {
        (void)ignored;
        return ChooseDeathMotionID();
    }
    // The death motion by the stance and the last hit; false when none is set.
    bool ChooseDeathMotion(MotionSet& set) const;
    bool IsReadyToBeRespawned() const { return mFinishedWithDeathMotion || mElapsedTime > kRespawnTime; }
    bool IsFinishedWithDeathMotion() const { return mFinishedWithDeathMotion; }
    // What ActivateRagdoll's reset of the death asks for.
    void RestartBody() {
        mFinishedWithDeathMotion = false;
        mElapsedTime = 0.0f;
    }
    bool IsPlayingDeathMotion() const { return mPlayDeathMotion; }
    bool IsPhysicsTurnedOn() const { return mPhysicsTurnedOn; }
    float GetElapsedTime() const { return mElapsedTime; }
    const MotionSet& GetDeathMotion() const { return mDeathMotion; }

private:
    IHumanInjuryOwner* Injury() const;

    std::int32_t mDeathMotionID = kNoDeathMotion;
    MotionSet mDeathMotion;
    float mElapsedTime = 0.0f;
    bool mDeathMotionGiven = false;
    bool mPlayDeathMotion = true;
    bool mPhysicsTurnedOn = false;
    bool mFinishedWithDeathMotion = false;
    bool mStartPending = true;
};

class MotionStateWounded : public MotionState {
public:
    using MotionState::MotionState;
    void Reset() override { mWoundMotion.Reset(); }
    bool Update() override;
    void Enter(std::int32_t previous) override;
    // Death and Incapacitated only.
    bool CanExitTo(std::int32_t next) override;
    void ReadState(std::istream& in) override { mWoundMotion.Read(in); }
    void WriteState(std::ostream& out) const override { mWoundMotion.Write(out); }
    bool AllowsWeaponUse() const override { return false; }
    // The torso is not bent to the aim while flinching.
    void UpdateAim(float& horiz, float& vert) override {
        (void)horiz;
        (void)vert;
    }
    void Dump() override;
    // The flinch for the last hit's body part.
    void ChooseWoundMotion(MotionSet& set) const;
    const MotionSet& GetWoundMotion() const { return mWoundMotion; }

private:
    MotionSet mWoundMotion;
};

class MotionStateIncapacitated : public MotionState {
public:
    enum Phase : std::int32_t { kPhase_Falling = 0, kPhase_Down = 1, kPhase_GettingUp = 2 };
    static constexpr std::uint32_t kFallMotion = 453;
    static constexpr std::uint32_t kGetUpMotion = 486;

    using MotionState::MotionState;
    void Reset() override;
    bool Update() override;
    void Enter(std::int32_t previous) override;
    // Death is let in; anything else is refused and starts the getting up.
    bool CanExitTo(std::int32_t next) override;
    void ReadState(std::istream& in) override;
    void WriteState(std::ostream& out) const override;
    bool AllowsWeaponUse() const override { return false; }
    void Dump() override;
    std::int32_t GetPhase() const { return mPhase; }
    const MotionSet& GetDownMotion() const { return mDownMotion; }

private:
    std::int32_t mPhase = kPhase_Falling;
    MotionSet mDownMotion;
};

class MotionStatePlayDoctor : public MotionStateHandling {
public:
    enum Phase : std::int32_t { kPhase_Holstering = 0, kPhase_Treating = 1, kPhase_Drawing = 2 };
    static constexpr std::int32_t kPanelKind = 11;
    static constexpr std::uint32_t kUprightTreat = 460, kCrouchedTreat = 459;

    using MotionStateHandling::MotionStateHandling;
    void Reset() override;
    bool Update() override;
    void Enter(std::int32_t previous) override;
    // The treatment, draw and holster motions, total and elapsed time, phase, the two flags,
    // the slot.
    void ReadState(std::istream& in) override;
    void WriteState(std::ostream& out) const override;
    bool AllowsTurning() const override { return false; }
    void Dump() override;
    std::int32_t GetPhase() const { return mPhase; }
    float GetTotalTime() const { return mTotalTime; }
    const MotionSet& GetTreatMotion() const { return mTreatMotion; }

private:
    // The "swap" tags: the item goes away while holstering, comes back while drawing.
    void HandleTags();

    std::int32_t mPhase = kPhase_Holstering;
    MotionSet mDrawMotion;
    MotionSet mHolsterMotion;
    MotionSet mTreatMotion;
    bool mHasDraw = false;
    bool mHasHolster = false;
    float mTotalTime = 0.0f;
    float mElapsedTime = 0.0f;
    std::int8_t mSlot = -1;
};
