// The program's entry: reads the host options (directories, frame limit, headless run,
// remote console, data server), installs the signal handlers and hands over to GameMain.
#include <cstdio>

#include "core/debug/KQAssert.h"
#include "core/files/KQDataServer.h"
#include "frame/startup/VokHostOptions.h"
#include "hud/VokDisplayMgr.h"
#include "main/GameMain.h"
#include "platform/input/InputDevices.h"
#include "platform/kernel/KernelDevMonitor.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelLaunch.h"
#include "platform/kernel/KernelSignals.h"

namespace {
// The game's assertion handler is in place before anything else runs.
struct InstallAssertHandler {
    InstallAssertHandler() { KQSetAssertHandler(&VokAssertHandler); }
} gInstallAssertHandler;

// A headless run has no controllers and no keyboards: every port stays empty.
plat::NoInputDevices gNoInputDevices;
}  // namespace

int main(int argc, char** argv) {
    VokHostOptions options;
    char error[256];
    switch (VokParseHostOptions(argc, argv, options, error, sizeof error)) {
        case VokHostParse::Help:
            std::printf("Tavrin %s\n", TAVRIN_VERSION_TEXT);
            VokPrintHostUsage(stdout, argv[0]);
            return 0;
        case VokHostParse::Error:
            std::fprintf(stderr, "tavrin: %s (try --help)\n", error);
            return 2;
        case VokHostParse::Run:
            break;
    }
    if (!VokApplyHostOptions(options)) return 2;
    VokSetHostOptions(options);
    plat::SetProgramArguments(argc, argv);
    if (options.launchDataFile) plat::SetLaunchDataFile(options.launchDataFile);
    VokDisplayMgr::SetHeadless(options.headless);
    if (options.headless) plat::SetInputDeviceSource(&gNoInputDevices);

    if (options.remoteConsolePort >= 0) {
        std::uint16_t port = 0;
        if (!plat::StartDevMonitor(static_cast<std::uint16_t>(options.remoteConsolePort), &port)) {
            std::fprintf(stderr, "tavrin: cannot listen for the remote console on 127.0.0.1:%d\n",
                         options.remoteConsolePort);
            return 2;
        }
        std::fprintf(stderr, "tavrin: remote console on 127.0.0.1:%u\n", static_cast<unsigned>(port));
    }

#if defined(KQ_DEBUG_TOOLS)
    // The data-server link must be enabled before the game manager makes the mod system.
    if (options.dataServerPort > 0) KQDataServerEnable(static_cast<std::uint16_t>(options.dataServerPort), "d:");
#endif

    std::fprintf(stderr, "tavrin: logs in %s (KV2.log, KV2_ARTIST.log, KV2_NETWORK_DEBUG.log, memory.log)\n",
                 plat::GetRunDirectory());

    plat::InstallQuitSignals();
    VokInstallExceptionHandlers();
    const int status = GameMain(nullptr, nullptr, nullptr, 1);
    plat::StopDevMonitor();
    return status;
}
