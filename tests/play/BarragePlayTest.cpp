// A mission's barrage in the running game: mill crossing's script opens the mill mortars on
// their pit, where a militia loader stands; the rounds land inside the pit (the zone walks four
// metres east once he is down), one of them kills him, the death block writes its line, and
// the script's stop lets the last rounds land.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

struct Impact {
    float x, y, z;
    int visualType;
    float t;
};

// The explosion effect's compact payload: three 16-bit coordinates of 1/64 m, two unit-vector
// words, then the visual type, room and flags bytes.
Impact ReadImpact(const Json& msg) {
    const std::string hex = msg["p"][0]["hex"].get<std::string>();
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16)); };
    const auto coordinate = [&](std::size_t i) {
        return static_cast<float>(static_cast<std::int16_t>(byte(i) | byte(i + 1) << 8)) / 64.0f;
    };
    return {coordinate(0), coordinate(2), coordinate(4), byte(10), msg["t"].get<float>()};
}

TEST(PlayBarrage, TheMortarsLandInTheirPitAndKillTheLoader) {
    PlayRun run("barrage");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play("sp_mission_mill_crossing", 35 * 60), 0) << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());

    // No launch effects: only the shown launches are sent, with launch type 0, each landing
    // two seconds later.
    const std::vector<Json> launches = run.Messages("kMsgID_LaunchBarrageShell");
    ASSERT_GE(launches.size(), 3u);
    for (const Json& launch : launches) {
        EXPECT_EQ(launch["p"][1].get<int>(), 0) << launch.dump();
        EXPECT_TRUE(launch["p"][2].get<bool>()) << launch.dump();
        EXPECT_NEAR(launch["p"][5].get<float>() - launch["t"].get<float>(), 2.0f, 0.05f) << launch.dump();
    }
    const std::vector<Json> impacts = run.Messages("kMsgID_DisplaySceneExplosionEffect");
    ASSERT_GE(impacts.size(), launches.size());
    for (const Json& msg : impacts) {
        const Impact impact = ReadImpact(msg);
        // The pit, 20-30 m on both axes, and the four metres it walks east.
        EXPECT_GE(impact.x, 20.0f) << msg.dump();
        EXPECT_LE(impact.x, 34.0f) << msg.dump();
        EXPECT_GE(impact.y, 20.0f) << msg.dump();
        EXPECT_LE(impact.y, 30.0f) << msg.dump();
        EXPECT_EQ(impact.visualType, 8) << "the 60 mm mortar's explosion";
        // Stopped at 30 s, the rounds in flight land within their two seconds.
        EXPECT_LE(impact.t, 32.1f) << msg.dump();
    }
    for (const Json& launch : launches) EXPECT_LE(launch["t"].get<float>(), 30.1f) << launch.dump();

    // The loader dies to a round and the death block writes its line.
    const std::uint32_t loader = run.ObjectID("Loader");
    ASSERT_NE(loader, 0xFFFFFFFFu);
    bool killed = false;
    for (const Json& msg : run.Messages("kMsgID_HumanKilled")) killed = killed || msg["p"][0].get<std::uint32_t>() == loader;
    EXPECT_TRUE(killed);
    EXPECT_TRUE(run.Object("Loader").back()["dead"].get<bool>());
    const std::string log = run.Program().Log();
    EXPECT_NE(log.find("Script Debug Output: The mortar crew's loader is down"), std::string::npos) << log.substr(0, 4000);
    EXPECT_NE(log.find("Script Trace: Barrage Walk Initiated"), std::string::npos);
    // The squad far from the pit is not touched.
    for (const char* name : {"_Ora Vane", "_Bram Holt", "_Tova Irre"}) EXPECT_FALSE(run.Object(name).back()["dead"].get<bool>()) << name;
}

}  // namespace
