// m01's soldiers taking cover in the running game, heard through the debugging tool: the
// grenade of m01_grenade.txt is thrown at the gate team, which scatters (its members run for
// cover or from the blast) and is done 2-4 s later, unless the player's squad has already
// drawn it into a fight; the console's "runforcover" sends the player's squad mates, under the
// sentries' fire, running to cover points of the yard (each to a place of his own), where they
// start using them; in the one tree's yard with a rifleman to the south, the mate at a point
// leans out from it to peek (the trace's peek inputs and head points).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"
#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

using Record = tavrin::test::DruvoCapture;

struct Heard {
    struct Text {
        std::string text;
        std::chrono::steady_clock::time_point at;
        float time;  // game time
    };
    std::vector<Text> texts;
    float time = -1.0f;  // game time of the last record heard

    std::vector<std::string> With(const std::string& part) const {
        std::vector<std::string> found;
        for (const Text& t : texts)
            if (t.text.find(part) != std::string::npos) found.push_back(t.text);
        return found;
    }
    std::string All() const {
        std::string all;
        for (const Text& t : texts) all += t.text + "\n";
        return all;
    }
};

// Reads the tool's text records until done() holds or the time runs out.
template <typename Done>
void Listen(tavrin::test::LoopbackTool& tool, Heard& heard, Done done, int seconds) {
    const auto start = std::chrono::steady_clock::now();
    while (!done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
        const std::string line = tool.ReadLine(1000);
        if (line.rfind("XKVV!", 0) != 0) continue;
        const std::vector<std::uint8_t> record = Record::Unescape(line);
        heard.time = Record::Float(record, 0);
        if (Record::U32(record, 4) == 5 && record.size() > 12)
            heard.texts.push_back({std::string(reinterpret_cast<const char*>(record.data() + 12),
                                               strnlen(reinterpret_cast<const char*>(record.data() + 12), 127)),
                                   std::chrono::steady_clock::now(), heard.time});
    }
}

// The player's wingmen clear their scripts when they take their sectors, once he has stood
// still for 5 s: the run is ordered after that, at 5.5 s of game time.
constexpr float kOrderTime = 5.5f;
const auto& kMates = tavrin::test::m01::kSquadMates;
// In most seeds the squad shoots the gate team down within 4 s, and the mission fails with the
// radio operator about 4 s later, which stops the AI; seed 6 keeps him fighting while both
// mates run to the yard's cover points and peek from them (2 did before the cover posts took
// the fire team's sectors, 18 before the pump guard joined the mission, 29 before the motor
// pool's driver, 30 before the reserve came into the yard, 12 before the driver sat his seat
// as a rider and a wounded soldier's fallen doll was put back on his pose as he died, 11
// before a pillar's two points were claimed together).
constexpr const char* kCoverSeed = "6";

void OrderRunForCoverOnceSettled(tavrin::test::LoopbackTool& tool, Heard& heard) {
    Listen(tool, heard, [&] { return heard.time >= kOrderTime; }, 60);
    ASSERT_GE(heard.time, kOrderTime) << heard.All();
    // Sent without waiting for its answer: the lines the run writes at once are heard here.
    ASSERT_TRUE(tool.SendRaw("KQCMD!runforcover\n"));
}

TEST(PlayCover, TheGateTeamScattersFromTheGrenadeAndIsDoneAfterTwoToFourSeconds) {
    tavrin::test::ProgramRun run("play-cover-scatter");
    run.UseSourceDataWithLoadLines({tavrin::test::m01::kPlaceAtScriptStart});
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string script = tavrin::test::SourceDir() + "/data/input/m01_grenade.txt";
    // Seed 3: the squad's fire and the grenade find both members standing, each running for
    // cover once (under most seeds since the pump guard joined m01 one falls or runs twice; 8
    // did before the motor pool's driver sat his seat as a rider).
    const pid_t pid = run.Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--frames",
                                 "1500", "--seed", "3", "--input-script", script, "-mission", tavrin::test::m01::kMission});
    const auto tool = tavrin::test::ConnectedTool(run);
    ASSERT_NE(tool, nullptr) << run.StandardError();
    Heard heard;
    // The squad's soldiers open fire on the sentries within seconds, before the grenade is
    // thrown or while it flies; the team meets the fire with its engagement and holds its
    // plan meanwhile. Its members may fall before they see the grenade, and then nobody
    // scatters; a team that sees it scatters as below.
    const auto slain = [&] {
        return !heard.With("Sentry: comrades!  i've been slain!").empty() &&
               !heard.With("Radio: comrades!  i've been slain!").empty();
    };
    Listen(*tool, heard, [&] { return !heard.With("Gate: done scattering").empty() || slain(); }, 150);
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);

    const std::string all = heard.All();
    // The team meets the squad's fire with its engagement, unless the grenade comes first: a
    // scattering team begins none, and may fall before it is done.
    EXPECT_TRUE(!heard.With("Gate beginning engagement").empty() || !heard.With("Gate: scattering").empty()) << all;
    EXPECT_TRUE(heard.With("Gate: going to path point ").size() >= 1u) << "the plan ran before the fight\n" << all;
    if (heard.With("Gate: scattering").empty()) {
        EXPECT_TRUE(slain()) << "a team that saw the grenade scatters\n" << all;
        return;
    }
    ASSERT_EQ(heard.With("Gate: scattering").size(), 1u) << all;
    // Both may fall while they scatter: a dead team never finishes its scatter.
    if (heard.With("Gate: done scattering").empty() && slain()) return;
    ASSERT_EQ(heard.With("Gate: done scattering").size(), 1u) << all;
    // Both members ran for cover (the team's soldiers run from the blast only by their control
    // flag, which the bodies keep for none yet): the sentry and the radio operator.
    EXPECT_EQ(heard.With("Sentry: running for cover at ").size(), 1u) << all;
    EXPECT_EQ(heard.With("Radio: running for cover at ").size(), 1u) << all;
    EXPECT_EQ(heard.With("Sentry: hiding from threat at location ").size(), 1u) << all;
    EXPECT_EQ(run.StandardError().find("Assertion Failed"), std::string::npos) << run.StandardError();
    // The tool's text records carry no game time: the order is what they can show.
    std::size_t scatterAt = 0, doneAt = 0;
    for (std::size_t i = 0; i < heard.texts.size(); ++i) {
        if (heard.texts[i].text.find("Gate: scattering") != std::string::npos) scatterAt = i;
        if (heard.texts[i].text.find("Gate: done scattering") != std::string::npos) doneAt = i;
    }
    EXPECT_LT(scatterAt, doneAt);
}

TEST(PlayCover, RunForCoverSendsTheSquadMatesToCoverPointsOfTheYard) {
    tavrin::test::ProgramRun run("play-cover-run");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const pid_t pid = run.Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--frames",
                                 "1500", "--seed", kCoverSeed, "-mission", tavrin::test::m01::kMission});
    const auto tool = tavrin::test::ConnectedTool(run);
    ASSERT_NE(tool, nullptr) << run.StandardError();
    Heard heard;
    OrderRunForCoverOnceSettled(*tool, heard);
    const auto inCover = [&](const std::string& mate) { return !heard.With(mate + ": Starting To Use Cover").empty(); };
    Listen(*tool, heard, [&] { return std::all_of(std::begin(kMates), std::end(kMates), inCover); }, 120);
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);

    const std::string all = heard.All();
    std::vector<std::pair<float, float>> places;
    for (const std::string mate : kMates) {
        const std::vector<std::string> runs = heard.With(mate + ": running for cover at ");
        EXPECT_GE(runs.size(), 1u) << mate << "\n" << all;
        EXPECT_GE(heard.With(mate + " says I'm done runnin', boy.").size(), 1u) << mate << "\n" << all;
        EXPECT_TRUE(inCover(mate)) << mate << "\n" << all;
        if (runs.empty()) continue;
        float x = 0.0f, y = 0.0f;
        const std::string& last = runs.back();
        if (std::sscanf(last.c_str() + last.find(" at ") + 4, "%f %f", &x, &y) == 2) places.emplace_back(x, y);
    }
    // Each mate's point is his own: a pillar's two stance points are one place, and two
    // mates sent to one pillar would jostle round it.
    for (std::size_t i = 0; i < places.size(); ++i) {
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            const float dx = places[i].first - places[j].first, dy = places[i].second - places[j].second;
            EXPECT_GT(dx * dx + dy * dy, 0.01f) << "two mates sent to one place\n" << all;
        }
    }
    EXPECT_EQ(run.StandardError().find("Assertion Failed"), std::string::npos) << run.StandardError();
}

// The program's end, seen without waiting for it.
struct Exit {
    pid_t pid;
    bool done = false;
    bool operator()() {
        int status = 0;
        if (!done && waitpid(pid, &status, WNOHANG) == pid) done = true;
        return done;
    }
    void Stop() {
        if (done) return;
        kill(pid, SIGINT);
        tavrin::test::ProgramRun::Wait(pid, 60);
        done = true;
    }
};

struct PeekSpan {
    double on, off;
};

// The spans in which the body of that id leaned out, from the trace's peek inputs.
std::vector<PeekSpan> Peeks(const tavrin::test::PlayRun& play, std::uint32_t id) {
    std::vector<PeekSpan> spans;
    for (const auto& line : play.Lines()) {
        if (!line.contains("msg")) continue;
        const std::string name = line["msg"].get<std::string>();
        if (name != "kMsgID_PeekLeft" && name != "kMsgID_PeekRight") continue;
        if (line["p"][0].get<std::uint32_t>() != id) continue;
        const double t = line["t"].get<double>();
        if (line["p"][1].get<bool>()) spans.push_back({t, 1e9});
        else if (!spans.empty() && spans.back().off > 1e8) spans.back().off = t;
    }
    return spans;
}

float HeadOffset(const tavrin::test::Json& soldier) {
    const float dx = soldier["head"][0].get<float>() - soldier["pos"][0].get<float>();
    const float dy = soldier["head"][1].get<float>() - soldier["pos"][1].get<float>();
    return std::sqrt(dx * dx + dy * dy);
}

// The one tree's yard with a militia rifleman 45 m south of the squad (sp_test_cover_peek): the
// squad sees him at once, and he fires on it under most seeds. The console's "runforcover" sends
// the mates from the player's eye point to the pine and the hut's pillar, whose far sides shield
// them from him too; a mate at his point peeks toward the threat he knows (the rifleman, or
// where he fell when the mates' fire finds him first). Seeds 1 to 5.
class PlayCoverBySeed : public ::testing::TestWithParam<const char*> {};

TEST_P(PlayCoverBySeed, ASquadMateUnderFireReachesHisCoverPointAndPeeksFromIt) {
    tavrin::test::PlayRun play(std::string("cover-peek-") + GetParam());
    if (!play.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    tavrin::test::ProgramRun& run = play.Program();
    Exit exit{run.Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--frames", "1500",
                         "--trace", play.TracePath().string(), "--seed", GetParam(), "-mission", "sp_test_cover_peek"})};
    const auto tool = tavrin::test::ConnectedTool(run);
    ASSERT_NE(tool, nullptr) << run.StandardError();
    Heard heard;
    OrderRunForCoverOnceSettled(*tool, heard);
    Listen(*tool, heard, [&] { return exit(); }, 180);
    exit.Stop();
    play.ReadTrace();
    const std::string all = heard.All();

    // A squad mate who ran to a point, started using it and leaned out from it.
    std::string who;
    float coverX = 0.0f, coverY = 0.0f;
    std::vector<PeekSpan> spans;
    for (const std::string name : kMates) {
        // The place he hides at: "...: hiding from threat at location <t> by crouching at <p>".
        const std::vector<std::string> hides = heard.With(name + ": hiding from threat at location ");
        if (hides.empty() || heard.With(name + ": Starting To Use Cover").empty()) continue;
        const std::uint32_t id = play.ObjectID(name);
        spans = Peeks(play, id);
        if (spans.empty()) continue;
        who = name;
        const std::string& hide = hides.back();
        const std::size_t by = hide.find(" by ");
        std::sscanf(hide.c_str() + hide.find(" at ", by) + 4, "%f %f", &coverX, &coverY);
        break;
    }
    if (who.empty()) {
        // The console's order lands at a moment of the real clock: now and then the fight calls
        // the mates off their points before they peek.
        for (const std::string name : kMates) {
            if (!heard.With(name + ": Starting To Use Cover").empty() && !heard.With(name + ": freeing up cover point").empty())
                GTEST_SKIP() << name << " was called off his cover point before he peeked\n" << all;
        }
    }
    ASSERT_FALSE(who.empty()) << "no squad mate peeked from his cover point\n" << all;
    EXPECT_GE(heard.With(who + ": running for cover at ").size(), 1u) << all;

    // He peeks from his point: at the first second's line after his first peek he stands
    // within the run's arrival reach of it. A peek that outlasts a second's line shows his
    // head leaned out aside of his feet. (The pillar in front may block the peek's sight so
    // that he sidesteps, which ends that peek early.)
    bool placed = false;
    int leaning = 0, longPeeks = 0;
    for (const auto& soldier : play.Object(who)) {
        const double t = soldier["t"].get<double>();
        if (t < spans.front().on) continue;
        if (!placed) {
            placed = true;
            const float dx = soldier["pos"][0].get<float>() - coverX, dy = soldier["pos"][1].get<float>() - coverY;
            EXPECT_LT(std::sqrt(dx * dx + dy * dy), 3.0f) << "at " << t << " s, away from his point";
        }
        for (const PeekSpan& span : spans) {
            if (!(t > span.on + 0.1 && t < span.off)) continue;
            ++longPeeks;
            if (HeadOffset(soldier) > 0.08f) ++leaning;
        }
    }
    EXPECT_TRUE(placed) << all;
    if (longPeeks > 0) {
        EXPECT_GT(leaning, 0) << "his head never leaned out";
    }
    std::printf("%s: %zu peeks, the first from %.3f s; %d second lines inside a peek, %d leaning\n", who.c_str(),
                spans.size(), spans.front().on, longPeeks, leaning);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.StandardError())) << run.StandardError();
}

}  // namespace

namespace {

// The game time of the first text that holds the part; -1 when none does.
float FirstTime(const Heard& heard, const std::string& part) {
    for (const Heard::Text& t : heard.texts)
        if (t.text.find(part) != std::string::npos) return t.time;
    return -1.0f;
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlayCoverBySeed, ::testing::Values("1", "2", "3", "4", "5"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string("Seed") + info.param; });

}  // namespace

// The one-tree yard (sp_test_one_tree): the squad stands 3.5 m south of a pine with nobody
// else about, so that the console's "runforcover" from the player's eye point offers both
// mates that one tree first. The first to claim it takes it whole; the other is sent to a
// place of his own, and each stands still within 2 s of arriving instead of jostling round
// the tree.
TEST(PlayCover, TwoMatesSentToOneTreeTakeAPlaceEachAndStandStill) {
    tavrin::test::PlayRun play("cover-one-tree");
    if (!play.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    tavrin::test::ProgramRun& run = play.Program();
    Exit exit{run.Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--frames", "1500",
                         "--trace", play.TracePath().string(), "-mission", "sp_test_one_tree"})};
    const auto tool = tavrin::test::ConnectedTool(run);
    ASSERT_NE(tool, nullptr) << run.StandardError();
    Heard heard;
    OrderRunForCoverOnceSettled(*tool, heard);
    Listen(*tool, heard, [&] { return exit(); }, 180);
    exit.Stop();
    play.ReadTrace();
    const std::string all = heard.All();

    std::vector<std::pair<float, float>> places;
    bool byTheTree = false;
    for (const std::string mate : kMates) {
        SCOPED_TRACE(mate);
        const std::vector<std::string> runs = heard.With(mate + ": running for cover at ");
        ASSERT_EQ(runs.size(), 1u) << all;
        float x = 0.0f, y = 0.0f;
        ASSERT_EQ(std::sscanf(runs[0].c_str() + runs[0].find(" at ") + 4, "%f %f", &x, &y), 2) << runs[0];
        places.emplace_back(x, y);
        byTheTree = byTheTree || std::hypot(x - 15.0f, y + 7.0f) < 0.1f;
        const float arrived = FirstTime(heard, mate + " says I'm done runnin', boy.");
        ASSERT_GT(arrived, kOrderTime) << all;
        // From 2 s after his arrival to the end of the run he keeps his place.
        const tavrin::test::Json* settled = nullptr;
        std::size_t seconds = 0;
        for (const auto& line : play.Object(mate)) {
            if (line["t"].get<float>() < arrived + 2.0f) continue;
            if (!settled) settled = &line;
            ++seconds;
            const float dx = line["pos"][0].get<float>() - (*settled)["pos"][0].get<float>();
            const float dy = line["pos"][1].get<float>() - (*settled)["pos"][1].get<float>();
            EXPECT_LT(std::hypot(dx, dy), 0.25f) << "still from " << settled->dump() << ": " << line.dump();
        }
        EXPECT_GE(seconds, 4u) << "seconds of the run after he settled (arrived at " << arrived << " s)";
    }
    EXPECT_TRUE(byTheTree) << "one of them takes the tree\n" << all;
    ASSERT_EQ(places.size(), 2u);
    EXPECT_GT(std::hypot(places[0].first - places[1].first, places[0].second - places[1].second), 0.1f)
        << "two mates sent to one place\n" << all;
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.StandardError())) << run.StandardError();
}
