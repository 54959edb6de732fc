/*
 * Adjusts one body in each world step: adds a force against gravity, caps linear speed, or
 * rewrites a held pose. The constructors copy their arrays, so the caller's may go away, and Apply
 * does nothing without a body. None of the three uses the step length.
 */
#include "world/physics/SimActions.h"

#include <cmath>

AntiGravityAction::AntiGravityAction(plat::phys::RigidBody* body, const float vector[3]) : SimUnaryAction(body) {
    for (int i = 0; i < 3; ++i) mVector[i] = vector[i];
}

void AntiGravityAction::Apply(plat::phys::World&, float) {
    if (!mBody) return;
    const float mass = mBody->GetMass();
    // Scaling by mass gives any body the same acceleration: mass 2 and vector (0, 0, -9.8) give a
    // force of (0, 0, 19.6).
    const float force[3] = {-mass * mVector[0], -mass * mVector[1], -mass * mVector[2]};
    mBody->Activate();
    mBody->ApplyForce(force);
}

DestructionPieceSanityAction::DestructionPieceSanityAction(plat::phys::RigidBody* piece, const float point[4],
                                                           float value)
    : SimUnaryAction(piece), mValue(value) {
    for (int i = 0; i < 4; ++i) mPoint[i] = point[i];
}

void DestructionPieceSanityAction::Apply(plat::phys::World&, float) {
    if (!mBody) return;
    float v[3];
    mBody->GetLinearVelocity(v);
    const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (speed <= kMaxSpeed) return;
    // Keeps the direction: (3, 0, 4) has speed 5 and becomes (1.2, 0, 1.6). The return above also
    // rules out dividing by zero.
    const float scale = kMaxSpeed / speed;
    const float capped[3] = {v[0] * scale, v[1] * scale, v[2] * scale};
    mBody->SetLinearVelocity(capped);
}

StandStillWouldYaAction::StandStillWouldYaAction(plat::phys::RigidBody* body, const float position[3],
                                                 const float rotation[4])
    : SimUnaryAction(body) {
    for (int i = 0; i < 3; ++i) mHeldPosition[i] = position[i];
    mHeldPosition[3] = 0.0f;
    for (int i = 0; i < 4; ++i) mHeldRotation[i] = rotation[i];
}

void StandStillWouldYaAction::Apply(plat::phys::World&, float) {
    if (!mBody) return;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    // The velocities go too, as restoring the pose alone would leave the body moving on from it.
    mBody->SetLinearVelocity(zero);
    mBody->SetAngularVelocity(zero);
    mBody->SetPosition(mHeldPosition);
    mBody->SetRotation(mHeldRotation);
}
