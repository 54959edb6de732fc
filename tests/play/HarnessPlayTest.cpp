// What the play harness itself promises: a fixed-step run is repeatable byte for byte, with
// or without a pad script, its seed is the one thing that changes its chances, the device
// that draws nothing changes nothing else, and the trace holds the load chain in order.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr const char* kMission = "m01_kessa_pumphouse";

// Each sample pad script, and a run without one, played twice: the same trace byte for byte.
class PlayTwice : public testing::TestWithParam<std::string> {};

TEST_P(PlayTwice, TheSameRunTwiceWritesTheSameTrace) {
    const std::string script = GetParam() == "none" ? "" : GetParam() + ".txt";
    PlayRun first("twice-a-" + GetParam()), second("twice-b-" + GetParam());
    if (!first.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(first.Play(kMission, 300, script), 0) << first.Program().StandardError();
    ASSERT_EQ(second.Play(kMission, 300, script), 0) << second.Program().StandardError();
    ASSERT_TRUE(first.TraceIsValid());
    EXPECT_GT(first.Lines().size(), 100u);
    EXPECT_TRUE(first.TraceText() == second.TraceText()) << "the traces differ";
}

INSTANTIATE_TEST_SUITE_P(SampleScripts, PlayTwice,
                         testing::Values("none", "m01_clamber", "m01_grenade", "m01_gunner", "m01_kill",
                                         "m01_roll_peek", "m01_spread", "m01_swap", "m01_walk_back",
                                         "m01_walk_fire", "m01_zoom"));

// A run stopped by Ctrl-C leaves its trace whole up to the stop: every line complete.
TEST(PlayHarness, AnInterruptedRunLeavesItsTraceWhole) {
    PlayRun run("interrupted");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const pid_t pid = run.Program().Start({"--headless", "--fixed-step", "--gfx", "null", "--trace",
                                           run.TracePath().string(), "-mission", kMission});
    for (int i = 0; i < 3000 && tavrin::test::ReadFile(run.TracePath()).find("\"f\":120,") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, SIGINT);
    EXPECT_EQ(tavrin::test::ProgramRun::Wait(pid), 130);
    const std::string text = tavrin::test::ReadFile(run.TracePath());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "no line is cut short";
    std::istringstream in(text);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line); ++lines)
        EXPECT_FALSE(Json::parse(line, nullptr, false).is_discarded()) << line.substr(0, 200);
    EXPECT_GT(lines, 100u);
}

// The soldiers' start places within the insertion zone are drawn from the game's random
// numbers: another seed puts them elsewhere, the same seed where they were.
TEST(PlayHarness, TheSeedDecidesTheRunsChances) {
    PlayRun one("seed-1"), two("seed-2"), again("seed-2-again");
    if (!one.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(one.Play(kMission, 60, "", {"--seed", "1"}), 0) << one.Program().StandardError();
    ASSERT_EQ(two.Play(kMission, 60, "", {"--seed", "2"}), 0);
    ASSERT_EQ(again.Play(kMission, 60, "", {"--seed", "2"}), 0);
    EXPECT_TRUE(one.TraceText() != two.TraceText());
    EXPECT_TRUE(two.TraceText() == again.TraceText());
    EXPECT_NE(one.Object("_Ora Vane").front()["pos"].dump(), two.Object("_Ora Vane").front()["pos"].dump());
    EXPECT_NE(one.Program().StandardError().find("seed 1\n"), std::string::npos) << "the start line names it";
}

// The device that draws nothing gives the same game as the real one: the same trace.
TEST(PlayHarness, TheNullDeviceChangesNothingButThePictures) {
    PlayRun drawn("drawn"), null("null");
    if (!drawn.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(null.Play(kMission, 120, "m01_kill.txt"), 0) << null.Program().StandardError();
    ASSERT_EQ(drawn.Play(kMission, 120, "m01_kill.txt", {"--gfx", "gl"}), 0) << drawn.Program().StandardError();
    EXPECT_TRUE(drawn.TraceText() == null.TraceText()) << "the traces differ";
}

// Sixty frames hold the mission's load chain, in the order its steps finish, and the
// first frames of the running mission; every line is JSON with its frame and game time.
TEST(PlayHarness, TheTraceHoldsTheLoadChainInOrder) {
    PlayRun run("loadchain");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kMission, 60), 0) << run.Program().StandardError();
    ASSERT_TRUE(run.TraceIsValid());
    for (const Json& line : run.Lines()) {
        ASSERT_TRUE(line.contains("f") && line.contains("t")) << line.dump();
        if (line.contains("msg")) {
            EXPECT_TRUE(line["p"].is_array()) << line.dump();
        }
    }
    const char* chain[] = {"kMsgID_GameStateChanged", "kMsgID_ResetMission",      "kMsgID_LoadMap",
                           "kMsgID_LoadEnvironment",  "kMsgID_CreateGameObject",  "kMsgID_LoadTOE",
                           "kMsgID_AllActorsSent",    "kMsgID_LoadMission",       "kMsgID_LoadMissionComplete",
                           // The start's synchronisation ends at the network's next update,
                           // after the first frame's message has been handled.
                           "kMsgID_FirstFrameRendered", "kMsgID_GameStarting"};
    std::size_t at = 0;
    for (const char* step : chain) {
        const long found = run.FindMessage(step, at);
        ASSERT_GE(found, 0) << step << " missing or out of order";
        at = static_cast<std::size_t>(found) + 1;
    }
    EXPECT_EQ(run.Messages("kMsgID_LoadMission").front()["p"][0], "m01_kessa_pumphouse.mis");
    EXPECT_TRUE(run.ReachedRunningAction());
    EXPECT_EQ(run.Lines().back()["f"].get<int>(), 60) << "the last frame's lines";
}

}  // namespace
