// SimScene: the collision scene singleton of a mission: its rooms (room 0 is the outdoors),
// the world's bounding box, the physics step and the ray cast against the level. Until the
// map's collision geometry is read into it, it has its rooms alone and rays hit nothing; the
// physics step steps its physics world once one is given.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"
#include "world/ISimScene.h"

class IVokSimController;
class KQSimRoom;
class Room;
class SimScenePhysics;

// What a ray hit.
struct SimRayHit {
    KQVector3 mNormal{0.0f, 0.0f, 1.0f};
    KQVector3 mPoint{0.0f, 0.0f, 0.0f};
    float mDistance = 0.0f;
    std::int32_t mSurface = -1;
    KQSimRoom* mRoom = nullptr;
    IVokSimController* mObject = nullptr;
    std::uint32_t mLocation = 0;
};

class SimScene : public KQServiceSlot<SimScene>, public ISimScene {
public:
    // Makes the singleton (with its outdoor room 0) when there is none; answers it.
    static SimScene* Create();
    // Deletes the singleton, when there is one.
    static void Delete();
    // Installs a scene made elsewhere (the tests' own); the previous one is answered, not deleted.
    static SimScene* Install(SimScene* scene);

    SimScene();
    ~SimScene() override;
    SimScene(const SimScene&) = delete;
    SimScene& operator=(const SimScene&) = delete;

    // One physics step of that many seconds.
    virtual void Step(float seconds);
    std::uint32_t GetStepCount() const { return mStepCount; }
    // The physics world of the static scene, owned from here on (null: none).
    void SetPhysics(SimScenePhysics* physics);
    SimScenePhysics* GetPhysics() const { return mPhysics; }

    // No ground is known before the map's collision geometry is read.
    bool FindHeight(const KQVector3& point, float* height, bool includeExtraGround) const override;

    // A ray from start along the unit direction, length metres long; ignore is skipped,
    // mask is the collision filter word. True on a hit, with the hit in out.
    virtual bool CastRay(const KQVector3& start, const KQVector3& direction, float length, SimRayHit* out,
                         const IVokSimController* ignore, std::uint32_t mask, bool wantObjects) const;
    // The room that holds the point (the outdoors when no other does).
    virtual KQSimRoom* FindRoomAt(const KQVector3& point) const;

    // The room of that id, made and added when there is none yet.
    KQSimRoom* GetOrAddRoom(std::uint16_t id, const KQString& name, Room* sceneRoom);
    std::uint32_t GetNumRooms() const { return mRooms.Size(); }
    KQSimRoom* GetRoom(std::uint32_t index) const { return index < mRooms.Size() ? mRooms.Get(index) : nullptr; }
    KQSimRoom* FindRoomByID(std::uint16_t id) const;
    KQSimRoom* FindRoomByName(const KQString& name) const;

    const KQBoundbox& GetWorldBounds() const { return mWorldBounds; }
    void SetWorldBounds(const KQBoundbox& box) { mWorldBounds = box; }

private:
    KQArray<KQSimRoom*> mRooms{8};
    KQBoundbox mWorldBounds;
    std::uint32_t mStepCount = 0;
    SimScenePhysics* mPhysics = nullptr;
};
