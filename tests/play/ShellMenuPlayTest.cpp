// The shell pop-up menu in the running program: shell_menu_quit.txt goes to "OPTIONS", whose
// legend shows START; START opens "SHELL_MENU_NEW" for pad 0 after naming it the controlling
// player, another pad's A does nothing, A on the first item asks the quit question and YES
// closes every screen and opens "MAIN". Under GL the menu's panel and the question are drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

// The frame of each kMsgID_OpenScreen of that screen.
std::vector<int> OpenedAt(const PlayRun& run, const std::string& screen) {
    std::vector<int> frames;
    for (const Json& line : run.Messages("kMsgID_OpenScreen"))
        if (line["p"].size() == 3 && line["p"][1].get<std::string>() == screen) frames.push_back(line["f"].get<int>());
    return frames;
}

int PlayMenu(PlayRun& run, int frames, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--headless", "--fixed-step", "--trace", run.TracePath().string(), "--frames",
                                     std::to_string(frames), "--input-script",
                                     tavrin::test::SourceDir() + "/data/input/shell_menu_quit.txt"};
    bool gfx = false;
    for (const std::string& a : extra) gfx = gfx || a == "--gfx";
    if (!gfx) args.insert(args.end(), {"--gfx", "null"});
    args.insert(args.end(), extra.begin(), extra.end());
    const int status = run.Program().Run(args, {}, 240);
    run.ReadTrace();
    return status;
}

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool Read(const std::filesystem::path& path) { return plat::ReadPng(path.c_str(), width, height, rgba) && width == 640; }
    // The pixels of the region whose every channel is within 40 of the colour's.
    std::uint32_t CountNear(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::uint8_t r,
                            std::uint8_t g, std::uint8_t b) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                n += std::abs(p[0] - r) <= 40 && std::abs(p[1] - g) <= 40 && std::abs(p[2] - b) <= 40;
            }
        return n;
    }
    // The pixels of the region that differ from the same region of another picture.
    std::uint32_t Differing(const Picture& other, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                            std::uint32_t y1) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
                bool same = true;
                for (int c = 0; c < 3; ++c) same = same && std::abs(rgba[at + c] - other.rgba[at + c]) < 16;
                n += !same;
            }
        return n;
    }
};

TEST(PlayShellMenu, StartOpensTheMenuForItsPlayerAndItsQuitQuestionLeadsToTheMainMenu) {
    PlayRun run("shell-menu");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(PlayMenu(run, 780), 0) << run.Program().StandardError();
    const std::vector<int> menu = OpenedAt(run, "SHELL_MENU_NEW");
    ASSERT_EQ(menu.size(), 1u) << run.TraceText().substr(0, 2000);
    EXPECT_GE(menu[0], 480);
    // The controlling player comes first: pad 0.
    const long controlling = run.FindMessage("kMsgID_ControllingPlayer");
    ASSERT_GE(controlling, 0);
    EXPECT_EQ(run.Lines()[controlling]["p"][0].get<int>(), 0);
    const std::vector<int> question = OpenedAt(run, "DIALOG_YESNO");
    ASSERT_EQ(question.size(), 1u) << "pad 1's A asked nothing";
    EXPECT_GE(question[0], 600);
    EXPECT_LT(question[0], 620);
    // YES: every screen closed, then the main menu.
    bool closedAll = false;
    for (const Json& line : run.Messages("kMsgID_CloseAllScreens")) closedAll = closedAll || line["f"].get<int>() >= 720;
    EXPECT_TRUE(closedAll);
    const std::vector<int> main = OpenedAt(run, "MAIN");
    ASSERT_FALSE(main.empty());
    EXPECT_GE(main.back(), 720);
}

TEST(PlayShellMenu, TheMenuAndItsQuestionAreDrawnOverTheOptions) {
    PlayRun run("shell-menu-gl");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path before = run.Program().Root() / "options.png",
                                menu = run.Program().Root() / "menu.png",
                                question = run.Program().Root() / "question.png";
    const int status = PlayMenu(run, 650,
                                {"--gfx", "gl", "--screenshot", "470:" + before.string(), "--screenshot",
                                 "530:" + menu.string(), "--screenshot", "640:" + question.string()});
    if (status != 0 && run.Program().StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    Picture options, open, asked;
    ASSERT_TRUE(options.Read(before));
    ASSERT_TRUE(open.Read(menu));
    ASSERT_TRUE(asked.Read(question));
    // The menu's panel (180,150)-(460,320) covers the options; its list rows are drawn in it.
    EXPECT_GT(open.Differing(options, 180, 150, 460, 320), 20000u) << "the panel over the options";
    EXPECT_LT(open.Differing(options, 0, 0, 640, 120), 2000u) << "the screen above the panel stays";
    // The first item, quitting, in the highlight colour in the list's middle row.
    EXPECT_GT(open.CountNear(220, 214, 420, 240, 255, 204, 76), 15u) << "the highlighted quit item";
    // The question's box (170,170)-(470,290), its frame and its text, over the menu.
    EXPECT_GT(asked.Differing(open, 170, 170, 470, 290), 2000u) << "the question over the menu";
    EXPECT_LT(asked.CountNear(220, 214, 420, 240, 255, 204, 76), 5u) << "the menu's list is under the question";
}

}  // namespace
