#include "main/VokTimedConsoleLines.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/console/KQConsole.h"
#include "core/console/KQConsolePeer.h"
#include "frame/clock/KQClockMgr.h"

namespace {

struct TimedLine {
    float at = 0.0f;
    std::string line;
};

struct Lines {
    TimedLine lines[VokTimedConsoleLines::kMaxLines];
    std::size_t count = 0;
    // The lines already run, so that the same line given again runs once.
    TimedLine ran[VokTimedConsoleLines::kMaxLines];
    std::size_t ranCount = 0;
};

bool Holds(const TimedLine* lines, std::size_t count, float at, const std::string& line) {
    for (std::size_t i = 0; i < count; ++i)
        if (lines[i].at == at && lines[i].line == line) return true;
    return false;
}

Lines& Kept() {
    static Lines kept;
    return kept;
}

void Print(const char* text) {
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", text);
}

void AtTimeCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    char* end = nullptr;
    const float at = argc >= 3 ? std::strtof(argv[1], &end) : 0.0f;
    if (argc < 3 || end == argv[1] || *end != '\0' || !(at >= 0.0f)) {
        Print("attime: give the game time in seconds and the line, such as attime 10 savemission");
        return;
    }
    std::string line;
    for (std::int32_t i = 2; i < argc; ++i) {
        if (i > 2) line += ' ';
        line += argv[i];
    }
    Lines& kept = Kept();
    char text[160];
    // The simulation's start-up file runs again when a saved game is loaded: a line it gave
    // before (a save, a load at a moment) is not run a second time.
    if (Holds(kept.lines, kept.count, at, line) || Holds(kept.ran, kept.ranCount, at, line)) {
        std::snprintf(text, sizeof text, "attime: at %.3f s: %s, given before", static_cast<double>(at), line.c_str());
        Print(text);
        return;
    }
    if (kept.count == VokTimedConsoleLines::kMaxLines) {
        Print("attime: too many lines waiting");
        return;
    }
    TimedLine& timed = kept.lines[kept.count++];
    timed.at = at;
    timed.line = line;
    std::snprintf(text, sizeof text, "attime: at %.3f s: %s", static_cast<double>(at), timed.line.c_str());
    Print(text);
}

KQConsoleFunction gAtTime("attime", AtTimeCommand, 0, false);

}  // namespace

void VokTimedConsoleLines::RunDue() {
    Lines& kept = Kept();
    if (kept.count == 0 || !KQClockMgr::Get()) return;
    const float now = KQClockMgr::GameTime();
    KQConsole* console = KQConsole::GetInstancePointer();
    std::size_t left = 0;
    for (std::size_t i = 0; i < kept.count; ++i) {
        if (kept.lines[i].at > now) {
            if (left != i) kept.lines[left] = kept.lines[i];
            ++left;
            continue;
        }
        if (kept.ranCount < VokTimedConsoleLines::kMaxLines) kept.ran[kept.ranCount++] = kept.lines[i];
        // Given at the console (or its start-up file), the line runs with the same rights.
        if (console) console->ExecuteFromLink(KQConsolePeer::LocalDevelopmentLink(), kept.lines[i].line.c_str());
    }
    kept.count = left;
}
