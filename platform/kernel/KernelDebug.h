// The debug monitor's services: debug print, debugger query and break, stack
// back-traces, the loaded-module walk and the runtime's assertion routine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// Writes text to the debug output (standard error), without the blanks that end a line
// (blanks at the end of a text wait for the next text of the same thread to show whether
// the line ends there).
void DebugPrint(const char* text);

// True when a tracer (debugger) is attached to the process.
bool IsDebuggerPresent();

// Stops in the debugger when one is attached; does nothing otherwise.
void DebugBreak();

// Fills frames[0..maxFrames) with return addresses of the calling thread, innermost
// first; answers how many were captured (0 on failure). frames[0] is the caller.
int CaptureStackBackTrace(void** frames, int maxFrames);

// Readies the unwinder behind CaptureStackBackTrace (the C library loads it on the first
// back-trace) without walking a stack, so that later captures need no loading (from a fault
// handler, or under a lock that loading must not wait behind). Reads none of the program's
// unwind tables, whose pages a walk would bring in.
void PrepareStackBackTrace();

struct ModuleInfo {
    const char* name;     // path of the module, "" for the main program on some hosts
    std::uintptr_t base;  // load address
    std::uint64_t size;   // bytes spanned by its loaded segments
    std::uint32_t timeStamp;  // modification time of its file, 0 when unknown
};

// Calls visit for every loaded module until it returns false. Allocates nothing.
void WalkModules(bool (*visit)(const ModuleInfo& module, void* context), void* context);

// The runtime's assertion routine: reports the failure on the debug output and
// breaks into an attached debugger. It returns; the caller decides what follows.
void RuntimeAssert(const char* condition, const char* file, int line);

// Number of instrumented function entries seen (Fastcap build; 0 elsewhere).
std::uint64_t FastcapCallCount();

}  // namespace plat
