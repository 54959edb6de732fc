// KQSimRoom: one room of the collision scene: its 16-bit id, its index in the scene, the
// renderer's room it stands for, its name, its box, the simulated objects registered in it,
// the mission mark and the last explosion it took. Room 0 is the outdoors.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQBoundbox.h"
#include "core/text/KQString.h"

class IVokSimController;
class Room;

class KQSimRoom {
public:
    // The id is the next value of the room-id counter; the name is the renderer room's.
    KQSimRoom(const KQString& name, Room* sceneRoom) : mID(sNextID++), mName(name), mSceneRoom(sceneRoom) {}
    KQSimRoom(std::uint16_t id, const KQString& name, Room* sceneRoom) : mID(id), mName(name), mSceneRoom(sceneRoom) {}

    // The map loader starts every map's rooms from id 0.
    static void ResetIDCounter() { sNextID = 0; }

    std::uint16_t GetID() const { return mID; }
    // The index in the scene's rooms, set when the scene adds the room.
    std::int32_t GetIndex() const { return mIndex; }
    void SetIndex(std::int32_t index) { mIndex = index; }
    const KQString& GetName() const { return mName; }
    Room* GetSceneRoom() const { return mSceneRoom; }
    void SetSceneRoom(Room* room) { mSceneRoom = room; }
    const KQBoundbox& GetBoundingBox() const { return mBounds; }
    KQBoundbox& GetBoundingBox() { return mBounds; }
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
    static inline std::uint16_t sNextID = 0;

    std::uint16_t mID;
    std::int32_t mIndex = -1;
    KQString mName;
    Room* mSceneRoom;
    KQBoundbox mBounds;
    bool mMissionFlag = false;
    std::int32_t mExplosionSerial = -1;
    KQArray<IVokSimController*> mControllers{8};
};
