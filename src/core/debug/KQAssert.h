// Assertions and the fatal-error text: KQASSERT reports a failed condition once per
// site (by default) through the installable handler; KQError raises a fatal error.
// Assertions are live in every build; a failure never stops the program by itself.
#pragma once

#include <atomic>
#include <cstdint>

using KQAssertHandler = void (*)(const char* file, std::int32_t line, const char* condition);

// Once-only policy (true): a site that has fired no longer evaluates its condition.
extern bool gAssertOnlyOnce;
// When false, handlers stop after writing the report line.
extern bool gAssertBreakEnabled;

void KQAssertFailed(const char* file, std::int32_t line, const char* condition);
KQAssertHandler KQGetAssertHandler();
KQAssertHandler KQSetAssertHandler(KQAssertHandler handler);  // returns the previous one

// Writes the report line on channel 0, the modules and stack, then calls the
// runtime's assertion routine when gAssertBreakEnabled is set.
void KQDefaultAssertHandler(const char* file, std::int32_t line, const char* condition);

// Writes "<file>(<line>) : Assertion Failed: <condition>" and an end of line on
// channel 0 under its lock, when channel 0 exists. Shared by the handlers.
void KQWriteAssertReport(const char* file, std::int32_t line, const char* condition);

// Formats into the error text buffer (1024 characters with the appended "\n") and
// calls KQFatalError with code, returning its result.
int KQError(std::int32_t code, const char* format, ...) __attribute__((format(printf, 2, 3)));
const char* KQGetErrorText();

void KQStackBackTrace();
void KQDumpModulesAndStack();
// Writes one "Module [name, 0xbase, 0xsize, 0xtime]" line per loaded module on channel 0.
void KQDumpModules();

// Reports a failed KQVERIFY (once per site under the once-only policy); returns false.
bool KQVerifyFailed(std::atomic<bool>& fired, const char* file, std::int32_t line, const char* condition);

// Site helper for KQVERIFY: reports like KQASSERT but always evaluates and returns
// the condition, so callers can refuse the operation after asserting. A condition that
// holds costs one test.
inline bool KQVerifyAt(bool ok, std::atomic<bool>& fired, const char* file, std::int32_t line, const char* condition) {
    return ok || KQVerifyFailed(fired, file, line, condition);
}

#define KQASSERT(cond)                                                                   \
    do {                                                                                 \
        static std::atomic<bool> kqAssertFired_{false};                                  \
        if ((!kqAssertFired_.load(std::memory_order_relaxed) || !gAssertOnlyOnce) && !(cond)) { \
            kqAssertFired_.store(true, std::memory_order_relaxed);                       \
            KQAssertFailed(__FILE__, __LINE__, #cond);                                   \
        }                                                                                \
    } while (0)

// Evaluates cond every time; reports it like KQASSERT; yields the condition's value.
#define KQVERIFY(cond)                                                                   \
    KQVerifyAt(static_cast<bool>(cond),                                                  \
               []() -> std::atomic<bool>& { static std::atomic<bool> fired{false}; return fired; }(), \
               __FILE__, __LINE__, #cond)
