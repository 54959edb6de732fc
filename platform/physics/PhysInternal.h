// The kit's objects behind the layer's types, shared by the layer's sources only.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysColumnGrid.h"
#include "platform/physics/PhysConstraint.h"
#include "platform/physics/PhysPhantom.h"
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

// For each sub-part's triangles, the place of the triangle's leaf in the order the kit's
// tree walk meets the leaves on a ray (kNoLeaf for a triangle the tree does not list).
inline constexpr std::uint32_t kNoLeaf = 0xFFFFFFFFu;
void TreeLeafOrder(const MeshShape& mesh, std::vector<std::vector<std::uint32_t>>& order);

// The phantom's kit object: a ghost that keeps the pairs the broad phase gives it.
struct PhantomImpl {
    std::unique_ptr<btPairCachingGhostObject> ghost;
};

struct BodyImpl {
    std::unique_ptr<btDefaultMotionState> motionState;
    std::unique_ptr<btRigidBody> body;
    // What a body switched back to a moving type takes again.
    btScalar mass = 0.0f;
    btVector3 inertia{0.0f, 0.0f, 0.0f};
    // The world the body is in (its gravity for a body that starts moving there).
    btDiscreteDynamicsWorld* world = nullptr;
    // Whether the world's column grid answers straight-down rays for this body.
    bool inColumnGrid = false;
};

// The constraint's kit object, made when its bodies are known.
struct ConstraintImpl {
    std::unique_ptr<btTypedConstraint> constraint;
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
    // Made with the first phantom: tells the ghosts of their broad-phase pairs.
    std::unique_ptr<btGhostPairCallback> ghostPairs;
    std::int32_t numPhantoms = 0;
    std::int32_t numConstraints = 0;
    // Bodies and phantoms together at most; whether the refusal of a full world was told
    // since it last had room.
    std::int32_t maxCollidables = 0;
    bool fullReported = false;
    // The bodies whose speed the world holds below their cap each step.
    std::vector<RigidBody*> cappedBodies;
    // The fixed mesh bodies' triangles by cell, for rays straight down.
    ColumnGrid columns;
};

// Sends the kit's allocations through the program's operator new (and so through its
// memory tracker, under the caller's memory type). Called by every constructor of the
// layer before the kit allocates anything; set once, before the first allocation.
void RouteKitAllocations();

// The user index that marks a phantom's ghost (a body's is the kit's default, -1).
inline constexpr int kPhantomTag = 0x5048;
// The user index that marks the kit shape of a ListShape (its user pointer is the list).
inline constexpr int kListShapeTag = 0x4C53;

inline RigidBody* BodyOf(const btCollisionObject* object) {
    return object && object->getUserIndex() != kPhantomTag ? static_cast<RigidBody*>(object->getUserPointer())
                                                           : nullptr;
}

inline Phantom* PhantomOf(const btCollisionObject* object) {
    return object && object->getUserIndex() == kPhantomTag ? static_cast<Phantom*>(object->getUserPointer())
                                                           : nullptr;
}

// The filter word of a body or phantom; false for any other kit object.
inline bool FilterWordOf(const btCollisionObject* object, std::uint32_t& word) {
    if (const RigidBody* body = BodyOf(object)) {
        word = body->GetFilterWord();
        return true;
    }
    if (const Phantom* phantom = PhantomOf(object)) {
        word = phantom->GetFilterWord();
        return true;
    }
    return false;
}

}  // namespace plat::phys
