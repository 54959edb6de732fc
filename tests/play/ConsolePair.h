// Consoles of a multi-console play test on loopback: each a run of the program on its own
// address (127.0.0.1, .2, ...) and one game port that all of them can bind.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/KernelDatagrams.h"
#include "platform/kernel/KernelNetStack.h"
#include "play/PlayRun.h"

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

// One console of the pair: its run, its trace and its launch options.
struct Console {
    explicit Console(const std::string& name) : play(name) {}

    pid_t Start(const char* address, int port, int frames, const std::vector<std::string>& launch) {
        std::vector<std::string> args = {"--headless", "--gfx",  "null", "--net-bind", address, "--net-port",
                                         std::to_string(port), "--frames", std::to_string(frames),
                                         "--trace", play.TracePath().string()};
        args.insert(args.end(), launch.begin(), launch.end());
        return play.Program().Start(args);
    }
    std::string Log(const char* name = "KV2.log") { return play.Program().Log(name); }

    PlayRun play;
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
