// The script manager's console commands: "autowin" and "autolose" take the mission in play straight
// to its after-action review, as won or lost.
#include "core/console/KQConsole.h"
#include "script/VokScriptMgr.h"

namespace {

void AutoWinCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokScriptMgr* scripts = VokScriptMgr::Get()) scripts->AutoEnd(true);
}

void AutoLoseCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokScriptMgr* scripts = VokScriptMgr::Get()) scripts->AutoEnd(false);
}

KQConsoleFunction gAutoWin("autowin", AutoWinCommand, 0, false);
KQConsoleFunction gAutoLose("autolose", AutoLoseCommand, 0, false);

}  // namespace
