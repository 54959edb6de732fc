// Console lines run at a moment of the game: "attime SECONDS LINE" keeps the line until the game
// clock reaches SECONDS, and the game manager runs it in that update, where it runs the remote
// console's lines (a development command: tests that act at one moment of a mission, as a
// save and its load). A line runs once a run: given again, it is not kept.
#pragma once

#include <cstddef>

class VokTimedConsoleLines {
public:
    static constexpr std::size_t kMaxLines = 16;
    // Runs, in the order they were given, the lines whose time the game clock has reached.
    static void RunDue();
};
