// The camera on a loaded map: its room and place, and its capsule phantom in the map's physics
// world, placed when a map has loaded and taken out again by the next map or the camera's end.
#include "platform/physics/PhysPhantom.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"
#include "simulation/camera/SimCamera.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"
#include "world/physics/SimScenePhysics.h"

bool SimCamera::OnMapLoaded(const SimScene* scene) {
    mScene = scene;
    mCameraRoom = nullptr;
    if (!scene) return false;
    const KQSimRoom* room = scene->FindRoomAt(mPosition);
    if (!room) room = scene->GetOutdoorRoom();
    if (room) {
        mCameraRoom = room;
        IVokDisplayMgr::Get()->SetViewRoom(mViewNumber, room->GetSceneRoom());
        mPosition = room->GetBoundingBox().GetCenter();
    }
    SimScenePhysics* physics = scene->GetPhysics();
    PlacePhantom(physics ? physics->GetHavokWorld() : nullptr);
    return room != nullptr;
}

void SimCamera::PlacePhantom(plat::phys::World* world) {
    if (mPhantom) {
        if (plat::phys::World* old = mPhantom->GetWorld()) old->RemovePhantom(mPhantom);
        mPhantom->RemoveReference();
        mPhantom = nullptr;
    }
    if (!world) return;
    const float a[3] = {0.0f, 0.0f, 0.0f};
    const float b[3] = {0.75f, 0.0f, 0.0f};
    auto* shape = new plat::phys::CapsuleShape(a, b, 0.2f);
    plat::phys::PhantomDesc desc;
    desc.shape = shape;
    desc.position[0] = mPosition.x;
    desc.position[1] = mPosition.y;
    desc.position[2] = mPosition.z;
    mPhantom = new plat::phys::Phantom(desc);
    shape->RemoveReference();  // the phantom holds it
    mPhantom->SetOwner(this);
    world->AddPhantom(mPhantom);
}
