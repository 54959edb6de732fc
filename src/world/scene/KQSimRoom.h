// KQSimRoom: one room of the collision scene: its 16-bit id, its name, the portal-scene room
// it stands for, the simulated objects registered in it and the last explosion it took.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQBoundbox.h"
#include "core/text/KQString.h"

class IVokSimController;
class Room;

class KQSimRoom {
public:
    KQSimRoom(std::uint16_t id, const KQString& name, Room* sceneRoom) : mID(id), mName(name), mSceneRoom(sceneRoom) {}

    std::uint16_t GetID() const { return mID; }
    const KQString& GetName() const { return mName; }
    Room* GetSceneRoom() const { return mSceneRoom; }
    void SetSceneRoom(Room* room) { mSceneRoom = room; }
    const KQBoundbox& GetBoundingBox() const { return mBounds; }
    void SetBoundingBox(const KQBoundbox& box) { mBounds = box; }
    bool IsMissionRoom() const { return mMissionFlag; }
    void SetMissionRoom(bool on) { mMissionFlag = on; }
    std::int32_t GetExplosionSerial() const { return mExplosionSerial; }
    void SetExplosionSerial(std::int32_t serial) { mExplosionSerial = serial; }

    // The objects registered in the room; an object is listed once.
    void AddController(IVokSimController* controller) {
        if (controller && mControllers.Find(controller) < 0) mControllers.Add(controller);
    }
    void RemoveController(IVokSimController* controller) {
        const std::int32_t at = mControllers.Find(controller);
        if (at >= 0) mControllers.RemoveAt(static_cast<std::uint32_t>(at));
    }
    std::uint32_t GetNumControllers() const { return mControllers.Size(); }
    IVokSimController* GetController(std::uint32_t index) const { return mControllers.Get(index); }

private:
    std::uint16_t mID;
    KQString mName;
    Room* mSceneRoom;
    KQBoundbox mBounds;
    bool mMissionFlag = false;
    std::int32_t mExplosionSerial = -1;
    KQArray<IVokSimController*> mControllers{8};
};
