/*
 * Sets up a mounted gun, turns and tilts its barrel, decides who may man it, and keeps its aim
 * alike on all consoles. A gun starts empty and is filled either from an init message or from a
 * stream; both paths load the model, place it, and derive the manning point and base heading. On
 * the owning console the aim setters write the current state directly and broadcast when the angle
 * crosses a step. Elsewhere, update messages fill the remote state, and the frame update moves the
 * current state towards it. Whatever changes an angle must then refresh the gun node, because the
 * muzzle and camera points used by the ray casts are derived there.
 */
#include "objects/guns/SimGun.h"

#include <cmath>
#include <sstream>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQLine3.h"
#include "core/math/KQMatrix33.h"
#include "core/object/KQPrimitives.h"
#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/system/IKQSystemDirectory.h"
#include "frame/system/KQPlayerID.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"
#include "render/IKQNode.h"
#include "render/KQRenderer.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/KQGameObjectMessageHandler.h"
#include "sim/props/KQParseBuffer.h"
#include "simulation/SimDebugShapes.h"
#include "simulation/SimObjectLookups.h"
#include "state/IVokDataMgr.h"
#include "state/IVokSoundMgr.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kPi = 3.1415927f;
constexpr std::uint32_t kGunModelBlock = 3;
constexpr std::uint32_t kMaxTypeNameLength = 255;
constexpr const char* kGunNodeName = "<gun>";

// Most handlers below accept a message under this right alone; the aim update also admits the
// gun's owner.
const KQSenderRight kSimMaster = KQSenderRight::MasterOf(kSystemChannel_Sim);

// The gun's per-object messages, in the order they are registered.
constexpr std::uint16_t kHandledMessages[] = {
    kMsgID_UpdateSimGun,
    kMsgID_ControllerManipulated,
    kMsgID_ChangeGunOperatingState,
};

using GunHandler = KQGameObjectMessageHandler<SimGun>;

// Without a system directory there is no one else to be master, so this console counts as it.
bool IsSimMaster() {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return !systems || systems->IsMaster(kSystemChannel_Sim);
}

// The angle between two unit vectors.
float AngleBetween(const KQVector3& a, const KQVector3& b) {
    // Rounding can push the dot product of two unit vectors slightly past 1 or -1, where acos
    // returns NaN; the clamp keeps the result within 0 to pi.
    const float c = a.Dot(b);
    return std::acos(c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c));
}

// A zero vector, or one whose length is NaN, becomes the world x axis, so callers get a usable
// direction without dividing by zero.
KQVector3 Unit(const KQVector3& v) {
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : KQVector3(1.0f, 0.0f, 0.0f);
}

// The shortest-arc rotation from the world x axis to the direction.
KQQuat FromXAxis(const KQVector3& direction) {
    // A zero direction skips the two-vector set-up and leaves the default quaternion.
    KQQuat q;
    if (direction.LengthSquared() > 0.0f) q.FromTwoVectors(KQVector3(1.0f, 0.0f, 0.0f), Unit(direction));
    return q;
}

void Artist(const char* a, const KQString& name, const char* b) {
    KQChannelLine(2, "ARTIST_OUT: ", a, name.CStr(), b);
}

}  // namespace

// Leaves the gun without data, model or body; Initialize or Read fills it in.
SimGun::SimGun() : VokSimController(KQString()) {}

SimGun::~SimGun() {
    // The sound manager may already be gone at shutdown; then the pointer is only dropped.
    if (mAudioController) {
        if (IVokSoundMgr* sound = IVokSoundMgr::Get())
            sound->DetachAudioController(static_cast<VokSimController*>(this));
        mAudioController = nullptr;
    }
    DestroyBody();
    // Both pointers are fetched before SetActor clears them, since they are still needed for the
    // deletes below. The actor lets go of its room and node before it is deleted, and the node
    // goes last, so nothing here is left pointing at a freed model.
    KQNode* node = GetNode();
    IActor* actor = GetActor();
    SetRoom(nullptr);
    SetActor(nullptr, nullptr);
    if (Actor* body = dynamic_cast<Actor*>(actor)) {
        body->SetRoom(nullptr);
        body->SetNode(nullptr);
        delete body;
    }
    delete node;
}

// --- Set-up

void SimGun::Initialize(KQObject* initData) {
    static constexpr const char* kWho = "SimGun::Initialize";
    const auto* msg = dynamic_cast<const KQGameMessage*>(initData);
    if (!msg || !KQHasPayloads(msg, {kClassID_KQStr, kClassID_KQUShort, kClassID_KQFloat3, kClassID_KQFloat3}, kWho)) {
        KQChannelLine(0, kWho, " - no init message for gun ", GetGameObjectID(), ", not set up");
        return;
    }
    // The name comes first because the log lines below and the actor made in InitializeModels both
    // take it from here.
    SetActorName(KQString(msg->GetPayloadString(0)));
    const std::uint16_t index = msg->GetPayloadUShort(1);
    const KQVector3 location = msg->GetPayloadFloat3(2);
    mBaseDirection = msg->GetPayloadFloat3(3);
    // A direction that is not finite or is shorter than about 0.001 cannot be normalized
    // meaningfully and is replaced by the world x axis.
    if (!std::isfinite(mBaseDirection.LengthSquared()) || mBaseDirection.LengthSquared() < 1e-6f)
        mBaseDirection = KQVector3(1.0f, 0.0f, 0.0f);
    mBaseDirection = Unit(mBaseDirection);
    IVokDataMgr* data = IVokDataMgr::Get();
    // The gun data stays the property of the data manager; the gun keeps a plain pointer and does
    // not delete it.
    mGunData = data ? data->GetGun(index) : nullptr;
    if (!mGunData) {
        KQChannelLine(0, "SimGun: no gun data of index ", index, " for gun ", GetActorName().CStr());
        return;
    }
    mGunDataIndex = index;
    mFirearm.SetDataIndex(index);
    mFirearm.SetMagazineCount(100);
    SimScene* scene = SimScene::Get();
    KQSimRoom* room = scene ? scene->GetOutdoorRoom() : nullptr;
    KQASSERT(room != NULL && "room != NULL");
    if (!InitializeModels(room)) {
        KQChannelLine(0, "SimGun: Could not initialize models for gun index ", index);
        KQASSERT(false);
        return;
    }
    // The order matters from here on: the model must exist before it is placed, the manning point
    // is measured from the placed gun, and the heading is taken from the normalized base
    // direction.
    SetPosition(location);
    SetOrientation(FromXAxis(mBaseDirection));
    MarkTransformDirty();
    ComputeManningPosition();
    ComputeBaseHeading();
    // The gun's kind has to be set before the state is copied, so that the last-frame and remote
    // states start with the same traverse limits as the current one.
    mCurrentState.SetFreeTraverse(mGunData->IsAAGun());
    UpdateGunNode();
    mLastFrameState = mCurrentState;
    mRemoteState = mCurrentState;
    CreateBody(location);
}

// Returns null without a renderer as well as on a failed load. The caller takes over the returned
// node: InitializeModels deletes it if the model is unusable, otherwise it lives until the
// destructor.
KQNode* SimGun::LoadModel(const KQString& fileName) {
    KQRenderer* renderer = KQRenderer::Get();
    IKQNode* node = renderer ? renderer->LoadPOB(fileName.CStr(), kGunModelBlock, false) : nullptr;
    return node ? node->GetNode() : nullptr;
}

// Requires mGunData to be set. A false return leaves the gun without actor or model; a gun that
// already has an actor reports success and keeps it.
bool SimGun::InitializeModels(KQSimRoom* room) {
    KQASSERT(GetActor() == nullptr && "mActor == NULL");
    if (GetActor()) return true;
    const KQString& file = mGunData->GetModelFileName();
    KQNode* node = LoadModel(file);
    if (!node) {
        KQChannelLine(2, "ARTIST_OUT: ", "SimGun: Couldn't load gun ", file.CStr());
        return false;
    }
    IKQNode* gun = node->FindNode(KQString(kGunNodeName));
    // This points into the model's own tree, so it is valid only as long as the root node and is
    // not deleted separately.
    mGunNode = gun ? gun->GetNode() : nullptr;
    if (!mGunNode) {
        KQChannelLine(0, "SimGun: Couldn't find gun node ", file.CStr());
        delete node;
        return false;
    }
    KQVector3 position;
    KQQuat rotation;
    // Missing helper points are reported to the artists but do not fail the set-up: the muzzle
    // falls back to the gun node's origin and the camera to a fixed offset behind and above it.
    if (node->GetHelperPointTransform(KQString("MuzzleFlashPoint"), position, rotation)) {
        mMuzzleFlashOffset = position;
        mMuzzleFlashRotation = rotation;
    } else {
        Artist("SimGun: Gun node ", GetActorName(), " has no muzzle flash helper point.");
        mMuzzleFlashOffset = KQVector3(0.0f, 0.0f, 0.0f);
    }
    if (node->GetHelperPointTransform(KQString("CameraPoint"), position, rotation)) {
        mCameraPoint = position;
    } else {
        Artist("SimGun: Gun node ", GetActorName(), " has no camera offset helper point.");
        mCameraPoint = KQVector3(-0.4f, 0.0f, 0.44f);
    }
    auto* actor = new Actor(0);
    actor->SetName(GetActorName());
    actor->SetNode(node);
    SetActor(actor, node);
    SetRoom(room);
    // The 2D collision shape a model names in its properties ("collision2d=box").
    KQString line;
    static const KQString kKey("collision2d=");
    // A model without this property line is normal and simply gets no valid 2D shape.
    if (KQParseBuffer::FindLine(kKey, node->GetFileName(), line)) {
        Set2DCollisionType(ParseCollisionType(KQParseBuffer::GetString(static_cast<std::int32_t>(kKey.Length()), line)));
    } else {
        Set2DCollisionType(kInvalidCollisionType);
    }
    SetCollisionType(kPolygonCollisionType);
    UpdateBounds();
    if (IVokSoundMgr* sound = IVokSoundMgr::Get())
        mAudioController = sound->AttachAudioController(static_cast<VokSimController*>(this));
    return true;
}

// Must run after the node is attached and before CreateBody, which sizes the physics box from the
// bounds stored here.
void SimGun::UpdateBounds() {
    KQNode* node = GetNode();
    if (!node) return;
    KQBoundbox box;
    node->GetBoundingBox(box, false, true);
    SetBoundingBox(box);
}

void SimGun::CreateBody(const KQVector3& location) {
    SimScene* scene = SimScene::Get();
    SimScenePhysics* physics = scene ? scene->GetPhysics() : nullptr;
    plat::phys::World* world = physics ? physics->GetHavokWorld() : nullptr;
    // Without a physics world the gun goes on without a body, and a second call leaves an existing
    // body alone.
    if (!world || mBody) return;
    const KQBoundbox& box = GetBoundingBox();
    KQVector3 extent = box.GetMax() - box.GetMin();
    // If even one extent is zero, negative or NaN, all three are replaced, giving a 0.1 cube. The
    // negated comparisons are what catch NaN.
    if (!(extent.x > 0.0f) || !(extent.y > 0.0f) || !(extent.z > 0.0f)) extent = KQVector3(0.1f, 0.1f, 0.1f);
    // The shape takes half extents: a box 1.2 long is passed as 0.6.
    auto* shape = new plat::phys::BoxShape(extent.x * 0.5f, extent.y * 0.5f, extent.z * 0.5f);
    plat::phys::BodyDesc desc;
    desc.shape = shape;
    desc.motion = plat::phys::kMotion_Keyframed;
    desc.position[0] = location.x;
    desc.position[1] = location.y;
    // The body's position is the box's centre while the gun's location is at its base, hence the
    // half height. A box 1.0 high on a gun at z 10 is centred at z 10.5.
    desc.position[2] = location.z + extent.z * 0.5f;
    mBody = new plat::phys::RigidBody(desc);
    KQASSERT(mBody && "havokRigidBody");
    // The creator's reference is given up only once the body has been built, because the
    // description still points at the shape until then.
    shape->RemoveReference();
    // Under the mounted-gun flags the body collides with no other body; hits on it
    // resolve to the gun.
    mBody->SetFilterWord(kBodyFilter);
    mBody->SetOwner(static_cast<ISimBodyOwner*>(this));
    // The world is remembered only if it accepted the body; DestroyBody relies on this to know
    // whether there is a world to remove it from.
    if (world->AddBody(mBody)) mBodyWorld = world;
}

// The body leaves its world before it is deleted, so the world keeps no pointer to freed memory.
// Clearing both fields makes a repeated call harmless and lets CreateBody build a new body.
void SimGun::DestroyBody() {
    if (!mBody) return;
    if (mBodyWorld && mBody->IsInWorld()) mBodyWorld->RemoveBody(mBody);
    mBodyWorld = nullptr;
    delete mBody;
    mBody = nullptr;
}

// Measures in the horizontal plane and ignores the seat's height: a seat at (-0.6, 0.8, 0.3) is
// 1.0 away. A gun without the helper point uses 0.95.
float SimGun::SeatDistance() const {
    KQNode* node = GetNode();
    KQVector3 seat;
    KQQuat unused;
    if (!node || !node->GetHelperPointTransform(KQString("seat"), seat, unused)) {
        Artist("SimGun: Gun node ", GetActorName(), " has no seat helper point.");
        return kDefaultSeatDistance;
    }
    return std::sqrt(seat.x * seat.x + seat.y * seat.y);
}

// Replaces just the height and keeps x and y. With the gun at z 10 the callers probe from z 12,
// and a floor at 9.5 gives 9.5. If no room is found the point comes back unchanged, still raised
// by the lift.
KQVector3 SimGun::FloorBelow(KQVector3 point) const {
    const SimScene* scene = SimScene::Get();
    KQSimRoom* room = nullptr;
    float height = 0.0f;
    if (scene && scene->FindRoomAt(point, &room, &height, nullptr, nullptr, false)) {
        point.z = height;
    } else {
        KQChannelLine(2, "ARTIST_OUT: ", "SimGun: ", GetActorName().CStr(),
                      ", Cannot find floor for human manning position ", point.x, " ", point.y, " ", point.z);
    }
    return point;
}

void SimGun::ComputeManningPosition() {
    const float d = SeatDistance();
    // The lift starts the floor search above the gun, so that ground somewhat higher than the
    // mount is still found below the point.
    const KQVector3 p = GetWorldPosition() - mBaseDirection * d + KQVector3(0.0f, 0.0f, kManningLift);
    mManningPosition = FloorBelow(p);
}

// Like ComputeManningPosition, but the offset is first turned by the barrel's horizontal angle. It
// searches for the floor anew on each call, as the answer changes whenever the gun turns.
KQVector3 SimGun::GetManningPosition() const {
    const float d = SeatDistance();
    const KQQuat turn(KQVector3(0.0f, 0.0f, 1.0f), mCurrentState.mGunHorizAngle);
    const KQVector3 p = GetWorldPosition() - turn.Rotate(mBaseDirection * d) + KQVector3(0.0f, 0.0f, kManningLift);
    return FloorBelow(p);
}

// The stored point is renewed only by Initialize and Read, which suffices for a seat that does not
// turn with the barrel.
KQVector3 SimGun::GetManningPoint() const { return IsAAGun() ? GetManningPosition() : mManningPosition; }

void SimGun::ComputeBaseHeading() {
    // acos alone yields 0 to pi and cannot tell left from right; the sign of y chooses the half.
    // For (0, -1, 0) it gives 1.571, and as y is negative the heading becomes 6.283 - 1.571 =
    // 4.712.
    mBaseHeading = std::acos(mBaseDirection.x > 1.0f ? 1.0f : (mBaseDirection.x < -1.0f ? -1.0f : mBaseDirection.x));
    if (!std::isfinite(mBaseHeading)) mBaseHeading = 0.0f;
    if (mBaseDirection.y < 0.0f) mBaseHeading = kTwoPi - mBaseHeading;
}

KQVector3 SimGun::GetTargetPoint() const {
    KQNode* node = GetNode();
    return node ? node->GetBoundingSphere().GetCenter() : GetWorldPosition();
}

// --- Manning, aiming

bool SimGun::CanBeMannedBy(const VokSimController& soldier) const {
    // A gunner ID of -1 means unmanned. The ID is tested rather than the gunner pointer because
    // HandleControllerManipulated sets the ID first.
    if (mGunnerID != -1) return false;
    const KQVector3 offset = soldier.GetWorldPosition() - GetWorldPosition();
    // Compares squares to avoid a root: the limit of 4 is a distance of 2. Written as a negation
    // so that a NaN position is refused too.
    if (!(offset.LengthSquared() <= kManningDistanceSquared)) return false;
    const KQVector3 toSoldier = Unit(offset);
    KQVector3 pointing = mBaseDirection;
    if (IsAAGun()) {
        const float h = mCurrentState.mGunHorizAngle;
        // On an anti-aircraft gun the place behind the barrel moves with it, so the current angle
        // is applied on top of the base direction.
        pointing = FromXAxis(mBaseDirection).Rotate(KQVector3(std::cos(h), std::sin(h), 0.0f));
    }
    // The pointing direction is reversed because the soldier must stand behind the gun. With the
    // gun pointing along +x, a soldier at (-1, 0.5, 0) is 26.6 degrees off and accepted; one at
    // (-1, 1.5, 0) is near enough but 56.3 degrees off and refused.
    return AngleBetween(pointing * -1.0f, toSoldier) <= kManningAngle;
}

bool SimGun::CanBeReachedBy(const VokSimController& soldier) const {
    if (mGunnerID != -1) return false;
    const KQVector3 offset = soldier.GetWorldPosition() - GetWorldPosition();
    if (!(offset.LengthSquared() <= kManningDistanceSquared)) return false;
    const float h = mCurrentState.mGunHorizAngle, v = mCurrentState.mGunVertAngle;
    const KQVector3 aim(std::cos(h) * std::cos(v), std::sin(h) * std::cos(v), -std::sin(v));
    return AngleBetween(aim, Unit(offset)) <= kReachAngle;
}

bool SimGun::CanAimAt(const KQVector3& point) const {
    if (IsAAGun()) return true;
    const KQVector3 d = point - GetWorldPosition();
    // Points closer than about 0.32 (the root of 0.1) are refused, as their direction says little
    // at that range.
    if (!(d.LengthSquared() >= 0.1f)) return false;
    // This is the full angle in space, so a point far above or below the gun uses up part of the
    // horizontal limit.
    return AngleBetween(mBaseDirection, Unit(d)) <= SimGunState::kHorizLimit;
}

void SimGun::UpdateGunNode() {
    mCurrentState.ComputeDirection();
    // Without a model the state's direction is still kept current, but the muzzle and camera
    // points stay as they were.
    if (!mGunNode) return;
    const float h = mCurrentState.mGunHorizAngle, v = mCurrentState.mGunVertAngle;
    const float ch = std::cos(h), sh = std::sin(h), cv = std::cos(v), sv = std::sin(v);
    KQTransform local = mGunNode->GetLocalTransform();
    // The first row is the barrel's direction; with both angles zero the matrix is the identity. A
    // positive vertical angle lowers the barrel: at 0.5 the z part is -sin 0.5, about -0.48.
    local.SetRotation(KQMatrix33(ch * cv, sh * cv, -sv, -sh, ch, 0.0f, ch * sv, sh * sv, cv));
    mGunNode->SetLocalTransform(local);
    MarkTransformDirty();
    // The tree is updated before the world transform is read, so that the three points below
    // follow the new rotation and not the previous one.
    if (KQNode* root = GetNode()) root->Update();
    const KQTransform& world = mGunNode->GetWorldTransform();
    mMuzzlePosition = world.TransformPoint(mMuzzleFlashOffset);
    mMuzzleDirection = Unit(world.Rotate(KQVector3(1.0f, 0.0f, 0.0f)));
    mWorldCameraPoint = world.TransformPoint(mCameraPoint);
}

bool SimGun::BarrelBlocked() const {
    const SimScene* scene = SimScene::Get();
    if (!scene) return false;
    // The ray starts one unit behind the muzzle and ends at it, so it finds obstacles the barrel
    // itself would pass through, not targets further out. Without a scene the barrel counts as
    // free.
    const KQLine3 ray(mMuzzlePosition - mMuzzleDirection * kClearanceRayLength, mMuzzleDirection);
    SimCastRayResult result;
    return scene->CastRay(ray, result, kClearanceRayLength, this, kClearanceRayFilter, false);
}

void SimGun::BroadcastStep(float angle, float stepsPerRadian, std::uint8_t& lastStep) {
    // Truncates to a step number and keeps its low eight bits. At 7.64 steps per radian an angle
    // of 0.5 gives 3.82 and so step 3, while -0.5 gives -3, stored as 253. The cast goes through a
    // signed integer because converting a negative float straight to an unsigned type is
    // undefined.
    const auto step = static_cast<std::uint8_t>(static_cast<std::int32_t>(angle * stepsPerRadian) & 0xFF);
    // Turning within one step sends nothing, which keeps a steady aim from flooding the network. A
    // horizontal step is 7.5 degrees, a vertical one 40.
    if (step == lastStep) return;
    lastStep = step;
    BroadcastNow();
}

void SimGun::SetHorizontalAngle(float heading) {
    if (!std::isfinite(heading)) return;
    // Turns a world heading into an angle relative to the base, between -pi and pi. For a heading
    // of 0.2 and a base of 6.0 the difference is -5.8, which wraps to 0.483, a small turn and not
    // nearly a full circle.
    float a = heading - mBaseHeading;
    a = std::fmod(a, kTwoPi);
    if (a < 0.0f) a += kTwoPi;
    // Adding a full turn to a tiny negative angle can round to exactly a full turn, which has to
    // become zero.
    if (a >= kTwoPi) a -= kTwoPi;
    if (a > kPi) a -= kTwoPi;
    const float old = mCurrentState.mGunHorizAngle;
    mCurrentState.mGunHorizAngle = mCurrentState.ClampHorizAngle(a);
    // The new angle is applied before it is tested, because BarrelBlocked reads the muzzle point
    // that UpdateGunNode computes. If the barrel is blocked, the old angle goes back and the node
    // is refreshed again, or the muzzle would stay inside the obstacle.
    UpdateGunNode();
    if (BarrelBlocked()) {
        mCurrentState.mGunHorizAngle = old;
        UpdateGunNode();
    }
    // Runs after a possible rollback, so it compares the angle that was really kept.
    BroadcastStep(mCurrentState.mGunHorizAngle, kHorizStepsPerRadian, mLastHorizStep);
}

void SimGun::SetVerticalAngle(float angle) {
    if (!std::isfinite(angle)) return;
    const float old = mCurrentState.mGunVertAngle;
    // Unlike the heading, this angle is already relative to the mount and is only clamped, not
    // wrapped.
    mCurrentState.mGunVertAngle = mCurrentState.ClampVertAngle(angle);
    UpdateGunNode();
    if (BarrelBlocked()) {
        mCurrentState.mGunVertAngle = old;
        UpdateGunNode();
    }
    BroadcastStep(mCurrentState.mGunVertAngle, kVertStepsPerRadian, mLastVertStep);
}

// Hands the gun to a soldier: it takes over his team and owner, so his console becomes the one
// whose aim updates are accepted. The pointer is borrowed and has to be cleared through
// ClearGunner before the soldier goes away.
void SimGun::SetGunner(VokSimController* soldier) {
    if (!soldier) return;
    mGunner = soldier;
    mGunnerID = static_cast<std::int32_t>(soldier->GetGameObjectID());
    SetTeam(soldier->GetTeam());
    SetOwner(soldier->GetOwner());
    KQChannelLine(0, "SimGun: ", GetActorName().CStr(), " manned by ", soldier->GetActorName().CStr());
    KQSendMessage(kMsgID_ActivateUpdates, KQMessageRoute::SendLocal(), [](KQGameMessage* msg) { msg->AddPayload(true); });
}

void SimGun::ClearGunner() {
    if (mGunner) KQChannelLine(0, "SimGun: ", GetActorName().CStr(), " left by ", mGunner->GetActorName().CStr());
    // Shooting is ended while the gun still has its gunner and owner. The firing flag is cleared
    // only by the owner, a test that could answer differently after SetOwner below.
    StoppedShooting();
    if (IsLocalOwner()) mCurrentState.mIsFiring = 0;
    mGunnerID = -1;
    mGunner = nullptr;
    SetTeam(-1);
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    // An unmanned gun goes back to the simulation's master, or to nobody when there is no
    // directory to ask.
    SetOwner(systems ? static_cast<std::uint8_t>(systems->GetMasterSystemID(kSystemChannel_Sim)) : kNoOwner);
    KQSendMessage(kMsgID_ActivateUpdates, KQMessageRoute::SendLocal(), [](KQGameMessage* msg) { msg->AddPayload(true); });
}

void SimGun::SaveFrameStates() {
    mLastFrameState = mCurrentState;
    // On the owning console its own aim is the reference. Elsewhere the remote state holds the
    // last aim received and must not be overwritten by the extrapolated one.
    if (IsLocalOwner()) mRemoteState = mCurrentState;
}

void SimGun::Disable() {
    if (mGunnerID != -1) {
        IVokObjectMgr* objects = IVokObjectMgr::Get();
        KQGameObject* guy = objects ? objects->GetGameObject(static_cast<std::uint32_t>(mGunnerID)) : nullptr;
        KQASSERT(guy && "guy");
        // Each console may run this for its copy of the gun; testing the gunner's ownership lets
        // just the one that owns him send the request.
        if (guy && guy->IsLocalOwner()) {
            const auto id = static_cast<std::uint32_t>(mGunnerID);
            KQSendMessage(kMsgID_UnManStationaryGun, KQMessageRoute::Send(), [id](KQGameMessage* msg) {
                msg->AddPayloadULong(id);
                // This console and the host, which lets every other console know.
                msg->AddDestinationScope2(kSystemChannel_Sim);
            });
        }
    }
    VokSimController::Disable();
}

// --- Messages

void SimGun::RegisterMessageHandlers() {
    VokSimController::RegisterMessageHandlers();
    // Registering and unregistering walk the same list. An ID added to it also needs a case in
    // HandleMessage, or it falls through to the base class.
    for (std::uint16_t id : kHandledMessages) GunHandler::Register(this, id, GetGameObjectID(), &SimGun::HandleMessage);
}

void SimGun::UnregisterMessageHandlers() {
    VokSimController::UnregisterMessageHandlers();
    IVokObjectMgr* mgr = IVokObjectMgr::Get();
    if (!mgr) return;
    for (std::uint16_t id : kHandledMessages) mgr->UnregisterGameObjectMessageHandler(id, GetGameObjectID());
}

void SimGun::HandleMessage(KQGameMessage* msg) {
    if (!msg) return;
    if (IsLocalOwner() && IsSimMaster())
        KQChannelLine(0, "Got UpdateSimGun for local object on server.  ID: ", GetGameObjectID(), ", name: ",
                      GetActorName().CStr());
    switch (msg->GetMessageID()) {
        case kMsgID_UpdateSimGun: HandleUpdateSimGun(msg); return;
        case kMsgID_ControllerManipulated: HandleControllerManipulated(msg); return;
        case kMsgID_ChangeGunOperatingState: HandleChangeOperatingState(msg); return;
        default: VokSimController::HandleMessage(msg); return;
    }
}

void SimGun::HandleUpdateSimGun(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimGun::HandleUpdateSimGun";
    // Only the console that owns the gun (or the simulation's master) tells its aim.
    const std::uint8_t owner = GetOwner();
    // With no owner the master alone may set the aim; otherwise the owning console may as well.
    if (owner == kNoOwner) {
        if (!KQMaySend(msg, kSimMaster, kWho)) return;
    } else if (!KQMaySend(msg, {kSimMaster, KQSenderRight::OwnerOf(KQPlayerID::Make(owner, 0).GetByte())}, kWho)) {
        return;
    }
    if (!mRemoteState.IsValid(msg)) {
        KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQFloat, kClassID_KQFloat}, kWho);
        return;
    }
    // The owner is the source of the aim, so an echo of it must not pull its own gun back.
    if (IsLocalOwner()) return;
    // The arrival is recorded first because it renews the interval that ComputeAngularRates
    // divides by, and the message is read before that call because it supplies the target angles.
    RecordUpdateArrival(KQClockMgr::GameTime());
    mRemoteState.ReadFromMessage(msg);
    ComputeAngularRates();
}

void SimGun::HandleControllerManipulated(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimGun::HandleControllerManipulated";
    if (!KQMaySend(msg, kSimMaster, kWho)) return;
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUInt}, kWho)) return;
    // The first request wins; later ones are dropped while the gun is taken.
    if (mGunnerID != -1) return;
    const std::uint32_t soldierID = msg->GetPayloadUInt(1);
    // The gun is taken only by a live soldier that could man it.
    const VokSimController* soldier = sim_lookup::GetSimHuman(soldierID);
    if (!soldier || soldier->IsDead() || !CanBeMannedBy(*soldier)) {
        KQChannelLine(0, kWho, " - soldier ", soldierID, " cannot man gun ", GetActorName().CStr(), ", ignored");
        return;
    }
    // Setting the ID at once makes CanBeMannedBy refuse everyone else. The gunner pointer, team
    // and owner are not touched here; SetGunner sets those.
    mGunnerID = static_cast<std::int32_t>(soldierID);
    KQChannelLine(0, "SimGun: ", GetActorName().CStr(), " taken by soldier ", soldierID);
    const std::uint32_t gunID = GetGameObjectID();
    KQSendMessage(kMsgID_ManStationaryGun, KQMessageRoute::SendScope0(kSystemChannel_Sim),
                  [soldierID, gunID](KQGameMessage* out) {
                      out->AddPayload(static_cast<unsigned int>(soldierID));
                      out->AddPayload(static_cast<unsigned int>(gunID));
                  });
    // A fixed gun swings back to its centre for the new gunner. An anti-aircraft gun keeps its
    // angle, because he was accepted at the seat behind the barrel as it now stands.
    if (!IsAAGun()) mCurrentState.SetAngles(0.0f, 0.0f);
    UpdateGunNode();
    if (IsLocalOwner()) BroadcastNow();
}

void SimGun::HandleChangeOperatingState(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimGun::HandleChangeOperatingState";
    if (!KQMaySend(msg, kSimMaster, kWho)) return;
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUChar}, kWho)) return;
    const std::uint8_t state = msg->GetPayloadUChar(1);
    // The value is unsigned, so testing the upper end covers the whole range 0 to 2.
    if (state > kGunOverheated) {
        KQChannelLine(0, kWho, " - operating state ", state, " unknown, ignored");
        return;
    }
    SetOperatingState(state);
}

// --- Replication and the frame

void SimGun::RecordUpdateArrival(float time) {
    // After a silence of a second or more the old times would stretch the average, so the history
    // is refilled as if updates had come every 0.05 seconds.
    if (time - mUpdateTimes[0] >= 1.0f)
        for (std::uint32_t i = 0; i < kNumUpdateTimes; ++i) mUpdateTimes[i] = time - 0.05f * static_cast<float>(i);
    // Shifts from the old end towards the new one, so that no entry is overwritten before it is
    // copied.
    for (std::uint32_t i = kNumUpdateTimes - 1; i > 0; --i) mUpdateTimes[i] = mUpdateTimes[i - 1];
    mUpdateTimes[0] = time;
    // Sixteen times span fifteen intervals. After a refill at time 10 the oldest entry left by the
    // shift is 9.3, giving 0.7 / 15, about 0.047 seconds.
    mUpdateInterval = (mUpdateTimes[0] - mUpdateTimes[kNumUpdateTimes - 1]) * (1.0f / 15.0f);
    // A negative span means the clock was set back. A span of zero passes, and ComputeAngularRates
    // then stops the turning instead of dividing by it.
    if (mUpdateInterval < 0.0f) mUpdateInterval = 0.05f;
    mNextUpdateTime = time + mUpdateInterval;
    mExtrapolationDone = false;
}

void SimGun::ComputeAngularRates() {
    if (mUpdateInterval <= 0.0f) {
        mCurrentState.ClearAngularSpeeds();
        return;
    }
    KQASSERT(mUpdateInterval > 0.0F && "time > 0.0F");
    // The speed that closes the gap in one update interval: from 0.20 to 0.30 in 0.05 seconds is 2
    // radians a second.
    mCurrentState.mHorizSpeed = (mRemoteState.mGunHorizAngle - mCurrentState.mGunHorizAngle) / mUpdateInterval;
    mCurrentState.mVertSpeed = (mRemoteState.mGunVertAngle - mCurrentState.mGunVertAngle) / mUpdateInterval;
}

void SimGun::Update() {
    if (sShowAiming) DrawAimingLine();
    UpdateOperatingState();
    // The owner's angles are set directly by the aim calls; what follows moves only the copies on
    // other consoles.
    if (IsLocalOwner()) return;
    const float now = KQClockMgr::GameTime();
    // When the next update is late, the gun snaps to the last received aim and stops there, so it
    // does not turn on past it. The flag makes this happen once per update; RecordUpdateArrival
    // clears it.
    if (now > mNextUpdateTime && !mExtrapolationDone) {
        mExtrapolationDone = true;
        mCurrentState.ClearAngularSpeeds();
        mCurrentState.mGunHorizAngle = mRemoteState.mGunHorizAngle;
        mCurrentState.mGunVertAngle = mRemoteState.mGunVertAngle;
    }
    // If the clock went back, the state's time is pulled back with it, so that Extrapolate is not
    // asked to run over a negative span.
    if (now < mCurrentState.mTime) mCurrentState.mTime = now;
    mCurrentState.Extrapolate(now);
    UpdateGunNode();
}

namespace {

// How far along the ray (a unit direction) it runs inside the box before it leaves it, at
// most the range; the range for an origin outside the box.
float DistanceInside(const KQBoundbox& box, const KQVector3& origin, const KQVector3& direction, float range) {
    const KQVector3 &min = box.GetMin(), &max = box.GetMax();
    const float origins[3] = {origin.x, origin.y, origin.z}, directions[3] = {direction.x, direction.y, direction.z};
    const float lows[3] = {min.x, min.y, min.z}, highs[3] = {max.x, max.y, max.z};
    float leave = range;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origins[axis], d = directions[axis];
        const float low = lows[axis], high = highs[axis];
        // Being outside on a single axis is enough to be outside the box.
        if (o < low || o > high) return range;
        // The ray leaves through whichever side it reaches first, so the smallest distance is
        // kept. With a high side at 100, an origin at 20 and a direction part of 0.8, that axis
        // gives 80 / 0.8 = 100. An axis with a zero part is skipped, which also avoids dividing by
        // zero.
        if (d > 0.0f) leave = std::fmin(leave, (high - o) / d);
        if (d < 0.0f) leave = std::fmin(leave, (low - o) / d);
    }
    return leave;
}

}  // namespace

void SimGun::DrawAimingLine() {
    const SimScene* scene = SimScene::Get();
    if (!scene) return;
    // The ray is cast from one unit ahead of the camera point, while the line is drawn from the
    // muzzle to what that ray hit.
    const KQLine3 ray(mWorldCameraPoint + mMuzzleDirection, mMuzzleDirection);
    SimCastRayResult result;
    constexpr float kHitRadius = 0.05f;
    constexpr std::uint32_t kRed = 0xFFFF0000u;
    SimDebugShapes& shapes = SimDebugShapes::Get();
    if (scene->CastRay(ray, result, kShotRange, this, kAimingRayFilter, false)) {
        shapes.AddSphere(result.mPoint, kHitRadius, kRed);
        shapes.AddLine(mMuzzlePosition, result.mPoint, kRed);
        return;
    }
    // A ray that hits nothing ends where it leaves the world.
    const KQVector3 direction = mMuzzleDirection.Normalized();
    shapes.AddLine(mMuzzlePosition,
                   mMuzzlePosition + direction * DistanceInside(scene->GetBounds(), mMuzzlePosition, direction, kShotRange),
                   kRed);
}

KQObject* SimGun::GetItem(std::int32_t slot) const {
    // Slot 0 is the gun's one item. The pointer leads into the gun itself, so it must not be
    // deleted or kept longer than the gun.
    return slot == 0 ? const_cast<Firearm*>(&mFirearm) : nullptr;
}

// --- Stream form

void SimGun::Write(std::ostream& out) const {
    // Read takes the fields in exactly this order and width; a change here needs the same change
    // there.
    VokSimController::Write(out);
    mCurrentState.Write(out);
    mLastFrameState.Write(out);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mOperatingState));
    VokPut<float>(out, mHeat);
    VokPut<float>(out, mOverheatTime);
    // The file name is stored rather than the data index, so Read can look the index up again if
    // the order of the gun data differs.
    const KQString name = mGunData ? mGunData->GetFileName() : KQString();
    VokPut<std::uint32_t>(out, name.Length());
    out.write(name.CStr(), name.Length());
    mFirearm.Write(out);
    VokPut<float>(out, mBaseDirection.x);
    VokPut<float>(out, mBaseDirection.y);
    VokPut<float>(out, mBaseDirection.z);
    const SimPose& pose = GetWorldPose();
    // A gun without an actor writes placeholder values, which keeps the layout the same in both
    // cases.
    const KQVector3 at = GetActor() ? pose.mPosition : KQVector3(0.0f, 0.0f, 0.0f);
    const KQQuat q = GetActor() ? pose.mRotation : KQQuat();
    VokPut<float>(out, at.x);
    VokPut<float>(out, at.y);
    VokPut<float>(out, at.z);
    for (int i = 0; i < 4; ++i) VokPut<float>(out, q[i]);
    // The flag tells Read whether the floor record follows: five floats and a room ID, 22 bytes,
    // or nothing.
    VokPut<std::uint8_t>(out, mFloorValid ? 1 : 0);
    if (mFloorValid) {
        VokPut<float>(out, mFloorPlane.GetNormal().x);
        VokPut<float>(out, mFloorPlane.GetNormal().y);
        VokPut<float>(out, mFloorPlane.GetNormal().z);
        VokPut<float>(out, mFloorPlane.GetD());
        VokPut<float>(out, mFloorHeight);
        VokPut<std::uint16_t>(out, mFloorRoom ? mFloorRoom->GetID() : 0xFFFF);
    }
}

void SimGun::Read(std::istream& in) {
    static constexpr const char* kWho = "SimGun::Read";
    VokSimController::Read(in);
    if (!in) return;
    // Everything after the base's form goes into locals and is checked as a whole before a member
    // is assigned, so a bad stream cannot leave these fields half changed.
    SimGunState current, last;
    current.Read(in);
    if (in) last.Read(in);
    if (!in) return;
    VokStreamReader r(in, kWho);
    const auto state = static_cast<std::int32_t>(r.Get<std::uint32_t>());
    const float heat = r.Get<float>();
    const float overheat = r.Get<float>();
    const KQString name = r.Text(kMaxTypeNameLength);
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    Firearm firearm;
    firearm.Read(in);
    if (!in) return;
    // A new reader is needed because the firearm has read from the stream directly in between.
    VokStreamReader tail(in, kWho);
    // Three values of base direction, three of position, four of rotation.
    float values[10];
    for (float& value : values) value = tail.Get<float>();
    const bool floorValid = tail.Get<std::uint8_t>() != 0;
    // Without a floor record these defaults stand; being finite, they pass the check below.
    float floor[5] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    std::uint16_t floorRoom = 0xFFFF;
    if (floorValid) {
        for (float& value : floor) value = tail.Get<float>();
        floorRoom = tail.Get<std::uint16_t>();
    }
    bool finite = std::isfinite(heat) && std::isfinite(overheat);
    for (float value : values) finite = finite && std::isfinite(value);
    for (float value : floor) finite = finite && std::isfinite(value);
    IVokDataMgr* data = IVokDataMgr::Get();
    const std::uint16_t index = data ? data->GetGunIndex(name) : 0xFFFF;
    const GunFile* gun = data ? data->GetGun(index) : nullptr;
    // Range, finiteness and a known gun are all required here, since the code below dereferences
    // the gun data and uses the numbers unchecked.
    if (!tail.Ok() || !finite || state < kGunNormal || state > kGunOverheated || !gun) {
        if (tail.Ok()) KQChannelLine(0, kWho, " - values out of range or gun \"", name.CStr(), "\" unknown, not read");
        in.setstate(std::ios::failbit);
        return;
    }
    // The stream keeps the angles alone: the gun's kind decides their limits.
    for (SimGunState* read : {&current, &last}) {
        read->SetFreeTraverse(gun->IsAAGun());
        // Each angle is set to itself to bring it within the limits, so this has to follow
        // SetFreeTraverse.
        read->SetAngles(read->mGunHorizAngle, read->mGunVertAngle);
    }
    mCurrentState = current;
    mLastFrameState = last;
    mRemoteState = mCurrentState;
    mOperatingState = state;
    mHeat = heat;
    mOverheatTime = overheat;
    mGunData = gun;
    mGunDataIndex = index;
    // The firearm read whole is copied in through its own form.
    std::stringstream copy;
    firearm.Write(copy);
    mFirearm.Read(copy);
    // The direction as it was written (a zero one is the world x axis).
    mBaseDirection = KQVector3(values[0], values[1], values[2]);
    if (mBaseDirection.LengthSquared() < 1e-12f) mBaseDirection = KQVector3(1.0f, 0.0f, 0.0f);
    const KQVector3 at(values[3], values[4], values[5]);
    KQQuat rotation(values[6], values[7], values[8], values[9]);
    // A rotation of nearly zero length is replaced first, as normalizing it would divide by almost
    // nothing.
    if (rotation.Dot(rotation) < 1e-6f) rotation = KQQuat();
    rotation.Normalize();
    SimScene* scene = SimScene::Get();
    // Reading into a gun that already has a model keeps it and only moves it.
    if (!GetActor()) {
        // Looks from one unit above the stored position, so a gun standing exactly on the floor is
        // still found inside its room.
        KQSimRoom* room = scene ? scene->FindRoomAt(at + KQVector3(0.0f, 0.0f, 1.0f)) : nullptr;
        if (!InitializeModels(room)) KQChannelLine(0, "SimGun: Could not initialize models for gun ", name.CStr());
    }
    if (GetActor()) {
        SetPosition(at);
        SetOrientation(rotation);
        MarkTransformDirty();
        UpdateGunNode();
    }
    mFloorValid = floorValid;
    if (floorValid) {
        mFloorPlane = KQPlane(KQVector3(floor[0], floor[1], floor[2]), floor[3]);
        mFloorHeight = floor[4];
        mFloorRoom = scene ? scene->GetRoomByID(static_cast<short>(floorRoom)) : nullptr;
    }
    if (GetActor()) ComputeManningPosition();
    ComputeBaseHeading();
    if (IsDisabled()) {
        // A disabled gun keeps its model but is taken out of the scene's room.
        SetRoom(nullptr);
    } else {
        SetOperatingState(mOperatingState);
        // Assigned again so that the time from the stream is what remains after SetOperatingState
        // has run.
        mOverheatTime = overheat;
    }
}
