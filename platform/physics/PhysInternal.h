// The kit's objects behind the layer's types, shared by the layer's sources only.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"

namespace plat::phys {

// The shape's kit object. Mesh shapes also keep their sub-part list and their tree; the
// kit's mesh shape is made with the tree.
struct ShapeImpl {
    btCollisionShape* shape = nullptr;      // what bodies use
    std::unique_ptr<btCollisionShape> owned;  // the kit shape, or a compound around it
    std::unique_ptr<btCollisionShape> child;  // the capsule inside a placing compound

    // Mesh shapes only.
    std::unique_ptr<btTriangleIndexVertexArray> meshes;
    btOptimizedBvh* tree = nullptr;  // made by the layer, freed with the shape
};

struct BodyImpl {
    std::unique_ptr<btDefaultMotionState> motionState;
    std::unique_ptr<btRigidBody> body;
};

class ActionAdapter;

struct WorldImpl {
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btAxisSweep3> broadPhase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> pairFilter;
    std::vector<std::unique_ptr<ActionAdapter>> actions;
    SubGroupFilter defaultFilter;
    const CollisionFilter* filter = &defaultFilter;
    std::int32_t numBodies = 0;
};

// Sends the kit's allocations through the program's operator new (and so through its
// memory tracker, under the caller's memory type). Called by every constructor of the
// layer before the kit allocates anything; set once, before the first allocation.
void RouteKitAllocations();

inline RigidBody* BodyOf(const btCollisionObject* object) {
    return object ? static_cast<RigidBody*>(object->getUserPointer()) : nullptr;
}

}  // namespace plat::phys
