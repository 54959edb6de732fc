#include "platform/kernel/KernelSignals.h"

#include <pthread.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace plat {

namespace {

std::atomic<int> gQuitSignals{0};
std::atomic<bool> gQuitRequested{false};
std::atomic<int> gQuitSignal{0};

void OnQuitSignal(int signal) {
    // The first signal asks the game to quit; a second one means the user will not wait.
    if (gQuitSignals.fetch_add(1) >= 1) _exit(128 + signal);
    gQuitSignal.store(signal);
    gQuitRequested.store(true);
}

FaultFilter gFaultFilter = nullptr;
FaultHandler gFaultHandler = nullptr;
void (*gAbortHandler)() = nullptr;

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// The main thread's stack, for telling a stack overflow from another bad access.
std::uintptr_t gStackLow = 0;
std::uintptr_t gStackHigh = 0;

// The alternate stack the fault filter runs on when the main thread's own is exhausted.
constexpr std::size_t kAltStackSize = 128 * 1024;
alignas(16) unsigned char gAltStack[kAltStackSize];

void ReadStackBounds() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
    void* address = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &address, &size) == 0) {
        gStackLow = reinterpret_cast<std::uintptr_t>(address);
        gStackHigh = gStackLow + size;
    }
    pthread_attr_destroy(&attr);
}

bool IsStackOverflow(int signal, const void* address) {
    if (signal != SIGSEGV || gStackLow == 0) return false;
    // An access just below the lowest page of the stack (its guard) is an overflow.
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(address);
    constexpr std::uintptr_t kGuardReach = 1024 * 1024;
    return a < gStackLow + 4096 && a + kGuardReach >= gStackLow;
}

void ReadContext(void* context, FaultInfo& fault) {
    auto* uc = static_cast<ucontext_t*>(context);
    if (!uc) return;
#if defined(__x86_64__)
    fault.programCounter = reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
    fault.framePointer = reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RBP]);
#elif defined(__aarch64__)
    fault.programCounter = reinterpret_cast<void*>(uc->uc_mcontext.pc);
    fault.framePointer = reinterpret_cast<void*>(uc->uc_mcontext.regs[29]);
#else
    (void)uc;
#endif
}

void PassOn(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // A fault re-executes its instruction and meets the default action; a signal that
    // was sent needs raising again.
    raise(signal);
}

void OnFault(int signal, siginfo_t* info, void* context) {
    FaultInfo fault{};
    fault.signal = signal;
    fault.faultAddress = info ? info->si_addr : nullptr;
    ReadContext(context, fault);
    fault.code = ExceptionCodeOf(signal, info ? info->si_code : 0, IsStackOverflow(signal, fault.faultAddress));

    const int decision = gFaultFilter ? gFaultFilter(fault) : 0;
    if (decision == 0 || !gFaultHandler) {
        PassOn(signal);
        return;
    }
    gFaultHandler(fault);
    _exit(3);
}

void OnAbort(int) {
    if (gAbortHandler) gAbortHandler();
    PassOn(SIGABRT);
}

}  // namespace

std::uint32_t ExceptionCodeOf(int signal, int signalCode, bool stackOverflow) {
    switch (signal) {
        case SIGSEGV:
            if (stackOverflow) return kExceptionStackOverflow;
            return kExceptionAccessViolation;
        case SIGBUS:
            return signalCode == BUS_ADRALN ? kExceptionDatatypeMisalignment : kExceptionInPageError;
        case SIGFPE:
            switch (signalCode) {
                case FPE_INTDIV: return kExceptionIntDivideByZero;
                case FPE_INTOVF: return kExceptionIntOverflow;
                case FPE_FLTDIV: return kExceptionFltDivideByZero;
                case FPE_FLTOVF: return kExceptionFltOverflow;
                case FPE_FLTUND: return kExceptionFltUnderflow;
                case FPE_FLTRES: return kExceptionFltInexactResult;
                case FPE_FLTSUB: return kExceptionArrayBoundsExceeded;
                default: return kExceptionFltInvalidOperation;
            }
        case SIGILL:
            return (signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG) ? kExceptionPrivInstruction
                                                                          : kExceptionIllegalInstruction;
        case SIGTRAP:
            return signalCode == TRAP_TRACE ? kExceptionSingleStep : kExceptionBreakpoint;
        default:
            return 0;
    }
}

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read or an open blocked when the signal comes returns, and the
    // file layer gives up on it instead of waiting on (KernelFileIO.h).
    action.sa_flags = 0;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool IsQuitRequested() { return gQuitRequested.load(); }

bool TakeQuitRequest() { return gQuitRequested.exchange(false); }

void RequestQuit() { gQuitRequested.store(true); }

int QuitExitStatus() {
    // An interrupt from the terminal (Ctrl-C) ends with 128 + its number, as the shell
    // reports a program it interrupted; a stop asked for by a service manager or the
    // closing session (SIGTERM, SIGHUP) is a clean end.
    return gQuitSignal.load() == SIGINT ? 128 + SIGINT : 0;
}

void InstallFaultHandlers(FaultFilter filter, FaultHandler handler) {
    gFaultFilter = filter;
    gFaultHandler = handler;
    ReadStackBounds();

    stack_t altStack{};
    altStack.ss_sp = gAltStack;
    altStack.ss_size = kAltStackSize;
    altStack.ss_flags = 0;
    sigaltstack(&altStack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = &OnFault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int signal : kFaultSignals) sigaction(signal, &action, nullptr);
}

void RemoveFaultHandlers() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kFaultSignals) sigaction(signal, &action, nullptr);
    gFaultFilter = nullptr;
    gFaultHandler = nullptr;
}

void InstallAbortHandler(void (*handler)()) {
    gAbortHandler = handler;
    struct sigaction action {};
    action.sa_handler = handler ? &OnAbort : SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGABRT, &action, nullptr);
}

void ExitProcess(int status) {
    std::fflush(nullptr);
    _exit(status);
}

}  // namespace plat
