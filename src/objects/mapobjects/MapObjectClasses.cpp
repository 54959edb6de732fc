/*
 * Gives the registry a maker for each movable map object and for the states that go with them.
 * Every maker allocates without throwing, so a failed allocation comes back as a null pointer that
 * the code asking for the object has to handle. The spotlight, glass and target states have no
 * class of their own here: they are SimDynamicState objects told their class ID when made.
 */
#include "objects/mapobjects/MapObjectClasses.h"

#include <new>

#include "frame/classes/IKQClassUtils.h"
#include "objects/mapobjects/SimDestructible.h"
#include "objects/mapobjects/SimDestructibleState.h"
#include "objects/mapobjects/SimDynamic.h"
#include "objects/mapobjects/SimExplosive.h"
#include "objects/mapobjects/SimRigidBody.h"
#include "objects/mapobjects/SimDynamicState.h"
#include "objects/mapobjects/SimGlass.h"
#include "objects/mapobjects/SimSpotlight.h"
#include "objects/mapobjects/SimTarget.h"

void RegisterMapObjectClasses(IKQClassUtils& classes) {
    // The nothrow form covers the allocation alone; an exception thrown inside a constructor would
    // still pass through.
    classes.RegisterClass(kClassID_SimDynamic, []() -> KQStreamable* { return new (std::nothrow) SimDynamic(); });
    classes.RegisterClass(kClassID_SimDynamicState,
                          []() -> KQStreamable* { return new (std::nothrow) SimDynamicState(); });
    classes.RegisterClass(kClassID_SimGlass, []() -> KQStreamable* { return new (std::nothrow) SimGlass(); });
    classes.RegisterClass(kClassID_SimTarget, []() -> KQStreamable* { return new (std::nothrow) SimTarget(); });
    classes.RegisterClass(kClassID_SimSpotlight, []() -> KQStreamable* { return new (std::nothrow) SimSpotlight(); });
    // The ID given to the constructor has to match the ID registered beside it, since it is what
    // sets this state apart from the other SimDynamicState kinds.
    classes.RegisterClass(kClassID_SimSpotlightState, []() -> KQStreamable* {
        return new (std::nothrow) SimDynamicState(kClassID_SimSpotlightState);
    });
    classes.RegisterClass(kClassID_SimGlassState,
                          []() -> KQStreamable* { return new (std::nothrow) SimDynamicState(kClassID_SimGlassState); });
    classes.RegisterClass(kClassID_SimExplosive, []() -> KQStreamable* { return new (std::nothrow) SimExplosive(); });
    classes.RegisterClass(kClassID_SimRigidBody, []() -> KQStreamable* { return new (std::nothrow) SimRigidBody(); });
    classes.RegisterClass(kClassID_SimDestructible,
                          []() -> KQStreamable* { return new (std::nothrow) SimDestructible(); });
    classes.RegisterClass(kClassID_SimDestructibleState,
                          []() -> KQStreamable* { return new (std::nothrow) SimDestructibleState(); });
    classes.RegisterClass(kClassID_SimTargetState,
                          []() -> KQStreamable* { return new (std::nothrow) SimDynamicState(kClassID_SimTargetState); });
}
