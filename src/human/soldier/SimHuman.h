// SimHuman: the simulated soldier (a player's avatar, a squad member or an enemy): its
// construction and reset, its initialisation from the init record, the body's actors, node,
// bones and physics phantom, its per-object message handlers, its replicated states and its
// answers to the query interfaces through which the rest of the game sees it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "human/soldier/SimHumanFrameRecord.h"
#include "human/inventory/Inventory.h"
#include "human/reticule/IReticuleOwner.h"
#include "human/reticule/Reticule.h"
#include "human/state/SimHumanState.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokTeamMember.h"
#include "sim/objects/ISimHumanControl.h"
#include "sim/objects/ISimHumanRespawn.h"
#include "sim/objects/ISimVehicleRider.h"
#include "simulation/controller/VokSimController.h"

class Actor;
class ActorData;
class Bone;
class HumanMotion;
class IKQNode;
class KQAudioController;
struct HumanSoundRecord;
class KQGameMessage;
class ExplosionData;
class GunFile;
class IInventoryItem;
class KQNode;
class KQPlane;
class KQSimRoom;
class PersistentActor;
class SimHumanInitData;
class TimeFilter;
class VectorTimeFilter;

namespace plat::phys {
class Phantom;
}

inline constexpr std::uint16_t kClassID_SimHuman = 26;

class SimHuman : public VokSimController,
                 public ISimHuman,
                 public IReticuleOwner,
                 public ISimHumanControl,
                 public ISimHumanRespawn,
                 public ISimVehicleRider,
                 public IVokTeamMember {
public:
    // Stances (mStance).
    static constexpr std::uint32_t kUprightStanceType = 0;
    static constexpr std::uint32_t kCrouchStanceType = 1;
    static constexpr std::uint32_t kProneStanceType = 2;
    static constexpr std::uint32_t kRidingStanceType = 3;
    // Who controls the soldier (mControlFlags).
    static constexpr std::uint8_t kControl_SquadMember = 1u << 0;
    static constexpr std::uint8_t kControl_Avatar = 1u << 1;
    static constexpr std::uint8_t kControl_AI = 1u << 2;
    static constexpr std::uint8_t kControl_NotSquadMember = 1u << 3;
    // The bones the update follows, by bone type.
    static constexpr std::uint32_t kRootBoneType = 0;
    static constexpr std::uint32_t kLFootBoneType = 3;
    static constexpr std::uint32_t kRFootBoneType = 7;
    static constexpr std::uint32_t kHeadBoneType = 17;
    static constexpr std::uint32_t kNumBoneTypes = 26;
    // The start is raised by this much; the eye sits this much above the raised start.
    static constexpr float kStartLift = 0.02f;
    static constexpr float kEyeHeight = 1.37f;
    // The body's collision cylinders.
    static constexpr float kCollisionRadius = 0.35f;
    static constexpr float kCollisionHeight = 1.7f;
    // The phantom's flags; its sub-group is the ragdoll's.
    static constexpr std::uint32_t kPhantomFilterFlags = 0x4007;
    static constexpr float kNoGrenadeRange = 10000.0f;
    static constexpr std::uint32_t kNumUpdateTimes = 16;
    static constexpr std::uint8_t kNoSupplyPoint = 255;
    static constexpr std::uint8_t kNoController = 255;
    // A received location this far from the soldier's is taken at once, not smoothed.
    static constexpr float kSnapDistance = 4.0f;
    // Periodic broadcasts move by a share of the interval drawn from this range.
    static constexpr float kJitterLow = -0.5f;
    static constexpr float kJitterHigh = 0.1f;

    SimHuman();
    ~SimHuman() override;

    // --- The hit-location word: bone in bits 0-7, the offset from the bone in centimetres
    // plus 128 in bits 8-15 (z), 16-23 (y) and 24-31 (x). Both setters OR into the word.
    static void SetBoneIndex(std::uint32_t bone, std::uint32_t& word);
    static std::uint32_t GetBoneIndex(std::uint32_t word) { return word & 0xFFu; }
    // Each component is held to what a byte carries (-1.28 to 1.27 m).
    static void PackBoneOffset(const KQVector3& offset, std::uint32_t& word);
    static KQVector3 UnpackBoneOffset(std::uint32_t word);

    // --- KQGameObject
    std::uint16_t GetClassID() const override { return kClassID_SimHuman; }
    // The saved-game form (soldier/SimHumanStream.cpp). Read makes the models itself, in
    // place of Initialize, and refuses a record that does not fit (the stream then fails).
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    static constexpr std::uint32_t kMaxDisplayNameLength = 64;
    // State mirroring: the arrival time of a received update (newest first; a time that is
    // not finite is refused) and the mean interval of the last 15; then the received state
    // followed, at once with snap, else by a velocity towards where the owner will be.
    void RecordUpdateTime(float time);
    void ApplyReceivedState(bool snap);
    float GetExtrapolatedStateTime() const { return mExtrapolatedStateTime; }
    std::int32_t GetGunToManID() const { return mGunToManID; }
    SimHumanState& GetReceivedStateForUpdate() { return mReceivedState; }
    // initData: the init record, or a message that carries one.
    void Initialize(KQObject* initData) override;
    void HandleMessage(KQGameMessage* msg) override;
    void RegisterMessageHandlers() override;
    void UnregisterMessageHandlers() override;
    void Update() override;
    KQGameObjectState* GetGameObjectState() override { return &mCurrentState; }
    void ResetGameObjectState() override { mCurrentState.SetActionFlags(0); }
    bool IsPlayerControlled() const override { return (mControlFlags & kControl_Avatar) != 0; }
    bool IsNonAllyAI() const override { return (mControlFlags & kControl_NotSquadMember) != 0; }
    // The base's schedule, then moved by a share of the interval in [-0.5, 0.1].
    void ScheduleNextBroadcast() override;

    // --- The queries shared by every simulated object
    std::uint32_t GetGameObjectID() const override { return VokSimController::GetGameObjectID(); }
    std::uint8_t GetOwner() const override { return VokSimController::GetOwner(); }
    bool IsAIControlled() const override { return (mControlFlags & kControl_AI) != 0; }
    bool IsLocalPlayerControlled() const override;
    ISimHuman* GetSimHumanInterface() override { return this; }
    const ISimHuman* GetSimHumanInterfaceConst() const override { return this; }
    ISimVehicle* GetSimVehicleInterface() override;
    const ISimVehicle* GetSimVehicleInterfaceConst() const override;
    VokSimController* GetVokSimController() override { return this; }
    const VokSimController* GetVokSimControllerConst() const override { return this; }
    KQVector3 GetFacingDirection() const override { return mCurrentState.GetFacing(); }
    KQVector3 GetLookDirection() const override;
    const KQString& GetActorName() const override { return VokSimController::GetActorName(); }
    const char* RandomKind() const override { return "soldier"; }
    KQVector3 GetWorldPosition() const override { return VokSimController::GetWorldPosition(); }
    IActor* GetActor() const override { return VokSimController::GetActor(); }
    KQNode* GetNode() const override { return VokSimController::GetNode(); }
    // Out of action once the soldier has died.
    bool IsDead() const override { return mCurrentState.IsDead(); }
    // Wounded: the state's hit count is not 0.
    bool IsStatusSet() const override { return mCurrentState.GetHitCount() != 0; }
    bool IsSimGun() const override { return false; }
    bool IsSimHuman() const override { return true; }
    bool IsSimVehicle() const override { return false; }
    // The selected firearm is a launcher.
    bool IsFlagSet() const override { return mAT4Selected; }
    bool HasTurrets() const override { return false; }
    // The AI must not pick the soldier as a target.
    bool IsStateFlagSet() const override { return mCurrentState.IsInvalidTarget(); }
    bool IsPersistent() const override { return VokSimController::IsPersistent(); }
    bool IsAware() const override { return !IsDisabled(); }
    KQVector3 GetViewPosition() const override { return mHeadLocation; }
    KQVector3 GetMuzzlePoint(std::uint32_t location) const override;
    KQVector3 GetTargetPoint() const override { return VokSimController::GetTargetPoint(); }
    // The world point of the word's bone plus its offset, taken in the bone's frame.
    KQVector3 GetBonePosition(std::uint32_t location) const override;
    std::uint16_t GetRoomID() const override { return VokSimController::GetRoomID(); }
    std::int32_t GetRoomNumber() const override { return VokSimController::GetRoomNumber(); }
    std::int32_t GetTeam() const override { return VokSimController::GetTeam(); }
    IVokSimController* GetNextController() override { return VokSimController::GetNextController(); }
    const IVokSimController* GetNextControllerConst() const override {
        return VokSimController::GetNextControllerConst();
    }
    IVokSimController* GetPreviousController() override { return VokSimController::GetPreviousController(); }
    const IVokSimController* GetPreviousControllerConst() const override {
        return VokSimController::GetPreviousControllerConst();
    }
    bool TestOption(std::uint32_t value) const override { return (value & 1u) != 0; }
    const KQString& GetModelNameString() const override { return VokSimController::GetModelNameString(); }
    float GetPerception() const override { return VokSimController::GetPerception(); }
    float GetVisibility() const override { return VokSimController::GetVisibility(); }
    // The name of the word's bone ("" past the 26 bone types).
    KQString GetHitLocationName(std::uint32_t location) const override;

    // --- ISimHuman
    const KQVector3& GetLocation() const override { return mCurrentState.GetLocation(); }
    float GetFacingAngle() const override { return mCurrentState.GetFacingAngle(); }
    float GetLookHorizAngle() const override { return mCurrentState.GetLookHorizAngle(); }
    const KQVector3& GetCameraPoint() const override { return mCameraPoint; }
    // Where a shot or throw of the slot's item starts: the head, a player's eye with his gun
    // camera on (his eye bone and the shot offset in his own first-person view), a rider's
    // seat; a rocket launcher's launch point, an AI's throw from the throw height.
    KQVector3 GetMuzzlePosition(std::int32_t slot) const override;
    // This console's player watches the soldier through his first-person camera.
    bool IsOwnFirstPersonView() const;
    bool IsFirstPersonView() const override { return IsOwnFirstPersonView(); }
    static constexpr float kAIThrowHeight = 1.5f;
    const KQUnicodeString& GetUnicodeDisplayName() const override { return mDisplayName; }
    const KQString& GetKitFilename() const override { return mKitFilename; }
    void SetKitFilename(const KQString& name) override { mKitFilename = name; }
    // Whether the slot's item has an icon: its gun or projectile file's IconNdx is not 0
    // (items/SimHumanInventoryChanges.cpp).
    bool GetInventoryIconNdx(std::uint8_t slot) const override;
    bool HasUsableFirstItem() const override { return mInventory.GetItem(0) != nullptr; }
    std::int32_t GetPlatoonID() const override { return mPlatoonID; }
    std::int32_t GetFireTeamID() const override { return mFireTeamID; }
    std::int32_t GetMemberIndex() const override { return mMemberIndex; }
    // ---- IVokTeamMember: the object manager's membership messages (455, 458, 459).
    std::uint32_t GetFireTeamIndex() const override { return static_cast<std::uint32_t>(mFireTeamID); }
    std::uint32_t GetFireTeamMemberIndex() const override { return static_cast<std::uint32_t>(mMemberIndex); }
    void SetPlatoonIndex(std::uint32_t index) override { mPlatoonID = static_cast<std::int32_t>(index); }
    void SetTeamIndex(std::uint32_t index) override { mFireTeamID = static_cast<std::int32_t>(index); }
    void SetMemberIndex(std::uint32_t index) override { mMemberIndex = static_cast<std::int32_t>(index); }
    // A soldier moving into the player's squad is a squad member from now on; one leaving it
    // is not.
    void SetMovingToPlayerSquad(bool moving) override {
        mControlFlags = static_cast<std::uint8_t>(moving ? (mControlFlags | kControl_SquadMember) & ~kControl_NotSquadMember
                                                         : (mControlFlags & ~kControl_SquadMember) | kControl_NotSquadMember);
    }
    std::int32_t GetReportedAlertLevel() const override { return mReportedAlertLevel; }
    void SetReportedAlertLevel(std::int32_t level) override { mReportedAlertLevel = level; }
    std::uint8_t GetPlayerNdx() const override { return mControllerIdx; }
    std::uint8_t GetPlayerID() const override;
    ActorData* GetActorData() override { return mActorData; }
    const ActorData* GetActorDataConst() const override { return mActorData; }
    Inventory* GetInventory() override { return &mInventory; }
    std::uint8_t GetSelectedSlot() const override {
        return static_cast<std::uint8_t>(mCurrentState.GetSelectedItem());
    }
    KQObject* GetSelectedItem() const override;
    bool IsNightVisionOn() const override { return mNightVisionOn; }
    // The selected slot is 0 and holds the starting weapon (items/SimHumanInventoryChanges.cpp).
    bool IsSelectedItemFromKit() const override;
    std::int32_t GetHealthStatus() const override;
    std::uint8_t GetMotionChannelState() const override;
    bool IsIncapacitated() const override { return mIsIncapacitated; }
    bool IsWoundedInHead() const override;
    bool IsWoundedInTorso() const override;
    bool IsWoundedInLeftArm() const override;
    bool IsWoundedInRightArm() const override;
    bool IsWoundedInLeftLeg() const override;
    bool IsWoundedInRightLeg() const override;
    PersistentActor* GetPersistentActor() const override { return mPersistentActor; }
    bool IsWoundedAt(std::uint32_t bone) const override { return mCurrentState.IsWoundedAt(bone); }
    bool IsPlacingItemFromSlot2() const override { return IsPlacingItem() && mCurrentState.GetSelectedItem() == 2; }
    bool IsPlacingItem() const override;
    bool IsManningGun() const override { return mStationaryGun != nullptr; }
    bool IsTreatingPatient() const override { return mPatient != nullptr; }
    bool IsSwappingWeapons() const override { return mSwapPartnerID >= 0; }
    bool IsUsingSupplyPoint() const override { return mSupplyPointStartTime >= 0.0f; }
    bool IsClambering() const override;
    bool IsZoomed() const override { return mIsZoomed; }
    bool MayNotZoom() const override;
    bool IsReloading() const override;
    bool IsBusy() const override;
    bool IsChangingInventory() const override;
    const GunFile* GetMannedGunValue() const override { return nullptr; }
    std::uint8_t GetCompanyAllegiance() const override { return mCompanyAllegiance; }
    bool GetHumanAIValue() const override { return false; }
    bool IsPlayerAlly() const override { return (mControlFlags & kControl_SquadMember) != 0; }
    bool IsGrenadeRangeLocked() const override { return mGrenadeRange != kNoGrenadeRange; }
    float GetGrenadeRange() const override { return mGrenadeRange; }
    bool IsTargetRangeOn() const override { return mTargetRangeOn; }
    const KQVector3& GetHumanVelocity() const override { return mCurrentState.GetVelocity(); }
    bool IsProne() const override { return mStance == kProneStanceType; }
    std::int32_t GetStance() const override { return static_cast<std::int32_t>(mStance); }
    std::uint32_t GetRespawnCount() const override { return mRespawnCount; }
    bool IsRespawnPending() const override { return mRespawnPending; }
    bool IsReadyToBeRespawned() const override;
    KQVector3 GetHeadPosition(std::int32_t aimAtHead) const override;
    bool IsHeadTorched() const override { return mHeadTorched; }
    bool IsMovingForward() const override { return mCurrentState.IsMovingForward(); }
    bool IsMovingBackward() const override { return mCurrentState.IsMovingBackward(); }
    bool IsMovingLeft() const override { return mCurrentState.IsMovingLeft(); }
    bool IsMovingRight() const override { return mCurrentState.IsMovingRight(); }
    // What the awareness and the player camera read.
    bool IsMovingFast() const override { return mCurrentState.IsMovingFast(); }
    bool IsMovingSlow() const override { return mCurrentState.IsMovingSlow(); }
    bool IsPeekingLeft() const override { return mCurrentState.IsActionFlag(SimHumanState::kAction_PeekLeft); }
    float GetCurrentFieldOfView() const override { return mCurrentState.GetFieldOfView(); }
    float GetTargetFieldOfView() const override { return mCurrentState.GetTargetFieldOfView(); }
    bool IsReticuleSteady() const override { return mReticule.IsSteady(); }
    float GetReticuleAccuracyFraction() const override { return mReticule.GetAccuracyFraction(); }
    void AddReticuleInaccuracy(float amount) override { mReticule.AddInaccuracy(amount); }
    ISimGun* GetMannedGun() const override { return mStationaryGun ? mStationaryGun->GetSimGunInterface() : nullptr; }
    float GetTimeOfDeath() const override { return mCurrentState.GetTimeOfDeath(); }
    bool IsGunCameraOn() const override { return mCurrentState.IsGunCameraOn(); }
    std::int32_t GetManipulationType() const override { return mManipulationType; }
    // The soldier's AI's level (0-3); 0 without one.
    std::int32_t GetSuppressionLevel() const override;
    bool IsLazing() const override { return mIsLazing; }
    KQGameObject* GetManipulationTarget() const override { return mManipulationTarget; }
    void ClearManipulationTarget() override { mManipulationTarget = nullptr; }

    // --- Operations of the simulated objects
    void ReleaseAttachments() override;
    // The body goes over to ragdoll physics (soldier/SimHumanRagdoll.cpp).
    void ActivateRagdoll() override;
    VokSimController* GetSimHuman() override { return this; }
    const VokSimController* GetSimHumanConst() const override { return this; }
    bool ReceivesShadows() const override { return true; }
    bool CanUseWeapons() const override { return true; }
    bool CanBeDamaged() const override { return true; }
    KQObject* GetItem(std::int32_t slot) const override;
    // The world position of the root bone at the last update.
    KQVector3 GetPosition() const override { return mRootLocation; }
    // The head point of the last update (what GetViewPosition answers).
    const KQVector3& GetViewPoint() const { return mHeadLocation; }

    // --- IReticuleOwner
    const SimHumanState& GetReticuleState() const override { return mCurrentState; }
    std::uint32_t GetReticuleStance() const override { return mStance; }
    float GetReticuleTurnRate() const override { return mTurnRate; }

    // --- ISimHumanControl: the simulation manager's avatar hand-over, cheats and console
    // commands (soldier/SimHumanControl.cpp).
    void SetPlayerControlled(std::uint8_t controllerIdx) override;
    void SetAIControlled() override;
    void SetDisplayName(const KQUnicodeString& name) override { mDisplayName = name; }
    bool IsRespawnRequested() const override { return mRespawnPending; }
    void SetRespawnRequested(bool requested) override { mRespawnPending = requested; }
    bool IsHeadOnFire() const override { return mHeadTorched; }
    void SetHeadOnFire(bool on) override { mHeadTorched = on; }
    void Teleport(const KQVector3& position) override;
    void FindActorData() override;

    // --- ISimHumanRespawn: what the simulation's respawn reads and writes (its own respawn
    // count and inventory slot are above). The leader of a platoon is not kept on the soldier.
    Unit GetUnit() const override {
        return {static_cast<std::uint32_t>(GetTeam()), static_cast<std::uint32_t>(mPlatoonID),
                static_cast<std::uint32_t>(mFireTeamID), static_cast<std::uint32_t>(mMemberIndex)};
    }
    bool IsPlatoonLeader() const override { return false; }
    std::int32_t GetRespawnZoneID() const override { return mRespawnZoneID; }
    void SetRespawnZoneID(std::int32_t zoneID) override { mRespawnZoneID = zoneID; }
    bool IsRespawning() const override { return mRespawning; }
    void SetRespawning(bool on) override { mRespawning = on; }
    void SetRespawnCountdown(std::uint8_t minimum, std::uint8_t maximum) override {
        mRespawnCountdown[0] = minimum;
        mRespawnCountdown[1] = maximum;
    }
    std::uint8_t GetProtectionTimer() const override { return mInvulnerabilityCountdown; }
    void SetProtectionTimer(std::uint8_t timer) override { SetInvulnerabilityCountdown(timer); }
    // The state a dead soldier respawns from began at his death.
    float GetStateTimeStamp() const override { return mCurrentState.GetTimeOfDeath(); }
    // The new avatar's reset: at rest, no action flag or button, no run; with the flag the
    // default field of view.
    void ResetControlState(bool defaultFieldOfView) override;
    // 76: named after the local player whose controller steers him, on his own console.
    void HandleSetHumanControlled(KQGameMessage* msg) override;
    void SetFieldsOfView(float radians) override {
        mCurrentState.SetFieldOfView(radians);
        mCurrentState.SetTargetFieldOfView(radians);
    }

    // --- Reset and models
    // Back to the starting condition, the models left as they are.
    void Reset() override;
    // The body's actors, node, character, bones and phantom; a second call makes none of
    // them again. True (every failure inside is an assertion).
    bool InitializeModels();

    // --- State flags: true sets, false clears the request; nothing else changes.
    void SetMovingForward(bool on) { mCurrentState.SetActionFlag(SimHumanState::kAction_Forward, on); }
    void SetMovingBackward(bool on) { mCurrentState.SetActionFlag(SimHumanState::kAction_Backward, on); }
    void SetMovingLeft(bool on) { mCurrentState.SetActionFlag(SimHumanState::kAction_Left, on); }
    void SetMovingRight(bool on) { mCurrentState.SetActionFlag(SimHumanState::kAction_Right, on); }
    void SetMovingFast(bool on) { mCurrentState.SetActionFlag(SimHumanState::kAction_Fast, on); }
    void SetMovingSlow(bool on) { mCurrentState.SetActionFlag(SimHumanState::kAction_Slow, on); }
    void SetPeekingLeft(bool on) { mCurrentState.SetActionFlag(SimHumanState::kAction_PeekLeft, on); }
    void SetPeekingRight(bool on) { mCurrentState.SetActionFlag(SimHumanState::kAction_PeekRight, on); }
    void SetLowerStanceRequest(bool on) { mCurrentState.SetActionFlag(SimHumanState::kAction_LowerStance, on); }
    void SetRaiseStanceRequest(bool on) { mCurrentState.SetActionFlag(SimHumanState::kAction_RaiseStance, on); }
    void SetGunCameraLeft(bool on) { mCurrentState.SetActionFlag(SimHumanState::kAction_GunCameraLeft, on); }
    void SetGunCameraRight(bool on) { mCurrentState.SetActionFlag(SimHumanState::kAction_GunCameraRight, on); }
    void SetGunCameraRaised(bool on) { mCurrentState.SetActionFlag(SimHumanState::kAction_GunCameraRaised, on); }
    void SetUseItem(bool on) { mCurrentState.SetActionButton(SimHumanState::kButton_UseItem, on); }
    void SetReloadRequest(bool on) { mCurrentState.SetActionButton(SimHumanState::kButton_Reload, on); }
    // The position (255: the next one) is stored whether the request is set or cleared.
    void SetSelectorRequest(bool on, std::uint8_t position) {
        mCurrentState.SetActionButton(SimHumanState::kButton_Selector, on);
        mCurrentState.SetRequestedSelectorPosition(position);
    }
    void SetPerformAction(bool on) { mCurrentState.SetActionButton(SimHumanState::kButton_PerformAction, on); }
    void SetNextItemHeld(bool on) { mCurrentState.SetActionButton(SimHumanState::kButton_NextItemHeld, on); }
    void SetGunCameraOn(bool on) { mCurrentState.SetActionButton(SimHumanState::kButton_GunCamera, on); }
    void SetTargetRangeOn(bool on) { mTargetRangeOn = on; }
    bool IsUpright() const { return mStance == kUprightStanceType; }
    bool IsCrouched() const { return mStance == kCrouchStanceType; }
    const SimHumanState& GetLastState() const { return mLastState; }
    void SetCurrentLocation(const KQVector3& location) { mCurrentState.SetLocation(location); }
    // The stance of the soldier and of its current state.
    void SetStance(std::uint32_t stance);

    // --- Per-object message handlers
    // kMsgID_UpdateSimHuman, from the soldier's owner or the simulation's master.
    void HandleUpdateSimHuman(KQGameMessage* msg);
    // kMsgID_StartUsingSupplyPoint, from the master: payload 1 the supply point's index.
    void HandleStartUsingSupplyPoint(KQGameMessage* msg);
    // kMsgID_ControllerIsInvalidTarget: payload 1 (bool).
    void HandleControllerIsInvalidTarget(KQGameMessage* msg);
    // kMsgID_SetObserverOn / Off.
    void HandleSetObserver(KQGameMessage* msg);
    // kMsgID_SetKitFilename: payload 1 the kit file's name.
    void HandleSetKitFilename(KQGameMessage* msg);

    // --- Accessors
    const SimHumanState& GetCurrentState() const { return mCurrentState; }
    SimHumanState& GetCurrentState() { return mCurrentState; }
    const SimHumanState& GetReceivedState() const { return mReceivedState; }
    const Reticule& GetReticule() const { return mReticule; }
    Reticule& GetReticule() { return mReticule; }
    HumanMotion* GetHumanMotion() const { return mHumanMotion; }
    std::uint8_t GetControlFlags() const { return mControlFlags; }
    void SetControlFlags(std::uint8_t flags) { mControlFlags = flags; }
    const KQVector3& GetEyePoint() const { return mEyePoint; }
    const KQVector3& GetHeadLocation() const { return mHeadLocation; }
    float GetUpdateTime(std::uint32_t i) const { return i < kNumUpdateTimes ? mUpdateTime[i] : 0.0f; }
    float GetAvgUpdateInterval() const { return mAvgUpdateInterval; }
    float GetInitialFacing() const { return mInitialFacing; }
    float GetSupplyPointStartTime() const { return mSupplyPointStartTime; }
    std::uint8_t GetSupplyPointIndex() const { return mSupplyPointIndex; }
    bool IsObserver() const { return mIsObserver; }
    bool IsAttachedToVehicle() const override { return mIsAttachedToVehicle; }
    std::int32_t GetPendingSlot() const { return mPendingSlot; }
    std::uint32_t GetWoundCount() const { return mWoundCount; }
    plat::phys::Phantom* GetPhantom() const { return mPhantom; }
    Actor* GetCacheActor() const { return mCacheActor; }
    Bone* GetHeadBone() const { return mHeadBone; }
    Bone* GetRootBone() const { return mRootBone; }
    std::uint32_t GetNumAttachmentNodes() const { return mAttachmentNodes.Size(); }
    const TimeFilter* GetTurnFilter() const { return mTurnFilter; }
    const TimeFilter* GetForwardSpeedFilter() const { return mForwardSpeedFilter; }
    const VectorTimeFilter* GetLookFilter() const { return mLookFilter; }
    void SetRespawnPending(bool pending) { mRespawnPending = pending; }
    void SetGrenadeRange(float range) { mGrenadeRange = range; }
    void SetIncapacitated(bool on) { mIsIncapacitated = on; }
    void SetTurnRate(float rate) { mTurnRate = rate; }
    void SetHeadLocation(const KQVector3& point) { mHeadLocation = point; }

    // --- Items in hand (items/SimHumanItems.cpp).
    // The slot's item goes in the hand; a slot outside the inventory's items selects nothing.
    void SelectItem(std::int32_t slot);
    // The reticule takes the gun file's accuracy table, turn bands and stabilisation time of
    // the item (a firearm), or the neutral 1.0 values for any other item or none.
    void LoadReticuleFor(const IInventoryItem* item);
    // The model of the slot's item hangs on the body, or comes off it when the slot is empty
    // (slots 0-3; items/SimHumanItemModels.cpp).
    void UpdateItemModel(std::int32_t slot);
    // The node's children give way to the placed-object model of that file, and the node takes
    // its name; a model the game data lacks leaves the node empty (with an artists' line).
    void LoadItemModel(KQNode& node, const KQString& model);
    KQNode* GetCacheNode() const { return mCacheNode; }
    KQNode* GetItemNode(std::uint32_t slot) const { return slot < 4 ? mItemNodes[slot] : nullptr; }
    KQNode* GetWeaponNode() const { return mWeaponNode; }
    void SetItemNode(std::uint32_t slot, KQNode* node) {
        if (slot < 4) mItemNodes[slot] = node;
    }
    // Whether a throw, a placement or a shot of the slot's item may happen now; a refusal
    // writes "SimHuman: <soldier>: tried to ..." on channel 0.
    // Dead for longer than the grace time (0.3 s): too long to throw, place or fire.
    bool IsDeadTooLong() const;
    static constexpr float kDeadActionGraceTime = 0.3f;
    bool ThrowItem(std::int32_t slot) override;
    bool PlaceItem(std::int32_t slot) override;
    bool FireWeapon(std::int32_t slot) override;
    // The next shot of the slot's firearm is a tracer.
    bool HasAmmo(std::int32_t slot) const;
    // Where a rocket launcher in hand fires from (items/SimHumanLaunchPoint.cpp): the tip of the
    // launcher (its weapon model's "MuzzleFlashPoint") when nothing lies between the head and
    // it, else the head point; the head point for anything but a launcher.
    KQVector3 GetLauncherLaunchPoint() const;
    // Seconds between bursts at a rate of fire in shots a minute (0: never).
    static float BurstInterval(float rateOfFire);
    // A throw held this long (or any AI throw) goes long.
    static bool IsLongThrow(bool aiControlled, float chargeTime) { return aiControlled || chargeTime >= kLongThrowTime; }
    // A shot is a tracer every frequency rounds, counted from a full magazine.
    static bool IsTracerShot(std::uint32_t frequency, std::uint32_t capacity, std::uint32_t roundsLeft);
    static constexpr float kLongThrowTime = 0.5f;

    // --- Weapon use (items/SimHumanWeapons.cpp): the firearm in hand, its selector and
    // magazines, and the zoom levels of a sight.
    IFirearm* GetSelectedFirearm() override;
    const IFirearm* GetSelectedFirearmConst() const;
    // The owner's selector request (255: the next position) and magazine change, each told
    // to the other consoles (kMsgID_HumanChangedSelector, kMsgID_HumanChangedMagazines).
    void AdvanceSelector();
    void ChangeMagazine();
    // A magazine change refills: the game's option, infinite ammunition or an AI soldier.
    bool ShouldRefillMagazines() const;
    // The other consoles' side of the two messages; an index the firearm lacks changes nothing.
    void SetCurrentMagazine(std::uint32_t index, bool refill);
    void SetSelectorPosition(std::uint32_t position);
    // The weapon motion type of the firearm in hand (4: a rocket launcher), or -1.
    std::int32_t GetSelectedWeaponMotionType();
    // The next sight level from the zoom factor now (levels ascending): in, the first more
    // than 0.05 above, wrapping to level 0; out, the last more than 0.05 below, else the
    // highest. -1 without levels.
    static std::int32_t NextZoomInLevel(const float* levels, std::int32_t count, float zoom);
    static std::int32_t NextZoomOutLevel(const float* levels, std::int32_t count, float zoom);
    // Zoom factor and field of view, about the default field of view.
    static float ZoomOfFieldOfView(float fieldOfView, float standard);
    static float FieldOfViewOfZoom(float zoom, float standard);
    // Analog zoom: one zoom factor more (at most maxZoom) or less (at least 1).
    void AnalogZoom(bool in, float maxZoom);
    // One step of the slot's sight in or out (238, 239): the next of its levels from the zoom
    // now; the default field of view without an item there or while manning a gun; nothing
    // while the gun camera is on or for a fixed sight.
    void ZoomIn(std::int32_t slot) { StepZoom(slot, true); }
    void ZoomOut(std::int32_t slot) { StepZoom(slot, false); }
    // Back to the first level of the item in hand; not zoomed.
    void ResetZoom();
    // 240, 247: one zoom factor more or less of the item in hand, up to its sight's maximum;
    // nothing for a dead soldier, an empty hand or a fixed sight.
    void HandleAnalogZoom(bool in);
    // 631, from the master: the whole kit has come; the slot of payload 1 goes in the hand,
    // and a local player's slot-0 gun takes his preferred fire mode.
    void HandleEntireKitSent(KQGameMessage* msg);
    // The fire mode of the gun a preference chooses (0 single shots, 1 the longest burst, 2
    // the fastest automatic), starting from the current one.
    static std::uint32_t PreferredSelectorPosition(const GunFile& gun, std::uint32_t current, std::int32_t preference);
    // A sight has at most this many levels.
    static constexpr std::uint32_t kMaxZoomLevels = 8;
    static constexpr std::int32_t kRocketLauncherMotionType = 4;
    static constexpr float kZoomStepMargin = 0.05f;

    // --- Shots and brass (items/SimHumanShots.cpp): the rounds a held trigger owes this frame
    // and their gunshot messages, the spent casings a player close by sees, the end of a burst
    // and the round the simulation manager takes out of the firearm per shot (its noise kind:
    // 0 silenced, 1 a soldier's shot).
    void ComputeRoundsToFire(IFirearm* gun);
    void FireRoundsOfFrame();
    // The rotation that turns x into the frame's aim: the look, or for a local player whose
    // camera follows him, from the muzzle toward what the camera's ray meets.
    KQQuat GetShotOrientation() const;
    // False, with nothing thrown, when a condition of the brass fails or no casing is free.
    bool EjectBrass();
    // The end of a burst: the firing flag clears and the other consoles hear of it (838).
    void StopFiring();
    std::int32_t ExpendRound(std::int32_t slot) override;
    // Every console, for each shot this soldier fired: the aim rests 100 m along the shot and
    // the tracer is drawn from the slot's muzzle.
    void HandleFiredWeapon(std::int32_t slot, const KQVector3& direction) override;
    // A burst begins and ends (items/SimHumanShooting.cpp): the firing flag on the consoles that
    // do not own the soldier, and the firing sound. A start without a loaded firearm in hand and
    // its weapon model does nothing.
    void StartedShooting() override;
    void StoppedShooting() override;
    // The frame record's count, cleared as each frame starts.
    std::uint16_t GetRoundsThisFrame() const { return mFrame.roundsThisFrame; }
    void SetRoundsThisFrame(std::uint16_t rounds) { mFrame.roundsThisFrame = rounds; }
    float GetShotRange() const { return mShotRange; }
    void SetShotRange(float range) { mShotRange = range; }
    static constexpr float kNoShotRange = 10000.0f;
    // The frame as the audio controller hears it (frame/SimHumanSoundRecord.cpp): a dead
    // soldier's record says only that he is dead.
    void BuildSoundRecord(HumanSoundRecord& record) const;

    // --- Sound (frame/SimHumanAudio.cpp): the soldier's audio controller, attached by the sound
    // manager at initialisation (or after a saved read) and detached with the body's
    // attachments; null without a sound manager. The voice queries answer silence without one.
    KQAudioController* GetAudioController() const { return mAudioController; }
    void AttachAudioController();
    void DetachAudioController();
    bool IsVoicePlaying() const;
    float GetVoiceLevel() const;
    bool IsVoiceCueReady() const;
    bool IsSpeaking() const { return IsVoicePlaying(); }
    float GetSpeechLevel() const;
    bool IsTalking() const;
    // The controller's shadowing, and the weapon in hand hidden once the soldier has dropped
    // his weapon cache.
    void UpdateShadowing() override;
    static constexpr float kBrassViewDistanceSquared = 49.0f;

    // --- Command messages (commands/SimHumanCommands.cpp): the players' and the AI's
    // commands set the flags of the current state that the update carries out. True when
    // the message was taken here (acted on or dropped); false sends it on to the base.
    bool HandleCommand(KQGameMessage* msg);
    void PeekLeft(bool pressed);
    void PeekRight(bool pressed);
    void LowerStance(bool pressed);
    void RaiseStance(bool pressed);
    // direction 0 forward, 1 backward, 2 left, 3 right; amount 0-1.
    void AnalogMove(std::int32_t direction, float amount);
    void AnalogStep(std::int32_t direction, float amount);
    // The item in the slot is a firearm with no round loaded.
    bool IsSelectedFirearmEmpty(std::int32_t slot) const;
    // Dead or incapacitated.
    bool IsOutOfAction() const override { return IsDead() || mIsIncapacitated; }
    // A locally owned soldier that mans a gun asks to leave it (kMsgID_UnManStationaryGun).
    void LeaveStationaryGun();
    float GetForwardAmount() const { return mForwardAmount; }
    float GetSideAmount() const { return mSideAmount; }
    bool IsRunButtonDown() const { return mRunButtonDown; }
    float GetAnalogTurn(std::uint32_t i) const { return i < 2 ? mAnalogTurn[i] : 0.0f; }
    float GetAnalogLook(std::uint32_t i) const { return i < 2 ? mAnalogLook[i] : 0.0f; }
    float GetHumanSpeedMultiplier() const { return mHumanSpeedMultiplier; }
    VokSimController* GetStationaryGun() const { return mStationaryGun; }
    void SetAttachedToVehicle(bool on) { mIsAttachedToVehicle = on; }
    static constexpr float kRunThreshold = 0.9f;
    static constexpr float kWalkThreshold = 0.6f;
    static constexpr float kLeaveGunAmount = 0.5f;
    static constexpr float kGrenadeRangeRay = 10000.0f;
    static constexpr std::uint32_t kGrenadeRangeMask = 0x84;

    // --- Turning, looking and placement (movement/SimHumanTurning.cpp). Turn and Look take
    // radians, or a stick value for a local player's soldier (through its aim response);
    // their second value is not used.
    void Turn(float amount, float second);
    void TurnManningGun(float amount, float second);
    void Look(float amount, float second);
    // The state's location and the body move there; the room is the scene's at that point.
    void MoveTo(const KQVector3& location);
    // As MoveTo, in the outdoor room until the next collision stage finds the room; marks
    // the soldier as placed. True.
    bool PlaceAt(const KQVector3& location);
    // Facing and look to the angle, level; then one update.
    void SetHeading(float angle);
    // The look from the head bone's x axis (with its angles), or the head look direction alone.
    void SetLookFromHead();
    void CalculateHeadLookDirection();
    const KQVector3& GetHeadLookDirection() const { return mHeadLookDirection; }
    // The motion's body-frame velocity, scaled for players and the game's option, turned to
    // the heading.
    void CalculateCurrentVelocity();
    // Whether the navigation mesh under the cylinder centre allows the next stance up or down.
    bool CanRaiseStance() const;
    bool CanLowerStance() const;
    // The soldier's room until it has an eye point, the outdoors after.
    KQSimRoom* GetCameraRoom() const;
    // tan(default field of view / 2) / tan(current / 2).
    float ComputeZoomFactor() const;
    void SetStationaryGun(VokSimController* gun) { mStationaryGun = gun; }
    void SetMotionVelocity(const KQVector3& velocity) { mMotionVelocity = velocity; }
    void SetHumanSpeedMultiplier(float factor) { mHumanSpeedMultiplier = factor; }
    void SetEyePoint(const KQVector3& point) { mEyePoint = point; }
    // Turn and look limits.
    static constexpr float kProneVertAngleMax = 0.8207963f;
    static constexpr float kProneTurnLimit = 1.0f;
    static constexpr float kGunTraverseLimit = 1.0471976f;
    static constexpr float kOptionSpeedFactor = 1.5f;

    // --- Collision and placement (collision/SimHumanCollision.cpp). previous and projected
    // are the soldier's locations (feet on the ground); projected comes back corrected.
    // True when a collision blocked or corrected the move.
    bool HumanCollision(KQVector3& projected, const KQVector3& previous);
    bool HumanCollisionOnMesh(KQVector3& projected, const KQVector3& previous);
    // Ground following for a scene without a navigation mesh; always false.
    bool HumanCollisionOffMesh(KQVector3& projected, const KQVector3& previous);
    // The move cut into steps no longer than the collision radius, each one a collision step.
    bool HumanCollisionLoop(const KQVector3& previous, KQVector3& projected, bool slide);
    // Static, then dynamic collision; a soldier squeezed between the two stays at previous.
    bool HumanCollisionStep(const KQVector3& previous, KQVector3& projected, bool slide);
    // The navigation mesh's 2D collision between two cylinder centres, with the soldier's
    // tree and prone settings.
    bool StaticCollision2D(const KQVector3& from, KQVector3& to, float radius, bool canClamber, std::int32_t stance,
                           bool slide);
    // Against the soldiers and vehicles in the 3 x 3 collision-grid cells around projected.
    bool HumanDynamicCollision(KQSimRoom* room, const KQVector3& previous, KQVector3& projected, bool slide);
    // The controllers run into since the last movement update, by game-object id, at most
    // kMaxCollidedControllers; a controller no longer there answers null.
    std::int32_t GetNumCollidedControllers() const { return mNumCollidedControllers; }
    std::uint32_t GetCollidedControllerID(std::int32_t index) const;
    VokSimController* GetCollidedController(std::int32_t index) const;
    VokSimController* GetCollidedVehicle() const;
    void ClearCollidedControllers() { mNumCollidedControllers = 0; }
    // On the server, the fall that just ended at that height is judged (damage follows
    // elsewhere); counted here.
    void AssessLandingImpact(float landingHeight);
    std::uint32_t GetLandingImpactCount() const { return mLandingImpactCount; }
    bool IsPlaced() const { return mIsPlaced; }
    void SetPlaced(bool on) { mIsPlaced = on; }
    bool IsHardLanding() const { return mHardLanding; }
    float GetFallSpeed() const { return mFallSpeed; }
    void SetFallSpeed(float speed) { mFallSpeed = speed; }
    float GetFallStartHeight() const { return mFallStartHeight; }
    const KQVector3& GetFallVelocity() const { return mFallVelocity; }
    std::int32_t GetSurfaceProp() const { return mSurfaceProp; }
    const KQVector3& GetGroundNormal() const { return mGroundNormal; }
    void SetDoHumanCollisions(bool on) { mDoHumanCollisions = on; }
    void SetDoTreeCollisions(bool on) { mDoTreeCollisions = on; }
    bool GetDoHumanCollisions() const { return mDoHumanCollisions; }
    bool GetDoTreeCollisions() const { return mDoTreeCollisions; }
    void SetBodyRotation(const KQQuat& rotation) { mBodyRotation = rotation; }
    // The state of the previous frame (the movement update copies the current one in).
    void SetLastState(const SimHumanState& state) { mLastState = state; }
    static constexpr std::int32_t kMaxCollidedControllers = 4;

    // --- The frame update (frame/): the stages of Update in their fixed order, the life
    // cycle of a dead soldier, turning and movement, the body fit, the camera, the actions.
    // Life cycle (frame/SimHumanUpdate.cpp).
    void UpdateLiveGuy();
    void UpdateWalkingGuy();
    void UpdateRidingGuy();
    void UpdateDeadGuy();
    void UpdateInvulnerabilityTimer();
    void UpdateBleedOut();
    void UpdateRespawnTimers();
    void TryDropWeaponCache();
    // The cache of the slot-0 weapon (and the launcher under its barrel) laid on the ground
    // below the point; false when there is no weapon or no ground.
    bool DropWeaponCache(bool full, const KQVector3& where);
    void UpdateDebugStatus();
    void SetInvalidTarget(bool invalid);
    void SetRoomOf(KQSimRoom* room) { SetRoom(room); }
    void SetInvulnerabilityCountdown(std::uint8_t seconds);
    std::uint8_t GetInvulnerabilityCountdown() const { return mInvulnerabilityCountdown; }
    void SetTreatmentLink(SimHuman* patient) { mPatient = patient; }
    void SetCachePending(bool on) { mFrame.cachePending = on; }
    void SetDeletionTime(float time) { mFrame.deletionTime = time; }
    void SetHitDirection(bool on) { mFrame.hitDirection = on; }
    void SetRespawnBlocked(bool on) { mFrame.respawnBlocked = on; }
    // Whether his frame runs the rider's update: set when a vehicle seats him, cleared when he
    // is off it again (AttachToVehicle, DetachFromVehicle), and given back on load by his seat.
    void SetRiding(bool on) { mFrame.riding = on; }
    bool IsRiding() const { return mFrame.riding; }
    bool IsInLowDetailState() const { return mFrame.lowDetail; }
    bool IsObserverOn() const { return mIsObserver; }
    bool HasHitDirection() const { return mFrame.hitDirection; }
    // Costly work spread over n frames: this soldier's frame of every n (always for n 0 or 1),
    // by his name, so that another soldier in the mission moves no one's frames.
    bool IsActionFrame(std::uint32_t n = 4) const;
    // The seed of the soldier's action frames, made from his name when it is set.
    void OnActorNameSet() override;
    // Turning and movement (frame/SimHumanMovement.cpp).
    void UpdateMovementStates();
    void UpdateTurning();
    void UpdateMovement();
    void UpdateRidingMovement();
    using VokSimController::UpdateRoom;
    void UpdateRoom(const KQVector3& location);
    void UpdateNavigationFlags();
    void UpdateStateFromVehicle(const KQVector3& seatPoint, const KQQuat& seatOrientation, bool resetLook) override;
    void SetTurningDisabled(bool on) { mFrame.turningDisabled = on; }
    bool IsTurningInPlaceLeft() const { return mFrame.turnLeftInPlace; }
    bool IsTurningInPlaceRight() const { return mFrame.turnRightInPlace; }
    bool HasTurnedInPlace() const { return mFrame.turnedInPlace; }
    // The AI's soldier standing still comes round to his look in place, though it lies within
    // the cone he would otherwise keep; not while moving, prone, manning a gun or already turning.
    void RequestTurnInPlace();
    float GetMotionTurnInput() const { return mFrame.motionTurnInput; }
    float GetSpeed() const { return mLastSpeed; }
    void SetExtrapolationDeadline(float time) {
        mFrame.extrapolationDeadline = time;
        mFrame.extrapolationEnded = false;
    }
    bool IsStanceRestricted() const { return mFrame.stanceRestricted; }
    bool IsProneForbidden() const { return mFrame.proneForbidden; }
    // Body fit (frame/SimHumanBodyFit.cpp).
    void UpdateCollisionCylinders();
    void UpdateCharacterOrientation();
    void UpdateRidingOrientation();
    void UpdateWorldBoneLocations();
    void UpdateFoliageContact();
    const KQQuat& GetSmoothedTilt() const { return mFrame.smoothedTilt; }
    std::uint8_t GetFoliageFlag() const { return mFrame.foliage; }
    void ClearFoliageFlag() { mFrame.foliage = 0; }
    // Camera, look and visibility (frame/SimHumanCamera.cpp).
    void UpdateCameraLocation();
    // The mission's vehicle view: the ridden vehicle's camera point, its last turret following
    // the look; true when the view is on (the camera point is then settled for the frame).
    bool UpdateVehicleViewCamera();
    void UpdateCameraLookDirection();
    void UpdateVisibility();
    void UpdateScreenSize();
    float GetScreenSize() const { return mFrame.screenSize; }
    const KQVector3& GetCameraLookDirection() const { return mFrame.cameraLookDirection; }
    void SetCameraPoint(const KQVector3& point) { mCameraPoint = point; }
    // Actions and manipulation (frame/SimHumanActions.cpp).
    void UpdateActions();
    void UpdateRiderActionEdges();
    void UpdatePendingStationaryGun();
    // The four use hooks become those of the manned gun (its trigger starts, feeds and ends bursts).
    void InstallGunHooks();
    void UpdateManipulationTarget();
    // Writes a log line when a clamber starts and when it ends.
    void LogClamberEdges();
    VokSimController* FindControllerTarget(std::int32_t& type);
    // What the soldier can do with a controller the manager offers (gun 4, a wounded soldier
    // to treat 5, a weapon cache 2); none, with a line, for any other kind.
    std::int32_t ClassifyTarget(VokSimController* target) const;
    void PerformAction();
    void StopSupplyPointUsage();
    void UpdateSupplyPointUsage();
    void UpdateAttachments();
    // How far ahead the clamber lands for an obstacle of that height (above the high, above
    // the medium clamber height, else); 0 outside the heights a clamber takes.
    static float ClamberReach(float height);
    void SetPendingGunID(std::uint32_t id) { mGunToManID = static_cast<std::int32_t>(id); }
    bool IsReloadRequested() const { return mFrame.reloadRequested; }
    void ClearReloadRequest() { mFrame.reloadRequested = false; }
    const KQVector3& GetClamberPoint() const { return mFrame.clamberPoint; }
    float GetClamberHeight() const { return mFrame.clamberHeight; }
    std::uint8_t GetPotentialSupplyPointIndex() const { return mPotentialSupplyPointIndex; }
    bool IsActionPanelShown() const { return mFrame.actionPanelShown; }
    float GetActionPanelProgress() const { return mFrame.actionPanelProgress; }
    bool HasGunTriggers() const { return mFrame.gunTriggers; }
    // The use hooks (frame/SimHumanUseHooks.cpp): the four of the item in hand (use pressed,
    // held, released, idle) by its kind, and those of a manned gun; InstallUseHooks puts the
    // selected item's in place.
    void InstallUseHooks();
    void OnEmptyUse() {}
    void OnFirearmUsePressed();
    void OnFirearmUseHeld();
    void OnFirearmUseReleased();
    void OnFirearmUseIdle();
    void OnThrownUsePressed();
    void OnThrownUseHeld();
    void OnThrownUseReleased();
    void OnHandHeldUsePressed();
    // A player's designator held on its target (the laze triggers of the scripts).
    void OnHandHeldUseHeld();
    // Whether the designator marks a laze point this frame (and which): the start and the end
    // of marking reach the scripts from the server.
    void UpdateLaze(bool marks, const KQVector3& marked);
    const KQVector3& GetLazePoint() const { return mLazePoint; }
    void OnHandHeldUseReleased();
    void OnGunUsePressed();
    void OnGunUseHeld();
    void OnGunUseReleased();
    float GetThrowChargeTime() const { return mThrowChargeTime; }
    void SetDetonator(bool armed, std::int32_t explosiveID) {
        mDetonatorArmed = armed;
        mExplosiveID = explosiveID;
    }
    std::int32_t GetExplosiveID() const { return mExplosiveID; }
    bool IsDetonatorArmed() const { return mDetonatorArmed; }
    // Stages other parts of the soldier own; frame/SimHumanFrameStages.cpp holds their
    // present forms (perception and visibility), frame/SimHumanRainSplash.cpp the rain's. The shots of
    // the frame (FireRoundsOfFrame) are items/SimHumanShots.cpp's.
    void UpdateAudioController();
    void UpdateRainSplash();
    // The zoom back to the first level of the item in the current slot (the default field
    // of view without one), as a change of item starts.
    void ResetItemZoom();
    // The animated character's node casts the soldier's shadow (null: none); the caster is
    // let go when the node changes and when the soldier goes (the node goes with him).
    void CastShadowFrom(IKQNode* character);
    void ReleaseShadowCaster();
    void PlaceHeadAndCamera();
    void CheckActorBinding();
    void HideBody();
    float ComputePerception() const;
    float ComputeVisibility() const;
    void KillFromBleedOut();
    // The motion controller's side of the frame (frame/SimHumanMotionBridge.cpp): the turn
    // and look-pitch inputs, the root-channel flags and the camera point in model space.
    void SetMotionTurnInput(float radians) { mFrame.motionTurnInput = radians; }
    void SetMotionLookPitch(float radians) { mFrame.motionLookPitch = radians; }
    bool TestRootMotionFlag(std::uint32_t flag) const;
    KQVector3 GetMotionCameraPoint() const;
    // Where the soldier's camera sits in model space: the motion controller's head camera,
    // filtered over "setcamerapositionfilter" (the body's fit keeps the eye bone).
    KQVector3 GetMotionHeadCamera() const;
    float GetMotionBodyTwist() const;
    bool IsDeathFinished() const;
    const SimHumanFrameRecord& GetFrameRecord() const { return mFrame; }
    SimHumanFrameRecord& GetFrameRecord() { return mFrame; }
    static constexpr float kTurnThreshold = 4.5f * 0.1745f;
    static constexpr float kInPlaceTurnRate = 2.0f;
    static constexpr float kProneTurnRate = 0.8f;
    // --- Hit resolution (damage/SimHumanHits.cpp), decided on the simulation's master and
    // announced to every console as kMsgID_HumanDamaged. A rejected gunshot stops the bullet
    // (energy 0); an accepted one leaves in energy what passes through the body.
    void ApplyGunshot(const GunshotHit& hit, float& energy) override;
    // useSet, frontSet and upperSet choose the blast's coefficient set (only a directional
    // blast has more than set 0); first marks the first location of this blast on the soldier.
    void ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location, bool forced,
                        bool useSet, bool frontSet, bool upperSet, const KQPlane* conePlanes, float distance,
                        const KQVector3& position, const KQVector3& direction, bool first) override;
    // Direct outcomes for the simulation manager, the update and the scripts: master only.
    void Kill() override;
    void Incapacitate();
    // The soldier who answers for what the controller fired: itself, the gunner of a mounted
    // gun, else null.
    static SimHuman* ResponsibleSoldier(VokSimController* shooter);
    static bool IsHeadOrNeck(std::uint32_t bone) { return bone == kHeadBoneType || bone == kNeckBoneType; }
    // The coefficient set of a blast: 0 unless useSet and the blast is directional.
    static std::uint32_t ExplosionCoefficientSet(const ExplosionData& explosion, bool useSet, bool frontSet,
                                                 bool upperSet);
    // 0 none, 1 thrown facing the blast (or pushed straight up), 2 thrown facing away.
    static std::uint32_t ExplosionDeathKind(const KQVector3& facing, const KQVector3& direction, bool killed);
    bool WasIncapacitated() const { return mWasIncapacitated; }
    std::int32_t GetIncapacitatedByID() const { return mIncapacitatedByID; }
    bool IsIncapacitatedByTeammate() const { return mIncapacitatedByTeammate; }
    std::uint32_t GetExplosionDeathKind() const { return mExplosionDeathKind; }
    std::int32_t GetKillerID() const { return mKillerID; }
    void SetPlayerDamageOnly(bool on) { mPlayerDamageOnly = on; }
    // The two facts of the soldier's place that forbid an incapacitation: it stands where the
    // navigation mesh restricts the stances, and prone is not among them (kept by the update).
    void SetProneForbiddenHere(bool forbidden) { mProneForbiddenHere = forbidden; }
    // --- The three points a blast reaches (damage/SimHumanBody.cpp): 0 the head; 1 a bone of
    // the trunk and arms, 2 one of the legs, each drawn afresh at every ask. The bone of the
    // last point asked for goes into the location word.
    static constexpr std::uint32_t kNumberOfExplosionDamageLocations = 3;
    std::uint32_t GetNumberOfExplosionDamageLocations() const override { return kNumberOfExplosionDamageLocations; }
    KQVector3 GetExplosionDamageLocation(std::uint32_t index) const override;
    void SetExplosionLocationBone(std::uint32_t index, std::uint32_t& location) const override;
    std::uint32_t GetLastExplosionBone() const { return mLastExplosionBone; }
    // --- Bones in the world (damage/SimHumanBody.cpp): a bone's world point, and a direction
    // turned between the world and the bone's frame. Without a body the point is the
    // soldier's and the directions pass unturned.
    void GetBoneWorldPosition(KQVector3& out, std::int32_t bone) const;
    void WorldToBoneDirection(KQVector3& out, const KQVector3& direction, std::int32_t bone) const;
    void BoneToWorldDirection(KQVector3& out, const KQVector3& direction, std::int32_t bone) const;
    static constexpr std::uint32_t kNeckBoneType = 16;
    static constexpr std::uint32_t kChestBoneType = 10;
    static constexpr std::uint32_t kNumHitBoneTypes = 23;
    static constexpr float kPenetrationEnergy = 3000.0f;
    // Result flags of kMsgID_HumanDamaged.
    static constexpr std::uint8_t kDamage_Killed = 0x01;
    static constexpr std::uint8_t kDamage_Gunshot = 0x02;
    static constexpr std::uint8_t kDamage_Explosion = 0x04;
    static constexpr std::uint8_t kDamage_Impact = 0x08;
    static constexpr std::uint8_t kDamage_FirstLocation = 0x20;
    static constexpr std::uint8_t kDamage_Incapacitated = 0x40;

    // --- Damage results, wounds and treatment (damage/SimHumanDamage.cpp), the same on
    // every console. deathMotion is a motion id.
    void ApplyHumanDamage(std::uint8_t bone, std::uint8_t flags, const KQVector3& impactA, const KQVector3& impactB,
                          std::uint16_t deathMotion, float energy) override;
    bool WasLastHitInHead() const;
    bool WasLastHitInTorso() const;
    bool WasLastHitInLeftLeg() const;
    bool WasLastHitInRightLeg() const;
    bool WasLastHitInRightArm() const;
    bool WasLastHitInLeftArm() const;
    bool WasLastHitAt(std::uint32_t bone) const { return mLastHitBone == static_cast<std::int32_t>(bone); }
    std::int32_t GetLastHitBone() const { return mLastHitBone; }
    void RestorePersistentWounds();
    void SetPersistentActor(PersistentActor* actor) { mPersistentActor = actor; }
    // The medic's side of a treatment, and the patient's clock.
    void BeginTreatment(SimHuman* patient);
    void FinishTreatment();
    void PauseIncapacitationClock();
    void ResumeIncapacitationClock();
    // Seconds left before an incapacitated soldier dies; -1 while the clock is stopped.
    float GetIncapacitationTimeLeft() const;
    float GetIncapacitatedTimeBeforeTreatment() const { return mIncapacitatedTimeBeforeTreatment; }
    float TimeLeftBeforeDOA() const override;
    float GetIncapacitationStartTime() const { return mIncapacitationStartTime; }
    SimHuman* GetPatient() const { return mPatient; }
    // kMsgID_HumanHealed, from the master: the soldier is back up.
    void HandleHumanHealed(KQGameMessage* msg);
    void SetHeadTorched(bool on);
    void UpdateHeadTorched();
    bool IsWounded() const { return mIsWounded; }
    bool IsHitReactionPending() const { return mHitReactionPending; }
    std::uint32_t GetHitDirection() const { return mHitDirection; }
    bool IsDecorationAwarded() const { return mDecorationAwarded; }
    // The side of the soldier a hit of no named cause came from: 0 front, 1 back, 2 clockwise
    // of the facing, 3 counter-clockwise.
    static std::uint32_t HitDirectionOf(const KQVector3& facing, const KQVector3& impactB);
    // --- The hit's push on the ragdoll (damage/SimHumanHitImpulse.cpp): a gunshot pushes the
    // hit body along the bullet's way (towardShooter is the way back), a blast away from its
    // centre; the ragdoll takes it at the hit body, its parent and those below it.
    static constexpr float kGunshotImpulse = 20.0f;    // newton seconds
    static constexpr float kExplosionImpulse = 60.0f;
    static KQVector3 GunshotImpulseOf(const KQVector3& towardShooter);
    static KQVector3 ExplosionImpulseOf(const KQVector3& centre, const KQVector3& point, const KQVector3& push);
    void PushRagdoll(std::uint8_t bone, const KQVector3& point, const KQVector3& impulse);

    // --- Inventory changes, the weapon cache, the weapon swap and gun manning
    // (items/SimHumanInventoryChanges.cpp). Every change arrives from the simulation's master
    // so that each console applies the same in the same order.
    void HandleAddInventoryItem(KQGameMessage* msg);
    void HandleRemoveInventoryItem(KQGameMessage* msg);
    void HandleDropWeaponCache(KQGameMessage* msg);
    void HandleReplenishInventory(KQGameMessage* msg);
    void HandleManStationaryGun(KQGameMessage* msg);
    void HandleControllerManipulated(KQGameMessage* msg);
    // The fallen soldier whose cache this one takes at its next swap, by game-object id.
    void SetSwapPartner(const SimHuman* partner);
    SimHuman* GetSwapPartner() const;
    // The soldier whose cache receives this one's items at its next swap (itself at first).
    SimHuman* GetItemOwner() const;
    // The weapon-swap motion's moment: the master sends the 127/128 sequence and 631.
    void SwapWeapons();
    void ClearWeaponCache();
    Inventory* GetDroppedInventory() { return &mDroppedInventory; }
    const KQVector3& GetCachePosition() const { return mCachePosition; }
    // The slot asked for (0-5); the change-inventory motion puts it in the hand later.
    void SelectInventorySlot(std::int32_t slot) override;
    void DeselectItem() { SelectItem(255); }
    std::uint16_t GetSlot0ItemType() const { return mSlot0ItemType; }
    static constexpr std::uint16_t kClassID_Firearm = 34;
    static constexpr std::uint16_t kClassID_ThrownItem = 35;
    static constexpr std::uint16_t kClassID_HandHeldItem = 49;
    static constexpr std::uint32_t kMaxFirearmCount = 0xFFFE;
    // A kit file name longer than this is refused.
    static constexpr std::size_t kMaxKitFilenameLength = 260;

    // --- Stance, riding, the awareness factors and small requests (movement/SimHumanStance.cpp).
    // seatType is the seat's type of the vehicle's passenger slot (7 and 8 keep the rider
    // upright; 7 to 11 are gun seats).
    void AttachToVehicle(const KQVector3& position, const KQQuat& rotation, KQSimRoom* room, std::int32_t vehicleID,
                         std::int32_t seatType);
    void DetachFromVehicle();
    // --- The vehicle he rides as it reaches him (movement/SimHumanRiding.cpp).
    void EnterVehicle(const KQVector3& position, const KQQuat& rotation, KQSimRoom* room, std::int32_t vehicleID,
                      std::int32_t seatType) override;
    void SetDriverFlag(bool on) override { mIsDriver = on; }
    bool IsDriver() const override { return mIsDriver; }
    void SetDismountFlag(bool on) override { mDismountFlag = on; }
    bool GetDismountFlag() const { return mDismountFlag; }
    void SetDismounting(bool on) { mIsDismounting = on; }
    bool IsDismounting() const { return mIsDismounting; }
    std::int32_t GetRiderMotionState() const override;
    void RequestRiderMotionState(std::int32_t state) override;
    void SetRiderRoom(KQSimRoom* room) override { SetRoom(room); }
    void GetDriveInput(float& forward, float& side) const override {
        forward = mDriveForward;
        side = mDriveSide;
    }
    // The action button of a player's soldier: off the vehicle he rides, or into the one
    // within reach when nothing else is there to operate (movement/SimHumanRiding.cpp).
    void UpdateVehicleAction(bool pressed);
    // Out of the vehicle he rides (nothing when he rides none): the hand-empty, driver and
    // dismount flags cleared, then detached and put on his feet.
    void ExitVehicle();
    // His seat's type in the vehicle he rides; -1 when he rides none or it is gone.
    std::int32_t GetRiddenSeatType() const;
    // The game-object id of the vehicle he rides; -1 when he rides none.
    std::int32_t GetRiddenVehicleID() const { return mIsAttachedToVehicle ? mVehicleID : -1; }
    // His motion machine plays (or is about to play) a motion someone asked of it.
    bool IsPlayingRequestedMotion() const;
    // The world point between the feet; out is left as it was without a body.
    void GetFeetPoint(KQVector3& out) const;
    bool IsOnVehicleGunSeat() const;
    // How visible the soldier is in that stance and gait, and how well it sees at the alert
    // level (clamped to 0-4) with the zoom and at the speed.
    float ComputeVisibilityFactor(std::uint32_t stance, float speed) const;
    static float ComputeSightFactor(std::int32_t alertLevel, float zoomFactor, float speed);
    // The mean of the last five slope samples; 1 while moving down the slope (no sample then).
    float GetSlopeFactor();
    void UpdateMotionVelocity();
    // The owner's test: a 1.2 m ray from the neck along the look meets anything but an enemy soldier.
    void UpdateWeaponBlocked();
    void SetForceWeaponBlocked(bool on) { mForceWeaponBlocked = on; }
    const KQVector3& GetMotionVelocity() const { return mMotionVelocity; }
    void SetGroundNormal(const KQVector3& normal) { mGroundNormal = normal; }
    void SetMovementAmounts(float forward, float side) {
        mForwardAmount = forward;
        mSideAmount = side;
    }
    void SendHandSignal(std::int32_t signal, bool flag);
    // kMsgID_RequestHandSignal, from the master: payload 1 the signal, 2 the flag.
    void HandleRequestHandSignal(KQGameMessage* msg);
    bool IsSelectedSlotOccupied() const;
    // Forwarders to the motion controller, and the aim points of the hands and the last shot.
    bool IsChangingStance() const;
    // A motion the AI asks for, held (with the flag) or played once.
    void RequestMotionWithFlag(std::uint32_t motion);
    void RequestMotionWithoutFlag(std::uint32_t motion);
    // Not while throwing.
    void RequestGlance(std::int32_t target, bool flag);
    // The AI's old look-behind hook: retired, it says so once and does nothing.
    void CheckSix();
    // The charge the detonator would fire is gone (called by the explosive).
    void DisarmPlacedItem();
    // The point 100 m along the shot from the selected slot's muzzle.
    void SetShotAimPoint(const KQVector3& direction);
    // Where the hands and head aim: the last shot's point while firing, else along the look
    // (3 m from a local player's camera point, 10 m from anyone else's muzzle).
    void GetLookTargetPoint(KQVector3& out) const;
    static constexpr float kBaseFactor = 1.0f;
    static constexpr float kUprightVisibility = 1.0f;
    static constexpr float kCrouchedVisibility = 0.8f;
    static constexpr float kProneVisibility = 0.5f;
    static constexpr float kFastGaitVisibility = 1.6f;
    static constexpr float kGaitVisibility = 1.25f;
    static constexpr float kSlowGaitVisibility = 1.1f;
    static constexpr float kSpeedPenaltyThreshold = 1.0f;
    static constexpr float kSpeedPenaltyScale = 8.0f;
    static constexpr float kMinSpeedPenalty = 0.2f;
    static constexpr float kShotAimDistance = 100.0f;
    static constexpr float kLookTargetDistance = 10.0f;
    static constexpr float kPlayerLookTargetDistance = 3.0f;

    // The message ids of the per-object handlers, in the order they are registered.
    static const std::uint16_t* GetHandledMessageIDs(std::uint32_t& count);

private:
    using Handler = void (SimHuman::*)(KQGameMessage*);
    void StepZoom(std::int32_t slot, bool in);
    // The item of a slot of the kit, null past it.
    const IInventoryItem* ZoomItem(std::int32_t slot) const;
    // kMsgID_HumanChangedSelector with the position to the simulation's systems.
    void SendSelectorChanged(std::uint8_t position) const;
    static Handler HandlerOf(std::uint16_t msgID);
    // The arrival of a received update now.
    void RecordUpdateTime();
    void CreateAttachmentNodes();
    // The phantom goes where the body is.
    void MovePhantom();
    // A player's avatar in a networked game shows the player's name.
    void TakePlayerDisplayName();
    void InitializeFrom(const SimHumanInitData& init);
    bool MayChangeSoldier(const KQGameMessage* msg, const char* who) const;
    // Hit resolution's decisions (damage/SimHumanHits.cpp).
    void TryIncapacitate(VokSimController* attacker, bool byTeammate);
    void OnKilled(VokSimController* attacker, bool byTeammate);
    // The trigger let go because of a hit: the flag cleared, the owner tells the others.
    void StopFiringOnHit();
    // The bone's transform in the world; false without a body.
    bool GetBoneWorldTransform(std::int32_t bone, KQVector3& position, KQQuat& rotation) const;

    HumanMotion* mHumanMotion = nullptr;
    // The rain splash and the shadow: when the next splash may come, and the character
    // node the renderer casts the soldier's shadow from (null: none registered).
    float mNextSplashTime = 0.0f;
    IKQNode* mShadowCaster = nullptr;
    ActorData* mActorData = nullptr;
    PersistentActor* mPersistentActor = nullptr;
    Reticule mReticule;
    KQUnicodeString mDisplayName;
    KQString mKitFilename;
    SimHumanState mReceivedState;
    SimHumanState mCurrentState;
    SimHumanState mLastState;
    float mTurnRate = 0.0f;
    float mLastSpeed = 0.0f;
    KQVector3 mMotionVelocity{0.0f, 0.0f, 0.0f};
    KQVector3 mEyePoint{0.0f, 0.0f, 0.0f};
    KQVector3 mGroundNormal{0.0f, 0.0f, 1.0f};
    KQQuat mBodyRotation;
    bool mIsObserver = false;
    bool mNightVisionOn = false;
    bool mIsZoomed = false;
    bool mZoomPending = false;
    std::uint32_t mWoundCount = 0;
    TimeFilter* mTurnFilter = nullptr;
    float mAnalogTurn[2] = {0.0f, 0.0f};
    float mAnalogLook[2] = {0.0f, 0.0f};
    TimeFilter* mForwardSpeedFilter = nullptr;
    TimeFilter* mSideSpeedFilter = nullptr;
    KQVector3 mWorkingDirection{1.0f, 0.0f, 0.0f};
    VectorTimeFilter* mLookFilter = nullptr;
    std::int32_t mPlatoonID = -1;
    std::int32_t mFireTeamID = -1;
    std::int32_t mMemberIndex = -1;
    // The AI manager's last broadcast of the alert level (the level every soldier starts at).
    std::int32_t mReportedAlertLevel = 2;
    std::uint8_t mControllerIdx = kNoController;
    Inventory mInventory;
    bool mAT4Selected = false;
    KQNode* mWeaponNode = nullptr;
    KQNode* mItemNodes[4] = {};
    VokSimController* mStationaryGun = nullptr;
    // Sound: the firing sounds, the death and the voice.
    KQAudioController* mAudioController = nullptr;
    std::int32_t mGunToManID = -1;
    std::int32_t mPendingSlot = -1;
    KQArray<KQNode*> mAttachmentNodes{4};
    SimHuman* mPatient = nullptr;
    // The swap partner and the item owner by game-object id; -1 none (the owner: this soldier).
    std::int32_t mSwapPartnerID = -1;
    Inventory mDroppedInventory;
    KQVector3 mCachePosition{0.0f, 0.0f, 0.0f};
    Actor* mCacheActor = nullptr;
    KQNode* mCacheNode = nullptr;
    std::int32_t mItemOwnerID = -1;
    std::uint16_t mSlot0ItemType = 0;
    bool mIsAttachedToVehicle = false;
    std::int32_t mVehicleID = -1;
    // Riding: the vehicle made him its driver; he reached the front of its dismount queue;
    // he is getting off.
    bool mIsDriver = false;
    bool mDismountFlag = false;
    bool mIsDismounting = false;
    // The movement stick while he rides: forward (back negative) and side (right positive).
    float mDriveForward = 0.0f;
    float mDriveSide = 0.0f;
    std::uint32_t mStance = kUprightStanceType;
    Bone* mHeadBone = nullptr;
    Bone* mRootBone = nullptr;
    Bone* mRFootBone = nullptr;
    Bone* mLFootBone = nullptr;
    KQVector3 mHeadLocation{0.0f, 0.0f, 0.0f};
    KQVector3 mRootLocation{0.0f, 0.0f, 0.0f};
    bool mDetonatorArmed = false;
    std::int32_t mExplosiveID = -1;
    bool mItemPutAway = false;
    bool mDoHumanCollisions = true;
    bool mDoTreeCollisions = true;
    float mHumanSpeedMultiplier = 1.0f;
    KQVector3 mFallVelocity{0.0f, 0.0f, 0.0f};
    float mFallSpeed = 0.0f;
    float mFallStartHeight = 0.0f;
    bool mHardLanding = false;
    bool mRunButtonDown = false;
    float mForwardAmount = 0.0f;
    float mSideAmount = 0.0f;
    bool mHeadTorched = false;
    std::uint8_t mInvulnerabilityCountdown = 0;
    std::uint32_t mRespawnCount = 0;
    bool mRespawnPending = false;
    std::int32_t mRespawnZoneID = kNoRespawnZone;
    bool mRespawning = false;
    std::uint8_t mRespawnCountdown[2] = {0, 0};
    float mNextSlopeSampleTime = 0.0f;
    std::int32_t mSlopeSampleIndex = 0;
    float mSlopeSamples[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    mutable KQVector3 mLookDirectionCopy{1.0f, 0.0f, 0.0f};
    KQVector3 mCameraPoint{0.0f, 0.0f, 0.0f};
    bool mTargetRangeOn = false;
    float mExtrapolatedStateTime = 0.0f;
    float mUpdateTime[kNumUpdateTimes] = {};
    float mAvgUpdateInterval = 0.1f;
    float mThrowChargeTime = 0.0f;
    float mGrenadeRange = kNoGrenadeRange;
    std::int32_t mLastHitBone = 27;
    float mNextFidgetTime = 100.0f;
    bool mIsIncapacitated = false;
    float mIncapacitationStartTime = -1.0f;
    std::int32_t mIncapacitatedByID = -1;
    std::uint8_t mPotentialSupplyPointIndex = kNoSupplyPoint;
    std::int32_t mSupplyPointID = -1;
    float mSupplyPointStartTime = -1.0f;
    std::uint8_t mSupplyPointIndex = kNoSupplyPoint;
    bool mIsLazing = false;
    std::uint8_t mControlFlags = 0;
    std::uint8_t mCompanyAllegiance = 0;
    std::int32_t mManipulationType = 0;
    KQGameObject* mManipulationTarget = nullptr;
    plat::phys::Phantom* mPhantom = nullptr;
    float mInitialPosition[2] = {1.0e9f, 1.0e9f};
    float mInitialFacing = 1.0e9f;
    std::int32_t mStartField = -1;
    float mStartTime = 0.0f;
    bool mStartFlagA = false;
    bool mStartFlagB = false;
    bool mSuppressStanceEvent = true;
    std::int32_t mNumCollidedControllers = 0;
    std::uint32_t mCollidedControllers[kMaxCollidedControllers] = {};
    std::int32_t mSurfaceProp = 0;
    bool mIsPlaced = false;
    std::uint32_t mLandingImpactCount = 0;
    KQVector3 mHeadLookDirection{1.0f, 0.0f, 0.0f};
    // What the frame update keeps between frames (frame/).
    SimHumanFrameRecord mFrame;
    // IsActionFrame's seed of the actor name (OnActorNameSet).
    std::uint32_t mActionFrameSeed = 0;
    // Hit resolution and damage results (damage/).
    bool mPlayerDamageOnly = false;
    bool mWasIncapacitated = false;
    bool mIncapacitatedByTeammate = false;
    float mIncapacitatedTimeBeforeTreatment = 0.0f;
    std::uint32_t mExplosionDeathKind = 0;
    // The bone of the blast point asked for last.
    mutable std::uint32_t mLastExplosionBone = kHeadBoneType;
    bool mDecorationAwarded = false;
    bool mIsWounded = false;
    bool mHitReactionPending = false;
    std::uint32_t mHitDirection = 0;
    std::int32_t mKillerID = -1;
    // A lethal hit was resolved on the master: the other points of the blast, resolved before
    // his death is applied, find him dead and credit no second kill.
    bool mKillResolved = false;
    bool mProneForbiddenHere = false;
    // The designator's point (items).
    KQVector3 mLazePoint{0.0f, 0.0f, 0.0f};
    // The AI's override of the weapon-blocked test (movement/SimHumanStance.cpp).
    bool mForceWeaponBlocked = false;
    KQVector3 mShotAimPoint{0.0f, 0.0f, 0.0f};
    // The shots of the frame (items/SimHumanShots.cpp).
    float mShotRange = kNoShotRange;
};
