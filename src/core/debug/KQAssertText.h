// KQASSERT_TEXT and KQVERIFY_TEXT: assertions whose report names the condition in the
// usual words while the code tests it another way (a safer or cheaper form of the same test).
#pragma once

#include <atomic>

#include "core/debug/KQAssert.h"

#define KQASSERT_TEXT(cond, text)                                                         \
    do {                                                                                  \
        static std::atomic<bool> kqAssertFired_{false};                                   \
        KQVerifyAt(static_cast<bool>(cond), kqAssertFired_, __FILE__, __LINE__, text);    \
    } while (0)

// Evaluates cond every time, reports it under `text` and yields its value.
#define KQVERIFY_TEXT(cond, text)                                                         \
    KQVerifyAt(static_cast<bool>(cond),                                                   \
               []() -> std::atomic<bool>& { static std::atomic<bool> fired{false}; return fired; }(), \
               __FILE__, __LINE__, text)
