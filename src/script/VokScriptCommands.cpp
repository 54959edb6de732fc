// The script manager's console commands: "autowin" and "autolose" take the mission in play straight
// to its after-action review, as won or lost; "explore" keeps every later mission running past its
// end condition.
#include "core/console/KQConsole.h"
#include "script/VokScriptMgr.h"

namespace {

void AutoWinCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokScriptMgr* scripts = VokScriptMgr::Get()) scripts->AutoEnd(true);
}

void AutoLoseCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokScriptMgr* scripts = VokScriptMgr::Get()) scripts->AutoEnd(false);
}

void ExploreCommand(KQConsoleVariable*, std::int32_t, char**) { VokScriptMgr::CloseEndGate(); }

KQConsoleFunction gAutoWin("autowin", AutoWinCommand, 0, false);
KQConsoleFunction gAutoLose("autolose", AutoLoseCommand, 0, false);
KQConsoleFunction gExplore("explore", ExploreCommand, 0, false);

}  // namespace
