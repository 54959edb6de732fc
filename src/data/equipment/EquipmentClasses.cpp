/*
 * Ties the class id of each equipment file to a function that creates an object of that class, so
 * the registry can build one when all it has is the id.
 */
#include "data/equipment/EquipmentClasses.h"

#include "data/equipment/CombatModelFile.h"
#include "data/equipment/GunFile.h"
#include "data/equipment/HandHeldItemFile.h"
#include "data/equipment/ProjectileFile.h"
#include "data/equipment/VehicleFile.h"
#include "data/equipment/WeaponAttachmentFile.h"
#include "data/equipment/WeaponSetFile.h"
#include "frame/classes/IKQClassUtils.h"

void RegisterEquipmentClasses(IKQClassUtils& classes) {
    // The lambda states KQStreamable* as its return type because the seven Create calls belong to
    // seven different classes, while the registry gets the same kind of creator each time. A new
    // equipment class needs its own line here.
    classes.RegisterClass(kClassID_CombatModelFile, []() -> KQStreamable* { return CombatModelFile::Create(); });
    classes.RegisterClass(kClassID_GunFile, []() -> KQStreamable* { return GunFile::Create(); });
    classes.RegisterClass(kClassID_HandHeldItemFile, []() -> KQStreamable* { return HandHeldItemFile::Create(); });
    classes.RegisterClass(kClassID_ProjectileFile, []() -> KQStreamable* { return ProjectileFile::Create(); });
    classes.RegisterClass(kClassID_VehicleFile, []() -> KQStreamable* { return VehicleFile::Create(); });
    classes.RegisterClass(kClassID_WeaponAttachmentFile,
                          []() -> KQStreamable* { return WeaponAttachmentFile::Create(); });
    classes.RegisterClass(kClassID_WeaponSetFile, []() -> KQStreamable* { return WeaponSetFile::Create(); });
}
