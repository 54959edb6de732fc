// The program's entry: reads the host options (directories, frame limit, headless run,
// remote console, data server), installs the signal handlers and hands over to GameMain.
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQDataServer.h"
#include "core/math/KQRandom.h"
#include "core/math/KQRandomStreams.h"
#include "core/memory/KQMemoryLog.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/input/KQInputImplx.h"
#include "frame/startup/VokHostOptions.h"
#include "frame/startup/VokStartup.h"
#include "presentation/display/VokDisplayMgr.h"
#include "main/GameMain.h"
#include "main/trace/VokTrace.h"
#include "platform/audio/AudioDevice.h"
#include "platform/gfx/PngFile.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/input/InputDevices.h"
#include "platform/input/PadScriptDevices.h"
#include "platform/kernel/KernelDevMonitor.h"
#include "platform/kernel/KernelDebug.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelLaunch.h"
#include "platform/kernel/KernelMemory.h"
#include "platform/kernel/KernelSignals.h"

namespace {
// This unit is the first of the program to be linked, so its objects are made first: the
// game's assertion handler is in place before anything else runs, the memory log's first
// line is taken next, and "rebootOnAbortExit" is the first registration, which makes the
// console.
struct InstallAssertHandler {
    InstallAssertHandler() { KQSetAssertHandler(&VokAssertHandler); }
} gInstallAssertHandler;
struct MemoryCheckpointAtBegin {
    MemoryCheckpointAtBegin() { KQNoteMemoryLogBegin("Main: begin"); }
} gMemoryCheckpointAtBegin;

KQConsoleVariable gRebootOnAbortExitVariable("rebootOnAbortExit", &gRebootOnAbortExit, "bool", 0);

// "assertWritesLogOnlyIfNoDebugger": without a debugger, a failed assertion only writes its
// report line from then on.
void AssertWritesLogOnlyIfNoDebugger(KQConsoleVariable*, std::int32_t, char**) {
    if (!plat::IsDebuggerPresent()) gAssertBreakEnabled = false;
}
KQConsoleFunction gAssertWritesLogOnlyIfNoDebugger("assertWritesLogOnlyIfNoDebugger", &AssertWritesLogOnlyIfNoDebugger,
                                                   0, false);

KQConsoleVariable gAssertWhenDebuggingVariable("AssertWhenDebugging", &gAssertWhenDebugging, "bool", 0);
KQConsoleVariable gAssertWhenNotDebuggingVariable("AssertWhenNotDebugging", &gAssertWhenNotDebugging, "bool", 0);

// A headless run has no controllers and no keyboards: every port stays empty.
plat::NoInputDevices gNoInputDevices;

// The pad script's lines (a refused line, a pad let go at the end) go to the game's log.
void LogPadScriptLine(const char* line) { KQChannelLine(0, line); }
// Made before the input layer, so it outlives the input layer's shutdown at exit.
std::unique_ptr<plat::PadScriptDevices> gScriptedPad;

// The version text and, beside it, the game version that the log's "Game version = "
// line prints: the version word's four bytes.
void PrintVersion(std::FILE* out) {
    const std::uint32_t word = VokVersionWord(kVokVersionText);
    std::fprintf(out, "Tavrin %s (game version %u.%u.%u.%u)", kVokVersionText, word >> 24, (word >> 16) & 0xFFu,
                 (word >> 8) & 0xFFu, word & 0xFFu);
}
}  // namespace

int main(int argc, char** argv) {
    plat::ConfigureProcessHeap();
    VokHostOptions options;
    char error[256];
    switch (VokParseHostOptions(argc, argv, options, error, sizeof error)) {
        case VokHostParse::Help:
            PrintVersion(stdout);
            std::printf("\n");
            VokPrintHostUsage(stdout, argv[0]);
            return 0;
        case VokHostParse::Version:
            PrintVersion(stdout);
            std::printf("\n");
            return 0;
        case VokHostParse::Error:
            std::fprintf(stderr, "tavrin: %s (try --help)\n", error);
            return kExitStatusUsage;
        case VokHostParse::Run:
            break;
    }
    if (!VokApplyHostOptions(options) || !VokTakeRunDirectory()) return kExitStatusUsage;
    VokSetHostOptions(options);
    plat::SetProgramArguments(argc, argv);
    if (options.launchDataFile) plat::SetLaunchDataFile(options.launchDataFile);
    VokDisplayMgr::SetHeadless(options.headless);
    if (options.headless) plat::SetInputDeviceSource(&gNoInputDevices);
    // --input-script: the script's pad takes the place of the controllers, with or without
    // a window. The file is read when the input layer starts.
    int systemError = 0;
    if (options.inputScript) {
        gScriptedPad = std::make_unique<plat::PadScriptDevices>(options.inputScript, LogPadScriptLine);
        plat::SetInputDeviceSource(gScriptedPad.get());
    }
    // --fixed-step (which a pad script implies): the clocks, the pads' timers and the
    // random numbers follow the frames and the seed, so that the same run plays the same
    // on a slow machine as on a fast one. A seed alone fixes the chances only.
    if (options.fixedStep) {
        KQClockMgr::UseFixedStep(true);
        KQInputImplx::SetSystemClock(&KQClockMgr::ReadTicks);
    }
    if (options.fixedStep || options.seedGiven) {
        gRandom.Seed(options.seed);
        gEffectsRandom.Seed(options.seed);
    }
    // Each owner's stream (a soldier's, a team's, the script's) is seeded from the run's seed
    // and the owner's name.
    KQRandomStreams::SetRunSeed(gRandom.GetSeed());
    if (options.nullGraphics) plat::SetGfxBackend(plat::GfxBackend::Null);

    // The files the run writes to are opened now: one that cannot be written ends the run
    // before it starts, not half a run later.
    if (options.tracePath && !VokTraceOpen(options.tracePath, &systemError)) {
        std::fprintf(stderr, "tavrin: cannot write the trace '%s': %s\n", options.tracePath,
                     std::strerror(systemError));
        return kExitStatusUsage;
    }
    if (options.soundCapturePath && !plat::OpenAudioCapture(options.soundCapturePath, &systemError)) {
        std::fprintf(stderr, "tavrin: cannot write the sound capture '%s': %s\n", options.soundCapturePath,
                     std::strerror(systemError));
        return kExitStatusUsage;
    }
    for (std::size_t i = 0; i < options.screenshotCount; ++i) {
        const VokHostOptions::Screenshot& shot = options.screenshots[i];
        std::FILE* file = plat::OpenPngFile(shot.path, &systemError);
        if (!file) {
            std::fprintf(stderr, "tavrin: cannot write the screenshot '%s': %s\n", shot.path,
                         std::strerror(systemError));
            return kExitStatusUsage;
        }
        VokDisplayMgr::AddScreenshot(shot.frame, shot.picture, file, shot.path);
    }

    // One line on what this run is: the program, its data, its logs, window and frames.
    std::fprintf(stderr, "tavrin: ");
    PrintVersion(stderr);
    std::fprintf(stderr, ", data %s, logs in %s (KV2.log, KV2_ARTIST.log, KV2_NETWORK_DEBUG.log, memory.log), %s, ",
                 plat::GetDriveRoot('d'), plat::GetRunDirectory(),
                 options.headless      ? "headless"
                 : plat::HasDisplay() ? "window"
                                      : "off screen (no display to open a window on: neither DISPLAY nor "
                                        "WAYLAND_DISPLAY is set)");
    if (options.frameLimit > 0) {
        std::fprintf(stderr, "%d frames", static_cast<int>(options.frameLimit));
    } else {
        std::fprintf(stderr, "until quit");
    }
    std::fprintf(stderr, "%s%s, seed %u\n", options.fixedStep ? ", fixed step" : "",
                 options.nullGraphics ? ", graphics null" : "", static_cast<unsigned>(gRandom.GetSeed()));

    if (options.remoteConsolePort >= 0) {
        std::uint16_t port = 0;
        if (!plat::StartDevMonitor(static_cast<std::uint16_t>(options.remoteConsolePort), &port)) {
            std::fprintf(stderr, "tavrin: cannot listen for the remote console on 127.0.0.1:%d\n",
                         options.remoteConsolePort);
            return kExitStatusUsage;
        }
        std::fprintf(stderr, "tavrin: remote console on 127.0.0.1:%u\n", static_cast<unsigned>(port));
    }

#if defined(KQ_DEBUG_TOOLS)
    // The data-server link must be enabled before the game manager makes the mod system.
    if (options.dataServerPort > 0) KQDataServerEnable(static_cast<std::uint16_t>(options.dataServerPort), "d:");
#endif

    plat::InstallQuitSignals();
    VokInstallExceptionHandlers();
    const int status = GameMain(nullptr, nullptr, nullptr, 1);
    VokTraceClose();
    plat::CloseAudioCapture();  // finished by the sound manager; a run that made none still ends it
    plat::StopDevMonitor();
    return status;
}
