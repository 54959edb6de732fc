/*
 * Turns a failed check into a count and a report. A failure comes from KQASSERT directly, or
 * through KQVerifyFailed, into KQAssertFailed, which counts it and hands it to the current
 * handler; the default handler writes the report, the modules and the stack, then may break. Fatal
 * errors take a separate path: KQError formats into one shared buffer, which the next call
 * overwrites, and passes on only the code.
 */
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertCount.h"
#include "core/debug/KQProjectPath.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/debug/KQDebugger.h"
#include "core/debug/KQFatalError.h"
#include "platform/kernel/KernelDebug.h"

bool gAssertOnlyOnce = true;
bool gAssertBreakEnabled = true;
std::atomic<std::uint32_t> gAssertFailures{0};

namespace {
// Null is accepted here and turns reports off; KQAssertFailed still counts the failures.
KQAssertHandler gAssertHandler = &KQDefaultAssertHandler;
constexpr std::size_t kErrorTextSize = 1024;
char gErrorText[kErrorTextSize];
}  // namespace

// Returns a pointer into file, not a copy. If this source was built as
// /w/src/core/debug/KQAssert.cpp, the root is 30 - 27 = 3 characters long, so /w/src/a.cpp becomes
// src/a.cpp. Null and paths outside the root come back unchanged.
const char* KQProjectRelativePath(const char* file) {
    // The root is where this file's own path ends in its place in the tree.
    static constexpr char kSelf[] = __FILE__;
    static constexpr char kPlace[] = "src/core/debug/KQAssert.cpp";
    constexpr std::size_t kSelfLength = sizeof(kSelf) - 1, kPlaceLength = sizeof(kPlace) - 1;
    if (!file || kSelfLength < kPlaceLength ||
        std::strcmp(kSelf + kSelfLength - kPlaceLength, kPlace) != 0)
        return file;
    const std::size_t root = kSelfLength - kPlaceLength;
    return std::strncmp(file, kSelf, root) == 0 ? file + root : file;
}

void KQAssertFailed(const char* file, std::int32_t line, const char* condition) {
    gAssertFailures.fetch_add(1, std::memory_order_relaxed);
    if (gAssertHandler) gAssertHandler(KQProjectRelativePath(file), line, condition);
}

KQAssertHandler KQGetAssertHandler() { return gAssertHandler; }

KQAssertHandler KQSetAssertHandler(KQAssertHandler handler) {
    KQAssertHandler previous = gAssertHandler;
    gAssertHandler = handler;
    return previous;
}

void KQWriteAssertReport(const char* file, std::int32_t line, const char* condition) {
    // Assertions can fire on other threads; the channel's lock keeps the line whole.
    KQChannelWarning(0, file, "(", line, ") : ", "Assertion Failed: ", condition);
}

void KQDefaultAssertHandler(const char* file, std::int32_t line, const char* condition) {
    KQWriteAssertReport(file, line, condition);
    KQStackBackTrace();
    // The report and stack are written before this call, so they are out even if it does not
    // return.
    if (gAssertBreakEnabled) plat::RuntimeAssert(condition, file, line);
}

// Under the once-only policy, later failures at the same site neither reach the handler nor raise
// gAssertFailures. The result is false either way, because KQVerifyAt calls this only when the
// condition failed.
bool KQVerifyFailed(std::atomic<bool>& fired, const char* file, std::int32_t line, const char* condition) {
    if (!fired.load(std::memory_order_relaxed) || !gAssertOnlyOnce) {
        fired.store(true, std::memory_order_relaxed);
        KQAssertFailed(file, line, condition);
    }
    return false;
}

int KQError(std::int32_t code, const char* format, ...) {
    // Leave room for the appended end of line and the terminator.
    va_list args;
    va_start(args, format);
    int written = 0;
    gErrorText[0] = '\0';
    if (format) written = std::vsnprintf(gErrorText, kErrorTextSize - 1, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, not what it stored, so a cut text needs the clamp:
    // 3000 wanted gives len 1022, the newline at index 1022 and the terminator at 1023. A
    // formatting error counts as empty text.
    std::size_t len = written < 0 ? 0 : static_cast<std::size_t>(written);
    if (len > kErrorTextSize - 2) len = kErrorTextSize - 2;
    gErrorText[len] = '\n';
    gErrorText[len + 1] = '\0';
    return KQFatalError(code);
}

const char* KQGetErrorText() { return gErrorText; }

void KQStackBackTrace() { KQDumpModulesAndStack(); }

namespace {
bool WriteModuleLine(const plat::ModuleInfo& module, void*) {
    char line[1200];
    std::snprintf(line, sizeof line, "%s%s%s0x%08llx%s0x%08llx%s0x%08llx%s\n", "Module [", module.name, ", ",
                  static_cast<unsigned long long>(module.base), ", ", static_cast<unsigned long long>(module.size),
                  ", ", static_cast<unsigned long long>(module.timeStamp), "]");
    KQWriteChannel0(line);
    return true;
}
}  // namespace

void KQDumpModules() { plat::WalkModules(&WriteModuleLine, nullptr); }

void KQDumpModulesAndStack() {
    KQDumpModules();

    constexpr int kMaxFrames = 32;
    // Zeroed so that the loop below can stop at the first unfilled entry.
    void* frames[kMaxFrames] = {};
    int captured = plat::CaptureStackBackTrace(frames, kMaxFrames);
    if (captured <= 0) {
        KQWriteChannel0("DmCaptureStackBackTrace failed: 0\n");
        return;
    }
    // The first entry is this function itself; list the callers after it.
    char line[kMaxFrames * 24 + 16] = "Stack [";
    std::size_t len = std::strlen(line);
    bool any = false;
    for (int i = 1; i < captured && i < kMaxFrames && frames[i]; ++i) {
        // An entry takes at most 20 characters (0x, 16 digits, comma, space), so 31 of them and
        // the opening text fit in the 784 bytes and len stays inside line.
        len += static_cast<std::size_t>(std::snprintf(line + len, sizeof line - len, "0x%08llx, ",
                                                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(frames[i]))));
        any = true;
    }
    if (any) len -= 2;  // drop the last ", "
    std::snprintf(line + len, sizeof line - len, "]\n");
    KQWriteChannel0(line);
}
