// The first sample mission's script in play: it adds its two objectives and generates the militia's
// reserve platoon before the action; the player walks from the insertion zone into the pumphouse
// zone, the script completes the "pumps" objective (its message, then its box) and the mission at
// its next poll, and the game moves to the Post-Action phase four seconds later, the fire team's
// members decorated for the quick work; on the way out of the insertion zone it sets its flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using namespace tavrin::test::m01;
using tavrin::test::Json;
using tavrin::test::PlayRun;

using tavrin::test::kPhasePostAction;
constexpr int kFramesPerSecond = 60;

bool InPumphouse(const Json& line) {
    const float x = line["pos"][0].get<float>(), y = line["pos"][1].get<float>();
    return x >= 10.0f && x <= 16.0f && y >= 8.0f && y <= 14.0f;
}

TEST(PlayScript, ReachingThePumphouseCompletesTheMissionAndEndsTheAction) {
    PlayRun run("pumphouse");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.PlayWithLoadLines(kMission, 900, "m01_pumphouse.txt", {"toggleAI", kPlaceAtScriptStart}), 0) << run.Program().StandardError();
    const std::vector<Json> player = run.Object(kPlayer);
    ASSERT_FALSE(player.empty()) << run.TraceText().substr(0, 2000);
    int entered = -1;
    for (const Json& line : player) {
        if (InPumphouse(line)) {
            entered = line["f"].get<int>();
            break;
        }
    }
    ASSERT_GE(entered, 0) << "he reaches the zone: " << player.back().dump();

    // After the mission's own platoons (the motor pool and the militia's) and before the players'
    // platoon, the script generated the militia's reserve platoon: four soldiers
    // in two fire teams, hidden and dead out of the map, for a platoon respawn to bring in (which it
    // does at the first update, into the militia's respawn zone: tests/play/AIPlayTest.cpp).
    const std::vector<Json> platoons = run.Messages("kMsgID_AddPlatoon");
    ASSERT_EQ(platoons.size(), 4u);
    EXPECT_EQ(platoons[0]["p"][0], "Motor Pool");
    EXPECT_EQ(platoons[1]["p"][0], "Pump Watch");
    EXPECT_EQ(platoons[2]["p"][0], "_Generated Platoon 1-1");
    EXPECT_EQ(platoons[3]["p"][0], "_Platoon");
    for (const char* name : {"_Generated Human 1-1-0-0", "_Generated Human 1-1-0-1", "_Generated Human 1-1-1-0",
                             "_Generated Human 1-1-1-1"}) {
        const std::vector<Json> reserve = run.Object(name);
        ASSERT_FALSE(reserve.empty()) << name;
        const std::uint32_t id = run.ObjectID(name);
        bool hidden = false, killed = false;
        for (const Json& msg : run.Messages("kMsgID_DisableController")) hidden = hidden || msg["p"][0] == id;
        for (const Json& msg : run.Messages("kMsgID_HumanKilled")) killed = killed || msg["p"][0] == id;
        EXPECT_TRUE(hidden) << name;
        EXPECT_TRUE(killed) << name;
    }
    EXPECT_EQ(run.Object("_Generated Human 1-1-1-2").size(), 0u);
    // And a third, empty fire team for it.
    const std::vector<Json> teams = run.Messages("kMsgID_AddFireTeam");
    const auto spawned = std::find_if(teams.begin(), teams.end(), [](const Json& t) { return t["p"][0] == "_Spawned Team"; });
    ASSERT_NE(spawned, teams.end());
    EXPECT_EQ((*spawned)["p"], Json::array({"_Spawned Team", 1, 1, 2}));

    // Both objectives were added before the action, and reached the rules manager's handler (the
    // host's own, inside the send).
    const std::vector<Json> added = run.Messages("kMsgID_ObjectiveAdd");
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0]["p"][0], 1);
    EXPECT_EQ(added[1]["p"][0], 2);
    EXPECT_LT(added[1]["f"].get<int>(), entered);

    // "pumps" is complete: its message, then its box, then the closing box of MissionComplete.
    const long complete = run.FindMessage("kMsgID_ObjectiveComplete");
    ASSERT_GE(complete, 0);
    EXPECT_EQ(run.Lines()[static_cast<std::size_t>(complete)]["p"][0], 1);
    const long objectiveBox = run.FindMessage("kMsgID_DisplayMessageBox", static_cast<std::size_t>(complete));
    ASSERT_GE(objectiveBox, 0);
    EXPECT_EQ(run.Lines()[static_cast<std::size_t>(objectiveBox)]["p"][1], "Secure the pumping station");
    EXPECT_TRUE(run.Messages("kMsgID_ObjectiveFail").empty());

    // Taken within two minutes: a loop over his fire team gives each of its three members
    // decoration 4, in member order, he first.
    std::vector<std::uint32_t> decorated;
    for (const Json& award : run.Messages("kMsgID_AwardDecoration")) {
        if (award["p"][1] == 4 && award["f"].get<int>() >= run.Lines()[static_cast<std::size_t>(complete)]["f"].get<int>())
            decorated.push_back(award["p"][0].get<std::uint32_t>());
    }
    ASSERT_EQ(decorated.size(), 3u);
    EXPECT_EQ(decorated[0], run.ObjectID(kPlayer));

    // The closing box of MissionComplete: within a second of his entering (seen once a second).
    const long box = run.FindMessage("kMsgID_DisplayMessageBox", static_cast<std::size_t>(objectiveBox) + 1);
    ASSERT_GE(box, 0);
    const Json& closing = run.Lines()[static_cast<std::size_t>(box)];
    EXPECT_EQ(closing["p"][1], "The pumping station is secured");
    const int boxFrame = closing["f"].get<int>();
    EXPECT_GT(boxFrame, entered - kFramesPerSecond);
    EXPECT_LE(boxFrame, entered + kFramesPerSecond);

    // Four seconds of script time later the game ends for all as complete, and leaves Action.
    const long end = run.FindMessage("kMsgID_EndGameAll", static_cast<std::size_t>(box));
    ASSERT_GE(end, 0);
    const Json& endAll = run.Lines()[static_cast<std::size_t>(end)];
    EXPECT_EQ(endAll["p"][0], 1) << "mission complete";
    EXPECT_NEAR(endAll["f"].get<int>() - boxFrame, 4 * kFramesPerSecond, 2);
    EXPECT_TRUE(run.ReachesPhaseAfter(static_cast<std::size_t>(end), kPhasePostAction));
    EXPECT_EQ(run.Messages("kMsgID_EndGameAll").size(), 1u);

    // The flag of leaving the insertion zone was set before the end, once.
    const std::string log = run.Program().Log();
    const std::size_t flag = log.find("Script Trace: Initializing flag 1 to true\n");
    ASSERT_NE(flag, std::string::npos) << log.substr(0, 4000);
    EXPECT_LT(flag, log.find("Script Trace: Mission complete!\n"));
    EXPECT_LT(log.find("Script Trace: Complete Objective 1\n"), log.find("Script Trace: Mission complete!\n"));
    EXPECT_NE(log.find("Script Trace: Default platoon spawned from script with 4 human(s)\n"), std::string::npos);
    EXPECT_EQ(log.find("Mission failed"), std::string::npos);
}

// At the first update of the action the script gives the player's company its orders (a message
// line to the company's players) and writes its debug line.
TEST(PlayScript, TheStartupOrdersReachThePlayersCompany) {
    PlayRun run("orders");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kMission, 120), 0) << run.Program().StandardError();
    const std::string log = run.Program().Log();
    EXPECT_NE(log.find("Script Trace: Displaying message to company Valley Guard\n"), std::string::npos) << log.substr(0, 4000);
    EXPECT_NE(log.find("Script Debug Output: m01 action begins\n"), std::string::npos);
    const std::vector<Json> orders = run.Messages("kMsgID_DisplayMessage");
    ASSERT_EQ(orders.size(), 1u) << "the player is of the company";
    EXPECT_EQ(orders[0]["p"][1], "Valley Guard, the militia holds the pumping station: take it back");
}

}  // namespace
