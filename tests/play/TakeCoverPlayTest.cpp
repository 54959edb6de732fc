// The squad's take-cover step in the running game, on the quiet copy of the sample mission
// (sp_test_wingmen) played by data/input/wingmen_take_cover.txt: the player's burst alerts
// his squad and his tap's Advance sends a mate off as Bravo to a point north of the yard's
// tree; once Bravo is in position its take-cover step sends him running behind the tree,
// though his script already holds the post his squad's sectors gave him (a post that never
// ends by itself), and the step ends only once he is in cover. On the open yard's copy
// (sp_test_open_yard) the same play sends Bravo to open ground: his mate finds no cover, gets
// lower where he stands and holds there, and the step ends at once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"
#include "support/ProgramRun.h"
#include "support/TestEnvironment.h"

namespace {

using Record = tavrin::test::DruvoCapture;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kPopFront = 3;
constexpr std::int32_t kTeamTakeCoverType = 49;

struct Ground {
    float x = 0.0f;
    float y = 0.0f;
    float Distance(const Ground& o) const { return std::sqrt((x - o.x) * (x - o.x) + (y - o.y) * (y - o.y)); }
};

// The place of a soldier's once-a-second trace line.
Ground At(const tavrin::test::Json& line) { return Ground{line["pos"][0].get<float>(), line["pos"][1].get<float>()}; }

// Plays wingmen_take_cover.txt on the mission for 35 s with the tool listening (its stack
// changes kept) and reads the trace; the exit status.
int PlayWingmenTakeCover(tavrin::test::PlayRun& run, const char* mission, tavrin::test::DebugLinkReader& link) {
    const std::string script = tavrin::test::SourceDir() + "/data/input/wingmen_take_cover.txt";
    link.KeepStackChanges();
    const int status = tavrin::test::PlayListening(
        run, {"--frames", "2100", "--input-script", script, "-mission", mission}, [&](const std::string& line) {
            link.Take(line);
            return false;
        });
    run.ReadTrace(36.0);
    return status;
}

// When the take-cover step left the team's stack (-1 when it never did).
float TakeCoverStepEnd(const tavrin::test::DebugLinkReader& link, std::int32_t team) {
    for (const Bytes& r : link.StackChanges())
        if (Record::S32(r, 8) == team && Record::S32(r, 16) == kPopFront && Record::S32(r, 20) == kTeamTakeCoverType)
            return Record::Float(r, 0);
    return -1.0f;
}

TEST(PlayTakeCover, TheAdvancesTakeCoverStepSendsBravoRunningToCoverAheadOfHisPost) {
    tavrin::test::PlayRun run("take-cover");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    tavrin::test::DebugLinkReader link;
    // The tap comes at 18.4 s; Bravo is in position some 6 s later and in cover 4 s after.
    ASSERT_EQ(PlayWingmenTakeCover(run, "sp_test_wingmen", link), 0) << run.Program().StandardError();
    const std::vector<std::string>& texts = link.Texts();
    const std::string all = link.All();

    // Bravo reaches the Advance's point; its script then runs the take-cover step.
    float inPosition = -1.0f;
    std::int32_t bravo = -1;
    for (std::size_t i = 0; i < texts.size() && bravo < 0; ++i)
        if (texts[i].rfind("fire team _Bravo in position", 0) == 0) {
            inPosition = link.TextTimes()[i];
            bravo = link.TextOwners()[i];
        }
    ASSERT_GE(bravo, 0) << all;
    const float stepEnded = TakeCoverStepEnd(link, bravo);
    ASSERT_GT(stepEnded, inPosition) << "the take-cover step ended in the run\n" << all;

    // Bravo's one mate runs: he picks a cover point, gets there and says so, and only then
    // does the step end.
    std::string runner;
    float running = -1.0f, arrived = -1.0f;
    for (std::size_t i = 0; i < texts.size() && runner.empty(); ++i) {
        const std::size_t at = texts[i].find(": running for cover at ");
        if (link.TextTimes()[i] >= inPosition && at != std::string::npos) {
            runner = texts[i].substr(0, at);
            running = link.TextTimes()[i];
        }
    }
    ASSERT_FALSE(runner.empty()) << "nobody ran for cover after Bravo was in position\n" << all;
    Ground cover{1e6f, 1e6f};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const float t = link.TextTimes()[i];
        const std::string& text = texts[i];
        if (t < inPosition) continue;
        // "<name>: hiding from threat at location <threat> by crouching at <cover>" (or standing).
        if (text.rfind(runner + ": hiding from threat at location ", 0) == 0) {
            ASSERT_EQ(std::sscanf(text.c_str() + text.rfind(" at ") + 4, "%f %f", &cover.x, &cover.y), 2) << text;
        }
        if (arrived < 0.0f && text == "RunForCoverBehavior: " + runner + " says I'm done runnin', boy.") arrived = t;
    }
    EXPECT_TRUE(runner == "_Bram Holt" || runner == "_Tova Irre") << runner << " is one of the player's mates";
    ASSERT_GT(arrived, running) << runner << " never got to his cover\n" << all;
    EXPECT_LE(arrived, stepEnded + 0.02f) << "the step waits for its runner";

    // His place in the trace: where he stood when Bravo was in position, and where he was
    // once in cover: he moved, and to the cover point he chose.
    const std::vector<tavrin::test::Json> lines = run.Object(runner);
    ASSERT_FALSE(lines.empty()) << runner;
    Ground before{1e6f, 1e6f}, after{1e6f, 1e6f};
    for (const auto& line : lines) {
        const float t = line["t"].get<float>();
        if (t <= inPosition) before = At(line);
        if (t >= arrived && after.x == 1e6f) after = At(line);
    }
    ASSERT_NE(before.x, 1e6f);
    ASSERT_NE(after.x, 1e6f) << "a trace line after he got to cover";
    ASSERT_NE(cover.x, 1e6f) << "he chose a cover position\n" << all;
    EXPECT_GT(after.Distance(before), 2.0f) << runner << " ran from (" << before.x << ", " << before.y << ")";
    EXPECT_LT(after.Distance(cover), 1.0f) << runner << " stands at his cover (" << cover.x << ", " << cover.y << ")";
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// sp_test_open_yard: the squad starts 6 m east of the wingmen's start, so that the same play
// sends Bravo to about (2.3, 10.7), with no cover point within the take-cover step's search.
TEST(PlayTakeCover, OnTheOpenYardTheTakeCoverStepFindsNoCoverAndBravoCrouchesWhereHeStands) {
    tavrin::test::PlayRun run("take-cover-open");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    tavrin::test::DebugLinkReader link;
    // The tap comes at 18.4 s; Bravo is in position some 7 s later.
    ASSERT_EQ(PlayWingmenTakeCover(run, "sp_test_open_yard", link), 0) << run.Program().StandardError();
    const std::vector<std::string>& texts = link.Texts();
    const std::string all = link.All();

    float inPosition = -1.0f;
    std::int32_t bravo = -1;
    Ground point;
    for (std::size_t i = 0; i < texts.size() && bravo < 0; ++i)
        if (texts[i].rfind("fire team _Bravo in position: <", 0) == 0) {
            inPosition = link.TextTimes()[i];
            bravo = link.TextOwners()[i];
            ASSERT_EQ(std::sscanf(texts[i].c_str() + texts[i].find('<') + 1, "%f, %f", &point.x, &point.y), 2) << texts[i];
        }
    ASSERT_GE(bravo, 0) << all;
    // Premise: the Advance's point lies on the open ground of the yard.
    EXPECT_LT(point.Distance(Ground{2.3f, 10.7f}), 2.0f) << "Bravo's point (" << point.x << ", " << point.y << ")";

    // His mate searches once, finds nothing and runs nowhere.
    std::string mate;
    float gaveUp = -1.0f;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (link.TextTimes()[i] < inPosition) continue;
        EXPECT_EQ(texts[i].find(": running for cover at "), std::string::npos) << texts[i];
        const std::size_t at = texts[i].find(": no cover found");
        if (at != std::string::npos && mate.empty()) {
            mate = texts[i].substr(0, at);
            gaveUp = link.TextTimes()[i];
        }
    }
    ASSERT_FALSE(mate.empty()) << "nobody searched for cover after Bravo was in position\n" << all;
    EXPECT_TRUE(mate == "_Bram Holt" || mate == "_Tova Irre") << mate << " is one of the player's mates";
    EXPECT_LT(gaveUp - inPosition, 1.0f) << all;
    // The step ends at once: nobody is left running for cover.
    const float stepEnded = TakeCoverStepEnd(link, bravo);
    EXPECT_GE(stepEnded, gaveUp) << all;
    EXPECT_LT(stepEnded - gaveUp, 1.0f) << all;

    // He gets lower where he stands (upright to crouched) and holds there to the end of the run.
    const std::vector<tavrin::test::Json> lines = run.Object(mate);
    const tavrin::test::Json* held = nullptr;
    std::size_t seconds = 0;
    for (const auto& line : lines) {
        if (line["t"].get<float>() < gaveUp + 1.0f) continue;
        if (!held) held = &line;
        ++seconds;
        EXPECT_EQ(line["stance"].get<int>(), 1) << "crouched: " << line.dump();
        EXPECT_LT(At(line).Distance(At(*held)), 0.25f) << "from " << held->dump() << ": " << line.dump();
    }
    ASSERT_NE(held, nullptr) << "trace lines after he gave up";
    EXPECT_GE(seconds, 5u) << "seconds of the run after he gave up at " << gaveUp << " s";
    EXPECT_LT(At(*held).Distance(point), 3.0f) << mate << " holds at Bravo's point";
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

}  // namespace
