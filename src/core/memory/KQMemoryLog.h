// The memory log "d:\memory.log": one line per start-up step or pool growth telling
// how much available physical memory it took. Writers test KQIsMemoryLogOn first.
#pragma once

// Points the memory-log switch at its static bool; the caller then sets it with
// KQSetMemoryLogOn. Logging is on when both have happened.
void KQEnableMemoryLog();
void KQSetMemoryLogOn(bool on);
bool KQIsMemoryLogOn();

// Opens "d:\memory.log" on the first call (emptied) and takes the current available
// memory as the reference for the next line.
void KQOpenMemoryLog();

// Writes "<drop since last line> <-- used by <label>, <bytes in use>" and an end of
// line, then makes the current available memory the new reference. Opens the log
// when needed. Writes nothing when logging is off.
void KQWriteMemoryLogLine(const char* label);
