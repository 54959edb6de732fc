// Constraints of the physics layer: two bodies (or a body and the world) joined at a pivot by
// a ball-and-socket, a hinge with optional angle limits, or a cone with a twist limit, as the
// ragdoll's joints use them. The frames are taken from the bodies' places when it is made.
#pragma once

#include <cstdint>

namespace plat::phys {

class RigidBody;
class World;
struct ConstraintImpl;

// The kinds as the game's data files number them.
enum ConstraintKind : std::int32_t {
    kConstraint_BallAndSocket = 1,
    kConstraint_Hinge = 2,
    kConstraint_ConeTwist = 7,
};

struct ConstraintDesc {
    ConstraintKind kind = kConstraint_BallAndSocket;
    RigidBody* bodyA = nullptr;  // required
    RigidBody* bodyB = nullptr;  // null: joined to the world
    float pivot[3] = {0.0f, 0.0f, 0.0f};  // world space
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
    // Known kinds only (IsKnownKind); bodyA must be set.
    explicit Constraint(const ConstraintDesc& desc);
    ~Constraint();
    Constraint(const Constraint&) = delete;
    Constraint& operator=(const Constraint&) = delete;

    static bool IsKnownKind(std::int32_t kind) {
        return kind == kConstraint_BallAndSocket || kind == kConstraint_Hinge || kind == kConstraint_ConeTwist;
    }

    ConstraintKind GetKind() const { return mKind; }
    RigidBody* GetBodyA() const { return mBodyA; }
    RigidBody* GetBodyB() const { return mBodyB; }
    // The pivot as seen from each body now, in world space (they part when the joint strains).
    void GetPivotOnA(float out[3]) const;
    void GetPivotOnB(float out[3]) const;

    World* GetWorld() const { return mWorld; }
    void SetWorld(World* world) { mWorld = world; }
    ConstraintImpl* GetImpl() const { return mImpl; }

private:
    ConstraintImpl* mImpl;
    ConstraintKind mKind;
    RigidBody* mBodyA;
    RigidBody* mBodyB;
    World* mWorld = nullptr;
};

}  // namespace plat::phys
