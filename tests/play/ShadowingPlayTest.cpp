// The soldiers' shadowing in the first sample mission: a soldier under the hut's roof stands
// shaded from the scene's light and one in the open yard does not. The player, placed in the
// yard south of the hut, walks in through its door (gate_walk_in.txt) and his level rises to
// full shade as he comes under the roof; the trace carries each soldier's level once a second.
#include <gtest/gtest.h>

#include <string>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using namespace tavrin::test::m01;
using tavrin::test::Json;
using tavrin::test::PlayRun;

// Under the hut's roof (the gate walk's insertion zone, where its squad starts).
bool InTheHut(const Json& line) {
    const float x = line["pos"][0].get<float>(), y = line["pos"][1].get<float>();
    return x > 4.8f && x < 7.2f && y > -1.2f && y < 1.2f;
}

TEST(PlayShadowing, ThePlayerWalkingIntoTheHutComesIntoItsShadeAndTheYardsSentryStaysLit) {
    PlayRun run("shadowing");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.PlayWithLoadLines(kGateWalkMission, 600, "gate_walk_in.txt", {"teleport 6.3 -5.5"}, {"--seed", "1"}), 0)
        << run.Program().StandardError();
    bool litInTheYard = false, shadedInside = false;
    float before = -1.0f;
    std::string path;
    for (const Json& line : run.Object(kPlayer)) {
        const float shade = line["shade"].get<float>();
        path += line.dump() + "\n";
        EXPECT_GE(shade, before) << "he only walks further in";
        before = shade;
        // The level fades over half a second; a second's line after he stops is well inside.
        if (line["pos"][1].get<float>() < -3.0f) {
            EXPECT_FLOAT_EQ(shade, 0.0f) << "in the yard";
            litInTheYard = true;
        }
        if (InTheHut(line) && line["t"].get<float>() > 8.5f) {
            EXPECT_FLOAT_EQ(shade, 1.0f) << "under the roof";
            shadedInside = true;
        }
    }
    EXPECT_TRUE(litInTheYard) << path;
    EXPECT_TRUE(shadedInside) << "he walks in through the door (the premise)\n" << path;
    // His mates never left the hut; the yard's sentry walks in the open.
    for (const Json& line : run.Object(kSquadMates[0])) {
        if (!InTheHut(line) || line["t"].get<float>() < 1.5f) continue;
        EXPECT_FLOAT_EQ(line["shade"].get<float>(), 1.0f) << line.dump();
    }
    unsigned sentryLines = 0;
    for (const Json& line : run.Object(kSentry)) {
        EXPECT_FLOAT_EQ(line["shade"].get<float>(), 0.0f) << line.dump();
        ++sentryLines;
    }
    EXPECT_GT(sentryLines, 5u);
}

}  // namespace
