// The remote console of a program the test started: the port it says it listens on, and the
// tool's connection to it, for the program tests that send it console lines.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"

namespace tavrin::test {

// The port the program's remote console listens on, as it says on standard error; 0 when
// it does not say so in ten seconds.
inline int RemoteConsolePort(const ProgramRun& run) {
    const std::string marker = "remote console on 127.0.0.1:";
    std::string err;
    for (int i = 0; i < 1000 && (err = run.StandardError()).find(marker) == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::size_t at = err.find(marker);
    return at == std::string::npos ? 0 : std::atoi(err.c_str() + at + marker.size());
}

// Connects the tool to the game; until the game manager has connected the link, "KQCMD" is
// unknown. The last reply ("200- Connected." once connected).
inline std::string ConnectTool(LoopbackTool& tool) {
    std::string reply;
    for (int i = 0; i < 500; ++i) {
        if (!tool.SendRaw("KQCMD!__connect__\n")) return reply;
        reply = tool.ReadLine();
        if (reply == "200- Connected.") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return reply;
}

}  // namespace tavrin::test
