// The destructible objects of m01's map in the running game: the script lets the pump house's
// shed break under blasts, and the grenade of m01_grenade.txt, going off by the sentry beside
// it, breaks it on every system with one destroy message and throws the fuel drum beyond it
// clear; the map's destructible-object file names only objects the map has. With the console's
// "BigShot" on, one round of m01_water_tank.txt breaks the water tank, which the script never
// lets break; without it the round leaves its mark and the tank stands.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "play/ConsolePlayRun.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;
using tavrin::test::TraceMessages;

TEST(PlayDestructibles, TheGrenadeBreaksTheShed) {
    PlayRun run("destructibles-grenade");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // The player's grenade alone: the sides' fighting would move the squad into its way. He
    // throws from where the script was written, and the clear start inserts his mates south-east
    // of that place, for every seed (a mate beside it would push him off his aim).
    ASSERT_EQ(run.PlayWithLoadLines(tavrin::test::m01::kClearStartMission, 560, "m01_grenade.txt",
                                    {"toggleAI", tavrin::test::m01::kPlaceAtScriptStart}, {"--seed", "3"}),
              0)
        << run.Program().StandardError();
    const std::vector<Json> player = run.Object(tavrin::test::m01::kPlayer);
    ASSERT_FALSE(player.empty());
    for (const char* mate : {"_Bram Holt", "_Tova Irre"}) {
        const std::vector<Json> lines = run.Object(mate);
        ASSERT_FALSE(lines.empty()) << mate;
        const double apart = std::hypot(lines.front()["pos"][0].get<double>() - player.front()["pos"][0].get<double>(),
                                        lines.front()["pos"][1].get<double>() - player.front()["pos"][1].get<double>());
        ASSERT_GT(apart, 0.9) << mate << " starts beside the player";
    }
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

    // The same blast pushes the fuel drum (a free rigid body, 2.2 m off) away from it: one
    // 867 of the explosion kind from the master, whose magnitude grows with the distance
    // (200 x (1 - (5 - d) / 5), about 90 here), and the drum is thrown clear of where it stood.
    const std::vector<Json> pushed = run.Messages("kMsgID_RigidBodyDamaged");
    ASSERT_EQ(pushed.size(), 1u) << "the blast reaches the drum past the sentry it kills";
    EXPECT_EQ(pushed[0]["f"].get<int>(), blastFrame);
    EXPECT_EQ(pushed[0]["p"][1].get<int>(), 128);
    EXPECT_NEAR(pushed[0]["p"][4].get<int>(), 90, 5);
    const std::vector<Json> drum = run.Object("fuel_drum");
    ASSERT_GE(drum.size(), 2u);
    EXPECT_EQ(drum.front()["obj"], "rigidbody");
    const auto away = [&](const Json& line) {
        return std::hypot(line["pos"][0].get<float>() - point[0].get<float>(),
                          line["pos"][1].get<float>() - point[1].get<float>());
    };
    EXPECT_LT(away(drum.front()), 2.5f);
    EXPECT_GT(away(drum.back()), away(drum.front()) + 2.0f) << drum.back().dump();

    // The load finds both objects its destructible-object file names.
    const std::string artists = run.Program().Log("KV2_ARTIST.log");
    EXPECT_EQ(artists.find("DSO File has an entry for object"), std::string::npos) << artists.substr(0, 2000);
    EXPECT_EQ(artists.find("SimDestructible"), std::string::npos) << "every piece has its entry";
}

TEST(PlayDestructibles, ABigShotBreaksTheWaterTank) {
    const struct {
        bool bigShot;
        std::size_t breaks;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bigShot ? "BigShot" : "plain round");
        tavrin::test::ConsolePlayRun run(c.bigShot ? "destructibles-bigshot" : "destructibles-round");
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        const std::filesystem::path trace = run.Program().Root() / "trace.jsonl";
        const std::string script = (std::filesystem::path(tavrin::test::SourceDir()) / "data" / "input" / "m01_water_tank.txt").string();
        run.Program().UseSourceDataWithLoadLines({tavrin::test::m01::kPlaceAtScriptStart});
        // The sample mission's copy whose squad starts clear of the script's start.
        ASSERT_TRUE(run.Start({"--trace", trace.string(), "--frames", "600", "--input-script", script, "-mission",
                               tavrin::test::m01::kClearStartMission}))
            << run.Program().StandardError();
        // The player's round alone: the sides' fighting would put more into the tank.
        run.SendAfterLoad("toggleAI");
        if (c.bigShot) run.Send("BigShot");
        // The program ends by itself after its frames.
        for (int i = 0; i < 1200 && TraceMessages(trace, "kMsgID_Quit").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(run.Stop(), 0);

        const std::vector<Json> hits = TraceMessages(trace, "kMsgID_GunshotHitController");
        ASSERT_EQ(hits.size(), 1u) << "one round, into the tank";
        const std::uint32_t tank = hits[0]["p"][3].get<std::uint32_t>();
        const std::vector<Json> destroyed = TraceMessages(trace, "kMsgID_DestroySimDestructible");
        ASSERT_EQ(destroyed.size(), c.breaks);
        if (c.breaks == 0) continue;
        EXPECT_EQ(destroyed[0]["p"][0].get<std::uint32_t>(), tank);
        EXPECT_EQ(destroyed[0]["f"], hits[0]["f"]) << "broken by the round";
        EXPECT_FLOAT_EQ(destroyed[0]["p"][2].get<float>(), 1500.0f) << "BigShot's own impulse";
    }
}

}  // namespace
