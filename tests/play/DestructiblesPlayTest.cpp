// The destructible objects of m01's map in the running game: the script lets the pump house's
// shed break under blasts, and the grenade of m01_grenade.txt, going off by the sentry beside
// it, breaks it on every system with one destroy message; the map's destructible-object file
// names only objects the map has.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr const char* kMission = "m01_kessa_pumphouse";

TEST(PlayDestructibles, TheGrenadeBreaksTheShed) {
    PlayRun run("destructibles-grenade");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kMission, 560, "m01_grenade.txt"), 0) << run.Program().StandardError();
    // The script's first update allows the shed's breaking under blasts, force 3000.
    const std::vector<Json> allowed = run.Messages("kMsgID_ObjectAllowExplosionDamage");
    ASSERT_EQ(allowed.size(), 1u) << run.TraceText().substr(0, 2000);
    const std::uint32_t shed = allowed[0]["p"][0].get<std::uint32_t>();
    EXPECT_FLOAT_EQ(allowed[0]["p"][1].get<float>(), 3000.0f);
    EXPECT_LT(allowed[0]["f"].get<int>(), 10);

    const long detonation = run.FindMessage("kMsgID_DetonateProjectile");
    ASSERT_GE(detonation, 0) << "the grenade goes off";
    const int blastFrame = run.Lines()[static_cast<std::size_t>(detonation)]["f"].get<int>();
    const std::vector<Json> destroyed = run.Messages("kMsgID_DestroySimDestructible");
    ASSERT_EQ(destroyed.size(), 1u) << "one break, decided once";
    const Json& destroy = destroyed[0];
    EXPECT_EQ(destroy["p"][0].get<std::uint32_t>(), shed);
    EXPECT_EQ(destroy["f"].get<int>(), blastFrame) << "in the frame of the blast";
    EXPECT_FLOAT_EQ(destroy["p"][2].get<float>(), 3000.0f);
    // Broken from the blast's centre, by the sentry's post (12, 10).
    const Json& point = destroy["p"][1];
    EXPECT_LT(std::hypot(point[0].get<float>() - 12.0f, point[1].get<float>() - 10.0f), 1.5f) << destroy.dump();

    // The load finds both objects its destructible-object file names.
    const std::string artists = run.Program().Log("KV2_ARTIST.log");
    EXPECT_EQ(artists.find("DSO File has an entry for object"), std::string::npos) << artists.substr(0, 2000);
    EXPECT_EQ(artists.find("SimDestructible"), std::string::npos) << "every piece has its entry";
}

}  // namespace
