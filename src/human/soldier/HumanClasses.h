// HumanClasses: registers the soldier (class 26) and its replicated state (class 27) with
// the class registry, so that the object manager can create them from their class ids, and
// fills the simulation's inventory-maker slot.
#pragma once

class IKQClassUtils;

void RegisterHumanClasses(IKQClassUtils& classes);
