/*
 * Lets the physics simulation move a map object. BuildRigidBody makes a body from the node's
 * model; from then on the body leads and Update copies its pose to the node, while PlaceBody goes
 * the other way after a build or a read. Gunshots and explosions do not push the body themselves:
 * they send a message through SendDamaged, and ApplyRigidBodyDamage turns the same four values
 * into an impulse. Velocities read before a body exists wait in mReadLinearVelocity and
 * mReadAngularVelocity until PlaceBody applies them.
 */
#include "objects/mapobjects/SimRigidBody.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

#include "core/debug/KQAssert.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQQuat.h"
#include "core/math/KQRandom.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "objects/mapobjects/MapObjectPhysics.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysMass.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"
#include "scene/node/KQNode.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "world/physics/DynamicObjectShape.h"
#include "world/physics/SimRigidBodyCollisionListener.h"
#include "world/physics/SimScenePhysics.h"
#include "world/physics/SimShapeMgr.h"
#include "world/scene/SimScene.h"

namespace {

void ToArray(const KQVector3& v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// A world transform as the physics kit's place and rotation (x, y, z, w).
void PoseArrays(const KQTransform& place, float at[3], float rotation[4]) {
    ToArray(place.GetPosition(), at);
    KQQuat q;
    q.FromMatrix(place.GetRotation());
    rotation[0] = q.x;
    rotation[1] = q.y;
    rotation[2] = q.z;
    rotation[3] = q.w;
}

}  // namespace

SimRigidBody::SimRigidBody() = default;

SimRigidBody::~SimRigidBody() { ReleaseBody(); }

void SimRigidBody::ReleaseBody() {
    if (mRigidBody) {
        // Leaving the world, or going, takes the listener with it.
        if (mWorld && mRigidBody->IsInWorld()) mWorld->RemoveBody(mRigidBody);
        delete mRigidBody;
        mRigidBody = nullptr;
    }
    // The build's own reference to the shape is dropped only once the body that uses it is gone.
    // Both pointers end up null, so a second call does nothing.
    if (mShape) mShape->RemoveReference();
    mShape = nullptr;
}

void SimRigidBody::BuildRigidBody() {
    KQNode* node = GetNode();
    // Building again over an existing body would lose the pointer to the first, so ReleaseBody has
    // to come before a rebuild.
    if (!node || mRigidBody) return;
    const SimScene* scene = SimScene::Get();
    const SimScenePhysics* physics = scene ? scene->GetPhysics() : nullptr;
    mWorld = physics ? physics->GetHavokWorld() : nullptr;
    // Brings the node up to date before its bounds, radius and world transform are read below.
    node->Update();
    IKQNode* model = FindModelNode(node);
    mPhysicsData = ReadModelPhysics(model ? model->GetModelInterface() : nullptr);
    std::vector<plat::phys::Shape*> shapes;
    if (HasPhysicsPrimitives(mPhysicsData.get())) SimShapeMgr::Get()->BuildShapes(mPhysicsData.get(), shapes);
    if (shapes.empty()) {
        KQBoundbox box;
        node->GetBoundingBox(box, false, true);
        const KQVector3 half = (box.GetMax() - box.GetMin()) * 0.5f;
        // Bounds from -1 to 3 on an axis give a half extent of 2 about a centre of 1. A flat or
        // NaN extent fails this test, and the object then has no body but keeps its earlier
        // collision types, which are turned off only at the end.
        if (!(half.x > 0.0f && half.y > 0.0f && half.z > 0.0f)) return;
        // The box about the bounds' centre (the origin for a model built about its own).
        auto* child = new plat::phys::BoxShape(half.x, half.y, half.z);
        float at[3];
        ToArray(box.GetCenter(), at);
        const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        shapes.push_back(new plat::phys::TransformShape(child, at, identity));
        // The transform shape holds the box from here on, so the reference held here is given up.
        // The shapes handed to mShape below are treated the same way.
        child->RemoveReference();
    }
    mShape = new DynamicObjectShape(shapes.data(), static_cast<int>(shapes.size()));
    for (plat::phys::Shape* shape : shapes) shape->RemoveReference();
    if (HasPhysicsMesh(mPhysicsData.get())) {
        std::vector<plat::phys::Shape*> details;
        std::vector<std::int32_t> surfaces;
        SimShapeMgr::Get()->BuildMeshShapes(mPhysicsData.get(), details, surfaces);
        // One index serves both lists, so surfaces must be at least as long as details. A model
        // with a mesh but no primitives has the bounds box as well as these shapes.
        for (std::size_t i = 0; i < details.size(); ++i) {
            mShape->AddPropShape(details[i], surfaces[i]);
            details[i]->RemoveReference();
        }
    }
    plat::phys::BodyDesc desc;
    desc.shape = mShape;
    desc.motion = plat::phys::kMotion_BoxInertia;
    // Mass grows with the bounding radius; the floor of 0.1 keeps a tiny model from a mass at or
    // near zero.
    desc.mass = std::max(node->GetBoundingSphere().GetRadius() * kMassPerRadius, 0.1f);
    desc.useMassProperties = plat::phys::ComputeVolumeMassProperties(mShape, desc.mass, desc.massProperties);
    desc.linearDamping = kLinearDamping;
    desc.angularDamping = kAngularDamping;
    desc.restitution = kRestitution;
    PoseArrays(node->GetWorldTransform(), desc.position, desc.rotation);
    mRigidBody = new plat::phys::RigidBody(desc);
    mRigidBody->SetOwner(static_cast<ISimBodyOwner*>(this));
    // Without a world the body is still built; mWorld is then null, which ReleaseBody allows for.
    if (mWorld) mWorld->AddBody(mRigidBody);
    // The new pointer is not stored by this line: the listener is given the address of
    // mCollisionListener, which Update tests before each use.
    new SimRigidBodyCollisionListener(mRigidBody, &mCollisionListener);
    // The description already holds the pose. This call matters for the velocities an earlier Read
    // may have left, which the description is not given.
    PlaceBody();
    Set2DCollisionType(kInvalidCollisionType);
    // No box of the movable map objects beside it: the rigid body is its collision.
    SetCollisionType(kInvalidCollisionType);
}

void SimRigidBody::PlaceBody() {
    KQNode* node = GetNode();
    if (!mRigidBody || !node) return;
    float at[3], q[4];
    PoseArrays(node->GetWorldTransform(), at, q);
    mRigidBody->SetPosition(at);
    mRigidBody->SetRotation(q);
    float v[3], w[3];
    ToArray(mReadLinearVelocity, v);
    ToArray(mReadAngularVelocity, w);
    mRigidBody->SetLinearVelocity(v);
    mRigidBody->SetAngularVelocity(w);
    // Only a body with some speed is woken, so one saved at rest is not set going by being placed.
    if (mReadLinearVelocity.LengthSquared() > 0.0f || mReadAngularVelocity.LengthSquared() > 0.0f) mRigidBody->Activate();
}

// --- Stream form

void SimRigidBody::Write(std::ostream& out) const {
    SimDynamic::Write(out);
    // Without a body these starting values are what is saved: the node's pose, if there is a node,
    // and the velocities last read. An object saved before its body is built therefore does not
    // lose its motion.
    KQVector3 position(0.0f, 0.0f, 0.0f), linear = mReadLinearVelocity, angular = mReadAngularVelocity;
    KQQuat rotation;
    if (const KQNode* node = GetNode()) {
        position = node->GetWorldTransform().GetPosition();
        rotation.FromMatrix(node->GetWorldTransform().GetRotation());
    }
    // A live body takes precedence, since the node is only as fresh as the last Update.
    if (mRigidBody) {
        float p[3], q[4], v[3], w[3];
        mRigidBody->GetPosition(p);
        mRigidBody->GetRotation(q);
        mRigidBody->GetLinearVelocity(v);
        mRigidBody->GetAngularVelocity(w);
        position = KQVector3(p[0], p[1], p[2]);
        rotation = KQQuat(q[0], q[1], q[2], q[3]);
        linear = KQVector3(v[0], v[1], v[2]);
        angular = KQVector3(w[0], w[1], w[2]);
    }
    VokPutVector(out, position);
    VokPutQuat(out, rotation);
    VokPutVector(out, linear);
    VokPutVector(out, angular);
}

void SimRigidBody::Read(std::istream& in) {
    SimDynamic::Read(in);
    if (!in) return;
    VokStreamReader r(in, "SimRigidBody::Read");
    const KQVector3 position = r.Vector();
    KQQuat rotation = r.Quat();
    const KQVector3 linear = r.Vector();
    const KQVector3 angular = r.Vector();
    if (!r.Ok()) return in.setstate(std::ios::failbit);
    const float values[] = {position.x, position.y, position.z, linear.x, linear.y, linear.z, angular.x, angular.y, angular.z};
    bool finite = true;
    for (float value : values) finite = finite && std::isfinite(value);
    // A rotation too small or too large to measure cannot be made a unit one.
    const float squared = rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w;
    // (0, 0, 0, 0.0005) measures 2.5e-7 and is refused, while (0, 0, 0, 2) measures 4 and is
    // normalized below. The base has already read its part by now, but this class's velocities and
    // the body are still untouched.
    if (!finite || !std::isfinite(squared) || squared < 1e-6f) {
        r.Fail(finite ? "body rotation" : "body place or velocity", 0);
        return in.setstate(std::ios::failbit);
    }
    // One saved as a unit rotation is kept bit for bit.
    if (std::fabs(squared - 1.0f) > 1e-5f) rotation.Normalize();
    mReadLinearVelocity = linear;
    mReadAngularVelocity = angular;
    // The node has to be moved first, because PlaceBody takes the pose from its world transform.
    // Without a body the node alone carries the restored place.
    if (KQNode* node = GetNode()) {
        node->GetLocalTransform().SetTranslation(position);
        node->GetLocalTransform().SetRotation(KQMatrix33(rotation));
        node->Update();
        MarkPoseDirty();
    }
    PlaceBody();
}

void SimRigidBody::Update() {
    if (mRigidBody) {
        float p[3], q[4];
        mRigidBody->GetPosition(p);
        mRigidBody->GetRotation(q);
        if (KQNode* node = GetNode()) {
            node->GetLocalTransform().SetTranslation(KQVector3(p[0], p[1], p[2]));
            node->GetLocalTransform().SetRotation(KQMatrix33(KQQuat(q[0], q[1], q[2], q[3])));
            node->Update();
            MarkPoseDirty();
        }
        // Moved on before the write, so mVelocityIndex names the newest sample. Past the last slot
        // it returns to 0 and the oldest sample is overwritten.
        if (++mVelocityIndex >= kRingSize) mVelocityIndex = 0;
        float v[3], w[3];
        mRigidBody->GetLinearVelocity(v);
        mRigidBody->GetAngularVelocity(w);
        mLinearVelocities[mVelocityIndex] = KQVector3(v[0], v[1], v[2]);
        mAngularVelocities[mVelocityIndex] = KQVector3(w[0], w[1], w[2]);
    }
    // Contacts are copied before the base's run and the listener's flags cleared after it, so that
    // run works with what was gathered since the last one. Without a listener both read 0.
    mHadContact = mCollisionListener && mCollisionListener->HadContact() ? 1 : 0;
    mHadHardContact = mCollisionListener && mCollisionListener->HadSignificantContact() ? 1 : 0;
    SimDynamic::Update();
    if (mCollisionListener) mCollisionListener->ClearFlags();
}

KQVector3 SimRigidBody::GetAverageLinearVelocity() const {
    KQVector3 sum(0.0f, 0.0f, 0.0f);
    for (const KQVector3& v : mLinearVelocities) sum += v;
    // Divides by the full ring size even before each slot has been written, so in the first runs
    // the slots' starting values count towards the average.
    return sum * (1.0f / kRingSize);
}

KQVector3 SimRigidBody::GetAverageAngularVelocity() const {
    KQVector3 sum(0.0f, 0.0f, 0.0f);
    for (const KQVector3& v : mAngularVelocities) sum += v;
    return sum * (1.0f / kRingSize);
}

// --- Damage

void SimRigidBody::SendDamaged(std::uint8_t kind, const KQVector3& point, const KQVector3& direction,
                               float magnitude) const {
    KQASSERT(magnitude >= 0.0f && magnitude < 256.0f && "forceMagnitude >= 0.0f && forceMagnitude < 256.0f");
    // The byte holds 0-255 whatever the figure.
    const float clamped = std::isfinite(magnitude) ? std::clamp(magnitude, 0.0f, 255.0f) : 0.0f;
    KQSendMessage(kMsgID_RigidBodyDamaged, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(GetGameObjectID()));
        msg->AddPayload(static_cast<unsigned char>(kind));
        msg->AddPayload(point);
        msg->AddPayload(direction);
        // Converting a NaN or out-of-range float to a byte is undefined in C++, hence the clamp
        // beforehand. 300 goes out as 255, NaN and infinity as 0, and 37.9 is cut to 37.
        msg->AddPayload(static_cast<unsigned char>(clamped));
    });
}

void SimRigidBody::ApplyGunshot(const GunshotHit& hit, float& energy) {
    (void)energy;  // the shot goes on
    // The random factor is drawn before the message is sent, so its receivers work from one
    // figure, between half and full strength.
    const float magnitude = kGunshotMagnitude * Random().FloatRange(0.5f, 1.0f);
    // The mask keeps the low seven bits, so a location of 130 goes out as 2. ApplyRigidBodyDamage
    // tests this same byte for kExplosionKind.
    SendDamaged(static_cast<std::uint8_t>(hit.mLocation & 127u), hit.mPoint, hit.mNormal, magnitude);
}

void SimRigidBody::ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location,
                                  bool forced, bool shaped, bool inFront, bool inCone, const KQPlane* conePlanes,
                                  float distance, const KQVector3& centre, const KQVector3& direction, bool first) {
    (void)source, (void)explosion, (void)location, (void)forced, (void)shaped, (void)inFront, (void)inCone;
    (void)conePlanes;
    // Only a call with first set goes on. The negated comparison also turns away a NaN distance,
    // which a plain test for distance >= kBlastReach would let through.
    if (!first || !(distance < kBlastReach)) return;
    const float magnitude = kBlastMagnitude * (1.0f - (kBlastReach - distance) / kBlastReach);
    SendDamaged(kExplosionKind, centre, direction, magnitude);
}

void SimRigidBody::ApplyRigidBodyDamage(std::uint8_t kind, const KQVector3& point, const KQVector3& direction,
                                        std::uint8_t magnitude) {
    if (!mRigidBody) return;
    float impulse[3];
    // The impulse runs against direction, which for a gunshot is the hit's normal: (0, 0, 1) with
    // magnitude 40 gives (0, 0, -40).
    ToArray(direction * -static_cast<float>(magnitude), impulse);
    // A blast pushes the body as a whole, with no point of attack and so no spin, and returns
    // before the bullet hole is made.
    if (kind & kExplosionKind) {
        mRigidBody->Activate();
        mRigidBody->ApplyLinearImpulse(impulse);
        return;
    }
    float at[3];
    ToArray(point, at);
    mRigidBody->ApplyImpulseAtPoint(impulse, at);
    if (IVokEffectsMgr* effects = IVokEffectsMgr::Get()) {
        // The kind fills the high byte and the low eight bits of the room id the low one: kind 3
        // in room 261 gives 0x0305.
        const auto surface = static_cast<std::uint16_t>((static_cast<std::uint32_t>(kind) << 8) | (GetRoomID() & 0xFFu));
        effects->AddBullethole(point, direction, surface, GetNode(), 1);
    }
}
