// SimHumanState: the replicated snapshot of one soldier (place, speed, look, stance, action
// requests, item in hand, field of view, wounds, death), its stream and message forms, the
// change test that decides a broadcast and the master's plausibility test of client updates.
#pragma once

#include <cfloat>
#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQVector.h"
#include "human/state/AimResponse.h"
#include "sim/objects/KQGameObjectState.h"

class KQGameMessage;
class KQRandom;

inline constexpr std::uint16_t kClassID_SimHumanState = 27;

class SimHumanState : public KQGameObjectState {
public:
    // The vertical look limit, and the tighter one in prone.
    static constexpr float kVertAngleMax = 1.4907963f;
    static constexpr float kProneVertAngleMax = 0.8207963f;
    static constexpr std::uint32_t kNumBoneTypes = 26;
    static constexpr std::int8_t kNoItem = -1;
    static constexpr std::int8_t kMaxSlot = 5;
    // Bytes of the stream form.
    static constexpr std::uint32_t kStreamSize = 78;
    // Change test: a due broadcast, a divergence of 4 m, a start or stop, a velocity change
    // of 0.5 m/s or a look change of 5 degrees; the last two at most once every 0.3 s.
    static constexpr float kPositionDivergence = 4.0f;
    static constexpr float kVelocityChange = 0.5f;
    static constexpr float kLookChange = 0.0872665f;
    static constexpr float kForcedChangeInterval = 0.3f;
    // Plausibility on the master: a jump of 15 m or more, or a speed along an axis above
    // what the network's compact velocity holds, is refused.
    static constexpr float kMaxUpdateJump = 15.0f;
    static constexpr float kMaxWireSpeed = 32767.0f / 512.0f;

    // Action flags (mActionFlags).
    enum ActionFlag : std::uint16_t {
        kAction_Forward = 1u << 0,
        kAction_Backward = 1u << 1,
        kAction_Left = 1u << 2,
        kAction_Right = 1u << 3,
        kAction_Fast = 1u << 4,
        kAction_Slow = 1u << 5,
        kAction_PeekLeft = 1u << 6,
        kAction_PeekRight = 1u << 7,
        kAction_LowerStance = 1u << 8,
        kAction_RaiseStance = 1u << 9,
        kAction_GunCameraLeft = 1u << 10,
        kAction_GunCameraRight = 1u << 11,
        kAction_GunCameraRaised = 1u << 12,
        kAction_Movement = kAction_Forward | kAction_Backward | kAction_Left | kAction_Right,
    };
    static constexpr std::uint16_t kFidgetShift = 13;
    static constexpr std::uint16_t kFidgetMask = 0xE000u;
    // Action buttons (mActionButtons).
    enum ActionButton : std::uint8_t {
        kButton_UseItem = 1u << 0,
        kButton_Reload = 1u << 1,
        kButton_Selector = 1u << 2,
        kButton_PerformAction = 1u << 3,
        kButton_NextItemHeld = 1u << 4,
        kButton_GunCamera = 1u << 5,
    };

    SimHumanState() { Reset(); }
    ~SimHumanState() override = default;
    static SimHumanState* Create() { return new SimHumanState; }

    std::uint16_t GetClassID() const override { return kClassID_SimHumanState; }
    // The 78-byte stream form. A record that does not fit, or holds a non-finite place,
    // speed, angle or field of view or an item slot out of range, fails the stream and
    // changes nothing.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    // kMsgID_UpdateSimHuman: payload 1 the only-if-changed flag, 2 location, 3 velocity,
    // 4 and 5 the look angles, 6 buttons, 7 flags, 8 item slot, 9 target field of view,
    // 10 the posture byte (payload 0, the object's id, is the object manager's).
    void WriteToMessage(KQGameMessage* msg) const override;
    std::uint16_t GetUpdateMessageID() const override;
    // True for an update whose payloads are all there, of their types, finite and in range.
    bool IsValid(KQGameMessage* msg) const override;
    // A malformed update, or one not newer than the stamp, changes nothing.
    void ReadFromMessage(KQGameMessage* msg) override;
    // this is the snapshot last sent; see the change test above.
    bool CopyIfChanged(const KQGameObjectState* current) override;
    // Every field back to its default, the aim response too, and mOnlyIfChanged 0.
    virtual void Reset();

    // The master's test of a client's update; interval is the soldier's average time
    // between its received updates.
    bool IsAcceptableUpdate(KQGameMessage* msg, float interval) const;

    void AddWound(std::uint32_t bone);
    bool IsWoundedAt(std::uint32_t bone) const { return bone < kNumBoneTypes && (mWounds & (1u << bone)) != 0; }
    std::uint32_t GetHitCount() const { return mWounds >> 28; }
    std::uint32_t GetWounds() const { return mWounds; }
    void SetDead();
    bool IsDead() const { return mTimeOfDeath != FLT_MAX; }
    bool IsAlive() const { return mIsAlive != 0; }
    float GetTimeOfDeath() const { return mTimeOfDeath; }

    void UpdateFacingFromAngle();
    void UpdateFacingAngle();
    void UpdateLookDirection();
    void UpdateLookAngles();
    // Advances position and look to the main-clock time given.
    void Extrapolate(float time);
    void StopMotion();
    void PickFidgetVariant(KQRandom& random);
    std::uint8_t PackPosture() const;
    void UnpackPosture(std::uint8_t byte);

    // An angle in [0, 2 pi); a vertical angle within +/- kVertAngleMax.
    static float NormalizeAngle(float radians);
    static float ClampVertAngle(float radians);

    // --- Accessors
    const KQVector3& GetLocation() const { return mLocation; }
    void SetLocation(const KQVector3& location) { mLocation = location; }
    const KQVector3& GetVelocity() const { return mVelocity; }
    void SetVelocity(const KQVector3& velocity) { mVelocity = velocity; }
    const KQVector3& GetFacing() const { return mFacing; }
    void SetFacing(const KQVector3& facing) { mFacing = facing; }
    float GetFacingAngle() const { return mFacingAngle; }
    void SetFacingAngle(float radians) { mFacingAngle = radians; }
    const KQVector3& GetLookDirection() const { return mLookDirection; }
    void SetLookDirection(const KQVector3& direction) { mLookDirection = direction; }
    float GetLookHorizAngle() const { return mLookHorizAngle; }
    void SetLookHorizAngle(float radians) { mLookHorizAngle = NormalizeAngle(radians); }
    float GetLookVertAngle() const { return mLookVertAngle; }
    void SetLookVertAngle(float radians) { mLookVertAngle = ClampVertAngle(radians); }
    float GetLookHorizRate() const { return mLookHorizRate; }
    float GetLookVertRate() const { return mLookVertRate; }
    void SetLookRates(float horizontal, float vertical) {
        mLookHorizRate = horizontal;
        mLookVertRate = vertical;
    }
    // Where the soldier stood before this frame's movement (not replicated).
    const KQVector3& GetPreviousLocation() const { return mScratch; }
    void SetPreviousLocation(const KQVector3& location) { mScratch = location; }
    float GetExtrapolationTime() const { return mExtrapolationTime; }
    void SetExtrapolationTime(float time) { mExtrapolationTime = time; }
    float GetLastForcedChangeTime() const { return mLastForcedChangeTime; }
    std::uint16_t GetActionFlags() const { return mActionFlags; }
    void SetActionFlags(std::uint16_t flags) { mActionFlags = flags; }
    void SetActionFlag(std::uint16_t flag, bool on) {
        mActionFlags = static_cast<std::uint16_t>(on ? (mActionFlags | flag) : (mActionFlags & ~flag));
    }
    bool IsActionFlag(std::uint16_t flag) const { return (mActionFlags & flag) != 0; }
    std::uint8_t GetActionButtons() const { return mActionButtons; }
    void SetActionButton(std::uint8_t button, bool on) {
        mActionButtons = static_cast<std::uint8_t>(on ? (mActionButtons | button) : (mActionButtons & ~button));
    }
    bool IsActionButton(std::uint8_t button) const { return (mActionButtons & button) != 0; }
    std::uint8_t GetFidgetVariant() const { return static_cast<std::uint8_t>(mActionFlags >> kFidgetShift); }
    bool IsMovingForward() const { return IsActionFlag(kAction_Forward); }
    bool IsMovingBackward() const { return IsActionFlag(kAction_Backward); }
    bool IsMovingLeft() const { return IsActionFlag(kAction_Left); }
    bool IsMovingRight() const { return IsActionFlag(kAction_Right); }
    bool IsMovingFast() const { return IsActionFlag(kAction_Fast); }
    bool IsMovingSlow() const { return IsActionFlag(kAction_Slow); }
    bool IsMoving() const { return IsActionFlag(kAction_Movement); }
    bool IsPeekingLeft() const { return IsActionFlag(kAction_PeekLeft); }
    bool IsPeekingRight() const { return IsActionFlag(kAction_PeekRight); }
    bool IsGunCameraLeft() const { return IsActionFlag(kAction_GunCameraLeft); }
    bool IsGunCameraRight() const { return IsActionFlag(kAction_GunCameraRight); }
    bool IsGunCameraOn() const { return IsActionButton(kButton_GunCamera); }
    std::int8_t GetSelectedItem() const { return mSelectedItem; }
    void SetSelectedItem(std::int8_t slot) { mSelectedItem = slot; }
    float GetTargetFieldOfView() const { return mTargetFieldOfView; }
    void SetTargetFieldOfView(float radians) { mTargetFieldOfView = radians; }
    float GetFieldOfView() const { return mFieldOfView; }
    void SetFieldOfView(float radians) { mFieldOfView = radians; }
    std::uint32_t GetStance() const { return mStance; }
    void SetStance(std::uint32_t stance) { mStance = stance & 3u; }
    std::uint32_t GetPeekState() const { return mPeekState; }
    void SetPeekState(std::uint32_t state) { mPeekState = state & 3u; }
    bool IsWeaponBlocked() const { return mIsWeaponBlocked != 0; }
    void SetWeaponBlocked(bool on) { mIsWeaponBlocked = on ? 1 : 0; }
    bool IsFalling() const { return mIsFalling != 0; }
    void SetFalling(bool on) { mIsFalling = on ? 1 : 0; }
    // The trigger's burst: when it began, its rounds so far, and the time of the last shot.
    float GetFiringStartTime() const { return mStreamedFloatA; }
    void SetFiringStartTime(float time) { mStreamedFloatA = time; }
    std::uint16_t GetRoundsFired() const { return mStreamedShort; }
    void SetRoundsFired(std::uint16_t rounds) { mStreamedShort = rounds; }
    float GetLastShotTime() const { return mStreamedFloatB; }
    void SetLastShotTime(float time) { mStreamedFloatB = time; }
    bool IsFiringWeapon() const { return mIsFiringWeapon != 0; }
    void SetFiringWeapon(bool on) { mIsFiringWeapon = on ? 1 : 0; }
    bool IsInvalidTarget() const { return mIsInvalidTarget != 0; }
    void SetInvalidTarget(bool on) { mIsInvalidTarget = on ? 1 : 0; }
    std::uint8_t GetRequestedSelectorPosition() const { return mRequestedSelectorPosition; }
    void SetRequestedSelectorPosition(std::uint8_t position) { mRequestedSelectorPosition = position; }
    AimResponse& GetAimResponse() { return mAimResponse; }
    const AimResponse& GetAimResponse() const { return mAimResponse; }

private:
    // The fields of a read or a message, checked before any is taken.
    static bool IsFiniteUpdate(const KQVector3& location, const KQVector3& velocity, float horiz, float vert,
                               float fov, std::int8_t slot);

    float mExtrapolationTime;
    std::uint8_t mActionButtons;
    std::int8_t mSelectedItem;
    float mFacingAngle;
    float mLookHorizAngle;
    float mLookVertAngle;
    float mTargetFieldOfView;
    std::uint32_t mStance;
    std::uint32_t mPeekState;
    KQVector3 mFacing;
    KQVector3 mLookDirection;
    KQVector3 mScratch;
    float mReserved;
    float mLookHorizRate;
    float mLookVertRate;
    float mLastForcedChangeTime;
    std::uint32_t mWounds;
    float mTimeOfDeath;
    std::uint8_t mIsAlive;
    std::uint8_t mIsInvalidTarget;
    // Streamed, not sent: their writers belong to other parts of the soldier.
    float mStreamedFloatA;
    std::uint16_t mStreamedShort;
    float mStreamedFloatB;
    std::uint8_t mIsFiringWeapon;
    float mFieldOfView;
    std::uint8_t mIsWeaponBlocked;
    std::uint8_t mIsFalling;
    std::uint8_t mRequestedSelectorPosition;
    AimResponse mAimResponse;
    KQVector3 mLocation;
    KQVector3 mVelocity;
    std::uint16_t mActionFlags;
};
