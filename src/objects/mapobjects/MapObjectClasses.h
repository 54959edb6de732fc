// The class registry's entries of the movable map objects (SimDynamic 41 and its state 42,
// the glass's and the target's states 48 and 51).
#pragma once

class IKQClassUtils;

void RegisterMapObjectClasses(IKQClassUtils& classes);
