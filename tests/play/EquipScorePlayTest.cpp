// The sample mission's scoreboard and kit screen (data/input/m01_equipment.txt): Back held
// shows the board until it is let go; the console's openequipment opens the kit screen over
// the mission, which stands still until the screen sends the new kit and closes; the next
// shots are the new gun's. Pictures: the four slot models over the screen's backdrop, and
// the board's co-op rows over the action.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "play/ShotRun.h"

namespace {

using namespace tavrin::test::m01;
using tavrin::test::Json;
using tavrin::test::PlayRun;
using tavrin::test::Rect;
using tavrin::test::ShotRun;

constexpr const char* kScript = "m01_equipment.txt";

long FindFrom(const PlayRun& run, const std::string& name, const Json& prefix, std::size_t from = 0) {
    for (long i = run.FindMessage(name, from); i >= 0; i = run.FindMessage(name, static_cast<std::size_t>(i) + 1)) {
        const Json& p = run.Lines()[static_cast<std::size_t>(i)]["p"];
        bool match = p.size() >= prefix.size();
        for (std::size_t k = 0; match && k < prefix.size(); ++k) match = p[k] == prefix[k];
        if (match) return i;
    }
    return -1;
}
int FrameAt(const PlayRun& run, long index) { return run.Lines()[static_cast<std::size_t>(index)]["f"].get<int>(); }

TEST(PlayEquipment, TheKitScreenPausesTheMissionAndItsKitIsTheSoldiersNextGun) {
    PlayRun run("equipment");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kMission, 840, kScript), 0) << run.Program().StandardError();
    const std::uint32_t player = run.ObjectID(kPlayer);

    // Back held: the board opens on 261 true and goes on its release.
    const long board = FindFrom(run, "kMsgID_ShowScoreBoard", Json::array({true}));
    ASSERT_GE(board, 0);
    EXPECT_GE(FindFrom(run, "kMsgID_OpenScreen", Json::array({"ROOT", "SCOREBOARD"})), 0);
    const long boardGone = FindFrom(run, "kMsgID_ShowScoreBoard", Json::array({false}), static_cast<std::size_t>(board));
    ASSERT_GT(boardGone, board);
    EXPECT_GE(FrameAt(run, boardGone) - FrameAt(run, board), 110) << "the board stays while Back is held";

    // The kit screen opens over the mission; until it closes, no soldier moves and the game
    // clock stands.
    const long open = FindFrom(run, "kMsgID_ShowEquipSetup", Json::array({true}), static_cast<std::size_t>(boardGone));
    ASSERT_GE(open, 0);
    EXPECT_GE(FindFrom(run, "kMsgID_OpenScreen", Json::array({"ROOT", "EQUIP_SETUP"})), 0);
    const long closed = FindFrom(run, "kMsgID_ShowEquipSetup", Json::array({false}), static_cast<std::size_t>(open));
    ASSERT_GT(closed, open);
    const int from = FrameAt(run, open), to = FrameAt(run, closed);
    std::vector<Json> paused;
    for (const Json& line : run.Object(kPlayer))
        if (line["f"].get<int>() > from && line["f"].get<int>() < to) paused.push_back(line);
    ASSERT_GE(paused.size(), 2u) << "two trace seconds at least while the screen is up";
    for (const Json& line : paused) {
        EXPECT_EQ(line["pos"], paused.front()["pos"]);
        EXPECT_EQ(line["t"], paused.front()["t"]);
    }

    // The kit: slot 0 now holds the second gun of the player's kit (three magazines), sent
    // before the whole kit and the closing message.
    const long start = FindFrom(run, "kMsgID_AddInventoryItem", Json::array({player, 0, 34}));
    ASSERT_GE(start, 0);
    const long slot0 = FindFrom(run, "kMsgID_AddInventoryItem", Json::array({player, 0, 34}), static_cast<std::size_t>(open));
    ASSERT_GT(slot0, open);
    const Json& item = run.Lines()[static_cast<std::size_t>(slot0)]["p"];
    EXPECT_NE(item[3], run.Lines()[static_cast<std::size_t>(start)]["p"][3]) << "another gun than the starting rifle";
    EXPECT_EQ(item[4], 3);
    EXPECT_EQ(item[5], true);
    const long kit = FindFrom(run, "kMsgID_EntireKitSent", Json::array({player, 0}), static_cast<std::size_t>(slot0));
    ASSERT_GT(kit, slot0);
    EXPECT_GT(closed, kit);

    // Seven pulls of the trigger: the new gun fires its magazine of five, where the rifle's
    // thirty would have fired all seven.
    int shots = 0;
    for (const Json& shot : run.Messages("kMsgID_Gunshot"))
        if (shot["p"][0] == player && shot["f"].get<int>() > to) ++shots;
    EXPECT_EQ(shots, 5);
}

// The pixels of the rectangle whose colour is not the reference pixel's (by more than 10 in
// a channel: the guns are dark metal on a dark panel).
std::uint32_t UnlikePixel(const tavrin::test::Picture& shot, const Rect& r, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* ref = shot.At(x, y);
    std::uint32_t count = 0;
    for (std::uint32_t py = r.top; py < r.bottom; ++py) {
        for (std::uint32_t px = r.left; px < r.right; ++px) {
            const std::uint8_t* a = shot.At(px, py);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(a[c] - ref[c]) > 10) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

TEST(PlayEquipment, TheKitScreenShowsFourWeaponModels) {
    ShotRun run("equipment");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.Play(kScript, 340, 320);
    SHOT_OR_SKIP(run, status);
    // The slots' rectangles in the cross, against the backdrop beside the lower left slot.
    const Rect slots[] = {{269, 160, 371, 205}, {202, 240, 282, 291}, {269, 323, 371, 368}, {358, 240, 438, 291}};
    for (const Rect& r : slots) {
        SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top));
        EXPECT_GT(UnlikePixel(run.Shot(), r, 120, 340), 150u) << "a model in the slot";
    }
    EXPECT_LT(UnlikePixel(run.Shot(), Rect{110, 330, 190, 380}, 120, 340), 10u) << "the backdrop between them";
}

TEST(PlayScoreboard, BackHeldShowsTheCoopRowsOverTheAction) {
    ShotRun run("scoreboard");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.Play(kScript, 120, 100);
    SHOT_OR_SKIP(run, status);
    // The labels and values of the rows (Difficulty ... Score) in light text on the panel.
    EXPECT_GT(run.Shot().CountBright(150, Rect{130, 175, 520, 370}), 400u);
    // The panel itself is the board's, not the action's.
    EXPECT_LT(UnlikePixel(run.Shot(), Rect{110, 380, 530, 395}, 120, 388), 10u);
}

}  // namespace
