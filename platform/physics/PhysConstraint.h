// Constraints of the physics layer: two bodies (or a body and the world) joined at a pivot by
// a ball-and-socket, a hinge with optional angle limits, or a cone with a twist limit, as the
// ragdoll's joints use them, or held at a fixed distance by a stiff spring (a rod between a
// pivot on each body); a breakable wrapper parts a constraint above a threshold. The frames
// are taken from the bodies' places when it is made.
#pragma once

#include <cstdint>

namespace plat::phys {

class BreakableConstraint;
class RigidBody;
class World;
struct ConstraintImpl;

// The kinds as the game's data files number them.
enum ConstraintKind : std::int32_t {
    kConstraint_BallAndSocket = 1,
    kConstraint_Hinge = 2,
    kConstraint_ConeTwist = 7,
    // Made by the game, never read from a data file (IsKnownKind answers false).
    kConstraint_StiffSpring = 100,
};

struct ConstraintDesc {
    ConstraintKind kind = kConstraint_BallAndSocket;
    RigidBody* bodyA = nullptr;  // required
    RigidBody* bodyB = nullptr;  // null: joined to the world
    float pivot[3] = {0.0f, 0.0f, 0.0f};  // world space
    // Stiff spring: pivot lies on bodyA and pivotB on bodyB (both in world space, each kept
    // in its body's space); the rod's length is springLength (below 0: their distance now).
    float pivotB[3] = {0.0f, 0.0f, 0.0f};
    float springLength = -1.0f;
    // Hinge: the axis turned about. Cone and twist: the twist axis (the cone's centre line).
    float axis[3] = {1.0f, 0.0f, 0.0f};
    // Cone and twist: the plane axis, at right angles to axis.
    float planeAxis[3] = {0.0f, 1.0f, 0.0f};
    // Hinge limits in radians; a minimum above the maximum leaves the hinge free.
    float minAngle = 1.0f;
    float maxAngle = -1.0f;
    // Cone and twist limits in radians.
    float coneAngle = 0.5f;
    float planeAngle = 0.5f;
    float twistMin = -0.5f;
    float twistMax = 0.5f;
};

class Constraint {
public:
    // The kinds of the enum; bodyA must be set (and bodyB for a stiff spring).
    explicit Constraint(const ConstraintDesc& desc);
    ~Constraint();
    Constraint(const Constraint&) = delete;
    Constraint& operator=(const Constraint&) = delete;

    static bool IsKnownKind(std::int32_t kind) {
        return kind == kConstraint_BallAndSocket || kind == kConstraint_Hinge || kind == kConstraint_ConeTwist;
    }

    ConstraintKind GetKind() const { return mKind; }
    // Stiff springs: the rod's length, and the distance between its pivots now.
    float GetSpringLength() const { return mSpringLength; }
    float GetPivotDistance() const;
    // The impulse the solver gave the constraint's first row in the last step.
    float GetAppliedImpulse() const;
    RigidBody* GetBodyA() const { return mBodyA; }
    RigidBody* GetBodyB() const { return mBodyB; }
    // The pivot as seen from each body now, in world space (they part when the joint strains).
    void GetPivotOnA(float out[3]) const;
    void GetPivotOnB(float out[3]) const;

    World* GetWorld() const { return mWorld; }
    void SetWorld(World* world) { mWorld = world; }
    ConstraintImpl* GetImpl() const { return mImpl; }
    // The breakable wrapper that stands for it in a world, when there is one.
    BreakableConstraint* GetWrapper() const { return mWrapper; }
    void SetWrapper(BreakableConstraint* wrapper) { mWrapper = wrapper; }

private:
    ConstraintImpl* mImpl;
    ConstraintKind mKind;
    float mSpringLength = 0.0f;
    RigidBody* mBodyA;
    RigidBody* mBodyB;
    World* mWorld = nullptr;
    BreakableConstraint* mWrapper = nullptr;
};

// A constraint that parts once the solver's impulse on it in one step exceeds the threshold.
// The wrapper stands in the world for the constraint it wraps (which it does not own and which
// must not be in a world by itself); once broken, the constraint no longer acts until the
// wrapper is taken out and added again.
class BreakableConstraint {
public:
    BreakableConstraint(Constraint* constraint, float threshold);
    ~BreakableConstraint();
    BreakableConstraint(const BreakableConstraint&) = delete;
    BreakableConstraint& operator=(const BreakableConstraint&) = delete;

    Constraint* GetConstraint() const { return mConstraint; }
    float GetThreshold() const { return mThreshold; }
    bool IsBroken() const;

    World* GetWorld() const { return mWorld; }
    void SetWorld(World* world) { mWorld = world; }
    // The wrapped constraint goes first: out of the world, and the wrapper wraps nothing.
    void Unwrap();

private:
    Constraint* mConstraint;
    float mThreshold;
    World* mWorld = nullptr;
};

}  // namespace plat::phys
