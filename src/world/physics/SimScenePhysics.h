// SimScenePhysics: the physics world of the static scene. It starts the physics layer with
// the game's report handler, makes one fixed body per non-empty shape group over a mesh of
// the collision chunks' triangles (used in place), the four human capsules, and steps the
// world; the simulated objects add and remove their bodies and actions through it.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

#include "core/math/KQBoundbox.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"
#include "render/resources/KQCollisionChunk.h"
#include "world/physics/RigidBodyCollisionFilter.h"

class SimScenePhysics {
public:
    static constexpr int kNumShapeGroups = 128;
    static constexpr std::uint32_t kShapeGroupMask = 0x7F;
    static constexpr int kNumHumanShapes = 4;  // 0 upright, 1 crouched, 2 prone, 3 riding (crouched)

    // What the world is made from; the defaults are the game's.
    struct Settings {
        float gravity = 9.8f;
        float humanHeight = 1.8f;
        float crouchHeight = 1.0f;
        float humanRadius = 0.35f;
        // Bodies and phantoms the world holds at most (the layer's most by default).
        std::int32_t maxCollidables = plat::phys::kMaxCollidables;
    };

    SimScenePhysics();
    ~SimScenePhysics();
    SimScenePhysics(const SimScenePhysics&) = delete;
    SimScenePhysics& operator=(const SimScenePhysics&) = delete;

    // Starts the layer: the game's report handler, with the group-filter and run-time tree
    // warnings switched off.
    static void StartKit();

    // Prepares the world over the chunks, which must outlive it. With sht, each non-empty
    // shape group's tree record is read from it in ascending group order (a tree that does
    // not fit its mesh is built instead, and the answer is false: the cache is stale; a
    // record cut short stops the reading). sceneBox: the box of all collision geometry.
    bool InitializeHavokWorld(const KQCollisionChunk* chunks, std::uint32_t numChunks, const KQBoundbox& sceneBox,
                              std::istream* sht, const Settings& settings);
    bool InitializeHavokWorld(const KQCollisionChunk* chunks, std::uint32_t numChunks, const KQBoundbox& sceneBox,
                              std::istream* sht) {
        return InitializeHavokWorld(chunks, numChunks, sceneBox, sht, Settings());
    }
    // The trees of the non-empty groups in ascending order, for the cache, one record each
    // (16 bytes of information, the size, the tree); held only until ReleaseTrees.
    void WriteTrees(std::ostream& out) const;
    void ReleaseTrees();

    void Step(float dt);

    bool AddAction(plat::phys::Action* action);
    bool RemoveAction(plat::phys::Action* action);
    bool AddRigidBody(plat::phys::RigidBody* rigidBody);
    bool RemoveRigidBody(plat::phys::RigidBody* rigidBody);

    plat::phys::World* GetHavokWorld() const { return mHavokWorld; }
    // The shape of stance 0-3 (others are clamped into that range).
    plat::phys::CapsuleShape* GetHumanShape(int stance) const;
    std::int32_t GetNumStaticBodies() const { return static_cast<std::int32_t>(mStaticBodies.size()); }
    // The broad-phase box the world was made with.
    const KQBoundbox& GetBroadPhaseBox() const { return mBroadPhase; }

    // The collision filter of the world (not owned; null: bodies of one sub-group stay apart).
    // The game's own filter is installed until another is set.
    void SetCollisionFilter(const plat::phys::CollisionFilter* filter);
    const RigidBodyCollisionFilter& GetGameFilter() const { return mGameFilter; }

    // Drops the human shapes and the static bodies, then the world with everything in it.
    void Release();

private:
    plat::phys::World* mHavokWorld = nullptr;
    std::vector<plat::phys::RigidBody*> mStaticBodies;
    plat::phys::MeshShape* mTrees[kNumShapeGroups] = {};
    plat::phys::CapsuleShape* mHumanShapes[kNumHumanShapes] = {};
    RigidBodyCollisionFilter mGameFilter;
    const plat::phys::CollisionFilter* mFilter = &mGameFilter;
    KQBoundbox mBroadPhase;
};
