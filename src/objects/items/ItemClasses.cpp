#include "objects/items/ItemClasses.h"

#include "frame/classes/IKQClassUtils.h"
#include "objects/items/Firearm.h"

void RegisterItemClasses(IKQClassUtils& classes) {
    classes.RegisterClass(kClassID_Firearm, []() -> KQStreamable* { return Firearm::Create(); });
}
