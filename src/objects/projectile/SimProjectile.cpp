/*
 * Flies a projectile from launch to the end of its flight. Initialize (from a message) or Read
 * (from a stream) fills in the launch data, and CreateRigidBody builds the physics body, its
 * contact listener and, for a missile, the action against gravity. Update then copies the body's
 * motion into mState, gathers hits from the listener and from OnHit, and lets LeftTheWorld and
 * CheckDetonation decide on the master whether the flight ends. Both call DestroyRigidBody before
 * they send their message; that clears mInWorld, so a later Update cannot end the same flight
 * twice.
 */
#include "objects/projectile/SimProjectile.h"

#include <cmath>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "data/equipment/ProjectileFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/system/IKQSystemDirectory.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "objects/projectile/ProjectileCollisionListener.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "render/KQRenderer.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "scene/portal/Scene.h"
#include "sim/IVokObjectMgr.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/constants/SimConstants.h"
#include "sim/objects/KQGameObjectMessageHandler.h"
#include "simulation/SimDebugShapes.h"
#include "state/IVokDataMgr.h"
#include "state/VokConstants.h"
#include "world/physics/SimActions.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/SimScene.h"

namespace {

// The renderer's memory block of projectile models.
constexpr std::uint32_t kProjectileModelType = 3;
// Read refuses a record whose stored file name is longer than this.
constexpr std::uint32_t kMaxFileNameLength = 1024;
// Used only when VokConstants is not there to give the magnitude.
constexpr float kGravity = 9.8f;

bool IsSimMaster() {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return systems && systems->IsMaster(kSystemChannel_Sim);
}

SimScenePhysics* ScenePhysics() {
    SimScene* scene = SimScene::Get();
    return scene ? scene->GetPhysics() : nullptr;
}

KQVector3 WorldXAxis() {
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetXAxis() : KQVector3(1.0f, 0.0f, 0.0f);
}

// The rotation that turns from onto the direction of to (both non-zero).
KQQuat RotationOnto(const KQVector3& from, const KQVector3& to) {
    // Turns by the angle between the two directions about the axis at right angles to both. From
    // (1, 0, 0) to (0, 1, 0) the cosine is 0 and the cross product (0, 0, 1), so the result is a
    // quarter turn about z.
    const KQVector3 a = from.Normalized(), b = to.Normalized();
    const float cosine = a.Dot(b);
    // For nearly equal directions the cross product is close to zero and gives no usable axis, so
    // no turn is returned.
    if (cosine > 0.999999f) return KQQuat();
    if (cosine < -0.999999f) {
        // Opposite directions have no unique axis: any one at right angles to a serves for the
        // half turn. For a = (1, 0, 0) this gives (0, -1, 0); when a lies along z the product is
        // zero and the y axis is tried instead.
        KQVector3 axis = a.Cross(KQVector3(0.0f, 0.0f, 1.0f));
        if (axis.LengthSquared() < 1e-6f) axis = a.Cross(KQVector3(0.0f, 1.0f, 0.0f));
        return KQQuat(axis.Normalized(), 3.14159265f);
    }
    return KQQuat(a.Cross(b).Normalized(), std::acos(cosine));
}

bool Finite(const KQVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

VokSimController* ControllerOf(plat::phys::RigidBody* body) {
    // The owner is kept as an untyped pointer, so this cast is right only for bodies whose owner
    // was set as an ISimBodyOwner*, as CreateRigidBody does.
    auto* owner = body ? static_cast<ISimBodyOwner*>(body->GetOwner()) : nullptr;
    return owner ? owner->GetVokSimController() : nullptr;
}

using ProjectileHandler = KQGameObjectMessageHandler<SimProjectile>;

// The "showProjectileOutline" mark at the projectile.
constexpr float kOutlineRadius = 0.1f;
constexpr std::uint32_t kOutlineColour = 0xFFFF0000u;

// "showProjectileOutline" and "slowRockets": each flips its switch and says which way.
void ShowOutlineCommand(KQConsoleVariable*, std::int32_t, char**) {
    bool& on = SimProjectile::ShowOutline();
    on = !on;
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("%s", on ? "Showing outline of projectiles" : "NOT showing outline of projectiles");
}

void SlowRocketsCommand(KQConsoleVariable*, std::int32_t, char**) {
    bool& on = SimProjectile::SlowRockets();
    on = !on;
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("%s", on ? "Slooooooooowwwwwwww rockets" : "normal rockets");
}

KQConsoleFunction gShowOutlineFunction("showProjectileOutline", ShowOutlineCommand, 0, false);
KQConsoleFunction gSlowRocketsFunction("slowRockets", SlowRocketsCommand, 0, false);

}  // namespace

bool& SimProjectile::ShowOutline() {
    // One switch shared by every projectile, returned by reference so that the console command can
    // flip it in place.
    static bool on = false;
    return on;
}

bool& SimProjectile::SlowRockets() {
    // Read by LaunchSpeed when a body is made, so flipping it leaves projectiles already in flight
    // at their speed.
    static bool on = false;
    return on;
}

SimProjectile::SimProjectile() = default;

SimProjectile::~SimProjectile() {
    // The body goes first, and with it the contact listener, which holds a pointer to
    // mCollisionListener in this object.
    DestroyRigidBody();
    ReleaseModel();
}

// --- Set-up

void SimProjectile::Initialize(KQObject* initData) {
    static constexpr const char* kWho = "SimProjectile::Initialize";
    auto* msg = dynamic_cast<KQGameMessage*>(initData);
    // The payload types are checked as a whole before any is read, so the getters below can rely
    // on index and type: 0 name, 1 data index, 2 position, 3 velocity, 4 launch time, 5 shooter, 6
    // range.
    if (!msg || !KQHasPayloads(msg,
                               {kClassID_KQStr, kClassID_KQUShort, kClassID_KQFloat3, kClassID_KQFloat3,
                                kClassID_KQFloat, kClassID_KQUInt, kClassID_KQFloat},
                               kWho))
        return;
    const std::uint16_t index = msg->GetPayloadUShort(1);
    const KQVector3 position = msg->GetPayloadFloat3(2);
    const KQVector3 velocity = msg->GetPayloadFloat3(3);
    const float range = msg->GetPayloadFloat(6);
    KQASSERT_TEXT(range > 0.0f, "mMaxRangeForDetonation > 0.0f");
    // Written as !(range > 0) rather than range <= 0 so that a NaN range, which fails every
    // comparison, is refused too.
    if (!Finite(position) || !Finite(velocity) || !std::isfinite(msg->GetPayloadFloat(4)) || !(range > 0.0f)) {
        KQChannelLine(0, kWho, " - a launch value that is not finite or a range not above 0, nothing made");
        return;
    }
    IVokDataMgr* data = IVokDataMgr::Get();
    const ProjectileFile* file = data ? data->GetProjectile(index) : nullptr;
    if (!file) {
        KQChannelLine(0, kWho, " - no projectile data of index ", index, ", nothing made");
        return;
    }
    SetActorName(KQString(msg->GetPayloadString(0)));
    mProjectileFile = file;
    mLaunchPosition = position;
    mLaunchVelocity = velocity;
    mLaunchTime = msg->GetPayloadFloat(4);
    mShooterID = msg->GetPayloadUInt(5);
    mMaxRangeForDetonation = range;
    mDetonateOnImpact = file->GetDetonateOnImpact();
    // One line per launch (not per frame): what flies, whose it is and from where.
    KQChannelLine(0, "SimProjectile: ", file->GetFileName().CStr(), " of ", mShooterID,
                  " initialised by kMsgID_InitSimProjectile (430) at ", position.x, " ", position.y, " ", position.z);
    // The missile box is longest along x, so the world's x axis is turned onto the flight
    // direction. A zero velocity has no direction and leaves mLaunchRotation as it was.
    if (!mLaunchVelocity.IsZero()) mLaunchRotation = RotationOnto(WorldXAxis(), mLaunchVelocity);
    if (!LoadModel()) {
        KQChannelLine(0, "SimProjectile: Could not initialize models for projectile index ", index);
        KQASSERT(false);
        return;
    }
    // Done after the rotation is worked out, which is harmless because the cap changes the length
    // of the velocity and not its direction. The stored launch velocity is therefore the one
    // actually flown.
    mLaunchVelocity = LaunchSpeed(mLaunchVelocity);
    CreateRigidBody(mLaunchPosition, mLaunchRotation, mLaunchVelocity);
    // CreateRigidBody has just filled mState; copying it makes the previous state the launch state
    // too, rather than a default one.
    mPreviousState.CopyFrom(mState);
}

bool SimProjectile::LoadModel() {
    KQASSERT(GetActor() == nullptr && "mActor == NULL");
    if (GetActor()) return true;
    // The actor and node are made whether or not a model is found, so a projectile with a missing
    // model still flies and detonates; the failure is only logged.
    auto* actor = new Actor(0);
    auto* node = new KQNode();
    actor->SetNode(node);
    actor->SetName(GetActorName());
    KQRenderer* renderer = KQRenderer::Get();
    const KQString& name = mProjectileFile->GetModelFileName();
    // Lowered only for the test of the ending; the renderer is given the name as the data file
    // spells it.
    KQString lower = name;
    lower.ToLower();
    bool loaded = false;
    if (lower.EndsWith(KQString(".pob"))) {
        // A placed object (the samples' projectiles are): its node tree hangs under ours.
        IKQNode* object = renderer ? renderer->LoadPOB(name.CStr(), kProjectileModelType, false) : nullptr;
        if (object && object->GetNode()) {
            node->AddChild(object->GetNode());
            loaded = true;
        }
    } else {
        // Only this branch sets mModel, so only a model fetched here is handed back to the
        // renderer in ReleaseModel.
        mModel = renderer ? renderer->GetModel(name.CStr(), kProjectileModelType) : nullptr;
        if (mModel) node->AttachItem(mModel);
        loaded = mModel != nullptr;
    }
    if (!loaded) KQChannelLine(0, "SimProjectile: Could not load model ", name.CStr());
    SetActor(actor, node);
    Scene* scene = Scene::Get();
    if (scene && scene->GetRoomCount() > 0) actor->SetRoom(scene->GetRoom(0));
    // Placed at the launch point at once, as Update moves the node only from the next frame on.
    SetPosition(mLaunchPosition);
    SetOrientation(mLaunchRotation);
    MarkTransformDirty();
    // Holds only until a body is made: CreateRigidBody sets the invalid type. A projectile
    // restored without a body keeps the box.
    SetCollisionType(kBoxCollisionType);
    Set2DCollisionType(kInvalidCollisionType);
    const SimScene* simScene = SimScene::Get();
    SetRoom(simScene ? simScene->GetRoom(0) : nullptr);
    return true;
}

void SimProjectile::ReleaseModel() {
    // Both pointers are read before SetActor clears them; afterwards they could no longer be
    // reached for deletion.
    KQNode* node = GetNode();
    IActor* actor = GetActor();
    if (!actor && !node) return;
    SetRoom(nullptr);
    SetActor(nullptr, nullptr);
    if (auto* body = dynamic_cast<Actor*>(actor)) {
        // The actor is detached from its room and node before it is deleted, and the node is
        // deleted separately below.
        body->SetRoom(nullptr);
        body->SetNode(nullptr);
        delete body;
    }
    delete node;
    // Released after the node, because the model is attached to that node.
    if (mModel) {
        if (KQRenderer* renderer = KQRenderer::Get()) renderer->ReleaseModel(mModel);
        mModel = nullptr;
    }
}

KQVector3 SimProjectile::LaunchSpeed(const KQVector3& velocity) const {
    // A zero vector cannot be normalized, so it is passed back before either scaling below.
    if (velocity.IsZero()) return velocity;
    // Applies at any non-zero speed, so a missile launched at 100 or at 0.1 leaves at 0.25.
    // Ballistic projectiles go on to the cap.
    if (SlowRockets() && !IsBallistic()) return velocity.Normalized() * kSlowRocketSpeed;
    // Squared lengths are compared, which saves a square root: (200, 0, 0) gives 40000 against
    // 22500 and becomes (150, 0, 0).
    if (velocity.LengthSquared() > kMaxLaunchSpeed * kMaxLaunchSpeed) return velocity.Normalized() * kMaxLaunchSpeed;
    return velocity;
}

std::uint32_t SimProjectile::ShooterSubGroup() const {
    IVokObjectMgr* objects = IVokObjectMgr::Get();
    // kNoHit doubles as the id for no shooter, so it is never looked up.
    KQGameObject* shooter = objects && mShooterID != kNoHit ? objects->GetGameObject(mShooterID) : nullptr;
    auto* soldier = dynamic_cast<SimHuman*>(shooter);
    HumanMotion* motion = soldier ? soldier->GetHumanMotion() : nullptr;
    // A shooter that is not a soldier, has no motion or no longer exists gives subgroup 0. The
    // value goes into the body's filter word, tying the projectile to the ragdoll of the one who
    // fired it.
    return motion ? motion->GetRagdollSubGroup() : 0;
}

void SimProjectile::CreateRigidBody(const KQVector3& position, const KQQuat& rotation, KQVector3 velocity) {
    // A body from an earlier flight is taken down first, so the object owns at most one body,
    // action and listener.
    DestroyRigidBody();
    const bool ballistic = IsBallistic();
    plat::phys::Shape* shape = nullptr;
    if (ballistic) {
        shape = new plat::phys::SphereShape(kBallisticRadius);
        KQASSERT(shape && "sphereShape");
    } else {
        // Half extents, so the box measures 0.3 along x and 0.15 along y and z.
        shape = new plat::phys::BoxShape(kMissileHalfLength, kMissileHalfWidth, kMissileHalfWidth);
        KQASSERT(shape && "boxShape");
    }
    plat::phys::BodyDesc desc;
    desc.shape = shape;
    desc.motion = plat::phys::kMotion_SphereInertia;
    desc.mass = 1.0f;
    desc.friction = 0.5f;
    desc.restitution = 0.5f;
    // A thrown grenade rolls out and stops a few metres on, rather than rolling on at the
    // speed it landed with (a sphere without rolling resistance loses none of it).
    if (ballistic) desc.rollingFriction = kBallisticRollingFriction;
    const float where[3] = {position.x, position.y, position.z};
    const float turn[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    for (int i = 0; i < 3; ++i) desc.position[i] = where[i];
    for (int i = 0; i < 4; ++i) desc.rotation[i] = turn[i];
    // The swept sphere keeps a fast projectile from passing through thin walls.
    desc.sweptRadius = kMissileHalfWidth;
    // The same limit as in LaunchSpeed, here kept by the physics engine during the flight.
    desc.maxLinearVelocity = kMaxLaunchSpeed;
    desc.filterWord = RigidBodyCollisionFilter::CalcFilterInfo(RigidBodyCollisionFilter::kFlag_Projectile,
                                                               ShooterSubGroup());
    mBody = new plat::phys::RigidBody(desc);
    KQASSERT(mBody && "mHavokRigidBody");
    // Gives up this method's own reference to the shape; it has to follow the body's construction,
    // which reads desc.shape.
    shape->RemoveReference();
    // The cast matters: with two base classes the ISimBodyOwner part may lie at another address
    // than the object, and ControllerOf casts the untyped pointer back to exactly that type. It is
    // set before the body enters the world, so the contact code can find the controller from the
    // first contact.
    mBody->SetOwner(static_cast<ISimBodyOwner*>(this));

    // Initialize passes a velocity already limited, for which this changes nothing of note; Read
    // passes the saved flight velocity, which is limited here for the first time.
    velocity = LaunchSpeed(velocity);
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    mBody->SetLinearVelocity(v);
    mState.mPosition = position;
    mState.mVelocity = velocity;
    mState.mRotation = rotation;

    if (SimScenePhysics* physics = ScenePhysics()) physics->AddRigidBody(mBody);
    // The listener goes with the body and clears the pointer to it as it does.
    new ProjectileCollisionListener(mBody, false, &mCollisionListener, mShooterID);
    // Set even when there is no scene physics to add the body to. The flag means that a flight is
    // under way: Update runs only while it is set, and Write saves it.
    mInWorld = true;
    if (!ballistic) {
        const VokConstants* constants = VokConstants::Get();
        const float g = constants ? constants->GetGravityMagnitude() : kGravity;
        // Gravity points down the z axis, so the vector handed to the action is (0, 0, -9.8) when
        // the default magnitude is used.
        const float vector[3] = {0.0f, 0.0f, -g};
        mAntiGravityAction = new AntiGravityAction(mBody, vector);
        if (SimScenePhysics* physics = ScenePhysics()) physics->AddAction(mAntiGravityAction);
    }
    SetCollisionType(kInvalidCollisionType);
    Set2DCollisionType(kInvalidCollisionType);
}

void SimProjectile::DestroyRigidBody() {
    SimScenePhysics* physics = ScenePhysics();
    // The action was built on mBody, so it leaves the world and is deleted before the body. Each
    // pointer is nulled once its object is gone, so a repeated call does nothing more.
    if (mAntiGravityAction) {
        if (physics) physics->RemoveAction(mAntiGravityAction);
        delete mAntiGravityAction;
        mAntiGravityAction = nullptr;
    }
    if (mBody) {
        // Leaving the world, or going, takes the collision listener with it.
        if (mBody->IsInWorld() && physics) physics->RemoveRigidBody(mBody);
        delete mBody;
        mBody = nullptr;
    }
    // mState is left alone, so the last place and velocity can still be asked for after the
    // flight.
    mInWorld = false;
}

// --- Queries

bool SimProjectile::IsBallistic() const {
    // Without a data file the projectile counts as ballistic, so it gets no action against gravity
    // and is not slowed by the console switch.
    return !mProjectileFile || mProjectileFile->GetType() == kProjectileType_Ballistic;
}

// Turns false again once the body is gone, because the listener clears its pointer; Update
// therefore reads the hit while the body still exists.
bool SimProjectile::HasCollided() const { return mCollisionListener && mCollisionListener->HasHit(); }

const ExplosionData* SimProjectile::GetExplosionRecord() const {
    return mProjectileFile ? &mProjectileFile->GetExplosionData() : nullptr;
}

// --- The frame

void SimProjectile::OnHit(VokSimController* other) {
    // The shooter's own body never counts, as a projectile may start its flight inside or right
    // beside it.
    if (!other || other->GetGameObjectID() == mShooterID) return;
    // Only noted here: the detonation waits for the next Update, which treats this controller as a
    // collision. Stopping the body meanwhile keeps it at the place of the hit.
    mHitController = other;
    if (mBody) {
        const float stop[3] = {0.0f, 0.0f, 0.0f};
        mBody->SetLinearVelocity(stop);
    }
}

void SimProjectile::Update() {
    if (!mInWorld) return;
    // Drawn before the state is refreshed, so the mark shows the place taken over in the previous
    // update.
    if (ShowOutline()) SimDebugShapes::Get().AddSphere(mState.mPosition, kOutlineRadius, kOutlineColour);
    // Must come before the body is read, or both states would hold the same frame.
    mPreviousState.CopyFrom(mState);
    KQASSERT(mBody && "mHavokRigidBody");
    if (!mBody) return;
    float p[3], v[3], q[4];
    mBody->GetPosition(p);
    mBody->GetLinearVelocity(v);
    mBody->GetRotation(q);
    mState.mPosition = KQVector3(p[0], p[1], p[2]);
    mState.mVelocity = KQVector3(v[0], v[1], v[2]);
    mState.mRotation = KQQuat(q[0], q[1], q[2], q[3]);
    if (GetNode() && GetActor()) {
        SetPosition(mState.mPosition);
        SetOrientation(mState.mRotation);
        MarkTransformDirty();
    }
    // Two sources can report a hit: the listener's latched contact, then mHitController from
    // OnHit, which overrides the id when both are present.
    bool collided = HasCollided();
    std::uint32_t hitID = kNoHit;
    if (collided) {
        VokSimController* a = ControllerOf(mCollisionListener->GetBodyA());
        VokSimController* b = ControllerOf(mCollisionListener->GetBodyB());
        // The projectile can be either body of the pair. When the other one has no controller, as
        // with the static world, hitID stays kNoHit although the collision counts.
        VokSimController* struck = a == this ? b : a;
        if (struck) hitID = struck->GetGameObjectID();
        mCollisionNormal = mCollisionListener->GetNormal();
    }
    if (mHitController) {
        hitID = mHitController->GetGameObjectID();
        collided = true;
    }
    // Asked first, so a projectile that has left the world is removed without detonating, even if
    // it also hit something or its time ran out in this frame.
    if (LeftTheWorld()) return;
    CheckDetonation(collided, hitID);
}

bool SimProjectile::LeftTheWorld() {
    if (!IsSimMaster()) return false;
    const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    const KQBoundbox bounds = sim ? sim->GetWorldBounds() : KQBoundbox();
    if (!IsOutsideWorld(bounds, mState.mPosition)) return false;
    const KQVector3& at = mState.mPosition;
    KQChannelLine(0, "SimProjectile: ", GetName(), " left the world at (", at.x, ", ", at.y, ", ", at.z, "), removed");
    // Takes the body down at once, without waiting for the delete message to be handled.
    DestroyRigidBody();
    const auto id = static_cast<unsigned int>(GetGameObjectID());
    KQSendMessage(kMsgID_DeleteGameObject, KQMessageRoute::MasterSendAll(kSystemChannel_Sim, true),
                  [id](KQGameMessage* out) { out->AddPayload(id); });
    return true;
}

bool SimProjectile::IsOutsideWorld(const KQBoundbox& bounds, const KQVector3& point) {
    const KQVector3& lo = bounds.GetMin();
    const KQVector3& hi = bounds.GetMax();
    // No world, no limits.
    if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) return false;
    // With x bounds of 0 and 100 the limits are -50 and 150: -50 is still inside, -51 is outside.
    // There is no test against hi.z, so a high lob is not removed at its top.
    return point.x < lo.x - kWorldMargin || point.x > hi.x + kWorldMargin || point.y < lo.y - kWorldMargin ||
           point.y > hi.y + kWorldMargin || point.z < lo.z - kWorldMargin;
}

void SimProjectile::CheckDetonation(bool collided, std::uint32_t hitID) {
    // Other consoles fly the projectile but never decide on its detonation.
    if (!IsSimMaster() || !mProjectileFile) return;
    // Game time, not a count of frames: launched at 12.0 with a delay of 4, the projectile goes
    // off in the first update at 16.0 or later, whatever it has touched.
    const float elapsed = KQClockMgr::GameTime() - mLaunchTime;
    // The straight line from the launch point, not the path flown, so bounces and arcs add nothing
    // to it.
    const float distance = mState.mPosition.Distance(mLaunchPosition);
    const bool detonate = (collided && mDetonateOnImpact) || elapsed >= mProjectileFile->GetDelayTime() ||
                          distance >= mMaxRangeForDetonation;
    if (!detonate) return;
    DestroyRigidBody();
    const std::uint32_t id = GetGameObjectID();
    const std::uint32_t shooter = mShooterID;
    // A fuse projectile reports no target even if it lies against one when it goes off; with
    // detonation on impact the id is passed on, and is still kNoHit if only the static world was
    // met.
    const std::uint32_t hit = mDetonateOnImpact ? hitID : kNoHit;
    KQSendMessage(kMsgID_DetonateProjectile, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(static_cast<unsigned int>(shooter));
        msg->AddPayload(static_cast<unsigned int>(hit));
    });
}

// --- Messages

void SimProjectile::RegisterMessageHandlers() {
    // Registered under the object's own id, so each projectile receives its own updates; the same
    // pair of message and id takes the handler off again.
    ProjectileHandler::Register(this, kMsgID_UpdateSimProjectile, GetGameObjectID(), &SimProjectile::HandleMessage);
}

void SimProjectile::UnregisterMessageHandlers() {
    // The manager may already be gone at shutdown, in which case there is nothing to take off.
    if (IVokObjectMgr* mgr = IVokObjectMgr::Get())
        mgr->UnregisterGameObjectMessageHandler(kMsgID_UpdateSimProjectile, GetGameObjectID());
}

void SimProjectile::HandleMessage(KQGameMessage* msg) {
    if (!msg || msg->GetMessageID() != kMsgID_UpdateSimProjectile) return;
    // Checked before either state is touched, so a malformed message leaves both as they were.
    if (!mState.IsValid(msg)) return;
    mPreviousState.CopyFrom(mState);
    mState.ReadFromMessage(msg);
}

// --- Stream form

void SimProjectile::Write(std::ostream& out) const {
    // The order and widths here are the record's format: Read takes the fields in the same
    // sequence, so a change on one side needs the same change on the other.
    VokSimController::Write(out);
    mState.Write(out);
    mPreviousState.Write(out);
    // The file is saved by name, not by its index, and Read looks it up by that name. Without a
    // file an empty name is written.
    const KQString name = mProjectileFile ? mProjectileFile->GetFileName() : KQString();
    // Length first, then the characters without a terminator.
    VokPut<std::uint32_t>(out, name.Length());
    out.write(name.CStr(), name.Length());
    VokPut<float>(out, mLaunchTime);
    VokPut<std::uint32_t>(out, mShooterID);
    VokPut<float>(out, mMaxRangeForDetonation);
    VokPutVector(out, mDirection);
    VokPutVector(out, mLaunchPosition);
    VokPutVector(out, mLaunchVelocity);
    VokPutQuat(out, mLaunchRotation);
    VokPut<std::uint8_t>(out, mInWorld ? 1 : 0);
}

void SimProjectile::Read(std::istream& in) {
    static constexpr const char* kWho = "SimProjectile::Read";
    VokSimController::Read(in);
    if (!in) return;
    // Everything is read into locals and checked before the projectile's own members change, so a
    // refused record leaves the current flight running; only the base part has been read by then.
    SimProjectileState state, previous;
    state.Read(in);
    if (in) previous.Read(in);
    if (!in) return;
    VokStreamReader r(in, kWho);
    const KQString name = r.Text(kMaxFileNameLength);
    const float launchTime = r.Get<float>();
    const std::uint32_t shooter = r.Get<std::uint32_t>();
    const float range = r.Get<float>();
    const KQVector3 direction = r.Vector();
    const KQVector3 launchPosition = r.Vector();
    const KQVector3 launchVelocity = r.Vector();
    const KQQuat launchRotation = r.Quat();
    const bool inWorld = r.Get<std::uint8_t>() != 0;
    if (!r.Ok()) {
        // The reader refuses a short or oversized field without failing the stream: fail it,
        // so the caller sees the record was not read.
        in.setstate(std::ios::failbit);
        return;
    }
    // A place or velocity so large that its length overflows would turn to infinities once
    // the flight is capped and stepped: refused like a value that is not finite.
    const auto sane = [](const KQVector3& v) { return std::isfinite(v.LengthSquared()); };
    // Finite is not enough for places and velocities: a component of 1e20 is finite, but its
    // square, 1e40, is beyond the largest float (about 3.4e38), so the squared length is infinite
    // and the record is refused.
    if (!std::isfinite(launchTime) || !(range > 0.0f) || !Finite(direction) || !Finite(launchPosition) ||
        !Finite(launchVelocity) || !sane(launchVelocity) || !sane(launchPosition) || !sane(state.mVelocity) ||
        !sane(state.mPosition) || !sane(previous.mVelocity) || !sane(previous.mPosition)) {
        KQChannelLine(0, kWho, " - a launch value that is not finite, not read");
        in.setstate(std::ios::failbit);
        return;
    }
    IVokDataMgr* data = IVokDataMgr::Get();
    const ProjectileFile* file = data ? data->GetProjectileByName(name) : nullptr;
    if (!file) {
        KQChannelLine(0, kWho, " - no projectile data named ", name.CStr(), ", not restored");
        // Unknown data counts as a failed read, like a damaged field, so the caller can tell it
        // from a restored projectile.
        in.setstate(std::ios::failbit);
        return;
    }
    // From here on nothing can be refused. The old body goes before the new data comes in, and its
    // listener and any latched contact go with it.
    DestroyRigidBody();
    mState = state;
    mPreviousState = previous;
    mProjectileFile = file;
    // Not part of the record: taken from the data file again, as in Initialize.
    mDetonateOnImpact = file->GetDetonateOnImpact();
    mLaunchTime = launchTime;
    mShooterID = shooter;
    mMaxRangeForDetonation = range;
    mDirection = direction;
    mLaunchPosition = launchPosition;
    mLaunchVelocity = launchVelocity;
    mLaunchRotation = launchRotation;
    // A hit noted by OnHit belongs to the flight being replaced and would otherwise detonate the
    // restored one in its first update.
    mHitController = nullptr;
    // Needs mProjectileFile and the launch values, so it comes after they are set. An actor that
    // is already there is kept.
    if (!GetActor()) LoadModel();
    // LoadModel turns the node to the launch rotation; the saved state may have turned since.
    if (GetActor()) SetOrientation(mState.mRotation);
    // A projectile in flight flies on from where it was saved; a detonated one is not
    // made again.
    if (inWorld) CreateRigidBody(mState.mPosition, mState.mRotation, mState.mVelocity);
}
