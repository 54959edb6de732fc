/*
 * Cuts one console command into words inside its own buffer, by writing terminators over the
 * separators and pointing the words at what remains. KQSplitConsoleLine copies a text in and hands
 * it to KQSplitConsoleCommand, which makes one pass over it. The words stay valid only until
 * mCommand is written again, and each split also replaces mPending.
 */
#include "core/console/KQConsoleLine.h"

#include <cstring>

namespace {

void ClearLine(KQConsoleLine& line) {
    line.mPending[0] = '\0';
    line.mNumWords = 0;
    line.mWordsDropped = false;
}

}  // namespace

void KQSplitConsoleCommand(KQConsoleLine& line) {
    ClearLine(line);
    // The buffer is terminated whatever the caller put in it.
    line.mCommand[kConsoleLineSize - 1] = '\0';

    bool inQuotes = false;
    bool newWord = true;
    for (char* p = line.mCommand; *p != '\0'; ++p) {
        const char c = *p;
        if (inQuotes) {
            if (c == '"') {
                *p = '\0';
                inQuotes = false;
                // A closing quote ends the word even without a blank: "a"b gives the two words a
                // and b.
                newWord = true;
            } else if (c == '`') {
                *p = '"';
            }
            continue;
        }
        if (c == ';') {
            // The next command: everything after the ";" (it fits, being shorter
            // than the command buffer it came from).
            *p = '\0';
            std::size_t rest = std::strlen(p + 1);
            if (rest >= kConsoleLineSize) rest = kConsoleLineSize - 1;
            std::memcpy(line.mPending, p + 1, rest);
            line.mPending[rest] = '\0';
            break;
        }
        // This holds inside an unquoted word too: a//b leaves only a.
        if (c == '/' && p[1] == '/') {
            *p = '\0';
            break;
        }
        if (c == '`') {
            // Stands for a double quote but never opens a quoted word.
            *p = '"';
            continue;
        }
        if (c == ' ') {
            *p = '\0';
            newWord = true;
            continue;
        }
        // Only a quote at the start of a word opens a quoted one; in a"b it is an ordinary
        // character. An empty pair of quotes still counts as a word.
        if (newWord) {
            if (line.mNumWords == kConsoleMaxWords) {
                *p = '\0';
                line.mWordsDropped = true;
                break;
            }
            newWord = false;
            if (c == '"') {
                line.mWords[line.mNumWords++] = p + 1;
                inQuotes = true;
            } else {
                line.mWords[line.mNumWords++] = p;
            }
        }
    }
}

bool KQSplitConsoleLine(const char* text, KQConsoleLine& line) {
    if (text == nullptr) text = "";
    const std::size_t length = std::strlen(text);
    if (length >= kConsoleLineSize) {
        line.mCommand[0] = '\0';
        ClearLine(line);
        return false;
    }
    // The copy is made before the split clears mPending, so text may be line.mPending itself.
    std::memcpy(line.mCommand, text, length + 1);
    KQSplitConsoleCommand(line);
    return true;
}
