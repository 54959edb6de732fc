// The interface's root in the running program: a plain start (no mission) reads the UI
// resource through the mod file system and opens "INTRO_MOVIE", whose backdrop covers the
// start map in the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

TEST(PlayUIScreens, APlainStartLoadsTheResourceAndOpensTheIntroMovie) {
    PlayRun run("ui-intro");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Program().Run({"--headless", "--fixed-step", "--gfx", "null", "--trace", run.TracePath().string(),
                                 "--frames", "30"},
                                {}, 240),
              0)
        << run.Program().StandardError();
    run.ReadTrace();
    const std::string log = run.Program().Log();
    const std::size_t loading = log.find("VokRootContainer::loading ");
    ASSERT_NE(loading, std::string::npos) << log;
    EXPECT_EQ(log.substr(log.find('\n', loading) - 10, 10), "game_x.res") << "the path of the resource";
    EXPECT_EQ(log.find("cannot find KQComponent"), std::string::npos) << log;
    const std::vector<Json> opened = run.Messages("kMsgID_OpenScreen");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["p"][1], "INTRO_MOVIE") << opened[0].dump();
}

TEST(PlayUIScreens, TheIntroMoviesBackdropCoversTheScreen) {
    PlayRun run("ui-intro-picture");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path shot = run.Program().Root() / "intro.png";
    const int status = run.Program().Run({"--headless", "--fixed-step", "--gfx", "gl", "--frames", "8", "--screenshot",
                                          "5:" + shot.string()},
                                         {}, 240);
    if (status != 0 && run.Program().StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(plat::ReadPng(shot.c_str(), width, height, rgba));
    ASSERT_EQ(width, 640u);
    // Colour id 4 of the layout, (0.05, 0.08, 0.2): in each corner and the middle, every pixel.
    const std::uint8_t backdrop[3] = {13, 20, 51};
    struct Region {
        std::uint32_t left, top, right, bottom;
    };
    for (const Region& r : {Region{2, 2, 60, 60}, Region{580, 2, 638, 60}, Region{2, 420, 60, 478},
                            Region{580, 420, 638, 478}, Region{280, 200, 360, 280}}) {
        std::uint32_t off = 0;
        for (std::uint32_t y = r.top; y < r.bottom; ++y)
            for (std::uint32_t x = r.left; x < r.right; ++x)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(rgba[(y * width + x) * 4 + c] - backdrop[c]) > 2) {
                        ++off;
                        break;
                    }
        EXPECT_EQ(off, 0u) << "region at " << r.left << ", " << r.top;
    }
}

}  // namespace
