// The vehicle's animated doors: made from the model's "driver1", "driver2", … and
// "passenger1", … nodes with the closed and open rotations their names carry, each with a
// keyframed body that follows its node; opened and closed over one second.
#include <cstdio>
#include <cstring>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQMatrix33.h"
#include "frame/clock/KQClockMgr.h"
#include "objects/vehicles/SimVehicle.h"
#include "objects/vehicles/VehicleDoor.h"
#include "objects/vehicles/VehicleDoorName.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"
#include "scene/node/KQNode.h"
#include "world/physics/DynamicObjectShape.h"
#include "world/scene/SimScene.h"

namespace {

// Doors begin as numbered nodes: CreateDoors walks each side's numbers, makes a VehicleDoor for a
// model node and gives it a body over the node's box. MoveDoor only records a target and lists the
// door in mDoorAnimations; UpdateDoors then turns the node frame by frame and unlists the door
// when it arrives. UpdateDoorBodies copies the nodes' world poses to the bodies, so it has to
// follow UpdateDoors for a body to match this frame's rotation. The two side arrays own the doors,
// while mDoorAnimations only borrows their pointers.
constexpr float kDoorMass = 1.0f;
constexpr float kDoorDamping = 0.2f;
constexpr float kDoorFriction = 0.8f;
constexpr float kDoorRestitution = 0.05f;
constexpr std::uint32_t kDoorFilter = 4096;

// The first node of the subtree, depth first, whose name holds the text not followed by
// another digit ("driver1" is not "driver10").
KQNode* FindNumberedNode(KQNode* node, const char* text) {
    // A rejected match does not end the search of a name: in "driver10_driver1" the first
    // "driver1" is followed by 0, the second by the terminator, so the node is taken. The node
    // passed in is not tested itself, only what lies below it.
    const std::size_t length = std::strlen(text);
    for (std::uint32_t i = 0; i < node->GetNumberOfChildren(); ++i) {
        IKQNode* child = node->GetChild(i);
        KQNode* childNode = child ? child->GetNode() : nullptr;
        if (!childNode) continue;
        const char* name = childNode->GetName().CStr();
        for (const char* at = std::strstr(name, text); at; at = std::strstr(at + 1, text)) {
            const char next = at[length];
            if (next < '0' || next > '9') return childNode;
        }
        if (KQNode* found = FindNumberedNode(childNode, text)) return found;
    }
    return nullptr;
}

// Writes the rotation as x, y, z, w. The world transform is read as it stands, so the root must
// have been updated beforehand.
void WorldPose(const KQNode* node, float position[3], float rotation[4]) {
    const KQTransform& world = node->GetWorldTransform();
    const KQVector3& p = world.GetPosition();
    position[0] = p.x;
    position[1] = p.y;
    position[2] = p.z;
    KQQuat q;
    q.FromMatrix(world.GetRotation());
    rotation[0] = q.x;
    rotation[1] = q.y;
    rotation[2] = q.z;
    rotation[3] = q.w;
}

// The door's keyframed body over the box of its node, at the node's world pose; null
// without a physics world.
plat::phys::RigidBody* CreateDoorBody(KQNode* node, ISimBodyOwner* owner, plat::phys::World*& inWorld) {
    inWorld = nullptr;
    SimScene* scene = SimScene::Get();
    SimScenePhysics* physics = scene ? scene->GetPhysics() : nullptr;
    plat::phys::World* world = physics ? physics->GetHavokWorld() : nullptr;
    if (!world) return nullptr;
    KQBoundbox box;
    node->GetBoundingBox(box, false, false);
    KQVector3 half = (box.GetMax() - box.GetMin()) * 0.5f;
    // One flat or empty axis replaces all three: half extents of (0.5, 0, 0.4) become a cube of
    // 0.05 each way. Written as !(x > 0) so that a NaN extent falls back too.
    if (!(half.x > 0.0f) || !(half.y > 0.0f) || !(half.z > 0.0f)) half = KQVector3(0.05f, 0.05f, 0.05f);
    const KQVector3 centre = (box.GetMax() + box.GetMin()) * 0.5f;
    // The box is shifted to its centre inside the shape, which leaves the body's origin on the
    // node's origin; that is why the node's pose can be given to the body unchanged.
    const float offset[3] = {centre.x, centre.y, centre.z};
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    auto* boxShape = new plat::phys::BoxShape(half.x, half.y, half.z);
    auto* placed = new plat::phys::TransformShape(boxShape, offset, identity);
    // Each shape gives up its creation reference only after the next holder has been built from
    // it.
    boxShape->RemoveReference();
    plat::phys::Shape* shapes[] = {placed};
    auto* shape = new DynamicObjectShape(shapes, 1);
    placed->RemoveReference();
    plat::phys::BodyDesc desc;
    desc.shape = shape;
    desc.motion = plat::phys::kMotion_Keyframed;
    desc.mass = kDoorMass;
    desc.linearDamping = kDoorDamping;
    desc.angularDamping = kDoorDamping;
    desc.friction = kDoorFriction;
    desc.restitution = kDoorRestitution;
    desc.filterWord = kDoorFilter;
    WorldPose(node, desc.position, desc.rotation);
    auto* body = new plat::phys::RigidBody(desc);
    shape->RemoveReference();
    KQASSERT_TEXT(body, "doorBody");
    body->SetFilterWord(kDoorFilter);
    body->SetOwner(owner);
    body->SetNumber(0);
    // Reported only when the world took the body, so DestroySideDoors does not try to remove one
    // that was never added.
    if (world->AddBody(body)) inWorld = world;
    return body;
}

void CreateSideDoors(KQNode* root, const char* prefix, ISimBodyOwner* owner, KQArray<VehicleDoor*>& doors) {
    // Numbering starts at 1 and ends at the first gap: with driver1, driver2 and driver4 there are
    // two doors.
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%d", prefix, n);
        KQNode* node = FindNumberedNode(root, name);
        if (!node) break;
        // A skipped node still uses up its number, so an index need not be the number less one: if
        // driver1 is no model node, driver2 lands at index 0.
        if (!node->IsModelNode()) continue;
        auto* door = new VehicleDoor();
        door->mNode = node;
        VehicleDoorRotations rotations;
        const KQString& text = node->GetName();
        ReadDoorRotations(text.CStr(), text.Length(), rotations);
        door->mClosedRotation = rotations.closed;
        door->mOpenRotation = rotations.open;
        door->mBody = CreateDoorBody(node, owner, door->mBodyWorld);
        doors.Add(door);
    }
}

void DestroySideDoors(KQArray<VehicleDoor*>& doors) {
    for (VehicleDoor* door : doors) {
        if (door->mBody) {
            // The body leaves its world before it is deleted, or the world would keep a dangling
            // pointer.
            if (door->mBodyWorld && door->mBody->IsInWorld()) door->mBodyWorld->RemoveBody(door->mBody);
            delete door->mBody;
        }
        delete door;
    }
    doors.Clear();
}

}  // namespace

void SimVehicle::CreateDoors() {
    KQNode* root = GetNode();
    if (!root) return;
    // Door bodies are placed from world transforms, which must be current before the first one is
    // made.
    root->Update();
    auto* owner = static_cast<ISimBodyOwner*>(this);
    // Each side is built only while it is empty, so a repeated call adds no second set of doors.
    if (mDriverSideDoors.Size() == 0) CreateSideDoors(root, "driver", owner, mDriverSideDoors);
    if (mPassengerSideDoors.Size() == 0) CreateSideDoors(root, "passenger", owner, mPassengerSideDoors);
}

void SimVehicle::DestroyDoors() {
    // Cleared first, because the list points at the doors deleted next.
    mDoorAnimations.Clear();
    DestroySideDoors(mDriverSideDoors);
    DestroySideDoors(mPassengerSideDoors);
}

std::uint32_t SimVehicle::GetNumDoors(bool driverSide) const {
    return driverSide ? mDriverSideDoors.Size() : mPassengerSideDoors.Size();
}

const VehicleDoor* SimVehicle::GetDoor(bool driverSide, std::uint32_t index) const {
    const KQArray<VehicleDoor*>& doors = driverSide ? mDriverSideDoors : mPassengerSideDoors;
    return index < doors.Size() ? doors[index] : nullptr;
}

bool SimVehicle::MoveDoor(bool driverSide, std::uint32_t door, bool open) {
    // A driver-side index past the end falls over to the passenger side: with two driver doors and
    // three passenger doors, driver index 2 moves passenger door 2. GetDoor has no such fallback
    // and gives null.
    KQArray<VehicleDoor*>& doors =
        driverSide && door < mDriverSideDoors.Size() ? mDriverSideDoors : mPassengerSideDoors;
    if (door >= doors.Size()) return false;
    VehicleDoor* moving = doors[door];
    // A door under way is left to finish. mOpen changes only on arrival, so it could not tell here
    // which way the door is moving.
    if (mDoorAnimations.Find(moving) >= 0) return false;
    if ((moving->mOpen != 0) == open) return false;
    moving->mTimer = 0.0f;
    moving->mTarget = open ? 1 : 0;
    mDoorAnimations.Add(moving);
    return true;
}

void SimVehicle::UpdateDoors() {
    if (mDoorAnimations.Size() == 0) return;
    const KQClockMgr* clock = KQClockMgr::Get();
    // Without a clock the step is zero and moving doors stand still but stay listed.
    const float dt = clock ? clock->GetFrameTime() : 0.0f;
    for (std::uint32_t i = 0; i < mDoorAnimations.Size();) {
        VehicleDoor* door = mDoorAnimations[i];
        door->mTimer += dt;
        const KQQuat& from = door->mTarget ? door->mClosedRotation : door->mOpenRotation;
        const KQQuat& to = door->mTarget ? door->mOpenRotation : door->mClosedRotation;
        KQQuat rotation = to;
        const bool done = door->mTimer > kDoorMoveTime;
        // The fraction runs from 0 to 1 over kDoorMoveTime; a timer at half that time passes 0.5.
        if (!done) KQQuat::FastSlerp(rotation, from, to, door->mTimer / kDoorMoveTime);
        // A finished door rests exactly where it was going.
        if (door->mNode) door->mNode->GetLocalTransform().SetRotation(KQMatrix33(rotation));
        if (done) {
            door->mOpen = door->mTarget;
            // The next door moves into this index, so i is not advanced; advancing it would skip
            // that door for a frame.
            mDoorAnimations.RemoveAt(i);
            continue;
        }
        ++i;
    }
    MarkTransformDirty();
}

void SimVehicle::UpdateDoorBodies() {
    if (mDriverSideDoors.Size() == 0 && mPassengerSideDoors.Size() == 0) return;
    // Brings the door nodes' world transforms up to date with the local rotations UpdateDoors set;
    // otherwise the bodies would trail their nodes.
    if (KQNode* root = GetNode()) root->Update();
    for (const KQArray<VehicleDoor*>* doors : {&mDriverSideDoors, &mPassengerSideDoors}) {
        for (VehicleDoor* door : *doors) {
            if (!door->mBody || !door->mNode) continue;
            float position[3];
            float rotation[4];
            WorldPose(door->mNode, position, rotation);
            door->mBody->SetKeyframe(position, rotation);
        }
    }
}
