// The console commands of the input layer, registered before start-up: "recordinput"
// and "playinputscript" choose recording or playback of the input script before the
// input manager starts; "cheats" lists the debug button sequences.
#include <cstdint>

#include "core/console/KQConsole.h"
#include "frame/input/KQInputImplx.h"
#include "frame/input/VokInputMgr.h"

namespace {

void RecordInputCommand(KQConsoleVariable*, std::int32_t, char**) { KQInputImplx::RecordInputCommand(); }

void PlayInputScriptCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQInputImplx::PlayInputScriptCommand(argc, argv);
}

void CheatsCommand(KQConsoleVariable*, std::int32_t, char**) { VokInputMgr::PrintCheats(); }

KQConsoleFunction gRecordInputFunction("recordinput", RecordInputCommand, 0, false);
KQConsoleFunction gPlayInputScriptFunction("playinputscript", PlayInputScriptCommand, 1, false);
KQConsoleFunction gCheatsFunction("cheats", CheatsCommand, 0, false);

}  // namespace
