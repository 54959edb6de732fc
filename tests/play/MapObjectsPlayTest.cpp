// The sample map's movable objects in the first sample mission: each class is made from the
// map as it loads (the searchlight logs its lamp's base angle); m01_glass.txt shoots the
// window pane on the hut's north wall, which shatters and leaves the scene, then the
// breakable crate on the stack west of the hut, which breaks into five pieces of debris
// thrown as projectiles; m01_target.txt shoots the range target north of the hut down twice,
// the mission's script raising it at the start and three seconds after each fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using namespace tavrin::test::m01;
using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr int kSimDynamic = 41;
constexpr int kSimGlass = 47;
constexpr int kSimTarget = 50;
constexpr int kSimSpotlight = 55;
constexpr int kSimProjectile = 30;

// The ids the run made of each class, in order.
std::map<int, std::vector<std::uint32_t>> MadeByClass(const PlayRun& run) {
    std::map<int, std::vector<std::uint32_t>> made;
    for (const Json& line : run.Messages("kMsgID_CreateGameObject"))
        made[line["p"][0].get<int>()].push_back(line["p"][1].get<std::uint32_t>());
    return made;
}

TEST(PlayMapObjects, TheShotPaneShattersAndTheShotCrateBreaksIntoDebris) {
    PlayRun run("map-objects");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.PlayWithLoadLines(kMission, 420, "m01_glass.txt", {"toggleAI", tavrin::test::m01::kPlaceAtScriptStart}), 0) << run.Program().StandardError();
    const auto made = MadeByClass(run);
    // Two barrels and the crate; the pane; the target.
    ASSERT_EQ(made.count(kSimDynamic), 1u);
    EXPECT_EQ(made.at(kSimDynamic).size(), 3u);
    ASSERT_EQ(made.count(kSimGlass), 1u);
    ASSERT_EQ(made.at(kSimGlass).size(), 1u);
    ASSERT_EQ(made.count(kSimTarget), 1u);
    EXPECT_EQ(made.at(kSimTarget).size(), 1u);
    ASSERT_EQ(made.count(kSimSpotlight), 1u);
    EXPECT_EQ(made.at(kSimSpotlight).size(), 1u);
    const std::uint32_t pane = made.at(kSimGlass)[0];

    const std::vector<Json> damaged = run.Messages("kMsgID_ControllerDamaged");
    ASSERT_EQ(damaged.size(), 2u) << "one for each shot";
    EXPECT_EQ(damaged[0]["p"][0].get<std::uint32_t>(), pane);
    EXPECT_EQ(damaged[0]["p"][2].get<int>(), 3) << "a gunshot that destroys";
    const std::uint32_t crate = damaged[1]["p"][0].get<std::uint32_t>();
    const std::vector<std::uint32_t>& dynamic = made.at(kSimDynamic);
    EXPECT_NE(std::find(dynamic.begin(), dynamic.end(), crate), dynamic.end()) << "the crate";
    EXPECT_EQ(damaged[1]["p"][2].get<int>(), 3);

    const std::vector<Json> removed = run.Messages("kMsgID_GameObjectRemoveFromScene");
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0]["p"][0].get<std::uint32_t>(), pane);
    EXPECT_GT(removed[0]["f"].get<int>(), damaged[0]["f"].get<int>()) << "on the pane's next run";
    EXPECT_EQ(removed[1]["p"][0].get<std::uint32_t>(), crate);

    const std::vector<Json> debris = run.Messages("kMsgID_SpawnDebrisProjectile");
    ASSERT_EQ(debris.size(), 5u);
    EXPECT_EQ(debris[0]["p"][0], "crate_splinter.prj");
    EXPECT_EQ(debris[1]["p"][0], "crate_board.prj");
    ASSERT_EQ(made.count(kSimProjectile), 1u);
    EXPECT_EQ(made.at(kSimProjectile).size(), 5u) << "each piece flies as a projectile";
    const std::string log = run.Program().Log();
    EXPECT_EQ(log.find("did not become a game object"), std::string::npos);
    EXPECT_NE(log.find("Spotlight searchlight base vertical angle 0"), std::string::npos);
    EXPECT_EQ(log.find("Spotlight vertical angle is out-of-range"), std::string::npos);
}

TEST(PlayMapObjects, TheRangeTargetGoesDownWhenShotAndTheScriptRaisesItAgain) {
    PlayRun run("map-target");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.PlayWithLoadLines(kMission, 560, "m01_target.txt", {"toggleAI", tavrin::test::m01::kPlaceAtScriptStart}), 0) << run.Program().StandardError();
    const auto made = MadeByClass(run);
    ASSERT_EQ(made.count(kSimTarget), 1u);
    const std::uint32_t target = made.at(kSimTarget)[0];

    const std::vector<Json> raised = run.Messages("kMsgID_ResetSimTarget");
    const std::vector<Json> damaged = run.Messages("kMsgID_ControllerDamaged");
    ASSERT_EQ(raised.size(), 2u) << "at the start, and three seconds after the first fall";
    ASSERT_EQ(damaged.size(), 2u) << "one for each shot";
    for (const Json& line : raised) EXPECT_EQ(line["p"][0].get<std::uint32_t>(), target);
    for (const Json& line : damaged) {
        EXPECT_EQ(line["p"][0].get<std::uint32_t>(), target);
        EXPECT_EQ(line["p"][2].get<int>(), 3) << "a gunshot that knocks it down";
    }
    // Raised, down, raised again three seconds (180 frames) later, down again.
    EXPECT_LT(raised[0]["f"].get<int>(), damaged[0]["f"].get<int>());
    EXPECT_GE(raised[1]["f"].get<int>() - damaged[0]["f"].get<int>(), 180);
    EXPECT_LT(raised[1]["f"].get<int>(), damaged[1]["f"].get<int>());
    EXPECT_EQ(run.Messages("kMsgID_GameObjectRemoveFromScene").size(), 0u) << "a target is never destroyed";

    // The script's MapObjectDestroyed block on the target's name, once for each fall.
    const std::string log = run.Program().Log();
    const std::string line = "Script Debug Output: target down";
    const std::size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find(line, first + 1), std::string::npos);
}

}  // namespace
