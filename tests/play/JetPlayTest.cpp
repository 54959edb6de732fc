// The militia's jet of the jet-pass mission: it stands where the mission puts it until the
// script's placement a second in puts the Lance 40 m up west of the ford and sends it east,
// where it flies on by itself, level, at the speed it was given.
#include <gtest/gtest.h>

#include <vector>

#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

TEST(PlayJet, TheScriptPlacesTheLanceAndItFliesOnEastAtTheSpeedItWasGiven) {
    PlayRun run("jet-pass");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play("sp_test_jet_pass", 300), 0) << run.Program().StandardError();
    const std::vector<Json> lance = run.Object("Lance");
    ASSERT_GE(lance.size(), 4u) << "the jet is made";
    // Where the mission stands it, until the placement.
    EXPECT_LT(lance.front()["t"].get<float>(), 1.0f);
    EXPECT_NEAR(lance.front()["pos"][0].get<float>(), 15.5f, 0.1f);
    EXPECT_NEAR(lance.front()["pos"][1].get<float>(), 8.2f, 0.1f);
    // After it: 40 m up on the line y = 20, 60 m/s east.
    for (std::size_t i = 1; i < lance.size(); ++i) {
        const Json& line = lance[i];
        const float t = line["t"].get<float>();
        if (t < 1.5f) continue;
        EXPECT_NEAR(line["pos"][1].get<float>(), 20.0f, 0.01f) << line.dump();
        EXPECT_NEAR(line["pos"][2].get<float>(), 40.0f, 0.01f) << line.dump();
        if (lance[i - 1]["t"].get<float>() < 1.5f) continue;
        const float dx = line["pos"][0].get<float>() - lance[i - 1]["pos"][0].get<float>();
        EXPECT_NEAR(dx / (t - lance[i - 1]["t"].get<float>()), 60.0f, 0.5f) << line.dump();
    }
    EXPECT_GT(lance.back()["pos"][0].get<float>(), 100.0f) << lance.back().dump();
    EXPECT_EQ(run.TraceText().find("Facing of no length"), std::string::npos);
}

}  // namespace
