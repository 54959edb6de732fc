// The HUD in the running game, over the radar drill (sp_test_radar: m01 whose first objective
// points at a zone about 39 m north-west) with the player put 15 m west of his squad at load, where
// he stands still. The radar: at frame 120 (a frame of the trace's soldier lines) its region,
// centre (537, 107) and radius 49, shows the own marker at the centre, each squad mate's arrow
// where his trace position maps (40 m to 49 pixels, heading-up by the camera's heading), the
// objective on the rim and the militia the squad sees where they stand. The threat display: the
// militia at the pumphouse fire on the squad until it has shot them; a tenth of a second after
// their first shot the mark of their bearing is red, 0.6 s after their last none is.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "play/M01Names.h"
#include "play/ProfileWriter.h"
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

std::vector<nlohmann::json> TraceLines(const ShotRun& run) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(run.Program().Root() / "trace.jsonl");
    for (std::string text; std::getline(in, text);) {
        nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
        if (line.is_object()) lines.push_back(std::move(line));
    }
    return lines;
}

// What a frame's trace lines say of the view: the camera's place and heading (its last
// kMsgID_NewCameraPosition of the frame) and where each soldier stands.
struct FrameView {
    float camera[3] = {0, 0, 0}, heading[2] = {0, 0};
    std::map<std::string, Seen> soldiers;
};
FrameView ViewAt(const ShotRun& run, int frame) {
    FrameView view;
    for (const nlohmann::json& line : TraceLines(run)) {
        if (line.value("f", -1) != frame) continue;
        if (line.value("obj", "") == "human") view.soldiers[line["name"]] = Seen{line["pos"][0], line["pos"][1], line["dead"]};
        if (line.value("msg", "") != "kMsgID_NewCameraPosition") continue;
        for (int i = 0; i < 3; ++i) view.camera[i] = line["p"][0][i];
        view.heading[0] = line["p"][1][0], view.heading[1] = line["p"][1][1];
    }
    return view;
}

// Pixels of the rectangle whose red stands above green and blue by more than 25: the threat
// marks' dark red over the night.
int RedPixels(const Picture& shot, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint8_t* p = shot.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (p[0] - p[1] > 25 && p[0] - p[2] > 25) ++count;
        }
    }
    return count;
}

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
    for (const nlohmann::json& line : TraceLines(run)) {
        if (line.value("f", -1) != 120) continue;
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

TEST(PlayThreat, TheMilitiasShotsLightTheMarkOfTheirBearingAndItFades) {
    ShotRun first("threat-trace");
    if (!first.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    first.UseMission("sp_test_radar");
    first.AtLoad({"teleport -11 4"});
    int status = first.Play("", 400, 399);
    SHOT_OR_SKIP(first, status);
    // The militia's shots (soldiers not of the squad), where they stood and the player's camera.
    const std::vector<nlohmann::json> lines = TraceLines(first);
    std::map<std::uint32_t, Seen> at;
    std::map<std::uint32_t, std::string> names;
    for (const nlohmann::json& line : lines) {
        if (line.value("obj", "") != "human") continue;
        at[line["id"]] = Seen{line["pos"][0], line["pos"][1], line["dead"]};
        names[line["id"]] = line["name"];
    }
    auto squad = [&](std::uint32_t id) { return !names[id].empty() && names[id][0] == '_'; };
    int firstShot = -1, lastShot = -1;
    std::uint32_t shooter = 0;
    for (const nlohmann::json& line : lines) {
        if (line.value("msg", "") != "kMsgID_ControllerFiredWeapon") continue;
        const std::uint32_t id = line["p"][0];
        if (!names.count(id) || squad(id)) continue;
        if (firstShot < 0) firstShot = line["f"], shooter = id;
        lastShot = line["f"];
    }
    ASSERT_GT(firstShot, 0) << "the premise: the militia fire on the squad";
    ASSERT_LT(lastShot + 40, 400) << "the premise: the squad silences them within the run";
    float cameraX = 0.0f, cameraY = 0.0f, headingX = 1.0f, headingY = 0.0f;
    for (const nlohmann::json& line : lines) {
        if (line.value("f", -1) == firstShot + 6 && line.value("msg", "") == "kMsgID_NewCameraPosition") {
            cameraX = line["p"][0][0], cameraY = line["p"][0][1];
            headingX = line["p"][1][0], headingY = line["p"][1][1];
        }
    }
    // The shooter's bearing off the player's heading, clear of a sector's edge (45 degrees).
    const float bearing = std::atan2(at[shooter].y - cameraY, at[shooter].x - cameraX) - std::atan2(headingY, headingX);
    const float off = std::remainder(bearing, 6.2831853f) * 57.29578f;
    ASSERT_GT(std::fabs(std::fabs(off) - 45.0f), 8.0f) << names[shooter] << " " << off << " degrees off the heading";
    ASSERT_GT(std::fabs(std::fabs(off) - 135.0f), 8.0f);
    // Front, left, right, behind: the marks' rectangles on the 640 x 480 screen.
    const int rects[4][4] = {{296, 181, 344, 199}, {261, 216, 279, 264}, {361, 216, 379, 264}, {296, 281, 344, 299}};
    const int sector = std::fabs(off) <= 45.0f ? 0 : std::fabs(off) >= 135.0f ? 3 : off > 0.0f ? 1 : 2;

    ShotRun lit("threat-lit"), faded("threat-faded");
    for (ShotRun* run : {&lit, &faded}) {
        run->UseMission("sp_test_radar");
        run->AtLoad({"teleport -11 4"});
    }
    status = lit.Play("", firstShot + 10, firstShot + 6);
    SHOT_OR_SKIP(lit, status);
    ASSERT_EQ(lit.FrameOf("kMsgID_ControllerFiredWeapon"), first.FrameOf("kMsgID_ControllerFiredWeapon")) << "the same game";
    status = faded.Play("", lastShot + 40, lastShot + 36);
    SHOT_OR_SKIP(faded, status);
    const int* r = rects[sector];
    EXPECT_GE(RedPixels(lit.Shot(), r[0], r[1], r[2], r[3]), (r[2] - r[0]) * (r[3] - r[1]) / 2)
        << "the mark of " << names[shooter] << " at " << off << " degrees, a tenth of a second after his shot";
    for (const auto& q : rects)
        EXPECT_LT(RedPixels(faded.Shot(), q[0], q[1], q[2], q[3]), 10) << "0.6 s after the last shot";
}

}  // namespace

namespace {

using tavrin::test::Picture;
using tavrin::test::ShotRun;

// Pixels of the rectangle in the player's HUD colour (the default options' 204, 235, 186),
// outside the action's icon (305, 231)-(335, 249) at the ring's centre.
int HUDColoured(const Picture& shot, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (x >= 304 && x < 336 && y >= 230 && y < 250) continue;
            const std::uint8_t* p = shot.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (std::abs(p[0] - 204) <= 16 && std::abs(p[1] - 235) <= 16 && std::abs(p[2] - 186) <= 16) ++count;
        }
    }
    return count;
}

// The action ring in the running game: m01's player holds the action at the yard's supply crate
// (m01_supply.txt: ten seconds of holding it, from kMsgID_StartUsingSupplyPoint). Halfway
// through, the ring round the screen centre stands in place of the reticule, its quarters
// filled clockwise as far as the refill has come.
TEST(PlayActionPanel, TheRingFillsWithTheRefillInPlaceOfTheReticule) {
    namespace m01 = tavrin::test::m01;
    ShotRun run("action-ring");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.UseMission(m01::kClearStartMission);
    run.TurnAIOffAtLoad({m01::kPlaceAtScriptStart});
    constexpr int kFrame = 730;
    const int status = run.Play("m01_supply.txt", kFrame + 10, kFrame);
    SHOT_OR_SKIP(run, status);
    const int start = run.FrameOf("kMsgID_StartUsingSupplyPoint");
    ASSERT_GT(start, 0) << "the refill begins";
    ASSERT_EQ(run.FrameOf("kMsgID_SupplyPointUsed"), -1) << "and runs on past the picture";
    const float progress = static_cast<float>(kFrame - start) / 600.0f;
    ASSERT_GT(progress, 0.3f);
    // The quarters clockwise from the top right, in pixels of the 640 x 480 screen.
    const int quarters[4][4] = {{321, 213, 347, 240}, {321, 240, 347, 267}, {293, 240, 319, 267}, {293, 213, 319, 240}};
    const int filled = static_cast<int>((progress + 0.03125f) * 16.0f);
    for (int q = 0; q < 4; ++q) {
        const int level = filled - 4 * q;
        const int lit = HUDColoured(run.Shot(), quarters[q][0], quarters[q][1], quarters[q][2], quarters[q][3]);
        if (level >= 4) {
            EXPECT_GE(lit, 60) << "quarter " << q << " full at " << progress;
        } else if (level <= 0) {
            EXPECT_LE(lit, 12) << "quarter " << q << " empty at " << progress;
        }
    }
}

}  // namespace

namespace {

using tavrin::test::Picture;
using tavrin::test::ShotRun;

// The objective's cylinder in the running game (sp_test_indicator: m01 whose first objective
// points at the zone "indicator mark", centre (20, 0), about 18 m ahead of the player, who
// stands still facing east with the AI off). At frame 120 the zone's cylinder, amber (colour id
// 92, the objective's kind 2), stands where the player's camera sees the zone's centre raised
// by (1 - d / 30) x 9 m: its foot at that point, its body above it.
TEST(PlayObjectiveIndicator, TheZonesCylinderStandsRaisedWhereTheCameraSeesIt) {
    ShotRun run("indicator");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.UseMission("sp_test_indicator");
    run.TurnAIOffAtLoad();
    const int status = run.Play("", 125, 120);
    SHOT_OR_SKIP(run, status);
    float camera[3] = {0, 0, 0}, heading[2] = {0, 0};
    float player[2] = {0, 0};
    bool seen = false;
    for (const nlohmann::json& line : TraceLines(run)) {
        if (line.value("f", -1) != 120 || line.value("msg", "") != "kMsgID_NewCameraPosition") continue;
        for (int i = 0; i < 3; ++i) camera[i] = line["p"][0][i];
        heading[0] = line["p"][1][0], heading[1] = line["p"][1][1];
        seen = true;
    }
    ASSERT_TRUE(seen) << "the player's camera at frame 120";
    // The player stands under his camera.
    player[0] = camera[0], player[1] = camera[1];
    const float zoneX = 20.0f, zoneY = 0.0f;
    const float distance = std::hypot(zoneX - player[0], zoneY - player[1]);
    ASSERT_LT(distance, 30.0f) << "the premise: the zone within the cylinder's rise";
    const float foot = (1.0f - distance / 30.0f) * 9.0f;
    // The camera's projection: heading along x of the screen's centre, the standing soldier's
    // field of view (75 degrees across the 640 pixels).
    const float focal = 320.0f / std::tan(0.5f * 1.3089969f);
    const float hx = heading[0] / std::hypot(heading[0], heading[1]), hy = heading[1] / std::hypot(heading[0], heading[1]);
    const float ahead = (zoneX - camera[0]) * hx + (zoneY - camera[1]) * hy;
    const float right = (zoneX - camera[0]) * hy - (zoneY - camera[1]) * hx;
    ASSERT_GT(ahead, 10.0f) << "the premise: the zone ahead";
    const float screenX = 320.0f + focal * right / ahead;
    const float footY = 240.0f - focal * (foot - camera[2]) / ahead;
    const float middleY = 240.0f - focal * (foot + 2.0f - camera[2]) / ahead;
    // Colour id 92 (1, 0.65, 0.15).
    const Picture& shot = run.Shot();
    int count = 0, lowest = -1;
    float sumX = 0.0f, sumY = 0.0f;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const std::uint8_t* p = shot.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (p[0] < 230 || std::abs(p[1] - 166) > 30 || p[2] > 90) continue;
            ++count, sumX += static_cast<float>(x), sumY += static_cast<float>(y);
            lowest = std::max(lowest, y);
        }
    }
    ASSERT_GE(count, 1500) << "the amber cylinder";
    EXPECT_NEAR(sumX / static_cast<float>(count), screenX, 16.0f) << "across, where the camera sees the zone";
    EXPECT_NEAR(sumY / static_cast<float>(count), middleY, 24.0f) << "its body above the raised foot";
    EXPECT_NEAR(static_cast<float>(lowest), footY, 10.0f) << "the foot raised " << foot << " m";
}

// The same drill's frame 120, the squad close in front of the camera (which stands a metre
// behind the player, looking east): each mate the view sees has the marker over his head in
// the player's friendly colour (160, 200, 255 by default), straight above where his trace
// position projects, and his name in that colour above it (all within 40 m); the player
// himself has none.
TEST(PlayFriendlyMarkers, EachMateInViewHasHisMarkerAndNameOverHisHead) {
    ShotRun run("friendly-markers");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.UseMission("sp_test_indicator");
    run.TurnAIOffAtLoad();
    const int status = run.Play("", 125, 120);
    SHOT_OR_SKIP(run, status);
    FrameView view = ViewAt(run, 120);
    const float(&camera)[3] = view.camera;
    const float(&heading)[2] = view.heading;
    std::map<std::string, Seen>& soldiers = view.soldiers;
    ASSERT_GT(std::hypot(heading[0], heading[1]), 0.5f) << "the player's camera at frame 120";
    // The projection of the indicator's test: 75 degrees across the 640 pixels.
    const float focal = 320.0f / std::tan(0.5f * 1.3089969f);
    const float hx = heading[0] / std::hypot(heading[0], heading[1]), hy = heading[1] / std::hypot(heading[0], heading[1]);
    auto screenX = [&](const Seen& s, float& x) {
        const float ahead = (s.x - camera[0]) * hx + (s.y - camera[1]) * hy;
        const float right = (s.x - camera[0]) * hy - (s.y - camera[1]) * hx;
        x = 320.0f + focal * right / ahead;
        return ahead > 0.5f && x > 20.0f && x < 620.0f;
    };
    const Picture& shot = run.Shot();
    const auto friendly = [&](int x, int y) {
        const std::uint8_t* p = shot.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        return std::abs(p[0] - 160) <= 8 && std::abs(p[1] - 200) <= 8 && std::abs(p[2] - 255) <= 8;
    };
    // The name's small letters blend that colour into the night: light and blue.
    const auto letter = [&](int x, int y) {
        const std::uint8_t* p = shot.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        return p[2] >= 120 && p[2] >= p[0] + 20 && p[1] >= p[0];
    };
    for (const char* name : tavrin::test::m01::kSquadMates) {
        ASSERT_TRUE(soldiers.count(name)) << name;
        float x = 0.0f;
        ASSERT_TRUE(screenX(soldiers[name], x)) << "the premise: " << name << " in view";
        const int sx = static_cast<int>(x);
        // The marker's rows: three or more pixels of the colour across (the name's letters
        // touch it only here and there).
        int count = 0, top = 480;
        float sumX = 0.0f;
        for (int y = 0; y < 300; ++y) {
            int row = 0;
            float rowX = 0.0f;
            for (int px = std::max(0, sx - 12); px < std::min(640, sx + 12); ++px)
                if (friendly(px, y)) ++row, rowX += static_cast<float>(px);
            if (row < 3) continue;
            count += row, sumX += rowX, top = std::min(top, y);
        }
        ASSERT_GE(count, 30) << name << "'s marker over x " << sx;
        EXPECT_NEAR(sumX / static_cast<float>(count), x, 6.0f) << name << "'s marker straight above him";
        int letters = 0, left = 640, right = -1;
        for (int y = std::max(0, top - 16); y < top; ++y)
            for (int px = std::max(0, sx - 45); px < std::min(640, sx + 45); ++px)
                if (letter(px, y)) ++letters, left = std::min(left, px), right = std::max(right, px);
        EXPECT_GE(right - left, 25) << name << "'s name as wide as a name";
        EXPECT_GE(letters, 40) << name << "'s name above his marker";
    }
    float own = 0.0f;
    ASSERT_TRUE(screenX(soldiers[tavrin::test::m01::kPlayer], own)) << "the premise: the player in view";
    int ownMarker = 0;
    for (int y = 0; y < 300; ++y)
        for (int px = std::max(0, static_cast<int>(own) - 14); px < std::min(640, static_cast<int>(own) + 14); ++px)
            ownMarker += friendly(px, y) ? 1 : 0;
    EXPECT_EQ(ownMarker, 0) << "no marker over the player";
}

// The brackets' drill (sp_test_brackets: the indicator's drill whose first objective is the
// sentry at (12, 10), about 10 m ahead and to the left): at frame 120 the objective's amber
// brackets (colour id 92) frame the sentry where his trace position projects, half as wide
// as 1.5 / (sin fov x distance) of the screen's width and half as high of its height; the
// left pair lies off the screen's left edge, the right pair shows.
TEST(PlayObjectiveMarkers, TheBracketsFrameTheTargetedSoldierSizedByHisDistance) {
    ShotRun run("brackets");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.UseMission("sp_test_brackets");
    run.TurnAIOffAtLoad();
    const int status = run.Play("", 125, 120);
    SHOT_OR_SKIP(run, status);
    FrameView view = ViewAt(run, 120);
    const float(&camera)[3] = view.camera;
    const float(&heading)[2] = view.heading;
    std::map<std::string, Seen>& soldiers = view.soldiers;
    ASSERT_GT(std::hypot(heading[0], heading[1]), 0.5f) << "the player's camera at frame 120";
    ASSERT_TRUE(soldiers.count(tavrin::test::m01::kSentry) && soldiers.count(tavrin::test::m01::kPlayer));
    const Seen sentry = soldiers[tavrin::test::m01::kSentry], player = soldiers[tavrin::test::m01::kPlayer];
    const float fov = 1.3089969f, focal = 320.0f / std::tan(0.5f * fov);
    const float hx = heading[0] / std::hypot(heading[0], heading[1]), hy = heading[1] / std::hypot(heading[0], heading[1]);
    const float ahead = (sentry.x - camera[0]) * hx + (sentry.y - camera[1]) * hy;
    const float right = (sentry.x - camera[0]) * hy - (sentry.y - camera[1]) * hx;
    ASSERT_GT(ahead, 5.0f) << "the premise: the sentry ahead";
    const float centreX = 320.0f + focal * right / ahead, centreY = 240.0f + focal * camera[2] / ahead;
    const float k = 1.5f / (std::sin(fov) * std::hypot(sentry.x - player.x, sentry.y - player.y));
    ASSERT_LT(centreX - k * 640.0f, 0.0f) << "the premise: the left pair off the screen";
    ASSERT_LT(centreX + k * 640.0f, 470.0f) << "the premise: the right pair clear of the radar";
    const Picture& shot = run.Shot();
    int count = 0, rightmost = -1, top = 480, bottom = -1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 480; ++x) {
            const std::uint8_t* p = shot.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (p[0] < 230 || std::abs(p[1] - 166) > 30 || p[2] > 90) continue;
            ++count, rightmost = std::max(rightmost, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GE(count, 60) << "the amber brackets";
    EXPECT_NEAR(static_cast<float>(rightmost), centreX + k * 640.0f, 6.0f) << "the right pair's outer edge";
    EXPECT_NEAR(static_cast<float>(top), centreY - k * 480.0f, 6.0f) << "the upper bracket's top";
    EXPECT_NEAR(static_cast<float>(bottom), centreY + k * 480.0f, 6.0f) << "the lower bracket's bottom";
}

}  // namespace

namespace {

using tavrin::test::Picture;
using tavrin::test::ShotRun;

// The squad box's bar ("SQUAD" at (46, 33), 18 high, colour id 107: black at 0.6): on row 34,
// above its icons, the first column from x = 70 where the night sky's blue steps up out of
// the bar's shade.
int BarEnd(const Picture& shot) {
    const auto blue = [&](int x) { return static_cast<int>(shot.At(static_cast<std::uint32_t>(x), 34)[2]); };
    int x = 70;
    while (x < 200 && blue(x) - blue(x - 1) <= 12) ++x;
    return x;
}

// Pixels of the order icon's place (94, 36)-(106, 48) in colour id 90 (0.95, 0.95, 0.3).
int OrderIconLit(const Picture& shot) {
    int count = 0;
    for (int y = 36; y < 48; ++y) {
        for (int x = 94; x < 106; ++x) {
            const std::uint8_t* p = shot.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (p[0] > 200 && p[1] > 200 && p[2] < 120) ++count;
        }
    }
    return count;
}

// The squad box in the running game (m01_squad_orders.txt on m01's empty yard, the player put
// where the script was written from): the tap of the team button gives the Advance at frame
// 34, the platoon's state the action menus hand the box. Before it the bar is narrow (2 + 33 +
// 10 pixels), ten frames after it it has grown part of the way over its 333 ms, and at frame
// 80 it is wide (2 + 69 + 10) with the order's icon shown at its end.
TEST(PlaySquadBox, TheAdvanceWidensTheBarAndShowsTheOrderIconAtItsEnd) {
    namespace m01 = tavrin::test::m01;
    ShotRun run("squad-box");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.UseMission(m01::kEmptyYardMission);
    run.AtLoad({m01::kPlaceAtScriptStart});
    const std::filesystem::path before = run.Program().Root() / "before.png";
    const std::filesystem::path growing = run.Program().Root() / "growing.png";
    const int status = run.PlayLaunch("m01_squad_orders.txt", 85, 80, {"-mission", m01::kEmptyYardMission}, {},
                                      {"--screenshot", "30:" + before.string(), "--screenshot", "44:" + growing.string()});
    SHOT_OR_SKIP(run, status);
    ASSERT_EQ(run.FrameOf("kMsgID_OrderAdvance"), 34) << "the premise: the tap's order";
    Picture narrow, part;
    ASSERT_TRUE(plat::ReadPng(before.c_str(), narrow.width, narrow.height, narrow.rgba));
    ASSERT_TRUE(plat::ReadPng(growing.c_str(), part.width, part.height, part.rgba));
    EXPECT_NEAR(BarEnd(narrow), 46 + 45, 2) << "narrow before the order";
    EXPECT_EQ(OrderIconLit(narrow), 0);
    // 10 frames of 1/60 s after the frame that gave the order: 33 + 36 x 150..167 / 333.
    EXPECT_GT(BarEnd(part), 46 + 45 + 12) << "growing";
    EXPECT_LT(BarEnd(part), 46 + 81 - 12);
    EXPECT_EQ(OrderIconLit(part), 0) << "the icon waits for the bar";
    EXPECT_NEAR(BarEnd(run.Shot()), 46 + 81, 2) << "wide once grown";
    EXPECT_GE(OrderIconLit(run.Shot()), 100) << "the Advance's icon";
}

}  // namespace
namespace {

using tavrin::test::Picture;
using tavrin::test::ShotRun;

// Pixels within `reach` of a point whose channels are within 24 of the colour.
int Around(const Picture& shot, int cx, int cy, int reach, int r, int g, int b) {
    int count = 0;
    for (int y = cy - reach; y <= cy + reach; ++y) {
        for (int x = cx - reach; x <= cx + reach; ++x) {
            if (x < 0 || y < 0 || x >= 640 || y >= 480) continue;
            const std::uint8_t* p = shot.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (std::abs(p[0] - r) <= 24 && std::abs(p[1] - g) <= 24 && std::abs(p[2] - b) <= 24) ++count;
        }
    }
    return count;
}

// Split screen in the running game: pads 0 and 1 take their profiles and the host launches the
// co-op game from the lobby (mp_split_radar.txt); at frame 1850 both players play, the top
// pane pad 0's view and the bottom pane pad 1's. Each pane shows its radar at scale 0.75 where
// the layout puts it in that pane (top: (508, 45); bottom: (508, 12) from the pane's top, y 240),
// its rim (the circles' light green) 36 pixels from the centre and the own marker there, in the
// pane's own pixels and not stretched to it; its squad box stands in it the same way.
TEST(PlayRadar, EachSplitScreenPaneShowsItsRadarAtThreeQuarters) {
    ShotRun run("split-radar");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(run.Program().RunDir(), {"Hosty", "Second"}));
    constexpr int kFrame = 1850;
    const int status = run.PlayLaunch("mp_split_radar.txt", kFrame + 5, kFrame, {});
    SHOT_OR_SKIP(run, status);
    int views = 0;
    for (const nlohmann::json& line : TraceLines(run))
        if (line.value("f", -1) == kFrame && line.value("msg", "") == "kMsgID_NewCameraPosition") ++views;
    ASSERT_EQ(views, 2) << "the premise: both players in the action, a camera each";
    const Picture& shot = run.Shot();
    for (const int centreY : {45 + 36, 240 + 12 + 36}) {
        const int centreX = 508 + 36;
        EXPECT_GE(Around(shot, centreX, centreY, 3, 255, 242, 153), 12) << "the own marker at (" << centreX << ", " << centreY << ")";
        for (const auto& [dx, dy] : {std::pair{-35, 0}, std::pair{35, 0}, std::pair{0, -35}, std::pair{0, 35}})
            EXPECT_GE(Around(shot, centreX + dx, centreY + dy, 2, 153, 204, 153), 2)
                << "the rim at (" << centreX + dx << ", " << centreY + dy << ")";
        for (const auto& [dx, dy] : {std::pair{-49, 0}, std::pair{0, -49}, std::pair{0, 49}})
            EXPECT_EQ(Around(shot, centreX + dx, centreY + dy, 1, 153, 204, 153), 0)
                << "no rim of the full size at (" << centreX + dx << ", " << centreY + dy << ")";
    }
    // The squad boxes likewise: each pane's first teammate's health mark (green, healthy) at
    // the box's place in that pane, (46, 33) in the top one and (46, 1) in the bottom one, 14
    // pixels right of and 5 below the box's corner; none where a box stretched to the pane
    // would put the bottom one, in the top pane.
    const auto green = [&](int left, int top) {
        int count = 0;
        for (int y = top; y < top + 8; ++y) {
            for (int x = left; x < left + 8; ++x) {
                const std::uint8_t* p = shot.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                if (p[1] > p[0] + 60 && p[1] > p[2] + 60) ++count;
            }
        }
        return count;
    };
    EXPECT_GE(green(46 + 14, 33 + 5), 40) << "the top pane's box";
    EXPECT_GE(green(46 + 14, 240 + 1 + 5), 40) << "the bottom pane's box";
    EXPECT_EQ(green(46 + 14, 2 * 33 + 5), 0) << "no box stretched into the top pane";
}

}  // namespace
