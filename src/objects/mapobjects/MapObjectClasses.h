// The class registry's entries of the movable map objects: SimDynamic 41, SimGlass 47 and
// SimTarget 50, with their states 42, 48 and 51.
#pragma once

class IKQClassUtils;

void RegisterMapObjectClasses(IKQClassUtils& classes);
