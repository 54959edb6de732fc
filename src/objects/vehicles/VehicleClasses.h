// The vehicle classes the game-object manager makes by their class ids: the ground vehicle
// (40) and the vehicles' replicated state (37). Registered once the class utilities are up.
#pragma once

class IKQClassUtils;

void RegisterVehicleClasses(IKQClassUtils& classes);
