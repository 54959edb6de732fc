// The class registry's entries of the inventory items and the objects beside them (the
// firearm, class 34; the thrown item, 35; the hand-held item, 49; the projectile in flight and
// its state, classes 30 and 31).
#pragma once

class IKQClassUtils;

void RegisterItemClasses(IKQClassUtils& classes);
