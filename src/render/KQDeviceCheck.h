// The three checks of a graphics-device result: each failure (a negative code) is written
// on channel 0 as "file(line) : TAG (hr=text)"; then FAIL_ASSERT raises an assertion and
// goes on, FAIL_RETURN returns that very code from the caller, FAIL_TEST only reports.
#pragma once

#include <cstdint>

#include "core/debug/KQAssert.h"
#include "platform/gfx/GfxTypes.h"

// Writes the report line on channel 0 (nothing when the channel does not exist).
void KQReportDeviceFailure(const char* file, std::int32_t line, const char* tag, plat::GfxResult result);
// Every KQReportDeviceFailure adds one.
extern std::uint32_t gDeviceFailures;
// How many failures have been reported so far (inline: batch draws ask before and after
// their set-up).
inline std::uint32_t KQGetDeviceFailureCount() { return gDeviceFailures; }
// The text of a result code in one shared buffer of 32 characters (cut to fit), which the
// next call overwrites.
const char* KQGetD3DErrorString(plat::GfxResult result);

#define KQ_FAIL_ASSERT(expr)                                                       \
    do {                                                                           \
        const plat::GfxResult kqResult_ = (expr);                                  \
        if (plat::GfxFailed(kqResult_)) {                                          \
            KQReportDeviceFailure(__FILE__, __LINE__, "FAIL_ASSERT:", kqResult_);  \
            KQASSERT(false && "FAIL_ASSERT:");                                     \
        }                                                                          \
    } while (0)

#define KQ_FAIL_RETURN(expr)                                                       \
    do {                                                                           \
        const plat::GfxResult kqResult_ = (expr);                                  \
        if (plat::GfxFailed(kqResult_)) {                                          \
            KQReportDeviceFailure(__FILE__, __LINE__, "FAIL_RETURN:", kqResult_);  \
            return kqResult_;                                                      \
        }                                                                          \
    } while (0)

#define KQ_FAIL_TEST(expr)                                                         \
    do {                                                                           \
        const plat::GfxResult kqResult_ = (expr);                                  \
        if (plat::GfxFailed(kqResult_)) {                                          \
            KQReportDeviceFailure(__FILE__, __LINE__, "FAIL_TEST:", kqResult_);    \
        }                                                                          \
    } while (0)
