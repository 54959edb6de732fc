// Whole-picture conversion to 8-bit channels, float colours to pixels, single-pixel reads
// and the pixel dump.
#include <gtest/gtest.h>

#include "render/image/KQTrueColor.h"
#include "support/TestDrives.h"

using namespace kqimage;

namespace {

// A 2 x 2 4-bit picture: pixels 3, 9 / 9, 3, entry 3 = (64; 1, 2, 3), entry 9 = (255; 4, 5, 6).
KQPixelImage FourBitPicture(bool colorKey) {
    KQPixelImage image;
    image.format = kP4A8R8G8B8;
    image.width = 2;
    image.height = 2;
    image.colorKey = colorKey;
    // Entries are four bytes with alpha first, so entry n starts at byte 4n: entry 3 at byte 12,
    // entry 9 at byte 36.
    image.palette.assign(16 * 4, 0);
    const std::uint8_t entry3[] = {64, 1, 2, 3}, entry9[] = {255, 4, 5, 6};
    std::copy(entry3, entry3 + 4, image.palette.begin() + 12);
    std::copy(entry9, entry9 + 4, image.palette.begin() + 36);
    // The left pixel of a pair sits in the low nibble: 0x93 reads as 3, then 9. At width 2 each
    // row fills exactly one byte.
    image.pixels = {0x93, 0x39};
    return image;
}

}  // namespace

TEST(TrueColor, PalettePicturesKeepAlphaOnlyWhenColourKeyed) {
    for (const bool colorKey : {false, true}) {
        KQPixelImage image = FourBitPicture(colorKey);
        ASSERT_TRUE(ConvertToTrueColor(image));
        EXPECT_TRUE(image.palette.empty());
        EXPECT_FALSE(image.colorKey);
        // The colour key decides the size of the result as well as its format: four bytes a pixel
        // with the palette's alpha first, or three with the alpha dropped.
        if (colorKey) {
            EXPECT_EQ(image.format, kA8R8G8B8);
            EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{64, 1, 2, 3, 255, 4, 5, 6, 255, 4, 5, 6, 64, 1, 2, 3}));
        } else {
            EXPECT_EQ(image.format, kR8G8B8);
            EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 4, 5, 6, 1, 2, 3}));
        }
    }
    // A refusal leaves the format as it was. Eight bytes are one whole 4 x 4 DXT1 block, so it is
    // the compressed format that is turned down, not a wrong data length.
    KQPixelImage compressed;
    compressed.format = kDXT1;
    compressed.width = compressed.height = 4;
    compressed.pixels.assign(8, 0);
    EXPECT_FALSE(ConvertToTrueColor(compressed));
    EXPECT_EQ(compressed.format, kDXT1);

    KQPixelImage shortPalette = FourBitPicture(false);
    // Eight entries cover indices 0 to 7, while the picture uses index 9, which would be read past
    // the palette's end.
    shortPalette.palette.resize(8 * 4);
    EXPECT_FALSE(ConvertToTrueColor(shortPalette));
    EXPECT_EQ(shortPalette.format, kP4A8R8G8B8);
}

TEST(TrueColor, DirectFormatsAndTheirLevels) {
    // A1R5G5B5 gains an alpha byte; R5G6B5 becomes R8G8B8 without one.
    KQPixelImage a1;
    a1.format = kA1R5G5B5;
    a1.width = a1.height = 1;
    a1.pixels = {0x00, 0xFC};  // alpha set, red 31
    ASSERT_TRUE(ConvertToTrueColor(a1));
    EXPECT_EQ(a1.format, kA8R8G8B8);
    // Five-bit red 31 becomes 31 x 8 = 248 with the low bits left zero, so full red does not reach
    // 255. The single alpha bit does become 255.
    EXPECT_EQ(a1.pixels, (std::vector<std::uint8_t>{255, 248, 0, 0}));

    // The old 16-bit levels are replaced by levels in the new format.
    KQPixelImage rgb;
    rgb.format = kR5G6B5;
    rgb.width = rgb.height = 4;
    rgb.mipCount = 2;
    rgb.pixels.assign(4 * 4 * 2, 0xFF);
    // The levels exist in the 16-bit format first, so the sizes below show they were made again: 2
    // x 2 pixels at three bytes are 12 bytes, 1 x 1 is 3.
    ASSERT_TRUE(GenerateMipMaps(rgb, true));
    ASSERT_TRUE(ConvertToTrueColor(rgb));
    EXPECT_EQ(rgb.format, kR8G8B8);
    ASSERT_EQ(rgb.mips.size(), 2u);
    EXPECT_EQ(rgb.mips[0], (std::vector<std::uint8_t>{248, 252, 248, 248, 252, 248, 248, 252, 248, 248, 252, 248}));
    EXPECT_EQ(rgb.mips[1].size(), 3u);

    // A picture whose levels cannot be rebuilt loses the old ones rather than keep a wrong format.
    KQPixelImage odd;
    odd.format = kR5G6B5;
    odd.width = 3;
    odd.height = 2;
    odd.mipCount = 1;
    odd.pixels.assign(3 * 2 * 2, 0);
    odd.mips = {std::vector<std::uint8_t>(2, 0)};
    tavrin::test::ChannelCapture log;
    ASSERT_TRUE(ConvertToTrueColor(odd));
    EXPECT_TRUE(odd.mips.empty());
}

TEST(TrueColor, PixelsFromColorsRoundAndHold) {
    const KQColor colors[] = {KQColor(1.0f, 0.5f, 0.0f, 0.002f), KQColor(2.0f, -1.0f, 0.2f, 1.0f)};
    // Channels are held to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.002
    // gives 0.51 and so 1. Cutting off the fraction would give 127 and 0.
    EXPECT_EQ(PixelsFromColors(colors, 2, 1, kA8R8G8B8),
              (std::vector<std::uint8_t>{1, 255, 128, 0, 255, 255, 0, 51}));
    const std::vector<std::uint8_t> a1 = PixelsFromColors(colors, 1, 1, kA1R5G5B5);
    EXPECT_EQ(a1[1] & 0x80, 0x80) << "any alpha but 0 sets the bit";
    const KQColor clear(1.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(PixelsFromColors(&clear, 1, 1, kA1R5G5B5)[1] & 0x80, 0);
    EXPECT_TRUE(PixelsFromColors(colors, 1, 1, kP8A8R8G8B8).empty());
}

TEST(TrueColor, GetPixelReadsNibblesAndDumpListsEveryPixel) {
    KQPixelImage image = FourBitPicture(true);
    image.width = 4;
    image.height = 1;  // bytes 0x93, 0x39: pixels 3, 9, 9, 3
    RGBA8 c;
    ASSERT_TRUE(GetPixel(image, 3, 0, c));
    EXPECT_EQ(c, (RGBA8{1, 2, 3, 64})) << "x = 3 is the high nibble of byte 1";
    ASSERT_TRUE(GetPixel(image, 2, 0, c));
    EXPECT_EQ(c, (RGBA8{4, 5, 6, 255}));
    EXPECT_FALSE(GetPixel(image, 4, 0, c));

    tavrin::test::ChannelCapture log;
    // Back to two rows of one byte each, so the dump shows its order: x runs fastest, then y.
    image.width = 2;
    image.height = 2;
    DumpPixels(image);
    EXPECT_EQ(log.Text(),
              "0, 0 : 1, 2, 3, 64\n1, 0 : 4, 5, 6, 255\n0, 1 : 4, 5, 6, 255\n1, 1 : 1, 2, 3, 64\n");
}
