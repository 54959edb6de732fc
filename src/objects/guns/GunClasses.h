// The class registry's entries of the mounted gun (class 52) and its state (class 53).
#pragma once

class IKQClassUtils;

void RegisterGunClasses(IKQClassUtils& classes);
