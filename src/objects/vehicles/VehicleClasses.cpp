/*
 * Ties the vehicle class ids to functions that make a default object of the class, so that a
 * vehicle or its state can be created from an id alone.
 */
#include "objects/vehicles/VehicleClasses.h"

#include <new>

#include "frame/classes/IKQClassUtils.h"
#include "objects/vehicles/SimGroundVehicle.h"
#include "objects/vehicles/SimHelicopter.h"
#include "objects/vehicles/SimJet.h"
#include "objects/vehicles/SimVehicleState.h"

void RegisterVehicleClasses(IKQClassUtils& classes) {
    // The nothrow form gives null when memory runs out, so these functions can return null instead
    // of throwing.
    classes.RegisterClass(kClassID_SimGroundVehicle,
                          []() -> KQStreamable* { return new (std::nothrow) SimGroundVehicle(); });
    classes.RegisterClass(kClassID_SimHelicopter, []() -> KQStreamable* { return new (std::nothrow) SimHelicopter(); });
    classes.RegisterClass(kClassID_SimJet, []() -> KQStreamable* { return new (std::nothrow) SimJet(); });
    // The broadcasting keeps a snapshot of every vehicle's state, made by its class id.
    classes.RegisterClass(kClassID_SimVehicleState,
                          []() -> KQStreamable* { return new (std::nothrow) SimVehicleState(); });
}
