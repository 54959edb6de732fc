// MotionState: the base of the soldier's 25 motion states: the operations the motion machine
// calls and their defaults, and what many states share (posture classes, timed variants, the
// holster and draw motions, the locomotion choice, debug lines).
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQQuat.h"
#include "human/motion/MotionSet.h"

class HumanMotion;
class IHumanMotionOwner;
class IMotionManager;
class SimHumanState;

class MotionState {
public:
    explicit MotionState(HumanMotion* parent) : mHumanMotion(parent) {}
    virtual ~MotionState() = default;
    MotionState(const MotionState&) = delete;
    MotionState& operator=(const MotionState&) = delete;

    virtual void Reset() = 0;
    // True when the state has finished (the machine goes back to Idle).
    virtual bool Update() = 0;
    virtual void Enter(std::int32_t previous) = 0;
    virtual bool CanExitTo(std::int32_t next) = 0;
    virtual void ReadState(std::istream& in) = 0;
    virtual void WriteState(std::ostream& out) const = 0;
    virtual bool AllowsWeaponUse() const;
    virtual void UpdateHands(KQQuat& left, KQQuat& right);
    virtual void UpdateAim(float& horiz, float& vert);
    virtual bool AllowsTurning() const;
    virtual void Dump() = 0;

    // --- Shared queries of the soldier's posture
    std::int32_t GetStance() const;
    // 1 casual, 2 alert, 3 combat.
    std::int32_t GetMotionAlertClass() const;
    // 0 not moving, 1 normal, 2 fast, 3 slow.
    std::int32_t GetMotionSpeedClass() const;
    bool IsMovingBackward() const;
    bool UsesEnemyMotions() const;
    bool IsLimping() const;
    bool IsEmptyHanded() const;
    bool IsGunOnHip() const;
    bool ShouldCarryGunOnHip() const;
    bool IsMovingNotProne() const;
    std::uint32_t GetVariationSeed() const;
    std::uint32_t GetVariationBit() const { return GetVariationSeed() & 1u; }
    float GetVariationFraction() const { return static_cast<float>(GetVariationSeed()) / 7.0f; }
    std::uint32_t GetVariationIndex(std::uint32_t n) const { return n ? GetVariationSeed() % n : 0; }
    void ChooseTimedVariant(const std::uint32_t* ids, std::uint32_t count, MotionSet& set);
    bool ChooseHolsterMotion(MotionSet& set) const;
    bool ChooseDrawMotion(MotionSet& set, std::int32_t slot) const;

    // --- Locomotion choice
    void ChooseLocomotionMotions(MotionSet& body, MotionSet& arms);
    void ChoosePeekLeftMotion(MotionSet& set) const;
    void ChoosePeekRightMotion(MotionSet& set) const;
    void ChoosePivotLeftMotion(MotionSet& set) const;
    void ChoosePivotRightMotion(MotionSet& set) const;
    float GetSidestepBlendRatio() const;
    void ChooseSidestepBlend(std::uint32_t motion, MotionSet& set) const;
    // The direction and standing tables for one posture.
    void ChooseForwardMotion(std::int32_t alert, std::int32_t stance, MotionSet& set) const;
    void ChooseBackwardMotion(std::int32_t alert, std::int32_t stance, MotionSet& set) const;
    void ChooseSideMotion(std::int32_t alert, std::int32_t stance, bool left, MotionSet& set) const;
    void ChooseStandingMotion(std::int32_t alert, std::int32_t stance, MotionSet& set);

    // --- Debug lines
    void DumpMotionSet(const MotionSet& set) const;
    void DumpMovementFlags() const;
    void DumpActionFlags() const;
    void DumpFrame(const MotionSet& set) const;

    // The console switches, for the commands and for tests.
    struct Switches {
        bool limping = false;
        bool enemy = false;
        bool gunOnHip = false;
        bool forceAlert = false;
        std::int32_t forcedAlert = 0;
    };
    static Switches& GetSwitches();

protected:
    IHumanMotionOwner& Owner() const;
    IMotionManager& Motion() const;
    const SimHumanState& State() const;
    float Now() const;
    std::int32_t ItemClass() const;
    // Plays the locomotion sets under a state whose own arm set follows.
    void PlayLocomotionUnderlay();

    HumanMotion* mHumanMotion;
    std::int32_t mInventorySlot = -1;
};

