/*
 * Registers a factory for each gun class ID; allocation uses nothrow new, so running out of memory
 * yields null, not an exception.
 */
#include "objects/guns/GunClasses.h"

#include <new>

#include "frame/classes/IKQClassUtils.h"
#include "objects/guns/SimGun.h"
#include "objects/guns/SimGunState.h"

void RegisterGunClasses(IKQClassUtils& classes) {
    classes.RegisterClass(kClassID_SimGun, []() -> KQStreamable* { return new (std::nothrow) SimGun(); });
    classes.RegisterClass(kClassID_SimGunState, []() -> KQStreamable* { return new (std::nothrow) SimGunState(); });
}
