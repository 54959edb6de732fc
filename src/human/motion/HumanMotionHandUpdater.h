// HumanMotionHandUpdater: places the soldier's weapon and hands after the frame's animation:
// the weapon on the shoulder or in a hand as the motion's grip flags say (blended over
// 0.33 s), pointed at the aim target or following the animation, and each hand pulled onto
// its grip point by two-bone inverse kinematics (blended on and off over 0.3 s); and both
// hands on the handles of a manned gun or a vehicle's weapon.
#pragma once

#include <cstdint>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"

class HumanMotion;
class IHumanHandsOwner;
class IMotionManager;

class HumanMotionHandUpdater {
public:
    // Where the weapon is: rest states 0-2, transitions 3-8 named by source and destination.
    enum WeaponControlState : std::int32_t {
        kOnShoulder = 0,
        kInRight = 1,
        kInLeft = 2,
        kRightToShoulder = 3,
        kShoulderToRight = 4,
        kLeftToShoulder = 5,
        kShoulderToLeft = 6,
        kRightToLeft = 7,
        kLeftToRight = 8,
    };
    // How a weapon in a hand is turned.
    enum WeaponPointingState : std::int32_t { kAtTarget = 0, kToTarget = 1, kToAnimation = 2, kWithAnimation = 3 };
    enum HandState : std::int32_t { kHS_Unattached = 0, kHS_MovingToGrip = 1, kHS_MovingFromGrip = 2, kHS_Attached = 3 };
    static constexpr std::uint16_t kLeftHand = 15;
    static constexpr std::uint16_t kRightHand = 22;
    static constexpr std::uint16_t kLeftUpperArm = 12;
    static constexpr std::uint16_t kLeftForearm = 13;
    static constexpr std::uint16_t kRightUpperArm = 19;
    static constexpr std::uint16_t kRightForearm = 20;
    static constexpr float kTransitionTime = 0.33f;
    static constexpr float kRotationSpeedUp = 2.5f;
    static constexpr float kPointingTime = 0.33f;
    static constexpr float kHandMoveTime = 0.3f;
    static constexpr float kReleaseBlend = 10.0f;
    static constexpr std::int32_t kNumGunHelpers = 4;

    explicit HumanMotionHandUpdater(HumanMotion& owner) : mHM(owner) { Reset(); }

    // The weapon in the right hand, pointing with the animation, both hands attached.
    void Reset();
    // In-out: the animation's rotations of the two hand bones, then those to apply.
    void UpdateHands(KQQuat& leftRotation, KQQuat& rightRotation);
    // Out: both hands on the handles of the manned gun or of the vehicle weapon.
    void AttachHandsToMannedGun(KQQuat& leftRotation, KQQuat& rightRotation);
    void AttachHandsToVehicleWeapon(KQQuat& leftRotation, KQQuat& rightRotation);
    void ShowDebugText();

    std::int32_t GetWeaponControlState() const { return mWeaponControlState; }
    std::int32_t GetWeaponPointingState() const { return mWeaponPointingState; }
    std::int32_t GetHandState(std::uint16_t hand) const;
    bool IsGunInHandForCurrentMotion(std::uint16_t hand) const;
    bool IsHandAttachedForCurrentMotion(std::uint16_t hand) const;
    // The control state seen from one hand (1 in this hand, 2 in the other, ...) and back.
    static std::int32_t GetWeaponStateForHand(std::int32_t controlState, std::uint16_t hand);
    static std::int32_t WeaponStateFromHand(std::int32_t view, std::uint16_t hand);
    static const char* GetControlStateName(std::int32_t state);
    static const char* GetPointingStateName(std::int32_t state);
    // The rotation taking the axes x, y, z onto the orthonormal directions x, y and x × y.
    static KQQuat BasisRotation(const KQVector3& xAxis, const KQVector3& yAxis);

private:
    struct Pose {
        KQVector3 position{0.0f, 0.0f, 0.0f};
        KQQuat rotation;
    };
    struct Hand {
        std::int32_t state = kHS_Attached;
        float startTime = 0.0f;
        Pose start;
    };

    IMotionManager& Motion() const;
    IHumanHandsOwner* Hands() const;
    float Now() const;
    bool IsGunOnShoulder() const;
    Hand& HandOf(std::uint16_t hand) { return hand == kLeftHand ? mLeftHand : mRightHand; }
    std::int32_t GripIndexOf(std::uint16_t hand) const;
    void CacheGunHelpers();
    void ReportMissingFlags();
    Pose ComputeGunPose();
    Pose UpdateShoulderControl();
    Pose UpdateHandControl(std::uint16_t hand);
    Pose StartTransition(const Pose& from);
    Pose StepWeaponTransition();
    void FinishWeaponTransition();
    Pose GetGunPoseOnShoulder();
    Pose GetGunPoseForHand(std::uint16_t hand);
    Pose GetGunPoseFromAnimation(std::uint16_t hand);
    Pose GetGunPoseForAiming(std::uint16_t hand);
    Pose PointingBlend(const KQQuat& toward);
    Pose GetHandTargetOnGun(std::uint16_t hand, const Pose& gun);
    Pose GetPoseForHandOnHelperPoint(std::uint16_t hand, const Pose& target);
    bool UpdateHand(std::uint16_t hand, const Pose& target, KQQuat& handRotation);
    Pose CurrentHandPose(std::uint16_t hand) const;
    Pose BlendToGrip(const Hand& h, const Pose& target) const;
    Pose BlendFromGrip(std::uint16_t hand, const Hand& h, const Pose& target) const;
    void StartMovingToGrip(std::uint16_t hand, const Pose& target);
    void StepMovingToGrip(std::uint16_t hand, const Pose& target, KQQuat& handRotation);
    void StartMovingFromGrip(std::uint16_t hand, const Pose& target);
    void StepMovingFromGrip(std::uint16_t hand, const Pose& target, KQQuat& handRotation);
    void SetHandIK(std::uint16_t hand, const KQVector3& point);
    void AttachHandsToHandles(bool vehicle, KQQuat& leftRotation, KQQuat& rightRotation);
    // (now − start) / duration within [0, 1]: a start later than now gives 0.
    float Ratio(float startTime, float duration) const;

    HumanMotion& mHM;
    std::int32_t mWeaponControlState = kInRight;
    std::int32_t mWeaponPointingState = kWithAnimation;
    float mTransitionStartTime = 0.0f;
    float mPointingStartTime = 0.0f;
    KQQuat mPointingStartRotation;
    Hand mLeftHand;
    Hand mRightHand;
    Pose mTransitionStart;
    const void* mCachedWeaponNode = nullptr;
    Pose mGunHelpers[kNumGunHelpers];
};
