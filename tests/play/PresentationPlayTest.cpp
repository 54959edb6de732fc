// The UI manager's start-up and the display's loading protocol in the running program: m01
// headless writes the start-up lines in their order, and the host's loading steps each make
// a redraw of the loading screen, never more than seventeen; the remote console reaches the
// display's and the sticks' commands, the rules' toggles, and refuses numbers no setting takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "play/ConsolePlayRun.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "play/ShotRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;
using tavrin::test::TraceMessages;

TEST(PlayPresentation, M01StartsTheInterfaceInOrderAndCountsItsLoadingSteps) {
    PlayRun run("presentation-start");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(tavrin::test::m01::kMission, 240), 0) << run.Program().StandardError();
    const std::string log = run.Program().Log();
    const std::vector<std::string> order = {
        "KQStrMgr::loading ", "Initialize() mDisplayMgr", "VokDisplayMgr::CreateRenderer: created KQDirect3DRenderer",
        "Initialize() mFontMgr", "Initialize() mSoundMgr", "Initialize() mUIDataMgr", "KQFontMgr::loading ",
        "VokRootContainer::loading "};
    std::size_t at = 0;
    for (const std::string& line : order) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "after " << at << ": " << line << "\n" << log.substr(0, 4000);
        at = found + line.size();
    }
    EXPECT_EQ(log.find("Could not initialize"), std::string::npos) << log.substr(0, 4000);

    // Each step the host counts (at most 17) redraws the loading screen once, in its frame.
    std::map<int, int> steps, progress, redraws;
    for (const Json& line : run.Messages("kMsgID_UpdateProgressSync")) ++steps[line["f"].get<int>()];
    for (const Json& line : run.Messages("kMsgID_UpdateProgress")) ++progress[line["f"].get<int>()];
    for (const Json& line : run.Messages("kMsgID_UpdateRenderer")) ++redraws[line["f"].get<int>()];
    int total = 0;
    for (const auto& [frame, count] : steps) total += count;
    EXPECT_GE(total, 5) << "the mission, its environment, its equipment and its map";
    EXPECT_LE(total, 17);
    EXPECT_EQ(progress, steps);
    EXPECT_EQ(redraws, steps);
    EXPECT_EQ(tavrin::test::CountOf(log, "[ progress ] "), static_cast<std::size_t>(total));
    EXPECT_TRUE(run.ReachedRunningAction());
}

TEST(PlayPresentation, TheRemoteConsoleSetsTheNearPlaneAndTheTurnSpeed) {
    tavrin::test::ConsolePlayRun run("presentation-console");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(run.Start({"--frames", "100000", "-mission", tavrin::test::m01::kMission}));
    EXPECT_EQ(run.Send("nearClip 0.25").rfind("Near Plane: 0.250", 0), 0u);
    // The far plane is the map's, from its environment (m01's is 420 m).
    EXPECT_EQ(run.Send("farClip").rfind("Far Plane: 420.000", 0), 0u);
    EXPECT_EQ(run.Send("maxturnspeedhorizontal 5"), "Max Turn Speed Horizontal 5.000000");
    EXPECT_EQ(run.Send("timeFactor"), "timeFactor 1.000000");
}

TEST(PlayPresentation, TheRemoteConsoleTogglesTeamSupermanAndRefusesNumbersNoSettingTakes) {
    tavrin::test::ConsolePlayRun run("presentation-console-numbers");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path trace = run.Program().Root() / "trace.jsonl";
    ASSERT_TRUE(run.Start({"--trace", trace.string(), "--frames", "100000", "-mission", tavrin::test::m01::kMission}));
    EXPECT_TRUE(run.Lines("autoaim 0.5 0.25").empty()) << "stored without a word";
    const std::vector<std::string> refused = run.Lines("autoaim inf 1");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0], "autoaim takes two numbers: the pair is unchanged");
    EXPECT_EQ(run.Send("teamsuperman"), "teamsuperman On");
    EXPECT_EQ(run.Send("nearClip 5000").rfind("nearClip: the near plane must be above 0", 0), 0u);
    EXPECT_EQ(run.Send("timeFactor -1"), "timeFactor takes a scale of 0 or more: the scale is unchanged");
    EXPECT_EQ(run.Send("timeFactor"), "timeFactor 1.000000");
    EXPECT_EQ(run.Send("SetGama 7"), "SetGama takes a level from 0 to 1: the gamma is unchanged");
    EXPECT_EQ(run.Stop(), 130);
    EXPECT_EQ(TraceMessages(trace, "kMsgID_ToggleTeamSuperman").size(), 1u);
}

// The console's clip planes are the players' views' own: m01's frame 120 with the AI off, as
// it is, with the near plane pushed out past the soldier ahead of the camera and with the
// far plane pulled in before the yard behind him.
TEST(PlayPresentation, TheConsolesClipPlanesCutThePlayersView) {
    tavrin::test::ShotRun plain("clip-plain"), nearCut("clip-near"), farCut("clip-far");
    if (!plain.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    plain.TurnAIOffAtLoad();
    nearCut.TurnAIOffAtLoad({"nearClip 6"});
    farCut.TurnAIOffAtLoad({"farClip 8"});
    for (tavrin::test::ShotRun* run : {&plain, &nearCut, &farCut}) {
        const int status = run->Play("", 150, 120);
        SHOT_OR_SKIP(*run, status);
    }
    const tavrin::test::Rect whole{0, 0, 640, 480};
    EXPECT_GT(nearCut.Shot().CountDiffering(plain.Shot(), whole), 640u * 480u / 50u) << "the soldier cut away";
    EXPECT_GT(farCut.Shot().CountDiffering(plain.Shot(), whole), 640u * 480u / 50u) << "the yard cut away";
}

}  // namespace
