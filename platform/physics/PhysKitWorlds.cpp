/*
 * Builds two small Bullet worlds on one shared base, which owns the ground, the boxes and their
 * motion states. The chain world makes its boxes and joints once and then moves them in and out of
 * the simulation as a group, while the resting world adds its boxes at construction and leaves
 * them in.
 */
#include "platform/physics/PhysKitWorlds.h"

#include <memory>
#include <vector>

#include "platform/physics/PhysInternal.h"

namespace plat::phys {

namespace {

// The kit world of its defaults, gravity down z, with a fixed ground box under z = 0.
struct KitWorld {
    // The order of the members matters: the world is built from the four above it, and bodies are
    // destroyed before the motion states and shapes they point to.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btAxisSweep3 broadPhase{btVector3(-1000.0f, -1000.0f, -1000.0f), btVector3(1000.0f, 1000.0f, 1000.0f)};
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadPhase, &solver, &configuration};
    btBoxShape groundShape{btVector3(100.0f, 100.0f, 0.5f)};
    btBoxShape box{btVector3(0.25f, 0.25f, 0.25f)};
    std::unique_ptr<btRigidBody> ground;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    KitWorld() {
        world.setGravity(btVector3(0.0f, 0.0f, -9.8f));
        ground = std::make_unique<btRigidBody>(0.0f, nullptr, &groundShape);
        // The box is 0.5 high to either side of its centre, so a centre at -0.5 puts its top at z
        // = 0.
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, 0.0f, -0.5f)));
        world.addRigidBody(ground.get());
    }
    ~KitWorld() {
        for (auto& body : bodies) world.removeRigidBody(body.get());
        world.removeRigidBody(ground.get());
    }
    // Makes a box of mass 1 that this struct owns; the caller still has to add it to the world.
    btRigidBody* Box(const btVector3& at) {
        btVector3 inertia;
        box.calculateLocalInertia(1.0f, inertia);
        motions.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), at)));
        bodies.push_back(std::make_unique<btRigidBody>(1.0f, motions.back().get(), &box, inertia));
        return bodies.back().get();
    }
    // With no substeps allowed, Bullet takes a single step of exactly dt and carries no time over
    // to the next call.
    void Step(float dt) { world.stepSimulation(dt, 0, dt); }
};

btVector3 PieceAt(std::int32_t i) { return btVector3(0.5f * static_cast<btScalar>(i), 0.0f, 1.0f); }

}  // namespace

struct KitPieceWorld::Impl {
    KitWorld kit;
    std::vector<std::unique_ptr<btPoint2PointConstraint>> joints;
    bool added = false;
};

KitPieceWorld::KitPieceWorld(std::int32_t count) : mImpl((RouteKitAllocations(), new Impl())) {
    for (std::int32_t i = 0; i < count; ++i) mImpl->kit.Box(PieceAt(i));
    // Four boxes get three joints; a count of 0 or 1 gets none. Both pivots lie on the touching
    // faces: for the first pair 0 + 0.25 and 0.5 - 0.25 are the same x, so the joints start
    // without strain.
    for (std::int32_t i = 0; i + 1 < count; ++i) {
        btRigidBody& a = *mImpl->kit.bodies[static_cast<std::size_t>(i)];
        btRigidBody& b = *mImpl->kit.bodies[static_cast<std::size_t>(i) + 1];
        mImpl->joints.push_back(std::make_unique<btPoint2PointConstraint>(a, b, btVector3(0.25f, 0.0f, 0.0f),
                                                                          btVector3(-0.25f, 0.0f, 0.0f)));
    }
}

KitPieceWorld::~KitPieceWorld() {
    RemoveAll();
    // The boxes are out of the world by now; emptying the list keeps the base's destructor from
    // removing them again.
    mImpl->kit.bodies.clear();
    delete mImpl;
}

void KitPieceWorld::AddAll() {
    if (mImpl->added) return;
    for (std::size_t i = 0; i < mImpl->kit.bodies.size(); ++i) {
        btRigidBody& body = *mImpl->kit.bodies[i];
        body.setWorldTransform(btTransform(btQuaternion::getIdentity(), PieceAt(static_cast<std::int32_t>(i))));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        mImpl->kit.world.addRigidBody(&body);
    }
    // The flag turns off collision between joined boxes, whose faces touch from the start.
    for (auto& joint : mImpl->joints) mImpl->kit.world.addConstraint(joint.get(), true);
    mImpl->added = true;
}

void KitPieceWorld::RemoveAll() {
    if (!mImpl->added) return;
    // Joints go first, since they refer to the boxes on either side.
    for (auto& joint : mImpl->joints) mImpl->kit.world.removeConstraint(joint.get());
    for (auto& body : mImpl->kit.bodies) mImpl->kit.world.removeRigidBody(body.get());
    mImpl->added = false;
}

void KitPieceWorld::Step(float dt) { mImpl->kit.Step(dt); }

// The ground counts too: four boxes give 5 once added and 1 before.
std::int32_t KitPieceWorld::GetNumObjects() const { return mImpl->kit.world.getNumCollisionObjects(); }

struct KitRestingWorld::Impl {
    KitWorld kit;
};

KitRestingWorld::KitRestingWorld(std::int32_t count) : mImpl((RouteKitAllocations(), new Impl())) {
    for (std::int32_t i = 0; i < count; ++i) {
        // Rows of ten, 1 apart: box 23 stands at (3, 2). A height of 0.25 is half the box, so its
        // underside meets the ground.
        btRigidBody* body = mImpl->kit.Box(btVector3(static_cast<btScalar>(i % 10), static_cast<btScalar>(i / 10), 0.25f));
        mImpl->kit.world.addRigidBody(body);
    }
}

KitRestingWorld::~KitRestingWorld() { delete mImpl; }

void KitRestingWorld::Step(float dt) { mImpl->kit.Step(dt); }

std::int32_t KitRestingWorld::GetNumActive() const {
    std::int32_t active = 0;
    // A box stops counting once Bullet has put it to sleep; the ground is not in this list.
    for (const auto& body : mImpl->kit.bodies) active += body->isActive() ? 1 : 0;
    return active;
}

}  // namespace plat::phys
