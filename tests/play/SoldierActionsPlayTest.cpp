// Soldiers watching, probing and held prisoner in the running game on m01's map, heard through
// the debugging tool: the gate team walking its plan in overwatch (its pointman probing ahead,
// the other covering the place: type 7 on his stack, ": covering location ..."), and the gate
// team made hostages by the script, one of whom follows the player once he walks into him.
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
    const auto tool = tavrin::test::ConnectedTool(game.run);
    ASSERT_NE(tool, nullptr) << game.run.StandardError();
    Heard heard;
    const auto ended = [&] {
        return heard.Count(": probe completed, i spotted someone") + heard.Count(": probe complete, nothing to see") +
               heard.Count(": guys, i think that is far enough.");
    };
    // Two path points: two probes, each ended, and the other covering the place each time.
    Listen(*tool, heard, [&] { return heard.Count(": covering location ") >= 2 && ended() >= 2; }, 150);
    game.Stop();

    const std::string all = heard.All();
    EXPECT_GE(heard.Count("Gate: going to path point 1"), 1u) << all;
    EXPECT_GE(heard.Count(": covering location "), 2u) << all;
    EXPECT_NE(std::find(heard.pushedTypes.begin(), heard.pushedTypes.end(), 7), heard.pushedTypes.end()) << all;
    // The pointman may change from one path point to the next.
    EXPECT_GE(heard.Count(": beginning probe"), 2u) << all;
    EXPECT_GE(ended(), 2u) << all;
    // Nobody is in sight: no probe ends on a sighting.
    EXPECT_EQ(heard.Count(": probe completed, i spotted someone"), 0u) << all;
    EXPECT_EQ(game.run.StandardError().find("Assertion Failed"), std::string::npos) << game.run.StandardError();
}

// The gate team made hostages by the script: the player walks up to the sentry, touches him,
// and the sentry takes up following him.
TEST(PlaySoldierActions, TheHostageTouchedByThePlayerFollowsHim) {
    Game game("play-actions-hostage");
    const std::string script = tavrin::test::SourceDir() + "/data/input/hostage_walk.txt";
    if (!game.Start({"--frames", "2400", "--input-script", script}, "sp_test_hostage"))
        GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const auto tool = tavrin::test::ConnectedTool(game.run);
    ASSERT_NE(tool, nullptr) << game.run.StandardError();
    Heard heard;
    Listen(*tool, heard, [&] { return heard.Count("Sentry: i'm right behind ") >= 1; }, 150);
    game.Stop();

    const std::string all = heard.All();
    EXPECT_EQ(heard.Count("Sentry: beginning hostage behavior"), 1u) << all;
    EXPECT_EQ(heard.Count("Radio: beginning hostage behavior"), 1u) << all;
    EXPECT_EQ(heard.Count("Sentry: i'm right behind "), 1u) << all;
    EXPECT_NE(std::find(heard.pushedTypes.begin(), heard.pushedTypes.end(), 11), heard.pushedTypes.end()) << all;
    EXPECT_EQ(game.run.StandardError().find("Assertion Failed"), std::string::npos) << game.run.StandardError();
}

}  // namespace
