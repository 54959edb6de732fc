// The soldiers' looking on m01's map, heard through the debugging tool: the player, alone in the
// hut of the gate walk, fires ten rounds, the gate team fights, its members run for cover and
// keep a timed look toward the threat there; the shots heard close by pause that look for
// a glance, and the look moves on again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/TestEnvironment.h"

namespace {

using namespace tavrin::test::m01;
struct Line {
    float time;
    std::int32_t owner;
    std::string text;
};

// Plays the gate walk with the player alone at one spot in the hut (sp_test_gate_shots) under the
// pad script, with the tool listening: every text line heard.
std::vector<Line> PlayListening(tavrin::test::PlayRun& run, const char* frames, const char* seed) {
    const std::string script = (std::filesystem::path(tavrin::test::SourceDir()) / "data" / "input" / "gate_walk_shots.txt").string();
    tavrin::test::DebugLinkReader heard;
    const int status = tavrin::test::PlayListening(
        run, {"--frames", frames, "--seed", seed, "--input-script", script, "-mission", "sp_test_gate_shots"},
        [&](const std::string& line) {
            heard.Take(line);
            return false;
        });
    EXPECT_EQ(status, 0);
    run.ReadTrace();
    std::vector<Line> lines;
    for (std::size_t i = 0; i < heard.Texts().size(); ++i)
        lines.push_back({heard.TextTimes()[i], heard.TextOwners()[i], heard.Texts()[i]});
    return lines;
}

// The gate team hears the player's ten rounds (until 6.5 s), fights in the open and its members
// run for the one cover point near them, by the pumphouse (13, 5). Which of them reaches it is
// the fight's: the member told to suppress first, under most seeds, leaves it to the other; where
// none is, the second finds it claimed and covers the area where he stands. A timed look is in
// force from a member's arrival at the point, or from the start of his cover of the area, and the
// shots heard close by pause it for a glance. Under seeds 1 to 5: a member reaches the point and
// pauses his look there, and no look is paused before it was in force or twice within the 3 s a
// glance waits for the next. A glance wider than a quarter turn, which may not turn him, is the
// body's glance over the shoulder, seen on a once-a-second line only now and then: under one
// seed at least.
TEST(PlayLooking, ASentryInCoverPausesHisLookForTheShotsHeardCloseBy) {
    bool glancedBehind = false;
    for (const char* seed : {"1", "2", "3", "4", "5"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        tavrin::test::PlayRun run(std::string("looking-") + seed);
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        const std::vector<Line> lines = PlayListening(run, "2100", seed);
        std::string all;
        for (const Line& l : lines) all += std::to_string(l.time) + " " + l.text + "\n";
        const std::int32_t sentries[] = {static_cast<std::int32_t>(run.ObjectID(kSentry)),
                                         static_cast<std::int32_t>(run.ObjectID("Radio"))};
        // A gate soldier who reached his cover looks round the threat from there: a glance at the
        // shots of the fight (the player's, or his teammate's beside him) pauses that look.
        float firstArrival = -1.0f, firstPauseInCover = -1.0f;
        for (std::int32_t sentry : sentries) {
            float arrived = -1.0f, looking = -1.0f, firstPause = -1.0f;
            for (const Line& l : lines) {
                if (l.owner != sentry) continue;
                if (l.text.find(" says I'm done runnin', boy.") != std::string::npos && arrived < 0.0f) arrived = l.time;
                if ((l.text.find(" says I'm done runnin', boy.") != std::string::npos ||
                     l.text.find(": covering location ") != std::string::npos) &&
                    looking < 0.0f)
                    looking = l.time;
                if (l.text.find(":pausing focus") != std::string::npos && firstPause < 0.0f) firstPause = l.time;
            }
            if (firstPause >= 0.0f) {
                EXPECT_GE(firstPause, looking) << "a look paused only once there was one\n" << all;
            }
            if (arrived < 0.0f) continue;
            if (firstArrival < 0.0f || arrived < firstArrival) firstArrival = arrived;
            for (const Line& l : lines)
                if (l.owner == sentry && l.time >= arrived && l.text.find(":pausing focus") != std::string::npos) {
                    if (firstPauseInCover < 0.0f || l.time < firstPauseInCover) firstPauseInCover = l.time;
                    break;
                }
        }
        ASSERT_GE(firstArrival, 0.0f) << all;
        ASSERT_GE(firstPauseInCover, firstArrival) << "a look paused only once there was one\n" << all;
        // Never two pauses of one soldier within the 3 s a glance waits for the next.
        for (std::int32_t sentry : sentries) {
            float last = -100.0f;
            for (const Line& l : lines) {
                if (l.owner != sentry || l.text.find(":pausing focus") == std::string::npos) continue;
                EXPECT_GE(l.time - last, 2.99f) << all;
                last = l.time;
            }
        }
        // The body's glance over the shoulder: its motion state (11) on a once-a-second line of a
        // gate soldier.
        for (const char* name : {kSentry, "Radio"})
            for (const tavrin::test::Json& line : run.Object(name))
                glancedBehind = glancedBehind || (line.contains("motion") && line["motion"] == 11);
        EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
    }
    EXPECT_TRUE(glancedBehind) << "no glance over the shoulder under any seed";
}

// The gate team walks its round east of the hut; the player, put in the hut at load (his mates
// behind it, out of the team's sight), fires one round from there, behind and to the right of
// the sentry as he walks east. The shot close by is more than a quarter turn off his way and
// may not turn him: he asks his body for the glance over the shoulder
// (motion state 11 on a once-a-second line), played as he walks on; the radio operator too.
TEST(PlayLooking, TheWalkingGateTeamGlancesOverItsShoulderAtAShotBehindIt) {
    tavrin::test::PlayRun run("looking-walk");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.PlayWithLoadLines(kGateWalkMission, 660, "gate_walk_one_shot.txt", {kPlaceInGateWalkHut}), 0)
        << run.Program().StandardError();
    struct Flat {
        float x, y;
        Flat operator-(const Flat& o) const { return {x - o.x, y - o.y}; }
        float Length() const { return std::hypot(x, y); }
    };
    const auto position = [](const tavrin::test::Json& line) {
        return Flat{line["pos"][0].get<float>(), line["pos"][1].get<float>()};
    };
    const std::vector<tavrin::test::Json> player = run.Object(kPlayer);
    ASSERT_FALSE(player.empty());
    const Flat hut = position(player.front());
    for (const char* name : {kSentry, "Radio"}) {
        const std::vector<tavrin::test::Json> lines = run.Object(name);
        std::size_t glance = lines.size();
        for (std::size_t i = 1; i < lines.size() && glance == lines.size(); ++i)
            if (lines[i].contains("motion") && lines[i]["motion"] == 11) glance = i;
        ASSERT_LT(glance, lines.size()) << name << " never glanced over his shoulder";
        ASSERT_GE(glance, 2u);
        const float at = lines[glance]["t"].get<float>();
        // The shot falls at 7 s; the glance is heard on the next line, and its motion ends
        // within two seconds (a glance the motion bank lacks holds the body for good).
        EXPECT_GT(at, 7.0f) << name;
        EXPECT_LT(at, 8.5f) << name;
        bool over = false;
        for (std::size_t i = glance + 1; i < lines.size() && i <= glance + 2; ++i)
            over = over || (lines[i].contains("motion") && lines[i]["motion"] != 11);
        EXPECT_TRUE(over) << name << " still glances two seconds on";
        // The sentry walks his round when the shot falls (the radio operator, who follows him,
        // may be at a turn of it), and is still on the move while he glances.
        if (std::string(name) != kSentry) continue;
        const Flat before = position(lines[glance - 2]), last = position(lines[glance - 1]), now = position(lines[glance]);
        const Flat way = last - before;
        ASSERT_GT(way.Length(), 0.2f) << name << " was not walking: " << lines[glance - 1].dump();
        EXPECT_GT((now - last).Length(), 0.2f) << name << " stood still: " << lines[glance].dump();
        // The hut lay more than a quarter turn off his way.
        const Flat toHut = hut - last;
        const float c = (way.x * toHut.x + way.y * toHut.y) / (way.Length() * toHut.Length());
        EXPECT_LT(c, std::cos(0.78539816f)) << name;
    }
    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
}

}  // namespace
