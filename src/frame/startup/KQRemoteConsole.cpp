#include "frame/startup/KQRemoteConsole.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/console/KQConsole.h"
#include "core/console/KQConsolePeer.h"
#include "core/console/KQConsoleWords.h"
#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelDevMonitor.h"
#include "platform/kernel/KernelSync.h"

namespace {

std::atomic<bool> gConnected{false};
std::atomic<bool> gHasPending{false};  // the pending command is not empty
plat::CriticalSection gLock;
char gPending[KQRemoteConsole::kPendingSize] = "";

void CopyResponse(char* response, std::size_t responseSize, const char* text) {
    if (!response || responseSize == 0) return;
    std::snprintf(response, responseSize, "%s", text);
}

void Notify(const char* line, std::size_t length) {
    char text[KQRemoteConsole::kLineSize + 8];
    if (length > KQRemoteConsole::kLineSize - 1) length = KQRemoteConsole::kLineSize - 1;
    std::snprintf(text, sizeof text, "%s!%.*s", KQRemoteConsole::kProcessorName, static_cast<int>(length), line);
    // Never waits: a tool that cannot take the line is dropped by the monitor (logged by Poll).
    plat::SendNotification(text);
}

}  // namespace

bool KQRemoteConsole::Connect() {
    if (gConnected.load()) return true;
    if (plat::RegisterCommandProcessor(kProcessorName, &ProcessCommand) < 0) return false;
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->SetOutputCallback(&Send);
    gConnected.store(true);
    Send("RECONNECT_");
    return true;
}

bool KQRemoteConsole::Disconnect() {
    gConnected.store(false);
    return true;
}

bool KQRemoteConsole::IsConnected() { return gConnected.load(); }

std::uint32_t KQRemoteConsole::ProcessCommand(const char* command, char* response, std::size_t responseSize) {
    if (!command) return plat::kDmSuccess;
    // Skip the processor name and its separator.
    const std::size_t skip = std::strlen(kProcessorName) + 1;
    const char* rest = std::strlen(command) >= skip ? command + skip : "";
    if (KQConsoleEqualsIgnoreCaseN(rest, "__connect__", 11)) {
        CopyResponse(response, responseSize, "Connected.");
        return plat::kDmSuccess;
    }
    plat::CriticalSectionScope hold(gLock);
    if (gHasPending.load()) {
        CopyResponse(response, responseSize, "Cannot execute - previous command still pending");
        return plat::kDmBusy;
    }
    std::snprintf(gPending, sizeof gPending, "%s", rest);  // cut to the pending buffer
    gHasPending.store(gPending[0] != '\0');
    return plat::kDmSuccess;
}

bool KQRemoteConsole::Poll() {
    if (std::uint32_t dropped = plat::TakeDroppedTools())
        KQDebugPrintf("KQRemoteConsole: dropped %u tool connection(s) that did not read their output\n", dropped);
    if (!gHasPending.load()) return false;
    char command[kPendingSize];
    {
        plat::CriticalSectionScope hold(gLock);
        std::memcpy(command, gPending, sizeof command);
        gPending[0] = '\0';
        gHasPending.store(false);
    }
    // The debug monitor listens on the loopback address only: the line comes from a
    // development link on this machine.
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->ExecuteFromLink(KQConsolePeer::LocalDevelopmentLink(), command);
    return true;
}

void KQRemoteConsole::Send(const char* text) {
    if (!text) return;
    // Every piece before a line feed that has more text after it is one notification;
    // the last piece keeps its line feed, if it has one.
    const char* start = text;
    for (const char* feed = std::strchr(start, '\n'); feed && feed[1] != '\0'; feed = std::strchr(start, '\n')) {
        Notify(start, static_cast<std::size_t>(feed - start));
        start = feed + 1;
    }
    Notify(start, std::strlen(start));
}

void KQRemoteConsole::SendText(const char* text) { Send(text); }
