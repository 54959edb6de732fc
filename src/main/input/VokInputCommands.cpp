// The input manager's console command, registered before start-up: "cheats" lists the
// debug button sequences.
#include <cstdint>

#include "core/console/KQConsole.h"
#include "main/input/VokInputMgr.h"

namespace {

void CheatsCommand(KQConsoleVariable*, std::int32_t, char**) { VokInputMgr::PrintCheats(); }

KQConsoleFunction gCheatsFunction("cheats", CheatsCommand, 0, false);

}  // namespace
