// IVokObjectMgr: the game-object manager: the registry of networked game objects by id, as the rest of the game
// reaches it. Get answers null until VokObjectMgr::Create has made it.
#pragma once

#include <cstdint>

#include "core/containers/KQMap.h"
#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"
#include "sim/objects/IKQGameObjectMessageHandler.h"

class ISimHuman;
class ISimVehicle;
class IVokSimController;
class KQGameObject;
class KQManager;
class KQVector3;

// What the rules ask of one game object of the mission: what it is and, for a soldier,
// whose it is and how it fares. Placement in the force is the rules' own book.
struct VokSoldierFacts {
    bool mIsSoldier = false;
    bool mIsVehicle = false;
    // A soldier no player controls (an AI soldier).
    bool mAIControlled = true;
    // The player whose soldier it is; 255 for an AI soldier.
    std::uint8_t mPlayer = 255;
    bool mDead = false;
    // Lives the soldier has used, and respawns it has taken.
    std::int32_t mLivesUsed = 0;
    std::int32_t mRespawnsUsed = 0;
    // False when the soldier reports it may not come back.
    bool mMayRespawn = true;
    // Held by the captive or hostage behaviours.
    bool mCaptive = false;
    KQString mName;
};

class IVokObjectMgr : public KQServiceSlot<IVokObjectMgr> {
public:
    virtual ~IVokObjectMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;
    // The object registered under the id; null for a free id.
    virtual KQGameObject* GetGameObject(std::uint32_t id) const {
        (void)id;
        return nullptr;
    }
    // The class id of that object; 0 when there is none.
    virtual std::uint16_t GetGameObjectClassID(std::uint32_t id) const {
        (void)id;
        return 0;
    }
    // True while object states are broadcast.
    virtual bool AreUpdatesActive() const { return false; }
    // The object of the id as a simulated object, a soldier or a vehicle; null for a free id
    // or an object of another kind (the ids come with messages: no assertion).
    IVokSimController* GetVokSimController(std::uint32_t id) const;
    ISimHuman* GetSimHuman(std::uint32_t id) const;
    ISimVehicle* GetSimVehicle(std::uint32_t id) const;
    // The field of view (radians) of the soldier's current state; 0 when the id is no
    // soldier.
    float GetFieldOfView(std::uint32_t id) const;
    // The world position of the game object with that id; false when there is none.
    virtual bool GetObjectPosition(std::int32_t id, KQVector3& position) const {
        (void)id;
        (void)position;
        return false;
    }
    // The game object made for the mission setup entry with that editor id; -1 while
    // there is none (before the mission's objects exist, or for an entry never placed).
    virtual std::int32_t FindObjectOfSetupEntry(std::int32_t editorID) const {
        (void)editorID;
        return -1;
    }
    // Fills facts for the object with that id; false when there is none.
    virtual bool GetSoldierFacts(std::int32_t id, VokSoldierFacts& facts) const {
        (void)id;
        (void)facts;
        return false;
    }
    // Whether the damage flags a soldier or vehicle reported change what it can do.
    virtual bool IsDamageSignificant(std::int32_t id, std::uint32_t flags) const {
        (void)id;
        (void)flags;
        return false;
    }
    // Stores the handler of one message for one game object; false, with the handler
    // deleted when it was handed over (owning), when the manager keeps no handler table.
    virtual bool RegisterGameObjectMessageHandler(std::uint16_t msgID, std::uint32_t gameObjectID,
                                                  IKQGameObjectMessageHandler* handler, bool owning) {
        (void)msgID;
        (void)gameObjectID;
        if (handler && owning) handler->Delete();
        return false;
    }
    // Removes the handler of the pair, deleting it when it was handed over.
    virtual void UnregisterGameObjectMessageHandler(std::uint16_t msgID, std::uint32_t gameObjectID) {
        (void)msgID;
        (void)gameObjectID;
    }
};

// A registry of the objects a test or tool files by id, and nothing else.
class VokObjectMgrStandIn : public IVokObjectMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    KQGameObject* GetGameObject(std::uint32_t id) const override {
        KQGameObject* object = nullptr;
        return mObjects.Lookup(id, object) ? object : nullptr;
    }
    void File(std::uint32_t id, KQGameObject* object) { mObjects.Insert(id, object); }

private:
    KQMap<std::uint32_t, KQGameObject*> mObjects;
};
