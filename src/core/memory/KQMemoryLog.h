// The memory log "d:\memory.log": one line per start-up step or pool growth telling
// how much available physical memory it took. Writers test KQIsMemoryLogOn first.
#pragma once

#include <ostream>

// Points the memory-log switch at its static bool; the caller then sets it with
// KQSetMemoryLogOn (or through KQGetMemoryLogSwitch). Logging is on when both happened.
void KQEnableMemoryLog();
void KQSetMemoryLogOn(bool on);
bool KQIsMemoryLogOn();
// The switch: null until KQEnableMemoryLog, then the static bool it points at.
bool* KQGetMemoryLogSwitch();

// Opens "d:\memory.log" on the first call (emptied) and takes the current available
// memory as the reference for the next line.
void KQOpenMemoryLog();
// The memory-log stream: null until KQOpenMemoryLog, and again once it is closed at exit.
std::ostream* KQGetMemoryLog();

// Writes "<drop since last line> <-- used by <label>, <bytes in use>" and an end of
// line, then makes the current available memory the new reference. The drop is
// negative when memory grew. Opens the log when needed. Writes nothing when logging is off.
void KQWriteMemoryLogLine(const char* label);
