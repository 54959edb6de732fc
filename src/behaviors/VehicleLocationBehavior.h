// VehicleLocationBehavior: drives a vehicle to one point of its route. Each frame it hands
// the vehicle AI the point, the point after it (the next location behaviour's, or on a looping
// route the first recorded point) and the point's speed, facing and path mode, until the
// vehicle arrives; a route is a run of these in the vehicle AI's script.
#pragma once

#include "ai/VehicleAIBase.h"
#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"

class VehicleAI;

class VehicleLocationBehavior final
    : public PooledBehavior<VehicleLocationBehavior, kVehicleLocationBehaviorType, 94, 2> {
public:
    static constexpr const char* kName = "VehicleLocationBehavior";

    void SetDestination(const KQVector3& point) { mDestination = point; }
    const KQVector3& GetDestination() const { return mDestination; }
    void SetRoutePoint(const VehicleRoutePoint& point) { mRoutePoint = point; }
    const VehicleRoutePoint& GetRoutePoint() const { return mRoutePoint; }
    void Reset() override;
    // Done when the vehicle stands on the destination (" has reached his spot", the route
    // point counted off), when it has arrived, or when a sub-script it ran is empty.
    void ExecuteVehicle(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The destination, then the route point: position, speed, face angle, face-object name
    // (a string) and path mode.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    // The targets and the point's settings handed on; true when the vehicle has arrived.
    bool Advance(VehicleAI& vehicle);

    KQVector3 mDestination{0.0f, 0.0f, 0.0f};
    VehicleRoutePoint mRoutePoint;
};
