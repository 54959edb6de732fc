#include "objects/vehicles/VehicleClasses.h"

#include <new>

#include "frame/classes/IKQClassUtils.h"
#include "objects/vehicles/SimGroundVehicle.h"
#include "objects/vehicles/SimVehicleState.h"

void RegisterVehicleClasses(IKQClassUtils& classes) {
    classes.RegisterClass(kClassID_SimGroundVehicle,
                          []() -> KQStreamable* { return new (std::nothrow) SimGroundVehicle(); });
    // The broadcasting keeps a snapshot of every vehicle's state, made by its class id.
    classes.RegisterClass(kClassID_SimVehicleState,
                          []() -> KQStreamable* { return new (std::nothrow) SimVehicleState(); });
}
