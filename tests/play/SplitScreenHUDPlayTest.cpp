// Two players on one console in the running program: the split-screen road of two pads to
// the lobby (mp_split_screen.txt), the host's A there starts the co-op mission, and in its
// action phase the picture is two views, one above the other, parted by the black line at
// y 240: the upper one has its reticule round its own centre, and each its compact weapon
// panel in its own lower right corner (the bullet marks in the panel's colour, 204, 235,
// 186, on the box's dark fill).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/PlayRun.h"
#include "play/ProfileWriter.h"
#include "support/ProgramRun.h"

namespace {

using tavrin::test::PlayRun;

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* At(std::uint32_t x, std::uint32_t y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    // Pixels of the box near the reticule's (and the bullet marks') colour.
    std::uint32_t CountHUDColour(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = At(x, y);
                if (std::abs(p[0] - 204) <= 12 && std::abs(p[1] - 235) <= 12 && std::abs(p[2] - 186) <= 12) ++n;
            }
        return n;
    }
    // The observer box's name: its small letters blend the panel's colour into the box's
    // dark fill, so their pixels are of that hue (green above red above blue) but seldom
    // of its full brightness.
    std::uint32_t CountNameInk(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = At(x, y);
                if (p[1] >= 110 && p[1] >= p[0] + 10 && p[0] >= p[2] + 5) ++n;
            }
        return n;
    }
    std::uint32_t CountDark(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, int level) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = At(x, y);
                if (p[0] <= level && p[1] <= level && p[2] <= level) ++n;
            }
        return n;
    }
};

bool InActionAt(const PlayRun& run, int frame) {
    bool action = false;
    for (const auto& change : run.Messages("kMsgID_GameStateChanged")) {
        if (change["f"].get<int>() > frame) break;
        action = (change["p"][0].get<std::uint32_t>() >> 24) == 6;
    }
    return action;
}

constexpr int kFrames = 1820, kShot = 1800;

// Plays the split-screen road to the lobby with the script's own lines added and takes the
// picture of play at kShot: the program's status.
int PlaySplitScreen(PlayRun& run, const std::string& lines, const std::filesystem::path& shot) {
    const std::filesystem::path script = run.Program().Root() / "split_script.txt";
    {
        std::ifstream in(tavrin::test::SourceDir() + "/data/input/mp_split_screen.txt");
        std::ofstream out(script);
        out << in.rdbuf() << lines;
    }
    std::vector<std::string> args = {"--headless", "--fixed-step", "--trace", run.TracePath().string(), "--frames",
                                     std::to_string(kFrames), "--input-script", script.string(), "--gfx", "gl",
                                     "--screenshot", std::to_string(kShot) + ":" + shot.string()};
    return run.Program().Run(args, {}, 240);
}

TEST(PlaySplitScreenHUD, BothViewsHaveTheirHUDAndTheLineBetweenThem) {
    PlayRun run("split-hud");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(run.Program().RunDir(), {"Hosty", "Second"}));
    // The road to the lobby, then the host's A: the game starts.
    const std::filesystem::path shot = run.Program().Root() / "play.png";
    const int status =
        PlaySplitScreen(run, "\nframe 1340 pad 0 press a            # the lobby: start\nframe 1346 pad 0 release a\n", shot);
    if (status != 0 && run.Program().StandardError().find("headless") != std::string::npos) GTEST_SKIP() << "no headless GL";
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    run.ReadTrace();
    Picture picture;
    ASSERT_TRUE(plat::ReadPng(shot.c_str(), picture.width, picture.height, picture.rgba));
    ASSERT_TRUE(InActionAt(run, kShot)) << "the picture is of play";
    // The co-op lobby's first time entry is no limit: the round is still on.
    EXPECT_EQ(run.Program().Log().find("timer expired for game"), std::string::npos) << "the round's time ran out";
    EXPECT_GE(picture.CountDark(0, 240, 640, 243, 24), 600u) << "the line between the views";
    // Each view is its camera's whole picture: both soldiers look level, so each view's
    // horizon lies across its own middle, sky above and ground below (a whole-screen picture
    // cut to the view would show only sky above the line and only ground below it).
    for (const std::uint32_t top : {0u, 240u}) {
        EXPECT_EQ(picture.CountDark(380, top + 30, 470, top + 90, 110), 0u) << "sky in the view at " << top;
        EXPECT_GE(picture.CountDark(380, top + 150, 470, top + 210, 110), 4500u) << "ground in the view at " << top;
    }
    EXPECT_GE(picture.CountHUDColour(280, 90, 360, 150), 20u) << "the upper view's reticule round its centre";
    // The second player carries the marksman's rifle, whose reticule is its gun file's.
    EXPECT_GE(picture.CountHUDColour(280, 330, 360, 390), 20u) << "the lower view's reticule round its centre";
    // The panels' bullet rows, 12 pixels above each view's bottom, on the box's fill (darker
    // than the sky behind the upper one).
    EXPECT_GE(picture.CountHUDColour(500, 228, 562, 235), 15u) << "the upper view's panel";
    EXPECT_GE(picture.CountHUDColour(500, 438, 562, 445), 15u) << "the lower view's panel";
    EXPECT_GE(picture.CountDark(570, 222, 595, 236, 110), 100u) << "the upper box's fill";
    EXPECT_GE(picture.CountDark(570, 432, 595, 445, 110), 100u) << "the lower box's fill";
}

// Pad 1 takes the observer's place in the lobby (X; the co-op server script allows
// observers): in play the lower view follows a soldier of the game, and the observer box
// shows his name in the panel's colour centred across that view, 45 pixels below its top
// (the box as wide as the name and 26 pixels, x = (view width - box width) / 2 in the view's
// own coordinates); the upper view, whose player plays, has no name box.
TEST(PlaySplitScreenHUD, TheObserverBoxIsCentredInTheObservingPlayersView) {
    PlayRun run("split-observer");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(run.Program().RunDir(), {"Hosty", "Second"}));
    const std::filesystem::path shot = run.Program().Root() / "observe.png";
    const int status = PlaySplitScreen(run,
                                       "\nframe 1300 pad 1 press x            # the lobby: pad 1 observes\n"
                                       "frame 1306 pad 1 release x\nframe 1340 pad 0 press a            # start\n"
                                       "frame 1346 pad 0 release a\n",
                                       shot);
    if (status != 0 && run.Program().StandardError().find("headless") != std::string::npos) GTEST_SKIP() << "no headless GL";
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    run.ReadTrace();
    EXPECT_FALSE(run.Messages("kMsgID_ObserverModeAssignment").empty()) << "the host made pad 1 an observer";
    Picture picture;
    ASSERT_TRUE(plat::ReadPng(shot.c_str(), picture.width, picture.height, picture.rgba));
    ASSERT_TRUE(InActionAt(run, kShot)) << "the picture is of play";
    // The name's letters on the band of the box's text in the lower view, between the
    // views' left edge and their radars.
    std::int32_t left = 640, right = -1;
    for (std::uint32_t y = 240 + 45; y < 240 + 65; ++y)
        for (std::uint32_t x = 60; x < 500; ++x)
            if (picture.CountNameInk(x, y, x + 1, y + 1))
                left = std::min<std::int32_t>(left, x), right = std::max<std::int32_t>(right, x);
    ASSERT_GT(right - left, 20) << "the observed soldier's name in the lower view";
    EXPECT_NEAR((left + right) / 2.0, 320.0, 4.0) << "centred across the view: " << left << ".." << right;
    EXPECT_EQ(picture.CountNameInk(60, 45, 500, 65), 0u) << "no name box in the playing view";
}

}  // namespace
