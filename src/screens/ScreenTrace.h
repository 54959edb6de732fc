// ScreenTrace: the front-end screens' lines of the play harness's trace: a roster whose rows
// were filled again. The harness installs the writer while its trace is open; without one
// nothing is formatted and nothing is written.
#pragma once

#include <cstdint>

// Writes one trace line whose frame and time the harness puts first; `fields` is the rest
// of the JSON object without its braces, beginning with its first field.
using ScreenTraceWriter = void (*)(const char* fields);

void SetScreenTraceWriter(ScreenTraceWriter writer);
// "screen","rows","local": the screen (its component name) filled its rows again; rows is
// how many show a player and local the first row of this console's own, -1 for none.
void TraceScreenRows(const char* screen, std::int32_t rows, std::int32_t local);
