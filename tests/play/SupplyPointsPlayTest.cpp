// The sample missions' supply crates in play: the player walks to one and holds the action
// button; ten seconds later the master refills his magazines and uses up the crate's one
// refill, after which the empty crate offers nothing more.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr int kFramesPerSecond = 60;

// The one crate of the mission, named so with one refill, taken once by the player.
void ExpectTheOneRefillTaken(PlayRun& run, const char* crate) {
    const std::vector<Json> created = run.Messages("kMsgID_CreateSupplyPoint");
    ASSERT_EQ(created.size(), 1u) << "the mission's one crate";
    EXPECT_EQ(created[0]["p"][0], crate);
    EXPECT_EQ(created[0]["p"][3], 1) << "one refill";

    // The request reaches the master, which starts the use on every system.
    const std::vector<Json> started = run.Messages("kMsgID_StartUsingSupplyPoint");
    ASSERT_EQ(started.size(), 1u) << "an empty crate is not offered again";
    EXPECT_EQ(started[0]["p"][1], 0) << "supply point 0";
    const int start = started[0]["f"].get<int>();

    // The reserve's respawns refill their own soldiers: the user's refills are counted.
    std::vector<Json> refilled;
    for (const Json& msg : run.Messages("kMsgID_ReplenishInventory"))
        if (msg["p"][0] == started[0]["p"][0]) refilled.push_back(msg);
    const std::vector<Json> used = run.Messages("kMsgID_SupplyPointUsed");
    ASSERT_EQ(refilled.size(), 1u);
    ASSERT_EQ(used.size(), 1u);
    EXPECT_NEAR(used[0]["f"].get<int>() - start, 10 * kFramesPerSecond, 2) << "ten seconds of holding the button";
    EXPECT_EQ(used[0]["p"][0], 0);
    EXPECT_EQ(refilled[0]["p"][0], started[0]["p"][0]) << "the soldier who used it";
    EXPECT_EQ(run.Program().Log().find("supply point, point index"), std::string::npos);
}

TEST(PlaySupplyPoints, HoldingTheActionAtTheCrateRefillsAndEmptiesIt) {
    PlayRun run("supply");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // The sample mission's copy whose squad starts clear of the player's walk to the crate.
    ASSERT_EQ(run.PlayWithLoadLines(tavrin::test::m01::kClearStartMission, 1200, "m01_supply.txt",
                                    {"toggleAI", tavrin::test::m01::kPlaceAtScriptStart}), 0) << run.Program().StandardError();
    ExpectTheOneRefillTaken(run, "Yard Cache");
}

TEST(PlaySupplyPoints, MillCrossingsPlayerRefillsAtTheFordCache) {
    PlayRun run("supply-mill");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // Put, at load, where the pad script was written from (the insertion zone's draw starts
    // him elsewhere in it).
    ASSERT_EQ(run.PlayWithLoadLines("sp_mission_mill_crossing", 1000, "mill_crossing_supply.txt", {"teleport -6.7 -11.4"}), 0)
        << run.Program().StandardError();
    ExpectTheOneRefillTaken(run, "Ford Cache");
    // The player is the one who fired and took it.
    const std::vector<Json> started = run.Messages("kMsgID_StartUsingSupplyPoint");
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started[0]["p"][0].get<std::uint32_t>(), run.ObjectID("_Ora Vane"));
}

}  // namespace
