#include "frame/startup/VokStartup.h"

#include <atomic>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/debug/KQFatalError.h"
#include "core/math/KQFastMath.h"
#include "frame/startup/KQFatalErrorScreen.h"
#include "frame/startup/VokHostOptions.h"
#include "platform/kernel/KernelSync.h"
#include "platform/kernel/KernelTime.h"

namespace {

constexpr std::uint32_t kChannelHistory = 20;

std::atomic<std::uint64_t> gMainThread{0};
std::atomic<bool> gHandlingFatalError{false};
std::atomic<std::uint64_t> gFatalErrorThread{0};
std::atomic<int> gExitStatus{0};

}  // namespace

void VokSetExitStatus(int status) {
    int expected = 0;
    if (status != 0) gExitStatus.compare_exchange_strong(expected, status);
}

int VokGetExitStatus() { return gExitStatus.load(); }

bool VokIsMainThread() {
    const std::uint64_t main = gMainThread.load();
    return main == 0 || main == plat::CurrentThreadId();
}

int VokInitialSetup() {
    gMainThread.store(plat::CurrentThreadId());
    KQSetFatalErrorHandler(&VokErrorHandler);
    std::set_new_handler(&VokOutOfMemoryHandler);

    KQDebugger::Create(kChannelHistory, 0);
    KQDebugger::Create(kChannelHistory, 2);
    KQDebugger::Create(kChannelHistory, 1);
    // The terminal shows warnings and errors; the whole of each channel goes to its log,
    // and to the terminal too when the run asked for it.
    const bool echo = VokGetHostOptions().verbose;
    for (std::uint16_t channel : {0, 2, 1}) KQDebugger::Instance(channel)->SetDebugOutput(echo);
    KQDebugger::Instance(0)->OpenLogFile("d:\\KV2.log");
    KQDebugger::Instance(2)->OpenLogFile("d:\\KV2_ARTIST.log");
    KQDebugger::Instance(1)->OpenLogFile("d:\\KV2_NETWORK_DEBUG.log");

    KQFastMath::BuildTables();
    return 0;
}

int VokFinalCleanup() {
    KQDebugger::DestroyAll();
    return 0;
}

const char* VokErrorHandlerText(std::int32_t type) {
    switch (type) {
        case kFatalError_OutOfMemory:
            return "!!! VokErrorHandler has received a fatal OUT OF MEMORY ERROR. !!!\n";
        case kFatalError_File:
            return "!!! VokErrorHandler has received a fatal FILE ERROR. !!! The file and what was wrong with it:\n";
        case kFatalError_Network:
            return "!!! VokErrorHandler has received a fatal NETWORK ERROR. !!!\n";
        default:
            return "!!! VokErrorHandler has received a fatal UNKNOWN ERROR. !!! Error message:\n";
    }
}

int VokErrorHandler(std::int32_t type) {
    const std::uint64_t self = plat::CurrentThreadId();
    if (gHandlingFatalError.exchange(true)) {
        // A fatal error while one is being reported: on the same thread the report
        // itself failed, so end at once; another thread waits for the first to end
        // the program.
        if (gFatalErrorThread.load() == self) plat::ExitProcess(type == kFatalError_OutOfMemory ? kExitStatusMemoryError : kExitStatusDiscError);
        for (;;) plat::SleepMs(1000);
    }
    gFatalErrorThread.store(self);

    KQDumpModulesAndStack();
    const char* text = VokErrorHandlerText(type);
    // A report with no text of its own points to the lines written before it, rather
    // than ending on an empty line.
    const char* error = KQGetErrorText();
    if (!error || !*error) error = "(the lines before this one in KV2.log say what failed)\n";
    // Each channel's report is one write under the channel's lock, so another thread's
    // lines cannot fall between the heading and the error text. Channel 2 is written
    // without its lock by convention, but another thread may be the one failing here,
    // so the report holds it like the others.
    KQChannelWrite(0, [&](KQDebugger& out) {
        out.MarkWarning();
        out << text << error;
    });
    KQChannelWrite(2, [&](KQDebugger& out) {
        out.MarkWarning();
        out << "ARTIST_OUT: " << text << "ARTIST_OUT: " << error;
    });

    // The main thread may free the channels; on any other thread the main thread's
    // writers may still be using them, and the program ends at once anyway.
    if (VokIsMainThread()) KQDebugger::DestroyAll();

    KQShowFatalErrorScreen(type == kFatalError_OutOfMemory);
}

void VokOutOfMemoryHandler() { KQError(kFatalError_OutOfMemory, "%s", "The system has run out of memory"); }
