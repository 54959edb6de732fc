// The memory log "d:\memory.log": one line per start-up step or pool growth telling
// how much of its memory budget the process used for it. Writers test KQIsMemoryLogOn first.
#pragma once

#include <ostream>

// Points the memory-log switch at its static bool; the caller then sets it with
// KQSetMemoryLogOn (or through KQGetMemoryLogSwitch). Logging is on when both happened.
void KQEnableMemoryLog();
void KQSetMemoryLogOn(bool on);
bool KQIsMemoryLogOn();
// The switch: null until KQEnableMemoryLog, then the static bool it points at.
bool* KQGetMemoryLogSwitch();

// Takes the memory in use now for a line under the label that the log writes first when it
// opens: the main module notes "Main: begin" before the other modules' static objects are
// made, while the log's drive is not yet known.
void KQNoteMemoryLogBegin(const char* label);

// Opens "d:\memory.log" on the first call (emptied, then a header line starting with "#"
// that says how to read the others) and takes the memory now in use as the reference for
// the next line.
void KQOpenMemoryLog();
// The memory-log stream: null until KQOpenMemoryLog, and again once it is closed at exit.
std::ostream* KQGetMemoryLog();

// Writes "<drop since last line> <-- used by <label>, <bytes in use> (heap <heap bytes>,
// budget <budget>)" and an end of line, then makes the current figures the new reference.
// The figures are this process's own (plat::MemoryStatus); the drop in available memory
// is negative when memory came back. Opens the log when needed. Writes nothing when
// logging is off.
void KQWriteMemoryLogLine(const char* label);

// Writes "peak: resident <bytes> (heap <bytes>, budget <budget>)": the largest resident and
// heap figures of every line written so far (the two peaks may come from different lines).
// Writes nothing when logging is off.
void KQWriteMemoryLogPeak();
