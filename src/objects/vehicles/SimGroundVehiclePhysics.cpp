// The ground vehicle's physics: its chassis shape and body, the ray-cast vehicle the set-up
// builds over them, the keyframed turret, barrel, tread and wheel bodies, the driving inputs,
// the per-frame synchronisation of the model with the physics, placing, enabling, holding
// still and damaged wheels.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "objects/vehicles/SimGroundVehicle.h"
#include "objects/vehicles/VehicleBodyArrays.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysVehicle.h"
#include "frame/system/IKQSystemDirectory.h"
#include "render/IKQNode.h"
#include "assets/character/IMotionManager.h"
#include "scene/effect/IAnimatedTextureEffect.h"
#include "scene/model/KQModel.h"
#include "scene/node/KQNode.h"
#include "scene/portal/IActor.h"
#include "simulation/groundvehicle/GroundVehicleActions.h"
#include "render/resources/KQPhysicsChunk.h"
#include "world/physics/SimScenePhysics.h"
#include "world/physics/SimShapeMgr.h"
#include "world/physics/VehicleShape.h"
#include "world/scene/SimScene.h"

using plat::phys::RigidBody;

namespace {

// One damping value serves linear and angular motion alike, on the chassis and on the bodies
// MakeBody builds.
constexpr float kBodyDamping = 0.2f;
constexpr float kChassisFriction = 0.05f;
constexpr float kPartFriction = 0.8f;
constexpr float kRestitution = 0.05f;
constexpr float kPartMass = 1000.0f;
constexpr float kWheelMass = 1.0f;
constexpr float kChassisMass = 1.0f;
constexpr float kGroundProbeHeight = 2.0f;
constexpr float kRoomProbeHeight = 0.1f;

using vehicle_body::Physics;
using vehicle_body::ToArray;

// Takes the rotation part alone. The translation is dropped, so callers pass the position
// separately.
KQQuat RotationOf(const KQTransform& transform) {
    KQQuat q;
    q.FromMatrix(transform.GetRotation());
    return q;
}

// A box over the node's models, in its parent's frame or its own, as a shape placed at the
// box's centre.
plat::phys::Shape* BoxOf(IKQNode* node, bool inParentSpace) {
    KQBoundbox box;
    if (!SimGroundVehicle::ModelBoxOf(node, inParentSpace, box)) return nullptr;
    const KQVector3 half = (box.GetMax() - box.GetMin()) * 0.5f;
    // The comparison is written as a negated "greater than zero" so that NaN extents fail it as
    // well as flat or inverted boxes; the finite test then catches infinite ones. A box from (-1,
    // -2, 0) to (1, 2, 1) gives half extents (1, 2, 0.5) and passes.
    if (!(half.x > 0.0f && half.y > 0.0f && half.z > 0.0f) || !std::isfinite(half.LengthSquared())) return nullptr;
    auto* shape = new plat::phys::BoxShape(half.x, half.y, half.z);
    float centre[3];
    ToArray(box.GetCenter(), centre);
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // A box shape is centred on its own origin, so the offset of the model's box has to come from
    // a wrapping transform shape. The wrapper keeps the box from here on, and the local reference
    // is dropped. The caller receives the wrapper with one reference and must release it.
    auto* placed = new plat::phys::TransformShape(shape, centre, identity);
    shape->RemoveReference();
    return placed;
}

// The physics data of a node's models (the node's own and its model children's, their
// placement carried, and the node's own when asked): the corners of their collision boxes
// and their spheres for the hull, their collision meshes for the detail shapes. False when
// none of them has physics data.
bool PhysicsDataOf(IKQNode* node, bool inParentSpace, SimPhysicsData& out) {
    bool any = false;
    // Null stands for "no further transform", which leaves the points in the node's own frame.
    // With inParentSpace a child's point goes through two steps, the child's local transform first
    // and then the node's.
    const KQTransform* own = inParentSpace ? &node->GetLocalTransformConst() : nullptr;
    const auto add = [&](IKQNode* holder, const KQTransform* placed) {
        const auto* model = holder && holder->GetNode() ? dynamic_cast<const KQModel*>(holder->GetNode()->GetModel()) : nullptr;
        const KQPhysicsChunk* chunk = model ? model->GetPhysicsChunk() : nullptr;
        if (!chunk) return;
        any = true;
        const auto place = [&](const KQVector3& p) {
            const KQVector3 q = placed ? placed->TransformPoint(p) : p;
            return own ? own->TransformPoint(q) : q;
        };
        for (std::uint16_t i = 0; i < chunk->GetNumBoxes(); ++i) {
            const KQBoundbox& box = chunk->GetBox(i);
            const KQVector3& lo = box.GetMin();
            const KQVector3& hi = box.GetMax();
            // Inverted or NaN boxes are skipped. A box whose minimum equals its maximum on some
            // axis still passes and gives coinciding corners.
            if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) continue;
            // The three low bits of c choose the low or high side on x, y and z. For c = 5, binary
            // 101, the corner is (hi.x, lo.y, hi.z).
            for (int c = 0; c < 8; ++c)
                out.mConvexPoints.push_back(place(KQVector3((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z)));
        }
        for (std::uint16_t i = 0; i < chunk->GetNumSpheres(); ++i) {
            const KQBoundingSphere& sphere = chunk->GetSphere(i);
            // Only the centre goes through the transforms; the radius is taken over unchanged.
            if (sphere.GetRadius() > 0.0f) out.mSpheres.push_back({place(sphere.GetCenter()), sphere.GetRadius()});
        }
        const KQCollisionChunk& mesh = chunk->GetCollisionChunk();
        // Must be read before this mesh's vertices are pushed. The models share one vertex array,
        // so a mesh's indices need the count already there as their offset: if the first model
        // brought 40 vertices, the second one's index 0 means entry 40.
        const auto base = static_cast<std::uint32_t>(out.mMeshVertices.size());
        for (std::uint32_t i = 0; i < mesh.GetNumVertices(); ++i) out.mMeshVertices.push_back(place(mesh.GetVertices()[i]));
        out.AppendCollisionGroups(mesh, base);
    };
    add(node, nullptr);
    // Only direct children that are model nodes are visited; anything deeper in the tree adds
    // nothing.
    for (std::uint32_t i = 0; i < node->GetNumberOfChildren(); ++i) {
        IKQNode* child = node->GetChild(i);
        if (child && child->IsModelNode()) add(child, &child->GetLocalTransformConst());
    }
    return any;
}

}  // namespace

// The hull of a node through the shape manager: the convex shapes of its models' collision
// boxes and spheres as the list's children, one mesh detail shape per index group with its
// surface as the prop index. A node whose models carry no physics data, or no boxes, is
// its models' box, which also serves as the one detail shape that rays meet.
VehicleShape* SimGroundVehicle::CreateHull(IKQNode* node, bool inParentSpace, const KQString& name) {
    if (!node) return nullptr;
    auto data = std::make_unique<SimPhysicsData>();
    VehicleShape* shape = nullptr;
    // Having a physics chunk is not enough, since the chunk may hold collision meshes alone.
    // Without a box corner or a sphere there is nothing to build the convex list from, and the
    // model box below is used instead.
    if (PhysicsDataOf(node, inParentSpace, *data) && (!data->mConvexPoints.empty() || !data->mSpheres.empty())) {
        std::vector<plat::phys::Shape*> convex;
        const SimShapeMgr* shapes = SimShapeMgr::Get();
        shapes->BuildShapes(data.get(), convex);
        if (!convex.empty()) {
            shape = new VehicleShape(convex.data(), static_cast<int>(convex.size()));
            // The list shape holds its children itself, so the references from BuildShapes are
            // given up here. The same hand-over is made for the detail shapes below.
            for (plat::phys::Shape* child : convex) child->RemoveReference();
            std::vector<plat::phys::Shape*> details;
            std::vector<std::int32_t> surfaces;
            shapes->BuildMeshShapes(data.get(), details, surfaces);
            for (std::size_t i = 0; i < details.size(); ++i) {
                shape->AddDetailShape(details[i], surfaces[i]);
                details[i]->RemoveReference();
            }
            // Rays are tested against detail shapes, so a hull without collision meshes lends its
            // first convex child for that, with surface 0.
            if (details.empty()) shape->AddDetailShape(shape->GetChild(0), 0);
        }
    }
    // Reached without usable physics data and also when BuildShapes returned no shape. If the
    // models have no usable box either, the result is null and the data is freed with its
    // unique_ptr.
    if (!shape) {
        plat::phys::Shape* box = BoxOf(node, inParentSpace);
        if (!box) return nullptr;
        shape = new VehicleShape(&box, 1);
        shape->AddDetailShape(box, 0);
        box->RemoveReference();
    }
    shape->SetDetailRayCastEnabled(true);
    shape->SetName(name);
    // The mesh shapes read the data's arrays: it lives as long as the vehicle's physics.
    mHullData.push_back(std::move(data));
    return shape;
}

namespace {

RigidBody* MakeBody(plat::phys::Shape* shape, plat::phys::MotionType motion, float mass, float friction,
                    const KQVector3& position, const KQQuat& rotation, std::uint32_t filter, void* owner,
                    std::uint32_t location) {
    plat::phys::BodyDesc desc;
    desc.shape = shape;
    desc.motion = motion;
    // A keyframed body is given mass 0 whatever the caller passed: it goes where Place puts it and
    // is not pushed about by forces.
    desc.mass = motion == plat::phys::kMotion_Keyframed ? 0.0f : mass;
    ToArray(position, desc.position);
    ToArray(rotation, desc.rotation);
    desc.friction = friction;
    desc.restitution = kRestitution;
    desc.linearDamping = kBodyDamping;
    desc.angularDamping = kBodyDamping;
    desc.filterWord = filter;
    auto* body = new RigidBody(desc);
    // The owner is stored as an untyped pointer. Callers therefore cast to ISimBodyOwner* first,
    // because the address of that base can differ from the address of the vehicle object, and
    // whoever reads it back must get the same type.
    body->SetOwner(owner);
    body->SetNumber(location);
    return body;
}

// A null body is accepted, so callers can place parts that may never have been built. StopBody has
// no such check and needs a real body.
void Place(RigidBody* body, const KQVector3& position, const KQQuat& rotation) {
    if (!body) return;
    float p[3];
    float q[4];
    ToArray(position, p);
    ToArray(rotation, q);
    body->SetPosition(p);
    body->SetRotation(q);
}

void StopBody(RigidBody* body) {
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    body->SetLinearVelocity(zero);
    body->SetAngularVelocity(zero);
}

// Takes the pointer by reference and leaves it null, so a second call does nothing. The body has
// to leave the world before it is deleted, or the world would keep a dangling pointer.
void Remove(RigidBody*& body) {
    if (!body) return;
    if (body->IsInWorld())
        if (SimScenePhysics* physics = Physics()) physics->RemoveRigidBody(body);
    delete body;
    body = nullptr;
}

bool IsOwnedHere(std::uint8_t owner) {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    // Without a system directory there are no other systems to tell apart, and the vehicle counts
    // as owned here.
    return !systems || static_cast<std::uint32_t>(systems->GetLocalSystemID()) == owner;
}

void ReleaseShape(VehicleShape*& shape) {
    if (shape) shape->RemoveReference();
    shape = nullptr;
}

}  // namespace

KQQuat SimGroundVehicle::FacingRotation() const {
    KQQuat q;
    // The vehicle's forward axis is +x, and UpdateTurrets derives the facing direction from the
    // same axis. A direction of (0, 1, 0) gives a quarter turn about z. A direction alone carries
    // no roll, so a roll about the facing axis is lost on this path.
    q.FromTwoVectors(KQVector3(1.0f, 0.0f, 0.0f), mState.mFacingDirection);
    return q;
}

// The chassis body's place is its centre of mass; the vehicle's is the shape's origin.
KQVector3 SimGroundVehicle::ChassisPosition() const {
    // Until the ray-cast vehicle exists, and also when the set-up refused it, the stored state
    // position is the answer.
    if (!mRaycastVehicle) return mState.mPosition;
    float origin[3];
    mRaycastVehicle->GetChassisOrigin(origin);
    return KQVector3(origin[0], origin[1], origin[2]);
}

namespace {

void PlaceChassis(RigidBody* chassis, const KQVector3& origin, const KQQuat& rotation) {
    // The offset is turned with the chassis, so it runs along the vehicle's own down axis and not
    // the world's. For a vehicle lying on its roof the centre of mass ends up above the origin.
    const KQVector3 drop = rotation.Rotate(KQVector3(0.0f, 0.0f, -plat::phys::RaycastVehicle::kCentreOfMassDrop));
    Place(chassis, origin + drop, rotation);
}

}  // namespace

// --- Building

void SimGroundVehicle::CreateDestructionData() {
    SimScenePhysics* physics = Physics();
    // An existing hull means the physics was built before. This path only returns bodies to the
    // world and places them again, so calling the method repeatedly creates no second set. A
    // vehicle put to sleep by Disable stays out until Enable brings it back.
    if (mVehicleShape) {
        if (mChassisBody && !mChassisBody->IsInWorld() && physics && !mPhysicsAsleep) {
            physics->AddRigidBody(mChassisBody);
            for (RigidBody* wheel : mWheelRigidBodies)
                if (!wheel->IsInWorld()) physics->AddRigidBody(wheel);
        }
        PlaceVehicle();
        mVehicleShape->SetDetailRayCastEnabled(true);
        return;
    }
    if (!mBody || !physics || !physics->GetHavokWorld()) {
        KQChannelLine(0, "SimGroundVehicle: ", GetActorName().CStr(), mBody ? " - no physics world" : " - no <body>",
                      ": it has no physics");
        SimVehicle::CreateDestructionData();
        return;
    }
    mVehicleShape = CreateHull(mBody, true, GetActorName());
    KQASSERT(mVehicleShape && "mVehicleShape && \"Vehicle shape wasn't created -- things are about to get ugly!\"");
    if (!mVehicleShape) {
        KQChannelLine(0, "SimGroundVehicle: ", GetActorName().CStr(), " - no chassis shape, no physics");
        SimVehicle::CreateDestructionData();
        return;
    }
    // Has to follow CreateHull, because the tank and engine boxes are added to mVehicleShape, and
    // it comes before the chassis body is made from that shape.
    CreateEngineAndGasTankShapes();
    CreateTreadsRigidBody();

    const KQQuat facing = FacingRotation();
    plat::phys::ChassisDesc chassis;
    chassis.shape = mVehicleShape;
    chassis.mass = kChassisMass;
    ToArray(mState.mPosition, chassis.position);
    ToArray(facing, chassis.rotation);
    chassis.friction = kChassisFriction;
    chassis.linearDamping = kBodyDamping;
    chassis.angularDamping = kBodyDamping;
    chassis.filterWord = kFilterMainBody;
    mChassisBody = plat::phys::RaycastVehicle::CreateChassis(chassis);
    KQASSERT(mChassisBody && "chassisRigidBody");
    mChassisBody->SetOwner(static_cast<ISimBodyOwner*>(this));
    mChassisBody->SetNumber(kLocationChassis);
    physics->AddRigidBody(mChassisBody);

    mDriverInput = GroundVehicleSetup::CreateDriverInput();
    std::unique_ptr<plat::phys::RaycastVehicle> vehicle =
        mVehicleSetup.CreateVehicle(*physics->GetHavokWorld(), *mDriverInput, *mChassisBody, mSetupInfo);
    if (!vehicle) {
        // The set-up refused the wheels (it said why): the hull stays a body that drives nowhere.
        KQChannelLine(0, "SimGroundVehicle: ", GetActorName().CStr(), " - the physics vehicle was refused; it stands");
        // With the input gone UpdateDriverInput returns at once, and as mRaycastVehicle stays null
        // UpdateTurrets falls back to the base class.
        mDriverInput.reset();
    } else {
        // A borrowed pointer: the action below takes ownership through release(). It is valid only
        // as long as mGroundVehicleAction lives, which is why ReleasePhysics clears the two
        // together.
        mRaycastVehicle = vehicle.get();
        KQChannelLine(0, "SimGroundVehicle: ", GetActorName().CStr(), " drives on ", mRaycastVehicle->GetNumWheels(),
                      HasTreads() ? " tread wheels" : " wheels");
        mGroundVehicleAction = std::make_unique<GroundVehicleAction>(mChassisBody, vehicle.release(), 0, 1);
        physics->AddAction(mGroundVehicleAction.get());
    }

    if (mTurret.Size() > 0) CreateTurretBodies(facing);

    // Wheel bodies are added in node order, so index i means the same wheel in mWheelNodes and
    // mWheelRigidBodies. The body number is i + 1, so the first wheel is 1. A node without a
    // bounding radius gets a sphere of 0.1, as a zero radius would be no usable shape.
    for (std::uint32_t i = 0; i < mWheelNodes.Size(); ++i) {
        IKQNode* node = mWheelNodes[i];
        const float radius = node->GetBoundingSphere().GetRadius();
        auto* sphere = new plat::phys::SphereShape(radius > 0.0f ? radius : 0.1f);
        sphere->SetUserValue(SimScene::kShape_WheelSphere);
        const KQVector3 at = LocalToWorld(node->GetLocalTransformConst().GetPosition());
        RigidBody* wheel = MakeBody(sphere, plat::phys::kMotion_Keyframed, kWheelMass, kPartFriction, at,
                                    RotationOf(node->GetLocalTransformConst()), kFilterPart,
                                    static_cast<ISimBodyOwner*>(this), i + 1);
        KQASSERT(wheel && "t");
        physics->AddRigidBody(wheel);
        mWheelRigidBodies.Add(wheel);
        sphere->RemoveReference();
    }
    SimVehicle::CreateDestructionData();
}

void SimGroundVehicle::CreateEngineAndGasTankShapes() {
    KQNode* model = GetNode();
    // The world transforms read below must be current, so the model is updated first.
    model->Update();
    const KQTransform& modelWorld = model->GetWorldTransform();
    const KQQuat inverseModel = [&] {
        const KQQuat q = RotationOf(modelWorld);
        // For a unit quaternion the conjugate is the inverse, so negating x, y and z is enough.
        return KQQuat(-q.x, -q.y, -q.z, q.w);
    }();
    const auto addBoxes = [&](const char* format, KQArray<IKQNode*>& nodes, bool gasTanks) {
        // Names count up from 1 and the search ends at the first number not found. With <engine1>,
        // <engine2> and <engine4> in the model, only the first two are taken.
        for (std::int32_t n = 1;; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, format, n);
            IKQNode* node = model->FindNode(KQString(name));
            if (!node) break;
            nodes.Add(node);
            node->SetStateFlag(true);
            KQBoundbox box;
            // A node without a usable box remains in the node list but adds no shape, and the
            // search goes on to the next number.
            if (!SimGroundVehicle::ModelBoxOf(node, false, box)) continue;
            const KQVector3 half = (box.GetMax() - box.GetMin()) * 0.5f;
            if (!(half.x > 0.0f && half.y > 0.0f && half.z > 0.0f) || !std::isfinite(half.LengthSquared())) continue;
            auto* shape = new plat::phys::BoxShape(half.x, half.y, half.z);
            // The box's place in the hull's frame, however deep the node hangs.
            const KQTransform& world = node->GetWorldTransform();
            // The inverse model rotation times the node's world rotation leaves the node's
            // rotation relative to the model. The centre takes the matching route, from node to
            // world and back into the model.
            KQQuat rotation = inverseModel;
            rotation *= RotationOf(world);
            float at[3];
            float q[4];
            ToArray(modelWorld.InverseTransformPoint(world.TransformPoint(box.GetCenter())), at);
            ToArray(rotation, q);
            if (gasTanks) {
                mVehicleShape->AddGasTankShape(shape, at, q);
            } else {
                mVehicleShape->AddEngineShape(shape, at, q);
            }
            shape->RemoveReference();
        }
    };
    addBoxes("<gastank%d>", mGasTankNodes, true);
    addBoxes("<engine%d>", mEngineNodes, false);
}

void SimGroundVehicle::CreateTreadsRigidBody() {
    if (!mTreadsNode || !mVehicleShape) return;
    mTreadShapeNode = mBody->FindNode(KQString("<treadshape>"));
    if (!mTreadShapeNode) return;
    mTreadShapeNode->SetStateFlag(true);
    // The box is built in the node's own frame because the body itself is moved to the node's
    // world placement each frame; including the local transform here would apply it twice.
    plat::phys::Shape* shape = BoxOf(mTreadShapeNode, false);
    if (!shape) return;
    shape->SetUserValue(SimScene::kShape_Tread);
    KQASSERT(!mTreadsRigidBody && "mTreadsRigidBody == NULL");
    mTreadsRigidBody = MakeBody(shape, plat::phys::kMotion_Keyframed, kPartMass, kPartFriction,
                                mTreadShapeNode->GetWorldTransform().GetPosition(), FacingRotation(), kFilterTreads,
                                static_cast<ISimBodyOwner*>(this), kLocationTreads);
    KQASSERT(mTreadsRigidBody && "mTreadsRigidBody");
    if (SimScenePhysics* physics = Physics()) physics->AddRigidBody(mTreadsRigidBody);
    shape->RemoveReference();
}

void SimGroundVehicle::CreateTurretBodies(const KQQuat& facing) {
    const SimTurret* turret = mTurret[0];
    KQNode* turretNode = turret->GetNumComponents() > 0 ? turret->GetComponentNode(0) : nullptr;
    KQNode* gunNode = turret->GetNumComponents() > 1 ? turret->GetComponentNode(1) : nullptr;
    // Component 0 is the turret and component 1 the barrel. Both are needed: the bodies are made
    // as a pair or not at all, and UpdateTurrets relies on that when it stops the barrel body
    // after checking only the turret's.
    if (!turretNode || !gunNode) return;
    SimScenePhysics* physics = Physics();
    KQString name = GetActorName();
    name += "_Turret";
    KQASSERT(!mTurretShape && "mTurretShape == NULL");
    mTurretShape = CreateHull(turretNode, false, name);
    KQASSERT(mTurretShape && "mTurretShape");
    name = GetActorName();
    name += "_Barrel";
    KQASSERT(!mBarrelShape && "mBarrelShape == NULL");
    mBarrelShape = CreateHull(gunNode, false, name);
    KQASSERT(mBarrelShape && "mBarrelShape");
    // One hull may have succeeded while the other failed. Releasing both also leaves both pointers
    // null, as the asserts above expect on the next build.
    if (!mTurretShape || !mBarrelShape) {
        ReleaseShape(mTurretShape);
        ReleaseShape(mBarrelShape);
        return;
    }
    KQASSERT(!mTurretRigidBody && "mTurretRigidBody == NULL");
    mTurretRigidBody = MakeBody(mTurretShape, plat::phys::kMotion_Keyframed, kPartMass, kPartFriction,
                                turretNode->GetWorldTransform().GetPosition(), facing, kFilterMainBody,
                                static_cast<ISimBodyOwner*>(this), kLocationTurret);
    KQASSERT(!mBarrelRigidBody && "mBarrelRigidBody == NULL");
    mBarrelRigidBody = MakeBody(mBarrelShape, plat::phys::kMotion_Keyframed, kPartMass, kPartFriction,
                                gunNode->GetWorldTransform().GetPosition(), facing, kFilterPart,
                                static_cast<ISimBodyOwner*>(this), kLocationBarrel);
    physics->AddRigidBody(mTurretRigidBody);
    physics->AddRigidBody(mBarrelRigidBody);
    mTurretBodiesInWorld = true;
}

void SimGroundVehicle::ReleasePhysics() {
    SimScenePhysics* physics = Physics();
    // The hold-still action works on the chassis body, so it has to go before that body does.
    // Throughout this method actions leave before their bodies, and bodies before the shapes they
    // use.
    if (mHoldStillActive || mHoldStillAction) {
        if (mHoldStillAction && physics) physics->RemoveAction(mHoldStillAction.get());
        mHoldStillAction.reset();
        mHoldStillActive = false;
    }
    Remove(mTurretRigidBody);
    Remove(mBarrelRigidBody);
    mTurretBodiesInWorld = false;
    Remove(mTreadsRigidBody);
    ReleaseShape(mTurretShape);
    ReleaseShape(mBarrelShape);
    for (RigidBody*& wheel : mWheelRigidBodies) Remove(wheel);
    mWheelRigidBodies.RemoveAll();
    if (mGroundVehicleAction) {
        if (physics) physics->RemoveAction(mGroundVehicleAction.get());
        // Destroys the ray-cast vehicle along with the action, so the borrowed pointer is cleared
        // right after. The driver input and the chassis body, which the vehicle was built over,
        // may go only after this.
        mGroundVehicleAction.reset();
        mRaycastVehicle = nullptr;
    }
    mDriverInput.reset();
    Remove(mChassisBody);
    ReleaseShape(mVehicleShape);
    // Last on purpose: the mesh detail shapes read these arrays, so they may be freed only once
    // the hull, turret and barrel shapes are released.
    mHullData.clear();
}

// --- The hull's hits

std::int32_t SimGroundVehicle::GetHitGasTank() const { return mVehicleShape ? mVehicleShape->GetHitGasTank() : -1; }
std::int32_t SimGroundVehicle::GetHitEngine() const { return mVehicleShape ? mVehicleShape->GetHitEngine() : -1; }
void SimGroundVehicle::ClearHitGasTank() {
    if (mVehicleShape) mVehicleShape->ClearHitGasTank();
}
void SimGroundVehicle::ClearHitEngine() {
    if (mVehicleShape) mVehicleShape->ClearHitEngine();
}

// --- Every frame

void SimGroundVehicle::UpdateDriverInput() {
    if (!mDriverInput) return;
    plat::phys::VehicleDriverStatus& status = mDriverInput->status;
    // A dead vehicle gets neutral controls and a locked hand brake, whatever gas or steering was
    // last set.
    if (IsDead()) {
        status.steering = 0.0f;
        status.pedal = 0.0f;
        status.handBrake = true;
        return;
    }
    mInputYPosition = 0.0f;
    // The pedal axis is negative for gas and positive for the brake, and gas wins when both are
    // pressed. Gas 0.7 with brake 0.5 gives -0.7; brake 0.5 alone gives 0.5.
    if (mGas > 0.0f) {
        mInputYPosition = -mGas;
    } else if (mBrake > 0.0f) {
        mInputYPosition = mBrake;
    }
    mInputXPosition = mSteering;
    KQASSERT(mInputXPosition >= -1.0f && mInputXPosition <= 1.0f && "mInputXPosition>=-1.0f && mInputXPosition<=1.0f");
    KQASSERT(mInputYPosition >= -1.0f && mInputYPosition <= 1.0f && "mInputYPosition>=-1.0f && mInputYPosition<=1.0f");
    status.steering = mInputXPosition;
    status.pedal = mInputYPosition;
    status.handBrake = mHandBrake;
}

void SimGroundVehicle::UpdateTurrets() {
    KQASSERT(mRaycastVehicle && "mRaycastVehicle");
    if (!mRaycastVehicle || !mChassisBody) {
        SimVehicle::UpdateTurrets();
        return;
    }
    // The order matters from here on: the input is passed on, the chassis pose is read and given
    // to the model, and only then are the part bodies and wheels placed, since they take their
    // places from the model's nodes and the actor.
    UpdateDriverInput();
    float v[3];
    float q[4];
    mChassisBody->GetLinearVelocity(v);
    mChassisBody->GetRotation(q);
    const KQVector3 velocity(v[0], v[1], v[2]);
    const KQQuat rotation(q[0], q[1], q[2], q[3]);
    KQVector3 p = ChassisPosition();
    SetOrientation(rotation);
    // A chassis sunk into the ground is shown on it; the body itself is left to the physics.
    float height = 0.0f;
    const SimScene* scene = SimScene::Get();
    // The probe starts 2 units above the origin, so that ground lying above a sunken chassis can
    // still be found. With the origin at z = 4.9 and ground at 5.0, the vehicle is shown at 5.0 +
    // kGroundClearance if that is higher than 4.9.
    if (scene && scene->FindHeight(p + KQVector3(0.0f, 0.0f, kGroundProbeHeight), &height, true) &&
        height + kGroundClearance > p.z)
        p.z = height + kGroundClearance;
    SetPosition(p);
    mState.mPosition = p;
    mState.mVelocity = velocity;
    mState.mFacingDirection = rotation.Rotate(KQVector3(1.0f, 0.0f, 0.0f));
    // A length, so it is not negative even when the vehicle rolls backwards; the tread animation
    // is fed from this value.
    mState.mSpeed = velocity.Length();
    mState.ComputeFacingAngle();

    if (mTurretRigidBody && mTurret.Size() > 0) {
        const SimTurret* turret = mTurret[0];
        if (KQNode* node = turret->GetNumComponents() > 0 ? turret->GetComponentNode(0) : nullptr) {
            Place(mTurretRigidBody, node->GetWorldTransform().GetPosition(), RotationOf(node->GetWorldTransform()));
            // The body is put in place by hand every frame. A velocity left on it would carry it
            // away from the node during the next physics step.
            StopBody(mTurretRigidBody);
        }
        if (KQNode* node = turret->GetNumComponents() > 1 ? turret->GetComponentNode(1) : nullptr) {
            Place(mBarrelRigidBody, node->GetWorldTransform().GetPosition(), RotationOf(node->GetWorldTransform()));
            StopBody(mBarrelRigidBody);
        }
    }
    if (mTreadsRigidBody && mTreadShapeNode) {
        Place(mTreadsRigidBody, mTreadShapeNode->GetWorldTransform().GetPosition(),
              RotationOf(mTreadShapeNode->GetWorldTransform()));
        StopBody(mTreadsRigidBody);
    }
    UpdateWheelsAndTreads();
    if (mBody) mBody->GetNode()->UpdateBoundingSphere();
    SimVehicle::UpdateTurrets();
    // Where the vehicle is owned by another system, mRemoteState is left untouched here.
    if (IsOwnedHere(GetOwner())) mRemoteState = mState;
    if (SimScene* s = SimScene::Get()) {
        // If no room is found at the point just above the origin, the vehicle keeps the room it
        // had.
        if (KQSimRoom* room = s->FindRoomAt(GetWorldPosition() + KQVector3(0.0f, 0.0f, kRoomProbeHeight)))
            SetRoom(room);
    }
    // The riders moved with it.
    UpdateRiderRooms();
}

void SimGroundVehicle::UpdateWheelsAndTreads() {
    KQASSERT(mRaycastVehicle && "mRaycastVehicle");
    if (!mRaycastVehicle) return;
    IActor* actor = GetActor();
    const KQQuat actorRotation = actor ? RotationOf(actor->GetTransform()) : FacingRotation();
    const KQVector3 a = actor ? actor->GetTransform().GetPosition() : mState.mPosition;
    KQQuat inverse(-actorRotation.x, -actorRotation.y, -actorRotation.z, actorRotation.w);
    const std::int32_t physicsWheels = mRaycastVehicle->GetNumWheels();
    // Model and physics may disagree on the number of wheels, so the loop stops at the smaller
    // count.
    for (std::uint32_t i = 0; i < mWheelNodes.Size() && static_cast<std::int32_t>(i) < physicsWheels; ++i) {
        float w[3];
        float r[4];
        mRaycastVehicle->GetWheelPosition(static_cast<std::int32_t>(i), w);
        mRaycastVehicle->GetWheelRotation(static_cast<std::int32_t>(i), r);
        const KQVector3 position(w[0], w[1], w[2]);
        KQQuat rotation = inverse;
        rotation *= KQQuat(r[0], r[1], r[2], r[3]);
        KQTransform local = mWheelNodes[i]->GetLocalTransformConst();
        // Turns the world position into the actor's frame. With the actor at (10, 0, 0) turned a
        // quarter about z and the wheel at (10, 2, 0), the difference (0, 2, 0) becomes (2, 0, 0),
        // two units ahead. The wheel body below takes the world values directly.
        local.SetTranslation(inverse.Rotate(position - a));
        local.SetRotation(KQMatrix33(rotation));
        mWheelNodes[i]->SetLocalTransform(local);
        if (i < mWheelRigidBodies.Size()) Place(mWheelRigidBodies[i], position, KQQuat(r[0], r[1], r[2], r[3]));
    }
    if (HasTreads() && mMotionManager) {
        std::int32_t c = 0;
        for (std::uint16_t bone = kFirstTreadBone; bone <= kLastTreadBone && c < physicsWheels; ++bone) {
            KQVector3 bonePosition;
            KQQuat boneRotation;
            // The call serves to find out whether the bone exists; the values it returns are not
            // used. The wheel counter moves on only for bones that exist, so if the second bone is
            // missing, the third one takes wheel 1.
            if (!mMotionManager->GetBoneTransform(bone, bonePosition, boneRotation)) continue;
            float w[3];
            mRaycastVehicle->GetWheelPosition(c++, w);
            mMotionManager->SetBoneTransform(bone, inverse.Rotate(KQVector3(w[0], w[1], w[2]) - a), KQQuat());
        }
    }
    SetTreadMaterialSpeed(TreadAnimationSpeed(mState.mSpeed));
    if (mMotionManager) {
        // Comes after the bones are set, so that the skin is built from this frame's wheel
        // positions.
        mMotionManager->UpdateSkinMatrices();
        mMotionManager->UpdateModels();
    }
}

void SimGroundVehicle::SetTreadMaterialSpeed(float value) {
    mTreadAnimationSpeed = value;
    // The first mesh's animated texture of the tread character: a frame animation takes the
    // value alone, a scrolling one the vector (0, value).
    const auto* model = mMotionManager ? dynamic_cast<const KQModel*>(mMotionManager->GetModel()) : nullptr;
    IAnimatedTextureEffect* texture = model ? model->GetMeshAnimatedTexture(0) : nullptr;
    if (!texture) return;
    if (texture->IsFrameAnimated()) {
        texture->SetFramePeriod(value);
    } else {
        texture->SetScrollSpeed(KQVector2(0.0f, value));
    }
}

// --- Placing, waking, holding

void SimGroundVehicle::PlaceVehicle() {
    if (!mRaycastVehicle && !mChassisBody) return;
    const KQQuat facing = FacingRotation();
    // The pose comes from the stored state, not from the body, and the velocities are left as they
    // are. SetVehiclePosition differs on both counts: it keeps the body's rotation and stops it.
    PlaceChassis(mChassisBody, mState.mPosition, facing);
    if (mTurretRigidBody && mTurret.Size() > 0) {
        const SimTurret* turret = mTurret[0];
        if (KQNode* node = turret->GetNumComponents() > 0 ? turret->GetComponentNode(0) : nullptr)
            Place(mTurretRigidBody, node->GetWorldTransform().GetPosition(), facing);
        if (KQNode* node = turret->GetNumComponents() > 1 ? turret->GetComponentNode(1) : nullptr)
            Place(mBarrelRigidBody, node->GetWorldTransform().GetPosition(), facing);
    }
    for (std::uint32_t i = 0; i < mWheelNodes.Size() && i < mWheelRigidBodies.Size(); ++i) {
        const KQTransform& local = mWheelNodes[i]->GetLocalTransformConst();
        Place(mWheelRigidBodies[i], LocalToWorld(local.GetPosition()), RotationOf(local));
    }
}

void SimGroundVehicle::SetVehiclePosition(const KQVector3& position) {
    // State and model take the new position even when there is no chassis body yet;
    // CreateDestructionData later starts the chassis from the state.
    mState.mPosition = position;
    SetPosition(position);
    if (!mChassisBody) return;
    float q[4];
    mChassisBody->GetRotation(q);
    PlaceChassis(mChassisBody, position, KQQuat(q[0], q[1], q[2], q[3]));
    StopBody(mChassisBody);
}

// The layer's chassis never sleeps: a disabled vehicle leaves the physics world, so that
// nothing moves it, and comes back where it was.
void SimGroundVehicle::Disable() {
    SimVehicle::Disable();
    // The flag keeps a second call from overwriting the sleep position or removing things twice.
    // The position is noted while the chassis is still in the world, and Enable compares against
    // it.
    if (!mChassisBody || mPhysicsAsleep) return;
    mPhysicsAsleep = true;
    mSleepPosition = ChassisPosition();
    SimScenePhysics* physics = Physics();
    if (!physics) return;
    // The driving action leaves before the chassis it acts on; Enable puts them back in the
    // opposite order.
    if (mGroundVehicleAction) physics->RemoveAction(mGroundVehicleAction.get());
    if (mChassisBody->IsInWorld()) physics->RemoveRigidBody(mChassisBody);
}

void SimGroundVehicle::Enable() {
    SimVehicle::Enable();
    if (!mPhysicsAsleep || !mChassisBody) return;
    mPhysicsAsleep = false;
    if (SimScenePhysics* physics = Physics()) {
        if (!mChassisBody->IsInWorld()) physics->AddRigidBody(mChassisBody);
        if (mGroundVehicleAction) physics->AddAction(mGroundVehicleAction.get());
    }
    mChassisBody->Activate();
    // Nothing should have moved the chassis while it was out of the world, so its origin must
    // match the noted one to within 1e-6 on each axis.
    const KQVector3 loc = ChassisPosition() - mSleepPosition;
    KQASSERT(std::fabs(loc.x) < 1e-6f && std::fabs(loc.y) < 1e-6f && std::fabs(loc.z) < 1e-6f &&
             "::IsZero( loc.x ) && ::IsZero( loc.y ) && ::IsZero( loc.z )");
}

void SimGroundVehicle::SetHoldStill(bool hold) {
    if (IsDead()) return;
    SimScenePhysics* physics = Physics();
    if (hold) {
        // A repeated hold is ignored, so the pose captured by the first one stays in force.
        if (mHoldStillActive || !mChassisBody) return;
        float p[3];
        float q[4];
        // This is the body's own position, its centre of mass, not the vehicle origin that
        // ChassisPosition returns.
        mChassisBody->GetPosition(p);
        mChassisBody->GetRotation(q);
        mHoldStillAction = std::make_unique<StandStillWouldYaAction>(mChassisBody, p, q);
        KQASSERT(mHoldStillAction && "mHoldStillAction");
        if (physics) physics->AddAction(mHoldStillAction.get());
        mHoldStillActive = true;
        return;
    }
    if (mHoldStillAction) {
        if (physics) physics->RemoveAction(mHoldStillAction.get());
        mHoldStillAction.reset();
    }
    mHoldStillActive = false;
}

void SimGroundVehicle::DamageWheel(std::int32_t wheel) {
    const bool inRange = wheel >= 0 && static_cast<std::uint32_t>(wheel) < mWheelNodes.Size() &&
                         static_cast<std::uint32_t>(wheel) < kMaxWheels;
    KQASSERT(inRange && "( UINT32)i < mWheelNodes.Size()");
    // The factors below multiply the current values, so a wheel may be damaged only once. A radius
    // of 0.5 drops to 0.3; a second pass would shrink it to 0.18.
    if (!inRange || mWheelDamaged[wheel]) return;
    if (mRaycastVehicle && wheel < mRaycastVehicle->GetNumWheels()) {
        mRaycastVehicle->SetWheelFriction(wheel, mRaycastVehicle->GetWheelFriction(wheel) * 10.0f);
        mRaycastVehicle->SetWheelRadius(wheel, mRaycastVehicle->GetWheelRadius(wheel) * 0.6f);
    }
    // Marked even when the physics has no such wheel, so the damage is remembered either way.
    mWheelDamaged[wheel] = true;
}
