// The remote console of a program the test started: the port it says it listens on, and the
// tool's connection to it, for the program tests that send it console lines.
#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// The tool connected to the remote console of a program started with "--remote-console 0";
// null when the console does not say its port or does not connect.
inline std::unique_ptr<LoopbackTool> ConnectedTool(const ProgramRun& run) {
    const int port = RemoteConsolePort(run);
    if (port <= 0) return nullptr;
    auto tool = std::make_unique<LoopbackTool>(static_cast<std::uint16_t>(port));
    if (!tool->Connected() || ConnectTool(*tool) != "200- Connected.") return nullptr;
    return tool;
}

// The performance counters the console sends once a second ("KQCMD!FRAMESPEED_ ...").
inline bool IsStatisticsReply(const std::string& reply) {
    std::size_t i = 6;
    while (i < reply.size() && reply[i] >= 'A' && reply[i] <= 'Z') ++i;
    return i > 6 && i < reply.size() && reply[i] == '_';
}

// Sends one console line and reads the console's replies until one that the test takes:
// that reply, or empty after 30 seconds. A line refused while the one before waits goes
// again. The rest of an earlier line's answer, still waiting, is read first and dropped.
inline std::string SendConsoleLineUntil(LoopbackTool& tool, const std::string& line,
                                        bool (*takes)(const std::string& reply)) {
    for (int i = 0; i < 1000 && !tool.ReadLine(30).empty(); ++i) {
    }
    tool.SendRaw("KQCMD!" + line + "\n");
    for (int read = 0; read < 600; ++read) {
        const std::string reply = tool.ReadLine(50);
        if (reply == "400- Cannot execute - previous command still pending") {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            tool.SendRaw("KQCMD!" + line + "\n");
        } else if (!reply.empty() && takes(reply)) {
            return reply;
        }
    }
    return std::string();
}

// Runs one console line in the game: its first answer, without "KQCMD!" (empty for a line
// that prints nothing, after 30 seconds). A game on a busy machine (the whole suite at once)
// may take seconds to answer; an answer waited for too briefly would be taken for the next
// line's.
inline std::string SendConsoleLine(LoopbackTool& tool, const std::string& line) {
    const std::string reply = SendConsoleLineUntil(tool, line, [](const std::string& r) {
        return r.rfind("KQCMD!", 0) == 0 && !IsStatisticsReply(r);
    });
    return reply.empty() ? reply : reply.substr(6);
}

// Hands the game a console line that prints nothing ("uiButton A", "autowin"): returns once
// the console has taken it (the monitor's "200- "), to run on its next frame; false when it is
// not taken in 30 seconds. A line that prints nothing has no answer to wait for.
inline bool SendSilentConsoleLine(LoopbackTool& tool, const std::string& line) {
    return !SendConsoleLineUntil(tool, line, [](const std::string& r) { return r == "200- "; }).empty();
}

// Waits up to the seconds given for the text to appear in the run's log; true when it does.
inline bool WaitForLog(const ProgramRun& run, const std::string& text, int seconds = 30) {
    for (int i = 0; i < seconds * 100; ++i) {
        if (run.Log().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Connects to the remote console of a program started with "--remote-console 0" and, once the
// mission runs, sends the lines one after the other: each line's first answer (empty for a
// line that prints nothing); none when the console does not connect.
inline std::vector<std::string> SendLinesOnceRunning(const ProgramRun& run, const std::vector<std::string>& lines) {
    std::vector<std::string> replies;
    const std::unique_ptr<LoopbackTool> tool = ConnectedTool(run);
    if (!tool) return replies;
    WaitForLog(run, "Status is Running");
    for (const std::string& line : lines) replies.push_back(SendConsoleLine(*tool, line));
    return replies;
}

}  // namespace tavrin::test
