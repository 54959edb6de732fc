// The manipulation icon in the running game: m01's player (the AI off, placed where the pad
// script starts) walks east to the yard's low wall and clambers over it (m01_clamber.txt).
// While he walks on open ground the icon's place above the reticule shows the scene; once
// he stands at the wall, before he climbs, the clamber's icon lights there in the icon's
// colour (a light grey, 0.9 of white), and with the hints switched on ("showManipText") the clamber's
// hint is written in yellow (255, 214, 17) below the reticule.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "play/M01Names.h"
#include "play/ShotRun.h"

namespace {

using tavrin::test::Picture;
using tavrin::test::ShotRun;

// The icon's light grey in its box: (296, 157), 40 x 40 pixels of the 640 x 480 picture.
std::uint32_t CountIconGrey(const Picture& shot) {
    std::uint32_t count = 0;
    for (std::uint32_t y = 157; y < 197; ++y)
        for (std::uint32_t x = 296; x < 336; ++x) {
            const std::uint8_t* p = shot.At(x, y);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200 && std::abs(p[0] - p[2]) < 25) ++count;
        }
    return count;
}

// The player's place (x east, z up) by the last trace line of his up to that frame.
bool PlayerAt(const ShotRun& run, int frame, float& x, float& z) {
    std::ifstream in(run.Program().Root() / "trace.jsonl");
    bool found = false;
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("name") || j["name"] != tavrin::test::m01::kPlayer || !j.contains("pos")) continue;
        if (j["f"].get<int>() > frame) break;
        x = j["pos"][0].get<float>();
        z = j["pos"][2].get<float>();
        found = true;
    }
    return found;
}

constexpr int kWalkFrame = 250, kWallFrame = 380;

// The hint's yellow (its strokes' edges blend into the night) in the band of lines round 290,
// across the middle of the picture.
std::uint32_t CountHintYellow(const Picture& shot) {
    std::uint32_t count = 0;
    for (std::uint32_t y = 278; y < 302; ++y)
        for (std::uint32_t x = 160; x < 480; ++x) {
            const std::uint8_t* p = shot.At(x, y);
            if (p[0] > 140 && p[1] > 110 && p[2] < 90 && p[0] >= p[1]) ++count;
        }
    return count;
}

TEST(PlayManipulationIcon, TheClambersIconAndHintLightAtTheWall) {
    ShotRun walking("manipicon-walking"), atWall("manipicon-at-wall");
    if (!walking.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    for (ShotRun* run : {&walking, &atWall}) {
        run->UseMission(tavrin::test::m01::kClearStartMission);
        run->TurnAIOffAtLoad({tavrin::test::m01::kPlaceAtScriptStart, "showManipText 1"});
    }
    int status = walking.Play("m01_clamber.txt", 255, kWalkFrame);
    SHOT_OR_SKIP(walking, status);
    status = atWall.Play("m01_clamber.txt", 405, kWallFrame);
    SHOT_OR_SKIP(atWall, status);
    // The premises: a metre and more short of the wall's west face (x 10.35), then at it and
    // still on the ground (his next tap, at frame 390, starts the climb).
    float x = 0.0f, z = 0.0f;
    ASSERT_TRUE(PlayerAt(walking, kWalkFrame, x, z));
    EXPECT_LT(x, 9.3f);
    ASSERT_TRUE(PlayerAt(atWall, kWallFrame, x, z));
    EXPECT_GT(x, 9.8f);
    EXPECT_LT(z, 0.1f);
    EXPECT_LT(CountIconGrey(walking.Shot()), 30u) << "nothing to handle on open ground";
    EXPECT_GE(CountIconGrey(atWall.Shot()), 80u) << "the clamber's arrow";
    EXPECT_LT(CountHintYellow(walking.Shot()), 10u);
    EXPECT_GE(CountHintYellow(atWall.Shot()), 150u) << "Press the Left Joystick to Clamber";
}

}  // namespace
