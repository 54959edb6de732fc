// The console's command-line splitter: one command of a line becomes its words, in
// place, and the rest after an unquoted ";" is kept for the next command.
// Words: blanks separate; "..." keeps blanks and ";"; ` stands for "; // ends the line.
#pragma once

#include <cstddef>
#include <cstdint>

// The command and pending buffers: 79 characters and the terminator.
inline constexpr std::size_t kConsoleLineSize = 80;
// Words of one command; the rest of a longer command is dropped.
inline constexpr std::int32_t kConsoleMaxWords = 32;

struct KQConsoleLine {
    char mCommand[kConsoleLineSize];  // the command's text, cut into words in place
    char mPending[kConsoleLineSize];  // what followed an unquoted ";" (empty when none)
    char* mWords[kConsoleMaxWords];   // into mCommand
    std::int32_t mNumWords;
    bool mWordsDropped;  // a 33rd word was met: it and everything after it were dropped
};

// Splits line.mCommand (terminated text) in place, filling the words and the pending
// text. Only the blank separates words outside quotes; tabs belong to words.
void KQSplitConsoleCommand(KQConsoleLine& line);

// Copies text into line.mCommand and splits it. A text of kConsoleLineSize characters
// or more does not fit: the answer is false and the line is left empty (no words).
bool KQSplitConsoleLine(const char* text, KQConsoleLine& line);
