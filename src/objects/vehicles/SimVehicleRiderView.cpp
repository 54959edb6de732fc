// The vehicle as its rider's camera drives it while the mission's vehicle view is on: the last
// turret follows the rider's look and the turrets are switched on.
#include "objects/vehicles/SimVehicle.h"

void SimVehicle::FollowRiderView(const KQVector3& point) {
    if (mTurret.Size() > 0) SetTurretTarget(point, mTurret.Size() - 1);
    EnableTurrets();
}
