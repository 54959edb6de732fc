// The sound manager in the running sample mission: the listener follows the camera (its
// position and facing as the last camera message gave them, turning with the player's turn),
// and the gun files' sounds are all found at start.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr const char* kMission = "m01_kessa_pumphouse";

float Heading(const Json& forward) { return std::atan2(forward[1].get<float>(), forward[0].get<float>()); }

TEST(SoundListenerPlay, TheListenerIsTheCamerasAndTurnsWithThePlayer) {
    PlayRun run("sound-listener");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kMission, 300, "m01_walk_fire.txt"), 0) << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    const std::string log = run.Program().Log();
    EXPECT_EQ(log.find("***CANNOT FIND SOUND"), std::string::npos) << log.substr(0, 4000);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();

    // Each listener line against the camera message before it.
    std::vector<Json> listeners;
    const Json* camera = nullptr;
    for (const Json& line : run.Lines()) {
        if (line.contains("msg") && line["msg"] == "kMsgID_NewCameraPosition") camera = &line;
        if (!line.contains("listener")) continue;
        ASSERT_NE(camera, nullptr) << "no listener before the first camera: " << line.dump();
        EXPECT_EQ(line["listener"].get<int>(), 0);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(line["pos"][axis].get<float>(), (*camera)["p"][0][axis].get<float>(), 1e-3f) << line.dump();
            EXPECT_NEAR(line["fwd"][axis].get<float>(), (*camera)["p"][1][axis].get<float>(), 1e-3f) << line.dump();
        }
        listeners.push_back(line);
    }
    // 300 frames of 1/60 s: about four lines once the mission runs.
    ASSERT_GE(listeners.size(), 3u) << run.TraceText().substr(0, 2000);
    const Json& first = listeners.front();
    EXPECT_GT(first["fwd"][0].get<float>(), 0.9f * std::hypot(first["fwd"][0].get<float>(), first["fwd"][1].get<float>()))
        << "facing +x at the start: " << first.dump();
    // The camera rides behind and above the soldier's head.
    const std::vector<Json> player = run.Object(tavrin::test::m01::kPlayer);
    if (!player.empty()) {
        const Json& at = player.front();
        EXPECT_GT(first["pos"][2].get<float>(), at["pos"][2].get<float>() + 1.0f) << first.dump() << at.dump();
    }
    // The script turns right between frames 90 and 110: the facing swings clockwise.
    const float turned = Heading(listeners.back()["fwd"]) - Heading(first["fwd"]);
    EXPECT_LT(turned, -0.15f) << first.dump() << "\n" << listeners.back().dump();
}

}  // namespace
