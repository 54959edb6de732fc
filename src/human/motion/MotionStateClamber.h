// MotionStateClamber: the soldier climbs onto an obstacle: a chest, waist or knee clamber by
// its height, a local player's soldier lifted at once to the motion's start, every soldier
// lifted to its end over one second, and put on the top when the motion ends.
#pragma once

#include "human/motion/MotionStatesWeapon.h"

class IHumanClamberOwner;

class MotionStateClamber : public MotionStateHandling {
public:
    enum Kind : std::int32_t { kKind_High = 0, kKind_Medium = 1, kKind_Low = 2 };
    static constexpr std::int32_t kPanelKind = 10;
    static constexpr std::uint32_t kChestMotion = 501, kWaistMotion = 500, kKneeMotion = 499;
    static constexpr float kLiftTime = 1.0f;

    using MotionStateHandling::MotionStateHandling;
    void Reset() override;
    bool Update() override;
    void Enter(std::int32_t previous) override;
    // Death and Incapacitated only: the soldier is put back on solid ground first.
    bool CanExitTo(std::int32_t next) override;
    // The motion, panel entry, total and elapsed time, end, start and target positions.
    void ReadState(std::istream& in) override;
    void WriteState(std::ostream& out) const override;
    // Turning only during the low step.
    bool AllowsTurning() const override { return mClamberKind == kKind_Low; }
    void Dump() override;

    std::int32_t GetKind() const { return mClamberKind; }
    const MotionSet& GetClamberMotion() const { return mClamberMotion; }
    const KQVector3& GetStartPosition() const { return mStartPosition; }
    const KQVector3& GetEndPosition() const { return mEndPosition; }
    const KQVector3& GetTargetPosition() const { return mTargetPosition; }

private:
    IHumanClamberOwner* Clamber() const;
    // The motion by the clamber height, and the lifts it leaves: false for a height of 0 or less.
    bool ChooseClamberMotion(float& lift, float& endLift);

    MotionSet mClamberMotion;
    float mTotalTime = 0.0f;
    float mElapsedTime = 0.0f;
    KQVector3 mStartPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mEndPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mTargetPosition{0.0f, 0.0f, 0.0f};
    std::int32_t mClamberKind = kKind_Low;
    // A clamber with no motion (down is not supported) ends at once.
    bool mNoMotion = false;
};
