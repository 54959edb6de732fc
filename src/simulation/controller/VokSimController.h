// VokSimController: the base of every simulated object (soldiers, guns, vehicles, projectiles,
// map objects): its actor and node with a cached world pose, its room, parent and children,
// 2D collision shape, perception values, team and alert level, and the explosion fan-out.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/debug/KQAssert.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQPlane.h"
#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "sim/objects/IVokSimController.h"
#include "sim/objects/KQGameObject.h"
#include "simulation/camera/ISimCameraLeader.h"
#include "world/awareness/IAwarenessUnit.h"
#include "world/physics/ISimBodyOwner.h"

struct DestructibleObject;
class ExplosionData;
class IActor;
class IFirearm;
class ISimGun;
class KQGameMessage;
class KQNode;
class KQRandom;
class KQSimRoom;
class Room;

inline constexpr std::uint16_t kClassID_VokSimController = 28;
inline constexpr std::uint16_t kClassID_VokSimControllerAlias = 36;

enum CollisionType : std::int32_t {
    kBoxCollisionType = 0,
    kCylinderCollisionType = 1,
    kPolygonCollisionType = 2,
    kSphereCollisionType = 3,
    kInvalidCollisionType = 4,
};

// The cached world pose: rotation, position, scale.
struct SimPose {
    KQQuat mRotation;
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    float mScale = 1.0f;
};

// A box placed by its own node (a vehicle part); the box is in that node's frame.
struct CollisionBox {
    KQNode* mNode = nullptr;
    KQBoundbox mBox;
};

// One accepted gunshot as the target takes it: who fired which item's data, where it struck
// (the packed hit location and the impact point and normal), over what range, from where.
struct GunshotHit {
    VokSimController* mShooter = nullptr;
    std::uint16_t mItemDataID = 0;
    std::uint32_t mLocation = 0;
    float mRange = 0.0f;
    KQVector3 mPoint{0.0f, 0.0f, 0.0f};
    KQVector3 mNormal{0.0f, 0.0f, 0.0f};
    KQVector3 mMuzzle{0.0f, 0.0f, 0.0f};
    KQVector3 mDirection{1.0f, 0.0f, 0.0f};
};

// The collision filter of explosion line-of-sight rays: the filter-word bits of the bodies they
// pass through. Bit 0 is a soldier's (and a mounted gun's), bit 8 a piece of debris; 0x800 is
// a soldier's limbs, which rays meet as phantoms while he lives, so that a blast at his feet
// would otherwise be stopped by his own legs before it reaches anything beyond him.
inline constexpr std::uint32_t kExplosionRayFilter = 257 | 0x800;

class VokSimController : public KQGameObject, public IVokSimController, public ISimBodyOwner, public IAwarenessUnit,
                         public ISimAimCandidate {
public:
    static constexpr float kRestingInaccuracy = 20.0f;
    static constexpr float kNearMissAllowance = 3.0f;
    static constexpr float kInaccuracyRecoveryRate = 30.0f;

    explicit VokSimController(const KQString& actorName = KQString());
    ~VokSimController() override;

    // --- KQGameObject
    std::uint16_t GetClassID() const override { return kClassID_VokSimController; }
    // The game object's id, then the base's fields (see the stream form in the .cpp). A
    // short or malformed stream fails the stream and leaves the fields as they were.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    // Every concrete class initialises itself from its init message.
    void Initialize(KQObject* initData) override;
    std::uint32_t GetGameObjectID() const override { return KQGameObject::GetGameObjectID(); }
    std::uint8_t GetOwner() const override { return KQGameObject::GetOwner(); }
    bool IsLocalPlayerControlled() const override { return false; }
    bool IsAIControlled() const override { return true; }
    // 437 enables, 438 disables, 460 sets the detectable flag from its boolean payload 1.
    void HandleMessage(KQGameMessage* msg) override;
    void RegisterMessageHandlers() override;
    void UnregisterMessageHandlers() override;
    // Every concrete class has its own per-frame update.
    void Update() override;

    // --- IVokSimController
    ISimHuman* GetSimHumanInterface() override { return nullptr; }
    const ISimHuman* GetSimHumanInterfaceConst() const override { return nullptr; }
    ISimVehicle* GetSimVehicleInterface() override { return nullptr; }
    const ISimVehicle* GetSimVehicleInterfaceConst() const override { return nullptr; }
    VokSimController* GetVokSimController() override { return this; }
    IVokSimController* GetSimControllerInterface() override { return this; }
    const VokSimController* GetVokSimControllerConst() const override { return this; }
    KQVector3 GetFacingDirection() const override;
    KQVector3 GetLookDirection() const override;
    const KQString& GetActorName() const override { return mActorName; }
    KQVector3 GetWorldPosition() const override;
    IActor* GetActor() const override { return mActor; }
    KQNode* GetNode() const override { return mNode; }
    bool IsDead() const override { return false; }
    bool IsStatusSet() const override { return false; }
    bool IsSimGun() const override { return false; }
    bool IsSimHuman() const override { return false; }
    bool IsSimVehicle() const override { return false; }
    bool IsFlagSet() const override { return false; }
    bool HasTurrets() const override { return false; }
    bool IsStateFlagSet() const override { return false; }
    bool IsPersistent() const override { return mIsPersistent; }
    bool IsAware() const override { return false; }
    KQVector3 GetViewPosition() const override { return GetWorldPosition(); }
    KQVector3 GetMuzzlePoint(std::uint32_t location) const override;
    KQVector3 GetTargetPoint() const override;
    KQVector3 GetBonePosition(std::uint32_t location) const override;
    std::uint16_t GetRoomID() const override;
    std::int32_t GetRoomNumber() const override;
    std::int32_t GetTeam() const override { return mTeam; }
    IVokSimController* GetNextController() override { return mNextController; }
    const IVokSimController* GetNextControllerConst() const override { return mNextController; }
    IVokSimController* GetPreviousController() override { return mPrevController; }
    const IVokSimController* GetPreviousControllerConst() const override { return mPrevController; }
    bool TestOption(std::uint32_t value) const override;
    const KQString& GetModelNameString() const override { return mModelName; }
    float GetPerception() const override { return mPerception; }
    float GetVisibility() const override { return mVisibility; }
    KQString GetHitLocationName(std::uint32_t location) const override;

    // --- Operations of the simulated objects
    virtual void ResetShadowing();
    // Back to the start condition for a mission reset (what is left alone is the object's say).
    virtual void ResetDamageState() {}
    virtual void ReleaseAttachments() {}
    void PackModelIndex(std::uint32_t modelIndex, std::uint32_t& location) const override;
    void PackPropIndex(std::uint32_t propIndex, std::uint32_t& location) const override;
    virtual std::uint32_t UnpackModelIndex(std::uint32_t location) const;
    virtual std::uint32_t UnpackPropIndex(std::uint32_t location) const;
    // Leaves the current room and enters room (null: none); the same room changes nothing.
    virtual void SetRoom(KQSimRoom* room);
    // Samples and fades the shadow level at the object (soldiers, once a frame).
    virtual void UpdateShadowing();
    virtual VokSimController* GetSimHuman() { return nullptr; }
    virtual const VokSimController* GetSimHumanConst() const { return nullptr; }
    virtual VokSimController* GetSimVehicle() { return nullptr; }
    virtual const VokSimController* GetSimVehicleConst() const { return nullptr; }
    virtual bool IsSimDestructible() const { return false; }
    virtual bool IsSimDynamic() const { return false; }
    bool IsSimProjectile() const override { return false; }
    virtual bool IsSimGlass() const { return false; }
    virtual bool IsSimTarget() const { return false; }
    bool IsSimExplosive() const override { return false; }
    // An explosive: it was placed (not thrown), and the game-object id of the soldier who
    // placed it.
    virtual bool IsPlacedExplosive() const { return false; }
    virtual std::uint32_t GetPlacerID() const { return 0xFFFFFFFFu; }
    // The object's 32-bit mode word: 0 as made, kStateValue_Soldier once a soldier is set
    // up; kStateValue_OutOfPlay keeps it out of the collision grid (a charge while it blows).
    static constexpr std::uint32_t kStateValue_Soldier = 2;
    static constexpr std::uint32_t kStateValue_OutOfPlay = 4;
    virtual std::uint32_t GetStateValue() const { return mStateValue; }
    void SetStateValue(std::uint32_t value) { mStateValue = value; }
    // A soldier whose collision flag is set takes part in body-to-body collision (the
    // collision grid); other objects answer true.
    virtual bool IsCollisionFlagSet() const { return true; }
    // Map objects: a destructible builds its physics from its entry of the mission's
    // destructible-object data, is restored intact from it or made stable, and wakes its
    // pieces when physics is switched on; a rigid body builds its body.
    virtual void BuildDestructibleData(const DestructibleObject& entry) { (void)entry; }
    virtual void RestoreDestructible(const DestructibleObject& entry) { (void)entry; }
    virtual void ActivatePieces() {}
    virtual void StabilizeDestructible() {}
    virtual void BuildRigidBody() {}
    virtual bool IsSimRigidBody() const { return false; }
    virtual bool ReceivesShadows() const { return false; }
    virtual bool CanUseWeapons() const { return false; }
    virtual bool CanBeDamaged() const { return false; }
    virtual std::uint32_t GetNumberOfExplosionDamageLocations() const { return 0; }
    virtual KQVector3 GetExplosionDamageLocation(std::uint32_t index) const;
    // For a soldier: the bone of that explosion damage location, put into the location word.
    virtual void SetExplosionLocationBone(std::uint32_t index, std::uint32_t& location) const {
        (void)index;
        (void)location;
    }
    virtual bool ThrowItem(std::int32_t slot);
    virtual bool FireWeapon(std::int32_t slot);
    virtual bool PlaceItem(std::int32_t slot);
    virtual KQVector3 GetMuzzlePosition(std::int32_t slot) const;
    virtual KQVector3 GetTorsoPosition() const;
    virtual KQVector3 GetPositionDefault() const;
    virtual bool IsTracerRound(std::int32_t slot) const {
        (void)slot;
        return false;
    }
    virtual void HandleFiredWeapon(std::int32_t slot, const KQVector3& direction);
    virtual KQObject* GetItem(std::int32_t slot) const;
    virtual bool IsThrownItemAt(std::int32_t slot) const;
    virtual bool IsFirearmAt(std::int32_t slot) const;
    virtual bool IsHandHeldItemAt(std::int32_t slot) const;
    virtual void ApplyGunshot(VokSimController* shooter, std::uint32_t location, const KQVector3& point,
                              const KQVector3& direction, float damage, float penetration, std::int32_t weapon,
                              bool tracer, bool forced);
    // The twelve arguments of a blast at one location.
    virtual void ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location,
                                bool forced, bool shaped, bool inFront, bool inCone, const KQPlane* conePlanes,
                                float distance, const KQVector3& centre, const KQVector3& direction, bool first);
    virtual void ApplyDamage(VokSimController* source, std::uint32_t location, float damage, std::int32_t kind,
                             const KQVector3& point);
    // The blast at every explosion damage location in range and in sight (all of them when
    // forced); room plays no part.
    virtual void ApplyExplosionToLocations(VokSimController* source, bool forced, KQSimRoom* room,
                                           const KQVector3& centre, const ExplosionData* explosion,
                                           std::int32_t serial);
    // A shaped charge: front and rear of the dividing plane, each with its radius and cone.
    virtual void ApplyShapedExplosionToLocations(VokSimController* source, bool forced, KQSimRoom* room,
                                                 const KQVector3& centre, std::int32_t unused,
                                                 const KQPlane& dividingPlane, const KQPlane* frontPlanes,
                                                 const KQPlane* rearPlanes, const ExplosionData* explosion,
                                                 std::int32_t serial);
    // A gunshot the host accepted; energy (1 on the first target) comes back as what is
    // left after passing through. By default the object stops the shot.
    virtual void ApplyGunshot(const GunshotHit& hit, float& energy) {
        (void)hit;
        energy = 0.0f;
    }
    // The damage messages every console applies (soldier, any object, vehicle, rigid body);
    // by default they change nothing.
    virtual void ApplyHumanDamage(std::uint8_t bone, std::uint8_t flags, const KQVector3& source,
                                  const KQVector3& direction, std::uint16_t deathMotion, float killEnergy) {
        (void)bone, (void)flags, (void)source, (void)direction, (void)deathMotion, (void)killEnergy;
    }
    virtual void ApplyControllerDamage(std::uint32_t collisionFlags, std::uint8_t flags, const KQVector3& point,
                                       const KQVector3& normal, const KQVector3& direction) {
        (void)collisionFlags, (void)flags, (void)point, (void)normal, (void)direction;
    }
    virtual void ApplyVehicleDamage(std::uint32_t collisionFlags, std::uint16_t flags, const KQVector3& point,
                                    const KQVector3& normal) {
        (void)collisionFlags, (void)flags, (void)point, (void)normal;
    }
    virtual void ApplyRigidBodyDamage(std::uint8_t flags, const KQVector3& point, const KQVector3& normal,
                                      std::uint8_t magnitude) {
        (void)flags, (void)point, (void)normal, (void)magnitude;
    }
    // Projectiles and placed explosives: the explosion their data file describes (null: the
    // data is missing) and the normal of the surface a projectile struck.
    virtual const ExplosionData* GetExplosionRecord() const { return nullptr; }
    virtual KQVector3 GetCollisionNormal() const { return KQVector3(0.0f, 0.0f, 1.0f); }
    // Mounted guns: the gun's side a soldier works (null for every other object).
    virtual ISimGun* GetSimGunInterface() { return nullptr; }
    // Mounted guns: whether the soldier may take this gun over.
    virtual bool CanTarget(const VokSimController* soldier) const {
        (void)soldier;
        return false;
    }
    // Soldiers: the body goes over to ragdoll physics.
    virtual void ActivateRagdoll() {}
    // The firearm a soldier has in hand; null for any other item or object.
    virtual IFirearm* GetSelectedFirearm() { return nullptr; }
    // Spends one round of the slot's weapon per shot; answers the noise it made (0 silenced,
    // 1 a soldier's shot, 2 a mounted gun's).
    virtual std::int32_t ExpendRound(std::int32_t slot);
    virtual void StartedShooting();
    virtual void StoppedShooting();
    virtual KQVector3 GetPosition() const { return GetWorldPose().mPosition; }
    // Raises the inaccuracy to the amount less the near-miss allowance, never lowers it.
    virtual void AddInaccuracy(float amount);
    // Down by the recovery rate per second of the game clock's frame, not below the rest.
    virtual void DecayInaccuracy();
    virtual KQString GetModelName() const { return mModelName; }
    virtual KQVector3 GetVelocity() const { return KQVector3(0.0f, 0.0f, 0.0f); }
    // Into room 0 of the collision scene (the outdoors), enabled.
    virtual void Enable();
    // Out of every room, disabled.
    virtual void Disable();

    // --- Non-virtual operations
    void SetActorName(const KQString& name) {
        mActorName = name;
        mRandom = nullptr;
        mCasingsRandom = nullptr;
        OnActorNameSet();
    }
    // The object's own random stream, of its kind (RandomKind) and its actor name, and the
    // stream of the shell casings it throws (KQRandomStreams): what it draws in play.
    KQRandom& Random() const;
    KQRandom& CasingsRandom() const;
    // The kind of owner the object's stream is of: a map object's pieces are debris.
    virtual const char* RandomKind() const { return "debris"; }
    // Binds the actor and its node (the node of the actor when node is null).
    void SetActor(IActor* actor, KQNode* node);
    const SimPose& GetWorldPose() const;
    void SetPosition(const KQVector3& position);
    void SetOrientation(const KQQuat& rotation);
    // The same by the matrix itself (a saved game's, which the quaternion would round).
    void SetOrientation(const KQMatrix33& rotation);
    // The object's last two positions, as a soldier keeps them: making its models starts
    // both where the body stands (before it is put at its start), and each move or snap
    // records where it stood before (the last position), the one before that becoming the
    // previous position. The soldier's saved form keeps both.
    const KQVector3& GetPreviousPosition() const { return mPreviousPosition; }
    const KQVector3& GetLastPosition() const { return mLastPosition; }
    // Both take the world position; an object without an actor and node keeps its record.
    void ResetLastPositions();
    void RecordLastPosition();
    void SetLastPositions(const KQVector3& previous, const KQVector3& last) {
        mPreviousPosition = previous;
        mLastPosition = last;
    }
    VokSimController* GetParent() const { return mParent; }
    void SetParent(VokSimController* parent) { mParent = parent; }
    std::uint32_t GetNumberOfChildren() const { return mChildren.Size(); }
    VokSimController* GetChild(std::uint32_t index) const;
    void AddChild(VokSimController* child);
    KQSimRoom* GetRoom() const { return mRoom; }

    // --- ISimBodyOwner: what the scene's ray cast asks of the owner of a body it hit
    Kind GetBodyOwnerKind() const override;
    KQSimRoom* GetCurrentRoom() const override { return mRoom; }
    Room* GetSceneRoom() const;
    CollisionType Get2DCollisionType() const { return m2DCollisionType; }
    void Set2DCollisionType(CollisionType type) { m2DCollisionType = type; }
    CollisionType GetCollisionType() const { return mCollisionType; }
    void SetCollisionType(CollisionType type) { mCollisionType = type; }
    float GetCollisionRadius() const { return mCollisionRadius; }
    void SetCollisionRadius(float radius) { mCollisionRadius = radius; }
    float GetCollisionHeight() const { return mCollisionHeight; }
    void SetCollisionHeight(float height) { mCollisionHeight = height; }
    void SetOuterCollisionRadius(float radius) { mOuterCollisionRadius = radius; }
    void SetOuterCollisionHeight(float height) { mOuterCollisionHeight = height; }
    void SetCollisionOffset(const KQVector3& offset) { mCollisionOffset = offset; }
    const KQVector3& GetCollisionOffset() const { return mCollisionOffset; }
    const KQVector3& GetPreviousCollisionOffset() const { return mPreviousCollisionOffset; }
    void SetPreviousCollisionOffset(const KQVector3& offset) { mPreviousCollisionOffset = offset; }
    void SetBoundingBox(const KQBoundbox& box) { mBoundingBox = box; }
    const KQBoundbox& GetBoundingBox() const { return mBoundingBox; }
    std::uint32_t GetNumberOfCollisionBoxes() const { return mCollisionBoxes.Size(); }
    const CollisionBox& GetCollisionBox(std::uint32_t index) const;
    void AddCollisionBox(const CollisionBox& box) { mCollisionBoxes.Add(box); }
    void ClearCollisionBoxes() { mCollisionBoxes.Clear(); }
    VokSimController* GetNext() const { return mNextController; }
    // The collision grid's chain through the controllers of one cell.
    VokSimController* GetNextInCell() const { return mNextInCell; }
    void SetNextInCell(VokSimController* next) { mNextInCell = next; }
    VokSimController* GetPrev() const { return mPrevController; }
    // The list links, kept by the simulation manager.
    void SetListLinks(VokSimController* prev, VokSimController* next) {
        mPrevController = prev;
        mNextController = next;
    }
    std::int32_t GetAlertLevel() const override { return mAlertLevel; }
    // A soldier whose level changes sends the debugging tool a record first.
    void SetAlertLevel(std::int32_t level) override;
    void SetTeam(std::int32_t team) { mTeam = team; }
    bool IsDisabled() const { return mIsDisabled; }
    // The disabled flag alone cleared (a subclass's Enable chooses its own room).
    void ClearDisabled() { mIsDisabled = false; }
    bool IsDetectable() const override { return mIsDetectable; }
    bool IsVulnerable() const { return mIsVulnerable; }
    void SetVulnerable(bool on) { mIsVulnerable = on; }
    bool IsPotent() const { return mIsPotent; }
    void SetPotent(bool on) { mIsPotent = on; }
    void SetPersistent(bool on) { mIsPersistent = on; }
    float GetFieldOfViewCos() const { return mFieldOfViewCos; }
    // The soldier's frame refreshes what the awareness reads of it.
    void SetFieldOfViewCos(float value) { mFieldOfViewCos = value; }
    void SetPerception(float value) { mPerception = value; }
    void SetVisibility(float value) { mVisibility = value; }
    void SetAudibility(float value) { mAudibility = value; }
    float GetAudibility() const { return mAudibility; }
    float GetInaccuracy() const { return mInaccuracy; }
    float GetShadowVisibility() const { return mShadowVisibility; }
    float GetShadowLevel() const { return mShadowLevel; }
    std::int32_t GetAwarenessIndex() const override { return mAwarenessIndex; }
    void SetAwarenessIndex(std::int32_t index) override { mAwarenessIndex = index; }
    const KQVector3& GetAwarenessPoint() const { return mAwarenessPoint; }
    void SetAwarenessPoint(const KQVector3& point) { mAwarenessPoint = point; }
    VokSimController* GetAwarenessTarget() const { return mAwarenessTarget; }
    void SetAwarenessTarget(VokSimController* target) { mAwarenessTarget = target; }
    std::int32_t GetLastExplosionSerial() const { return mLastExplosionSerial; }
    void SetLastExplosionSerial(std::int32_t serial) { mLastExplosionSerial = serial; }
    // The game object id of the last soldier that shot or blasted the object (the scripts'
    // shooter); -1 until it has been attacked.
    std::int32_t GetLastAttackerID() const { return mLastAttackerID; }
    void SetLastAttackerID(std::int32_t id) { mLastAttackerID = id; }
    void SetModelName(const KQString& name) { mModelName = name; }
    bool GetNodeFlag() const;
    // The node's bounds are stale: this object's and, depth first, every child's.
    void MarkTransformDirty();
    // The pose and bounds are stale on this object and every child.
    void MarkPoseDirty();
    // The room at the object's position, for it and every child.
    void UpdateRoom();
    // A walking object against another: true when it collides; with resolve, projected is
    // moved out of the other object.
    bool ControllerCollision(VokSimController* other, KQVector3& projected, const KQVector3& previous, bool resolve);
    // "box" 0, "cylinder" 1, "sphere" 3, "polygon" 2, any other word 4 (case matters).
    static CollisionType ParseCollisionType(const KQString& word);

    friend std::ostream& operator<<(std::ostream& out, const VokSimController& controller);

    // --- IAwarenessUnit: the object as the awareness and sound propagation ask for it
    // (VokSimControllerAwareness.cpp). The list ends before the simulation's tail marker.
    IAwarenessUnit* GetNextAwarenessUnit() const override;
    // A sensor explosive; a projectile that has struck something.
    bool IsSensor() const override { return false; }
    bool HasCollided() const override { return false; }
    bool IsActive() const override { return !mIsDisabled; }
    // Dead or incapacitated.
    bool IsOutOfAction() const override { return IsDead(); }
    bool IsPlayerAlly() const override { return KQGameObject::IsPlayerAlly(); }
    bool IsProne() const override { return false; }
    bool IsUsingNightVision() const override;
    NoiseMovement GetNoiseMovement() const override;
    std::int32_t GetCompanyID() const override { return mTeam; }
    std::int32_t GetAwarenessRoom() const override { return GetRoomID(); }
    KQVector3 GetAwarenessLookDirection() const override { return GetLookDirection(); }
    KQVector3 GetAwarenessBonePosition(std::uint32_t boneType) const override;
    const KQVector3& GetLookPoint() const override { return mAwarenessPoint; }
    void SetLookPoint(const KQVector3& point) override { mAwarenessPoint = point; }
    float GetFieldOfViewCosine() const override { return mFieldOfViewCos; }
    float GetSightFactor() const override { return mPerception; }
    float GetVisibilityFactor() const override { return mVisibility; }
    float GetRecognitionFactor() const override { return mRecognitionFactor; }
    const IAwarenessUnit* GetCurrentTarget() const override { return mAwarenessTarget; }
    // Soldiers only: other objects keep the resting threshold.
    float GetHearingThreshold() const override { return mHearingThreshold; }
    void RaiseHearingThreshold(float level) override;
    // Down by kHearingDecayRate per second of frame time, not below the floor.
    void DecayHearingThreshold(float frameTime);
    static constexpr float kHearingFloor = 20.0f;
    static constexpr float kHearingOffset = 3.0f;
    static constexpr float kHearingDecayRate = 30.0f;

    // --- ISimAimCandidate: the object among what a player camera's leader has seen.
    std::uint32_t GetAimCandidateID() const override { return GetGameObjectID(); }
    // Main-clock seconds; the largest float while alive.
    float GetTimeOfDeath() const override { return 3.4028235e38f; }
    bool IsNeutral() const override { return false; }
    // The AI must not pick it.
    bool IsInvalidTarget() const override { return IsStateFlagSet(); }
    KQVector3 GetAimEyePosition() const override { return GetViewPosition(); }
    KQVector3 GetAimHeadPosition() const override { return GetAwarenessBonePosition(kAimHeadBone); }
    static constexpr std::uint32_t kAimHeadBone = 17;

protected:
    // Called each time the actor name is set or read (not from the constructor): what a
    // class keeps of the name is made here.
    virtual void OnActorNameSet() {}
    // The location-word layouts of the classes that pack model and prop indices: model in
    // bits 0-7, prop in bits 8-15. Packing asserts the index fits and ORs it in.
    static void PackModelBits(std::uint32_t modelIndex, std::uint32_t& location) {
        KQASSERT(modelIndex <= 255);
        location |= modelIndex & 0xFFu;
    }
    static void PackPropBits(std::uint32_t propIndex, std::uint32_t& location) {
        KQASSERT(propIndex <= 255);
        location |= (propIndex & 0xFFu) << 8;
    }
    static std::uint32_t ModelBits(std::uint32_t location) { return location & 0xFFu; }
    static std::uint32_t PropBits(std::uint32_t location) { return (location >> 8) & 0xFFu; }

private:
    void RefreshWorldPose() const;
    bool CylinderTest(VokSimController* other, KQVector3& point, const KQVector3& previous, bool resolve);
    bool BoxTest(VokSimController* other, KQVector3& point, const KQVector3& previous, bool resolve);
    bool CylinderCollision(KQVector3& point, VokSimController* other, bool resolve);
    // A cylinder (of this object's or the other's size) against the other's boxes.
    static bool CylinderAgainstBoxes(const VokSimController* boxes, KQVector3& centre, const KQVector3& previous,
                                     float radius, float height, bool resolve);

    KQString mActorName;
    mutable KQRandom* mRandom = nullptr;  // bound on the first draw
    mutable KQRandom* mCasingsRandom = nullptr;
    IActor* mActor = nullptr;
    KQNode* mNode = nullptr;
    KQSimRoom* mRoom = nullptr;
    mutable SimPose mWorldPose;
    mutable KQMatrix33 mWorldRotation;
    VokSimController* mParent = nullptr;
    KQArray<VokSimController*> mChildren{4};
    CollisionType m2DCollisionType = kCylinderCollisionType;
    CollisionType mCollisionType = kCylinderCollisionType;
    KQVector3 mCollisionOffset{0.0f, 0.0f, 0.0f};
    KQVector3 mPreviousCollisionOffset{0.0f, 0.0f, 0.0f};
    float mCollisionRadius = 0.0f;
    float mCollisionHeight = 0.0f;
    float mOuterCollisionRadius = 0.0f;
    float mOuterCollisionHeight = 0.0f;
    mutable bool mPoseDirty = true;
    mutable bool mBoundsDirty = true;
    KQBoundbox mBoundingBox;
    KQArray<CollisionBox> mCollisionBoxes{1};
    VokSimController* mPrevController = nullptr;
    VokSimController* mNextController = nullptr;
    VokSimController* mNextInCell = nullptr;
    float mFieldOfViewCos = 1.0f;
    float mVisibility = 1.0f;
    float mAudibility = 1.0f;
    float mPerception = 1.0f;
    // Starts at rest, so a first near miss is measured against the resting value.
    float mInaccuracy = kRestingInaccuracy;
    float mShadowVisibility = 1.0f;
    std::int32_t mAlertLevel = 2;
    std::int32_t mTeam = -1;
    std::int32_t mAwarenessIndex = -1;
    KQVector3 mAwarenessPoint{0.0f, 0.0f, 0.0f};
    VokSimController* mAwarenessTarget = nullptr;
    bool mIsPersistent = false;
    bool mIsDisabled = false;
    bool mIsDetectable = true;
    bool mIsVulnerable = true;
    bool mIsPotent = true;
    KQString mModelName;
    std::int32_t mLastExplosionSerial = -1;
    std::int32_t mLastAttackerID = -1;
    std::uint32_t mStateValue = 0;
    // The last two positions (see RecordLastPosition).
    KQVector3 mPreviousPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mLastPosition{0.0f, 0.0f, 0.0f};
    float mShadowLevel = 0.0f;
    // The awareness's recognition factor and the soldier's hearing threshold.
    float mRecognitionFactor = 1.0f;
    float mHearingThreshold = kHearingFloor;
    float mTargetShadowLevel = 0.0f;
    float mShadowSampleTime = -100.0f;
    float mShadowVisibilityTime = -100.0f;
};
