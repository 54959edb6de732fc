// The weapon panel in the running game: m01's player (the AI off, placed where the pad script
// starts) fires one round at frame 140 (m01_walk_fire.txt). Just before the shot and ten
// frames after it the panel's box lies in the lower right corner in its dark fill with the
// rounds' digits in the full level's colour (204, 235, 186), and the shot changes the rounds'
// digits while the box stays.
#include <gtest/gtest.h>

#include <cstdlib>

#include "play/M01Names.h"
#include "play/ShotRun.h"

namespace {

using tavrin::test::Picture;
using tavrin::test::Rect;
using tavrin::test::ShotRun;

// The rounds' three large cells and the panel's face beside them (pixels of the 640 x 480
// picture).
constexpr Rect kRoundsCells{482, 405, 547, 427};
constexpr Rect kFaceStrip{477, 403, 482, 428};

std::uint32_t CountDigitPixels(const Picture& shot, const Rect& r) {
    std::uint32_t count = 0;
    for (std::uint32_t y = r.top; y < r.bottom; ++y)
        for (std::uint32_t x = r.left; x < r.right; ++x) {
            const std::uint8_t* p = shot.At(x, y);
            if (std::abs(p[0] - 204) <= 12 && std::abs(p[1] - 235) <= 12 && std::abs(p[2] - 186) <= 12) ++count;
        }
    return count;
}

// The face's fill: a dark green over whatever the scene shows behind it.
std::uint32_t CountPanelFill(const Picture& shot, const Rect& r) {
    std::uint32_t count = 0;
    for (std::uint32_t y = r.top; y < r.bottom; ++y)
        for (std::uint32_t x = r.left; x < r.right; ++x) {
            const std::uint8_t* p = shot.At(x, y);
            if (p[0] < 110 && p[1] < 130 && p[2] < 110 && p[1] >= p[0] && p[1] >= p[2]) ++count;
        }
    return count;
}

TEST(PlayWeaponPanel, ThePanelShowsTheRoundsAndTheShotChangesThem) {
    ShotRun before("weaponpanel-before"), after("weaponpanel-after");
    if (!before.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    for (ShotRun* run : {&before, &after}) {
        run->UseMission(tavrin::test::m01::kClearStartMission);
        run->TurnAIOffAtLoad({tavrin::test::m01::kPlaceAtScriptStart});
    }
    int status = before.Play("m01_walk_fire.txt", 145, 138);
    SHOT_OR_SKIP(before, status);
    status = after.Play("m01_walk_fire.txt", 155, 150);
    SHOT_OR_SKIP(after, status);
    ASSERT_EQ(after.FrameOf("kMsgID_ControllerFiredWeapon"), 140) << "his shot, the only one";
    const Picture& still = before.Shot();
    const Picture& fired = after.Shot();
    const std::uint32_t strip = (kFaceStrip.right - kFaceStrip.left) * (kFaceStrip.bottom - kFaceStrip.top);
    EXPECT_GE(CountPanelFill(still, kFaceStrip), strip * 3 / 4) << "the box's face";
    EXPECT_GE(CountPanelFill(fired, kFaceStrip), strip * 3 / 4);
    EXPECT_GE(CountDigitPixels(still, kRoundsCells), 40u) << "the rounds in the full level's colour";
    EXPECT_GE(CountDigitPixels(fired, kRoundsCells), 40u);
    EXPECT_GE(still.CountDiffering(fired, kRoundsCells, 40), 10u) << "one round fewer";
    EXPECT_LE(still.CountDiffering(fired, kFaceStrip, 40), strip / 8) << "the box itself stays";
}

}  // namespace
