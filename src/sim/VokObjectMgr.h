// VokObjectMgr: the game-object manager: every networked game object by id, its creation and deletion by
// message, its state broadcast to its update set, and the routing of per-object messages. Main thread only.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/containers/KQMemoryPool.h"
#include "frame/manager/KQManager.h"
#include "frame/messages/KQGameMessageQueue.h"
#include "frame/system/KQSystemID.h"
#include "sim/IVokObjectMgr.h"

class KQGameMessage;
class KQGameObject;
class KQGameObjectState;

inline constexpr std::uint16_t kClassID_VokObjectMgr = 164;

class VokObjectMgr : public IVokObjectMgr, public KQManager {
public:
    // Ids above this, from a message, a stream or a handler registration, are refused
    // before any table grows.
    static constexpr std::uint32_t kMaxGameObjectID = 65535;
    static constexpr std::int32_t kIDState_InUse = 2;

    // The existing manager, or a new one installed behind IVokObjectMgr::Get.
    static VokObjectMgr* Create();
    static VokObjectMgr* Get() { return IVokObjectMgr::InstalledAs<VokObjectMgr>(); }
    ~VokObjectMgr() override;

    // --- IVokObjectMgr
    // The manager's initialisation, then an empty registry and handler table sized for
    // every message id of the bus.
    std::int32_t Initialize() override;
    VokObjectMgr* GetManager() override { return this; }
    KQGameObject* GetGameObject(std::uint32_t id) const override;
    // 0, with a line, for an id without an object.
    std::uint16_t GetGameObjectClassID(std::uint32_t id) const override;
    // What the simulated object of the id is and, for a soldier, whose and how it fares.
    bool GetSoldierFacts(std::int32_t id, VokSoldierFacts& facts) const override;
    // The world position of the soldier or vehicle of the id.
    bool GetObjectPosition(std::int32_t id, KQVector3& position) const override;
    // A soldier's damage that killed him, a vehicle's that destroyed it: the company takes the
    // member or vehicle out of play.
    bool IsDamageSignificant(std::int32_t id, std::uint32_t flags) const override;
    bool AreUpdatesActive() const override { return mUpdatesActive; }
    bool RegisterGameObjectMessageHandler(std::uint16_t msgID, std::uint32_t gameObjectID,
                                          IKQGameObjectMessageHandler* handler, bool owning) override;
    void UnregisterGameObjectMessageHandler(std::uint16_t msgID, std::uint32_t gameObjectID) override;

    // --- Message processors
    // kMsgID_DeleteGameObject, kMsgID_SetGameObjectOwner, kMsgID_ActivateUpdates,
    // kMsgID_MasterSyncObjects and kMsgID_DeleteGameObjectNow.
    void ProcessMessage(KQGameMessage* msg);
    void HandleCreateGameObject(KQGameMessage* msg);
    // A message whose payload 0 is a game-object id, to the handler that object registered
    // for the message id. An update of the object's replicated state is taken only while
    // updates are active and only from the object's owner or the simulation's master.
    void HandleGameObjectMessage(KQGameMessage* msg);
    // kMsgID_LocalControlAvatar to every object.
    void HandleLocalControlAvatar(KQGameMessage* msg);
    void HandleAddLogicalSystem(KQGameMessage* msg);
    void HandleRemoveLogicalSystem(KQGameMessage* msg);
    // The fire-team membership messages, applied to soldiers that take part in a force.
    void HandleSwapTeamMembers(KQGameMessage* msg);
    void HandleHumanChangeTeams(KQGameMessage* msg);
    void HandleHumanChangeFireTeamMemberIndex(KQGameMessage* msg);
    void HandleHumanChangeTeamWithinCompany(KQGameMessage* msg);

    // --- KQManager
    // Carries out queued deletions, then broadcasts changed and due states.
    void Update() override;
    // Updates off, every record released.
    void Reset() override;
    // Reset, and every per-object handler removed.
    void Shutdown() override;
    std::int32_t RegisterMessageHandlers() override;
    // Empties the registry when the game goes from the Action phase to the Shell phase.
    void OnGameStateChanged(KQGameMessage* msg) override;
    const char* GetName() const override { return "Object Manager"; }
    std::uint16_t GetClassID() const override { return kClassID_VokObjectMgr; }

    // --- Stream form: u32 highest id, u32 count of objects, then per object in increasing
    // id order its u32 id, u16 class id and the object's own stream form. A read that
    // cannot be carried out logs its reason and throws KQFileException; the objects read
    // before it stay.
    void Write(std::ostream& out) const override;
    void Read(std::istream& in) override;
    // Reads the stream form into scratch objects of the same classes, outside the registry,
    // and lets each go once read: true when every one reads whole, as Read would read them
    // into an empty registry, and the stream ends with the last. Nothing the registry holds
    // changes.
    bool CheckStream(std::istream& in) const;

    // --- Registry
    // The lowest free id, now marked in use (master only).
    std::uint32_t GetNextGameObjectID();
    // Makes an object of the class under the id and binds it (id, owner, handlers); null,
    // with the id left free, when the class cannot be made into a game object or the id is
    // out of range.
    KQGameObject* CreateGameObject(std::uint16_t classID, std::uint32_t id, std::uint8_t owner);
    // True for an id with a live object not yet marked for deletion.
    bool IsDeletable(std::uint32_t id) const;
    void ClearGameObjectMessageHandlers();
    std::uint32_t CountGameObjects() const;
    std::uint32_t GetMaxGameObjectID() const { return mMaxGameObjectID; }
    bool IsIDInUse(std::uint32_t id) const { return id < mIDInUse.Size() && mIDInUse[id] != 0; }
    bool IsMarkedForDeletion(std::uint32_t id) const;
    // The update set of the object: bit n for system n; empty for an id without an object.
    KQSystemIDSet GetPendingSystems(std::uint32_t id) const;
    // The copy of the state last broadcast; null while the object is not updated.
    const KQGameObjectState* GetSnapshot(std::uint32_t id) const;
    // Every record's update set and snapshot are made anew, and broadcast is on or off.
    void ActivateUpdates(bool on);

private:
    struct GameObjectRec {
        bool mIsUpdated = false;
        bool mIsValid = false;
        bool mIsMarkedForDeletion = false;
        std::int32_t mIDState = 0;
        KQGameObject* mGameObject = nullptr;
        KQGameObjectState* mSnapshot = nullptr;
        KQSystemIDSet mPendingSystems = kSystemIDSet_Empty;
        std::uint8_t mSavedOwner = 255;
        // The latest state update that arrived while updates were off; applied when they
        // come on (the host's full synchronisation reaches a console before its updates do).
        KQGameMessage* mHeldUpdate = nullptr;
    };
    struct HandlerRec {
        IKQGameObjectMessageHandler* mHandler = nullptr;
        bool mOwnsHandler = false;
    };
    using HandlerArray = KQArray<HandlerRec*>;

    VokObjectMgr();

    GameObjectRec* GetRec(std::uint32_t id) const {
        return id < mObjectArray.Size() ? mObjectArray.Get(id) : nullptr;
    }
    // The record of an id, its object's references dropped, back in its pool.
    void ReleaseGameObjectRec(std::uint32_t id);
    void FreeRec(std::uint32_t id, GameObjectRec* rec);
    void ReleaseAllGameObjects();
    void ShutdownObjects();
    // Grows the id tables to hold the id.
    bool GrowTo(std::uint32_t id);
    void ResetPendingSystems(GameObjectRec& rec) const;
    void AddPendingSystem(GameObjectRec& rec, KQSystemIDValue system, bool add);
    void AddPendingSystemToAll(KQSystemIDValue system, bool add);
    void SetUpdated(GameObjectRec& rec, bool on);
    void TakeOverAllObjects(std::uint8_t owner);
    void RestoreAllOwners();
    void SetGameObjectOwner(std::uint32_t id, std::uint8_t owner);
    void SyncObjects();
    // The object's update message when one is due or its state changed; null otherwise.
    KQGameMessage* BuildUpdateMessage(std::uint32_t id, GameObjectRec& rec, bool changeDriven);
    void ReleaseHandler(HandlerRec* rec);
    void AssertRegisteredHandlers(std::uint32_t id);
    bool InActionPhase() const;

    KQArray<GameObjectRec*> mObjectArray{96};
    KQArray<std::uint8_t> mIDInUse{96};
    // Per message id: null, or the handlers by game-object id.
    KQArray<HandlerArray*> mHandlerTable{16};
    KQArray<std::uint8_t> mBusRegistered{16};
    // The message ids that have a handler array, in increasing order: a released object's
    // check visits these, not every message id.
    KQArray<std::uint16_t> mHandlerIDs{16};
    KQGameMessageQueue mDeleteQueue;
    bool mUpdatesActive = false;
    std::uint32_t mMaxGameObjectID = 0;
    // The game state word the last kMsgID_GameStateChanged named.
    std::uint32_t mGameState = 0;
    KQMemoryPool<GameObjectRec> mRecPool;
    KQMemoryPool<HandlerRec> mHandlerPool;
};
