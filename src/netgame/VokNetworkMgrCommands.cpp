// The network manager's console commands: "nwMsgDump" toggles the network library's message
// dump and says which way; "DumpNetTag" writes its arguments on the network log between two
// empty lines, as a marker in it.
#include <cstdint>

#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"
#include "netgame/VokNetworkMgr.h"
#include "transport/library/KQWendmark.h"

namespace {

void MessageDumpCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokNetworkMgr* network = VokNetworkMgr::Get()) {
        network->ToggleMessageDump();
        return;
    }
    const bool on = !WendmarkMessageLogging();
    WendmarkSetMessageLogging(on);
    KQChannelLine(1, "Wendmark messages ", on ? "being dumped" : "not being dumped");
}

void DumpNetTagCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    if (argc < 2 || !KQDebugger::Get(1)) return;
    KQChannelLine(1, "");
    for (std::int32_t i = 1; i < argc; ++i) KQChannelLine(1, "DumpNetTag: ", argv[i] ? argv[i] : "");
    KQChannelLine(1, "");
}

}  // namespace

KQConsoleFunction gMessageDump("nwMsgDump", MessageDumpCommand, 0, false);
KQConsoleFunction gDumpNetTag("DumpNetTag", DumpNetTagCommand, 0, false);
