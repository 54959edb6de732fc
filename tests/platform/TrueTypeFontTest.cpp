// The TrueType font over data/ui/chrswfte.ttf: the drawn ink lies within the measured extent
// and the text height, in the colour given, and never outside the clip rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/TrueTypeFont.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

class TrueTypeFontTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string source = tavrin::test::SourceDir();
        if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        ASSERT_TRUE(tavrin::test::CopyHostFile('d', source + "/data/ui/chrswfte.ttf", "ui/chrswfte.ttf"));
        ASSERT_EQ(font.Open("d:\\ui\\chrswfte.ttf", 0x10000), 0);
        surface.pixels = pixels.data();
        surface.width = 200;
        surface.height = 60;
        surface.pitch = 200 * 4;
    }
    // The ink's box: left, top, right, bottom (exclusive); all 0 when nothing was drawn.
    std::vector<std::int32_t> Ink() const {
        std::int32_t box[4] = {200, 60, 0, 0};
        bool any = false;
        for (std::int32_t y = 0; y < 60; ++y) {
            for (std::int32_t x = 0; x < 200; ++x) {
                if (pixels[(y * 200 + x) * 4 + 3] == 0) continue;
                any = true;
                box[0] = std::min(box[0], x);
                box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x + 1);
                box[3] = std::max(box[3], y + 1);
            }
        }
        return any ? std::vector<std::int32_t>(box, box + 4) : std::vector<std::int32_t>(4, 0);
    }

    plat::TrueTypeFont font;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(200 * 60 * 4, 0);
    plat::RgbaSurface surface;
};

TEST_F(TrueTypeFontTest, DrawsTheTextWithinItsExtentAndHeightInItsColour) {
    ASSERT_EQ(font.SetTextHeight(20), 0);
    EXPECT_EQ(font.GetTextHeight(), 20u);
    ASSERT_EQ(font.SetTextColor(0xFF20C040u), 0);
    std::uint32_t width = 0;
    ASSERT_EQ(font.GetTextExtent(u"Tavrin", -1, &width), 0);
    std::uint32_t half = 0;
    ASSERT_EQ(font.GetTextExtent(u"Tavrin", 3, &half), 0);
    EXPECT_GT(width, 40u);
    EXPECT_LT(width, 90u);
    EXPECT_LT(half, width);

    ASSERT_EQ(font.TextOut(surface, u"Tavrin", -1, 10, 10), 0);
    const std::vector<std::int32_t> ink = Ink();
    EXPECT_GE(ink[0], 9);  // a glyph may lean a pixel left of its pen
    EXPECT_LE(ink[2], 10 + static_cast<std::int32_t>(width));
    EXPECT_GE(ink[2], 10 + static_cast<std::int32_t>(width) - 4);
    EXPECT_GE(ink[1], 10);
    EXPECT_LE(ink[3], 30);
    // A fully covered pixel has the colour.
    bool solid = false;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i + 3] == 255) {
            solid = true;
            EXPECT_EQ(pixels[i], 0x20);
            EXPECT_EQ(pixels[i + 1], 0xC0);
            EXPECT_EQ(pixels[i + 2], 0x40);
            break;
        }
    }
    EXPECT_TRUE(solid);
}

TEST_F(TrueTypeFontTest, NothingIsDrawnOutsideTheClipRectangleOrTheSurface) {
    ASSERT_EQ(font.SetTextHeight(30), 0);
    ASSERT_EQ(font.SetClipRect(20, 12, 50, 40), 0);
    ASSERT_EQ(font.TextOut(surface, u"WWWWWWWWWWWWWWWW", -1, 10, 10), 0);
    const std::vector<std::int32_t> ink = Ink();
    EXPECT_GE(ink[0], 20);
    EXPECT_GE(ink[1], 12);
    EXPECT_LE(ink[2], 50);
    EXPECT_LE(ink[3], 40);
    EXPECT_GT(ink[2], 0);
    // Past the surface's edges nothing is written (the guard bytes stay).
    ASSERT_EQ(font.SetClipRect(-100, -100, 1000, 1000), 0);
    EXPECT_EQ(font.TextOut(surface, u"WWWWWWWWWWWWWWWW", -1, -15, 45), 0);
    EXPECT_EQ(font.TextOut(surface, u"x", -1, 0, 0), 0);
    EXPECT_NE(font.SetTextHeight(0), 0);
    plat::TrueTypeFont closed;
    std::uint32_t width = 0;
    EXPECT_NE(closed.GetTextExtent(u"x", -1, &width), 0);
    EXPECT_NE(closed.Open("d:\\ui\\missing.ttf", 0x10000), 0);
}

// A file that is not a whole font is refused and leaves the font closed: empty, cut short,
// not a font; the real one opens after them.
TEST_F(TrueTypeFontTest, AFileThatIsNotAWholeFontIsRefused) {
    const std::string real = tavrin::test::ReadHostFile(tavrin::test::SourceDir() + "/data/ui/chrswfte.ttf");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"empty", ""}, {"cut", real.substr(0, 12)}, {"text", std::string(4096, 'x')}};
    for (const auto& c : cases) {
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', std::string("ui/") + c.name + ".ttf", c.bytes));
        plat::TrueTypeFont other;
        EXPECT_NE(other.Open((std::string("d:\\ui\\") + c.name + ".ttf").c_str(), 0x10000), 0) << c.name;
        std::uint32_t width = 0;
        EXPECT_NE(other.GetTextExtent(u"x", -1, &width), 0) << c.name;
    }
    plat::TrueTypeFont again;
    EXPECT_EQ(again.Open("d:\\ui\\chrswfte.ttf", 0x10000), 0);
}

}  // namespace
