// VokSimulationMgr: the simulation manager: owns the list of simulated objects, their name
// table, the split-screen cameras, the game-object, awareness and barrage managers, and steps
// the world once a frame (physics in fixed steps, then every object, removals, awareness).
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "data/map/DestructibleObjectFile.h"
#include "frame/manager/KQManager.h"
#include "frame/system/KQPlayerID.h"
#include "frame/system/KQSystemID.h"
#include "sim/IVokSimulationMgr.h"
#include "simulation/SimCameraSoldier.h"
#include "simulation/SimPhysicsStepper.h"
#include "simulation/avatars/ISimSquadRoster.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/casings/SimShellCasings.h"
#include "simulation/grid/SimCollisionGrid.h"
#include "simulation/mapload/ISimMapLoadSteps.h"
#include "simulation/placement/ISimPlacementWorld.h"
#include "sound/ISoundPropagation.h"
#include "world/awareness/IAwarenessWorld.h"

class AwarenessMgr;
struct EnemyRespawnSoldier;
class SetupFileActorEntry;
class SetupFileCompanyEntry;
class SetupFileData;
class SetupFilePlatoonEntry;
class SetupFileTeamEntry;
class SetupFileVehicleEntry;
class SetupFileZoneEntry;
class SetupFileSupplyPointEntry;
class VokPlayerInfo;
struct VokReticuleTarget;
class BarrageManager;
class ExplosionData;
class IInventoryItem;
class ISimObjectCreation;
class SimForceCreation;
class KQGameMessage;
class KQRandom;
class KQSimRoom;
class MissionFile;
class VehiclePathList;
class Actor;
class IActor;
class KQGameMessage;
class KQNode;
class SimCamera;
class TeamMemberInfo;
class VokObjectMgr;
struct SoundPropagationParms;

inline constexpr std::uint16_t kClassID_VokSimulationMgr = 148;

class VokSimulationMgr : public IVokSimulationMgr, public KQManager, public IAwarenessWorld, public ISoundPropagation {
public:
    static constexpr std::uint32_t kNameBuckets = 256;

    // The existing manager, or a new one installed behind IVokSimulationMgr::Get.
    static VokSimulationMgr* Create();
    static VokSimulationMgr* Get() { return IVokSimulationMgr::InstalledAs<VokSimulationMgr>(); }
    ~VokSimulationMgr() override;

    // --- IVokSimulationMgr
    // The base's phases, then the game-object manager (initialised, and a child from then on),
    // the awareness and barrage managers. 0, or the first failing status.
    std::int32_t Initialize() override;
    VokSimulationMgr* GetManager() override { return this; }
    bool AreObjectUpdatesActive() const override;
    bool IsSimulationRunning() const override { return mSimulationRunning; }
    // The render update of the split-screen views.
    void CameraDraw() override;
    // After the scene: each camera's marks and this frame's debug shapes, through each view.
    void CameraPostDraw() override;
    IVokSimController* GetControllerListHead() override { return &mHead; }
    IVokSimController* GetControllerListEnd() override { return &mTail; }
    IVokSimController* FindControllerInterfaceByName(const char* name) override;
    void DumpMemoryStats() override;
    void SetPlayerRunSpeed(float factor) override { mRunSpeedMultiplier = factor; }
    float GetPlayerRunSpeed() const { return mRunSpeedMultiplier; }

    // The controller of that name (the first one listed under it); null when none.
    virtual VokSimController* FindControllerByName(const char* name) const;

    // --- Squad orders (orders/)
    std::uint32_t GetContextOrder(std::uint32_t soldierID, KQVector3& point, std::uint32_t& targetID) override;
    bool IsOrderAllowed(std::uint32_t soldierID, const KQVector3& point, std::uint32_t order,
                        IVokSimController* target) override;
    void SendOrder(std::uint32_t order, ISimHuman* soldier, std::uint32_t targetID, const KQVector3& point,
                   bool flag) override;
    bool IssueCommand(std::uint32_t command) override;
    bool HandleVoiceCommand(std::int32_t word) override;

    // --- KQManager
    // The frame step.
    void Update() override;
    // Restarts the mission: Shutdown, then Startup.
    void Reset() override { ResetMission(); }
    void Shutdown() override;
    std::int32_t RegisterMessageHandlers() override;
    std::int32_t RegisterClasses() override;
    const char* GetName() const override { return "Simulation"; }
    std::uint16_t GetClassID() const override { return kClassID_VokSimulationMgr; }

    // --- Lifecycle of a mission
    // The collision scene, the name table and one camera per active local player; -1 when
    // no camera could be made outside the front end.
    std::int32_t Startup();
    void ResetMission();

    // --- The controller list: one reference on each listed controller.
    void AddController(VokSimController* controller);
    // Unlinks and releases a listed controller; one not in the list is left alone.
    void RemoveController(VokSimController* controller);
    std::uint32_t CountControllers() const;
    // The listed soldiers, in list order.
    const KQArray<VokSimController*>& GetSoldiers() const { return mSoldiers; }
    // The first live, enabled soldier of the shooter's side (not the shooter) within radius
    // of the line from the shooter's view point to the point, strictly between the two; null
    // when the line is clear.
    VokSimController* FindFriendlyInLine(const VokSimController& shooter, const KQVector3& point, float radius) const;
    VokSimController* GetFirstController() const;
    const VokSimController* GetTail() const { return &mTail; }

    // --- Message processors
    // kMsgID_GameObjectCreated (this console only): soldiers, vehicles, guns, projectiles,
    // explosives, rigid bodies, destructibles and train cars join the list.
    void HandleGameObjectCreated(KQGameMessage* msg);
    // kMsgID_DeleteGameObject (the simulation's master or this console): the controller
    // leaves the list at the end of the next frame step.
    void HandleDeleteGameObject(KQGameMessage* msg);
    // kMsgID_GameObjectRemoveFromScene: the controller leaves the drawn scene at the next
    // render update.
    void HandleGameObjectRemoveFromScene(KQGameMessage* msg);
    void HandleSpawnDebrisProjectile(KQGameMessage* msg);
    // kMsgID_DeactivateObserverMode: the view's player takes the camera's target again.
    void HandleDeactivateObserverMode(KQGameMessage* msg);

    // --- Queries and small handlers (simulation/queries/)
    // Soldiers spot others within this distance (strictly between 20 and 200 m); with the
    // scale flag, 1.3 times as far.
    float GetSpottingDistance() const override;
    void SoundPropagationHookA() override;
    void SoundPropagationHookB() override;
    void PropagateSound(SoundPropagationParms& sound) override;
    void SetSpottingDistance(float metres) { mSpottingDistance = metres; }
    void SetSpottingScale(bool on) { mSpottingScale = on; }
    KQVector3 GetViewPosition(std::uint32_t view) const override;
    bool IsViewFirstPerson(std::uint32_t view) const override;
    // Whether a player may watch others: a player who started as an observer always, others
    // unless the lobby is a team game; false (logged) for a player the network does not list.
    bool CanObserveAnyone(std::uint8_t player) const;
    // A sphere swept from start to end; true on a hit, with the hit point and the object hit
    // (null for the static world). Bodies of ignore, contacts whose shape key AND mask is not
    // 0 and bodies whose filter word shares a bit with excludeMask (a ray's mask) are passed
    // over.
    bool SphereCast(const KQVector3& start, const KQVector3& end, KQVector3& hitPosition, float radius,
                    const VokSimController* ignore, VokSimController** hitController, std::uint32_t shapeKeyMask,
                    std::uint32_t excludeMask = 0) const;
    // The mission's support projectile dropped onto the point from above; its object id, or
    // 0xFFFF when the mission names none.
    std::uint32_t DropSupportProjectile(std::uint32_t owner, const KQVector3& target) override;
    VokSimController* GetPlayerHuman(std::uint32_t view) const;
    VokSimController* GetObservedHumanObject(std::uint32_t view) const;
    IVokSimController* GetObservedHuman(std::uint32_t view) const override;
    void SetViewModeLock(bool on);
    bool GetViewModeLock() const { return mViewModeLock; }
    // The scripts' switches: whether players may take control of another soldier (on at
    // start), and the camera override the player cameras read (off at start; switching it on
    // resets each split-screen camera there is).
    void SetAvatarSwitchEnabled(bool on) { mAvatarSwitchEnabled = on; }
    bool IsAvatarSwitchEnabled() const { return mAvatarSwitchEnabled; }
    void SetCameraOverride(bool on);
    bool GetCameraOverride() const { return mCameraOverride; }
    // The mission's vehicle view: a riding soldier sees from his vehicle's camera point and
    // its last turret follows his look; a mission reset switches it off.
    void SetVehicleView(bool on) { mVehicleView = on; }
    bool IsVehicleViewOn() const override { return mVehicleView; }
    // The paper and mega-noggin modes also set the scales every motion manager reads.
    void SetPaperMode(bool on);
    void SetMegaNogginMode(bool on);
    bool IsPaperMode() const { return mPaperMode; }
    bool IsMegaNogginMode() const { return mMegaNogginMode; }
    bool IsHeliumMode() const { return mHeliumMode; }
    bool IsSlowMotionMode() const { return mSlowMotionMode; }
    // Every cheat off and the game clock's time scale back to 1.
    void ResetCheatModes();
    // --- Cheat modes and mission shortcuts (cheats/). Chicken, paper and mega noggin come
    // from the simulation's master, which passes each on to the clients; helium and slow
    // motion (single player only) are this console's; each change is announced in the chat.
    void HandleChickenMode(KQGameMessage* msg);
    void HandleMegaNogginMode(KQGameMessage* msg);
    void HandlePaperMode(KQGameMessage* msg);
    void HandleHeliumMode(KQGameMessage* msg);
    void HandleSlowMotionMode(KQGameMessage* msg);
    // kMsgID_UpdateClientCheats (from the master): chicken, paper, mega noggin.
    void HandleUpdateClientCheats(KQGameMessage* msg);
    // kMsgID_TorchActorHead (from the master).
    void HandleTorchActorHead(KQGameMessage* msg);
    // Single player only: straight to the after-action review, won or lost.
    void HandleAutoWin(KQGameMessage* msg);
    void HandleAutoLose(KQGameMessage* msg);
    void HandleActivatePhysics(KQGameMessage* msg);
    void HandleActivateNavMeshSection(KQGameMessage* msg);
    void HandleDeactivateNavMeshSection(KQGameMessage* msg);
    void HandleUpdateAlertness(KQGameMessage* msg);
    void HandleRequestSupplyPointUsage(KQGameMessage* msg);
    void HandleSupplyPointUsed(KQGameMessage* msg);
    void HandleCreateSupplyPoint(KQGameMessage* msg);
    void HandleSetSupplyPointHideShow(KQGameMessage* msg);

    // --- Shots, hits and damage (simulation/shots/). Each handler checks its sender and its
    // payloads first; a refusal is one line on channel 0 and changes nothing.
    void HandleGunshot(KQGameMessage* msg);
    void HandleWorldShot(KQGameMessage* msg);
    void HandleGunshotHitController(KQGameMessage* msg);
    void HandleGunshotMissed(KQGameMessage* msg);
    void HandleControllerFiredWeapon(KQGameMessage* msg);
    void HandleControllerStartedShooting(KQGameMessage* msg);
    void HandleControllerStoppedShooting(KQGameMessage* msg);
    void HandleHumanChangedMagazine(KQGameMessage* msg);
    void HandleHumanChangedSelector(KQGameMessage* msg);
    void HandleWorldDamaged(KQGameMessage* msg);
    void HandleHumanDamaged(KQGameMessage* msg);
    void HandleControllerDamaged(KQGameMessage* msg);
    void HandleVehicleDamaged(KQGameMessage* msg);
    void HandleRigidBodyDamaged(KQGameMessage* msg);
    // Bits 0-7 the room's id (below 256), bits 8-14 the surface, bit 15 the flag.
    static std::uint16_t PackImpactFlags(std::int32_t surface, const KQSimRoom* room, bool flag);
    // The debugging tool's record of a shot the host resolved: hit kind 0 the world, 1 the
    // target (named by id and display name), 2 missed.
    static void SendGunshotDebugEvent(const VokSimController& shooter, const KQVector3& source,
                                      const KQVector3& direction, std::uint8_t hitKind, const VokSimController* target);
    // The soldiers of other teams near the shot's path hear a near miss.
    void AlertHumansNearShot(VokSimController* shooter, const KQVector3& source, const KQVector3& direction,
                             float length);
    static KQVector3 DeflectPenetratingShot(KQRandom& random, const KQVector3& direction, float energyBefore,
                                            float energyAfter);
    void ContinuePenetratingShot(VokSimController* shooter, std::int32_t item, const KQVector3& start,
                                 const KQVector3& direction, float lengthSoFar, VokSimController* lastTarget,
                                 float energy);

    // --- Explosions, thrown and placed items (simulation/explosions/)
    void HandleDetonateProjectile(KQGameMessage* msg);
    void HandleDetonateExplosive(KQGameMessage* msg);
    void HandleControllerThrewItem(KQGameMessage* msg);
    void HandleControllerPlacedItem(KQGameMessage* msg);
    void HandleManipulateController(KQGameMessage* msg);
    void HandleSetHumanKit(KQGameMessage* msg);
    // An explosion of the record at the position in the room of that id, with no source.
    void DetonateExplosion(const ExplosionData* record, const KQVector3& position, std::uint16_t roomID) override;
    void ApplyExplosionAt(const ExplosionData* record, float x, float y, float z, std::uint16_t roomID) override;
    // Queues the general explosion that the text "(index) (delay)" names; false when refused.
    bool CreateGeneralExplosion(const char* text, KQSimRoom* room, const KQVector3& position) override;
    void ApplyRadialExplosion(VokSimController* detonating, VokSimController* source, VokSimController* directHit,
                              KQSimRoom* room, const KQVector3& position, const ExplosionData* record);
    void BuildDirectionalExplosionZones(VokSimController* detonating, VokSimController* source,
                                        VokSimController* directHit, KQSimRoom* room, const KQVector3& position,
                                        const KQVector3& direction, const ExplosionData* record);
    void ApplyBlastThroughWalls(VokSimController* detonating, VokSimController* source, const KQVector3& position,
                                const KQVector3& direction, float multiplier);
    void AlertHumansNearExplosion(VokSimController* source, const KQVector3& position, std::int32_t kind);
    // The effect message of a detonation at the point (ground and water probes first).
    void SendExplosionEffect(const KQVector3& point, const KQVector3& direction, const ExplosionData* record,
                             std::uint16_t roomID, bool projectileWater);
    void SendDestructibleMessage(std::uint32_t objectID, const KQVector3& position, float value);
    void SetExplosionDamageAllowed(std::uint32_t objectID, float value);
    void SetGunshotDamageAllowed(std::uint32_t objectID, float value);
    VokSimController* FindManipulationTarget(VokSimController* soldier, float reach) const;
    // The live vehicle nearest the soldier whose body (its collision box, turned with its
    // facing) lies within reach of him, for a player's action button; null when none.
    VokSimController* FindVehicleToEnter(const VokSimController* soldier, float reach) const;
    // The first active demolition point within the distance of the soldier; 255 when none.
    std::uint8_t FindNearbyDemoPoint(const VokSimController* soldier, float distance) const;
    // Replaces the mission's demolition points (placement fills them as a mission loads).
    void SetDemoPoints(const KQVector3* points, std::uint32_t count);
    void SetChickenMode(bool on) { mChickenMode = on; }
    bool IsChickenMode() const { return mChickenMode; }
    // The queued general explosions (due time, index, position, room).
    struct GeneralExplosion {
        float mDueTime = 0.0f;
        std::int32_t mIndex = 0;
        KQVector3 mPosition{0.0f, 0.0f, 0.0f};
        KQSimRoom* mRoom = nullptr;
    };
    const KQArray<GeneralExplosion>& GetGeneralExplosions() const { return mGeneralExplosions; }
    // Sets off the due general explosions (the frame step).
    void DetonateDueGeneralExplosions();

    // The creation of objects the handlers ask for: the installed ISimObjectCreation, else
    // the manager's own force creation.
    ISimObjectCreation* Creation();
    // The rules manager's count of one explosive used by the soldier.
    static void RecordExplosiveUse(const VokSimController& soldier);
    // The fire team of a player's soldier hears that the player started shooting (or
    // threw); a soldier without AI is reported ("humanAI").
    static void NotifyFireTeamOfPlayer(const VokSimController& soldier, bool shooting);

    // --- Mission loading (simulation/mission/)
    void HandleLoadMission(KQGameMessage* msg);
    void HandleLoadCharacterGlob(KQGameMessage* msg);
    void HandleDecrementCharacterGlobCounts(KQGameMessage* msg);
    void HandleLoadTOE(KQGameMessage* msg);
    void HandleLoadMissionComplete(KQGameMessage* msg);
    void HandleFirstFrameRendered(KQGameMessage* msg);
    // The character glob of a mission on the host: found (its path) or not.
    bool ResolveCharacterGlob(KQString& found, const MissionFile& mission) const;
    // The glob of a mission file name and an option string (a saved game's game type).
    static bool ResolveCharacterGlobByOption(KQString& found, const KQString& missionFileName, const KQString& option);
    // Reads the glob's members by extension; false (logged) when it does not open.
    bool LoadCharacterGlob(const KQString& path);
    // Releases the glob's preloaded models (" is in glob file, but not used " for those
    // nobody else took) and its textures.
    void ReleaseCharacterGlobModels();
    bool IsCharacterGlobLoaded() const { return mCharacterGlobLoaded; }
    std::uint32_t GetCharacterGlobModelCount() const { return mGlobModels.Size(); }
    const class VehiclePathList& GetVehiclePaths() const;

    // --- The collision grid (grid/): rebuilt every frame step while object updates run.
    void UpdateCollisionGrid();
    // The cell of a point over the collision scene's box; false outside it.
    bool GetCollisionGridCell(const KQVector3& position, std::uint32_t& x, std::uint32_t& y) const;
    VokSimController* GetCollisionGridHead(std::uint32_t x, std::uint32_t y) const { return mCollisionGrid.GetHead(x, y); }

    // --- Placement and mission points (placement/)
    // Puts the mission's placed content onto the floors and fills the demolition and laze
    // points; each failure is a line and placement goes on.
    void AdjustHeightsOverFloors(SetupFileData& setup);
    bool FindPointInZone(const SetupFileZoneEntry& zone, KQVector3& point);
    void FindInsertionPoint(std::uint32_t company, KQVector3& position, float& facing);
    void FindRespawnPoint(std::int32_t zoneID, std::uint32_t company, KQVector3& position, float& facing);
    void FindPlayerPointRespawn(KQVector3& position, float& facing);
    KQVector3 FindRandomNavMeshPoint();
    bool FindRandomExtractionPoint(const KQVector3& point, KQVector3& result);
    void GetRespawnCameraView(std::int32_t zoneID, KQVector3& position, KQVector3& direction) const;
    bool FindDemoPointNear(const KQVector3& position, float radius, KQVector3& point) const override;
    bool FindLazePointNear(const KQVector3& position, float radius, KQVector3& point) const override;
    bool FindDemoPointAlong(const KQVector3& eye, const KQVector3& target, float halfSize, KQVector3& point) const override;
    bool FindLazePointAlong(const KQVector3& eye, const KQVector3& target, float halfSize, KQVector3& point) const override;
    // kMsgID_DeleteLazePoint for the first laze point within the radius; nothing when none.
    void DeleteLazePointNear(const KQVector3& position, float radius) override;
    const KQArray<KQVector3>& GetDemoPoints() const { return mDemoPoints; }
    const KQArray<KQVector3>& GetLazePoints() const { return mLazePoints; }
    // The floor queries placement uses (the collision scene's unless a test sets its own;
    // null restores the scene's).
    void SetPlacementWorld(ISimPlacementWorld* world) { mPlacementWorld = world ? world : &mScenePlacement; }
    ISimPlacementWorld& GetPlacementWorld() const { return *mPlacementWorld; }

    // --- Respawn (placement/)
    // One soldier to bring back and where.
    struct RespawnRecord {
        VokSimController* mHuman = nullptr;
        std::uint32_t mCompany = 0;
        std::uint32_t mPlatoon = 0;
        std::uint32_t mFireTeam = 0;
        std::uint32_t mMember = 0;
        std::uint8_t mWhichAvatar = 0;
        std::int32_t mAllegiance = 0;
        KQVector3 mPosition{0.0f, 0.0f, 0.0f};
        float mFacing = 0.0f;
        bool mPlatoonLeader = false;
    };
    bool RespawnFromDeath(VokSimController* soldier);
    bool RespawnHuman(const RespawnRecord& record);
    // The respawn of one soldier of an enemy fire team, through the installed manager's
    // RespawnHuman (the enemy-respawn host's respawn function); false without a manager or
    // a soldier behind the id.
    static bool RespawnEnemySoldier(const EnemyRespawnSoldier& soldier);
    void RespawnVehicle(std::uint32_t vehicleID, const KQVector3& position, const KQVector3& lookAt);
    void HandleRespawnRequest(KQGameMessage* msg);
    void HandleRespawnHuman(KQGameMessage* msg);
    void HandleRespawnVehicle(KQGameMessage* msg);
    void HandleRespawnTimersUpdate(KQGameMessage* msg);
    void HandleInvulnerabilityImpotencyTimerUpdate(KQGameMessage* msg);
    void HandleRequestViewOfSpawnZone(KQGameMessage* msg);
    void HandleDeleteLazePoint(KQGameMessage* msg);
    void HandleDeleteDemoPoint(KQGameMessage* msg);
    void HandleActivateObserverMode(KQGameMessage* msg);

    // --- Force creation on the master (forces/): each sends its creation and organisation
    // messages; false, with a line, at the first failure (what was sent stays created).
    bool CreateCompany(const SetupFileCompanyEntry& company, const SetupFileData& setup, std::int32_t allegiance);
    bool CreatePlatoon(const SetupFilePlatoonEntry& platoon, const SetupFileData* setup, std::uint32_t company,
                       std::int32_t allegiance);
    bool CreateFireTeam(const SetupFileTeamEntry& team, const SetupFileData& setup, std::uint32_t company,
                        std::uint32_t platoon, bool scriptControlled, std::int32_t allegiance);
    bool CreateHuman(const SetupFileActorEntry& actor, std::uint32_t company, std::uint32_t platoon,
                     std::uint32_t team, std::uint32_t member, std::int32_t allegiance, const KQVector3* start,
                     std::int32_t extra);
    void CreateInventoryForHuman(std::uint32_t id, const KQString& weaponSet, bool firstItems);
    bool CreateVehicle(const SetupFileVehicleEntry& vehicle, const SetupFileData& setup, std::uint32_t company);
    bool CreateStationaryGun(const KQString& name, const KQString& gunFile, const KQVector3& position, float facing,
                             std::uint8_t owner);
    bool CreateSupplyPoint(const SetupFileSupplyPointEntry& supplyPoint);
    std::uint32_t CreateProjectile(std::uint16_t projectileID, const KQVector3& position, const KQVector3& velocity,
                                   std::uint32_t sourceID, float maxRange, std::uint8_t owner);
    std::uint32_t CreateExplosive(std::uint16_t itemID, const KQVector3& position, const KQQuat& orientation,
                                  std::uint32_t sourceID, std::uint8_t owner);
    // Every company of the setup (with its own allegiance), then its supply points: what a
    // mission load makes of its forces on the master. False after the first company that
    // fails (logged); the supply points are made all the same.
    bool CreateForces(const SetupFileData& setup);
    // The next awareness number of a new soldier or vehicle.
    std::uint16_t IncrementAwareCount();
    std::uint16_t GetAwareControllerCount() const { return mAwareControllerCount; }

    // --- Multiplayer forces and team assignment on the host (teams/)
    static constexpr std::uint32_t kMaxUnassignedPlayers = 18;
    void HandleCreateMPToe(KQGameMessage* msg);
    void HandleMasterSync(KQGameMessage* msg);
    void HandleGameStarting(KQGameMessage* msg);
    void HandleRemoveLogicalSystem(KQGameMessage* msg);
    // Every unassigned player gets a side: all at random when nobody has one, else each to
    // the smaller side (ties to blue); in a co-operative game to blue while it has fewer
    // than four players, beyond them to watching.
    void CompleteTeamAssignment();
    // The player slots of the players still without a side (the serving console's own
    // player never counts), at most 18.
    std::uint32_t CountUnassignedPlayers();
    std::uint32_t GetUnassignedPlayer(std::uint32_t k) const { return k < mNumUnassignedPlayers ? mUnassignedPlayers[k] : 0; }
    void AssignTeamsRandomly();
    // The records of the used player slots: those with a side, or (solo) those that did not
    // start as observers.
    void CollectAssignedPlayers(KQArray<const VokPlayerInfo*>& players) const;
    void CreateSoloTOE();
    void CreateSoloForces(const KQArray<const VokPlayerInfo*>& players);
    void CreateTeamTOE();
    void CreateTeamTOEFiles(const KQArray<const VokPlayerInfo*>& players);
    // The squad's fire team, made and linked to the platoon when it receives soldiers.
    void AddTeamMembers(std::int32_t squad, SetupFileData& setup, SetupFilePlatoonEntry& platoon,
                        const KQArray<const VokPlayerInfo*>& players);
    void CreateCoopTOE();
    void CreateCoopForces(const KQArray<const VokPlayerInfo*>& players);
    // Always met: kMissionRequiresNothing.
    static constexpr std::int32_t kMissionRequiresNothing = 2;
    bool CheckMissionRequirements(std::int32_t& requirement) const;
    void RemoveDepartedSystems();
    // The objects of a departed system stay in the game: an empty hook.
    void RemoveSystemObjects(KQSystemIDValue system) { (void)system; }

    // --- Map and environment (mapload/)
    void HandleLoadEnvironment(KQGameMessage* msg);
    void HandleVokXLoadEnvironment(KQGameMessage* msg);
    void HandleLoadMap(KQGameMessage* msg);
    // The map (from the glob's next member, or the loose file) and its collision cache (the
    // glob's member after it, or the map's ".sht", rebuilt when missing or unreadable);
    // false after the fatal-error report when the map or the glob's cache cannot be read.
    bool LoadMapAndSHT(const KQString& mapPath, std::int32_t glob);
    bool ReadMapAndSHT(const KQString& mapPath, std::int32_t glob);
    void LoadDestructibleObjects(std::int32_t glob, const KQString& fileName);
    void RestoreDestructibles();
    void StabilizeDestructibles();
    void SetRoomFlagsFromMission();
    // A game object for a movable (kind 1, its class named by its node), destructible (kind
    // 2) or rigid-body (kind 3) scene object of the map; false for any other kind.
    bool CreateMapObject(IActor* actor, KQNode* node, std::int32_t kind, bool flag, void* extra);
    // The class of a kind-1 object: its node's "class=" line (SimGlass 47, SimTarget 50,
    // SimSpotlight 55), SimDynamic (41) otherwise.
    static std::uint16_t MapObjectClassOf(const KQNode& node);
    // The map loader's object callback while a map loads: each placed object not of kind 0.
    static void MapActorCallback(Actor* actor, std::int32_t kind);
    // The renderer and scene steps of a map load (the game's unless a test sets its own;
    // null restores the game's).
    void SetMapLoadSteps(ISimMapLoadSteps* steps) { mMapSteps = steps ? steps : &mGameMapSteps; }
    // A file name a peer may name: no drive, no directory, nothing above.
    static bool IsPlainFileName(const char* name);
    std::uint32_t GetMapTextureCount() const { return mMapTextureCount; }

    // --- Shell casings, fake projectiles and train cars (casings/)
    // Once per mission load; nothing while the casings exist.
    void InitShellCasings() { CreateShellCasings(); }
    void CreateShellCasings();
    void ReleaseShellCasings();
    void UpdateShellCasings() { mShellCasings.Update(); }
    SimShellCasings::Casing GetNextRifleShellCasing() { return mShellCasings.NextRifle(); }
    SimShellCasings::Casing GetNextPistolShellCasing() { return mShellCasings.NextPistol(); }
    void CreateFakeProjectile(const KQVector3& start, const KQVector3& velocity, std::uint32_t key);
    void UpdateFakeProjectiles();
    bool GetFakeProjectileResult(std::uint32_t key, KQVector3& position) { return mFakeProjectiles.TakeResult(key, position); }
    const SimFakeProjectiles& GetFakeProjectiles() const { return mFakeProjectiles; }
    // A fake throw can plan the item of the slot: a thrown item (a firearm's projectile is
    // not known here yet).
    // A thrown item, or a launcher whose projectile is ballistic (type 0).
    bool CanFakeThrow(const VokSimController* controller, std::int32_t slot) const;
    // While "ShowFakeGrenades" is on, a debug sphere at each fake projectile in flight.
    void DrawFakeProjectiles() const;
    // Train cars are local objects, owned by the manager and updated once a frame in order.
    class TrainCar {
    public:
        virtual ~TrainCar() = default;
        virtual void Update() = 0;
        // Where the car's body is, and its actor's name (for the trace).
        virtual KQVector3 GetPosition() const = 0;
        virtual const KQString& GetName() const = 0;
    };
    void AddTrainCar(TrainCar* car) { if (car) mTrainCars.Add(car); }
    void UpdateTrainCars();
    // The car before this one in the list; null for the first car or a car not listed.
    TrainCar* FindTrainCarAhead(const TrainCar* car) const;
    TrainCar* GetFirstTrainCar() const { return mTrainCars.Size() > 0 ? mTrainCars[0] : nullptr; }
    std::uint32_t GetNumTrainCars() const { return mTrainCars.Size(); }
    TrainCar* GetTrainCar(std::uint32_t i) const { return i < mTrainCars.Size() ? mTrainCars[i] : nullptr; }
    // Last car first: each car holds the joint to the car ahead of it.
    void DeleteTrainCars();

    // --- The awareness's view of the simulation (VokSimulationMgrAwareness.cpp): the listed
    // objects, the main clock, the scene's ray, the spotting ranges and the local listeners.
    IAwarenessUnit* GetFirstAwarenessUnit() const override { return GetFirstController(); }
    IAwarenessUnit* FindAwarenessUnit(std::int32_t gameObjectID) const override;
    float GetTime() const override;
    bool IsActionRunning() const override;
    bool CastAwarenessRay(const KQVector3& from, const KQVector3& direction, float length,
                          const IAwarenessUnit* ignore, const IAwarenessUnit* ignoreAlso,
                          std::uint32_t excludeMask) const override;
    float GetSpottingDistance(bool nightVision) const override;
    bool IsTeamShadowOn() const override;
    bool IsShadowOn() const override;
    std::int32_t GetListenerPositions(KQVector3* positions, std::int32_t max) const override;
    std::int32_t GetActiveLocalPlayerCount() const override;
    // A positioned sound's distance, culling and attenuation for the nearest local player;
    // nothing without an awareness manager.
    // The sound subsystem asks it through ISoundPropagation, which the manager fills while it
    // exists.
    void UpdateSoundPropagation(SoundPropagationParms& parms) const override;
    // The frame's awareness step: the soldiers' hearing thresholds decay, then the update.
    void UpdateAwareness(float frameTime);
    // What the shots and explosions tell the awareness: a shot fired (the noise class its
    // shooter answered for the spent round), a bullet passing a soldier, an explosion heard (of an explosive or a
    // projectile). Nothing before the awareness has made its images.
    void NotifyFiredWeapon(VokSimController* shooter, std::int32_t noise);
    void NotifyBulletPass(VokSimController* listener, VokSimController* shooter, const KQVector3& where);
    void NotifyExplosion(VokSimController* listener, VokSimController* source, const KQVector3& where,
                         bool ofExplosive);
    // --- Avatars, observers and view switches (avatars/). Requests for missing soldiers are
    // ignored; a refusal is one line on channel 0.
    // kMsgID_RequestControlAvatar (the master: from the player's own system, for the soldier
    // the player controls now), kMsgID_AssignControlAvatar (from the master, every system) and
    // kMsgID_LocalControlAvatar (the player's system).
    void HandleNewAvatar(KQGameMessage* msg);
    // kMsgID_RequestObserveHuman (the master; from the requester's own system).
    void HandleObserveHuman(KQGameMessage* msg);
    void HandleFollowNextTeamLeader(KQGameMessage* msg);
    void HandleFollowLastTeamLeader(KQGameMessage* msg);
    void HandleFollowNextTeamMember(KQGameMessage* msg);
    void HandleFollowLastTeamMember(KQGameMessage* msg);
    void HandleObserveNextSpawnZone(KQGameMessage* msg);
    void HandleObservePrevSpawnZone(KQGameMessage* msg);
    void HandleAllActorsSent(KQGameMessage* msg);
    // The names an avatar assignment carries: the one a soldier shows when no player
    // controls it (its second name, else its name), and a player's display name (empty for
    // a player the network does not list).
    static KQUnicodeString AvatarActorName(const VokSimController* soldier);
    static KQUnicodeString AvatarPlayerName(std::uint8_t player);
    // kMsgID_AddHumanToFireTeam with the record (released), to every console at once.
    static void SendAddHumanToFireTeam(TeamMemberInfo* info);
    // The next (previous) member in play of the view's soldier's platoon: its own fire team
    // after it, the other fire teams in turn, its own fire team before it.
    bool FindNextTeamMember(std::uint32_t& id, bool aiOnly, std::uint32_t controller) const;
    bool FindPrevTeamMember(std::uint32_t& id, bool aiOnly, std::uint32_t controller) const;
    // The next (previous) live soldier of an "_Alpha" or "_Bravo" fire team in the list after
    // the one the view observes (with the flag, of the observed soldier's company only).
    bool FindNextObservee(std::uint32_t& id, bool sameCompany, std::uint32_t controller) const;
    bool FindPrevObservee(std::uint32_t& id, bool sameCompany, std::uint32_t controller) const;
    // True when the view must not switch: the soldier is dead, may respawn and is a local
    // player's (the respawn request goes once per death).
    bool CheckRespawn(VokSimController* soldier);
    void RequestViewSwitch(std::uint32_t newID, std::uint32_t oldID, std::uint32_t controller);
    void FindHumanActorData();
    // The force the switches walk (the rules manager's unless a test sets its own; null
    // restores the rules').
    void SetSquadRoster(ISimSquadRoster* roster) { mRoster = roster ? roster : &mRulesRoster; }
    void SetAvatarMessages(bool on) { mAvatarMessages = on; }

    // --- Rooms and rays (queries/VokSimulationMgrRays.cpp). Lookups answer null, 0xFFFF, 0
    // or false when nothing is found.
    const KQString* GetRoomName(std::int32_t index) const override;
    const KQString* GetRoomNameAt(const KQVector3& point) const override;
    std::uint16_t GetRoomIDAt(const KQVector3& point) const override;
    // The leading number of the room's name ("12a": 12); 0 outside every room.
    std::int32_t GetRoomNumberAt(const KQVector3& point) const override;
    // A room name in its binary form; a name the map lacks gives null (logged).
    static KQSimRoom* ReadRoomReference(std::istream& in);
    static void WriteRoomReference(std::ostream& out, const KQSimRoom* room);
    // 1.0 when "useSunBlock" is on and something lies along the direction, else 0.0.
    float GetSunBlockage(const KQVector3& point, const KQVector3& direction) const override;
    // Along the object's facing: the object hit within the spotting distance (null when none),
    // whether it is of the object's team, the distance (-1.0 with nothing hit, the point then
    // 500 m ahead) and the hit point.
    IVokSimController* TestLineOfFire(const VokSimController* sc, bool& sameTeam, float& distance, KQVector3& hitPoint,
                                      LineOfFireHit& details) const override;
    bool TestLineOfSight(const VokSimController* sc, KQVector3& point, float& distance) const override;
    // From one point to the other (false at once when they are equal), passing over the
    // object of that id (all bits set: none); the room id becomes the hit's room.
    bool CastRayToObject(const KQSimRoom* room, std::uint32_t ignoreID, const KQVector3& from, const KQVector3& to,
                         KQVector3& point, KQVector3& normal, float& distance, std::uint16_t& roomID) const override;
    static bool CastRayBetween(const KQVector3& from, const KQVector3& to, KQVector3& point, KQVector3& normal,
                               float& distance);
    // The ground straight below the point, when it lies in a room.
    bool FindHeightAt(const KQVector3& point, float& height) const override;
    bool IsCameraModeZero(std::uint32_t view) const override { return ViewCameraMode(view, false) == 0; }
    bool IsCameraModeOne(std::uint32_t view) const override { return ViewCameraMode(view, false) == 1; }
    bool IsCameraModeZeroOrOne(std::uint32_t view) const override { return IsCameraModeZero(view) || IsCameraModeOne(view); }
    bool IsRequestedCameraModeZero(std::uint32_t view) const override { return ViewCameraMode(view, true) == 0; }
    bool IsRequestedCameraModeOne(std::uint32_t view) const override { return ViewCameraMode(view, true) == 1; }
    float GetCameraFieldOfView(std::uint32_t view) const override;
    // The tracer of a shot to what it meets first (none within 1.0 m of the muzzle), or 100 m
    // ahead when it meets nothing.
    void ShowTracer(const KQVector3& muzzle, const KQVector3& direction, const VokSimController* shooter);
    // A vehicle weapon's aim line: from the point to what a ray along the direction meets
    // first (10000 long, the vehicle passed over), or 100 ahead when it meets nothing.
    void ShowAimLine(const KQVector3& point, const KQVector3& direction, const VokSimController* vehicle);
    KQBoundbox GetWorldBounds() const override;
    bool GetSurfaceAt(const KQVector3& point, std::int32_t& surfaceValue) const override;
    // 1.0 when something lies between the drawn view's camera and the point (the camera's
    // own soldier passed over in first person), else 0.0.
    static float TestCameraOcclusion(const KQVector3& point);
    CameraOcclusionFunction GetCameraOcclusionFunction() const override { return &TestCameraOcclusion; }
    RayCastFunction GetRayCastFunction() const override { return &CastRayBetween; }
    RoomReadFunction GetRoomReadFunction() const override { return &ReadRoomReference; }
    RoomWriteFunction GetRoomWriteFunction() const override { return &WriteRoomReference; }
    KQVector3 GetCameraTargetPoint(std::uint32_t view) const override;
    // What lies under the soldier's reticule: the first body or world his aim meets from his
    // eye along his look, up to 10000, through no kind of body; the object counts when it lies within identification
    // range (100, times the zoom of a soldier's sight). False for a soldier without a look.
    static constexpr float kIdentificationDistance = 100.0f;
    bool PickReticuleTarget(const VokSimController& soldier, VokReticuleTarget& target) const;
    std::uint8_t GetCameraFlag(std::uint32_t view) const override;
    KQString GetAIBehaviorString(std::uint32_t id) const override;
    VokSimController* FindFirstUnscriptedHuman() const override;
    Inventory* CreateInventory() const override;
    bool IsControllerAIControlled(std::uint32_t id) const override;
    bool IsControllerPlayerControlled(std::uint32_t id) const override;
    bool IsControllerLocalPlayerControlled(std::uint32_t id) const override;
    bool IsControllerPlayerAlly(std::uint32_t id) const override;

    // --- The AI's questions about threats and lines of fire (queries/VokSimulationMgrThreats.cpp)
    // 1 when a live soldier or a placed explosive of the team senses the object now (its
    // position now), 2 when one only remembers it (where it was), 0 when none knows of it.
    std::int32_t FindSpottedThreat(const VokSimController* object, std::int32_t team, KQVector3& position,
                                   float& time) const override;
    // A live teammate ahead of the soldier, nearer than the target and within the radius of
    // the line to it (nearer than 2 m, within the body radius less 0.2 m); null when none.
    VokSimController* FindTeammateInLineOfFire(const VokSimController* soldier, const KQVector3& target,
                                               float radius) const;
    // False when a live teammate ahead is nearer than the near limit (squared), or nearer than
    // the target at an angle to the line below the limit.
    bool IsLineOfFireClear(const VokSimController* soldier, const KQVector3& target, float angleLimit,
                           float nearLimit) const;

    // --- The saved game's part and the Action phase (queries/VokSimulationMgrState.cpp).
    // The form: the game objects' part (u32 byte count, then the game-object manager's form),
    // the aware count (u16), the awareness part (byte count and form, always there), the
    // avatar-switch flag (byte), the general explosions (u32 count; per entry i32 index, 3
    // floats, u16 room id or 0xFFFF), the demolition points (u32 count, 3 floats each), the
    // barrages' part (byte count and form), the laze points, the supply points' part.
    void WriteState(std::ostream& out) const;
    void Write(std::ostream& out) const override;
    void Read(std::istream& in) override;
    // Reads the whole part into a scratch copy; false (logged) when it does not fit, counts
    // held to the bytes left.
    bool ReadSaved(std::istream& in) override;
    // The copy replaces the live state; restored general explosions are due at once.
    void ApplySaved() override;
    void DropSaved() override;
    // Leaving the Action phase: the cinema camera and letter box back, every cheat off, the
    // glob's models released, the cameras, awareness and barrages ended.
    void OnGameStateChanged(KQGameMessage* msg) override;
    // kMsgID_SetSpottingDistance (118): a distance strictly between 20 and 200 m.
    void HandleSetSpottingDistance(KQGameMessage* msg);
    std::uint32_t GetSceneMemoryUsage() const { return mSceneMemoryUsage; }

    // --- The cameras' leaders (VokSimulationMgrCameras.cpp): each view follows its player's
    // soldier, or the soldier it observes, bound again every frame before the cameras update.
    void BindCameras();
    // The display draws the views through the cameras (attached at initialisation) or not;
    // detaching forgets the views handed over.
    void AttachViews(bool attach);
    const SimCameraSoldier& GetCameraSoldier(std::uint32_t view) const { return mCameraSoldiers[view % kMaxSplitScreenViews]; }

    // --- State
    bool IsMapLoaded() const { return mMapLoaded; }
    void SetMapLoaded(bool loaded) { mMapLoaded = loaded; }
    SimCamera* GetSimCamera(std::uint32_t view) const { return view < kMaxSplitScreenViews ? mSimCamera[view] : nullptr; }
    AwarenessMgr* GetAwarenessMgr() const { return mAwarenessMgr; }
    BarrageManager* GetBarrageManager() const { return mBarrageManager; }
    SimPhysicsStepper& GetPhysicsStepper() { return mStepper; }
    std::uint32_t GetExplosionCount() const { return mExplosionCount; }
    std::uint32_t GetPendingRemovalCount() const { return mDeferredRemovals.Size(); }
    bool AreAvatarMessagesOn() const { return mAvatarMessages; }

    // Per-frame counts of the last frame step and render update.
    struct Counts {
        std::int32_t mLoadedHumans = 0;
        std::int32_t mActiveHumans = 0;
        std::int32_t mDeadHumans = 0;
        std::int32_t mLoadedVehicles = 0;
        std::int32_t mActiveVehicles = 0;
        std::int32_t mDeadVehicles = 0;
        std::int32_t mDrawnHumans = 0;
        std::int32_t mDrawnVehicles = 0;
    };
    const Counts& GetCounts() const { return mCounts; }

private:
    VokSimulationMgr();

    // The name table: 256 buckets, each the controllers whose name hashes to it.
    struct NameTable {
        KQArray<VokSimController*> mBuckets[kNameBuckets];
    };
    static std::uint32_t HashName(const char* name);
    // kMsgID_LocalControlAvatar for the soldier, to the system of the player.
    static void SendLocalControlAvatar(std::uint32_t gameObjectID, std::uint8_t player);
    void UpdateControllers();
    void ApplyDeferredRemovals();
    // The debug displays: kMsgID_SetDebugData of a line, and the boxes of the upright
    // stance's collision cylinders.
    static void SendDebugData(const char* name, const char* text);
    void AddCollisionCylinderBoxes() const;
    void EmptyControllerList();
    static void ReleaseAll(KQArray<VokSimController*>& list);

    bool mSimulationRunning = false;
    VokSimController mHead;
    VokSimController mTail;
    NameTable* mNames = nullptr;
    SimCamera* mSimCamera[kMaxSplitScreenViews] = {};
    // Each entry holds a reference of its own, so a controller the registry has deleted
    // meanwhile is still there to be taken out.
    KQArray<VokSimController*> mDeferredRemovals{8};
    KQArray<VokSimController*> mSceneRemovals{8};
    AwarenessMgr* mAwarenessMgr = nullptr;
    VokObjectMgr* mGameObjectMgr = nullptr;
    bool mOwnsGameObjectMgr = false;
    bool mMapLoaded = false;
    // The loaded map's destructible-object data: the mission reset and the console's
    // "reconstruct" and "stabilize" go by it.
    DestructibleObjectFile mDestructibles;
    std::uint16_t mAwareControllerCount = 0;
    bool mAvatarMessages = true;
    BarrageManager* mBarrageManager = nullptr;
    SimPhysicsStepper mStepper;
    std::uint32_t mExplosionCount = 0;
    float mRunSpeedMultiplier = 1.0f;
    bool mViewModeLock = false;
    bool mAvatarSwitchEnabled = true;
    bool mCameraOverride = false;
    bool mVehicleView = false;
    Counts mCounts;

    // --- Squad orders: the steps of the context order and of a voice command.
    std::uint32_t PickAllowedOrder(std::uint32_t soldierID, const KQVector3& point, std::uint32_t first,
                                   std::uint32_t second, IVokSimController* target);
    std::uint32_t GetDefaultContextOrder(std::uint32_t soldierID, KQVector3& point);
    // The enemy vehicle nearest the soldier's look (within the aim cone, no farther than the
    // aim point); null when none.
    VokSimController* FindVehicleInLook(const ISimHuman& soldier, const KQVector3& aimPoint) const;
    bool IssueSquadCommand(ISimHuman* soldier, std::uint32_t command);
    bool IssueItemCommand(ISimHuman* soldier, std::uint32_t command);

    // --- Shots and explosions
    static void RegisterCombatHandlers(VokSimulationMgr* self);
    static void UnregisterCombatHandlers(VokSimulationMgr* self);
    // The checks shared by the validating shot handlers; false (logged) ends the handler.
    bool CheckShooter(VokSimController* shooter, std::int32_t item, const char* kind, const char* inactive,
                      bool& reported, bool fire);
    // The listed soldiers, in list order (the alerts walk only them).
    KQArray<VokSimController*> mSoldiers{16};
    // Every shot handler writes its "couldn't fire" line once a run.
    bool mFireReported[4] = {};
    KQArray<GeneralExplosion> mGeneralExplosions{4};
    bool mChickenMode = false;
    bool mPaperMode = false;
    bool mMegaNogginMode = false;
    bool mHeliumMode = false;
    bool mSlowMotionMode = false;
    static void RegisterCheatHandlers(VokSimulationMgr* self);
    static void UnregisterCheatHandlers(VokSimulationMgr* self);
    void ToggleHostMode(KQGameMessage* msg, bool& mode, void (VokSimulationMgr::*set)(bool), std::int32_t text,
                        const char* who);
    void EndMissionAt(bool win);
    float mSpottingDistance = 100.0f;
    bool mSpottingScale = false;

    // --- Avatars, observers and view switches
    static void RegisterAvatarHandlers(VokSimulationMgr* self);
    static void UnregisterAvatarHandlers(VokSimulationMgr* self);
    void RequestAvatar(KQGameMessage* msg);
    void AssignAvatar(KQGameMessage* msg);
    void ConfirmLocalAvatar(KQGameMessage* msg);
    void FollowTeamMember(KQGameMessage* msg, bool forward);
    void FollowTeamLeader(KQGameMessage* msg, bool forward);
    void ObserveSpawnZone(KQGameMessage* msg, bool next);
    bool FindTeamMember(std::uint32_t& id, bool aiOnly, std::uint32_t controller, bool forward) const;
    bool FindObservee(std::uint32_t& id, bool sameCompany, std::uint32_t controller, bool forward) const;
    bool IsSwitchCandidate(std::uint32_t company, std::uint32_t platoon, std::uint32_t team, std::uint32_t member,
                           bool aiOnly, std::uint32_t& id) const;
    SimRulesRoster mRulesRoster;
    ISimSquadRoster* mRoster = &mRulesRoster;

    std::int32_t ViewCameraMode(std::uint32_t view, bool requested) const;
    // --- The saved game's part
    struct SavedState;
    static void RegisterStateHandlers(VokSimulationMgr* self);
    static void UnregisterStateHandlers(VokSimulationMgr* self);
    bool ReadState(std::istream& in, SavedState& saved) const;
    void ReportMemory();
    SavedState* mSaved = nullptr;
    std::uint32_t mSceneMemoryUsage = 0;

    // --- Mission loading
    // The master sends the load steps and runs them here at once.
    void CreateMissionObjects(const MissionFile& mission);
    void StartInitialEffects(const MissionFile& mission);
    bool mCharacterGlobLoaded = false;
    KQString mCharacterGlobPath;
    KQArray<KQString> mGlobModels{8};
    VehiclePathList* mVehiclePaths = nullptr;
    SimForceCreation* mForceCreation = nullptr;
    SimCollisionGrid mCollisionGrid;
    KQArray<KQVector3> mDemoPoints{8};
    KQArray<KQVector3> mLazePoints{8};
    SimScenePlacementWorld mScenePlacement;
    ISimPlacementWorld* mPlacementWorld = &mScenePlacement;
    std::uint8_t mUnassignedPlayers[kMaxUnassignedPlayers] = {};
    std::uint32_t mNumUnassignedPlayers = 0;
    SimMapLoadSteps mGameMapSteps;
    ISimMapLoadSteps* mMapSteps = &mGameMapSteps;
    std::uint32_t mMapTextureCount = 0;
    SimShellCasings mShellCasings;
    SimFakeProjectiles mFakeProjectiles;
    // The cameras' leaders and the scene's rays they keep out of walls with.
    SimCameraSoldier mCameraSoldiers[kMaxSplitScreenViews];
    SimCameraSceneRays mCameraRays;
    SimCameraAimWorld mCameraAim;
    KQArray<TrainCar*> mTrainCars{4};
};
