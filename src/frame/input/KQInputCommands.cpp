// The console commands of the input layer, registered before start-up: "recordinput"
// and "playinputscript" choose recording or playback of the input script before the
// input manager starts.
#include <cstdint>

#include "core/console/KQConsole.h"
#include "frame/input/KQInputImplx.h"

namespace {

void RecordInputCommand(KQConsoleVariable*, std::int32_t, char**) { KQInputImplx::RecordInputCommand(); }

void PlayInputScriptCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQInputImplx::PlayInputScriptCommand(argc, argv);
}

KQConsoleFunction gRecordInputFunction("recordinput", RecordInputCommand, 0, false);
KQConsoleFunction gPlayInputScriptFunction("playinputscript", PlayInputScriptCommand, 1, false);

}  // namespace
