// m01's fire teams in the running game: the shot that kills the sentry puts the gate team in
// combat in that very frame (its combat call and its man-down call), and the radio operator,
// his team mate, goes to alert level 3 with it; every team's formation spots stand around its
// leader, and after the kill the gate team fights under a new one.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using namespace tavrin::test::m01;
using tavrin::test::Json;
using tavrin::test::PlayRun;

// The player is put 7 m from the sentry on the line the pad script's turn looks along (from its
// start, 10 m off, the rifle's spread may miss his head with the first round, which the gate team
// then hears before any hit), and clear of the squad mates' insertion ground: the script's first
// round finds the sentry and is the gate team's first news of the squad.
constexpr const char* kPlaceNearTheSentry = "teleport 5.924 6.5245";

// The frame of the player's first hit on the sentry (after the mission's set-up), the one
// that drops him (the rounds of the burst after it may hit his body as it falls); -1 none.
int SentryHitFrame(const PlayRun& run, std::uint32_t sentry) {
    for (const Json& line : run.Messages("kMsgID_HumanDamaged"))
        if (line["p"][0] == sentry && line["f"].get<int>() > 10) return line["f"].get<int>();
    return -1;
}

class PlayFireTeam : public ::testing::TestWithParam<const char*> {};

TEST_P(PlayFireTeam, TheKillingShotPutsTheGateTeamInCombatAtOnce) {
    PlayRun run(std::string("fireteam-kill-") + GetParam());
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // Under every seed nobody of the gate team has seen or heard the squad before the shot.
    ASSERT_EQ(run.PlayWithLoadLines(kMission, 400, "m01_kill.txt", {kPlaceNearTheSentry}, {"--seed", GetParam()}), 0) << run.Program().StandardError();
    const std::uint32_t sentry = run.ObjectID(kSentry);
    const int hitAt = SentryHitFrame(run, sentry);
    ASSERT_GT(hitAt, 0) << "the sentry is hit";
    std::vector<int> combatCalls;
    bool manDown = false;
    for (const Json& line : run.Messages("kMsgID_PlayVoiceClip")) {
        const Json& p = line["p"];
        ASSERT_EQ(p.size(), 4u) << line.dump();
        // The gate team's own soldiers (a respawned militiaman, after the team has fought to
        // its end, calls combat again for his new team).
        const bool gateMember = p[1] == sentry || p[1] == run.ObjectID("Radio");
        if (p[0] == false && p[2] == 17 && gateMember) combatCalls.push_back(line["f"].get<int>());
        if (p[0] == false && p[2] == 22 && line["f"].get<int>() == hitAt) manDown = true;
    }
    EXPECT_EQ(combatCalls, std::vector<int>{hitAt}) << "the gate team's call that combat begins, once, in the frame of the hit";
    EXPECT_TRUE(manDown) << "and its call that a man is down";
    EXPECT_NE(run.Program().Log().find("Radio: alert level 2 -> 3"), std::string::npos);
}

// Formation 2's slots 1-5 from the leader, in his frame (x ahead, y to his left).
constexpr float kWedge[5][2] = {
    {-2.1213f, 2.1213f}, {-1.06065f, -1.06065f}, {-4.2426f, 4.2426f}, {-3.18195f, -3.18195f}, {-6.3639f, 6.3639f}};

TEST_P(PlayFireTeam, EveryTeamFormsAroundItsLeaderAndTheGateTeamHasANewOneInCombat) {
    PlayRun run(std::string("fireteam-spots-") + GetParam());
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // As in the test above: the player put near the sentry, so that the first round finds him.
    ASSERT_EQ(run.PlayWithLoadLines(kMission, 400, "m01_kill.txt", {kPlaceNearTheSentry}, {"--seed", GetParam()}), 0)
        << run.Program().StandardError();
    const std::uint32_t sentry = run.ObjectID(kSentry);
    const int hitAt = SentryHitFrame(run, sentry);
    ASSERT_GT(hitAt, 0) << "the sentry is hit";
    // Where each soldier stood, by frame and id.
    std::map<std::pair<int, std::uint32_t>, Json> soldiers;
    for (const Json& line : run.Lines())
        if (line.contains("obj") && line["obj"] == "human") soldiers[{line["f"].get<int>(), line["id"].get<std::uint32_t>()}] = line;
    int teamsSeen = 0;
    Json gateAfter, gatePlatoonAfter;
    Json platoon;
    for (const Json& line : run.Lines()) {
        if (!line.contains("obj")) continue;
        if (line["obj"] == "platoon") platoon = line;
        if (line["obj"] != "fireteam" || line["leader"].get<int>() < 0) continue;
        const int frame = line["f"].get<int>();
        const auto leader = soldiers.find({frame, line["leader"].get<std::uint32_t>()});
        ASSERT_NE(leader, soldiers.end()) << line.dump();
        const Json& spots = line["spots"];
        for (int axis = 0; axis < 2; ++axis)
            EXPECT_NEAR(spots[0][axis].get<float>(), leader->second["pos"][axis].get<float>(), 0.05f) << line.dump();
        // The gate team of two walks its path in file (formation 1); the others keep the wedge.
        if (line["label"] == "Gate" && line["members"] == 2) {
            EXPECT_EQ(line["formation"], 1) << line.dump();
        } else {
            ASSERT_EQ(line["formation"], 2) << line.dump();
        }
        if (line["formation"] != 2) {
            ++teamsSeen;
            if (line["label"] == "Gate" && frame > hitAt && gateAfter.is_null()) {
                gateAfter = line;
                gatePlatoonAfter = platoon;
            }
            continue;
        }
        const float heading = std::atan2(line["facing"][1].get<float>(), line["facing"][0].get<float>());
        const float c = std::cos(heading), s = std::sin(heading);
        for (int k = 0; k < 5; ++k) {
            const float dx = spots[k + 1][0].get<float>() - spots[0][0].get<float>();
            const float dy = spots[k + 1][1].get<float>() - spots[0][1].get<float>();
            // Back into the leader's frame.
            EXPECT_NEAR(c * dx + s * dy, kWedge[k][0], 1e-3f) << "slot " << k + 1 << " " << line.dump();
            EXPECT_NEAR(-s * dx + c * dy, kWedge[k][1], 1e-3f) << "slot " << k + 1 << " " << line.dump();
        }
        ++teamsSeen;
        if (line["label"] == "Gate" && frame > hitAt && gateAfter.is_null()) {
            gateAfter = line;
            gatePlatoonAfter = platoon;
        }
    }
    EXPECT_GE(teamsSeen, 4 * 6) << "the player's, the gate's and two more teams, every second";
    ASSERT_FALSE(gateAfter.is_null());
    EXPECT_EQ(gateAfter["alert"], 3) << "the gate team after the kill";
    EXPECT_NE(gateAfter["leader"].get<std::uint32_t>(), sentry) << "the dead sentry leads no more";
    EXPECT_EQ(gatePlatoonAfter["dangers"].size(), 0u) << "one death alone marks no danger area";
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlayFireTeam, ::testing::Values("1", "2", "3", "4", "5"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string("Seed") + info.param; });

}  // namespace
