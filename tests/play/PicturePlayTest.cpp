// What the running game's picture shows, as a player sees it (headless, on the GL device):
// the start map's view before a mission and every sample mission's view are pictures of the
// world, neither one colour nor washed out white.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "play/ShotRun.h"

namespace {

using tavrin::test::Picture;
using tavrin::test::ShotRun;

constexpr std::uint32_t kPixels = 640u * 480u;

// A picture of something: not one colour, and at most a fifth of it pure white.
void ExpectAPicture(const Picture& shot) {
    EXPECT_GT(shot.CountUnlikeTheCorner(), kPixels / 10) << "one colour (or nearly)";
    EXPECT_LE(shot.CountWhite(), kPixels / 5) << "washed out white";
}

// A game port of this process's own for the lobby launches, which bind it on loopback.
std::string GamePort(int offset) {
    return std::to_string(20000 + static_cast<int>((static_cast<unsigned>(getpid()) * 37u + offset * 101u) % 30000u));
}

// The lobby launches open no backdrop of their own: under them the start map is seen from the
// yard, the hut ahead under the night sky.
class PlayStartView : public testing::TestWithParam<const char*> {};

TEST_P(PlayStartView, ShowsTheYardUnderTheNightSky) {
    ShotRun run(std::string("start") + GetParam());
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.PlayLaunch("", 30, 20, {GetParam()}, {},
                                      {"--net-bind", "127.0.0.1", "--net-port", GamePort(GetParam()[1])});
    SHOT_OR_SKIP(run, status);
    const Picture& shot = run.Shot();
    ExpectAPicture(shot);
    // The sky above, blue over red for the most part (its clouds paler), the dark yard below.
    std::uint32_t blue = 0;
    for (std::uint32_t y = 0; y < 100; ++y)
        for (std::uint32_t x = 0; x < 640; ++x) blue += shot.At(x, y)[2] > shot.At(x, y)[0] + 15 ? 1u : 0u;
    EXPECT_GT(blue, 640u * 100u / 2u) << "the night sky's blue";
    EXPECT_GT(shot.CountDark(80), kPixels / 4) << "the yard at night";
}

INSTANTIATE_TEST_SUITE_P(Lobbies, PlayStartView, testing::Values("-server", "-autoserve"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param + 1); });

// The missions of the source tree's data/, as the build found them.
std::vector<std::string> SampleMissions() {
    std::vector<std::string> missions;
    for (const auto& entry : std::filesystem::directory_iterator(TAVRIN_PLAY_DATA_DIR))
        if (entry.path().extension() == ".mis") missions.push_back(entry.path().stem().string());
    std::sort(missions.begin(), missions.end());
    return missions;
}

class PlayMissionPicture : public testing::TestWithParam<std::string> {};

// A second and a half in, the player's view of each mission, with no texture missing.
TEST_P(PlayMissionPicture, IsAPictureOfTheWorld) {
    ShotRun run("picture-" + GetParam());
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.PlayLaunch("", 100, 90, {"-mission", GetParam()});
    SHOT_OR_SKIP(run, status);
    ExpectAPicture(run.Shot());
    // Every texture its map and models name is in the data.
    EXPECT_EQ(run.Program().StandardError().find("Could not find texture"), std::string::npos)
        << run.Program().StandardError();
}

INSTANTIATE_TEST_SUITE_P(Missions, PlayMissionPicture, testing::ValuesIn(SampleMissions()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// The test copies that insert the squad in the hut, on m01's rainy night: under its roof no
// rain falls, neither the streaks round the camera nor the splashes on the soldiers, which
// would stand out bright against its dark planks.
class PlayUnderTheRoof : public testing::TestWithParam<const char*> {};

TEST_P(PlayUnderTheRoof, NoRainFallsInTheHut) {
    ShotRun run(std::string("roof-") + GetParam());
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // Without the HUD (turned off once the mission runs), whose reticule is bright at the
    // centre: only the rain is counted.
    const int status = run.PlayLaunch("", 200, 190, {"-mission", GetParam()}, {"toggleactionui"});
    SHOT_OR_SKIP(run, status);
    EXPECT_GT(run.Shot().CountDark(80), kPixels / 2) << "the view inside the hut";
    EXPECT_LT(run.Shot().CountBright(140), 100u) << "rain in the hut";
}

INSTANTIATE_TEST_SUITE_P(Hut, PlayUnderTheRoof, testing::Values("sp_test_gate_hut", "sp_test_demo_charge"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Mill Crossing's squad mates stand close behind the player: mill_crossing_turn_right.txt
// turns him right until the camera stands in a mate's body, which the near plane would cut
// open across the lower right of the view; he is not drawn, and the dark ground shows there
// (above the weapon panel, the HUD's box in the corner).
TEST(PlayNearCamera, ASquadMateTheCameraStandsInIsNotDrawn) {
    ShotRun run("near-mate");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.PlayLaunch("mill_crossing_turn_right.txt", 130, 127, {"-mission", "sp_mission_mill_crossing"});
    SHOT_OR_SKIP(run, status);
    EXPECT_LT(run.Shot().CountBright(60, tavrin::test::Rect{360, 250, 640, 400}), 500u) << "a body across the view";
    EXPECT_GT(run.Shot().CountBright(60, tavrin::test::Rect{180, 250, 320, 420}), 1000u) << "the player's own soldier";
}

// Mill Crossing's mortar rounds are drawn where they fall: mill_crossing_mortar_look.txt
// walks the player east clear of the hut and turns him to the pit, where the third round
// (a 60 mm mortar's) falls at frame 359; seven frames on its fireball glows there.
TEST(PlayExplosionPicture, TheMortarRoundShowsWhereItFalls) {
    ShotRun run("mortar");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.PlayLaunch("mill_crossing_mortar_look.txt", 370, 366, {"-mission", "sp_mission_mill_crossing"});
    SHOT_OR_SKIP(run, status);
    EXPECT_GE(run.FrameOf("kMsgID_DisplaySceneExplosionEffect"), 0) << "the mortars fire";
    EXPECT_GT(run.Shot().CountWarm(tavrin::test::Rect{190, 180, 330, 280}, 100, 30), 300u) << "the fireball at the pit";
}

}  // namespace
