// The framed panels and images of the layout in the running program: the "WIDGETS" screen
// opened by the console as the empty yard's mission loads, drawn over the yard, and its
// pieces' colours found where their quads lie in the picture; the main menu's shell panel
// and command ring behind its barrel, and the barrel's turn, on a plain run to "MAIN".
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
#include "support/TestEnvironment.h"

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

// A plain run to the main menu, then down once (menu_barrel_turn.txt).
struct MenuTurn {
    PlayRun run{"widgets-main"};
    long turnFrame = -1;

    int Play(const std::vector<std::pair<int, std::string>>& shots) {
        std::vector<std::string> args = {"--headless", "--fixed-step", "--gfx", "gl", "--trace", run.TracePath().string(),
                                         "--frames", "430", "--input-script",
                                         tavrin::test::SourceDir() + "/data/input/menu_barrel_turn.txt"};
        for (const auto& [frame, file] : shots)
            args.insert(args.end(), {"--screenshot", std::to_string(frame) + ":" + (run.Program().Root() / file).string()});
        const int status = run.Program().Run(args, {}, 240);
        run.ReadTrace();
        return status;
    }
};

// Colours 5, 55 and 33 (the panel's frame, header band and bottom band) and 117 (the ring).
constexpr Colour kMainFrame{26, 36, 31}, kMainHeader{140, 140, 128}, kMainBand{115, 115, 115}, kMainRing{89, 89, 77};

TEST(PlayWidgets, TheMainMenuStandsOnTheShellPanelWithinTheCommandRing) {
    MenuTurn menu;
    if (!menu.run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = menu.Play({{390, "main.png"}});
    if (status != 0 && menu.run.Program().StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << menu.run.Program().StandardError();
    ASSERT_EQ(status, 0) << menu.run.Program().StandardError();
    Picture picture;
    ASSERT_TRUE(picture.Read(menu.run.Program().Root() / "main.png"));
    ASSERT_EQ(picture.width, 640u);
    struct Region {
        const char* what;
        std::uint32_t x0, y0, x1, y1;
        Colour colour;
    };
    // The panel at (20, 20) 600 x 420 as on "WIDGETS"; the ring's eight segments about
    // (320, 240), each a square turned by 45 degrees more, where the barrel's rows and
    // arrows leave them bare.
    const Region regions[] = {
        {"header band", 100, 44, 200, 70, kMainHeader}, {"panel body", 30, 320, 190, 370, kMainFrame},
        {"bottom band", 100, 390, 400, 420, kMainBand},  {"segment 0", 424, 225, 432, 255, kMainRing},
        {"segment 1", 366, 150, 380, 164, kMainRing},   {"segment 2", 305, 140, 335, 168, kMainRing},
        {"segment 3", 260, 150, 274, 164, kMainRing},   {"segment 4", 208, 225, 216, 255, kMainRing},
        {"segment 5", 260, 316, 274, 330, kMainRing},   {"segment 6", 305, 300, 335, 340, kMainRing},
        {"segment 7", 366, 316, 380, 330, kMainRing},
    };
    for (const Region& r : regions) {
        std::string first;
        EXPECT_GT(picture.Share(r.x0, r.y0, r.x1, r.y1, r.colour, first), 0.9) << r.what << ": " << first;
    }
}

// Down turns the barrel for 200 ms: the pad's key (198, key 46 down) reaches the root at
// frame 400, which hands the screen its navigation; 100 ms in, the rows are between the rest
// before and the rest after; 250 ms on, multiplayer is the middle row in place of single player.
TEST(PlayWidgets, TheMainMenusBarrelTurnsDownOnce) {
    MenuTurn menu;
    if (!menu.run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = menu.Play({{396, "rest.png"}, {406, "turning.png"}, {415, "turned.png"}});
    if (status != 0 && menu.run.Program().StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << menu.run.Program().StandardError();
    ASSERT_EQ(status, 0) << menu.run.Program().StandardError();
    bool down = false;
    for (const tavrin::test::Json& key : menu.run.Messages("kMsgID_KeyPressed"))
        down = down || (key["f"] == 400 && key["p"].size() == 2 && key["p"][0] == 46 && key["p"][1] == true);
    EXPECT_TRUE(down) << menu.run.TraceText().substr(0, 4000);
    Picture rest, turning, after;
    ASSERT_TRUE(rest.Read(menu.run.Program().Root() / "rest.png"));
    ASSERT_TRUE(turning.Read(menu.run.Program().Root() / "turning.png"));
    ASSERT_TRUE(after.Read(menu.run.Program().Root() / "turned.png"));
    // The pixels of the barrel's rows, (220, 190) 200 x 84, or of its middle row alone, that
    // differ between two pictures.
    const auto differing = [](const Picture& a, const Picture& b, std::uint32_t y0, std::uint32_t y1) {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = 220; x < 420; ++x) {
                const std::uint8_t *p = a.At(x, y), *q = b.At(x, y);
                if (std::abs(p[0] - q[0]) > 16 || std::abs(p[1] - q[1]) > 16 || std::abs(p[2] - q[2]) > 16) ++n;
            }
        return n;
    };
    EXPECT_GT(differing(turning, rest, 184, 280), 150u) << "the rows move";
    EXPECT_GT(differing(turning, after, 184, 280), 150u) << "the turn is not over at 100 ms";
    EXPECT_GT(differing(after, rest, 218, 242), 100u) << "another item in the middle row";
    // Single player's label in the highlight colour (26) in the middle row at rest (the thin
    // font's strokes), and none of it there once multiplayer has come.
    std::string first;
    const Colour highlight{255, 204, 76};
    EXPECT_GT(rest.Share(220, 218, 420, 242, highlight, first) * 200 * 24, 5.0) << first;
    EXPECT_LT(after.Share(220, 218, 420, 242, highlight, first) * 200 * 24, 2.0) << first;
}

}  // namespace
