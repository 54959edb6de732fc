// The framed panels and images of the layout in the running program: the "WIDGETS" screen
// opened by the console as the empty yard's mission loads, drawn over the yard, and its
// pieces' colours found where their quads lie in the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::PlayRun;

struct Colour {
    int r, g, b;
};

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    bool Read(const std::filesystem::path& path) { return plat::ReadPng(path.c_str(), width, height, rgba); }
    const std::uint8_t* At(std::uint32_t x, std::uint32_t y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    // The share of the pixels in [x0, x1) x [y0, y1) within 30 of the colour in each channel
    // (the layout's colour as the device draws it), and the first pixel for a failure's text.
    double Share(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, Colour c, std::string& first) const {
        std::uint32_t near = 0, all = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x, ++all) {
                const std::uint8_t* p = At(x, y);
                if (std::abs(p[0] - c.r) <= 30 && std::abs(p[1] - c.g) <= 30 && std::abs(p[2] - c.b) <= 30) ++near;
            }
        std::ostringstream text;
        const std::uint8_t* p = At(x0, y0);
        text << "(" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ") at " << x0 << ", " << y0;
        first = text.str();
        return all ? static_cast<double>(near) / all : 0.0;
    }
};

// Colours 84, 87, 117 and 6 of the layout's table.
constexpr Colour kFrame{77, 153, 230}, kHeader{51, 204, 77}, kBody{89, 89, 77}, kRing{242, 217, 89};

TEST(PlayWidgets, TheShellPanelAndTheCommandRingDrawTheirPiecesWhereTheLayoutPutsThem) {
    PlayRun run("widgets-screen");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path shot = run.Program().Root() / "widgets.png";
    const int status = run.PlayWithLoadLines(tavrin::test::m01::kEmptyYardMission, 70, "", {"openScreen WIDGETS"},
                                             {"--gfx", "gl", "--screenshot", "60:" + shot.string()});
    if (status != 0 && run.Program().StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    const std::vector<tavrin::test::Json> opened = run.Messages("kMsgID_OpenScreen");
    bool widgets = false;
    for (const tavrin::test::Json& msg : opened) widgets = widgets || msg["p"][1] == "WIDGETS";
    EXPECT_TRUE(widgets) << "the console's line opened the screen";
    EXPECT_EQ(run.Program().Log().find("cannot find KQComponent"), std::string::npos);

    Picture picture;
    ASSERT_TRUE(picture.Read(shot));
    ASSERT_EQ(picture.width, 640u);
    struct Region {
        const char* what;
        std::uint32_t x0, y0, x1, y1;
        Colour colour;
    };
    // The panel at (20, 20) 600 x 420: its header band 38 pixels below the top edge's pieces
    // (y 38 to 76), the body in the frame's colour, the band above the bottom edge in the
    // body colour; the ring's segments 0, 2, 4 and 6 right of, above, left of and below
    // (320, 240), and the panel's body seen through the ring's middle.
    const Region regions[] = {
        {"header band", 100, 44, 200, 70, kHeader},     {"panel body", 30, 320, 190, 370, kFrame},
        {"bottom band", 100, 390, 500, 420, kBody},     {"segment 0", 380, 225, 420, 255, kRing},
        {"segment 2", 305, 140, 335, 180, kRing},       {"segment 4", 220, 225, 260, 255, kRing},
        {"segment 6", 305, 300, 335, 340, kRing},       {"ring's middle", 310, 230, 330, 250, kFrame},
    };
    for (const Region& r : regions) {
        std::string first;
        EXPECT_GT(picture.Share(r.x0, r.y0, r.x1, r.y1, r.colour, first), 0.95) << r.what << ": " << first;
    }
}

}  // namespace
