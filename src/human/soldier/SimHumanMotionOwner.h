// SimHumanMotionOwner: the soldier's side of its motion controller: answers what the motion
// states read of the soldier from the soldier's own record and state.
#pragma once

#include "human/motion/IHumanMotionOwner.h"
#include "human/soldier/SimHumanHandsOwner.h"
#include "human/soldier/SimHumanClamberOwner.h"
#include "human/soldier/SimHumanInjuryOwner.h"
#include "human/soldier/SimHumanRidingOwner.h"

class SimCamera;
class SimHuman;

class SimHumanMotionOwner : public IHumanMotionOwner {
public:
    explicit SimHumanMotionOwner(SimHuman& soldier)
        : mSoldier(soldier), mHands(soldier), mInjury(soldier), mClamber(soldier), mRiding(soldier) {}

    SimHumanState& GetMotionState() override;
    const SimHumanState& GetPreviousMotionState() const override;
    HandItem GetHandItem(std::int32_t slot) const override;
    std::int32_t GetMotionStance() const override;
    std::int32_t GetMotionAlertLevel() const override;
    std::uint8_t GetMotionAllegiance() const override;
    bool IsMotionDead() const override;
    bool IsMotionIncapacitated() const override;
    bool IsMotionAttachedToVehicle() const override;
    bool IsMotionPlayingDoctor() const override;
    bool IsMotionSwappingWeapons() const override;
    bool IsMotionWounded() const override;
    bool IsMotionManningGun() const override;
    bool IsMotionChangingItem() const override;
    bool IsMotionUsingGunCamera() const override;
    bool IsMotionUsingSupplyPoint() const override;
    bool CanMotionGoDown() const override { return true; }
    bool CanMotionGoUp() const override { return true; }
    bool IsMotionCrouchBlocked() const override { return false; }
    bool IsMotionLocalPlayer() const override;
    bool IsMotionObserved() const override;
    bool IsMotionZoomed() const override;
    // The soldier's audio controller speaks (nothing without one).
    bool IsMotionTalking() const override;
    float GetMotionSpeechLevel() const override;
    bool IsMotionTurningLeft() const override;
    bool IsMotionTurningRight() const override;
    bool IsMotionLowDetail() const override;
    std::uint8_t GetMotionControlFlags() const override;
    bool WasMotionDrawn() const override;
    float GetMotionScreenSize() const override;
    KQQuat GetMotionWorldRotation() const override;
    KQVector3 GetMotionViewPosition() const override;
    KQVector3 GetMotionLookDirection() const override;
    float GetMotionTime() const override;
    KQRandom& GetMotionRandom() override;
    float GetMotionFrameTime() const override;
    std::uint32_t GetMotionPlayerSoldierID() const override { return kNoObject; }
    bool GetMotionLookTarget(std::uint32_t, KQVector3&) const override { return false; }
    // The soldier re-tests his lowered weapon and takes the root bone's motion as his
    // movement velocity for the frame.
    void UpdateMotionAimBlocked() override;
    void ApplyMotionRootMotion() override;
    IHumanHandsOwner* GetHandsOwner() override { return &mHands; }
    // The view of the local player's camera that follows this soldier, -1 when none does.
    std::int32_t GetMotionCameraView() const override;
    bool IsMotionCameraResetPending() const override;
    std::uint32_t GetMotionAimedAtSoldierID() const override;
    IHumanInjuryOwner* GetInjuryOwner() override { return &mInjury; }
    void SetMotionStance(std::int32_t stance) override;
    IHumanClamberOwner* GetClamberOwner() override { return &mClamber; }
    IHumanRidingOwner* GetRidingOwner() override { return &mRiding; }

private:
    // The camera of the soldier's player, when it follows him.
    const SimCamera* FollowingCamera() const;
    SimHuman& mSoldier;
    // What the weapon-handling states change on the soldier.
    SimHumanHandsOwner mHands;
    // The injury and death states' view of the soldier.
    SimHumanInjuryOwner mInjury;
    // The clamber state's view of the soldier.
    SimHumanClamberOwner mClamber;
    // The riding and dismount states' view of the soldier.
    SimHumanRidingOwner mRiding;
};
