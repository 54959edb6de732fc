// The fire teams' fights on m01's map, heard through the debugging tool: the yard's gate team
// meets the player's squad within seconds, begins its engagement and fights it in the open,
// every member running for cover, and drops a squad soldier it has shot down from its enemies;
// in the gate walk, where it hears the player's shots from the hut (he alone of his side, at one
// spot), its open fight lasts and bounds: its members probe toward him one at a time, each
// covered by the next;
// in the pump guard's copy of m01 a second team defends the pumphouse zone: its engagement
// fights from the zone's stations.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"
#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

using namespace tavrin::test::m01;
using Record = tavrin::test::DruvoCapture;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kTextRecord = 5;
constexpr std::uint32_t kStackChange = 1;
constexpr std::int32_t kPushFront = 1;
constexpr std::int32_t kOpenFightType = 38;
constexpr std::int32_t kEngagementType = 28;
constexpr std::int32_t kRunForCoverType = 5;
constexpr std::int32_t kLocationType = 1;
constexpr std::int32_t kCoverAreaType = 7;
constexpr std::int32_t kDefendZoneType = 36;

struct Heard {
    std::vector<std::string> texts;
    std::vector<Bytes> stacks;

    std::size_t Count(const std::string& part) const {
        std::size_t n = 0;
        for (const std::string& t : texts) n += t.find(part) != std::string::npos;
        return n;
    }
    // The index of the first text holding the part; texts.size() when none.
    std::size_t First(const std::string& part) const {
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i].find(part) != std::string::npos) return i;
        return texts.size();
    }
    std::string All() const {
        std::string all;
        for (const std::string& t : texts) all += t + "\n";
        return all;
    }
    void Take(const std::string& line) {
        if (line.rfind("XKVV!", 0) != 0) return;
        const Bytes record = Record::Unescape(line);
        const std::uint32_t type = Record::U32(record, 4);
        if (type == kTextRecord && record.size() > 12)
            texts.emplace_back(reinterpret_cast<const char*>(record.data() + 12),
                               strnlen(reinterpret_cast<const char*>(record.data() + 12), record.size() - 12));
        if (type == kStackChange) stacks.push_back(record);
    }
};

// Reads what the tool hears until done() holds, the program has ended (left for Wait to collect)
// or the seconds have passed.
template <typename Done>
void Listen(tavrin::test::LoopbackTool& tool, Heard& heard, Done done, int seconds, pid_t pid) {
    const auto start = std::chrono::steady_clock::now();
    while (!done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
        const std::string line = tool.ReadLine(200);
        if (!line.empty()) {
            heard.Take(line);
            continue;
        }
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
    }
}

// Plays the mission's frames with the tool listening until done() holds; the trace is read
// after the program has ended.
template <typename Done>
Heard PlayListening(tavrin::test::PlayRun& run, const char* mission, const char* frames, Done done,
                    const char* seed = "24301") {
    Heard heard;
    tavrin::test::ProgramRun& program = run.Program();
    const pid_t pid = program.Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--trace",
                                     run.TracePath().string(), "--frames", frames, "--seed", seed, "-mission", mission});
    if (const auto tool = tavrin::test::ConnectedTool(program)) Listen(*tool, heard, [&] { return done(heard); }, 60, pid);
    // The program plays its frames to the end: the trace then holds every soldier.
    EXPECT_EQ(tavrin::test::ProgramRun::Wait(pid, 120), 0);
    run.ReadTrace();
    return heard;
}

// Whether the member was told to run for cover, or fell before he could be.
bool ToldOrSlain(const Heard& h, const std::string& member) {
    return h.Count("telling " + member + " to run for cover") || h.Count(member + ": comrades!");
}

TEST(PlayTeamFight, TheGateTeamBeginsItsEngagementAndFightsTheSquadInTheOpen) {
    tavrin::test::PlayRun run("team-fight");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const char* const members[] = {kSentry, "Radio"};
    const Heard heard = PlayListening(run, kSeenInsertionMission, "1800", [&](const Heard& h) {
        return ToldOrSlain(h, members[0]) && ToldOrSlain(h, members[1]) && h.Count("to run for cover");
    });
    const std::string all = heard.All();
    // Contact: the leader (either sentry, by who leads the walk then) names the engagement,
    // and the engagement the fight it chose for a team on its path.
    ASSERT_EQ(heard.Count(" says, Gate beginning engagement"), 1u) << all;
    ASSERT_EQ(heard.Count("Gate beginning open fight"), 1u) << all;
    const std::size_t openFight = heard.First("Gate beginning open fight");
    EXPECT_LT(heard.First(" says, Gate beginning engagement"), openFight);
    EXPECT_EQ(heard.Count("Gate: they haven't spotted us yet, let's get under cover and then open up") +
                  heard.Count("Gate: they're on us, get under some cover"),
              1u)
        << all;
    // Every member runs for cover from his nearest enemy, once the fight has begun; the squad's
    // first burst may drop one before his team has begun its engagement (its leader speaks for
    // the team then), never both.
    std::size_t told = 0;
    for (const char* member : members) {
        const std::string name = member;
        const std::size_t slain = heard.First(name + ": comrades!");
        if (slain < openFight) continue;
        EXPECT_EQ(heard.Count("telling " + name + " to run for cover"), 1u) << name << "\n" << all;
        EXPECT_LT(openFight, heard.First("telling " + name + " to run for cover")) << name;
        ++told;
    }
    EXPECT_GE(told, 1u) << all;

    // The stacks: the team pushes its engagement, the engagement its open fight (on the
    // team's owner id), the members their runs for cover. (The pump guard beside the gate
    // team may begin its engagement first; its fight is the zone's, never an open one.)
    const std::int32_t sentry = static_cast<std::int32_t>(run.ObjectID(kSentry));
    const std::int32_t radio = static_cast<std::int32_t>(run.ObjectID("Radio"));
    std::vector<std::int32_t> teamOwners;
    bool fightPushed = false;
    std::size_t runsPushed = 0;
    for (const Bytes& r : heard.stacks) {
        if (Record::S32(r, 16) != kPushFront) continue;
        const std::int32_t type = Record::S32(r, 20);
        const std::int32_t owner = Record::S32(r, 8);
        if (type == kEngagementType) teamOwners.push_back(owner);
        if (type == kOpenFightType)
            fightPushed = fightPushed || std::find(teamOwners.begin(), teamOwners.end(), owner) != teamOwners.end();
        if (type == kRunForCoverType && (owner == sentry || owner == radio)) ++runsPushed;
    }
    EXPECT_FALSE(teamOwners.empty());
    EXPECT_TRUE(fightPushed);
    EXPECT_GE(runsPushed, told);
    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
}

TEST(PlayTeamFight, ThePumpGuardDefendsItsZoneFromItsStationsWhenTheSquadComes) {
    tavrin::test::PlayRun run("team-fight-zone");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const Heard heard = PlayListening(run, "sp_test_pump_guard", "1800", [](const Heard& h) {
        return h.Count(" to man the station at ") > 0;
    });
    const std::string all = heard.All();
    ASSERT_EQ(heard.Count(" says, Pump Guard beginning engagement"), 1u) << all;
    ASSERT_EQ(heard.Count("Pump Guard beginning defend zone"), 1u) << all;
    EXPECT_LT(heard.First(" says, Pump Guard beginning engagement"), heard.First("Pump Guard beginning defend zone"));
    // The gate team beside it has no zone of its own: when it fights before the squad's fire
    // fells it, it fights in the open.
    EXPECT_EQ(heard.Count("Gate beginning defend zone"), 0u) << all;
    EXPECT_LE(heard.Count("Gate beginning open fight"), 1u) << all;
    // A member whose enemy a station's arc holds runs to that station (one of the three).
    const std::size_t run_at = heard.First(" to man the station at ");
    ASSERT_LT(run_at, heard.texts.size()) << all;
    const std::string& line = heard.texts[run_at];
    EXPECT_TRUE(line.find(" at 11.5 9.5 0") != std::string::npos || line.find(" at 13 9 0") != std::string::npos ||
                line.find(" at 11 12 0") != std::string::npos)
        << line;

    // The engagement pushed the zone fight on its own stack (it chose it for the plan's defend
    // zone behind it); a station run is a cover area, then above it the fast walk there (the
    // defend zone's own hand-out at the first frames comes before the tool has connected).
    const std::int32_t guards[] = {static_cast<std::int32_t>(run.ObjectID("Guard")),
                                   static_cast<std::int32_t>(run.ObjectID("Pumpman"))};
    bool zoneFight = false;
    std::size_t handedOut = 0;
    for (std::size_t i = 0; i < heard.stacks.size(); ++i) {
        const Bytes& r = heard.stacks[i];
        const std::int32_t type = Record::S32(r, 20);
        const std::int32_t op = Record::S32(r, 16);
        zoneFight = zoneFight || (op == kPushFront && type == kDefendZoneType);
        if (op != kPushFront || type != kCoverAreaType || i + 1 == heard.stacks.size()) continue;
        const Bytes& next = heard.stacks[i + 1];
        for (std::int32_t guard : guards)
            if (Record::S32(r, 8) == guard && Record::S32(next, 8) == guard && Record::S32(next, 20) == kLocationType)
                ++handedOut;
    }
    EXPECT_TRUE(zoneFight);
    EXPECT_GE(handedOut, 1u) << "a guard sent to a station";
    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
}

// The player, alone on his side at one spot in the hut's south-west (sp_test_gate_shots), fires
// the pad script's ten rounds; the gate team hears them, fights in the open and, once both
// members are in cover, bounds toward the shots some 12 s in. The run is watched until each
// member has ended a probe, some 28-32 s in: nobody falls in that time (the fight goes on, and
// its fire finds the player later). Seeds 1 to 5.
class PlayTeamFightBySeed : public ::testing::TestWithParam<const char*> {};

TEST_P(PlayTeamFightBySeed, TheGateTeamsOpenFightProbesTowardTheShotsOneMemberAtATime) {
    tavrin::test::PlayRun run(std::string("team-fight-bounds-") + GetParam());
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string script =
        (std::filesystem::path(tavrin::test::SourceDir()) / "data" / "input" / "gate_walk_shots.txt").string();
    const char* const members[] = {kSentry, "Radio"};
    tavrin::test::DebugLinkReader reader;
    bool ended[2] = {false, false};
    float lastEnd = -1.0f;
    std::size_t seen = 0;
    tavrin::test::PlayListening(
        run, {"--frames", "2400", "--seed", GetParam(), "--input-script", script, "-mission", "sp_test_gate_shots"},
        [&](const std::string& line) {
            reader.Take(line);
            for (; seen < reader.Texts().size(); ++seen) {
                const std::string& text = reader.Texts()[seen];
                for (int m = 0; m < 2; ++m) {
                    const std::string name = members[m];
                    if (text.find(name + ": probe complet") == std::string::npos &&
                        text.find(name + ": guys, i think that is far enough.") == std::string::npos)
                        continue;
                    ended[m] = true;
                    lastEnd = reader.TextTimes()[seen];
                }
            }
            return ended[0] && ended[1] && reader.Time() > lastEnd + 0.1f;
        },
        120);
    const std::vector<std::string>& texts = reader.Texts();
    const std::vector<float>& times = reader.TextTimes();
    const std::vector<std::int32_t>& owners = reader.TextOwners();
    run.ReadTrace();
    std::string all;
    for (std::size_t i = 0; i < texts.size(); ++i) all += std::to_string(times[i]) + " " + texts[i] + "\n";
    const auto has = [&](std::size_t i, const std::string& part) { return texts[i].find(part) != std::string::npos; };

    std::size_t fight = texts.size();
    for (std::size_t i = 0; i < texts.size() && fight == texts.size(); ++i)
        if (has(i, "Gate beginning open fight")) fight = i;
    ASSERT_LT(fight, texts.size()) << all;
    const std::int32_t team = owners[fight];
    // Premise: nobody fell; the player is the only one of his side.
    for (const std::string& t : texts) ASSERT_EQ(t.find("i've been slain"), std::string::npos) << all;

    // The bounds, in the team's own lines: a member sent forward was first told to cover his
    // nearest contact, and the member who covers him is the next one, never he himself.
    std::vector<std::size_t> teamLines;
    for (std::size_t i = fight; i < texts.size(); ++i)
        if (owners[i] == team) teamLines.push_back(i);
    std::size_t sent = 0, covering = 0;
    for (std::size_t k = 1; k < teamLines.size(); ++k) {
        const std::size_t i = teamLines[k], before = teamLines[k - 1];
        for (const char* member : members) {
            const std::string name = member;
            if (has(i, "and also sending " + name + " forward")) {
                ++sent;
                EXPECT_TRUE(has(before, "telling " + name + " to cover")) << texts[before];
            }
            if (has(i, "having " + name + " cover for him with suppression fire")) {
                ++covering;
                EXPECT_TRUE(has(before, "to cover") || has(before, " forward")) << texts[before];
                EXPECT_FALSE(has(before, name)) << "he covers another: " << texts[before];
            }
        }
    }
    EXPECT_GE(sent, 2u) << all;
    EXPECT_GE(covering, 1u) << all;

    // Each member sent forward probes: he begins (or, seeing his enemy at once, ends at once);
    // a probe that walks a while ends by one of its three ends, nearer the shots by metres.
    const std::vector<tavrin::test::Json> player = run.Object(kPlayer);
    ASSERT_FALSE(player.empty());
    const tavrin::test::Json& shooter = player.front()["pos"];
    const auto range = [&](const std::string& name, float at) {
        double best = -1.0;
        for (const tavrin::test::Json& line : run.Object(name)) {
            if (line["t"].get<double>() > at + 1.0) break;
            const tavrin::test::Json& p = line["pos"];
            best = std::hypot(p[0].get<double>() - shooter[0].get<double>(), p[1].get<double>() - shooter[1].get<double>());
        }
        return best;
    };
    std::size_t walked = 0;
    for (std::size_t i = fight; i < texts.size(); ++i) {
        for (const char* member : members) {
            const std::string name = member;
            if (!has(i, "and also sending " + name + " forward")) continue;
            std::size_t own = i + 1;
            while (own < texts.size() && !(has(own, name + ": beginning probe") || has(own, name + ": probe complet")))
                ++own;
            ASSERT_LT(own, texts.size()) << name << " never probes\n" << all;
            EXPECT_EQ(owners[own], static_cast<std::int32_t>(run.ObjectID(name))) << texts[own];
            if (!has(own, ": beginning probe")) continue;
            std::size_t end = own + 1;
            while (end < texts.size() && !(has(end, name + ": probe completed, i spotted someone") ||
                                            has(end, name + ": probe complete, nothing to see") ||
                                            has(end, name + ": guys, i think that is far enough.")))
                ++end;
            // Still probing as the frames ran out, or stopped at once by a sighting.
            if (end == texts.size() || times[end] - times[own] < 5.0f) continue;
            const double from = range(name, times[own]), to = range(name, times[end]);
            EXPECT_LT(to, from - 2.0) << name << " probed from " << from << " m to " << to << " m\n" << all;
            ++walked;
        }
    }
    EXPECT_GE(walked, 2u) << all;
    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
}

// A squad soldier the gate team shoots down (incapacitated, alive) is no enemy of it any more:
// he leaves its records at once, where before he stayed and held the team's fight open. Whether
// the gate team shoots one down while it still stands is the fight's (the squad mates follow the
// player, so most fights down nobody): seeds 1 to 5, on each that downs one the team drops him,
// and one of them at least downs one.
TEST(PlayTeamFight, TheGateTeamDropsTheSquadSoldierItShootsDown) {
    std::size_t downed = 0;
    for (const char* seed : {"1", "2", "3", "4", "5"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        tavrin::test::PlayRun run(std::string("team-fight-down-") + seed);
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        const Heard heard = PlayListening(
            run, kSeenInsertionMission, "720", [](const Heard& h) { return h.Count("Sentry: comrades!") && h.Count("Radio: comrades!"); }, seed);
        const std::string all = heard.All();
        EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
        // The first once-a-second line that shows a squad soldier down but alive, and the first
        // that shows both gate soldiers out of the fight (dead or down).
        double downAt = -1.0, gateFellAt = -1.0;
        bool sentryOut = false, radioOut = false;
        for (const tavrin::test::Json& line : run.Lines()) {
            if (!line.contains("obj") || line["obj"] != "human" || !line.contains("health")) continue;
            const std::string name = line["name"].get<std::string>();
            const bool out = line["dead"].get<bool>() || line["health"].get<int>() == 2;
            if (name == kSentry) sentryOut = out;
            if (name == "Radio") radioOut = out;
            if (gateFellAt < 0.0 && sentryOut && radioOut) gateFellAt = line["t"].get<double>();
            if (downAt < 0.0 && (name == "_Bram Holt" || name == "_Tova Irre") && line["health"].get<int>() == 2 &&
                !line["dead"].get<bool>())
                downAt = line["t"].get<double>();
        }
        // A soldier downed once the gate team has fallen (by the pump guard) is none of its.
        if (downAt < 0.0 || (gateFellAt >= 0.0 && downAt >= gateFellAt)) continue;
        ++downed;
        ASSERT_GE(heard.Count(" says, Gate beginning engagement"), 1u) << all;
        // The gate team drops him (its only enemy records are the squad's soldiers, named by their
        // names) while it fights.
        const std::size_t dropped = std::min(heard.First("Gate: _Bram Holt is no longer a threat"),
                                             heard.First("Gate: _Tova Irre is no longer a threat"));
        ASSERT_LT(dropped, heard.texts.size()) << all;
        EXPECT_LT(dropped, heard.First("Radio: comrades!")) << "before its last member fell\n" << all;
    }
    EXPECT_GE(downed, 1u) << "no seed downs a squad soldier while the gate team stands";
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlayTeamFightBySeed, ::testing::Values("1", "2", "3", "4", "5"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string("Seed") + info.param; });

}  // namespace
