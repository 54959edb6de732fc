// The first sample mission's player and his weapons: his rounds spread by his reticule, wider
// while he turns than while he stands still.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr const char* kMission = "m01_kessa_pumphouse";
constexpr const char* kPlayer = "_Ora Vane";

std::uint32_t IdOf(const PlayRun& run, const std::string& name) {
    const std::vector<Json> lines = run.Object(name);
    return lines.empty() ? 0xFFFFFFFFu : lines.front()["id"].get<std::uint32_t>();
}

// The up component of each round's direction the soldier fired within the frames.
std::vector<float> RoundRises(const PlayRun& run, std::uint32_t shooter, int from, int to) {
    std::vector<float> rises;
    for (const Json& shot : run.Messages("kMsgID_Gunshot")) {
        const int frame = shot["f"].get<int>();
        if (frame < from || frame >= to || shot["p"][0] != shooter) continue;
        rises.push_back(shot["p"][3][2].get<float>());
    }
    return rises;
}

float StandardDeviation(const std::vector<float>& values) {
    double sum = 0.0, squares = 0.0;
    for (float v : values) sum += v;
    const double mean = values.empty() ? 0.0 : sum / static_cast<double>(values.size());
    for (float v : values) squares += (v - mean) * (v - mean);
    return values.empty() ? 0.0f : static_cast<float>(std::sqrt(squares / static_cast<double>(values.size())));
}

// m01_spread.txt: 30 single shots into the sky standing still, a reload, 30 while turning. The
// turn does not move the look up or down, so the rise of the rounds spreads by the reticule
// alone: it opens to the gun's turn band while he turns.
TEST(PlayWeapons, RoundsFiredWhileTurningSpreadWiderThanStandingStill) {
    PlayRun run("spread");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kMission, 2760, "m01_spread.txt"), 0) << run.Program().StandardError();
    const std::uint32_t player = IdOf(run, kPlayer);
    const std::vector<float> still = RoundRises(run, player, 0, 1320);
    const std::vector<float> turning = RoundRises(run, player, 1500, 2760);
    ASSERT_EQ(still.size(), 30u);
    ASSERT_EQ(turning.size(), 30u);
    const float stillSpread = StandardDeviation(still), turningSpread = StandardDeviation(turning);
    EXPECT_GT(stillSpread, 0.0f) << "even standing still each round kicks the reticule";
    EXPECT_GT(turningSpread, 2.0f * stillSpread) << "standing " << stillSpread << ", turning " << turningSpread;
    EXPECT_FALSE(run.Object(kPlayer).back()["dead"].get<bool>());
}

}  // namespace
