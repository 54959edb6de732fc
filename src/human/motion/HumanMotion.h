// HumanMotion: the motion controller of one soldier: its motion manager and character, the 25
// motion states and the machine that picks which one runs, the request mask, look smoothing,
// the locomotion sets the states share, and the controller's stream form.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "human/filters/ValueFilter3.h"
#include "human/motion/GripCommands.h"
#include "human/motion/IHumanMotionOwner.h"
#include "human/motion/MotionSet.h"

class ActorData;
class BoneList;
class HumanMotionHandUpdater;
class IMotionManager;
class MotionManager;
class IRagdollSkeleton;
class MotionState;
class RagdollController;
class VokSimController;

class HumanMotion {
public:
    // Motion state ids; kNumStates (25) means none.
    enum StateID : std::int32_t {
        kState_Idle = 0,
        kState_Reload = 1,
        kState_ChangeInventory = 2,
        kState_Death = 3,
        kState_ThrowItem = 4,
        kState_DismountVehicle = 5,
        kState_ChangeStance = 6,
        kState_StationaryGun = 7,
        kState_RequestMotion = 8,
        kState_PlaceItem = 9,
        kState_RequestHandSignal = 10,
        kState_RequestGlance = 11,
        kState_Wounded = 12,
        kState_Incapacitated = 13,
        kState_PlayDoctor = 14,
        kState_Clamber = 15,
        kState_GunCamera = 16,
        kState_Peeking = 17,
        kState_Fidget = 18,
        kState_RaisingWeapon = 19,
        kState_RidingVehicle = 20,
        kState_SwapWeapons = 21,
        kState_LookAt = 22,
        kState_SupplyPoint = 23,
        kState_Roll = 24,
        kNumStates = 25,
    };
    static constexpr std::int32_t kNoHandSignal = 12;
    static constexpr std::int32_t kNoGlance = 2;
    // Look angles follow their targets at this rate (radians per second).
    static constexpr float kLookRate = 1.5f;
    static constexpr float kLowerWeaponRetest = 1.75f;
    // The soldier's skeleton: bone types 0-25 in bone-list order.
    static constexpr std::uint16_t kNumBoneTypes = 26;
    static const char* GetBoneTypeName(std::uint32_t bone);

    // The soldier's controller: owns a motion manager for the soldier's character.
    explicit HumanMotion(VokSimController* soldier);
    // A controller over a given motion manager (not owned) and soldier.
    HumanMotion(IHumanMotionOwner& owner, IMotionManager& motion);
    ~HumanMotion();
    HumanMotion(const HumanMotion&) = delete;
    HumanMotion& operator=(const HumanMotion&) = delete;

    // The soldier's side of the controller; until it is set the machine does not run.
    void SetOwner(std::unique_ptr<IHumanMotionOwner> owner);
    IHumanMotionOwner* GetOwner() const { return mOwner; }

    // The character of the record's body model ("character/<model base name>.chr"), else the
    // sample soldier's ("character/soldier.chr"); false, with a line, when neither loads.
    bool LoadCharacter(const ActorData* actor);
    bool HasCharacter() const { return mHasCharacter; }
    MotionManager* GetMotionManager() const { return mOwnedMotionManager; }
    IMotionManager* GetMotion() const { return mMotion; }
    const BoneList& GetBoneList() const { return *mBoneList; }
    std::uint32_t GetRagdollSubGroup() const { return mSubGroup; }
    VokSimController* GetSoldier() const { return mSoldier; }

    // --- Life cycle
    void Reset();
    // The motion update before movement and the second half after it.
    void Update();
    void UpdateAfterMovement();
    // The stand-in names of the two halves: dt is the game clock's frame time.
    void Update(float dt);
    void FollowUp();
    void UpdateStateMachine();
    std::int32_t ChooseNextState();

    // --- Requests
    void RequestState(std::int32_t state);
    void ClearRequest(std::int32_t state);
    std::int32_t GetPendingRequest() const;
    std::uint32_t GetRequestedStates() const { return mRequestedStates; }
    void RequestHandSignal(std::int32_t signal, bool persistent);
    void RequestGlance(std::int32_t glance, bool persistent);
    void ClearHandSignal() { mHandSignal = kNoHandSignal; }
    void ClearGlance() { mGlance = kNoGlance; }
    std::int32_t GetHandSignal() const { return mHandSignal; }
    std::int32_t GetGlance() const { return mGlance; }
    void RequestMotion(std::uint32_t motion);
    void RequestMotionHeld(std::uint32_t motion);
    std::uint32_t GetRequestedMotion() const;
    void RequestLookAt(const KQVector3& point, float holdTime);
    void RequestLookAtTarget(std::int32_t targetID, float holdTime);
    void SetRollDirection(std::uint32_t motion);
    // --- Weapon handling (HumanMotionWeapons.cpp): the throw button (held: 0 pressed, 1 let
    // go) and strength (1 full, 0 lob), and what the item-changing states tell of their work.
    void SetThrowHeld(bool released);
    void SetThrowStrength(std::int32_t strength);
    std::int32_t GetThrowStrength() const;
    bool IsThrowReleased() const;
    // Lying incapacitated, past the fall.
    bool IsIncapacitatedAndStill() const;
    bool IsChangingItemDone() const;
    bool IsPlacingItem() const;
    void ResetPlaceItem();
    void RequestPlaceItem() { RequestState(kState_PlaceItem); }
    // --- Grips and hands (HumanMotionBody.cpp): the grip commands of the arm motions' tags
    // (bits 20-24 of the grip flags, the helper point each hand takes), the hand updater
    // that places the weapon and hands on them, and whether a weapon in hand is aimed.
    void UpdateGripCommands();
    std::uint32_t GetGripFlags() const { return mGrip.flags; }
    std::int32_t GetLeftGripIndex() const { return mGrip.leftGrip; }
    std::int32_t GetRightGripIndex() const { return mGrip.rightGrip; }
    bool IsGunOnShoulderForCurrentMotion() const { return (mGrip.flags & GripCommands::kOnShoulder) != 0; }
    bool WantsAimPose() const;
    HumanMotionHandUpdater* GetHandUpdater() const { return mHandUpdater; }

    // --- Face, frame speed and head camera (HumanMotionFace.cpp): eye blinks, the talking
    // mouth and head, the animation's speed on slopes, the root motion's flags, and the eye
    // point of the soldier's camera in his model frame (x forward, y left, z up).
    void UpdateFrameSpeed();
    void UpdateBlink();
    void UpdateTalking();
    void UpdateHeadTurn();
    // openness 0-1: the mouth bone turned from rest by openness × π/10 about −y.
    void SetMouthOpenness(float openness);
    bool AreEyesOpen() const { return mEyesOpen; }
    bool TestRootMotionFlag(std::uint32_t mask) const;
    void UpdateHeadCamera();
    const KQVector3& GetCameraPosition() const { return mCameraPosition; }
    // The head camera's smoothing starts afresh (a camera reset, the end of a clamber).
    void ResetCameraFilter() { mCameraFilter.Reset(); }
    const ValueFilter3& GetCameraFilter() const { return mCameraFilter; }
    struct HeadCameraInput {
        std::int32_t stance = 0;
        bool thirdPerson = false;
        bool view0Head = false;
        bool headLocked = false;
        bool changingStance = false;
        float lookZ = 0.0f;
        float lookHoriz = 0.0f;
        std::uint32_t rootFlags = 0;
        KQVector3 head{0.0f, 0.0f, 0.0f};
    };
    // The eye point for a stance, view and root motion, before the filter; never below the
    // prone eye height (0.4).
    static KQVector3 ComputeHeadCamera(const HeadCameraInput& in);
    static constexpr float kLowestCameraHeight = 0.4f;
    // The console's "setcamerapositionfilter" (seconds) and "camerahead" settings.
    static float& CameraPositionFilterTime();
    static bool& CameraAttachedToHead();
    MotionState* GetState(std::int32_t id) const { return id >= 0 && id < kNumStates ? mMotionStates[id] : nullptr; }

    // --- Queries
    std::int32_t GetCurrentStateID() const { return mCurrentState; }
    bool WantsReload();
    bool WantsThrow() const;
    bool WantsStanceChange() const;
    bool IsWounded() const;
    bool IsChangingItem() const;
    // 3 slow, 2 fast, else 1.
    std::int32_t GetMotionSpeedClass() const;
    bool ShouldLowerWeapon();
    bool HasMovementChanged();
    bool IsCrouchBlockedHere() const;
    bool AllowsWeaponUse() const;
    bool AllowsTurning() const;
    // 0 none, 1 pistol, 2 rifle or sniper rifle or hand-held type 3, 3 grenade launcher, 4 AT4,
    // 5 thrown, 7 thrown with the alternate throw, 6, 8, 9 hand-held types 0, 1, 2.
    std::int32_t GetHandItemMotionClass(std::int32_t slot) const;
    // The death state's answers (HumanMotionInjury.cpp).
    bool IsReadyToBeRespawned() const;
    bool IsDeathFinished() const;
    // The death motion the damage message carries; a fresh choice of one for it.
    void SetDeathMotion(std::int32_t motion);
    std::int32_t ChooseDeathMotion();
    void SmoothLookAngles();
    void SetTargetLook(float horiz, float vert) {
        mTargetLookHoriz = horiz;
        mTargetLookVert = vert;
    }
    float GetLookHoriz() const { return mLookHoriz; }
    float GetLookVert() const { return mLookVert; }
    void ClearPeekFlag() { mPeekFlag = false; }
    // The peeking state holds its lean while the flag is set.
    void SetPeekFlag(bool on) { mPeekFlag = on; }
    bool GetPeekFlag() const { return mPeekFlag; }

    // --- Members the states share
    MotionSet& GetCurrentBodyMotion() { return mCurrentBodyMotion; }
    MotionSet& GetCurrentArmMotion() { return mCurrentArmMotion; }
    std::uint32_t GetIdleVariantMotion() const { return mIdleVariantMotion; }
    float GetIdleVariantExpiry() const { return mIdleVariantExpiry; }
    void SetIdleVariant(std::uint32_t motion, float expiry) {
        mIdleVariantMotion = motion;
        mIdleVariantExpiry = expiry;
    }
    bool GetGunOnHip() const { return mGunOnHip; }
    void SetGunOnHip(bool on) { mGunOnHip = on; }
    bool GetLastCrouchBlocked() const { return mLastCrouchBlocked; }

    // --- Debug text: one line per label and value, counted per frame.
    void AddDebugTextLine(const char* label, const char* value);
    void ShowActorDebugText();
    // The actor debug display (HumanMotionDebugDisplay.cpp): the text of this soldier when one
    // of its three modes picks him; the modes all off (a motion controller going away).
    void UpdateActorDebugDisplay();
    bool IsActorDebugShown() const;
    static void ResetActorDebugDisplay();
    std::uint32_t GetDebugLineCount() const { return mDebugLineCount; }

    // --- The ragdoll (HumanMotionRagdoll.cpp); each does nothing without one.
    // Makes the ragdoll from the data file once the character is loaded (in its T pose);
    // false, and no ragdoll, when the file is missing or refused.
    bool LoadCharacterPhysics();
    void ActivateRagdoll(bool resetDeath);
    void EnterPhantomMode();
    void DisableRagdoll();
    bool IsRagdollInWorld() const;
    bool IsRagdollPhantom() const;
    RagdollController* GetRagdoll() const { return mRagdoll.get(); }
    // A hit's push on the body (world-space point and impulse).
    void ApplyRagdollImpulse(std::uint16_t bone, const KQVector3& point, const KQVector3& impulse);
    // After the animation: the bodies in physics mode take the skeleton over.
    void UpdateRagdoll();

    // --- Stream form (inside the soldier's own record).
    void Write(std::ostream& out) const;
    void Read(std::istream& in);

private:
    void Construct();
    void CreateMotionStates();
    void DestroyMotionStates();
    void ResetMotionStates();

    IMotionManager* mMotion;
    MotionManager* mOwnedMotionManager = nullptr;
    IHumanMotionOwner* mOwner = nullptr;
    std::unique_ptr<IHumanMotionOwner> mOwnedOwner;
    VokSimController* mSoldier = nullptr;
    BoneList* mBoneList = nullptr;
    MotionState* mMotionStates[kNumStates] = {};
    std::int32_t mCurrentState = kState_Idle;
    std::uint32_t mRequestedStates = 0;
    float mTargetLookHoriz = 0.0f;
    float mTargetLookVert = 0.0f;
    float mLookHoriz = 0.0f;
    float mLookVert = 0.0f;
    float mLastLookTime = 0.0f;
    KQVector3 mCameraPosition{0.0f, 0.0f, 0.0f};
    // Smooths the head camera over "setcamerapositionfilter" seconds.
    ValueFilter3 mCameraFilter;
    KQVector3 mCameraOffset{0.0f, 0.0f, 0.0f};
    bool mHandSignalPersistent = false;
    std::int32_t mHandSignal = kNoHandSignal;
    bool mGlancePersistent = false;
    std::int32_t mGlance = kNoGlance;
    float mLowerWeaponTimer = 0.0f;
    std::uint32_t mIdleVariantMotion = 0;
    bool mGunOnHip = false;
    std::uint32_t mReserved3 = 3;
    float mIdleVariantExpiry = 0.0f;
    bool mStateChanged = false;
    MotionSet mCurrentBodyMotion;
    MotionSet mCurrentArmMotion;
    std::int32_t mLastStance = -1;
    bool mLastCrouchBlocked = false;
    bool mPeekFlag = false;
    std::uint32_t mDebugLineCount = 0;
    std::uint32_t mSubGroup = 0;
    bool mHasCharacter = false;
    // The grips of the arm motions and the hand updater that follows them.
    GripCommands mGrip;
    std::int16_t mLastGripMotion = 0;
    HumanMotionHandUpdater* mHandUpdater = nullptr;
    // The face: blinks, the talking head's turn, and the rest rotations of eyes and mouth.
    float mNextBlinkTime = 0.0f;
    bool mEyesOpen = true;
    float mHeadTurnEnd = 0.0f;
    float mHeadTurnStart = 0.0f;
    float mNextHeadTurn = 0.0f;
    KQQuat mHeadTarget;
    KQQuat mHeadPrevious;
    bool mFaceRestTaken = false;
    KQQuat mEyesRest;
    KQQuat mMouthRest;
    // The ragdoll and the view of the skeleton it drives.
    std::unique_ptr<IRagdollSkeleton> mRagdollSkeleton;
    std::unique_ptr<RagdollController> mRagdoll;
};
