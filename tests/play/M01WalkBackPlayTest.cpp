// The first sample mission's player steps back with the left stick held back: the backward
// walk's motion carries him (a motion without frames would leave him standing).
#include <gtest/gtest.h>

#include <string>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

// m01_walk_back.txt: a turn to the north, then four seconds of the stick held half back. He
// starts east of the insertion zone, clear of his squad's random places in it, with the AI
// off from the load, so that no teammate walks into his way.
TEST(PlayM01, ThePlayerStepsBackWithTheStickHeldBack) {
    PlayRun run("walkback");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.PlayWithLoadLines(tavrin::test::m01::kMission, 600, "m01_walk_back.txt", {"toggleAI", "teleport 3.9 5.45"}), 0) << run.Program().StandardError();
    const std::vector<Json> player = run.Object(tavrin::test::m01::kPlayer);
    ASSERT_GE(player.size(), 5u) << run.TraceText().substr(0, 2000);
    const Json& first = player.front();
    const Json& last = player.back();
    const float dx = last["pos"][0].get<float>() - first["pos"][0].get<float>();
    const float dy = last["pos"][1].get<float>() - first["pos"][1].get<float>();
    // Four seconds at the slow pace: some 2.8 m.
    EXPECT_LT(dy, -2.0f) << "he goes back, south: " << first.dump() << " -> " << last.dump();
    EXPECT_GT(dy, -3.5f) << "at the slow pace";
    EXPECT_LT(dx * dx, dy * dy) << "mostly straight back";
    EXPECT_FALSE(last["dead"].get<bool>());
}

}  // namespace
