#include "main/GameMain.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/console/KQConsole.h"
#include "core/console/KQConsoleWords.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/memory/KQMemoryLog.h"
#include "core/memory/KQXMemTracker.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/startup/KQFatalErrorScreen.h"
#include "frame/startup/VokHostOptions.h"
#include "frame/startup/VokStartup.h"
#include "presentation/display/VokDisplayMgr.h"
#include "main/VokGameMgr.h"
#include "main/trace/VokTrace.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/kernel/KernelDebug.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelLaunch.h"
#include "platform/kernel/KernelSignals.h"
#include "platform/kernel/KernelTime.h"

bool gRebootOnAbortExit = false;
bool gAssertWhenDebugging = true;
bool gAssertWhenNotDebugging = false;

namespace {

constexpr std::uint32_t kMemoryTagMain = 4;
// The console presents at 60 frames a second; the loop keeps that pace.
constexpr std::uint64_t kFramesPerSecond = 60;

// The launch line buffer: 254 characters and the terminator.
char myCommandLine[VokHostOptions::kLaunchLineSize];

void Checkpoint(const char* label) { KQWriteMemoryLogLine(label); }

void WriteLine(const char* text) { KQWriteChannel0(text); }

void SendQuit() {
    KQSendMessage(kMsgID_Quit, KQMessageRoute::SendLocal());
}

// The process's CPU seconds at the end of the first half of a run with a frame limit: the
// frame limit's line gives the CPU time a frame over the second half, start-up and loading
// left behind.
double gHalfwayCpuSeconds = 0.0;

// The launch option memdump: a memory-log line every frame as well as at the start-up steps.
bool gMemoryLogEachFrame = false;

// What the host adds to each frame: the memory-log line (with memdump), the quit signals,
// the frame limit and the pace. `linked`: this console plays a system-link game.
void EndFrame(std::uint32_t frame, std::uint64_t& nextFrame, bool linked) {
    if (gMemoryLogEachFrame && KQIsMemoryLogOn()) {
        char label[32];
        std::snprintf(label, sizeof label, "Main: frame %u", frame);
        Checkpoint(label);
    }
    if (plat::TakeQuitRequest()) {
        WriteLine("Main: quit requested by a signal\n");
        VokSetExitStatus(plat::QuitExitStatus());
        SendQuit();
    }
    const std::int32_t limit = VokGetHostOptions().frameLimit;
    const std::uint32_t halfway = static_cast<std::uint32_t>(limit / 2);
    if (limit > 0 && frame == halfway) gHalfwayCpuSeconds = plat::ProcessCpuSeconds();
    if (limit > 0 && frame == static_cast<std::uint32_t>(limit)) {
        char line[128];
        std::snprintf(line, sizeof line, "Main: frame limit of %d frames reached\n", limit);
        WriteLine(line);
        if (halfway > 0) {
            const double perFrame = (plat::ProcessCpuSeconds() - gHalfwayCpuSeconds) / (frame - halfway);
            std::snprintf(line, sizeof line, "Main: frames %u to %u took %.4f ms of the process's CPU time each\n",
                          halfway + 1, frame, 1000.0 * perFrame);
            WriteLine(line);
        }
        SendQuit();
    }

    // A fixed-step run without a window has no one to keep pace for: the next frame follows.
    // In a system-link game the other console is someone: each console keeps the wall
    // clock's pace, so that a fixed-step host does not play its game far ahead of a client
    // that follows it on the real clock.
    if (KQClockMgr::IsFixedStep() && plat::GetGfxBackend() != plat::GfxBackend::Window && !linked) return;
    const std::uint64_t frequency = plat::PerformanceFrequency();
    const std::uint64_t now = plat::PerformanceCounter();
    if (nextFrame == 0) nextFrame = now;
    nextFrame += frequency / kFramesPerSecond;
    if (nextFrame > now) {
        plat::SleepMs(static_cast<std::uint32_t>((nextFrame - now) * 1000 / frequency));
    } else if (now - nextFrame > frequency) {
        nextFrame = now;  // far behind: do not try to catch up
    }
}

}  // namespace

std::uint32_t VokVersionWord(const char* versionText) {
    char copy[64];
    std::snprintf(copy, sizeof copy, "%s", versionText ? versionText : "");
    int fields[4] = {0, 0, 0, 0};
    int n = 0;
    for (char* token = std::strtok(copy, "."); token && n < 4; token = std::strtok(nullptr, ".")) fields[n++] = std::atoi(token);
    return (static_cast<std::uint32_t>(fields[1]) & 0xFF) << 24 | (static_cast<std::uint32_t>(fields[2]) & 0xFF) << 16 |
           (static_cast<std::uint32_t>(fields[3]) & 0xFF);
}

bool VokReadLaunchFile(char* line, std::size_t size) {
    if (!line || size == 0) return false;
    line[0] = '\0';
    char hostPath[2048];
    if (!plat::MapPath("d:\\commandLine.txt", plat::PathUse::Read, hostPath, sizeof hostPath)) return false;
    std::ifstream file;
    if (!plat::OpenRegularFileStream(hostPath, file)) return false;
    if (file.peek() == std::ifstream::traits_type::eof()) return true;  // an empty file: an empty line
    // A longer first line keeps its first size - 1 characters.
    file.getline(line, static_cast<std::streamsize>(size));
    return true;
}

int GameMain(void* instance, void* previousInstance, const char* commandLine, std::int32_t showMode) {
    // The console's file cache has no counterpart here: the host caches files itself.
    KQEnableMemoryLog();
    KQSetMemoryLogOn(true);
    Checkpoint("Main: Memory at start");
    MemoryTagScope tag(kMemoryTagMain);
    VokDisplayMgr::ShowSplash();

    // The launch line: the host's launch-option arguments, else the launch file.
    const VokHostOptions& host = VokGetHostOptions();
    if (host.hasLaunchLine) {
        std::snprintf(myCommandLine, sizeof myCommandLine, "%s", host.launchLine);
        commandLine = myCommandLine;
    } else if (VokReadLaunchFile(myCommandLine, sizeof myCommandLine)) {
        commandLine = myCommandLine;
    }
    if (commandLine) {
        char copy[VokHostOptions::kLaunchLineSize];
        std::snprintf(copy, sizeof copy, "%s", commandLine);
        char* save = nullptr;
        for (char* token = strtok_r(copy, " ", &save); token; token = strtok_r(nullptr, " ", &save)) {
            if (KQConsoleEqualsIgnoreCase(token, "memdump")) {
                KQEnableMemoryLog();
                gMemoryLogEachFrame = true;
            }
        }
    }
    Checkpoint("Main: Parsed command line");

    int status = VokInitialSetup();
    if (status != 0) return status;
    Checkpoint("Main: Initial Norvane setup");
    Checkpoint("Main: before game initialization");

    VokGameMgr* game = VokGameMgr::Create();
    Checkpoint("Main: game created");

    const std::uint32_t version = VokVersionWord(kVokVersionText);
    status = game->Initialize(kVokGameNumber, version, version, kVokTitle, 0, 0, instance, previousInstance, commandLine,
                              showMode);
    if (status != 0) return status;
    Checkpoint("Main: Game initialized");

    game->ReportFrameTimes();
    if (gRebootOnAbortExit) plat::InstallAbortHandler(&RebootOnAbort);

    game->PostInitialize();
    Checkpoint("Main: Game setup");
    game->Start();
    Checkpoint("Main: Game started");

    std::uint32_t frame = 0;
    std::uint64_t nextFrame = 0;
    while (game->IsRunning()) {
        VokTraceBeginFrame(frame + 1);
        VokDisplayMgr::BeginGameFrame(frame + 1);
        game->Update();
        VokTraceEndFrame(++frame);
        EndFrame(frame, nextFrame, game->PlaysSystemLink());
    }

    game->Shutdown();
    Checkpoint("Main: Game shutdown");
    game->Release();
    Checkpoint("Main: Game released");

    status = VokFinalCleanup();
    if (status != 0) return status;
    Checkpoint("Main: Leaving main");
    KQWriteMemoryLogPeak();
    return VokGetExitStatus();
}

void VokAssertHandler(const char* file, std::int32_t line, const char* expression) {
    KQWriteAssertReport(file, line, expression);
    if (!gAssertBreakEnabled) return;
    if (plat::IsDebuggerPresent() && gAssertWhenDebugging) {
        KQDumpModulesAndStack();
        plat::RuntimeAssert(expression, file, line);
    } else if (gAssertWhenNotDebugging) {
        KQError(0, "%s", expression);
    } else {
        KQDumpModulesAndStack();
    }
}

const char* VokExceptionName(std::uint32_t code) {
    switch (code) {
        case 0x80000001: return "EXCEPTION_GUARD_PAGE";
        case 0x80000002: return "EXCEPTION_DATATYPE_MISALIGNMENT";
        case 0x80000003: return "EXCEPTION_BREAKPOINT";
        case 0x80000004: return "EXCEPTION_SINGLE_STEP";
        case 0xC0000005: return "EXCEPTION_ACCESS_VIOLATION";
        case 0xC0000006: return "EXCEPTION_IN_PAGE_ERROR";
        case 0xC0000008: return "EXCEPTION_INVALID_HANDLE";
        case 0xC000001D: return "EXCEPTION_ILLEGAL_INSTRUCTION";
        case 0xC0000025: return "EXCEPTION_NONCONTINUABLE_EXCEPTION";
        case 0xC0000026: return "EXCEPTION_INVALID_DISPOSITION";
        case 0xC000008C: return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
        case 0xC000008D: return "EXCEPTION_FLT_DENORMAL_OPERAND";
        case 0xC000008E: return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
        case 0xC000008F: return "EXCEPTION_FLT_INEXACT_RESULT";
        case 0xC0000090: return "EXCEPTION_FLT_INVALID_OPERATION";
        case 0xC0000091: return "EXCEPTION_FLT_OVERFLOW";
        case 0xC0000092: return "EXCEPTION_FLT_STACK_CHECK";
        case 0xC0000093: return "EXCEPTION_FLT_UNDERFLOW";
        case 0xC0000094: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
        case 0xC0000095: return "EXCEPTION_INT_OVERFLOW";
        case 0xC0000096: return "EXCEPTION_PRIV_INSTRUCTION";
        case 0xC00000FD: return "EXCEPTION_STACK_OVERFLOW";
        default: return "UNKNOWN";
    }
}

int VokExceptionFilter(std::uint32_t code, const plat::FaultInfo* pointers) {
    static std::atomic<bool> sReporting{false};
    if (!sReporting.exchange(true)) {
        KQChannelLine(0, "The system has trapped an unhandled exception of type ", VokExceptionName(code),
                      ". This error is fatal.");
        VokDumpExceptionStack(pointers);
        sReporting.store(false);
    }
    return plat::IsDebuggerPresent() ? 0 : 1;
}

namespace {
bool WriteModuleLine(const plat::ModuleInfo& module, void*) {
    char line[1200];
    std::snprintf(line, sizeof line, "%s%s%s0x%08llx%s0x%08llx%s0x%08llx%s\n", "Module [", module.name, ", ",
                  static_cast<unsigned long long>(module.base), ", ", static_cast<unsigned long long>(module.size), ", ",
                  static_cast<unsigned long long>(module.timeStamp), "]");
    WriteLine(line);
    return true;
}
}  // namespace

void VokDumpExceptionStack(const plat::FaultInfo* pointers) {
    plat::WalkModules(&WriteModuleLine, nullptr);

    constexpr int kMaxFrames = 32;
    constexpr int kCaptureFrames = 64;
    static void* sCaptured[kCaptureFrames];
    static void* sFrames[kMaxFrames];
    std::memset(sCaptured, 0, sizeof sCaptured);
    std::memset(sFrames, 0, sizeof sFrames);
    const int captured = plat::CaptureStackBackTrace(sCaptured, kCaptureFrames);
    if (captured <= 0) {
        WriteLine("DmCaptureStackBackTrace failed: 0\n");
        return;
    }
    // The capture starts in this handler; the faulting thread's own frames begin at the
    // faulting instruction, when the unwinder crossed the signal frame to it.
    int first = 0;
    if (pointers && pointers->programCounter) {
        for (int i = 0; i < captured; ++i) {
            if (sCaptured[i] == pointers->programCounter) {
                first = i;
                break;
            }
        }
    }
    for (int i = 0; i < kMaxFrames && first + i < captured; ++i) sFrames[i] = sCaptured[first + i];
    if (pointers && pointers->programCounter) sFrames[0] = pointers->programCounter;

    char text[kMaxFrames * 24 + 16] = "Stack [";
    std::size_t length = std::strlen(text);
    for (int i = 0; i < kMaxFrames && sFrames[i]; ++i)
        length += static_cast<std::size_t>(std::snprintf(text + length, sizeof text - length, "0x%08llx, ",
                                                         static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(sFrames[i]))));
    if (length >= 2 && text[length - 2] == ',') length -= 2;
    std::snprintf(text + length, sizeof text - length, "]\n");
    WriteLine(text);
}

void RebootOnAbort() { plat::RestartProgram(); }

namespace {
int FaultFilter(const plat::FaultInfo& fault) { return VokExceptionFilter(fault.code, &fault); }
void FaultHandler(const plat::FaultInfo&) { KQShowFatalErrorScreen(false); }
}  // namespace

void VokInstallExceptionHandlers() { plat::InstallFaultHandlers(&FaultFilter, &FaultHandler); }
