// SimVehicle: the common base of the simulation's vehicles (ground vehicles, helicopters,
// jets): its data file, actor and model node, inventory of weapons and thrown items,
// default turrets, its state snapshots, hull armour, the per-object messages it takes and
// the per-frame update that ties the kinds' work together. The kinds derive from it.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/debug/KQAssert.h"
#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "human/inventory/Inventory.h"
#include "objects/vehicles/SimTurret.h"
#include "objects/vehicles/SimVehicleSeat.h"
#include "objects/vehicles/SimVehicleState.h"
#include "objects/vehicles/VehicleDestructionPieces.h"
#include "sim/objects/ISimRiddenVehicle.h"
#include "sim/objects/ISimVehicle.h"
#include "sim/objects/ISimVehicleRespawn.h"
#include "simulation/controller/VokSimController.h"

class KQAudioController;
class KQGameMessage;
class VehicleFile;
class VehicleShape;
struct VehicleDoor;

inline constexpr std::uint16_t kClassID_SimVehicle = 36;

class SimVehicle : public VokSimController, public ISimVehicle, public ISimRiddenVehicle, public ISimVehicleRespawn {
public:
    static constexpr std::uint16_t kClassID_Firearm = 34;
    static constexpr std::uint16_t kClassID_ThrownItem = 35;
    static constexpr std::int32_t kHeavyVehicleType = 2;
    static constexpr float kArmorLevel = 500.0f;
    static constexpr float kDamageEnergy = 20.0f;
    static constexpr float kHeavyDamageEnergy = 100.0f;
    static constexpr std::uint8_t kNoFirearm = 255;
    static constexpr std::uint32_t kNumHitLocations = 38;
    static constexpr std::uint32_t kDismountQueueLength = 10;
    // The shared clock after which one vehicle opens its first driver-side door.
    static constexpr float kDoorOpeningTime = 12.0f;
    // Default turrets: the turret node turns about z, the main gun about -y.
    static constexpr float kTurretSpeed = 0.1308997f;
    static constexpr float kMainGunSpeed = 0.04363323f;
    static constexpr float kMainGunMinAngle = -0.2617994f;
    static constexpr float kMainGunMaxAngle = 0.7853982f;
    static constexpr std::uint32_t kVehicleModelBlock = 2;
    static constexpr float kReportDistanceSquared = 9.0f;
    static constexpr float kReportTurn = 1.0472f;

    SimVehicle();
    ~SimVehicle() override;

    // The vehicle table's file of a name as missions and saved games give it: the name
    // itself, or a base name (the mission's setup data keeps them) as its ".vcl" file; case
    // is not significant. Null when the table has neither.
    static VehicleFile* FindVehicleFile(const KQString& name);

    // --- KQGameObject
    std::uint16_t GetClassID() const override { return kClassID_SimVehicle; }
    const char* RandomKind() const override { return "vehicle"; }
    // From kMsgID_InitSimVehicle: 0 name, 1 the vehicle file, 2 start position, 4 side
    // (u32), 5 vehicle number (u32), 6 facing (radians).
    void Initialize(KQObject* initData) override;
    KQGameObjectState* GetGameObjectState() override { return &mState; }
    // kMsgID_TriggerControllerDestruction and the vehicle's other messages; the rest go to
    // the base.
    void HandleMessage(KQGameMessage* msg) override;
    void RegisterMessageHandlers() override;
    void UnregisterMessageHandlers() override;
    void Update() override;
    // The saved form (SimVehicleStream.cpp): a read that does not fit, or whose file or
    // models are missing, fails the stream.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    // --- VokSimController
    void ResetShadowing() override;
    void PackModelIndex(std::uint32_t index, std::uint32_t& location) const override { PackModelBits(index, location); }
    void PackPropIndex(std::uint32_t index, std::uint32_t& location) const override { PackPropBits(index, location); }
    std::uint32_t UnpackModelIndex(std::uint32_t location) const override { return ModelBits(location); }
    std::uint32_t UnpackPropIndex(std::uint32_t location) const override { return PropBits(location); }
    VokSimController* GetSimVehicle() override { return this; }
    const VokSimController* GetSimVehicleConst() const override { return this; }
    bool ReceivesShadows() const override { return true; }
    bool CanUseWeapons() const override { return true; }
    bool CanBeDamaged() const override { return true; }
    std::uint32_t GetNumberOfExplosionDamageLocations() const override = 0;
    KQVector3 GetExplosionDamageLocation(std::uint32_t index) const override = 0;
    // The muzzle of the item's turret; the actor's position when it has none.
    KQVector3 GetMuzzlePosition(std::int32_t slot) const override;
    KQVector3 GetTorsoPosition() const override;
    void HandleFiredWeapon(std::int32_t slot, const KQVector3& direction) override = 0;
    KQObject* GetItem(std::int32_t slot) const override;
    bool IsThrownItemAt(std::int32_t slot) const override;
    bool IsFirearmAt(std::int32_t slot) const override;
    bool IsHandHeldItemAt(std::int32_t slot) const override;
    void ApplyGunshot(const GunshotHit& hit, float& energy) override = 0;
    void ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location, bool forced,
                        bool shaped, bool inFront, bool inCone, const KQPlane* conePlanes, float distance,
                        const KQVector3& centre, const KQVector3& direction, bool first) override = 0;
    // The sound kind of a shot: 2 for a firearm, else 3.
    std::int32_t ExpendRound(std::int32_t slot) override;
    KQVector3 GetPosition() const override { return GetTorsoPosition(); }
    // The up axis scaled by the height of the vehicle's box: the view point's local offset.
    KQVector3 GetVelocity() const override;
    void Enable() override;
    void ApplyVehicleDamage(std::uint32_t collisionFlags, std::uint16_t flags, const KQVector3& point,
                            const KQVector3& normal) override = 0;

    // --- IVokSimController, for both of the vehicle's bases
    std::uint32_t GetGameObjectID() const override { return VokSimController::GetGameObjectID(); }
    std::uint8_t GetOwner() const override { return VokSimController::GetOwner(); }
    bool IsAIControlled() const override { return VokSimController::IsAIControlled(); }
    bool IsLocalPlayerControlled() const override { return VokSimController::IsLocalPlayerControlled(); }
    ISimHuman* GetSimHumanInterface() override;
    const ISimHuman* GetSimHumanInterfaceConst() const override;
    ISimVehicle* GetSimVehicleInterface() override { return this; }
    const ISimVehicle* GetSimVehicleInterfaceConst() const override { return this; }
    VokSimController* GetVokSimController() override { return this; }
    const VokSimController* GetVokSimControllerConst() const override { return this; }
    KQVector3 GetFacingDirection() const override { return mState.mFacingDirection; }
    KQVector3 GetLookDirection() const override { return mState.mFacingDirection; }
    const KQString& GetActorName() const override { return VokSimController::GetActorName(); }
    KQVector3 GetWorldPosition() const override { return VokSimController::GetWorldPosition(); }
    IActor* GetActor() const override { return VokSimController::GetActor(); }
    KQNode* GetNode() const override { return VokSimController::GetNode(); }
    // Dead when the state records a death, or when its driver is dead.
    bool IsDead() const override;
    bool IsStatusSet() const override { return VokSimController::IsStatusSet(); }
    bool IsSimGun() const override { return false; }
    bool IsSimHuman() const override { return false; }
    bool IsSimVehicle() const override { return true; }
    bool IsFlagSet() const override { return false; }
    bool HasTurrets() const override { return mTurret.Size() > 0; }
    bool IsStateFlagSet() const override { return false; }
    bool IsPersistent() const override { return VokSimController::IsPersistent(); }
    bool IsAware() const override { return !IsDisabled(); }
    KQVector3 GetViewPosition() const override { return mViewPosition; }
    // The world point of the item's muzzle flash emitter; the actor's position without one.
    KQVector3 GetMuzzlePoint(std::uint32_t slot) const override;
    // The origin of the model node in the world.
    KQVector3 GetTargetPoint() const override;
    KQVector3 GetBonePosition(std::uint32_t location) const override { return VokSimController::GetBonePosition(location); }
    std::uint16_t GetRoomID() const override { return VokSimController::GetRoomID(); }
    std::int32_t GetRoomNumber() const override { return VokSimController::GetRoomNumber(); }
    std::int32_t GetTeam() const override { return VokSimController::GetTeam(); }
    IVokSimController* GetNextController() override { return VokSimController::GetNextController(); }
    const IVokSimController* GetNextControllerConst() const override { return VokSimController::GetNextControllerConst(); }
    IVokSimController* GetPreviousController() override { return VokSimController::GetPreviousController(); }
    const IVokSimController* GetPreviousControllerConst() const override {
        return VokSimController::GetPreviousControllerConst();
    }
    bool TestOption(std::uint32_t value) const override;
    const KQString& GetModelNameString() const override { return VokSimController::GetModelNameString(); }
    float GetPerception() const override { return VokSimController::GetPerception(); }
    float GetVisibility() const override { return VokSimController::GetVisibility(); }
    // "Vehicle Body", the wheels, engine blocks, gas tanks, "Treads", "Turret", "Barrel";
    // "UNKNOWN" past 37.
    KQString GetHitLocationName(std::uint32_t location) const override;

    // --- ISimVehicleRespawn: what its init message gave it (3 the awareness number, 4 the
    // company, 5 the index in it), for the init message of its respawn
    const KQString& GetVehicleFileName() const override { return mVehicleFileName; }
    std::int32_t GetAwarenessNumber() const override { return mAwarenessNumber; }
    std::uint32_t GetCompanyIndex() const override { return static_cast<std::uint32_t>(GetTeam()); }
    std::uint32_t GetIndexInCompany() const override { return static_cast<std::uint32_t>(mVehicleNumber); }

    // --- ISimVehicle
    const KQVector3& GetVehiclePosition() const override { return mState.mPosition; }
    std::int32_t GetVehicleNumber() const override { return mVehicleNumber; }
    const VehicleFile* GetVehicleData() const override { return mVehicleData; }
    bool IsKillingDamage(std::uint16_t damageResult) const override { return (damageResult & 1u) != 0; }
    std::int32_t GetVehicleType() const override;

    // --- The vehicle's own operations; the kinds give or replace them
    virtual void SetVehiclePosition(const KQVector3& position) { (void)position; }
    bool IsGroundVehicle() const override { return false; }
    virtual bool IsHelicopter() const { return false; }
    virtual bool IsJet() const { return false; }
    // The aim line of a vehicle weapon (an aircraft's): false when the vehicle shows none.
    virtual bool GetAimPoint(std::int32_t item, const KQVector3& direction) const {
        (void)item;
        (void)direction;
        return false;
    }
    // A firearm at that item with a round in it or in reserve.
    bool HasAmmo(std::int32_t item) const;
    virtual bool StopsWithoutDriver() const { return false; }
    // The ground vehicle's mark of a damaged truck, kept and streamed by the base.
    void SetGroundVehicleFlag(bool on) { mGroundVehicleFlag = on ? 1 : 0; }
    bool IsGroundVehicleFlagSet() const { return mGroundVehicleFlag != 0; }
    virtual bool CanFireItem(std::uint8_t item) const = 0;
    virtual bool SetDoorOpen(bool driverSide, std::uint32_t door, bool open);
    virtual void SetHoldStill(bool hold) { (void)hold; }
    // Without a chassis shape: no gas tank (-1), and every point is the vehicle's position.
    virtual std::int32_t GetNearestGasTank(const KQVector3& point, KQVector3& out) const;
    virtual void GetGasTankPosition(std::int32_t index, KQVector3& out) const;
    virtual void GetEnginePosition(KQVector3& out) const;
    virtual bool HasGasTanks() const { return false; }
    virtual bool HasEngines() const { return false; }
    virtual bool InitializeModels();
    virtual void PlaceVehicle() = 0;
    virtual void RegisterEffectsNode() {}
    // The breakable parts' bodies (SimVehicleDestruction.cpp); the kinds build their own
    // physics first, then call the base.
    virtual void CreateDestructionData();
    // Every item's trigger function by its trigger bits now and in the last frame.
    virtual void UpdateTriggers();
    // The turrets aim (at the replicated aim point on a copy not owned here) and turn.
    virtual void UpdateTurrets();
    // Advances the doors that are moving (SimVehicleDoors.cpp).
    virtual void UpdateDoors();
    virtual void UpdateKind() {}
    virtual void OnKindEvent(std::int32_t value) { (void)value; }
    virtual void OnFirstUpdate() {}
    // The debug marks the console switches turn on: the bounding sphere and the aim-at cross.
    void DrawDebugMarks() const;
    virtual void TriggerDestruction() = 0;
    virtual void GetWorldSeatPosition(KQVector3& out, std::uint32_t seat) const = 0;
    virtual void GetWorldSeatDirection(KQVector3& out, std::uint32_t seat) const = 0;
    virtual void GetWorldSeatRotation(KQQuat& out, std::uint32_t seat) const = 0;
    virtual void GetWorldDismountQueuePosition(KQVector3& out) const = 0;
    virtual void GetWorldDismountQueueRotation(KQQuat& out) const = 0;
    // The seats' and the replication's parts of the vehicle's messages (a live soldier's
    // checked request; an update from the owner or the master) and of its update.
    virtual void HandleEnterVehicle(VokSimController& soldier, bool drive);
    virtual void HandleExitVehicle(VokSimController& soldier);
    // An update from the owner or the master: the arrival timed, checked on the host,
    // read into the remote state and applied.
    virtual void ReadRemoteUpdate(KQGameMessage* msg);
    // Every frame of a dead vehicle whose destruction has started: the model breaks, the
    // pieces fly, and they are taken away again (SimVehicleDestruction.cpp).
    virtual void UpdateDestruction();
    // The chassis shape of a kind that has one; its rays stop when the model breaks.
    virtual VehicleShape* GetVehicleShape() const { return nullptr; }

    // --- Non-virtual operations
    // Looks the data file up by path, loads the models, sets the armour and sends one
    // kMsgID_AddInventoryItem per weapon entry; false when the file or its models are missing.
    bool InitializeFromFile(const KQString& path);
    // The trigger behaviour of the item in that slot (SelectInventoryItem).
    void SelectItem(std::uint8_t item) { SelectInventoryItem(static_cast<std::int8_t>(item)); }
    bool HasTriggerCallbacks() const { return mOnTriggerPressed != nullptr; }
    // A point of the vehicle's frame in the world (by the actor's transform).
    KQVector3 LocalToWorld(const KQVector3& point) const;
    // Into the scene's outdoor room; nothing when the scene has none.
    void EnterOutdoorRoom();
    // The point of the model's frame in the world.
    KQVector3 GetTargetPoint(const KQVector3& local) const;
    bool IsMoving() const { return mState.mVelocity.LengthSquared() >= 0.01f; }
    // Out of the fight though not destroyed: soldiers attacking it stop.
    bool IsNeutralized() const { return mNeutralized; }
    void SetNeutralized(bool on) { mNeutralized = on; }
    // Its damage wants the riders out: the dying countdown runs, or it is disabled.
    bool ShouldRidersDismount() const { return mIsDying || IsDisabled(); }
    const SimVehicleState& GetVehicleState() const { return mState; }
    SimVehicleState& GetCurrentState() { return mState; }
    const Inventory& GetInventory() const { return mInventory; }
    std::uint32_t GetNumTurrets() const { return mTurret.Size(); }
    const SimTurret* GetTurret(std::uint32_t index) const { return index < mTurret.Size() ? mTurret[index] : nullptr; }
    SimTurret* GetTurret(std::uint32_t index) { return index < mTurret.Size() ? mTurret[index] : nullptr; }
    float GetArmorLevel() const { return mArmorLevel; }
    float GetDamageEnergy() const { return mDamageEnergy; }
    std::uint8_t GetFirstFirearmIndex() const { return mFirstFirearmIndex; }
    KQNode* GetCameraPointOwnerNode() const { return mCameraPointOwnerNode; }
    VokSimController* GetDriver() const { return mDriver; }
    void SetDriver(VokSimController* driver) { mDriver = driver; }
    bool IsDestructionStarted() const { return mDestructionStarted; }

    // --- Seats, riders and doors (SimVehicleSeats.cpp, SimVehicleDoors.cpp)
    static constexpr float kDoorMoveTime = 1.0f;
    static constexpr float kLocalDriverTurretSpeed = 10.0f;
    // The seats of every helper point of the model whose name contains "seat", in the order
    // found; called by each kind's InitializeModels after the base's (once: nothing when the
    // vehicle has seats).
    void BuildSeats();
    // The doors of the nodes "driver1", "driver2", … and "passenger1", …; called by the
    // ground vehicle's InitializeModels.
    void CreateDoors();
    // Every door and its body gone (the vehicle's end).
    void DestroyDoors();
    // Seats the soldier on that seat: his pose, room and flags.
    void SeatRider(std::uint32_t seat, VokSimController& soldier, bool driver);
    // The soldier leaves that seat through his dismount motion, opening the seat's door.
    void LeaveSeat(VokSimController& soldier, std::uint32_t seat);
    // The dismount queue of truck-bed riders, from its head (inclusive) to its tail.
    bool IsDismountQueueEmpty() const { return mHeadOfDismountQueue == mTailOfDismountQueue; }
    // The id at the head; -1 for an empty queue.
    std::int32_t GetDismountQueueFront() const;
    // False when the queue holds ten ids already.
    bool PushDismountQueue(std::uint32_t soldierID);
    void RemoveFromDismountQueue(std::uint32_t soldierID);
    // The rider at the front of the queue gets off (once per frame); a truck-bed rider the
    // full queue refused is offered to it again.
    void ServeDismountQueue();
    // The soldier reports himself off the vehicle: his seat is freed, and the vehicle may go
    // again when nobody waits to get off.
    void RemoveRider(std::uint32_t soldierID);
    bool IsRiding(const IVokSimController& controller) const;
    bool IsRiding(std::uint32_t soldierID) const;
    // A seat's helper point, the x axis it turns and its rotation in the world, by the world
    // transform of the node that owns it (the actor's before a rider found it): what the
    // kinds' GetWorldSeat… give.
    KQVector3 SeatPointInWorld(std::uint32_t seat) const;
    KQVector3 SeatDirectionInWorld(std::uint32_t seat) const;
    KQQuat SeatRotationInWorld(std::uint32_t seat) const;
    // The seat of a rider; null when no seat holds that id.
    const SimVehicleSeat* GetPassengerSlotOf(std::uint32_t soldierID) const;
    // Every rider placed on his seat (or at the queue's step-off point), each frame.
    void PlaceRiders();
    // After loading: the riders found again by their ids.
    void LinkPassengerSlots();
    // A saved game read back: the drivers already read learn at once that they drive (the
    // soldier's own saved form does not hold it, and his first update may come before the
    // vehicle's, where the seats are linked); those read after the vehicle are linked there.
    void TellReadDriversTheyDrive();
    // The children's poses refreshed and every rider put in the outdoor room.
    void UpdateRiderRooms();
    // The world point a rider looks from: the model's "camerapoint", else 4 m above the vehicle.
    KQVector3 GetRiderCameraPoint() const;
    // The door routine the kinds' SetDoorOpen forwards to: false for an index past both
    // lists, a door already moving or already where it is asked to go.
    bool MoveDoor(bool driverSide, std::uint32_t door, bool open);
    // Each door body put at its node's world pose (at the start of every update).
    void UpdateDoorBodies();
    std::uint32_t GetNumDoors(bool driverSide) const;
    const VehicleDoor* GetDoor(bool driverSide, std::uint32_t index) const;
    std::uint32_t GetNumMovingDoors() const { return mDoorAnimations.Size(); }

    // --- ISimRiddenVehicle
    std::int32_t GetPassengerSeatType(std::uint32_t soldierID) const override;
    void RemovePassenger(std::uint32_t soldierID) override { RemoveRider(soldierID); }
    void NoteRiderShot() override {}
    // The vehicle view (SimVehicleRiderView.cpp).
    void FollowRiderView(const KQVector3& point) override;
    KQVector3 GetRiderViewPoint() const override { return GetRiderCameraPoint(); }

    // --- State replication (SimVehicleReplication.cpp)
    static constexpr std::uint32_t kNumUpdateTimes = 16;
    // A remote copy further than 40 m from an update jumps to it.
    static constexpr float kSnapDistanceSquared = 1600.0f;
    // The host refuses a client's update 30 m squared or more away, or one needing a speed
    // past what the message carries in any axis.
    static constexpr float kImplausibleDistanceSquared = 30.0f;
    static constexpr float kImplausibleSpeed = 32767.0f / 512.0f;
    // Newest first; the interval is the spread of the sixteen over fifteen.
    void RecordUpdateArrival(float now);
    // The host's check of a client's update against the current state.
    bool IsPlausibleUpdate(const KQGameMessage* msg) const;
    // Steers the current state towards the remote one; snapping jumps to it.
    void ApplyRemoteState(bool snap);
    float GetUpdateInterval() const { return mUpdateInterval; }
    float GetNextUpdateTime() const { return mNextUpdateTime; }
    const float* GetUpdateTimes() const { return mUpdateTimes; }
    const SimVehicleState& GetRemoteState() const { return mRemoteState; }
    const SimVehicleState& GetLastFrameState() const { return mLastFrameState; }
    // The seats as the saved form keeps them, and the dismount queue's head and tail.
    std::uint32_t GetNumSeats() const { return mSeats.Size(); }
    const SimVehicleSeat& GetSeat(std::uint32_t index) const { return mSeats[index]; }
    std::int32_t GetDismountQueueHead() const { return mHeadOfDismountQueue; }
    std::int32_t GetDismountQueueTail() const { return mTailOfDismountQueue; }
    bool PassengerSlotsNeedLinking() const { return mPassengerSlotsNeedLinking; }
    // The console switches that draw every vehicle's sphere and aim-at cross.
    static bool sShowBoundingSpheres;
    static bool sShowAimAtLocations;
    // A new mission: the shared door clock starts again.
    static void ResetDoorClock();

    // --- Weapons, turrets and aiming (SimVehicleWeapons.cpp, SimVehicleTurrets.cpp)
    // A vehicle may still fire and throw this long after its death.
    static constexpr float kFireGraceAfterDeath = 0.3f;
    static constexpr float kShotRange = 10000.0f;
    // A flash point of an item's muzzle: a "WeaponFX<item>" helper point of the model.
    struct WeaponFXEmitter {
        std::uint8_t mItem = 0;
        KQNode* mNode = nullptr;
        KQVector3 mTranslation{0.0f, 0.0f, 0.0f};
        KQQuat mRotation;
    };
    // The selected item and its four trigger functions by its kind; a negative index or one
    // past the items selects none (255) and no functions.
    void SelectInventoryItem(std::int8_t index);
    // The number of item slots up to the last one that holds an item.
    std::uint32_t GetItemCount() const;
    // Whether the vehicle may fire or throw the item now (alive, or dead at most 0.3 s).
    bool FireWeapon(std::int32_t item) override;
    bool ThrowItem(std::int32_t item) override;
    // The item's round about to leave is a tracer: its spent rounds are a multiple of the
    // gun's tracer frequency.
    bool IsTracerRound(std::int32_t item) const override;
    // Another console's burst of this vehicle began or ended (its 837 and 838): a copy not
    // owned here keeps no burst of its own, so nothing changes.
    void StartedShooting() override {}
    void StoppedShooting() override {}
    // A burst of the item is under way (between its start and its stop).
    bool IsItemFiring(std::uint8_t item) const { return item < SimVehicleState::kNumItems && mItemFiring[item]; }
    KQVector3 GetFireDirection(std::uint32_t turret) const;
    KQVector3 GetWeaponFXDirection(std::uint32_t item) const;
    KQVector3 GetTurretMuzzlePosition(std::uint32_t turret) const;
    KQQuat GetTurretGunRotation(std::uint32_t turret) const;
    void StartWeaponEffects(std::uint8_t item);
    void StopWeaponEffects(std::uint8_t item);
    std::uint32_t GetNumWeaponFXEmitters() const { return mWeaponFXEmitters.Size(); }
    const WeaponFXEmitter& GetWeaponFXEmitter(std::uint32_t index) const { return mWeaponFXEmitters[index]; }
    // The emitters again from the model's "WeaponFX<slot>" points, one for each slot that
    // holds an item (after a saved game is read).
    void RebuildWeaponFXEmitters();
    // Every turret updates with active = alive (without a new target).
    void EnableTurrets();
    bool IsTurretOnTarget(std::uint32_t turret) const;
    // The weapon's aim is its turret's: always on a ground vehicle with that turret, on a
    // helicopter for a firearm; never on a jet.
    bool IsTurretWeapon(std::uint32_t item) const;
    bool IsTurretTargetInLimits(std::uint32_t turret) const;
    bool IsTurretWithinTolerance(std::uint32_t turret) const;
    void SetTurretTolerance(float radians, std::uint32_t turret);
    void SetTurretTarget(const KQVector3& point, std::uint32_t turret);
    void LockTurret(std::uint32_t turret, bool locked);
    // The mission script switches a turret off or on (a disabled turret does not aim); an
    // index past the last turret is asserted and changes nothing.
    void EnableTurret(std::uint32_t turret, bool enable);
    // Whether the script switched the turret off (false past the last turret).
    bool IsTurretDisabled(std::uint32_t turret) const;
    // The hand points of the rider manning a gun seat: the "LeftHandPoint" and
    // "RightHandPoint" of the turret's base node, placed by its gun node; false (nothing
    // written) for a rider of no gun seat.
    bool GetMannedWeaponAttachPoints(std::uint32_t riderID, KQVector3& leftPosition, KQQuat& leftRotation,
                                     KQVector3& rightPosition, KQQuat& rightRotation) const override;

    // --- Sound (SimVehicleAudio.cpp): the vehicle's audio controller, attached by the sound
    // manager when the vehicle is set up from its file and detached with its shadowing; null
    // without a sound manager. The kinds hand it the engine, weapon and destruction sounds.
    KQAudioController* GetAudioController() const { return mAudioController; }
    void AttachAudioController();
    void DetachAudioController();

    // --- Damage and destruction (SimVehicleDestruction.cpp)
    static constexpr std::uint32_t kNoAttacker = 0xFFFFFFFFu;
    // The soldier who caused the destruction, by game-object id (kNoAttacker: none).
    void SetLastAttacker(std::uint32_t id) { mLastAttackerID = id; }
    std::uint32_t GetLastAttacker() const { return mLastAttackerID; }
    void SetExplosionCenter(const KQVector3& centre) { mExplosionCenter = centre; }
    const KQVector3& GetExplosionCenter() const { return mExplosionCenter; }
    bool ArePiecesLaunched() const { return mPiecesLaunched; }
    bool IsModelBroken() const { return mModelBroken; }
    float GetDestructionTime() const { return mDestructionTime; }
    const VehicleDestructionPieces& GetDestructionPieces() const { return mDestructionPieces; }
    // The damage type of a hit in bits 16-23 of its location word.
    static void PackTypeBits(std::uint32_t type, std::uint32_t& location) {
        KQASSERT(type <= 255 && "type <= 255");
        location |= (type & 0xFFu) << 16;
    }
    static std::uint32_t TypeBits(std::uint32_t location) { return (location >> 16) & 0xFFu; }
    // The bodies of the doors of one side out of the world and freed (a vehicle broken
    // apart); the doors stay, without bodies.
    void ReleaseDoorBodies(bool driverSide);
    // A destroyed vehicle's weapons stop: every item's trigger released while the first is
    // down, and, on a console that does not own the vehicle, the weapon effects.
    void StopWeapons();

protected:
    // The scene file of the model; null when none loads.
    virtual KQNode* LoadModel(const KQString& fileName);
    // The aircraft's aim display: a firearm with rounds at that item draws its line from the
    // weapon's helper point along the direction; false at the first test that fails.
    bool ShowItemAimLine(std::int32_t item, const KQVector3& direction) const;
    void SetDestructionStarted(bool on) { mDestructionStarted = on; }
    void SetDamageEnergy(float energy) { mDamageEnergy = energy; }
    // The kinds' dying countdown: their damage starts it, their update runs it down.
    bool IsDying() const { return mIsDying; }
    float GetDyingTimer() const { return mDyingTimer; }
    void SetDying(bool dying, float timer) {
        mIsDying = dying;
        mDyingTimer = timer;
    }
    // A seat of the kind's model (its type 0-11 and helper point).
    void AddSeat(std::int32_t type, const KQString& helperName);
    // The facing a placement takes: the given one normalised, or for one of (near) zero
    // length the current facing.
    KQVector3 PlacementFacing(const KQVector3& facing) const;
    // A placement at that point facing that unit direction at that speed: the state's and
    // the last frame's position, facing, speed and velocity, and the controller's pose;
    // answers the rotation from the x axis to the facing.
    KQQuat PlaceState(const KQVector3& position, const KQVector3& facing, float speed);
    // The vehicle's seats, in the order its model names them.
    KQArray<SimVehicleSeat> mSeats{4};

    Inventory mInventory;
    SimVehicleState mRemoteState;
    SimVehicleState mState;
    SimVehicleState mLastFrameState;
    KQArray<SimTurret*> mTurret{2};
    const VehicleFile* mVehicleData = nullptr;
    KQString mVehicleFileName;

private:
    using TriggerCallback = void (SimVehicle::*)(std::uint8_t);
    // The trigger functions of the vehicle's weapons.
    void StartFiringItem(std::uint8_t item);
    void FireNextRounds(std::uint8_t item);
    void ReleaseFirearmTrigger(std::uint8_t item);
    void StopFiringItem(std::uint8_t item);
    void ThrowSelectedItem(std::uint8_t item);
    void FireDueRounds(std::uint8_t item);
    // The emitter of an item just added: the "WeaponFX<slot>" point of its turret's gun node.
    void AddWeaponFXEmitter(std::uint8_t slot);
    bool IsTurretLocked(std::uint32_t turret) const;
    void CreateDefaultTurrets();
    void UpdateFirstFirearmIndex();
    bool MaySoldierAsk(const KQGameMessage* msg, VokSimController*& soldier, const char* who) const;
    void HandleUpdateSimVehicle(KQGameMessage* msg);
    void HandleAddInventoryItem(KQGameMessage* msg);
    void HandleRemoveInventoryItem(KQGameMessage* msg);
    void HandleEnterVehicleMessage(KQGameMessage* msg);
    void HandleExitVehicleMessage(KQGameMessage* msg);
    void HandleTriggerDestruction(KQGameMessage* msg);

    TriggerCallback mOnTriggerPressed = nullptr;
    TriggerCallback mOnTriggerHeld = nullptr;
    TriggerCallback mOnTriggerReleased = nullptr;
    TriggerCallback mOnTriggerIdle = nullptr;
    KQVector3 mViewPosition{0.0f, 0.0f, 0.0f};
    bool mUpdateArrived = false;
    float mArmorLevel = 0.0f;
    float mDamageEnergy = 0.0f;
    std::int32_t mVehicleNumber = -1;
    std::int32_t mAwarenessNumber = -1;
    VokSimController* mDriver = nullptr;
    bool mPassengerSlotsNeedLinking = false;
    bool mFirstUpdateDone = false;
    std::int32_t mDismountQueue[kDismountQueueLength] = {};
    std::int32_t mHeadOfDismountQueue = 0;
    std::int32_t mTailOfDismountQueue = 0;
    // Seats and doors: the truck-bed riders the full queue refused, and the doors of each
    // side (owned) with those of them now moving.
    KQArray<std::uint32_t> mWaitingToQueue{4};
    KQArray<VehicleDoor*> mDriverSideDoors{2};
    KQArray<VehicleDoor*> mPassengerSideDoors{2};
    KQArray<VehicleDoor*> mDoorAnimations{2};
    bool mPiecesLaunched = false;
    KQVector3 mExplosionCenter{-1.0f, 0.0f, 0.0f};
    bool mDestructionStarted = false;
    bool mNeutralized = false;
    std::uint8_t mFirstFirearmIndex = kNoFirearm;
    KQNode* mCameraPointOwnerNode = nullptr;
    bool mIsDying = false;
    float mDyingTimer = 0.0f;
    float mLastReportedPosition[3] = {1e9f, 1e9f, 1e9f};
    // State replication: the arrival times of the last updates and what they give.
    float mUpdateTimes[kNumUpdateTimes] = {};
    float mUpdateInterval = 0.0f;
    float mNextUpdateTime = 0.0f;

    static float sDoorClock;
    static bool sDoorOpened;

    // Weapons: which items are in a burst, and the items' muzzle flash points.
    bool mItemFiring[SimVehicleState::kNumItems] = {};
    KQArray<WeaponFXEmitter> mWeaponFXEmitters{2};

    // Sound.
    KQAudioController* mAudioController = nullptr;
    std::uint8_t mGroundVehicleFlag = 0;

    // Damage and destruction: the pieces, when the model broke, and who broke it.
    // The pieces out of the world and the intact look back (a model initialised again).
    void ResetDestruction();
    VehicleDestructionPieces mDestructionPieces;
    float mDestructionTime = 0.0f;
    std::uint32_t mLastAttackerID = kNoAttacker;
    bool mModelBroken = false;
};
