// The computer's forces of the first sample mission in play: the AI of every unit is made with
// the forces (the gate team takes its plan again from the script, the truck has its AI), and no
// AI is missing or failed on the way; the militia's reserve platoon, under platoon respawn, comes
// into its respawn zone south of the pumphouse two soldiers a fire team, each with his AI
// reset, alive and shown from then on, and sets off from there as its orders send it; killed
// there in play, it comes back again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <map>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using namespace tavrin::test::m01;
using tavrin::test::Json;
using tavrin::test::PlayRun;

TEST(PlayAI, TheForcesComeWithTheirAIAndTheGateTakesItsPlan) {
    PlayRun run("ai-forces");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kMission, 180), 0) << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    const std::string log = run.Program().Log();
    // The plan response finds the gate team's AI.
    EXPECT_NE(log.find("Script Trace: Assigning trigger plan 11 to team 6\n"), std::string::npos) << log.substr(0, 4000);
    for (const char* failure : {"Cannot create", "Could not create", "No AI for"})
        EXPECT_EQ(log.find(failure), std::string::npos) << failure;
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
    // A vehicle whose AI could not be made is not made either.
    EXPECT_FALSE(run.Object("Pump Truck").empty());
    EXPECT_FALSE(run.Object(kSentry).empty());
}

bool InRespawnZone(const Json& line) {
    const float x = line["pos"][0].get<float>(), y = line["pos"][1].get<float>();
    return x >= 12.0f && x <= 15.0f && y >= -14.0f && y <= -10.0f;
}

TEST(PlayAI, TheReserveComesIntoItsRespawnZoneWithItsAIReset) {
    PlayRun run("ai-reserve");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kMission, 600), 0) << run.Program().StandardError();
    const std::vector<Json> respawns = run.Messages("kMsgID_RespawnHuman");
    // Both fire teams of the reserve, two soldiers each, once: the respawned soldiers live on,
    // so their teams are not down at the next checks.
    ASSERT_EQ(respawns.size(), 4u);
    EXPECT_LE(respawns[0]["f"].get<int>(), 5 * 60) << "within the first check";
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint32_t id = respawns[i]["p"][0].get<std::uint32_t>();
        const int frame = respawns[i]["f"].get<int>();
        bool seen = false;
        for (const Json& line : run.Lines()) {
            if (!line.contains("obj") || !line.contains("id") || !line.contains("pos")) continue;
            if (line["id"].get<std::uint32_t>() != id || line["f"].get<int>() <= frame) continue;
            // Where he comes back; then he walks off on the reserve's orders.
            if (!seen) {
                EXPECT_TRUE(InRespawnZone(line)) << line.dump();
            }
            EXPECT_FALSE(line["dead"].get<bool>()) << line.dump();
            EXPECT_TRUE(line["shown"].get<bool>()) << line.dump();
            seen = true;
        }
        EXPECT_TRUE(seen) << "soldier " << id << " after his respawn";
    }
    const std::string log = run.Program().Log();
    EXPECT_NE(log.find("Respawning 2 members of team\n"), std::string::npos) << log.substr(0, 4000);
    EXPECT_EQ(log.find("No AI for SimHuman"), std::string::npos);
    EXPECT_EQ(log.find("No SimHuman passed in"), std::string::npos);
}

// sp_test_reserve_respawn: the reserve comes back at the first check (0 s), the script kills all
// four where they stand at 8 s, and soldiers killed in play are down once their deaths have
// played out: the check at 15 s brings both fire teams back.
TEST(PlayAI, TheReserveKilledInPlayComesBackAtTheNextCheck) {
    PlayRun run("ai-reserve-again");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play("sp_test_reserve_respawn", 25 * 60), 0) << run.Program().StandardError();
    std::map<std::uint32_t, std::vector<int>> respawns;
    for (const Json& line : run.Messages("kMsgID_RespawnHuman"))
        respawns[line["p"][0].get<std::uint32_t>()].push_back(line["f"].get<int>());
    ASSERT_EQ(respawns.size(), 4u) << "the reserve's four soldiers";
    for (const auto& [id, frames] : respawns) {
        ASSERT_EQ(frames.size(), 2u) << "soldier " << id;
        EXPECT_LE(frames[0], 5 * 60);
        // Back at the first check after his death (8 s) has played out.
        EXPECT_GT(frames[1], 10 * 60) << "soldier " << id;
        EXPECT_LE(frames[1], 16 * 60) << "soldier " << id;
        bool deadBetween = false, aliveAfter = false;
        for (const Json& line : run.Lines()) {
            if (!line.contains("obj") || !line.contains("dead") || line["id"].get<std::uint32_t>() != id) continue;
            const int f = line["f"].get<int>();
            if (f > 9 * 60 && f < frames[1]) deadBetween = deadBetween || line["dead"].get<bool>();
            if (f > frames[1]) aliveAfter = !line["dead"].get<bool>();
        }
        EXPECT_TRUE(deadBetween) << "soldier " << id << " is killed in play, not taken off the map";
        EXPECT_TRUE(aliveAfter) << "soldier " << id;
    }
    EXPECT_EQ(run.Program().Log().find("Failed to respawn"), std::string::npos);
}

}  // namespace
