// The physics world: made from a description, advanced exactly once per Step by the time
// given (the caller makes the fixed sub-steps), holding bodies, actions and one collision
// filter over the bodies' filter words. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::phys {

class BreakableConstraint;
class Constraint;
class Phantom;
class RigidBody;
class World;
struct WorldImpl;

// The most bodies and phantoms one world holds together: what its broad phase can address
// (about 2,700 soldiers of a phantom and eleven limbs each). An add beyond it is refused.
inline constexpr std::int32_t kMaxCollidables = 32766;

struct WorldDesc {
    float gravity[3] = {0.0f, 0.0f, -9.8f};
    std::int32_t solverIterations = 4;
    float solverTau = 0.6f;      // the share of the penetration error corrected per step
    float solverDamping = 1.0f;
    float collisionTolerance = 0.01f;
    float broadPhaseMin[3] = {-1000.0f, -1000.0f, -1000.0f};
    float broadPhaseMax[3] = {1000.0f, 1000.0f, 1000.0f};
    // Bodies and phantoms together, from 1 to kMaxCollidables (a value outside is taken as
    // the nearer end).
    std::int32_t maxCollidables = kMaxCollidables;
};

// The broad-phase kind of a collidable: a body, or a phantom (which pushes nothing).
enum BroadPhaseKind : std::int32_t {
    kBroadPhase_Entity = 1,
    kBroadPhase_Phantom = 2,
};

// One side of a pair the filter is asked about: its filter word, its broad-phase kind, and
// the body (with its owner property) or phantom it is.
struct Collidable {
    std::uint32_t filterWord = 0;
    BroadPhaseKind kind = kBroadPhase_Entity;
    RigidBody* body = nullptr;
    Phantom* phantom = nullptr;
};

// Decides from two filter words whether their bodies collide; also asked by ray casts. The
// three hooks are where the world asks: a pair of collidables as their boxes meet, a
// collidable against one child of a list shape (the child's word), and a filtered ray
// against a collidable or a list child. Each falls back on IsCollisionEnabled.
class CollisionFilter {
public:
    virtual ~CollisionFilter() = default;
    virtual bool IsCollisionEnabled(std::uint32_t filterA, std::uint32_t filterB) const = 0;
    virtual bool IsPairEnabled(const Collidable& a, const Collidable& b) const {
        return IsCollisionEnabled(a.filterWord, b.filterWord);
    }
    virtual bool IsShapeEnabled(std::uint32_t collidableWord, std::uint32_t shapeWord) const {
        return IsCollisionEnabled(collidableWord, shapeWord);
    }
    virtual bool IsRayEnabled(std::uint32_t rayWord, std::uint32_t targetWord) const {
        return IsCollisionEnabled(rayWord, targetWord);
    }

    static std::uint32_t GetSubGroup(std::uint32_t filterWord) { return filterWord >> 20; }
};

// The filter until the game installs its own: bodies of one non-zero sub-group stay apart,
// the rest collide.
class SubGroupFilter : public CollisionFilter {
public:
    bool IsCollisionEnabled(std::uint32_t filterA, std::uint32_t filterB) const override;
};

// Work done inside every step: after the step has moved the bodies (the default), or
// before it integrates their forces, so that a force applied then acts in this step.
class Action {
public:
    enum Phase { kPhase_AfterIntegration, kPhase_BeforeIntegration };
    virtual ~Action() = default;
    virtual void Apply(World& world, float dt) = 0;
    virtual Phase GetPhase() const { return kPhase_AfterIntegration; }
};

// Where the world's debug lines go (the renderer's debug drawing): one call a line, colour
// as 0xRRGGBB.
class DebugLines {
public:
    virtual ~DebugLines() = default;
    virtual void Line(const float from[3], const float to[3], std::uint32_t colour) = 0;
};

struct RayHit {
    RigidBody* body = nullptr;
    Phantom* phantom = nullptr;  // set instead of body when a ray-target phantom was met
    float fraction = 1.0f;
    float point[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 0.0f};
    std::int32_t subPart = -1;   // mesh shapes: the sub-part and triangle hit
    std::int32_t triangle = -1;
    // The shape key of the hit: (subPart << 20) | triangle on a mesh, kInvalidShapeKey elsewhere.
    std::uint32_t shapeKey = 0xFFFFFFFFu;

    static constexpr std::uint32_t kInvalidShapeKey = 0xFFFFFFFFu;
};

// The closest contact of a swept sphere, as the game's collector keeps it.
struct SweepHit {
    RigidBody* body = nullptr;
    float fraction = 1.0f;  // along the sweep, 0 at its start
    float point[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 0.0f};
    std::uint32_t shapeKey = RayHit::kInvalidShapeKey;
};

class World {
public:
    explicit World(const WorldDesc& desc);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // One step of dt seconds (no sub-steps, no interpolation).
    void Step(float dt);

    // False (nothing done) for null or for a body already in a world / not in this one, and
    // for an add to a world that holds its most collidables already (reported once each time
    // the world fills).
    bool AddBody(RigidBody* body);
    bool RemoveBody(RigidBody* body);
    // Adds each body as AddBody would, in one pass; answers how many went in.
    std::int32_t AddBodies(RigidBody* const* bodies, std::int32_t count);
    bool AddAction(Action* action);
    bool RemoveAction(Action* action);
    std::int32_t GetNumBodies() const;
    // The world holds a reference on each phantom in it. False (nothing done) for null or
    // for a phantom in a world already / not in this one, and when the world is full as for
    // a body.
    bool AddPhantom(Phantom* phantom);
    bool RemovePhantom(Phantom* phantom);
    std::int32_t GetNumPhantoms() const;
    // The most bodies and phantoms together, and how many more fit.
    std::int32_t GetMaxCollidables() const;
    std::int32_t GetFreeCollidables() const;
    // Constraints join two bodies of this world; the world does not own them. False (nothing
    // done) for null or for a constraint in a world already / not in this one.
    bool AddConstraint(Constraint* constraint);
    bool RemoveConstraint(Constraint* constraint);
    std::int32_t GetNumConstraints() const;
    // A breakable constraint goes in in place of the one it wraps (which must not be in a
    // world itself); it counts as one constraint.
    bool AddConstraint(BreakableConstraint* breakable);
    bool RemoveConstraint(BreakableConstraint* breakable);
    // Every body whose shape touches the sphere at centre, each once in no set order, with
    // no filter (the static world's bodies too); nothing is kept between queries.
    void CollectBodiesInSphere(const float centre[3], float radius, std::vector<RigidBody*>& out) const;

    // The filter is not owned; null puts the sub-group filter back.
    void SetCollisionFilter(const CollisionFilter* filter);
    const CollisionFilter& GetCollisionFilter() const;

    // The closest hit from from to to of a body, or of a ray-target phantom, whose filter
    // word has no bit of the mask;
    // bodies whose owner property is ignoreOwner (when not null), bodies without a shape and
    // bodies whose box the ray misses are skipped before any shape is tested. Each shape is
    // cast in the body's space through Shape::CastRay with filterInfo (the game's list shapes
    // read it), so the nearest hit of all bodies wins.
    bool CastRay(const float from[3], const float to[3], std::uint32_t exclusionMask, RayHit& hit,
                 const void* ignoreOwner = nullptr, std::uint32_t filterInfo = 0) const;
    // The closest hit of a ray that carries the filter word rayWord: every body the installed
    // filter's IsRayEnabled refuses is skipped, and list shapes skip the children it refuses
    // by their words. Owner and box tests as CastRay.
    bool CastRayFiltered(const float from[3], const float to[3], std::uint32_t rayWord, RayHit& hit,
                         const void* ignoreOwner = nullptr) const;
    // A sphere of the radius swept from from to to, through every body of the world with
    // the game's closest-hit collector: a contact counts when its body has a shape, its owner
    // is not ignoreOwner, and its shape key AND keyMask equals keyValue (the shape key as a
    // ray's: (subPart << 20) | triangle on a mesh, kInvalidShapeKey elsewhere); the nearest
    // contact that counts wins. False when none does. Bodies whose filter word shares a bit
    // with exclusionMask are passed over, as a ray's are.
    bool SweepSphere(const float from[3], const float to[3], float radius, std::uint32_t keyMask,
                     std::uint32_t keyValue, const void* ignoreOwner, SweepHit& hit,
                     std::uint32_t exclusionMask = 0) const;
    // Sorts the triangles of the fixed mesh bodies now in the world (placed at the origin)
    // into a grid of cells of cellSize metres; CastRayDown answers from it. Removing one of
    // those bodies, or moving it, drops the grid.
    void BuildColumnGrid(float cellSize);
    void DropColumnGrid();
    // CastRay, with the same answer to the bit, for a ray straight down (from and to of the
    // same x and y): the grid's bodies are met through their cells' triangles, the others
    // through the broad phase. Any other ray, or a case the grid cannot tell apart (two hits
    // at the same fraction), is cast as CastRay casts it.
    bool CastRayDown(const float from[3], const float to[3], std::uint32_t exclusionMask, RayHit& hit,
                     const void* ignoreOwner = nullptr, std::uint32_t filterInfo = 0) const;
    // The kit's own closest-hit ray test over every body, for comparison (no mask, no owner).
    bool CastRayKit(const float from[3], const float to[3], RayHit& hit) const;

    // Draws every body's shape as wire lines (and the contact points) into lines.
    void DrawDebugLines(DebugLines& lines) const;

    WorldImpl* GetImpl() const { return mImpl; }

private:
    WorldImpl* mImpl;
};

// The same adds and removals in a bare kit world of the kit's defaults (its broad phase of
// 16,384 handles, no filter, no counts), for measuring the layer's overhead: count fixed
// spheres of 0.2 m along the box's diagonal, added in order and removed last first.
class KitBodyWorld {
public:
    explicit KitBodyWorld(std::int32_t count);
    ~KitBodyWorld();
    KitBodyWorld(const KitBodyWorld&) = delete;
    KitBodyWorld& operator=(const KitBodyWorld&) = delete;
    void AddAll();
    void RemoveAll();
    std::int32_t GetNumObjects() const;

private:
    struct Impl;
    Impl* mImpl;
};

}  // namespace plat::phys
