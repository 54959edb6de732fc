// SimVehicleState: the vehicle's replicated state: where it is and how it moves, its facing
// and turret headings with their directions, the control word, aim point and selected item,
// the per-item firing bookkeeping and the time it died; its quantised update message, its
// stream form, the change test the broadcasting asks and the angle helpers the replication uses.
#pragma once

#include <cfloat>
#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQVector.h"
#include "sim/objects/KQGameObjectState.h"

inline constexpr std::uint16_t kClassID_SimVehicleState = 37;

class SimVehicleState : public KQGameObjectState {
public:
    static constexpr float kAlive = FLT_MAX;
    static constexpr float kNeverFired = FLT_MAX;
    static constexpr std::uint8_t kNoItem = 255;
    static constexpr std::uint32_t kNumItems = 4;
    static constexpr float kTwoPi = 6.28318530718f;
    // Message scales: positions and aim points, velocities and the auxiliary vector,
    // accelerations.
    static constexpr float kPositionScale = 64.0f;
    static constexpr float kVelocityScale = 1024.0f;
    static constexpr float kAccelerationScale = 2048.0f;
    // Change thresholds (squared distances; angles in radians).
    static constexpr float kPositionChange = 3.0f;
    static constexpr float kAuxChange = 0.5f;
    static constexpr float kAccelerationChange = 1.8f;
    static constexpr float kAngleChange = 0.0872665f;
    // The message's payload count: the object id and twenty values.
    static constexpr std::uint32_t kNumPayloads = 21;

    SimVehicleState() { Reset(); }

    std::uint16_t GetClassID() const override { return kClassID_SimVehicleState; }
    std::uint16_t GetUpdateMessageID() const override;
    // The fields in order, little-endian. A short form, or one whose values are not finite,
    // fails the stream and changes nothing; the angles are brought into 0..2π and both
    // directions recomputed from them.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    // Payload 0 the object id, then the replication flag and the quantised values.
    bool IsValid(KQGameMessage* msg) const override;
    void WriteToMessage(KQGameMessage* msg) const override;
    // Nothing is read from a message IsValid refuses.
    void ReadFromMessage(KQGameMessage* msg) override;
    // this is the last sent; true (and the replicated values copied) on a first update or
    // when current moved past a threshold.
    bool CopyIfChanged(const KQGameObjectState* current) override;

    // Back to the defaults, the position kept.
    void Reset();
    // Both headings the angle and both directions from it.
    void SetFacing(float angle);
    bool IsDead() const { return mTimeOfDeath != kAlive; }

    // Control word groups for items 0-3: triggers (bits 0-3), turret aiming (4-7) and the
    // vehicle AI's engagement flags (8-11).
    void SetTrigger(std::uint32_t item, bool on) { SetControlBit(item, on); }
    void SetTurretAiming(std::uint32_t item, bool on) { SetControlBit(item + 4, on); }
    void SetEngaging(std::uint32_t item, bool on) { SetControlBit(item + 8, on); }
    bool IsTriggerDown(std::uint32_t item) const { return item < kNumItems && (mControl >> item & 1u) != 0; }
    bool IsTurretAiming(std::uint32_t item) const { return item < kNumItems && (mControl >> (item + 4) & 1u) != 0; }
    // The angles from the directions: atan2 brought into 0..2π.
    void ComputeFacingAngle() { mFacingAngle = DirectionAngle(mFacingDirection); }
    void ComputeTurretAngle() { mTurretAngle = DirectionAngle(mTurretDirection); }
    // Both directions (cos, sin, 0) from the angles.
    void ComputeDirections();

    // --- Angle and motion helpers of the replication
    // Into 0..2π; a value that is not finite gives 0.
    static float NormalizeAngle(float angle);
    // The signed turn (the shorter way round) from before to after over time seconds.
    static float AngularRate(float before, float after, float time);
    static KQVector3 PredictedPosition(const KQVector3& position, const KQVector3& velocity, float time) {
        return position + velocity * time;
    }
    static KQVector3 VelocityToReach(const KQVector3& from, const KQVector3& to, float time);
    // The low 16 bits of the value scaled and truncated towards zero, and back.
    static std::int16_t Quantise(float value, float scale);
    static std::uint8_t AngleToByte(float angle);
    static float ByteToAngle(std::uint8_t value) { return static_cast<float>(value) * kTwoPi / 255.0f; }
    // The position an update message carries (payloads 2-4); IsValid first.
    static KQVector3 MessagePosition(const KQGameMessage* msg);

    float mAdvanceTime = 0.0f;
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mVelocity{0.0f, 0.0f, 0.0f};
    KQVector3 mAcceleration{0.0f, 0.0f, 0.0f};
    KQVector3 mAuxVector{0.0f, 0.0f, 0.0f};
    std::uint16_t mAIMode = 0;
    std::uint16_t mControl = 0;
    KQVector3 mAimLocation{0.0f, 0.0f, 0.0f};
    std::uint8_t mSelectedItem = kNoItem;
    float mFacingAngle = 0.0f;
    float mTurretAngle = 0.0f;
    KQVector3 mFacingDirection{1.0f, 0.0f, 0.0f};
    KQVector3 mTurretDirection{1.0f, 0.0f, 0.0f};
    float mTurnRate = 0.0f;
    float mAIValue = 0.0f;
    float mSpeed = 0.0f;
    float mFireStartTime[kNumItems] = {};
    std::uint16_t mRoundsFired[kNumItems] = {};
    float mLastShotTime[kNumItems] = {};
    std::uint8_t mEffectsFlag = 0;
    float mTimeOfDeath = kAlive;

private:
    void SetControlBit(std::uint32_t bit, bool on);
    static float DirectionAngle(const KQVector3& direction);
};
