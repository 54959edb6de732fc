// The vehicles' console commands: every vehicle's bounding sphere and aim-at cross on and off.
#include "core/console/KQConsole.h"
#include "objects/vehicles/SimVehicle.h"

namespace {

// The flag is flipped before the text is chosen, so the message tells the new state: a flag that
// was false becomes true and prints the shown text. Without a console the flag still changes, just
// silently.
void Toggle(bool& on, const char* shown, const char* hidden) {
    on = !on;
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", on ? shown : hidden);
}

void ShowBoundingSpheresCommand(KQConsoleVariable*, std::int32_t, char**) {
    Toggle(SimVehicle::sShowBoundingSpheres, "Showing vehicle bounding spheres", "NOT showing vehicle bounding spheres");
}

void ShowAimAtLocationsCommand(KQConsoleVariable*, std::int32_t, char**) {
    Toggle(SimVehicle::sShowAimAtLocations, "Showing vehicle aim-at locations", "NOT showing vehicle aim-at locations");
}

// Constructed during static initialisation, each tying a console name to its handler.
KQConsoleFunction gShowVehicleBoundingSpheres("showVehicleBoundingSpheres", ShowBoundingSpheresCommand, 0, false);
KQConsoleFunction gShowVehicleAimAtLocations("showVehicleAimAtLocations", ShowAimAtLocationsCommand, 0, false);

}  // namespace
