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
};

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
    Lines& kept = Kept();
    if (kept.count == VokTimedConsoleLines::kMaxLines) {
        Print("attime: too many lines waiting");
        return;
    }
    TimedLine& timed = kept.lines[kept.count++];
    timed.at = at;
    timed.line.clear();
    for (std::int32_t i = 2; i < argc; ++i) {
        if (i > 2) timed.line += ' ';
        timed.line += argv[i];
    }
    char text[160];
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
        // Given at the console (or its start-up file), the line runs with the same rights.
        if (console) console->ExecuteFromLink(KQConsolePeer::LocalDevelopmentLink(), kept.lines[i].line.c_str());
    }
    kept.count = left;
}
