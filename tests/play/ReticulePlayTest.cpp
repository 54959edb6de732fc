// The reticule in the running game: m01's player (the AI off, placed where the pad script
// starts) crouches still and fires one round at frame 140 (m01_walk_fire.txt). Standing still
// just before the shot and ten frames after it, the reticule's pixels (the default player
// options' reticule colour, 204, 235, 186) stand round the screen centre, and after the shot
// its pips stand further from it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "play/M01Names.h"
#include "play/ShotRun.h"

namespace {

using tavrin::test::Picture;
using tavrin::test::ShotRun;

bool IsReticule(const Picture& shot, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = shot.At(x, y);
    return std::abs(p[0] - 204) <= 10 && std::abs(p[1] - 235) <= 10 && std::abs(p[2] - 186) <= 10;
}

// The reticule's pixels in the box round the centre, and how far across its row through the
// centre they reach (the pips' outer ends).
struct ReticuleSeen {
    std::uint32_t pixels = 0;
    std::uint32_t left = 640, right = 0;
};
ReticuleSeen Look(const Picture& shot) {
    ReticuleSeen seen;
    for (std::uint32_t y = 200; y < 280; ++y) {
        for (std::uint32_t x = 260; x < 380; ++x) {
            if (!IsReticule(shot, x, y)) continue;
            ++seen.pixels;
            if (y >= 238 && y <= 241) {
                if (x < seen.left) seen.left = x;
                if (x > seen.right) seen.right = x;
            }
        }
    }
    return seen;
}

TEST(PlayReticule, TheReticuleStandsAtTheCentreAndItsPipsSpreadWithTheShot) {
    ShotRun standing("reticule-standing"), firing("reticule-firing");
    if (!standing.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    for (ShotRun* run : {&standing, &firing}) {
        run->UseMission(tavrin::test::m01::kClearStartMission);
        run->TurnAIOffAtLoad({tavrin::test::m01::kPlaceAtScriptStart});
    }
    int status = standing.Play("m01_walk_fire.txt", 145, 138);
    SHOT_OR_SKIP(standing, status);
    status = firing.Play("m01_walk_fire.txt", 155, 150);
    SHOT_OR_SKIP(firing, status);
    ASSERT_EQ(firing.FrameOf("kMsgID_ControllerFiredWeapon"), 140) << "his shot, the only one";
    const ReticuleSeen still = Look(standing.Shot());
    const ReticuleSeen fired = Look(firing.Shot());
    EXPECT_GE(still.pixels, 60u) << "the ring and four pips";
    EXPECT_GE(fired.pixels, 60u);
    ASSERT_LT(still.left, still.right);
    ASSERT_LT(fired.left, fired.right);
    // Round the centre: as far to its left as to its right.
    EXPECT_LE(std::abs(static_cast<int>(still.left + still.right) - 639), 2);
    EXPECT_LE(std::abs(static_cast<int>(fired.left + fired.right) - 639), 2);
    EXPECT_GT(fired.right - fired.left, still.right - still.left) << "the pips spread with the shot";
}

}  // namespace
