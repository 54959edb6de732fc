// Process signals as the game sees them: SIGINT, SIGTERM and SIGHUP become a quit request
// that the main loop polls (and that interrupts a blocked file read); fatal faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) become the
// console's unhandled exceptions, with the console's exception codes, for one filter.
#pragma once

#include <cstdint>

namespace plat {

// Exception codes of the console's kernel that the faults map to.
inline constexpr std::uint32_t kExceptionGuardPage = 0x80000001;
inline constexpr std::uint32_t kExceptionDatatypeMisalignment = 0x80000002;
inline constexpr std::uint32_t kExceptionBreakpoint = 0x80000003;
inline constexpr std::uint32_t kExceptionSingleStep = 0x80000004;
inline constexpr std::uint32_t kExceptionAccessViolation = 0xC0000005;
inline constexpr std::uint32_t kExceptionInPageError = 0xC0000006;
inline constexpr std::uint32_t kExceptionIllegalInstruction = 0xC000001D;
inline constexpr std::uint32_t kExceptionArrayBoundsExceeded = 0xC000008C;
inline constexpr std::uint32_t kExceptionFltDivideByZero = 0xC000008E;
inline constexpr std::uint32_t kExceptionFltInexactResult = 0xC000008F;
inline constexpr std::uint32_t kExceptionFltInvalidOperation = 0xC0000090;
inline constexpr std::uint32_t kExceptionFltOverflow = 0xC0000091;
inline constexpr std::uint32_t kExceptionFltUnderflow = 0xC0000093;
inline constexpr std::uint32_t kExceptionIntDivideByZero = 0xC0000094;
inline constexpr std::uint32_t kExceptionIntOverflow = 0xC0000095;
inline constexpr std::uint32_t kExceptionPrivInstruction = 0xC0000096;
inline constexpr std::uint32_t kExceptionStackOverflow = 0xC00000FD;

// What a fault handler learns of the fault.
struct FaultInfo {
    std::uint32_t code;      // one of the exception codes above
    int signal;              // the host signal number
    void* faultAddress;      // the address the fault names (the data address for SIGSEGV)
    void* programCounter;    // where the faulting thread was, null when unknown
    void* framePointer;      // the faulting thread's frame pointer, null when unknown
};

// The fault's console exception code from a host signal and its si_code.
std::uint32_t ExceptionCodeOf(int signal, int signalCode, bool stackOverflow);

// Quit requests: after InstallQuitSignals, SIGINT, SIGTERM and SIGHUP only set a flag
// (a system call they interrupt is not restarted).
// A second signal while the first is still pending ends the process at once.
void InstallQuitSignals();
bool IsQuitRequested();
// Answers whether a quit was requested and clears the request.
bool TakeQuitRequest();
// Raises the request as the signals do (tests, tools).
void RequestQuit();
// The exit status the quit request asks for once the program has shut down cleanly: 130
// after SIGINT (Ctrl-C), 0 after SIGTERM, SIGHUP, RequestQuit or no request.
int QuitExitStatus();

// Fatal faults. The filter runs on the faulting thread (on an alternate stack for the
// main thread, so a stack overflow can be reported): it answers 1 to run the handler,
// 0 to pass the fault on to the host (the default action, which a debugger sees). The
// handler must not return; if it does, the process ends with status 3.
using FaultFilter = int (*)(const FaultInfo& fault);
using FaultHandler = void (*)(const FaultInfo& fault);
void InstallFaultHandlers(FaultFilter filter, FaultHandler handler);
void RemoveFaultHandlers();

// SIGABRT: runs the handler (which should not return) instead of the default action.
void InstallAbortHandler(void (*handler)());

// Ends the process at once with the status, after flushing the C streams. Used where
// the console would stay on an error screen for good.
[[noreturn]] void ExitProcess(int status);

}  // namespace plat
