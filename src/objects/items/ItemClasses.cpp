/*
 * Ties class IDs to the functions that make an empty inventory item or projectile, so the registry
 * can build one from its number alone. Each entry is a lambda without captures that hands back a
 * new object as a KQStreamable pointer.
 */
#include "objects/items/ItemClasses.h"

#include "frame/classes/IKQClassUtils.h"
#include "objects/items/Firearm.h"
#include "objects/items/HandHeldItem.h"
#include "objects/items/ThrownItem.h"
#include "objects/projectile/SimProjectile.h"
#include "objects/projectile/SimProjectileState.h"

void RegisterItemClasses(IKQClassUtils& classes) {
    // The lambda's declared return type makes the conversion to the base pointer, so entries of
    // different classes share one signature.
    classes.RegisterClass(kClassID_Firearm, []() -> KQStreamable* { return Firearm::Create(); });
    classes.RegisterClass(kClassID_ThrownItem, []() -> KQStreamable* { return ThrownItem::Create(); });
    classes.RegisterClass(kClassID_HandHeldItem, []() -> KQStreamable* { return HandHeldItem::Create(); });
    classes.RegisterClass(kClassID_SimProjectile, []() -> KQStreamable* { return new SimProjectile(); });
    classes.RegisterClass(kClassID_SimProjectileState, []() -> KQStreamable* { return SimProjectileState::Create(); });
}
