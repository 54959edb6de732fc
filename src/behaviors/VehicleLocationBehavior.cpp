/*
 * Drives a vehicle towards one route point, pass by pass. With no sub-script, ExecuteVehicle
 * either finds the vehicle on the spot or lets Advance hand over the targets and settings;
 * otherwise it runs the sub-script until that is empty. Each of these endings reports the point to
 * the vehicle through OnRoutePointReached.
 */
#include "behaviors/VehicleLocationBehavior.h"

#include "frame/messages/VokStreamReader.h"
#include "simulation/druvo/DruvoAccess.h"
#include "unitai/VehicleAI.h"

namespace {

void Trace(const VehicleAI& vehicle, const char* text) {
    DruvoAccess& link = DruvoAccess::Get();
    link.GetTextStream() << vehicle.GetName().CStr() << text;
    link.FlushText(static_cast<std::int32_t>(vehicle.GetControllerID()));
}

}  // namespace

void VehicleLocationBehavior::Reset() {
    mDestination = KQVector3(0.0f, 0.0f, 0.0f);
    mRoutePoint = VehicleRoutePoint();
    Behavior::Reset();
}

void VehicleLocationBehavior::ExecuteVehicle(AI* ai, bool& completed, Behavior*& addElement) {
    VehicleAI* vehicle = VehicleAI::Of(ai);
    // Another vehicle level (a stand-in's) has no route to drive.
    if (!vehicle) {
        PooledBehavior::ExecuteVehicle(ai, completed, addElement);
        return;
    }
    completed = false;
    if (IsScriptEmpty()) {
        if (vehicle->GetLocation().IsEqual(mDestination)) {
            completed = true;
            Trace(*vehicle, " has reached his spot");
        } else {
            completed = Advance(*vehicle);
        }
        // Every completion counts the point off (a route point is pending until then).
        if (completed) vehicle->OnRoutePointReached();
    } else {
        // The sub-script may empty itself during this call, so it is tested again right after, and
        // the step ends in the same pass.
        Execute(vehicle);
        if (IsScriptEmpty()) {
            Trace(*vehicle, " has an empty script stack");
            completed = true;
            vehicle->OnRoutePointReached();
        }
    }
    Behavior::SetLocation(mDestination);
}

bool VehicleLocationBehavior::Advance(VehicleAI& vehicle) {
    // While the vehicle hunts the player nothing is handed over and the step stays pending.
    if (vehicle.IsHuntingPlayer()) return false;
    // With no following point the next target is the destination itself.
    KQVector3 next = mDestination;
    const Behavior* following = GetNext();
    if (following && following->GetClassID() == kClassID) {
        next = static_cast<const VehicleLocationBehavior*>(following)->mDestination;
    } else if (vehicle.GetRouteRepeatMode() == VehicleAIBase::kRepeatLoop) {
        // On a looping route the last point leads to the first; with none recorded, the
        // destination stands.
        if (const VehicleRoutePoint* first = vehicle.GetRecordedRoutePoint(0)) next = first->mPosition;
    }
    vehicle.SetMoveTarget(mDestination);
    vehicle.SetNextTarget(next);
    vehicle.SetMoveSpeed(mRoutePoint.mSpeed);
    vehicle.SetFaceAngle(mRoutePoint.mFaceAngle);
    vehicle.SetFaceObjectName(mRoutePoint.mFaceObjectName);
    vehicle.SetUseFaceAngle(true);
    vehicle.SetPathMode(mRoutePoint.mPathMode);
    if (!vehicle.HasArrived()) return false;
    // A helicopter's point of speed 0 is a hover: the speed it has is kept.
    if (!(vehicle.IsHelicopterAI() && mRoutePoint.mSpeed == 0.0f)) vehicle.SetDesiredSpeed(mRoutePoint.mSpeed);
    return true;
}

void VehicleLocationBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mDestination);
    WriteRoutePoint(out, mRoutePoint);
}

bool VehicleLocationBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 destination = in.Vector();
    const VehicleRoutePoint point = ReadRoutePoint(in);
    // Both values are read into locals first, so a failed read leaves the members as they were.
    if (!in.Ok()) return false;
    mDestination = destination;
    mRoutePoint = point;
    return true;
}
