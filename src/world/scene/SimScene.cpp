#include "world/scene/SimScene.h"

#include "world/physics/SimScenePhysics.h"
#include "world/scene/KQSimRoom.h"

SimScene* SimScene::Create() {
    return Fill<SimScene>([] { return new SimScene(); });
}

void SimScene::Delete() {
    delete Set(nullptr);
}

SimScene* SimScene::Install(SimScene* scene) { return Set(scene); }

SimScene::SimScene() { GetOrAddRoom(0, KQString("outdoors"), nullptr); }

SimScene::~SimScene() {
    delete mPhysics;
    for (KQSimRoom* room : mRooms) delete room;
    Vacate(this);
}

void SimScene::Step(float seconds) {
    ++mStepCount;
    if (mPhysics) mPhysics->Step(seconds);
}

void SimScene::SetPhysics(SimScenePhysics* physics) {
    if (physics == mPhysics) return;
    delete mPhysics;
    mPhysics = physics;
}

bool SimScene::FindHeight(const KQVector3&, float*, bool) const { return false; }

bool SimScene::CastRay(const KQVector3&, const KQVector3&, float, SimRayHit*, const IVokSimController*, std::uint32_t,
                       bool) const {
    return false;
}

KQSimRoom* SimScene::FindRoomAt(const KQVector3&) const { return GetRoom(0); }

KQSimRoom* SimScene::GetOrAddRoom(std::uint16_t id, const KQString& name, Room* sceneRoom) {
    if (KQSimRoom* room = FindRoomByID(id)) return room;
    KQSimRoom* room = new KQSimRoom(id, name, sceneRoom);
    mRooms.Add(room);
    return room;
}

KQSimRoom* SimScene::FindRoomByID(std::uint16_t id) const {
    for (KQSimRoom* room : mRooms)
        if (room->GetID() == id) return room;
    return nullptr;
}

KQSimRoom* SimScene::FindRoomByName(const KQString& name) const {
    for (KQSimRoom* room : mRooms)
        if (room->GetName() == name) return room;
    return nullptr;
}
