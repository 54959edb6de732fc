// VokSimulationMgr: the simulation manager: owns the list of simulated objects, their name
// table, the split-screen cameras, the game-object, awareness and barrage managers, and steps
// the world once a frame (physics in fixed steps, then every object, removals, awareness).
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "frame/manager/KQManager.h"
#include "frame/system/KQPlayerID.h"
#include "sim/IVokSimulationMgr.h"
#include "simulation/SimPhysicsStepper.h"
#include "simulation/controller/VokSimController.h"

class AwarenessMgr;
class BarrageManager;
class ExplosionData;
class IInventoryItem;
class KQGameMessage;
class KQSimRoom;
class MissionFile;
class VehiclePathList;
class SimCamera;
class VokObjectMgr;

inline constexpr std::uint16_t kClassID_VokSimulationMgr = 148;

class VokSimulationMgr : public IVokSimulationMgr, public KQManager {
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
    IVokSimController* GetControllerListHead() override { return &mHead; }
    IVokSimController* GetControllerListEnd() override { return &mTail; }
    IVokSimController* FindControllerInterfaceByName(const char* name) override;
    void DumpMemoryStats() override;
    void SetPlayerRunSpeed(float factor) override { mRunSpeedMultiplier = factor; }
    float GetPlayerRunSpeed() const { return mRunSpeedMultiplier; }

    // The controller of that name (the first one listed under it); null when none.
    virtual VokSimController* FindControllerByName(const char* name) const;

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
    // kMsgID_DeactivateObserverMode: the view's player takes the camera's target again.
    void HandleDeactivateObserverMode(KQGameMessage* msg);

    // --- Queries and small handlers (simulation/queries/)
    // Soldiers spot others within this distance (strictly between 20 and 200 m); with the
    // scale flag, 1.3 times as far.
    float GetSpottingDistance() const;
    void SetSpottingDistance(float metres) { mSpottingDistance = metres; }
    void SetSpottingScale(bool on) { mSpottingScale = on; }
    KQVector3 GetViewPosition(std::uint32_t view) const;
    bool IsViewFirstPerson(std::uint32_t view) const;
    // Whether a player may watch others: a player who started as an observer always, others
    // unless the lobby is a team game; false (logged) for a player the network does not list.
    bool CanObserveAnyone(std::uint8_t player) const;
    // A sphere swept from start to end; true on a hit, with the hit point and the object hit
    // (null for the static world). Bodies of ignore and contacts whose shape key AND mask is
    // not 0 are passed over.
    bool SphereCast(const KQVector3& start, const KQVector3& end, KQVector3& hitPosition, float radius,
                    const VokSimController* ignore, VokSimController** hitController, std::uint32_t shapeKeyMask) const;
    // The mission's support projectile dropped onto the point from above; its object id, or
    // 0xFFFF when the mission names none.
    std::uint32_t DropSupportProjectile(std::uint32_t owner, const KQVector3& target);
    VokSimController* GetPlayerHuman(std::uint32_t view) const;
    VokSimController* GetObservedHumanObject(std::uint32_t view) const;
    IVokSimController* GetObservedHuman(std::uint32_t view) const;
    void SetViewModeLock(bool on);
    bool GetViewModeLock() const { return mViewModeLock; }
    void SetPaperMode(bool on) { mPaperMode = on; }
    void SetMegaNogginMode(bool on) { mMegaNogginMode = on; }
    // Every cheat off and the game clock's time scale back to 1.
    void ResetCheatModes();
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
    // The soldiers of other teams near the shot's path hear a near miss.
    void AlertHumansNearShot(VokSimController* shooter, const KQVector3& source, const KQVector3& direction,
                             float length);
    static KQVector3 DeflectPenetratingShot(const KQVector3& direction, float energyBefore, float energyAfter);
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
    void DetonateExplosion(const ExplosionData* record, const KQVector3& position, std::uint16_t roomID);
    // Queues the general explosion that the text "(index) (delay)" names; false when refused.
    bool CreateGeneralExplosion(const char* text, KQSimRoom* room, const KQVector3& position);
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
    // The first active demolition point within the distance of the soldier; 255 when none.
    std::uint8_t FindNearbyDemoPoint(const VokSimController* soldier, float distance) const;
    // The mission's demolition points (positions; inactive ones are skipped).
    void SetDemoPoints(const KQVector3* points, std::uint32_t count);
    std::uint32_t GetDemoPointCount() const { return mDemoPoints.Size(); }
    bool IsDemoPointActive(std::uint32_t index) const;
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
    void UpdateControllers();
    void ApplyDeferredRemovals();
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
    std::uint16_t mAwareControllerCount = 0;
    bool mAvatarMessages = true;
    BarrageManager* mBarrageManager = nullptr;
    SimPhysicsStepper mStepper;
    std::uint32_t mExplosionCount = 0;
    float mRunSpeedMultiplier = 1.0f;
    bool mViewModeLock = false;
    Counts mCounts;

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
    struct DemoPoint {
        KQVector3 mPosition;
        bool mActive = true;
    };
    KQArray<DemoPoint> mDemoPoints{4};
    bool mChickenMode = false;
    bool mPaperMode = false;
    bool mMegaNogginMode = false;
    bool mCheatFlags[2] = {};
    float mSpottingDistance = 100.0f;
    bool mSpottingScale = false;

    // --- Mission loading
    // The master sends the load steps and runs them here at once.
    void CreateMissionObjects(const MissionFile& mission);
    void StartInitialEffects(const MissionFile& mission);
    bool mCharacterGlobLoaded = false;
    KQString mCharacterGlobPath;
    KQArray<KQString> mGlobModels{8};
    VehiclePathList* mVehiclePaths = nullptr;
};
