// The first sample mission as a player meets it, with the AI on and every seed of 1 to 5: left
// alone, nothing happens to the squad for a minute (the night hides it from the watch, and it
// holds its fire on a watch that has not seen it); the README's pad script walks into the
// pumphouse and wins; a player who shoots the radio operator loses.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using namespace tavrin::test::m01;
using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr int kFramesPerSecond = 60;
// The militia's soldiers of m01 by name.
const char* const kMilitia[] = {"Sentry", "Radio", "Guard", "Pumpman"};

// m01 without its pump guard, the squad inserted at one spot, with the radio operator's halt in a
// clear line of fire (data/input/m01_radio_shot.txt aims there).
constexpr const char* kRadioShotMission = "sp_test_radio_shot";

// The result of the one kMsgID_EndGameAll of the run (1 complete, 2 failed); 0 when the game
// did not end.
int EndResult(const PlayRun& run) {
    const std::vector<Json> ends = run.Messages("kMsgID_EndGameAll");
    return ends.empty() ? 0 : ends.front()["p"][0].get<int>();
}

class PlayM01Outcome : public testing::TestWithParam<const char*> {};

TEST_P(PlayM01Outcome, StandingStillForAMinuteTheSquadIsUnseenAndNothingIsLost) {
    PlayRun run(std::string("m01-still-") + GetParam());
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kMission, 60 * kFramesPerSecond, "", {"--seed", GetParam()}), 0) << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    const std::vector<Json> player = run.Object(kPlayer);
    ASSERT_GE(player.size(), 60u);
    for (const Json& line : player) EXPECT_FALSE(line["dead"].get<bool>()) << line.dump();
    EXPECT_GE(player.back()["f"].get<int>(), 60 * kFramesPerSecond);
    for (const char* name : kMilitia) EXPECT_FALSE(run.Object(name).back()["dead"].get<bool>()) << name;
    // Nobody fires, the gate team never comes to combat (the pump guard holds its stations at
    // combat readiness from the start, by its plan), and the game goes on.
    EXPECT_TRUE(run.Messages("kMsgID_ControllerStartedShooting").empty());
    EXPECT_EQ(run.Messages("kMsgID_HumanKilled").size(), 4u) << "only the reserve's four, dead until they come back";
    EXPECT_EQ(EndResult(run), 0);
    const std::string log = run.Program().Log();
    for (const char* name : {"Sentry", "Radio"}) EXPECT_EQ(log.find(std::string(name) + ": alert level 2 -> 3"), std::string::npos) << name;
    EXPECT_EQ(log.find("Mission failed"), std::string::npos);
    EXPECT_NE(log.find("Script Trace: Company 1 has been made undetectable\n"), std::string::npos);
}

TEST_P(PlayM01Outcome, TheReadmesPumphouseScriptWins) {
    PlayRun run(std::string("m01-pumphouse-") + GetParam());
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kMission, 20 * kFramesPerSecond, "m01_pumphouse.txt", {"--seed", GetParam()}), 0)
        << run.Program().StandardError();
    const std::string log = run.Program().Log();
    EXPECT_NE(log.find("Script Trace: Complete Objective 1\n"), std::string::npos) << log.substr(0, 4000);
    EXPECT_NE(log.find("Script Trace: Mission complete!\n"), std::string::npos);
    EXPECT_NE(run.Program().StandardError().find("\nMission complete\n"), std::string::npos);
    EXPECT_EQ(log.find("Mission failed"), std::string::npos);
    EXPECT_EQ(EndResult(run), 1);
    EXPECT_FALSE(run.Object(kPlayer).back()["dead"].get<bool>());
    EXPECT_FALSE(run.Object("Radio").back()["dead"].get<bool>());
}

TEST_P(PlayM01Outcome, ShootingTheRadioOperatorLosesTheMission) {
    PlayRun run(std::string("m01-radio-shot-") + GetParam());
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kRadioShotMission, 20 * kFramesPerSecond, "m01_radio_shot.txt", {"--seed", GetParam()}), 0)
        << run.Program().StandardError();
    const std::uint32_t player = run.ObjectID(kPlayer), radio = run.ObjectID("Radio");
    std::set<int> shots;
    for (const Json& shot : run.Messages("kMsgID_Gunshot"))
        if (shot["p"][0] == player) shots.insert(shot["f"].get<int>());
    ASSERT_FALSE(shots.empty()) << "he fires";
    std::vector<Json> killed;
    for (const Json& death : run.Messages("kMsgID_HumanKilled"))
        if (death["p"][0] == radio) killed.push_back(death);
    ASSERT_EQ(killed.size(), 1u) << "the radio operator dies";
    EXPECT_EQ(shots.count(killed[0]["f"].get<int>()), 1u) << "by the player's shot, frame " << killed[0]["f"];
    const std::string said = "Mission failed: Keep the radio operator alive\n";
    EXPECT_NE(run.Program().StandardError().find(said), std::string::npos) << run.Program().StandardError();
    const std::string log = run.Program().Log();
    EXPECT_NE(log.find(said), std::string::npos);
    EXPECT_LT(log.find("Script Trace: Fail Objective 2\n"), log.find(said));
    EXPECT_EQ(log.find("Mission complete"), std::string::npos);
    EXPECT_EQ(EndResult(run), 2);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlayM01Outcome, testing::Values("1", "2", "3", "4", "5"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string("Seed") + info.param; });

}  // namespace
