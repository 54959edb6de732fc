// The AI manager's console commands: "toggleAI" switches the AI's decisions off and on and says
// so; "aiinfo" and "airoe" toggle the debug labels over the soldiers.
#include "ai/VokAIMgr.h"
#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"

namespace {

void ToggleAICommand(KQConsoleVariable*, std::int32_t, char**) {
    VokAIMgr* mgr = VokAIMgr::Get();
    if (!mgr) return;
    mgr->ToggleAI();
    KQChannelLine(0, mgr->IsAIEnabled() ? "AI is now ON!  heads up!" : "AI is now OFF!  smoke'em if ya got'em.");
}

void AIInfoCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokAIMgr* mgr = VokAIMgr::Get()) mgr->ToggleAIInfoDisplay();
}

void AIROECommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokAIMgr* mgr = VokAIMgr::Get()) mgr->ToggleROEDisplay();
}

KQConsoleFunction gToggleAIFunction("toggleAI", ToggleAICommand, 0, false);
KQConsoleFunction gAIInfoFunction("aiinfo", AIInfoCommand, 0, false);
KQConsoleFunction gAIROEFunction("airoe", AIROECommand, 0, false);

}  // namespace
