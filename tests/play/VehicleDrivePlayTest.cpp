// A player drives: on sp_vehicle_drive the player's soldier stands at the empty supply truck,
// the action button seats him at the wheel, his movement stick drives it (quarry_drive.txt:
// ahead, a turn to the right, the brake to a stop) and the action button gets him off; the
// picture from his seat goes with the truck.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/PlayRun.h"
#include "play/ShotRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr const char* kMission = "sp_vehicle_drive";
constexpr const char* kScript = "quarry_drive.txt";
constexpr const char* kTruck = "Supply Truck";
constexpr int kFrames = 1300;

// The once-a-second line of the object nearest a game time.
const Json& At(const std::vector<Json>& lines, float t) {
    const Json* best = &lines.front();
    for (const Json& line : lines)
        if (std::fabs(line["t"].get<float>() - t) < std::fabs((*best)["t"].get<float>() - t)) best = &line;
    return *best;
}

float Flat(const Json& a, const Json& b) {
    return std::hypot(a["pos"][0].get<float>() - b["pos"][0].get<float>(), a["pos"][1].get<float>() - b["pos"][1].get<float>());
}

// The player's soldier: the one the first pad controls.
std::vector<Json> PlayerLines(const PlayRun& run) {
    const std::vector<Json> control = run.Messages("kMsgID_LocalControlAvatar");
    if (control.empty()) return {};
    const std::uint32_t id = control.front()["p"][0].get<std::uint32_t>();
    std::vector<Json> found;
    for (const Json& line : run.Lines())
        if (line.contains("obj") && line["obj"] == "human" && line["id"] == id) found.push_back(line);
    return found;
}

TEST(PlayVehicleDrive, ThePlayerGetsInDrivesTurnsStopsAndGetsOut) {
    PlayRun run("vehicle-drive");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kMission, kFrames, kScript), 0) << run.Program().StandardError();
    const std::vector<Json> truck = run.Object(kTruck);
    const std::vector<Json> player = PlayerLines(run);
    ASSERT_GE(truck.size(), 20u);
    ASSERT_GE(player.size(), 20u);
    const std::uint32_t truckID = run.ObjectID(kTruck);
    const std::uint32_t playerID = player.front()["id"].get<std::uint32_t>();

    // The action button asks the truck for a seat, and later to let him off.
    const std::vector<Json> enter = run.Messages("kMsgID_EnterVehicle");
    ASSERT_EQ(enter.size(), 1u);
    EXPECT_EQ(enter[0]["p"][0].get<std::uint32_t>(), truckID);
    EXPECT_EQ(enter[0]["p"][1].get<std::uint32_t>(), playerID);
    EXPECT_EQ(enter[0]["f"].get<int>(), 200);
    const std::vector<Json> exit = run.Messages("kMsgID_ExitVehicle");
    ASSERT_EQ(exit.size(), 1u);
    EXPECT_EQ(exit[0]["f"].get<int>(), 1000);

    // Seated (the riding stance) from the first press to the second, on his feet after.
    EXPECT_EQ(At(player, 4.0f)["stance"].get<int>(), 3) << At(player, 4.0f).dump();
    EXPECT_EQ(At(player, 15.0f)["stance"].get<int>(), 3) << At(player, 15.0f).dump();
    EXPECT_EQ(player.back()["stance"].get<int>(), 0) << player.back().dump();
    EXPECT_NEAR(player.back()["pos"][2].get<float>(), 0.0f, 0.1f) << "on the ground: " << player.back().dump();
    EXPECT_LT(Flat(player.back(), truck.back()), 4.0f) << "beside the truck: " << player.back().dump();

    // The truck stands until the gas (frame 300), then goes east over 30 m.
    const Json& start = truck.front();
    EXPECT_LT(Flat(At(truck, 4.9f), start), 0.05f) << At(truck, 4.9f).dump();
    const Json& ahead = At(truck, 8.0f);
    EXPECT_GT(ahead["pos"][0].get<float>() - start["pos"][0].get<float>(), 25.0f) << ahead.dump();
    EXPECT_LT(std::fabs(ahead["pos"][1].get<float>() - start["pos"][1].get<float>()), 1.0f) << "straight: " << ahead.dump();
    // The stick to the right turns it south.
    const Json& turned = At(truck, 10.0f);
    EXPECT_LT(turned["pos"][1].get<float>(), ahead["pos"][1].get<float>() - 8.0f) << turned.dump();
    // The brake stops it, and it stays stopped with him in it and after he is off.
    const Json& stopped = At(truck, 12.0f);
    for (const Json& line : truck) {
        if (line["t"].get<float>() < 12.0f) continue;
        EXPECT_LT(Flat(line, stopped), 0.05f) << line.dump();
        EXPECT_NEAR(line["pos"][2].get<float>(), 0.0f, 0.05f) << line.dump();
    }
    // 30 m of road and more from where it stood.
    EXPECT_GT(Flat(stopped, start), 30.0f) << stopped.dump();
    EXPECT_FALSE(truck.back()["dead"].get<bool>());
}

// Two pictures from the driver's seat, seated before the drive and stopped after it: the cab
// in the lower part of the picture rides with him, the quarry above it has changed.
TEST(PlayVehicleDrive, TheDriversPictureGoesWithTheTruck) {
    PlayRun run("vehicle-drive-shots");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path before = run.Program().Root() / "seated.png";
    const std::filesystem::path after = run.Program().Root() / "driven.png";
    const int status = run.Play(kMission, 720, kScript,
                                {"--gfx", "gl", "--screenshot", "290:" + before.string(), "--screenshot",
                                 "700:" + after.string()});
    if (tavrin::test::NoHeadlessGL(status, run.Program())) GTEST_SKIP() << "no headless GL";
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    tavrin::test::Picture seated, driven;
    ASSERT_TRUE(plat::ReadPng(before.c_str(), seated.width, seated.height, seated.rgba));
    ASSERT_TRUE(plat::ReadPng(after.c_str(), driven.width, driven.height, driven.rgba));
    ASSERT_EQ(seated.width, 640u);
    ASSERT_EQ(driven.width, 640u);
    const tavrin::test::Rect scene{0, 0, 640, 340};
    const tavrin::test::Rect cab{0, 380, 640, 480};
    const std::uint32_t cabPixels = 640u * 100u;
    // The cab's shading changes a little with the truck's heading to the sun; the scene
    // beyond it changes wholly.
    constexpr int kBy = 40;
    EXPECT_GT(seated.CountDiffering(driven, scene, kBy), 640u * 340u / 5) << "the quarry seen from the truck has moved";
    EXPECT_LT(seated.CountDiffering(driven, cab, kBy), cabPixels / 20) << "the cab stays round the driver";
}

}  // namespace
