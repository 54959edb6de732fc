// The visual effects as the running game draws them on m01 (headless, on the GL device): each
// effect's frame against the same frame of a run without it (the pad script without its
// trigger, or the rain switched off through the remote console), differing where the effect
// shows; and the console's fade to black and command-map behaviour switch through the remote
// console.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "play/ShotRun.h"

namespace {

using tavrin::test::Pair;
using tavrin::test::Rect;
using tavrin::test::ShotRun;

constexpr Rect kWholeScreen{0, 0, 640, 480};

// m01_walk_fire.txt's burst from frame 140: two frames on, the flash at the muzzle below the
// soldier's head and its light on the ground round it.
TEST(PlayScreenEffects, TheBurstShowsItsMuzzleFlashes) {
    Pair runs{ShotRun("flash"), ShotRun("flash-none")};
    PLAY_PAIR_OR_SKIP(runs, "m01_walk_fire.txt", "rt", 190, 142);
    EXPECT_GT(runs.with.LastEffects("flashes")["made"].get<int>(), 0);
    EXPECT_GT(runs.with.Shot().CountDiffering(runs.without.Shot(), Rect{120, 240, 520, 480}), 1000u);
}

// The same burst, as muzzle_flash_small.eft draws each shot's glow: soft, about the muzzle
// (grown from 0.25 to 0.5 m across over its 60 ms), never the 2 m disc that once stood over
// the soldier when its size ran past its last key.
void ExpectTheGlowAtTheMuzzle(const Pair& runs) {
    const Rect muzzle{220, 400, 360, 480}, above{200, 150, 380, 400};
    const std::uint32_t atMuzzle = runs.with.Shot().CountDiffering(runs.without.Shot(), muzzle);
    const std::uint32_t bright = runs.with.Shot().CountDiffering(runs.without.Shot(), muzzle, 96);
    const std::uint32_t overHead = runs.with.Shot().CountDiffering(runs.without.Shot(), above);
    EXPECT_GT(atMuzzle, 800u) << "the glow at the muzzle";
    EXPECT_LT(bright * 3, atMuzzle) << "bright only at its heart: a texture fading out, not a flat disc";
    EXPECT_LT(overHead, 400u) << "nothing of the flash over the soldier's head";
}

TEST(PlayScreenEffects, TheMuzzleFlashGlowsAtTheMuzzleAtItsOwnSize) {
    Pair runs{ShotRun("glow"), ShotRun("glow-none")};
    PLAY_PAIR_OR_SKIP(runs, "m01_walk_fire.txt", "rt", 190, 142);
    ExpectTheGlowAtTheMuzzle(runs);
}

// The same glow drawn in a window of a display (a virtual one in CI): the window's device
// draws the flash's texture at the muzzle as the off-screen one does.
TEST(PlayScreenEffects, TheMuzzleFlashGlowsAtTheMuzzleInAWindow) {
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    if (std::getenv("TAVRIN_REQUIRE_DISPLAY")) {
        ASSERT_TRUE(display) << "this run was to have a display";
    }
    if (!display) GTEST_SKIP() << "no display for a window";
    Pair runs{ShotRun("window-glow"), ShotRun("window-glow-none")};
    runs.with.DrawInAWindow();
    runs.without.DrawInAWindow();
    PLAY_PAIR_OR_SKIP(runs, "m01_walk_fire.txt", "rt", 190, 142);
    ExpectTheGlowAtTheMuzzle(runs);
}

// The burst's trigger goes at frame 170: twelve frames on, past the last shot's 60 ms, no
// glow is left at the muzzle.
TEST(PlayScreenEffects, TheMuzzleFlashIsGoneWithinItsLife) {
    Pair runs{ShotRun("glow-after"), ShotRun("glow-after-none")};
    PLAY_PAIR_OR_SKIP(runs, "m01_walk_fire.txt", "rt", 190, 182);
    EXPECT_LT(runs.with.Shot().CountWarm(Rect{220, 400, 360, 480}, 100, 30),
              runs.without.Shot().CountWarm(Rect{220, 400, 360, 480}, 100, 30) + 50u);
}

// m01_wall_shots.txt's three rounds hit the low wall's face at about (10.35, 4.97, 0.77); once
// their dust has settled the holes show there as a dark spot on the bricks.
TEST(PlayScreenEffects, TheShotsLeaveHolesInTheWall) {
    Pair runs{ShotRun("holes"), ShotRun("holes-none")};
    PLAY_PAIR_OR_SKIP(runs, "m01_wall_shots.txt", "rt", 570, 560);
    const nlohmann::json holes = runs.with.LastEffects("holes");
    EXPECT_EQ(holes["live"].get<int>(), 3) << holes.dump();
    EXPECT_EQ(holes["drawn"].get<int>(), 3) << holes.dump();
    EXPECT_EQ(runs.without.LastEffects("holes")["live"].get<int>(), 0);
    EXPECT_GE(runs.with.Shot().CountDarker(runs.without.Shot(), Rect{290, 235, 325, 275}, 10), 3u);
}

// m01_grenade.txt's grenade goes off at about frame 411: its flash lights up the view.
TEST(PlayScreenEffects, TheGrenadesBlastLightsTheView) {
    Pair runs{ShotRun("blast"), ShotRun("blast-none")};
    PLAY_PAIR_OR_SKIP(runs, "m01_grenade.txt", "rt", 440, 430);
    const int blast = runs.with.FrameOf("kMsgID_DisplaySceneExplosionEffect");
    ASSERT_GT(blast, 0);
    ASSERT_LT(blast, 430);
    EXPECT_EQ(runs.without.FrameOf("kMsgID_DisplaySceneExplosionEffect"), -1);
    EXPECT_GT(runs.with.Shot().CountDiffering(runs.without.Shot(), kWholeScreen), 20000u);
}

// m01 sets rain (weather 0.3: level 0); with "raindrops" 0 the streaks are gone.
TEST(PlayScreenEffects, TheRainThatM01SetsFalls) {
    Pair runs{ShotRun("rain"), ShotRun("rain-none")};
    if (!runs.with.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    int status = runs.with.Play("", 200, 190, {"raindrops"});
    SHOT_OR_SKIP(runs.with, status);
    status = runs.without.Play("", 200, 190, {"raindrops 0", "rainsplashes 0"});
    SHOT_OR_SKIP(runs.without, status);
    ASSERT_FALSE(runs.with.Replies().empty());
    EXPECT_NE(runs.with.Replies()[0].find("100"), std::string::npos) << "level 0's drops: " << runs.with.Replies()[0];
    EXPECT_GT(runs.with.Shot().CountDiffering(runs.without.Shot(), Rect{0, 0, 640, 240}, 12), 300u);
}

// The quick mission sets snow (weather 0.8: level 2); with "snowdrops" 0 the flakes are gone.
TEST(PlayScreenEffects, TheSnowThatTheQuickMissionSetsFalls) {
    Pair runs{ShotRun("snow"), ShotRun("snow-none")};
    if (!runs.with.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    runs.with.UseMission("qm_ridge_relay");
    runs.without.UseMission("qm_ridge_relay");
    int status = runs.with.Play("", 200, 190, {"snowdrops"});
    SHOT_OR_SKIP(runs.with, status);
    status = runs.without.Play("", 200, 190, {"snowdrops 0"});
    SHOT_OR_SKIP(runs.without, status);
    EXPECT_EQ(runs.with.FrameOf("kMsgID_SetWeather"), 1) << "the mission's weather, as it starts";
    ASSERT_FALSE(runs.with.Replies().empty());
    EXPECT_NE(runs.with.Replies()[0].find("1500"), std::string::npos) << "level 2's flakes: " << runs.with.Replies()[0];
    // Light flakes over the view where the plain run has none.
    EXPECT_GT(runs.with.Shot().CountDiffering(runs.without.Shot(), Rect{0, 0, 640, 240}, 12), 300u);
}

// m01_night_vision.txt's tap at frame 60: by frame 180 the view has faded out, taken the
// night-vision grade and faded back, green and grained.
TEST(PlayScreenEffects, NightVisionTurnsTheViewGreenWithItsGrain) {
    Pair runs{ShotRun("vision"), ShotRun("vision-none")};
    PLAY_PAIR_OR_SKIP(runs, "m01_night_vision.txt", "x", 190, 180);
    EXPECT_GT(runs.with.Shot().CountGreen(20), 640u * 480u / 2) << "most of the view is green";
    EXPECT_LT(runs.without.Shot().CountGreen(20), 640u * 480u / 10);
    // The grain: neighbours along a row differ in the night sky, where the plain view is smooth.
    std::uint32_t steps = 0;
    for (std::uint32_t x = 1; x < 640; ++x) {
        const int a = runs.with.Shot().At(x, 40)[1], b = runs.with.Shot().At(x - 1, 40)[1];
        if (std::abs(a - b) >= 4) ++steps;
    }
    EXPECT_GT(steps, 60u);
}

// "fadeToBlack" fades the view to black over a second and holds it.
TEST(PlayScreenEffects, TheConsolesFadeToBlackBlacksTheViewASecondLater) {
    ShotRun run("fade");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // Without the sides' fighting: the fade alone darkens the view.
    run.TurnAIOffAtLoad();
    const int status = run.Play("", 400, 390, {"fadeToBlack"});
    SHOT_OR_SKIP(run, status);
    const int faded = run.FrameOf("kMsgID_TriggerOverlay");
    ASSERT_GT(faded, 0) << "the overlay message";
    ASSERT_LE(faded + 60, 390) << "the line came too late for the picture";
    // The HUD draws over the screen's effects: all but the radar's 98 x 98 pixels and the
    // weapon panel's 116 x 42 are black.
    EXPECT_GT(run.Shot().CountDark(2), (640u * 480u - 98u * 98u - 116u * 42u) * 99 / 100);
}

// "cmbehavior" switches the command map's behaviour labels and answers the new value.
TEST(PlayScreenEffects, TheCommandMapsBehaviourSwitchAnswersItsValue) {
    ShotRun run("cmbehavior");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.Play("", 120, 100, {"cmbehavior", "cmbehavior"});
    SHOT_OR_SKIP(run, status);
    EXPECT_EQ(run.Replies(), (std::vector<std::string>{"1", "0"}));
}

// "magic8ball" switches the all-seeing command map and answers the new value the same way.
TEST(PlayScreenEffects, TheAllSeeingMapSwitchAnswersItsValue) {
    ShotRun run("magic8ball");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.Play("", 120, 100, {"magic8ball", "magic8ball"});
    SHOT_OR_SKIP(run, status);
    EXPECT_EQ(run.Replies(), (std::vector<std::string>{"1", "0"}));
}

}  // namespace
