// The team menu in the running game (data/input/m01_squad_orders.txt on m01's empty yard, the
// player put where the script was written from): the team button held from frame 60 opens
// the menu after 250 ms, d-pad up pressed at frame 85 highlights "Suppress" and its release
// at frame 89 gives the order. At frame 88 the player's menu box ("ACTIONS_MENU0", 96 x 96
// round the screen's centre) shows its four wedges, the top one in the highlight's colour
// (id 26) and no other; the orders are the same as the pad gave before the menus were drawn.
// The range a lock would take shows at the menu's centre in the read-out's colour (id 113).
// The inventory menu (data/input/m01_grenade.txt on m01: B held from frame 40, d-pad down
// pressed at frame 70 and let go at 74): at frame 72 its four labels name the player's four
// slots round the box, the bottom wedge (slot 2, the grenade) highlighted, and the items show
// as models beside their wedges (the rifle of slot 0 above the top one, the smoke canister of
// slot 3 right of the right one). The console's "range" switch shows the
// read-out right of and above the reticule with no menu open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "play/M01Names.h"
#include "play/ShotRun.h"

namespace {

using tavrin::test::Picture;
using tavrin::test::ShotRun;

// Pixels of the rectangle in the range read-out's green (id 113: 0.55, 1, 0.45), its small
// letters' softened edges included.
int RangeLit(const Picture& shot, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint8_t* p = shot.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (p[1] >= 150 && p[1] > p[0] + 50 && p[1] > p[2] + 60) ++count;
        }
    }
    return count;
}

// Pixels of the rectangle in colour id 26 (1, 0.8, 0.3): the highlighted wedge's rim.
int Highlighted(const Picture& shot, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint8_t* p = shot.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (p[0] >= 235 && std::abs(p[1] - 204) <= 20 && std::abs(p[2] - 77) <= 30) ++count;
        }
    }
    return count;
}

TEST(PlayActionMenus, TheHeldTeamMenuShowsItsWedgesWithSuppressHighlighted) {
    namespace m01 = tavrin::test::m01;
    ShotRun run("team-menu");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.UseMission(m01::kEmptyYardMission);
    run.AtLoad({m01::kPlaceAtScriptStart});
    const int status = run.Play("m01_squad_orders.txt", 100, 88);
    SHOT_OR_SKIP(run, status);
    // The menu opened (its bindings reset the soldier's actions) between the hold's deadline
    // and the d-pad; the tap before it gave the advance, the menu's item the suppress.
    const int opened = run.FrameOf("kMsgID_ResetAvatarActions");
    EXPECT_GT(opened, 60 + 14);
    EXPECT_LT(opened, 85);
    EXPECT_EQ(run.FrameOf("kMsgID_OrderAdvance"), 34);
    EXPECT_EQ(run.FrameOf("kMsgID_OrderSquadSuppress"), 89) << "taken as d-pad up is let go";
    EXPECT_EQ(run.FrameOf("kMsgID_OrderFlank"), -1);

    const Picture& shot = run.Shot();
    // The wedges: right, top, left, bottom of the box (272, 192)-(368, 288).
    const int wedges[4][4] = {{336, 216, 368, 264}, {296, 192, 344, 224}, {272, 216, 304, 264}, {296, 256, 344, 288}};
    EXPECT_GE(Highlighted(shot, wedges[1][0], wedges[1][1], wedges[1][2], wedges[1][3]), 60) << "Suppress, highlighted";
    for (int k : {0, 2, 3})
        EXPECT_LT(Highlighted(shot, wedges[k][0], wedges[k][1], wedges[k][2], wedges[k][3]), 10) << "wedge " << k;
    // Every wedge draws: its rim differs from the picture without the menu. The rims are
    // opaque, so a wedge's outer edge is a line of one colour across its end.
    const auto rim = [&](int x0, int y0, int dx, int dy, int n) {
        const std::uint8_t* first = shot.At(static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0));
        int same = 0;
        for (int i = 0; i < n; ++i) {
            const std::uint8_t* p = shot.At(static_cast<std::uint32_t>(x0 + dx * i), static_cast<std::uint32_t>(y0 + dy * i));
            if (std::abs(p[0] - first[0]) <= 3 && std::abs(p[1] - first[1]) <= 3 && std::abs(p[2] - first[2]) <= 3) ++same;
        }
        return same;
    };
    EXPECT_GE(rim(367, 220, 0, 1, 40), 36) << "the right wedge's end";
    EXPECT_GE(rim(300, 192, 1, 0, 40), 36) << "the top wedge's end";
    EXPECT_GE(rim(272, 220, 0, 1, 40), 36) << "the left wedge's end";
    EXPECT_GE(rim(300, 287, 1, 0, 40), 36) << "the bottom wedge's end";
    EXPECT_GE(RangeLit(shot, 290, 222, 350, 246), 15) << "the range line at the menu's centre";
}

// Pixels of the rectangle lighter than 200 in every channel: a label's white letters.
int Lettered(const Picture& shot, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint8_t* p = shot.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++count;
        }
    }
    return count;
}

TEST(PlayActionMenus, TheHeldInventoryMenuLabelsTheSlotsAndHighlightsTheGrenade) {
    namespace m01 = tavrin::test::m01;
    ShotRun run("inventory-menu");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.UseMission(m01::kMission);
    run.AtLoad({m01::kPlaceAtScriptStart});
    const int status = run.Play("m01_grenade.txt", 80, 72);
    SHOT_OR_SKIP(run, status);
    EXPECT_EQ(run.FrameOf("kMsgID_SelectSlot2"), 74) << "the grenade's slot, as d-pad down is let go";
    EXPECT_EQ(run.FrameOf("kMsgID_SelectNextItem"), -1) << "the held button is no tap";
    const Picture& shot = run.Shot();
    // The labels: right (slot 3), top (slot 0), left (slot 1), bottom (slot 2).
    const int labels[4][4] = {{372, 232, 482, 248}, {280, 172, 390, 188}, {176, 232, 270, 248}, {280, 292, 390, 308}};
    for (int k = 0; k < 4; ++k)
        EXPECT_GE(Lettered(shot, labels[k][0], labels[k][1], labels[k][2], labels[k][3]), 25) << "label " << k;
    EXPECT_GE(Highlighted(shot, 296, 256, 344, 288), 60) << "the grenade's wedge";
    EXPECT_LT(Highlighted(shot, 296, 192, 344, 224), 10) << "the top wedge";
    // The models in their rectangles beside the wedges, above the labels: the rifle's grey
    // metal over the night sky above the top wedge (269, 135)-(371, 180), and the smoke
    // canister's olive right of the right wedge, below its label.
    int grey = 0, olive = 0;
    for (std::uint32_t y = 135; y < 170; ++y)
        for (std::uint32_t x = 269; x < 371; ++x) {
            const std::uint8_t* p = shot.At(x, y);
            const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
            grey += high - low < 12 && (p[0] + p[1] + p[2]) / 3 > 30 && (p[0] + p[1] + p[2]) / 3 < 140 ? 1 : 0;
        }
    for (std::uint32_t y = 250; y < 266; ++y)
        for (std::uint32_t x = 385; x < 412; ++x) {
            const std::uint8_t* p = shot.At(x, y);
            olive += p[1] > p[2] + 30 && p[0] > p[2] + 15 ? 1 : 0;
        }
    EXPECT_GE(grey, 300) << "the rifle's model";
    EXPECT_GE(olive, 60) << "the smoke canister's model";
}

TEST(PlayActionMenus, TheRangeSwitchShowsTheReadOutBesideTheReticule) {
    ShotRun run("range-readout");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.AtLoad({"range"});
    const int status = run.Play("", 70, 60);
    SHOT_OR_SKIP(run, status);
    const Picture& shot = run.Shot();
    EXPECT_GE(RangeLit(shot, 366, 204, 430, 228), 15) << "the read-out at (370, 208)";
    EXPECT_LE(RangeLit(shot, 290, 222, 350, 246), 3) << "no menu, no line at its centre";
}

}  // namespace
