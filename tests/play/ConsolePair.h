// Consoles of a multi-console play test on loopback: each a run of the program on its own
// address (127.0.0.1, .2, ...) and one game port that all of them can bind.
#pragma once

#include <unistd.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/KernelDatagrams.h"
#include "platform/kernel/KernelNetStack.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/LoopbackTool.h"
#include "support/RemoteConsoleLink.h"

namespace tavrin::test {

// A game port that the three loopback consoles (127.0.0.1 to .3) can each bind now: other
// runs on this machine take ports of their own, so each test picks one from its process id
// and tries the next until one is free on all three addresses.
inline int FreeGamePort() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = 20000 + static_cast<int>((static_cast<unsigned>(getpid()) * 37u + attempt * 101u) % 30000u);
        bool free = true;
        plat::SocketHandle held[3] = {plat::kInvalidSocket, plat::kInvalidSocket, plat::kInvalidSocket};
        for (std::uint8_t last = 1; last <= 3 && free; ++last) {
            int error = 0;
            held[last - 1] = plat::CreateDatagramSocket(&error);
            free = held[last - 1] != plat::kInvalidSocket &&
                   plat::BindDatagramSocket(held[last - 1], plat::Ipv4Address{{127, 0, 0, last}},
                                            static_cast<std::uint16_t>(port)) == 0;
        }
        for (plat::SocketHandle socket : held)
            if (socket != plat::kInvalidSocket) plat::CloseSocket(socket);
        if (free) return port;
    }
    return 47964;
}

// How a console comes to host a game: from its launch line over the system link or on the
// live service, or by its pad script through the set-up screens.
enum class Hosting { kSystemLink, kLive, kByPad };

// One console of the pair: its run, its trace, its launch options and, once opened, the
// test's link to its remote console.
struct Console {
    explicit Console(const std::string& name) : play(name) {}

    pid_t Start(const char* address, int port, int frames, const std::vector<std::string>& launch) {
        std::vector<std::string> args = {"--headless", "--gfx",  "null", "--net-bind", address, "--net-port",
                                         std::to_string(port), "--frames", std::to_string(frames),
                                         "--trace", play.TracePath().string()};
        args.insert(args.end(), launch.begin(), launch.end());
        return play.Program().Start(args);
    }
    // Starts this console at 127.0.0.1 as the host of a game, with the launch options given,
    // and waits for its lobby: the host's process once it serves; -1, the console killed, when
    // it never does. From its launch line, over the system link or on the live service, it
    // opens the lobby of the mission and waits for a player to join (its frame bound only
    // keeps a broken run from going on for ever); along its pad script's road (the script
    // among the launch options) it goes through the set-up screens to serve the game that the
    // road sets up, whatever the mission (a front end runs its frames as fast as it can: its
    // bound is larger).
    pid_t Host(int port, const std::vector<std::string>& launch, Hosting how = Hosting::kSystemLink,
               const char* mission = m01::kMission) {
        std::vector<std::string> hosting = launch;
        if (how == Hosting::kLive) hosting.push_back("-live");
        if (how != Hosting::kByPad) hosting.insert(hosting.end(), {"-server", "-mission", mission});
        const pid_t pid = Start("127.0.0.1", port, how == Hosting::kByPad ? 4000000 : 200000, hosting);
        const bool serves =
            how == Hosting::kByPad ? WaitForLog(play.Program(), "Mode is MultiplayerServer", 90)
            : how == Hosting::kLive ? WaitForLog(play.Program(), "on Xbox Live, waiting for a player to join", 60)
                                    : WaitForLog(play.Program(), "waiting for a player to join", 60);
        if (serves) return pid;
        kill(pid, SIGKILL);
        ProgramRun::Wait(pid);
        return -1;
    }
    // Starts this console at the address as a client joining the host (at 127.0.0.1 unless
    // another is given) for the frames, with the launch options given.
    pid_t Join(const char* address, int port, int frames, const std::vector<std::string>& launch,
               const char* hostAddress = "127.0.0.1") {
        std::vector<std::string> joining = launch;
        joining.insert(joining.end(), {"-client", hostAddress});
        return Start(address, port, frames, joining);
    }
    // Starts this console at the address as a client of the live service, which finds it the
    // game of the mission that a host there serves.
    pid_t JoinLive(const char* address, int port, int frames, const std::vector<std::string>& launch,
                   const char* mission = m01::kMission) {
        std::vector<std::string> joining = launch;
        joining.insert(joining.end(), {"-live", "-client", "-mission", mission});
        return Start(address, port, frames, joining);
    }
    // Connects the test to the remote console of this console, started with "--remote-console
    // 0"; false when it does not connect.
    bool OpenConsole() {
        console = ConnectedTool(play.Program());
        return console != nullptr;
    }
    // Runs one line on the remote console opened: its first answer (empty when none is open).
    std::string Send(const std::string& line) { return console ? SendConsoleLine(*console, line) : std::string(); }
    // A pad script of the text, in this console's root (by default one that holds no change: it
    // keeps the console on the fixed step with nobody at the pad); answers its path.
    std::string PadScript(const std::string& text = "# nobody at the pad\n") {
        const std::string path = (play.Program().Root() / "pad.txt").string();
        std::ofstream(path) << text;
        return path;
    }
    std::string Log(const char* name = "KV2.log") { return play.Program().Log(name); }

    PlayRun play;
    std::unique_ptr<LoopbackTool> console;
};

// On each console's trace (read): both soldiers are alive until twenty seconds after the game
// started and are seen after it, and neither console failed its mission.
inline void ExpectBothAliveTwentySecondsIn(Console& host, Console& client, const char* first, const char* second) {
    for (Console* console : {&host, &client}) {
        const PlayRun& play = console->play;
        const long starting = play.FindMessage("kMsgID_GameStarting");
        ASSERT_GE(starting, 0) << console->Log();
        const double began = play.Lines()[static_cast<std::size_t>(starting)]["t"].get<double>();
        for (const char* soldier : {first, second}) {
            bool seenLater = false;
            for (const Json& line : play.Object(soldier)) {
                const double t = line["t"].get<double>();
                if (t <= began + 20.0) {
                    EXPECT_FALSE(line["dead"].get<bool>()) << soldier << ": " << line.dump();
                }
                seenLater = seenLater || t >= began + 20.0;
            }
            EXPECT_TRUE(seenLater) << soldier << " twenty seconds into the action";
        }
        EXPECT_EQ(console->Log().find("Mission failed"), std::string::npos) << console->Log();
    }
}

}  // namespace tavrin::test
