#include "objects/vehicles/VehicleClasses.h"

#include <new>

#include "frame/classes/IKQClassUtils.h"
#include "objects/vehicles/SimGroundVehicle.h"

void RegisterVehicleClasses(IKQClassUtils& classes) {
    classes.RegisterClass(kClassID_SimGroundVehicle,
                          []() -> KQStreamable* { return new (std::nothrow) SimGroundVehicle(); });
}
