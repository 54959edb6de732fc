// Scripts that ask the world and change a unit's state, in play: the test mission on m01's map
// kills the militia's two soldiers five seconds apart (KillActor) and completes once its platoon
// has no member left in play (GetCurrentPlatoonSize), the end following four seconds later; m01's
// first update writes the queries' answers (a range, a zone's size, a perception, spotlights) as
// joined texts, and a knocked-down range target counts as destroyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

using tavrin::test::kPhasePostAction;
constexpr int kFramesPerSecond = 60;

TEST(PlayQueries, TheTestPlatoonDiesAndTheMissionEndsFourSecondsLater) {
    PlayRun run("platoon-down");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // The script kills the platoon; the player's squad must not shoot it first.
    ASSERT_EQ(run.PlayWithLoadLines("sp_test_platoon_down", 960, "", {"toggleAI"}), 0) << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());

    // The sentry at 5 s, the radio operator at 10 s: the two of them, five seconds apart.
    const std::vector<Json> deaths = run.Messages("kMsgID_HumanKilled");
    ASSERT_EQ(deaths.size(), 2u);
    EXPECT_EQ(deaths[0]["p"][0].get<std::uint32_t>(), run.ObjectID("Sentry"));
    EXPECT_EQ(deaths[1]["p"][0].get<std::uint32_t>(), run.ObjectID("Radio"));
    const int first = deaths[0]["f"].get<int>(), second = deaths[1]["f"].get<int>();
    EXPECT_NEAR(first, 5 * kFramesPerSecond, 2);
    EXPECT_EQ(second - first, 5 * kFramesPerSecond);

    // Complete after the second death only, once; the game ends for all four seconds later and
    // moves to the Post-Action phase.
    const std::string log = run.Program().Log();
    const std::size_t complete = log.find("Script Trace: Mission complete!\n");
    ASSERT_NE(complete, std::string::npos) << log.substr(0, 4000);
    EXPECT_EQ(log.find("Script Trace: Mission complete!\n", complete + 1), std::string::npos);
    // The end is said once, on the terminal too.
    EXPECT_NE(run.Program().StandardError().find("\nMission complete\n"), std::string::npos);
    EXPECT_EQ(log.find("\nMission complete\n"), log.rfind("\nMission complete\n"));
    EXPECT_EQ(log.find("not found for"), std::string::npos) << "no error line";
    const long end = run.FindMessage("kMsgID_EndGameAll");
    ASSERT_GE(end, 0);
    const Json& endAll = run.Lines()[static_cast<std::size_t>(end)];
    EXPECT_EQ(endAll["p"][0], 1) << "mission complete";
    EXPECT_NEAR(endAll["f"].get<int>() - second, 4 * kFramesPerSecond, 2);
    EXPECT_TRUE(run.ReachesPhaseAfter(static_cast<std::size_t>(end), kPhasePostAction));
}

// The range from the player to the soldier nearest the pumphouse, the pumphouse zone's size (its
// corners (10, 8) and (16, 14) are 8.49 apart) and whether his company has seen the radio operator
// yet (not at the start), joined into one debug line; the spotlights' line; and what his company
// has seen three seconds in (nothing: the night hides the watch).
TEST(PlayQueries, M01WritesTheAnswersOfItsQueries) {
    PlayRun run("queries");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(tavrin::test::m01::kMission, 240), 0) << run.Program().StandardError();
    const std::string log = run.Program().Log();
    const std::string prefix = "Script Debug Output: range=";
    const std::size_t at = log.find(prefix);
    ASSERT_NE(at, std::string::npos) << log.substr(0, 4000);
    const std::string line = log.substr(at, log.find('\n', at) - at);
    const float range = std::stof(line.substr(prefix.size()));
    EXPECT_GT(range, 1.0f) << line;
    EXPECT_LT(range, 30.0f) << line;
    EXPECT_NE(line.find(" radius=8.49 radio seen=0"), std::string::npos) << line;
    // The searchlight sweeps with no one in its beam; the truck is no spotlight at all.
    EXPECT_NE(log.find("Script Debug Output: light target=-1 truck=0\n"), std::string::npos);
    EXPECT_NE(log.find("Scripting query SpotlightGetTarget refers to incompatible object Pump Truck\n"), std::string::npos);
    // Three seconds in, the night still hides the watch from his squad: neither the sentry nor
    // the gate team is seen.
    EXPECT_NE(log.find("Script Debug Output: seen: sentry=0 gate=0\n"), std::string::npos) << log.substr(0, 4000);
}

// m01_target.txt shoots the range target down twice: each time the script finds it destroyed
// (knocked down) as its fall fires the trigger.
TEST(PlayQueries, AKnockedDownTargetCountsAsDestroyed) {
    PlayRun run("target-destroyed");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.PlayWithLoadLines(tavrin::test::m01::kMission, 560, "m01_target.txt",
                                    {"toggleAI", tavrin::test::m01::kPlaceAtScriptStart}), 0) << run.Program().StandardError();
    const std::string log = run.Program().Log();
    const std::string line = "Script Debug Output: target down\nScript Debug Output: target destroyed=1\n";
    const std::size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log.substr(0, 4000);
    EXPECT_NE(log.find(line, first + line.size()), std::string::npos) << "the second fall too";
    EXPECT_EQ(log.find("target destroyed=0"), std::string::npos);
}

}  // namespace
