// The network manager's console commands: "nwMsgDump" toggles the network library's message
// dump and says which way; "DumpNetTag" writes its arguments on the network log between two
// empty lines, as a marker in it. Three test aids of the development console that the
// diagnostics tool's orders also reach: "nwLag MS" delays what this console sends on its
// reliable connections, "nwLossOdds PERCENT" drops that share of the datagrams its
// multiplexer reads and writes, and "nwThrottle BYTES" holds each second's traffic to that
// many bytes (0 lifts it); each answers with what it set, or why it set nothing.
#include <cstdint>
#include <cstdlib>

#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"
#include "netgame/VokNetworkMgr.h"
#include "netgame/sets/KQGENetworkSet.h"
#include "transport/endpoints/KQClient.h"
#include "transport/endpoints/KQServer.h"
#include "transport/library/KQWendmark.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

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

// The whole number of the command's one argument, within [low, high]; else its usage line.
bool ReadArgument(std::int32_t argc, char** argv, long low, long high, const char* usage, long* value) {
    KQConsole* console = KQConsole::GetInstancePointer();
    char* end = nullptr;
    const long read = argc == 2 && argv[1] ? std::strtol(argv[1], &end, 10) : 0;
    if (argc != 2 || !argv[1] || end == argv[1] || *end != '\0' || read < low || read > high) {
        if (console) console->Print("%s\n", usage);
        return false;
    }
    *value = read;
    return true;
}

// The end point of the game's network, or null with the line that says there is none.
KQGameNetwork* ActiveNetwork(const char* command) {
    VokNetworkMgr* manager = VokNetworkMgr::Get();
    KQGENetworkSet* set = manager ? manager->GetNetworkSet() : nullptr;
    KQGameNetwork* network = set ? set->GetActiveNetwork() : nullptr;
    if (!network)
        if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s: no network game\n", command);
    return network;
}

void LagCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    long lag = 0;
    if (!ReadArgument(argc, argv, 0, 10000, "Usage: nwLag milliseconds (0 to 10000)", &lag)) return;
    KQGameNetwork* network = ActiveNetwork("nwLag");
    if (!network) return;
    int connections = 0;
    if (auto* server = dynamic_cast<KQServer*>(network)) {
        for (std::uint16_t index = 0; index < server->MaxClients(); ++index) {
            const std::int8_t id = KQServer::ClientNetworkID(index);
            if (!server->IsClient(id)) continue;
            server->SetClientLag(id, static_cast<std::int32_t>(lag));
            ++connections;
        }
    } else if (auto* client = dynamic_cast<KQClient*>(network)) {
        client->SetServerLag(static_cast<std::int32_t>(lag));
        connections = 1;
    }
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("nwLag: %ld ms on %d connections\n", lag, connections);
}

void LossOddsCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    long odds = 0;
    if (!ReadArgument(argc, argv, 0, 100, "Usage: nwLossOdds percent (0 to 100)", &odds)) return;
    VokNetworkMgr* manager = VokNetworkMgr::Get();
    KQXboxQDPNetworkInfo* info = manager ? manager->GetLocalNetworkInfo() : nullptr;
    KQConsole* console = KQConsole::GetInstancePointer();
    if (!info) {
        if (console) console->Print("nwLossOdds: no network game\n");
        return;
    }
    info->SetFailureOdds(static_cast<std::uint8_t>(odds));
    if (console) console->Print("nwLossOdds: %d percent of packets lost\n", static_cast<int>(info->GetFailureOdds()));
}

void ThrottleCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    long rate = 0;
    if (!ReadArgument(argc, argv, 0, 65535, "Usage: nwThrottle bytes per second (1 to 65535, 0 lifts it)", &rate)) return;
    KQGameNetwork* network = ActiveNetwork("nwThrottle");
    if (!network) return;
    if (rate > 0) {
        network->SetDataThrottle(static_cast<std::uint16_t>(rate));
    } else {
        network->ClearDataThrottle();
    }
    if (KQConsole* console = KQConsole::GetInstancePointer()) {
        if (network->IsThrottlingIO()) {
            console->Print("nwThrottle: %d bytes a second\n", static_cast<int>(network->ThrottleRate()));
        } else {
            console->Print("nwThrottle: off\n");
        }
    }
}

}  // namespace

KQConsoleFunction gMessageDump("nwMsgDump", MessageDumpCommand, 0, false);
KQConsoleFunction gDumpNetTag("DumpNetTag", DumpNetTagCommand, 0, false);
KQConsoleFunction gNetworkLag("nwLag", LagCommand, 0, false);
KQConsoleFunction gNetworkLossOdds("nwLossOdds", LossOddsCommand, 0, false);
KQConsoleFunction gNetworkThrottle("nwThrottle", ThrottleCommand, 0, false);
