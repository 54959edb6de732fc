#include "platform/kernel/KernelDebug.h"

#include <execinfo.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace plat {

namespace {
// Blanks at the end of the last text this thread printed: written when more of the same
// line follows, dropped when the line ends there.
thread_local char tHeldBlanks[32];
thread_local std::size_t tHeldLength = 0;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void WriteHeldBlanks() {
    if (tHeldLength) std::fwrite(tHeldBlanks, 1, tHeldLength, stderr);
    tHeldLength = 0;
}

// Keeps blanks that end a text until the next text shows whether the line goes on.
void HoldBlanks(const char* from, std::size_t length) {
    if (tHeldLength + length > sizeof tHeldBlanks) {
        WriteHeldBlanks();
        if (length > sizeof tHeldBlanks) {
            std::fwrite(from, 1, length, stderr);
            return;
        }
    }
    std::memcpy(tHeldBlanks + tHeldLength, from, length);
    tHeldLength += length;
}
}  // namespace

void DebugPrint(const char* text) {
    if (!text) return;
    const char* from = text;  // the start of what is still to be written
    const char* p = text;
    while (*p) {
        if (!IsBlank(*p)) {
            if (p == text) {
                // The held blanks ended a line, or were inside one.
                if (*p == '\n') {
                    tHeldLength = 0;
                } else {
                    WriteHeldBlanks();
                }
            }
            ++p;
            continue;
        }
        const char* end = p;
        while (IsBlank(*end)) ++end;
        if (*end == '\n') {
            std::fwrite(from, 1, static_cast<std::size_t>(p - from), stderr);
            if (p == text) tHeldLength = 0;
            from = end;
        } else if (*end == '\0') {
            std::fwrite(from, 1, static_cast<std::size_t>(p - from), stderr);
            HoldBlanks(p, static_cast<std::size_t>(end - p));
            from = end;
        } else if (p == text) {
            WriteHeldBlanks();
        }
        p = end;
    }
    std::fwrite(from, 1, static_cast<std::size_t>(p - from), stderr);
    std::fflush(stderr);
}

bool IsDebuggerPresent() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return false;
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof line, f)) {
        int pid = 0;
        if (std::sscanf(line, "TracerPid: %d", &pid) == 1) {
            traced = pid != 0;
            break;
        }
    }
    std::fclose(f);
    return traced;
}

void DebugBreak() {
    if (IsDebuggerPresent()) raise(SIGTRAP);
}

int CaptureStackBackTrace(void** frames, int maxFrames) {
    if (!frames || maxFrames <= 0) return 0;
    // backtrace() includes this function; drop it so frames[0] is our caller.
    void* raw[64];
    int want = maxFrames + 1 < 64 ? maxFrames + 1 : 64;
    int got = backtrace(raw, want);
    if (got <= 1) return 0;
    int n = got - 1;
    std::memcpy(frames, raw + 1, static_cast<std::size_t>(n) * sizeof(void*));
    return n;
}

void PrepareStackBackTrace() {
    // glibc loads its unwinder before it looks at the size, and walks nothing for 0.
    void* none[1];
    backtrace(none, 0);
}

namespace {
struct WalkContext {
    bool (*visit)(const ModuleInfo&, void*);
    void* context;
    bool stopped;
};

int VisitPhdr(dl_phdr_info* info, std::size_t, void* data) {
    auto* walk = static_cast<WalkContext*>(data);
    if (walk->stopped) return 1;
    std::uintptr_t low = ~std::uintptr_t(0), high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        std::uintptr_t end = start + ph.p_memsz;
        if (start < low) low = start;
        if (end > high) high = end;
    }
    ModuleInfo module{};
    module.name = info->dlpi_name ? info->dlpi_name : "";
    module.base = high > low ? low : info->dlpi_addr;
    module.size = high > low ? high - low : 0;
    struct stat st;
    if (module.name[0] && stat(module.name, &st) == 0) module.timeStamp = static_cast<std::uint32_t>(st.st_mtime);
    if (!walk->visit(module, walk->context)) {
        walk->stopped = true;
        return 1;
    }
    return 0;
}
}  // namespace

void WalkModules(bool (*visit)(const ModuleInfo& module, void* context), void* context) {
    if (!visit) return;
    WalkContext walk{visit, context, false};
    dl_iterate_phdr(VisitPhdr, &walk);
}

void RuntimeAssert(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition ? condition : "", file ? file : "", line);
    std::fflush(stderr);
    DebugBreak();
}

#if defined(KQ_BUILD_FASTCAP)
namespace {
// A plain word updated with the compiler's builtin: calling std::atomic's members
// from the hook would re-enter the hook, since they are instrumented too.
std::uint64_t gFastcapCalls = 0;
}
extern "C" {
__attribute__((no_instrument_function)) void __cyg_profile_func_enter(void*, void*) {
    __atomic_fetch_add(&gFastcapCalls, 1, __ATOMIC_RELAXED);
}
__attribute__((no_instrument_function)) void __cyg_profile_func_exit(void*, void*) {}
}
std::uint64_t FastcapCallCount() { return __atomic_load_n(&gFastcapCalls, __ATOMIC_RELAXED); }
#else
std::uint64_t FastcapCallCount() { return 0; }
#endif

}  // namespace plat
