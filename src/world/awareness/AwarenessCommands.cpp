// The awareness console command "setAlert" level: sets the alert level of every simulated
// object (0 asleep to 3 combat); without an argument it does nothing.
#include "core/console/KQConsole.h"
#include "world/awareness/AwarenessMgr.h"

namespace {

void SetAlertCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    if (argc < 2) return;
    if (AwarenessMgr* mgr = AwarenessMgr::GetActive()) mgr->SetAllAlertLevels(argv[1]);
}

KQConsoleFunction gSetAlertFunction("setAlert", SetAlertCommand, 0, false);

}  // namespace
