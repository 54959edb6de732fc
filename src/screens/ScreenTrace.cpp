/*
 * Formats a screen's row report as JSON fields and passes it to the one installed writer.
 */
#include "screens/ScreenTrace.h"

#include <cstdio>

namespace {

ScreenTraceWriter gWriter = nullptr;

}  // namespace

void SetScreenTraceWriter(ScreenTraceWriter writer) { gWriter = writer; }

void TraceScreenRows(const char* screen, std::int32_t rows, std::int32_t local) {
    if (!gWriter || !screen) return;
    // The longest line is 98 characters: the name is cut at 48 and each number takes at most 11.
    char line[128];
    std::snprintf(line, sizeof line, "\"screen\":\"%.48s\",\"rows\":%d,\"local\":%d", screen, rows, local);
    gWriter(line);
}
