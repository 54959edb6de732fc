// The gunship of the ford mission: it stands landed on the bank where the mission puts it,
// and the yard's mounted gun, manned and fired at it (m01_gunner.txt: the player of this
// mission starts where m01's does, and the gun stands where m01's does), sets it burning
// until it explodes four seconds after the last fatal hit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr const char* kMission = "sp_vehicle_ford_run";
constexpr const char* kGunship = "Kite";
constexpr int kFramesPerSecond = 60;

#define PLAY_OR_SKIP(run)                                                                 \
    do {                                                                                  \
        if (!(run).HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";       \
    } while (0)

// The vehicle-damage messages about the gunship.
std::vector<Json> DamageOf(const PlayRun& run, std::uint32_t id) {
    std::vector<Json> found;
    for (const Json& line : run.Messages("kMsgID_VehicleDamaged"))
        if (!line["p"].empty() && line["p"][0] == id) found.push_back(line);
    return found;
}

TEST(PlayAirVehicles, TheGunshipStandsLandedOnTheBank) {
    PlayRun run("gunship");
    PLAY_OR_SKIP(run);
    ASSERT_EQ(run.Play(kMission, 200), 0) << run.Program().StandardError();
    const std::vector<Json> gunship = run.Object(kGunship);
    ASSERT_FALSE(gunship.empty()) << "the helicopter is made on the host";
    for (const Json& line : gunship) {
        EXPECT_NEAR(line["pos"][0].get<float>(), 15.5f, 0.1f) << line.dump();
        EXPECT_NEAR(line["pos"][1].get<float>(), 8.2f, 0.1f) << line.dump();
        EXPECT_NEAR(line["pos"][2].get<float>(), 0.0f, 0.5f) << "on the ground: " << line.dump();
        EXPECT_FALSE(line["dead"].get<bool>());
    }
    EXPECT_TRUE(DamageOf(run, run.ObjectID(kGunship)).empty());
}

TEST(PlayAirVehicles, TheYardGunSetsTheGunshipBurningUntilItExplodes) {
    PlayRun run("gunship-down");
    PLAY_OR_SKIP(run);
    ASSERT_EQ(run.Play(kMission, 1500, "m01_gunner.txt"), 0) << run.Program().StandardError();
    // The rounds that hit the gunship are reported as hits on an object that is not a soldier.
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
    const std::uint32_t gunship = run.ObjectID(kGunship);
    ASSERT_NE(gunship, 0xFFFFFFFFu);
    const std::vector<Json> bursts = run.Messages("kMsgID_ControllerStoppedShooting");
    ASSERT_GE(bursts.size(), 2u) << "he mans the gun and fires a short burst and a long one";
    const std::vector<Json> damage = DamageOf(run, gunship);
    ASSERT_EQ(damage.size(), 1u) << "one destruction, when the burn ends";
    EXPECT_EQ(damage[0]["p"][2], 3) << "destroyed, by gunshots";
    // Every round of the long burst hits it and starts the burn again: it explodes four
    // seconds after the last one, when the overheated gun stopped.
    const int lastRound = bursts.back()["f"].get<int>();
    EXPECT_NEAR(damage[0]["f"].get<int>() - lastRound, 4 * kFramesPerSecond, 2);
    const std::vector<Json> lines = run.Object(kGunship);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back()["dead"].get<bool>()) << lines.back().dump();
}

}  // namespace
