// The game's per-step actions on single bodies: AntiGravityAction cancels gravity for a
// projectile that flies without it, DestructionPieceSanityAction keeps a flying piece of a
// destroyed vehicle at 2 m/s or slower, StandStillWouldYaAction pins a vehicle's chassis
// at a held place while its riders get off. Each is added to the world by its owner.
#pragma once

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysWorld.h"

// The layer's per-step action on one body.
class SimUnaryAction : public plat::phys::Action {
public:
    explicit SimUnaryAction(plat::phys::RigidBody* body) : mBody(body) {}
    plat::phys::RigidBody* GetBody() const { return mBody; }

protected:
    plat::phys::RigidBody* mBody;
};

class AntiGravityAction : public SimUnaryAction {
public:
    // vector: the acceleration cancelled, (0, 0, -g) for gravity g.
    AntiGravityAction(plat::phys::RigidBody* body, const float vector[3]);
    void Apply(plat::phys::World& world, float dt) override;
    // Its force acts in the step that applies it.
    Phase GetPhase() const override { return kPhase_BeforeIntegration; }

private:
    float mVector[3];
};

class DestructionPieceSanityAction : public SimUnaryAction {
public:
    static constexpr float kMaxSpeed = 2.0f;

    // The point and the value are kept for the piece's creator; the step does not read them.
    DestructionPieceSanityAction(plat::phys::RigidBody* piece, const float point[4], float value);
    void Apply(plat::phys::World& world, float dt) override;
    const float* GetPoint() const { return mPoint; }
    float GetValue() const { return mValue; }

private:
    float mPoint[4];
    float mValue;
};

class StandStillWouldYaAction : public SimUnaryAction {
public:
    // rotation: x, y, z, w.
    StandStillWouldYaAction(plat::phys::RigidBody* body, const float position[3], const float rotation[4]);
    void Apply(plat::phys::World& world, float dt) override;

private:
    float mHeldPosition[4];
    float mHeldRotation[4];
};
