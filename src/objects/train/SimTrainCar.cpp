/*
 * Builds the cars of a train as rigid bodies, couples each follower to the car ahead and drives
 * them at a fixed velocity. TrainCarMaker creates a car, and Initialize gives it a node, a shape
 * and a body before it joins the simulation's list. Coupling waits for Update, because Connect
 * looks up the other cars through that list. After that the body leads and the node follows:
 * PlaceNode copies the pose across, and the hinge points are read from the node, so it must be up
 * to date before they are used.
 */
#include "objects/train/SimTrainCar.h"

#include <new>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQQuat.h"
#include "objects/mapobjects/MapObjectPhysics.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysConstraint.h"
#include "platform/physics/PhysMass.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"
#include "render/KQRenderer.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "scene/portal/PortalRenderer.h"
#include "world/physics/DynamicObjectShape.h"
#include "world/physics/RigidBodyCollisionFilter.h"
#include "world/physics/SimScenePhysics.h"
#include "world/physics/SimShapeMgr.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

// Damping slows the body only between updates, as Update sets the full velocity again each time.
constexpr float kLinearDamping = 0.5f;
constexpr float kAngularDamping = 0.8f;
constexpr float kFriction = 0.2f;
constexpr float kRestitution = 0.01f;

TrainCarMaker* sMaker = nullptr;

void ToArray(const KQVector3& v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The order is x, y, z, w, so no rotation is 0, 0, 0, 1; PlaceNode reads the body's rotation back
// the same way.
void ToArray(const KQQuat& q, float out[4]) {
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
}

// The list over the model's own shapes (its hull, spheres and boxes), or one box of its bounds.
DynamicObjectShape* BuildShape(KQNode* node, const KQBoundbox& bounds) {
    // The caller gets a shape with a reference to give up, which the car's destructor does. Null
    // means there were no shapes and the bounds have no volume.
    IKQNode* model = FindModelNode(node);
    const auto data = ReadModelPhysics(model ? model->GetModelInterface() : nullptr);
    std::vector<plat::phys::Shape*> shapes;
    if (HasPhysicsPrimitives(data.get())) SimShapeMgr::Get()->BuildShapes(data.get(), shapes);
    if (shapes.empty()) {
        const KQVector3 half = (bounds.GetMax() - bounds.GetMin()) * 0.5f;
        // Written as a negated test so that a NaN extent is refused as well as a zero one. A flat
        // model, with equal z in both corners, has half.z 0 and gets no box.
        if (!(half.x > 0.0f && half.y > 0.0f && half.z > 0.0f)) return nullptr;
        auto* box = new plat::phys::BoxShape(half.x, half.y, half.z);
        float at[3];
        ToArray(bounds.GetCenter(), at);
        const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // A box shape is centred on its own origin, but the bounds need not be: with z from 0 to 4
        // the half extent is 2 and the box has to be moved up by 2.
        shapes.push_back(new plat::phys::TransformShape(box, at, identity));
        box->RemoveReference();
    }
    auto* shape = new DynamicObjectShape(shapes.data(), static_cast<int>(shapes.size()));
    // These references go only once the list shape has been built over the shapes; dropped
    // earlier, a shape could be freed while still needed.
    for (plat::phys::Shape* each : shapes) each->RemoveReference();
    return shape;
}

}  // namespace

SimTrainCar::SimTrainCar() = default;

SimTrainCar::~SimTrainCar() {
    // The joint refers to this car's body, so it leaves the world and is deleted before the body
    // is. Without a world, both are simply deleted.
    if (mJoint) {
        if (mWorld && mJoint->GetWorld()) mWorld->RemoveConstraint(mJoint);
        delete mJoint;
    }
    if (mRigidBody) {
        if (mWorld && mRigidBody->IsInWorld()) mWorld->RemoveBody(mRigidBody);
        delete mRigidBody;
    }
    if (mShape) mShape->RemoveReference();
    // The portal renderer owns the actor, and the actor the node.
    if (mActor) {
        if (PortalRenderer* portal = PortalRenderer::Get()) portal->DestroyActor(mActor);
    } else {
        delete mNode;
    }
}

bool SimTrainCar::Initialize(const KQVector3& position, const KQString& modelFile, const KQString& actorName,
                             float speed, bool firstCar, const KQVector3& stopPoint) {
    KQRenderer* renderer = KQRenderer::Get();
    IKQNode* loaded = renderer ? renderer->LoadPOB(modelFile.CStr(), kModelBlock, false) : nullptr;
    KQNode* node = loaded ? loaded->GetNode() : nullptr;
    if (!node) {
        KQChannelLine(2, "ARTIST_OUT: SimTrainCar: could not load ", modelFile.CStr(), " for ", actorName.CStr());
        return false;
    }
    return Initialize(node, position, actorName, speed, firstCar, stopPoint);
}

bool SimTrainCar::Initialize(KQNode* node, const KQVector3& position, const KQString& actorName, float speed,
                             bool firstCar, const KQVector3& stopPoint) {
    // A car is initialized once. From here on it holds the node, so after a later failure the
    // caller only has to delete the car.
    if (!KQVERIFY(node && !mNode)) return false;
    mNode = node;
    mName = actorName;
    node->SetName(actorName);
    if (PortalRenderer* portal = PortalRenderer::Get()) {
        const SimScene* scene = SimScene::Get();
        const KQSimRoom* outdoors = scene ? scene->GetOutdoorRoom() : nullptr;
        mActor = portal->CreateActor();
        if (mActor) {
            mActor->SetNode(node);
            if (outdoors) mActor->SetRoom(outdoors->GetSceneRoom());
            mActor->SetName(actorName);
        }
    }

    // The model's own bounds, before it is placed.
    node->Update();
    KQBoundbox bounds;
    node->GetBoundingBox(bounds, false, true);
    mShape = BuildShape(node, bounds);
    KQASSERT_TEXT(mShape, "mShape");
    if (!mShape) return false;
    mShape->SetUserValue(SimScene::kTrainCarShape);

    mStopPoint = stopPoint;
    mIsFirstCar = firstCar ? 1 : 0;
    // A stop point where the car stands leaves it standing.
    KQVector3 direction = stopPoint - position;
    // The car runs straight from its position to the stop point. From (0, 0, 0) to (30, 40, 0) the
    // length is 50 and the direction (0.6, 0.8, 0), so a speed of 10 gives a velocity of (6, 8,
    // 0). A length of 0 has no direction, and the division is skipped.
    const float length = direction.Length();
    if (length > 0.0f) {
        direction = direction * (1.0f / length);
        mVelocity = direction * speed;
    }
    KQQuat facing;
    // The model's front is taken to be its x axis, which is turned onto the direction of travel.
    if (length > 0.0f) facing.FromTwoVectors(KQVector3(1.0f, 0.0f, 0.0f), direction);

    plat::phys::BodyDesc desc;
    desc.shape = mShape;
    desc.motion = plat::phys::kMotion_BoxInertia;
    desc.mass = kMass;
    desc.linearDamping = kLinearDamping;
    desc.angularDamping = kAngularDamping;
    desc.friction = kFriction;
    desc.restitution = kRestitution;
    desc.filterWord = RigidBodyCollisionFilter::kFlag_TrainCar;
    const KQVector3 half = (bounds.GetMax() - bounds.GetMin()) * 0.5f;
    float halfExtents[3];
    ToArray(half, halfExtents);
    // The mass is spread over the box of the bounds, even where the collision shape comes from the
    // model's own primitives.
    desc.useMassProperties = plat::phys::ComputeBoxMassProperties(halfExtents, kMass, desc.massProperties);
    ToArray(position, desc.position);
    ToArray(facing, desc.rotation);
    mRigidBody = new plat::phys::RigidBody(desc);
    const SimScene* scene = SimScene::Get();
    SimScenePhysics* physics = scene ? scene->GetPhysics() : nullptr;
    // Without a scene or its physics the body still exists but belongs to no world, so later uses
    // of mWorld test it first.
    mWorld = physics ? physics->GetHavokWorld() : nullptr;
    if (physics) physics->AddRigidBody(mRigidBody);
    PlaceNode();
    return true;
}

void SimTrainCar::Update() {
    if (!mRigidBody) return;
    // The flag is cleared whatever Connect finds, so a car with nothing ahead does not search
    // again at each update. Connect leaves the first car keyframed, and the next Update gives it
    // back its box inertia motion.
    if (mNeedsConnect) {
        Connect();
        mNeedsConnect = 0;
    } else if (mIsFirstCar && mRigidBody->GetMotionType() == plat::phys::kMotion_Keyframed) {
        mRigidBody->SetMotionType(plat::phys::kMotion_BoxInertia);
    }
    PlaceNode();
    float velocity[3];
    ToArray(mVelocity, velocity);
    // Set anew at each update, so damping, contacts and the pull of the joint do not wear the
    // speed down for good.
    mRigidBody->SetLinearVelocity(velocity);
}

KQVector3 SimTrainCar::GetPosition() const {
    if (!mRigidBody) return KQVector3(0.0f, 0.0f, 0.0f);
    float p[3];
    mRigidBody->GetPosition(p);
    return KQVector3(p[0], p[1], p[2]);
}

// Callers must have a node and a body. Only translation and rotation are replaced; the rest of the
// local transform, such as a scale, is kept.
void SimTrainCar::PlaceNode() {
    float p[3], q[4];
    mRigidBody->GetPosition(p);
    mRigidBody->GetRotation(q);
    KQTransform place = mNode->GetLocalTransform();
    place.SetTranslation(KQVector3(p[0], p[1], p[2]));
    place.SetRotation(KQMatrix33(KQQuat(q[0], q[1], q[2], q[3])));
    mNode->SetLocalTransform(place);
    mNode->Update();
}

void SimTrainCar::Connect() {
    const SimTrainCar* first = mIsFirstCar ? this : FindFirstCar();
    // Followers share the first car's stop point, but each car takes the height from its own node,
    // so the point lies level with it.
    if (!mIsFirstCar && first) mStopPoint = first->mStopPoint;
    mStopPoint.z = mNode->GetWorldTransform().GetPosition().z;
    if (!mIsFirstCar) {
        const SimTrainCar* previous = FindCarAhead();
        KQASSERT_TEXT(previous, "previous");
        if (!previous) return;
        KQASSERT_TEXT(previous->mNode, "mNode");
        plat::phys::RigidBody* ahead = previous->mRigidBody;
        KQASSERT_TEXT(ahead && mRigidBody, "prevHavokRigidBody && mHavokRigidBody");
        if (!previous->mNode || !ahead) return;
        float q[4];
        ahead->GetRotation(q);
        mRigidBody->SetRotation(q);
        // The front hinge is read from the node, so the node must take the new rotation first;
        // otherwise the offset below would belong to the old facing.
        PlaceNode();
        const KQVector3 hinge = previous->GetBackHinge();
        // Shifts the body by the gap between the hinges: with the hinge ahead at x = -10 and this
        // car's front hinge at x = -7, the body moves by -3.
        const KQVector3 moved = GetPosition() + (hinge - GetFrontHinge());
        float p[3];
        ToArray(moved, p);
        mRigidBody->SetPosition(p);
        PlaceNode();
        // Both hinges meet at the pivot now: the constraint keeps each in its body's space.
        plat::phys::ConstraintDesc joint;
        joint.kind = plat::phys::kConstraint_BallAndSocket;
        joint.bodyA = mRigidBody;
        joint.bodyB = ahead;
        ToArray(hinge, joint.pivot);
        mJoint = new plat::phys::Constraint(joint);
        if (mWorld) mWorld->AddConstraint(mJoint);
    } else {
        mRigidBody->SetMotionType(plat::phys::kMotion_Keyframed);
    }
}

// Looks up a named helper point in world space or in the model's own. A missing helper gives the
// origin, which callers cannot tell from a helper that lies there.
KQVector3 SimTrainCar::Hinge(const char* name, bool world) const {
    KQVector3 at(0.0f, 0.0f, 0.0f);
    if (!mNode) return at;
    const KQString helper(name);
    const bool found = world ? mNode->GetHelperPointWorldPosition(helper, at) : mNode->GetHelperPointPosition(helper, at);
    return found ? at : KQVector3(0.0f, 0.0f, 0.0f);
}

KQVector3 SimTrainCar::GetFrontHinge() const { return Hinge("fronthinge", true); }
KQVector3 SimTrainCar::GetBackHinge() const { return Hinge("backhinge", true); }
KQVector3 SimTrainCar::GetFrontHingeLocal() const { return Hinge("fronthinge", false); }
KQVector3 SimTrainCar::GetBackHingeLocal() const { return Hinge("backhinge", false); }

// Null if there is no simulation, no car ahead, or a car ahead that is not a SimTrainCar; Connect
// then makes no joint.
const SimTrainCar* SimTrainCar::FindCarAhead() const {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    return sim ? dynamic_cast<const SimTrainCar*>(sim->FindTrainCarAhead(this)) : nullptr;
}

const SimTrainCar* SimTrainCar::FindFirstCar() const {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    return sim ? dynamic_cast<const SimTrainCar*>(sim->GetFirstTrainCar()) : nullptr;
}

TrainCarMaker* TrainCarMaker::Create() {
    return ISimTrainCars::Fill<TrainCarMaker>([] { return sMaker = new (std::nothrow) TrainCarMaker(); });
}

void TrainCarMaker::Destroy() {
    delete sMaker;
    sMaker = nullptr;
}

TrainCarMaker::~TrainCarMaker() { ISimTrainCars::Vacate(this); }

bool TrainCarMaker::CreateTrainCar(const KQVector3& position, const KQString& model, const KQString& name, float speed,
                                   bool firstCar, const KQVector3& stopPoint) {
    VokSimulationMgr* sim = VokSimulationMgr::Get();
    if (!sim) return false;
    auto* car = new (std::nothrow) SimTrainCar();
    if (!car) return false;
    if (!car->Initialize(position, model, name, speed, firstCar, stopPoint)) {
        // The destructor cleans up whatever Initialize had made by the time it failed, so nothing
        // else needs freeing here.
        delete car;
        return false;
    }
    // Only a fully built car is added, so others never find one without a body when they look for
    // the car ahead.
    sim->AddTrainCar(car);
    return true;
}
