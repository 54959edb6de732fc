// ConsolePlayRun: the game started headless with its remote console for a play test that
// drives it by console lines: started with its options and connected, one line at a time,
// stopped (by the interrupt signal) when the test ends if the test has not stopped it.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <sstream>
#include <thread>
#include <chrono>
#include <string>
#include <vector>

#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"

namespace tavrin::test {

inline std::size_t CountOf(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

class ConsolePlayRun {
public:
    explicit ConsolePlayRun(const std::string& name) : mRun(name) { mRun.UseSourceData(); }
    ~ConsolePlayRun() {
        if (mPid > 0) Stop();
    }
    ConsolePlayRun(const ConsolePlayRun&) = delete;
    ConsolePlayRun& operator=(const ConsolePlayRun&) = delete;

    bool HasSourceData() const { return mRun.HasSourceData(); }
    const ProgramRun& Program() const { return mRun; }
    ProgramRun& Program() { return mRun; }

    // Starts the game with --headless, --fixed-step, --gfx null, the console on a free port and
    // the options given; true once the console has connected.
    bool Start(const std::vector<std::string>& options = {}) {
        std::vector<std::string> args = {"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0"};
        args.insert(args.end(), options.begin(), options.end());
        mPid = mRun.Start(args);
        mTool = ConnectedTool(mRun);
        return mTool != nullptr;
    }
    std::string Send(const std::string& line) { return SendConsoleLine(*mTool, line); }
    // Sends the line once the mission has loaded (its load starts the AI afresh), without
    // waiting for an answer: for "toggleAI" and "god", which the tests send first.
    void SendAfterLoad(const std::string& line) {
        for (int i = 0; i < 24000 && mRun.Log().find("HandleLoadMission: end") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (int attempt = 0; attempt < 500; ++attempt) {
            mTool->SendRaw("KQCMD!" + line + "\n");
            if (mTool->ReadLine(20) != "400- Cannot execute - previous command still pending") break;
        }
    }
    // Sends the line without waiting for its answer (nor for a refusal while the one before
    // waits: read what comes back).
    void SendOnly(const std::string& line) { mTool->SendRaw("KQCMD!" + line + "\n"); }
    // The console's next line (empty after the time-out), for answers of more than one line.
    std::string ReadLine(int timeoutMs) { return mTool->ReadLine(timeoutMs); }
    // Every line the console line prints, none for one that prints nothing, without waiting
    // for a time-out: once its first line has come (or the line went), an echo follows, whose
    // answer comes after the line's last one. Empty, with a failure, when the echo never comes.
    std::vector<std::string> Lines(const std::string& line) {
        static constexpr const char* kPending = "400- Cannot execute - previous command still pending";
        const std::string end = "-- end of " + line + " --";
        std::vector<std::string> lines;
        for (int attempt = 0; attempt < 500; ++attempt) {
            SendOnly(line);
            const std::string reply = ReadLine(2000);
            if (reply == kPending) continue;
            if (reply.rfind("KQCMD!", 0) == 0 && !IsStatisticsReply(reply)) lines.push_back(reply.substr(6));
            break;
        }
        bool endSent = false;
        for (int quiet = 0; quiet < 600;) {
            if (!endSent) {
                SendOnly("Echo " + end);
                endSent = true;
            }
            const std::string reply = ReadLine(100);
            if (reply.empty()) {
                ++quiet;
                continue;
            }
            if (reply == kPending) {
                endSent = false;
                continue;
            }
            if (reply.rfind("KQCMD!", 0) != 0 || IsStatisticsReply(reply)) continue;
            const std::string text = reply.substr(6);
            if (text == end) return lines;
            lines.push_back(text);
        }
        ADD_FAILURE() << "no end of \"" << line << "\"";
        return lines;
    }

    // What "report" writes to the log: its lines (a unit's name and ": ", or an AI's name and
    // ": dumping behaviors...", and with behaviours each behaviour's tab and name), between the
    // "aimem" lines sent before and after it.
    std::string Report(bool behaviors = false) {
        const std::string end = "Behaviors in use = ";
        const std::size_t seen = CountOf(mRun.Log(), end);
        Send("aimem");
        Send("report");
        Send("aimem");
        for (int i = 0; i < 500; ++i) {
            const std::string log = mRun.Log();
            if (CountOf(log, end) >= seen + 2) {
                std::size_t at = 0;
                for (std::size_t k = 0; k <= seen; ++k) at = log.find(end, at) + 1;
                const std::size_t stop = log.find(end, at);
                std::istringstream lines(log.substr(at, stop - at));
                std::string line, report;
                std::getline(lines, line);  // the rest of the first "aimem" line
                while (std::getline(lines, line)) {
                    const bool unit = line.size() >= 2 && line.compare(line.size() - 2, 2, ": ") == 0;
                    const bool behavior = behaviors && !line.empty() && line[0] == '\t';
                    if (unit || behavior || line.find(": dumping behaviors...") != std::string::npos)
                        report += line + "\n";
                }
                return report;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::string();
    }

    // The exit status after the signal: 130 after the interrupt, 0 after a termination
    // request, which quits as the game's own quit does.
    int Stop(int signal = SIGINT) {
        kill(mPid, signal);
        const int status = ProgramRun::Wait(mPid, 60);
        mPid = -1;
        return status;
    }

private:
    ProgramRun mRun;
    pid_t mPid = -1;
    std::unique_ptr<LoopbackTool> mTool;
};

}  // namespace tavrin::test
