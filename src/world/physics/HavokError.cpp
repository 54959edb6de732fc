/*
 * Passes each physics report through IsEnabled first, so one that is switched off leaves no line,
 * no stack and no stop. WriteLine does the formatting for all three severities, and it runs before
 * the stack trace and the stop, so the text is out before execution can halt.
 */
#include "world/physics/HavokError.h"

#include <cstdio>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelDebug.h"

HavokError::~HavokError() = default;

void HavokError::WriteLine(const char* kind, std::uint32_t id, const char* description, const char* file,
                           std::int32_t line) const {
    // The longest id, 0xffffffff, needs 10 characters and a terminator, so 16 bytes hold any
    // 32-bit value.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(id));
    KQChannelLine(0, file ? file : "", "(", line, "): [", hex, "] ", kind, " : '", description ? description : "",
                  "'");
}

void HavokError::ReportAssert(const char* kind, std::uint32_t id, const char* description, const char* file,
                              std::int32_t line) {
    if (!IsEnabled(id, file, line)) return;
    WriteLine(kind, id, description, file, line);
    KQStackBackTrace();
    // The flag gates only this stop; the line and stack are already written.
    if (gAssertBreakEnabled) plat::RuntimeAssert(description, file, line);
}

void HavokError::ReportError(const char* kind, std::uint32_t id, const char* description, const char* file,
                             std::int32_t line) {
    if (!IsEnabled(id, file, line)) return;
    WriteLine(kind, id, description, file, line);
    KQStackBackTrace();
    // Not gated by gAssertBreakEnabled, unlike an assertion.
    plat::DebugBreak();
}

void HavokError::ReportWarning(const char* kind, std::uint32_t id, const char* description, const char* file,
                               std::int32_t line) {
    if (!IsEnabled(id, file, line)) return;
    WriteLine(kind, id, description, file, line);
}
