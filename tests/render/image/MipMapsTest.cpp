/*
 * Checks mip level building, resampling and pixel edits on small pictures whose results can be
 * worked out by hand. MakeImage supplies a zeroed picture whose mipCount is only a request: mips
 * stays empty until GenerateMipMaps or Reduce fills it, or a test writes it directly. Level 0 in
 * mips is already half the picture's size, and each further level is made from the one before it.
 * Tests that compare messages create their ChannelCapture before the call that logs. The filter
 * truncates, so its expected values are written as integer divisions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "render/image/KQPixelImage.h"
#include "support/TestDrives.h"

using namespace kqimage;

namespace {

KQPixelImage MakeImage(std::uint32_t format, std::uint32_t w, std::uint32_t h, std::uint32_t mipCount = 0) {
    KQPixelImage image;
    image.name = "test";
    image.format = format;
    image.width = w;
    image.height = h;
    image.mipCount = mipCount;
    image.pixels.assign(PixelDataSize(format, w, h), 0);
    // A palette holds 2^depth entries, so kP4A8R8G8B8 gets 16 x 4 = 64 bytes; other formats keep
    // an empty palette.
    if (IsPaletteFormat(format)) image.palette.assign((1u << PaletteDepth(format)) * PaletteEntrySize(format), 0);
    return image;
}

// The index counts 16-bit words, not bytes: i = 1 reads bytes 2 and 3. Copying with memcpy needs
// no alignment and gives the value in the machine's byte order.
std::uint16_t Word(const std::vector<std::uint8_t>& bytes, std::size_t i) {
    std::uint16_t w;
    std::memcpy(&w, bytes.data() + i * 2, 2);
    return w;
}

}  // namespace

// One lit source pixel per case isolates one filter tap, so the result is 255 x its weight / the
// sum of the weights in use. Together the cases give weight 5 to the centre at (2dx, 2dy), 2 to
// each side and 1 to each diagonal. All nine add up to 17; an edge leaves 5 + 3 x 2 + 2 x 1 = 13,
// a corner 5 + 2 x 2 + 1 = 10.
TEST(MipMaps, FilterWeightsAtEdgesWithAndWithoutWrap) {
    // An 8 x 8 grey picture, black but for one red-channel pixel of 255.
    struct Case {
        bool wrap;
        std::uint32_t sx, sy, dx, dy;
        std::uint8_t expected;
    };
    // Taps beyond the left or top are dropped from the divisor too, so a flat colour is not
    // darkened at the border. The right and bottom lose none: destination 3 is centred on source 6
    // and reaches 7, the last pixel. With wrap, source 7 is the left neighbour of source 0 and the
    // sum is 17 again.
    const Case cases[] = {
        {false, 0, 0, 0, 0, 255 * 5 / 10},  // corner keeps weight 10
        {false, 1, 0, 0, 0, 255 * 2 / 10},
        {false, 1, 1, 0, 0, 255 * 1 / 10},
        {false, 7, 7, 0, 0, 0},             // no wrapping taps
        {false, 7, 7, 3, 3, 255 * 1 / 17},  // inner pixel keeps 17
        {false, 2, 0, 1, 0, 255 * 5 / 13},  // edge pixel keeps 13
        {true, 0, 0, 0, 0, 255 * 5 / 17},
        {true, 7, 7, 0, 0, 255 * 1 / 17},   // the opposite corner wraps in
        {true, 7, 0, 0, 0, 255 * 2 / 17},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> src(8 * 8 * 3, 0);
        src[(c.sy * 8 + c.sx) * 3] = 255;
        const std::vector<std::uint8_t> half = HalveChannels(src.data(), 8, 8, 3, true, c.wrap);
        ASSERT_EQ(half.size(), 4u * 4 * 3);
        EXPECT_EQ(half[(c.dy * 4 + c.dx) * 3], c.expected)
            << "wrap " << c.wrap << " source " << c.sx << "," << c.sy << " dest " << c.dx << "," << c.dy;
    }
}

TEST(MipMaps, TallPictureDropsLeftTapsOnEveryRow) {
    // 16 wide, 64 tall: the first destination column loses its left taps also below row 16.
    for (std::uint32_t dy : {1u, 8u, 20u, 31u}) {
        std::vector<std::uint8_t> src(16 * 64, 0);
        // Lights the centre tap of destination pixel (0, dy). The result is 98 when the left taps
        // are left out of the sum; with all nine counted it would be 255 x 5 / 17 = 75. Row 31
        // reads source rows 61 to 63, so no bottom tap is missing even there.
        src[2 * dy * 16] = 255;
        const std::vector<std::uint8_t> half = HalveChannels(src.data(), 16, 64, 1, true, false);
        EXPECT_EQ(half[dy * 8], 255 * 5 / 13) << "row " << dy;
    }
}

TEST(MipMaps, NonPowerOfTwoBuildsNothing) {
    tavrin::test::ChannelCapture log;
    KQPixelImage image = MakeImage(kR8G8B8, 100, 64, 2);
    // A made-up level of three bytes, so that a failing call which cleared or rebuilt the levels
    // would show in the size check.
    image.mips = {{1, 2, 3}};
    EXPECT_FALSE(GenerateMipMaps(image, true));
    EXPECT_EQ(log.Text(), "KQB: test, cannot generate mip maps for non-power of two image.\n");
    EXPECT_EQ(image.mips.size(), 1u) << "levels left alone";
    EXPECT_FALSE(Reduce(image, 1, true));
    EXPECT_EQ(image.width, 100u);
}

TEST(MipMaps, SixteenBitWithAlphaAndThirtyTwoBitLevelsArePointSamples) {
    std::mt19937 random(7);
    for (const std::uint32_t format : {kA1R5G5B5, kA8R8G8B8}) {
        KQPixelImage image = MakeImage(format, 256, 256, 5);
        image.alphaBits = format == kA1R5G5B5 ? 1 : 8;
        // The seeded generator yields the same bytes on each run, so a failure can be repeated.
        // Random content makes it unlikely that a wrong neighbour or an average passes for the
        // right pixel.
        for (std::uint8_t& b : image.pixels) b = std::uint8_t(random());
        ASSERT_TRUE(GenerateMipMaps(image, true));
        ASSERT_EQ(image.mips.size(), 5u);
        const std::uint32_t bpp = BytesPerPixel(format);
        const std::vector<std::uint8_t>* above = &image.pixels;
        for (std::uint32_t n = 0; n < 5; ++n) {
            const std::uint32_t w = image.MipWidth(n), aboveW = w * 2;
            ASSERT_EQ(image.mips[n].size(), std::size_t(w) * image.MipHeight(n) * bpp);
            // Pixel (x, y) of a level must equal pixel (2x, 2y) of the level above, byte for byte,
            // alpha included.
            for (std::uint32_t y = 0; y < image.MipHeight(n); ++y)
                for (std::uint32_t x = 0; x < w; ++x)
                    ASSERT_EQ(0, std::memcmp(&image.mips[n][(y * w + x) * bpp],
                                             &(*above)[(2 * y * aboveW + 2 * x) * bpp], bpp))
                        << "format " << format << " level " << n;
            // The next level is compared with this one, not with the top picture. The pointer
            // stays valid because mips is not resized inside the loop.
            above = &image.mips[n];
        }
    }
}

TEST(MipMaps, R5G6B5LevelsFilterTheExpandedLevelAbove) {
    KQPixelImage image = MakeImage(kR5G6B5, 4, 4, 2);
    // Without wrap the corner's weights add up to 10. With wrap they would add up to 17 and red
    // would come out as 248 x 5 / 17 = 72 instead of 124.
    image.wrap = false;
    std::memcpy(image.pixels.data(), "\xFF\xFF", 2);  // white corner, black elsewhere
    ASSERT_TRUE(GenerateMipMaps(image, true));
    // Level 0 corner: 248 x 5 / 10 = 124 red, 252 x 5 / 10 = 126 green, packed by / 8, / 4, / 8.
    EXPECT_EQ(Word(image.mips[0], 0), 15 << 11 | 31 << 5 | 15);
    // Level 1 filters the unpacked 124, 126, 124 with weight 5 of 10 again.
    EXPECT_EQ(Word(image.mips[1], 0), 62 / 8 << 11 | 63 / 4 << 5 | 62 / 8);
}

TEST(MipMaps, PaletteLevelsMatchFilteredColoursToEntries) {
    for (const std::uint32_t format : {kP8A8R8G8B8, kP4A8R8G8B8}) {
        KQPixelImage image = MakeImage(format, 4, 4, 1);
        image.wrap = false;
        // Entries: 0 black, 1 white, 2 mid grey; the rest far away.
        std::fill(image.palette.begin(), image.palette.end(), 0);
        // Entries are stored as alpha, red, green, blue, so this turns entry 3 and up into pure
        // red with alpha 0, which is never the nearest match for grey.
        for (std::size_t e = 3; e < image.palette.size() / 4; ++e) image.palette[e * 4 + 1] = 255;
        const std::uint8_t white[] = {255, 255, 255, 255}, grey[] = {255, 127, 127, 127};
        std::memcpy(&image.palette[4], white, 4);
        std::memcpy(&image.palette[8], grey, 4);
        image.pixels[0] = 1;  // top-left pixel white (low nibble for 4-bit)
        ASSERT_TRUE(GenerateMipMaps(image, true));
        // In the 4-bit format a byte holds two pixels, the first in the low nibble; the mask drops
        // its neighbour.
        const std::uint32_t corner = format == kP8A8R8G8B8 ? image.mips[0][0] : image.mips[0][0] & 0xF;
        EXPECT_EQ(corner, 2u) << "corner 255 x 5 / 10 = 127 is the grey entry";
        image.colorKey = true;
        // The second run replaces the level built above. The corner changes from 2 to 1 because
        // the index of the source pixel is copied, with no averaging or matching.
        ASSERT_TRUE(GenerateMipMaps(image, true));
        EXPECT_EQ(image.mips[0][0] & 0xF, 1) << "colour-keyed pictures are point-sampled";
    }
}

TEST(MipMaps, ReduceHalvesAndRefitsTheLevels) {
    struct Case {
        std::uint32_t side, levels, count, side2, levels2;
    };
    // Each halving uses up one level: 64 goes to 32 and 16, and 3 levels become 1. The count is an
    // upper limit, as 32 with a count of 3 stops at 8 after two halvings, and a level count of 0
    // stays 0. A count of 0 changes nothing.
    const Case cases[] = {{64, 3, 2, 16, 1}, {32, 0, 3, 8, 0}, {64, 3, 0, 64, 3}};
    for (const Case& c : cases) {
        KQPixelImage image = MakeImage(kR8G8B8, c.side, c.side, c.levels);
        ASSERT_TRUE(Reduce(image, c.count, true));
        EXPECT_EQ(image.width, c.side2);
        EXPECT_EQ(image.height, c.side2);
        EXPECT_EQ(image.pixels.size(), std::size_t(c.side2) * c.side2 * 3);
        EXPECT_EQ(image.mipCount, c.levels2);
        // With a count of 0 no levels are built: mipCount still says 3 while mips is empty, so the
        // two cannot be compared.
        if (c.count) {
            EXPECT_EQ(image.mips.size(), c.levels2);
        }
    }
    KQPixelImage image = MakeImage(kR8G8B8, 64, 64, 3);
    ASSERT_TRUE(Reduce(image, 2, true));
    EXPECT_EQ(image.mips[0].size(), 8u * 8 * 3);
}

TEST(Resample, SuperSampleStepsToTheNearestSourcePixel) {
    tavrin::test::ChannelCapture log;
    KQPixelImage image = MakeImage(kR8G8B8, 2, 2);
    image.name = "big";
    for (std::uint8_t i = 0; i < 4; ++i) image.pixels[i * 3] = std::uint8_t(i + 1);
    KQPixelImage dest;
    ASSERT_TRUE(SuperSample(image, dest, 4, 4));
    EXPECT_EQ(log.Text(), "Super-sampling KQB [big] : 2x2 to 4x4\n");
    const std::uint8_t blocks[16] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(dest.pixels[i * 3], blocks[i]) << i;
    // Source columns are x 2 / 3 truncated: 0, 0 and 1 for the three destination columns, hence
    // the reds 1, 1, 2. Rounding would give 1, 2, 2. The 4 x 4 result in dest is replaced.
    ASSERT_TRUE(SuperSample(image, dest, 3, 3));
    EXPECT_EQ(dest.pixels[0], 1);
    EXPECT_EQ(dest.pixels[3], 1);
    EXPECT_EQ(dest.pixels[6], 2);
    EXPECT_EQ(image.width, 2u) << "the source is not changed";
}

TEST(Resample, SubSampleAveragesWholeBlocks) {
    KQPixelImage image = MakeImage(kA8R8G8B8, 5, 5);
    for (std::uint32_t i = 0; i < 25; ++i) {
        image.pixels[i * 4] = 255;
        image.pixels[i * 4 + 1] = std::uint8_t(i * 10);  // red = 10 x index
    }
    KQPixelImage dest;
    // The block side is 5 / 2 = 2 whole pixels. The other blocks average indices 2, 3, 7, 8 to 50,
    // then 10, 11, 15, 16 to 130, and 12, 13, 17, 18 to 150.
    ASSERT_TRUE(SubSample(image, dest, 2, 2));
    ASSERT_EQ(dest.pixels.size(), 16u);
    // Top-left block indices 0, 1, 5, 6: (0 + 10 + 50 + 60) / 4 = 30; row and column 4 unused.
    EXPECT_EQ(dest.pixels[1], 30);
    EXPECT_EQ(dest.pixels[4 + 1], 50);
    EXPECT_EQ(dest.pixels[8 + 1], 130);
    EXPECT_EQ(dest.pixels[12 + 1], 150);
    EXPECT_EQ(dest.pixels[0], 255);

    tavrin::test::ChannelCapture log;
    KQPixelImage nibbles = MakeImage(kP4A1R5G5B5, 8, 8);
    KQPixelImage untouched;
    // Two pixels share a byte in this format, so a width of 3 is refused, and before the
    // destination is given a size.
    EXPECT_FALSE(SubSample(nibbles, untouched, 3, 2));
    EXPECT_EQ(log.Text(), "Can't sub-sample to non-even dimension in 4bit indexed format.\n");
    EXPECT_EQ(untouched.width, 0u);
    EXPECT_FALSE(SubSample(image, untouched, 0, 2)) << "an empty target is refused";
}

TEST(Resample, PowerOfTwoTargets) {
    struct Case {
        std::uint32_t w, h;
        bool square, powerOfTwo;
        std::uint32_t w2, h2;
    };
    // Sides are rounded down to a power of two, never up: 100 and 70 both give 64, and 3 gives 2.
    // Square alone takes the smaller side, 70, without rounding it.
    const Case cases[] = {
        {100, 64, true, true, 64, 64}, {100, 70, false, true, 64, 64}, {100, 70, true, false, 70, 70},
        {64, 32, false, true, 64, 32}, {3, 1, false, true, 2, 1},
    };
    for (const Case& c : cases) {
        const KQPixelImage image = MakeImage(kR8G8B8, c.w, c.h);
        KQPixelImage dest;
        ASSERT_TRUE(ResizeToPowerOfTwo(image, dest, c.square, c.powerOfTwo));
        EXPECT_EQ(dest.width, c.w2) << c.w << "x" << c.h;
        EXPECT_EQ(dest.height, c.h2) << c.w << "x" << c.h;
        EXPECT_EQ(dest.pixels.size(), std::size_t(c.w2) * c.h2 * 3);
    }
    KQPixelImage dest;
    ASSERT_TRUE(MakeSquarePowerOfTwo(MakeImage(kR8G8B8, 100, 70), dest));
    EXPECT_EQ(dest.width, 64u);
    EXPECT_EQ(dest.height, 64u);
}

TEST(MipMaps, FadeToGreyByLevel) {
    KQPixelImage image = MakeImage(kA8R8G8B8, 16, 16, 3);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) image.pixels[i + 1] = 255;
    ASSERT_TRUE(GenerateMipMaps(image, true));
    FadeMipMapsToGrey(image);
    // Each level lies closer to mid-grey 128 than the one above: 63, 25 and 12 over it. Alpha is
    // overwritten as well; it was 0 before the fade.
    const std::uint8_t expected[] = {191, 153, 140};
    for (std::uint32_t n = 0; n < 3; ++n)
        EXPECT_EQ(image.mips[n][0], expected[n]) << "level " << n;  // all four channels become E
    EXPECT_EQ(image.mips[0][3], 191);
    EXPECT_EQ(image.pixels[1], 255) << "the top level stays";
    // Black approaches the same grey from below: level 0 moves it half way, from 0 to 64, just as
    // it moved 255 to 191.
    std::fill(image.mips[0].begin(), image.mips[0].end(), 0);
    FadeMipMapsToGrey(image);
    EXPECT_EQ(image.mips[0][1], 64);
}

TEST(MipMaps, FadeToGreyMatchesPaletteEntries) {
    KQPixelImage image = MakeImage(kP4A8R8G8B8, 4, 4, 1);
    const std::uint8_t grey191[] = {191, 191, 191, 191};
    std::memcpy(&image.palette[4 * 5], grey191, 4);
    std::fill(image.palette.begin() + 4, image.palette.begin() + 8, 255);  // entry 1 white
    // A 2 x 2 level of four white pixels, set by hand. White fades to 191 at level 0, which entry
    // 5 matches exactly, so each nibble must change from 1 to 5.
    image.mips = {{0x11, 0x11}};
    FadeMipMapsToGrey(image);
    EXPECT_EQ(image.mips[0][0], 0x55) << "two fresh nibbles per byte";
    EXPECT_EQ(image.mips[0][1], 0x55);
}

TEST(PixelEdits, BrightenAndFill) {
    KQPixelImage image = MakeImage(kA8R8G8B8, 2, 1);
    image.pixels = {7, 200, 10, 0, 9, 0, 0, 0};
    // Half of full scale adds 128 to red, green and blue, so 10 becomes 138, while 200 stops at
    // 255 instead of wrapping. The alpha bytes 7 and 9 stay.
    Brighten(image, 0.5f, 0);
    EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{7, 255, 138, 128, 9, 128, 128, 128}));
    Brighten(image, 0.5f, 1);  // no such level: nothing
    EXPECT_EQ(image.pixels[1], 255);

    KQPixelImage filled;
    ASSERT_TRUE(Fill(filled, {255, 255, 255, 0}, 2, 2, kA1R5G5B5));
    ASSERT_EQ(filled.pixels.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Word(filled.pixels, i), 0x7FFF);
    // A palette format is refused, since a colour alone does not give an index.
    EXPECT_FALSE(Fill(filled, {}, 2, 2, kP8A8R8G8B8));
}
