// ConsolePlayRun: the game started headless with its remote console for a play test that
// drives it by console lines: started with its options and connected, one line at a time,
// stopped (by the interrupt signal) when the test ends if the test has not stopped it.
#pragma once

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"

namespace tavrin::test {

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

    // Starts the game with --headless, --fixed-step, --gfx null, the console on a free port and
    // the options given; true once the console has connected.
    bool Start(const std::vector<std::string>& options = {}) {
        std::vector<std::string> args = {"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0"};
        args.insert(args.end(), options.begin(), options.end());
        mPid = mRun.Start(args);
        const int port = RemoteConsolePort(mRun);
        if (port <= 0) return false;
        mTool = std::make_unique<LoopbackTool>(static_cast<std::uint16_t>(port));
        return mTool->Connected() && ConnectTool(*mTool) == "200- Connected.";
    }
    std::string Send(const std::string& line) { return SendConsoleLine(*mTool, line); }
    // The console's next line (empty after the time-out), for answers of more than one line.
    std::string ReadLine(int timeoutMs) { return mTool->ReadLine(timeoutMs); }

    // The exit status after the interrupt signal.
    int Stop() {
        kill(mPid, SIGINT);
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
