#include "objects/vehicles/SimVehicleState.h"

#include <cmath>

void SimVehicleState::SetFacing(float angle) {
    mFacingAngle = angle;
    mTurretAngle = angle;
    const KQVector3 direction =
        std::fabs(angle) < 1e-6f ? KQVector3(1.0f, 0.0f, 0.0f) : KQVector3(std::cos(angle), std::sin(angle), 0.0f);
    mFacingDirection = direction;
    mTurretDirection = direction;
}
