// A soldier spawned by a mission's script: m02's script, before the action, spawns a raider into
// the spotters' fire team at a corner of the raider post on the quarry floor, away from every
// soldier, and he stands there alive in the running game.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

TEST(PlaySpawning, TheScriptSpawnsARaiderAtACornerOfThePost) {
    PlayRun run("spawn-actor");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play("m02_quarry_road", 120), 0) << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    const std::string log = run.Program().Log();
    EXPECT_NE(log.find("Script Trace: Actor spawned from script\n"), std::string::npos) << log.substr(0, 4000);
    EXPECT_EQ(log.find("for response SpawnActor"), std::string::npos) << "no error line";

    const std::vector<Json> raider = run.Object("_Spawned Actor");
    ASSERT_FALSE(raider.empty());
    for (const Json& line : raider) {
        const float x = line["pos"][0].get<float>(), y = line["pos"][1].get<float>();
        EXPECT_TRUE(x == 40.0f || x == 44.0f) << line.dump();
        EXPECT_TRUE(y == 40.0f || y == 44.0f) << line.dump();
        EXPECT_FALSE(line["dead"].get<bool>()) << line.dump();
        EXPECT_TRUE(line["shown"].get<bool>()) << line.dump();
    }
    // He joins the spotters' fire team (the raiders' company 1, platoon 0, team 0) as its second
    // member, after the spotter: the member record's id, company, platoon, team and member index.
    const std::uint32_t id = run.ObjectID("_Spawned Actor");
    char record[41];
    std::snprintf(record, sizeof record, "%02x%02x%02x%02x01000000000000000000000001000000", id & 0xFF,
                  (id >> 8) & 0xFF, (id >> 16) & 0xFF, id >> 24);
    bool joined = false;
    for (const Json& msg : run.Messages("kMsgID_AddHumanToFireTeam")) {
        const Json& info = msg["p"][0];
        joined = joined || (info.contains("hex") && info["hex"].get<std::string>().rfind(record, 0) == 0);
    }
    EXPECT_TRUE(joined) << record;
}

}  // namespace
