// Mill crossing's train in play: an engine and two boxcars along the ford, set hinge to hinge
// as they connect, roll east toward the mill siding and keep their spacing.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

TEST(PlayTrainCars, TheFordTrainRollsEastCoupled) {
    PlayRun run("train");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play("sp_mission_mill_crossing", 12 * 60), 0) << run.Program().StandardError();

    const char* names[] = {"Ford Engine", "Ford Boxcar 1", "Ford Boxcar 2"};
    std::vector<std::vector<Json>> cars;
    for (const char* name : names) {
        cars.push_back(run.Object(name));
        ASSERT_GE(cars.back().size(), 10u) << name;
        for (const Json& line : cars.back()) ASSERT_EQ(line["obj"], "train") << line.dump();
    }
    const std::size_t lines = cars[0].size();
    for (const auto& car : cars) ASSERT_EQ(car.size(), lines);
    for (std::size_t i = 0; i < lines; ++i) {
        for (std::size_t c = 0; c < cars.size(); ++c) {
            const Json& pos = cars[c][i]["pos"];
            EXPECT_NEAR(pos[1].get<float>(), -20.0f, 0.1f) << cars[c][i].dump();
            EXPECT_NEAR(pos[2].get<float>(), 0.0f, 0.1f) << "on the ground: " << cars[c][i].dump();
        }
        // The couplings: the engine's back and a boxcar's front 8.1 m apart, the boxcars' 7.6.
        EXPECT_NEAR(cars[0][i]["pos"][0].get<float>() - cars[1][i]["pos"][0].get<float>(), 8.1f, 0.05f);
        EXPECT_NEAR(cars[1][i]["pos"][0].get<float>() - cars[2][i]["pos"][0].get<float>(), 7.6f, 0.05f);
    }
    // East at about its 0.8 m/s, a little less for the damping each frame takes.
    const float seconds = cars[0].back()["t"].get<float>() - cars[0].front()["t"].get<float>();
    const float runX = cars[0].back()["pos"][0].get<float>() - cars[0].front()["pos"][0].get<float>();
    EXPECT_GT(runX / seconds, 0.6f);
    EXPECT_LT(runX / seconds, 0.85f);
    EXPECT_EQ(run.Program().Log().find("Could not create train car"), std::string::npos);
}

}  // namespace
