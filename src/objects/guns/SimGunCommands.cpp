// The mounted guns' console command: the aiming lines of every gun on and off.
#include "core/console/KQConsole.h"
#include "objects/guns/SimGun.h"

namespace {

void ShowFixedGunAimingCommand(KQConsoleVariable*, std::int32_t, char**) {
    SimGun::SetAimingShown(!SimGun::IsAimingShown());
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("%s", SimGun::IsAimingShown() ? "Showing fixed gun aiming lines" : "NOT showing fixed gun aiming lines");
}

KQConsoleFunction gShowFixedGunAiming("showFixedGunAiming", ShowFixedGunAimingCommand, 0, false);

}  // namespace
