// The states of the soldier's motion machine for the world's equipment: StationaryGun (a
// mounted gun: his own aim clamps, the item drawn again on release), GunCamera (aiming the
// gun camera), RidingVehicle and DismountVehicle (a vehicle's seat and getting off it), and
// SupplyPoint (working at a supply point).
#pragma once

#include "human/motion/MotionStatesWeapon.h"

class IHumanRidingOwner;

class MotionStateStationaryGun : public MotionStateHandling {
public:
    enum Phase : std::int32_t { kPhase_Grabbing = 0, kPhase_Holding = 1, kPhase_Releasing = 2 };
    static constexpr std::uint32_t kGunMotion = 538;  // "5751_us_fxdgun_b"
    static constexpr float kMaxAimVert = 0.61f;

    using MotionStateHandling::MotionStateHandling;
    void Reset() override;
    bool Update() override;
    void Enter(std::int32_t previous) override;
    // Death and Incapacitated; any other change is refused and starts the release.
    bool CanExitTo(std::int32_t next) override;
    // The phase, the hand-empty, draw and skip-grab flags, the grab and draw motions.
    void ReadState(std::istream& in) override;
    void WriteState(std::ostream& out) const override;
    // Holding: both hands on the gun's handles.
    void UpdateHands(KQQuat& left, KQQuat& right) override;
    // Holding: the look's vertical angle, clamped, bends the chest, neck and stomach; the gun
    // turns the body.
    void UpdateAim(float& horiz, float& vert) override;
    void Dump() override;

    std::int32_t GetPhase() const { return mPhase; }
    bool HasDraw() const { return mHasDraw; }
    bool IsHandEmpty() const { return mHandEmpty; }
    const MotionSet& GetDrawMotion() const { return mDrawMotion; }

private:
    std::int32_t mPhase = kPhase_Grabbing;
    bool mHasDraw = false;
    bool mSkipGrab = false;
    bool mHandEmpty = false;
    MotionSet mGrabMotion;
    MotionSet mDrawMotion;
};

class MotionStateGunCamera : public MotionStateHandling {
public:
    using MotionStateHandling::MotionStateHandling;
    void Reset() override;
    bool Update() override;
    void Enter(std::int32_t) override { Reset(); }
    bool CanExitTo(std::int32_t) override { return true; }
    // The camera motion, then the holding flag.
    void ReadState(std::istream& in) override;
    void WriteState(std::ostream& out) const override;
    // He fires through the camera.
    bool AllowsWeaponUse() const override { return true; }
    void Dump() override;
    // The locomotion's body motion, replaced by the camera pose of the stance and the
    // movement word's gun-camera bits (up, then left, then right).
    void ChooseGunCameraMotion(MotionSet& set);
    bool IsHolding() const { return mHolding; }
    const MotionSet& GetCameraMotion() const { return mCameraMotion; }

private:
    MotionSet mCameraMotion;
    bool mHolding = false;
};

class MotionStateRidingVehicle : public MotionState {
public:
    static constexpr std::uint32_t kDriverMotion = 546;     // "2280_esa_drv_a"
    static constexpr std::uint32_t kPassengerMotion = 545;  // "1039_tsa_base"

    using MotionState::MotionState;
    void Reset() override {}
    bool Update() override;
    void Enter(std::int32_t previous) override;
    // Every change, reported unless it is Incapacitated, Death or DismountVehicle.
    bool CanExitTo(std::int32_t next) override;
    void ReadState(std::istream&) override {}
    void WriteState(std::ostream&) const override {}
    // A gunner's hands on the vehicle weapon.
    void UpdateHands(KQQuat& left, KQQuat& right) override;
    void Dump() override;
    const MotionSet& GetRideMotion() const { return mRideMotion; }

private:
    MotionSet mRideMotion;
};

class MotionStateDismountVehicle : public MotionState {
public:
    using MotionState::MotionState;
    void Reset() override { mDismountMotion.Reset(); }
    // Plays the getting-off motion; he is out of the vehicle when it ends, and at once when
    // his seat has no such motion.
    bool Update() override;
    void Enter(std::int32_t previous) override;
    // Death and Incapacitated only, which take him out of the vehicle at once.
    bool CanExitTo(std::int32_t next) override;
    void ReadState(std::istream& in) override { mDismountMotion.Read(in); }
    void WriteState(std::ostream& out) const override { mDismountMotion.Write(out); }
    bool AllowsWeaponUse() const override { return false; }
    void Dump() override;
    // The motion of his seat's type (0 driver, 3 passenger, 4 truck bed, 5 carrier); false
    // for every other type, a soldier who rides nothing or a vehicle that is gone.
    bool ChooseDismountMotion(MotionSet& set) const;
    const MotionSet& GetDismountMotion() const { return mDismountMotion; }

private:
    IHumanRidingOwner* Riding() const;

    MotionSet mDismountMotion;
};

class MotionStateSupplyPoint : public MotionState {
public:
    static constexpr std::uint32_t kUprightMotion = 460;   // "5651_ua_md_fix"
    static constexpr std::uint32_t kCrouchedMotion = 459;  // "5650_ca_md_fix"

    using MotionState::MotionState;
    void Reset() override { mSupplyMotion.Reset(); }
    bool Update() override;
    void Enter(std::int32_t previous) override;
    bool CanExitTo(std::int32_t) override { return true; }
    void ReadState(std::istream& in) override { mSupplyMotion.Read(in); }
    void WriteState(std::ostream& out) const override { mSupplyMotion.Write(out); }
    bool AllowsWeaponUse() const override { return false; }
    bool AllowsTurning() const override { return false; }
    void Dump() override;
    const MotionSet& GetSupplyMotion() const { return mSupplyMotion; }

private:
    MotionSet mSupplyMotion;
};
