// The class registry's entries of the inventory items (the firearm, class 34).
#pragma once

class IKQClassUtils;

void RegisterItemClasses(IKQClassUtils& classes);
