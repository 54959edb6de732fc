// The militia's jet of the jet-pass mission: it stands where the mission puts it until the
// script's placement a second in puts the Lance 40 m up west of the ford and sends it east,
// where it flies on by itself, level, at the speed it was given. On the jet-plan copy its AI
// runs the plan it was given, and a respawn starts the AI again: its script emptied and the
// debugging tool told of the vehicle where it now stands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;
using Record = tavrin::test::DruvoCapture;

bool Near(const Json& v, float x, float y, float z) {
    return v.is_array() && v.size() == 3 && std::fabs(v[0].get<float>() - x) < 0.05f &&
           std::fabs(v[1].get<float>() - y) < 0.05f && std::fabs(v[2].get<float>() - z) < 0.05f;
}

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

// Its plan: two points on its line east and a wait. The jet's AI holds the first point while
// the jet flies as placed; the respawn at 4 s puts it at the west zone, standing, and its AI
// starts again: no steps left, and a status record of the vehicle (kind 3) at the zone.
TEST(PlayJet, TheLancesAIRunsItsPlanAndStartsAgainWhenTheJetIsRespawned) {
    PlayRun run("jet-plan");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    constexpr std::uint32_t kStatusRecord = 2;
    constexpr std::uint32_t kKindVehicle = 3;
    struct Status {
        std::int32_t id;
        float x, y;
    };
    std::vector<Status> heard;
    const auto take = [&](const std::string& line) {
        if (line.rfind("XKVV!", 0) != 0) return false;
        const std::vector<std::uint8_t> r = Record::Unescape(line);
        if (r.size() >= 77 && Record::U32(r, 4) == kStatusRecord && Record::U32(r, 12) == kKindVehicle)
            heard.push_back({Record::S32(r, 8), Record::Float(r, 60), Record::Float(r, 64)});
        return false;
    };
    const int status = tavrin::test::PlayListening(run, {"--frames", "420", "-mission", "sp_test_jet_plan"}, take);
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    run.ReadTrace();
    const std::vector<Json> lance = run.Object("Lance");
    ASSERT_FALSE(lance.empty());
    const std::uint32_t id = run.ObjectID("Lance");
    bool planned = false, flown = false, restarted = false;
    for (const Json& line : lance) {
        const float t = line["t"].get<float>();
        const Json& ai = line["ai"];
        if (t < 4.0f) {
            // The plan's three steps, the first point its target, all the way.
            EXPECT_EQ(ai["steps"], 3) << line.dump();
            EXPECT_TRUE(Near(ai["move"], 0.0f, 20.0f, 40.0f)) << line.dump();
            planned = true;
            if (t > 1.5f) flown = flown || line["pos"][0].get<float>() > -60.0f + 60.0f * (t - 1.5f);
        } else if (t > 4.5f) {
            EXPECT_EQ(ai["steps"], 0) << line.dump();
            EXPECT_NEAR(line["pos"][0].get<float>(), -60.0f, 0.1f) << line.dump();
            EXPECT_NEAR(line["pos"][1].get<float>(), 20.0f, 0.1f) << line.dump();
            restarted = true;
        }
    }
    EXPECT_TRUE(planned && flown && restarted) << lance.front().dump() << "\n" << lance.back().dump();
    // The respawn's status record: the vehicle where it now stands.
    bool told = false;
    for (const Status& s : heard)
        told = told || (s.id == static_cast<std::int32_t>(id) && std::fabs(s.x + 60.0f) < 0.1f && std::fabs(s.y - 20.0f) < 0.1f);
    EXPECT_TRUE(told) << heard.size() << " vehicle status records";
}

}  // namespace
