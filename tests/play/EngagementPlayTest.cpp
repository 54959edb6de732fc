// The gate team's engagement on m01's map standing down, heard through the debugging tool.
// Down: the player's soldier is moved far off the yard as m01 loads, the gate team finds his
// two squad mates where they wait west of the gate, fights them in the open and shoots both
// down; with nobody left to fight, the engagement declares itself over 20 s after the last one
// fell, and the team takes up its plan again. Out of sight: in the gate-walk copy with the player
// alone he fires from north of the pumphouse and is then moved 400 m off; the soldiers keep a
// contact they saw for 30 s, and 30 s after that last report the engagement forgets him and
// stands down. Every test but the first runs under seeds 1 to 5.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

using namespace tavrin::test::m01;

constexpr const char* kEngagementOver = "i declare this engagement over";
// The gate walk with the player alone, without his squad mates (in the hut the gate team may
// still see them through its openings, or hear them fire): the only soldier of his side the
// team can meet.
constexpr const char* kGateAloneMission = "sp_test_gate_alone";
// The seen insertion whose gate team walks its round west, toward the squad's insertion.
constexpr const char* kGateWestMission = "sp_test_gate_west";
// The engagement's wait, once its fire team has no enemy left, before it stands down.
constexpr float kNoEnemiesCooldown = 20.0f;
// A soldier's memory of a contact he saw, which keeps reporting it to his fire team, and the
// engagement's wait after the last report while the team still knows enemies.
constexpr float kContactMemory = 30.0f;
constexpr float kNoContactCooldown = 30.0f;

struct Heard {
    std::vector<std::string> texts;
    std::vector<float> times;
    std::vector<std::int32_t> owners;

    // The index of the first text holding the part from `from` on; -1 when none.
    long Find(const std::string& part, std::size_t from = 0) const {
        for (std::size_t i = from; i < texts.size(); ++i)
            if (texts[i].find(part) != std::string::npos) return static_cast<long>(i);
        return -1;
    }
    std::size_t Count(const std::string& part) const {
        std::size_t count = 0;
        for (const std::string& text : texts) count += text.find(part) != std::string::npos;
        return count;
    }
    std::string All() const {
        std::string all;
        for (std::size_t i = 0; i < texts.size(); ++i) all += std::to_string(times[i]) + " " + texts[i] + "\n";
        return all;
    }
};

// A run: the mission, its pad script (none when empty) and seed, the frames played, the
// console's lines as it loads and, at a game time (none below 0), one console line more.
struct Plan {
    const char* mission;
    const char* script;
    const char* seed;
    const char* frames;
    std::vector<std::string> loadLines;
    float lineAt = -1.0f;
    std::string line;
};

// Plays the plan with the tool listening, until the engagement has stood down and a second
// more has been heard, or the program ends: every text heard, and the game time the later
// console line ran at (-1 when it did not).
Heard PlayListening(tavrin::test::PlayRun& run, const Plan& plan, float& lineRanAt) {
    tavrin::test::ProgramRun& program = run.Program();
    program.UseSourceDataWithLoadLines(plan.loadLines);
    std::vector<std::string> args = {"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--trace",
                                     run.TracePath().string(), "--frames", plan.frames, "--seed", plan.seed};
    if (*plan.script) {
        args.push_back("--input-script");
        args.push_back((std::filesystem::path(tavrin::test::SourceDir()) / "data" / "input" / plan.script).string());
    }
    args.push_back("-mission");
    args.push_back(plan.mission);
    const pid_t pid = program.Start(args);
    Heard heard;
    lineRanAt = -1.0f;
    bool ended = false;
    if (const auto tool = tavrin::test::ConnectedTool(program)) {
        tavrin::test::DebugLinkReader reader(*tool);
        float overAt = -1.0f;
        std::size_t searched = 0;
        const auto start = std::chrono::steady_clock::now();
        while (!ended && std::chrono::steady_clock::now() - start < std::chrono::seconds(200)) {
            if (plan.lineAt >= 0.0f && lineRanAt < 0.0f && reader.Time() >= plan.lineAt)
                lineRanAt = reader.Run(plan.line);
            const std::size_t before = reader.Texts().size();
            reader.Read(100);
            for (; overAt < 0.0f && searched < reader.Texts().size(); ++searched)
                if (reader.Texts()[searched].find(kEngagementOver) != std::string::npos)
                    overAt = reader.TextTimes()[searched];
            if (overAt >= 0.0f && reader.Time() > overAt + 1.0f) break;
            int status = 0;
            if (reader.Texts().size() == before && waitpid(pid, &status, WNOHANG) == pid) ended = true;
        }
        heard.texts = reader.Texts();
        heard.times = reader.TextTimes();
        heard.owners = reader.TextOwners();
    }
    if (!ended) {
        kill(pid, SIGINT);
        tavrin::test::ProgramRun::Wait(pid, 120);
    }
    run.ReadTrace();
    return heard;
}

// Seed 3, on m01's copy without the pump guard (which otherwise shoots the mates down before
// the gate team sees them): the gate team, walking its plan with the sentry leading, sees the
// mates and shoots them down within the frames played.
TEST(PlayEngagement, TheGateTeamStandsDownOnceThePlayersSideIsDown) {
    tavrin::test::PlayRun run("engagement");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    float unused = 0.0f;
    const Heard heard = PlayListening(run, {kNoPumpGuardMission, "", "3", "3000", {"teleport -40 -40 0"}, -1.0f, ""}, unused);
    const long begun = heard.Find("Sentry says, Gate beginning engagement");
    ASSERT_GE(begun, 0) << heard.All();
    const long fight = heard.Find("Gate beginning open fight", static_cast<std::size_t>(begun));
    ASSERT_GE(fight, 0) << heard.All();
    const std::int32_t gate = heard.owners[static_cast<std::size_t>(fight)];

    // Premise: both mates fell and left the gate team's records (it may have seen only one of
    // them).
    // The line names the fallen mate.
    float lastFell = -1.0f;
    for (const char* mate : kSquadMates) {
        const std::string fell = std::string("Gate: ") + mate + " is no longer a threat";
        for (std::size_t i = 0; i < heard.texts.size(); ++i)
            if (heard.texts[i].find(fell) != std::string::npos) lastFell = std::max(lastFell, heard.times[i]);
    }
    ASSERT_GE(lastFell, 0.0f) << heard.All();
    for (const char* mate : kSquadMates) {
        const std::vector<tavrin::test::Json> lines = run.Object(mate);
        ASSERT_FALSE(lines.empty()) << mate;
        EXPECT_GE(lines.back()["health"].get<int>(), 2) << mate << " down: " << lines.back().dump();
    }

    // The stand-down, once, by the gate team's engagement, when the cool-down after the last
    // report of an enemy has run out: that report came a frame or so before the fall was
    // noticed, and the team's behaviors run a few times a second.
    // (m01's reserve, come into the yard, fights the mates too and stands down with its own line.)
    long over = -1;
    std::size_t gateOvers = 0;
    for (std::size_t i = 0; i < heard.texts.size(); ++i) {
        if (heard.texts[i].find(kEngagementOver) == std::string::npos || heard.owners[i] != gate) continue;
        if (over < 0) over = static_cast<long>(i);
        ++gateOvers;
    }
    ASSERT_GE(over, 0) << heard.All();
    EXPECT_EQ(gateOvers, 1u) << heard.All();
    const float overAt = heard.times[static_cast<std::size_t>(over)];
    EXPECT_GE(overAt - lastFell, kNoEnemiesCooldown - 0.1f) << heard.All();
    EXPECT_LT(overAt - lastFell, kNoEnemiesCooldown + 1.0f) << heard.All();
    // No further fight lines of the team after it: its members stand and its plan goes on.
    for (std::size_t i = static_cast<std::size_t>(over) + 1; i < heard.texts.size(); ++i)
        EXPECT_EQ(heard.texts[i].find("get under some cover"), std::string::npos) << heard.texts[i];
    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
}

// The player, alone on his side, moved north of the pumphouse (12, 25) as the mission loads,
// fires the pad script's ten rounds east; the gate team hears them, fights and sees him, and
// opens fire about 3 s in; at 4 s, before its rounds find him, the console moves him 400 m
// off, where nobody sees him again.
class PlayEngagementBySeed : public ::testing::TestWithParam<const char*> {};

TEST_P(PlayEngagementBySeed, TheGateTeamStandsDownOnceThePlayerIsOutOfSight) {
    tavrin::test::PlayRun run(std::string("engagement-unseen-") + GetParam());
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    float movedAt = -1.0f;
    const Heard heard = PlayListening(run,
                                      {kGateAloneMission, "gate_walk_shots.txt", GetParam(), "4500", {"teleport 12 25 0"}, 4.0f,
                                       "teleport -300 -300 0"},
                                      movedAt);
    ASSERT_GE(movedAt, 4.0f) << heard.All();
    const long begun = heard.Find("Gate beginning engagement");
    ASSERT_GE(begun, 0) << heard.All();
    ASSERT_GE(heard.Find("Gate beginning open fight", static_cast<std::size_t>(begun)), 0) << heard.All();
    // Premise: the team's only enemy was the player, and nobody fell.
    EXPECT_EQ(heard.Count("Gate: adding new enemy"), 1u) << heard.All();
    EXPECT_EQ(heard.Count("is no longer a threat"), 0u) << heard.All();
    const std::vector<tavrin::test::Json> player = run.Object(kPlayer);
    ASSERT_FALSE(player.empty());
    EXPECT_EQ(player.back()["health"].get<int>(), 0) << player.back().dump();

    // Still fighting once his contact could have aged out of the engagement alone; over when the
    // soldiers' memory of him and then the cool-down have run out (last seen just before the move).
    const long over = heard.Find(kEngagementOver);
    ASSERT_GE(over, 0) << heard.All();
    EXPECT_EQ(heard.Count(kEngagementOver), 1u) << heard.All();
    const float overAt = heard.times[static_cast<std::size_t>(over)];
    EXPECT_GT(overAt - movedAt, kContactMemory + kNoContactCooldown - 1.0f) << heard.All();
    EXPECT_LT(overAt - movedAt, kContactMemory + kNoContactCooldown + 1.0f) << heard.All();
    // The contacts forgotten, nothing brings the team back into a fight.
    EXPECT_EQ(heard.Count("beginning engagement"), 1u) << heard.All();
    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
}

// The gate-walk copy with the player alone, under gate_walk_one_shot.txt: the gate team walks its
// round east of the hut; the player, moved to the yard's south-west corner (-12, -12) as the
// mission loads, fires one round at 7 s, more than 20 m from the team and out of its sight (his
// mates, left in the hut, may be seen through its openings first). A team on its path
// looks into what it hears: its leader says the disturbance must be investigated, and the team
// sets off for the place of the shot.
TEST_P(PlayEngagementBySeed, TheWalkingGateTeamInvestigatesAShotItHearsOutOfSight) {
    tavrin::test::PlayRun run(std::string("engagement-investigate-") + GetParam());
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    float unused = 0.0f;
    const Heard heard =
        PlayListening(run, {kGateAloneMission, "gate_walk_one_shot.txt", GetParam(), "1200", {"teleport -12 -12 0"}, -1.0f, ""}, unused);
    const long decided = heard.Find("Gate leader says 've must inwestigate zis disturbance.'");
    ASSERT_GE(decided, 0) << heard.All();
    const float decidedAt = heard.times[static_cast<std::size_t>(decided)];
    EXPECT_GT(decidedAt, 7.0f) << heard.All();
    EXPECT_LT(decidedAt, 9.0f) << heard.All();
    EXPECT_EQ(heard.Find("Gate leader says 'it is probably no thing.'"), -1) << heard.All();

    // Premise: the shot came from out of sight; the team had not seen the player by then.
    const long seen = heard.Find("Gate: adding new enemy");
    if (seen >= 0) {
        EXPECT_GT(heard.times[static_cast<std::size_t>(seen)], decidedAt) << heard.All();
    }
    // The team's move goes to where the shot was fired: its leader's walk, in that frame.
    const std::vector<tavrin::test::Json> player = run.Object(kPlayer);
    ASSERT_FALSE(player.empty());
    const float px = player.front()["pos"][0].get<float>(), py = player.front()["pos"][1].get<float>();
    const long walk = heard.Find(":  follow me to <", static_cast<std::size_t>(decided));
    ASSERT_GE(walk, 0) << heard.All();
    EXPECT_NEAR(heard.times[static_cast<std::size_t>(walk)], decidedAt, 0.05f) << heard.All();
    const std::string& text = heard.texts[static_cast<std::size_t>(walk)];
    float x = 0.0f, y = 0.0f;
    ASSERT_EQ(std::sscanf(text.c_str() + text.find('<') + 1, "%f, %f", &x, &y), 2) << text;
    EXPECT_LT(std::hypot(x - px, y - py), 1.0f) << text << " for the shot at " << px << ", " << py;
    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
}

// The pump guard, m01's second militia team (two riflemen inside the pumphouse), holds the
// pumphouse zone from its three stations facing the yard. On the seen insertion whose gate team
// walks its round west, toward the squad (on m01's round east it may meet the mates only after
// the pump guard has shot them down), under seeds 1 to 5, the player moved far off as the mission
// loads: the pump guard and the gate team, on its path, see his two squad mates west of the gate
// in the first seconds; both teams shoot the mates down and stand down 20 s later. The gate
// team's post and round lie west of the pumphouse, clear of the stations (the mission says why);
// soldiers who yield to each other back off on motions that have their frames.
TEST_P(PlayEngagementBySeed, M01sPumpGuardFightsFromItsStationsBesideTheGateTeamsOpenFight) {
    tavrin::test::PlayRun run(std::string("engagement-pump-guard-") + GetParam());
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    float unused = 0.0f;
    const Heard heard = PlayListening(run, {kGateWestMission, "", GetParam(), "3000", {"teleport -40 -40 0"}, -1.0f, ""}, unused);
    const std::string all = heard.All();

    // The pump guard's engagement finds the plan's defend zone behind it and fights from the
    // zone's stations: every member whose enemy a station's arc holds makes a station run (a
    // fast walk to it, then a cover area 3 m ahead along its facing), on the team's own id.
    const long guardBegun = heard.Find(" says, Pump Guard beginning engagement");
    ASSERT_GE(guardBegun, 0) << all;
    const long zoneFight = heard.Find("Pump Guard beginning defend zone", static_cast<std::size_t>(guardBegun));
    ASSERT_GE(zoneFight, 0) << all;
    EXPECT_EQ(heard.Count("Pump Guard beginning defend zone"), 1u) << all;
    EXPECT_EQ(heard.Count("Pump Guard beginning open fight"), 0u) << all;
    const std::int32_t pumpGuard = heard.owners[static_cast<std::size_t>(zoneFight)];
    struct Station {
        const char* at;
        const char* covers;  // the station plus 3 m along its facing (south-west, south, west)
    };
    const Station stations[] = {{"11.5 9.5 0", "9.37868 7.37868 0"}, {"13 9 0", "13 6 0"}, {"11 12 0", "8 12 0"}};
    for (const char* member : {"Guard", "Pumpman"}) {
        const std::string told = std::string("telling ") + member + " to man the station at ";
        const long run_at = heard.Find(told, static_cast<std::size_t>(zoneFight));
        ASSERT_GE(run_at, 0) << member << "\n" << all;
        EXPECT_EQ(heard.owners[static_cast<std::size_t>(run_at)], pumpGuard) << member;
        const std::string& line = heard.texts[static_cast<std::size_t>(run_at)];
        const Station* held = nullptr;
        for (const Station& station : stations)
            if (line == told + station.at) held = &station;
        ASSERT_NE(held, nullptr) << line;
        EXPECT_GE(heard.Find(std::string(member) + ": covering location " + held->covers, static_cast<std::size_t>(run_at)), 0)
            << member << " at his station\n" << all;
    }

    // The gate team beside it has no zone: it fights the squad in the open, every member told
    // to run for cover.
    const long gateBegun = heard.Find(" says, Gate beginning engagement");
    ASSERT_GE(gateBegun, 0) << all;
    const long openFight = heard.Find("Gate beginning open fight", static_cast<std::size_t>(gateBegun));
    ASSERT_GE(openFight, 0) << all;
    const std::int32_t gate = heard.owners[static_cast<std::size_t>(openFight)];
    EXPECT_NE(gate, pumpGuard);
    EXPECT_EQ(heard.Count("Gate beginning defend zone"), 0u) << all;
    const std::size_t fightFrom = static_cast<std::size_t>(openFight);
    EXPECT_TRUE(heard.Find("Gate: they're on us, get under some cover", fightFrom) >= 0 ||
                heard.Find("Gate: they haven't spotted us yet, let's get under cover and then open up", fightFrom) >= 0)
        << all;
    for (const char* member : {kSentry, "Radio"})
        EXPECT_GE(heard.Find(std::string("telling ") + member + " to run for cover", fightFrom), 0)
            << member << "\n" << all;

    // With the mates down, the pump guard's engagement stands down too.
    bool guardOver = false;
    for (std::size_t i = static_cast<std::size_t>(zoneFight); i < heard.texts.size(); ++i)
        guardOver = guardOver || (heard.owners[i] == pumpGuard && heard.texts[i].find(kEngagementOver) != std::string::npos);
    EXPECT_TRUE(guardOver) << all;
    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
    // Soldiers backing off and yielding to each other play the backward walks and runs, which
    // have their frames.
    const std::string log = run.Program().Log();
    const std::size_t empty = log.find("motion has no frames");
    EXPECT_EQ(empty, std::string::npos) << log.substr(empty == std::string::npos ? 0 : empty, 200);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlayEngagementBySeed, ::testing::Values("1", "2", "3", "4", "5"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string("Seed") + info.param; });

}  // namespace
