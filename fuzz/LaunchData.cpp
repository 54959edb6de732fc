// The start-up's readers of outside bytes: a demo launcher's launch data block, a launch
// line (from d:\commandLine.txt or the host's arguments) and a remote console command.
// Paths and lines must come out terminated and within their fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/debug/KQAssert.h"
#include "core/debug/KQFatalError.h"
#include "frame/startup/KQRemoteConsole.h"
#include "main/VokGameMgr.h"
#include "state/statemgr/VokStateMgr.h"

namespace {
int IgnoreFatal(std::int32_t) { return 0; }
void IgnoreAssert(const char*, std::int32_t, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KQSetFatalErrorHandler(&IgnoreFatal);
    KQSetAssertHandler(&IgnoreAssert);

    std::uint8_t block[plat::kLaunchDataSize] = {};
    std::memcpy(block, data, size < sizeof block ? size : sizeof block);
    const VokDemoLaunchData launch = VokDemoLaunchData::From(block);
    if (std::strlen(launch.szLauncherXBE) >= VokDemoLaunchData::kPathSize) std::abort();
    if (std::strlen(launch.szLaunchedXBE) >= VokDemoLaunchData::kPathSize) std::abort();

    char line[VokStateMgr::kLaunchLineSize];
    const std::size_t length = size < sizeof line - 1 ? size : sizeof line - 1;
    std::memcpy(line, data, length);
    line[length] = '\0';
    VokStateMgr* state = VokStateMgr::Create();
    state->KeepLaunchLine(line);
    state->ParseLaunchOptions();
    if (state->GetMissionFileName().Length() >= VokStateMgr::kLaunchLineSize) std::abort();
    delete state;

    const std::string command(reinterpret_cast<const char*>(data), size);
    char response[512];
    KQRemoteConsole::ProcessCommand(command.c_str(), response, sizeof response);
    if (std::strlen(response) >= sizeof response) std::abort();
    KQRemoteConsole::Poll();  // no console: the command is dropped
    return 0;
}
