// The radar in the running game: the radar drill (sp_test_radar, m01 whose first objective points
// at a zone about 39 m north-west) with the player put 15 m west of his squad at load. At frame 120
// (a frame of the trace's soldier lines) the radar's region, centre (537, 107) and radius 49, shows
// the own marker at the centre, each squad mate's arrow where his trace position maps (40 m to 49
// pixels, heading-up by the camera's heading), the objective on the rim and the militia the squad
// sees where they stand.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "play/M01Names.h"
#include "play/ShotRun.h"

namespace {

using tavrin::test::Picture;
using tavrin::test::ShotRun;

constexpr float kCentreX = 537.0f, kCentreY = 107.0f;

struct Colour {
    int r, g, b;
};
// The layout's colour ids: the own marker 25, the mates 84, the objective of kind 2 92, the
// other side's contacts 93.
constexpr Colour kOwn{255, 242, 153}, kMate{77, 153, 230}, kObjective{255, 166, 38}, kEnemy{242, 51, 38};

bool Is(const Picture& shot, int x, int y, const Colour& c) {
    if (x < 0 || y < 0 || x >= static_cast<int>(shot.width) || y >= static_cast<int>(shot.height)) return false;
    const std::uint8_t* p = shot.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    return std::abs(p[0] - c.r) <= 24 && std::abs(p[1] - c.g) <= 24 && std::abs(p[2] - c.b) <= 24;
}

// The pixels of the colour within `reach` of a point, and their centre.
struct Blob {
    int count = 0;
    float x = 0.0f, y = 0.0f;
};
Blob Near(const Picture& shot, float px, float py, int reach, const Colour& c) {
    Blob blob;
    for (int y = static_cast<int>(py) - reach; y <= static_cast<int>(py) + reach; ++y) {
        for (int x = static_cast<int>(px) - reach; x <= static_cast<int>(px) + reach; ++x) {
            if (!Is(shot, x, y, c)) continue;
            ++blob.count;
            blob.x += static_cast<float>(x) + 0.5f;
            blob.y += static_cast<float>(y) + 0.5f;
        }
    }
    if (blob.count) blob.x /= static_cast<float>(blob.count), blob.y /= static_cast<float>(blob.count);
    return blob;
}

struct Seen {
    float x = 0.0f, y = 0.0f;
    bool dead = false;
};

TEST(PlayRadar, TheRadarShowsTheSquadTheObjectiveAndTheMilitiaWhereTheyStand) {
    ShotRun run("radar");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.UseMission("sp_test_radar");
    run.AtLoad({"teleport -11 4"});
    const int status = run.Play("", 125, 120);
    SHOT_OR_SKIP(run, status);
    // Frame 120's soldier lines and the player's camera heading.
    std::map<std::string, Seen> soldiers;
    float headingX = 0.0f, headingY = 0.0f;
    std::ifstream in(run.Program().Root() / "trace.jsonl");
    for (std::string text; std::getline(in, text);) {
        const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
        if (!line.is_object() || line.value("f", -1) != 120) continue;
        if (line.value("obj", "") == "human")
            soldiers[line["name"]] = Seen{line["pos"][0], line["pos"][1], line["dead"]};
        if (line.value("msg", "") == "kMsgID_NewCameraPosition") {
            headingX = line["p"][1][0];
            headingY = line["p"][1][1];
        }
    }
    namespace m01 = tavrin::test::m01;
    ASSERT_TRUE(soldiers.count(m01::kPlayer));
    ASSERT_GT(std::hypot(headingX, headingY), 0.5f) << "the camera's heading";
    const Seen me = soldiers[m01::kPlayer];
    // Heading-up: the world turned by the heading less a quarter turn about the centre.
    const float angle = std::atan2(headingY, headingX) - 1.5708f;
    auto onRadar = [&](float x, float y, float& sx, float& sy) {
        const float dx = (x - me.x) * 49.0f / 40.0f, dy = (me.y - y) * 49.0f / 40.0f;
        sx = kCentreX + dx * std::cos(angle) - dy * std::sin(angle);
        sy = kCentreY + dx * std::sin(angle) + dy * std::cos(angle);
    };
    const Picture& shot = run.Shot();
    EXPECT_GE(Near(shot, kCentreX, kCentreY, 4, kOwn).count, 12) << "the own marker at the centre";

    for (const char* name : m01::kSquadMates) {
        ASSERT_TRUE(soldiers.count(name)) << name;
        const Seen mate = soldiers[name];
        const float metres = std::hypot(mate.x - me.x, mate.y - me.y);
        ASSERT_GT(metres, 8.0f) << name << ": the premise, clear of the own marker";
        ASSERT_LT(metres, 35.0f) << name << ": the premise, in the radar's range";
        float sx = 0.0f, sy = 0.0f;
        onRadar(mate.x, mate.y, sx, sy);
        const Blob arrow = Near(shot, sx, sy, 6, kMate);
        EXPECT_GE(arrow.count, 6) << name << " at (" << sx << ", " << sy << ")";
        EXPECT_LE(std::hypot(arrow.x - sx, arrow.y - sy), 2.0f) << name;
    }

    // The objective's zone centre (-39, 31) lies out of range: on the rim, 47 pixels out.
    float ox = 0.0f, oy = 0.0f;
    onRadar(-39.0f, 31.0f, ox, oy);
    const float scale = 47.0f / std::hypot(ox - kCentreX, oy - kCentreY);
    ox = kCentreX + (ox - kCentreX) * scale;
    oy = kCentreY + (oy - kCentreY) * scale;
    const Blob objective = Near(shot, ox, oy, 6, kObjective);
    EXPECT_GE(objective.count, 8) << "the objective at (" << ox << ", " << oy << ")";
    EXPECT_LE(std::hypot(objective.x - ox, objective.y - oy), 2.0f);

    // The living militia in range: the squad sees them at the pumphouse, and a blip stands over
    // at least one of them.
    int blips = 0;
    for (const char* name : {"Radio", "Guard", "Pumpman", "Sentry"}) {
        if (!soldiers.count(name) || soldiers[name].dead) continue;
        float sx = 0.0f, sy = 0.0f;
        onRadar(soldiers[name].x, soldiers[name].y, sx, sy);
        if (std::hypot(sx - kCentreX, sy - kCentreY) >= 43.0f) continue;
        if (Near(shot, sx, sy, 3, kEnemy).count >= 4) ++blips;
    }
    EXPECT_GE(blips, 1) << "the militia the squad sees at the pumphouse";
}

}  // namespace
