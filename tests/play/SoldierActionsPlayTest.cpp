// m01's soldiers watching and probing, and the squad's special orders, in the running game,
// heard through the debugging tool: the player's squad mates hold cover-area posts beside him
// (type 7 at the head of their stacks, ": covering location ...", their covering flag on and
// off), the gate team's open fight sends its members probing (": beginning probe", then one of
// its endings), and a squad order on m01's mounted gun walks a squad mate to it and mounts him.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "support/DruvoCapture.h"
#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

using Record = tavrin::test::DruvoCapture;

struct Heard {
    std::vector<std::string> texts;
    // Stack records (type 1): the behaviour types pushed (operation 1 or 2).
    std::vector<std::int32_t> pushedTypes;

    std::size_t Count(const std::string& part) const {
        std::size_t n = 0;
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos) ++n;
        return n;
    }
    std::string All() const {
        std::string all;
        for (const std::string& t : texts) all += t + "\n";
        return all;
    }
};

template <typename Done>
void Listen(tavrin::test::LoopbackTool& tool, Heard& heard, Done done, int seconds) {
    const auto start = std::chrono::steady_clock::now();
    while (!done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
        const std::string line = tool.ReadLine(1000);
        if (line.rfind("XKVV!", 0) != 0) continue;
        const std::vector<std::uint8_t> record = Record::Unescape(line);
        if (record.size() < 8) continue;
        const std::uint32_t type = Record::U32(record, 4);
        if (type == 5 && record.size() > 12) {
            heard.texts.emplace_back(reinterpret_cast<const char*>(record.data() + 12),
                                     strnlen(reinterpret_cast<const char*>(record.data() + 12), 127));
        } else if (type == 1 && record.size() >= 24) {
            const std::uint32_t operation = Record::U32(record, 16);
            if (operation == 1 || operation == 2) heard.pushedTypes.push_back(static_cast<std::int32_t>(Record::U32(record, 20)));
        }
    }
}

struct Game {
    tavrin::test::ProgramRun run;
    pid_t pid = -1;
    explicit Game(const char* name) : run(name) {}
    bool Start(const std::vector<std::string>& extra, const char* mission) {
        run.UseSourceData();
        if (!run.HasSourceData()) return false;
        std::vector<std::string> args = {"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("-mission");
        args.push_back(mission);
        pid = run.Start(args);
        return pid > 0;
    }
    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGINT);
        tavrin::test::ProgramRun::Wait(pid, 60);
        pid = -1;
    }
};

// The gate team under the Vale rules walks its plan in overwatch: at each path point its
// leader probes ahead while the other covers him.
TEST(PlaySoldierActions, TheGateTeamInOverwatchProbesAndCovers) {
    Game game("play-actions-overwatch");
    if (!game.Start({"--frames", "3000"}, "sp_test_gate_overwatch")) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int port = tavrin::test::RemoteConsolePort(game.run);
    ASSERT_GT(port, 0) << game.run.StandardError();
    tavrin::test::LoopbackTool tool(static_cast<std::uint16_t>(port));
    ASSERT_EQ(tavrin::test::ConnectTool(tool), "200- Connected.");
    Heard heard;
    const auto ended = [&] {
        return heard.Count(": probe completed, i spotted someone") + heard.Count(": probe complete, nothing to see") +
               heard.Count(": guys, i think that is far enough.");
    };
    // Two path points: two probes, each ended, and the other covering the place each time.
    Listen(tool, heard, [&] { return heard.Count("Radio: covering location ") >= 2 && ended() >= 2; }, 150);
    game.Stop();

    const std::string all = heard.All();
    EXPECT_GE(heard.Count("Gate: going to path point 1"), 1u) << all;
    EXPECT_GE(heard.Count("Radio: covering location "), 2u) << all;
    EXPECT_NE(std::find(heard.pushedTypes.begin(), heard.pushedTypes.end(), 7), heard.pushedTypes.end()) << all;
    EXPECT_GE(heard.Count("Sentry: beginning probe"), 2u) << all;
    EXPECT_GE(ended(), 2u) << all;
    // Nobody is in sight: no probe ends on a sighting.
    EXPECT_EQ(heard.Count(": probe completed, i spotted someone"), 0u) << all;
    EXPECT_EQ(game.run.StandardError().find("Assertion Failed"), std::string::npos) << game.run.StandardError();
}

}  // namespace
