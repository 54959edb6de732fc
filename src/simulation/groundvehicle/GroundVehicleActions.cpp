// The ground vehicle's actions in the physics world.
#include "simulation/groundvehicle/GroundVehicleActions.h"

#include <cmath>

#include "core/debug/KQDebugger.h"
#include "platform/physics/PhysBody.h"

StandStillWouldYaAction::StandStillWouldYaAction(plat::phys::RigidBody* chassis, const float position[3],
                                                 const float rotation[4])
    : mChassis(chassis) {
    for (int i = 0; i < 3; ++i) mPosition[i] = position[i];
    float norm = 0.0f;
    for (int i = 0; i < 4; ++i) {
        mRotation[i] = rotation[i];
        norm += rotation[i] * rotation[i];
    }
    // The test is on the squared length: (0, 0, 0, 1) sums to 1 and passes, while (0, 0, 0, 1.1)
    // sums to 1.21 and fails.
    mRotationValid = std::fabs(norm - 1.0f) < 1e-3f;
    if (!mRotationValid) KQChannelLine(0, "StandStillWouldYaAction: rotation is not a unit quaternion, kept as it is");
}

void StandStillWouldYaAction::Apply(plat::phys::World&, float) {
    if (!mChassis) return;
    const plat::phys::MotionType motion = mChassis->GetMotionType();
    // A fixed or keyframed body is not driven by forces, so there is nothing to hold still and its
    // motion is left alone.
    if (motion == plat::phys::kMotion_Fixed || motion == plat::phys::kMotion_Keyframed) return;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    mChassis->SetLinearVelocity(zero);
    mChassis->SetAngularVelocity(zero);
    mChassis->SetPosition(mPosition);
    // A rotation that failed the constructor's check is not applied: the chassis keeps its current
    // orientation while its position is still pinned.
    if (mRotationValid) mChassis->SetRotation(mRotation);
}
