// The bitmap's pixel work: building images from tool buffers, converting, resampling into
// another bitmap, and that every result stays a file the reader takes back.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "render/bitmap/KQB.h"
#include "support/TestDrives.h"

using kqimage::RGBA8;

namespace {

// Writes and reads the image back: the result of every operation must stay a valid file.
KQB RoundTrip(KQB& image) {
    std::ostringstream out;
    // EXPECT and not ASSERT, because GoogleTest's fatal checks return without a value and so
    // cannot be used in a function that returns one.
    EXPECT_TRUE(image.Write(out));
    const std::string bytes = out.str();
    KQB copy;
    EXPECT_TRUE(copy.Read(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return copy;
}

// Copies the top level alone; mip levels are checked separately through GetMipMapPixels.
std::vector<std::uint8_t> Pixels(const KQB& image) {
    return {image.GetPixels(), image.GetPixels() + image.GetPixelDataSize(image.GetWidth(), image.GetHeight())};
}

}  // namespace

TEST(KQBPixels, PaletteImageFromToolBuffersThenTrueColour) {
    // 16 x 16 indices 0..15 cycling, 16 RGB palette colours (stride 3).
    std::vector<std::uint8_t> indices(16 * 16), rgb(16 * 3);
    // Rows are 16 wide, so the pixel in column x has index x. Palette colour n is (15n, 15n + 5,
    // 15n + 10): colour 1 is 15, 20, 25 and colour 2 is 30, 35, 40.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = std::uint8_t(i % 16);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = std::uint8_t(i * 5);
    KQB image;
    image.SetName("pal");
    // Set before the image is created, to prove that creation resets the colour key: HasColorKey()
    // must be false afterwards.
    image.SetPaletteInfo(true, 7, 4);
    ASSERT_TRUE(image.CreateP8A8R8G8B8(indices.data(), rgb.data(), 3, 16, 16, 16));
    EXPECT_EQ(image.GetPixelFormat(), KQB::kFormatP8A8R8G8B8);
    EXPECT_FALSE(image.HasColorKey());
    EXPECT_EQ(image.GetPaletteColor(1), (RGBA8{15, 20, 25, 255}));
    EXPECT_EQ(image.GetPaletteColor(16), (RGBA8{255, 255, 255, 255})) << "entries past the count are opaque white";
    EXPECT_EQ(image.GetPaletteColor(255), (RGBA8{255, 255, 255, 255}));
    EXPECT_EQ(image.FindNearestPaletteIndex({15, 20, 25, 255}), 1u);
    ASSERT_EQ(image.GetStoredMipLevels(), 1u) << "levels rebuilt for 16 x 16";
    EXPECT_EQ(RoundTrip(image).GetPaletteColor(2), (RGBA8{30, 35, 40, 255}));

    // The palette used here is opaque, and the result is three bytes a pixel without alpha. Pixel
    // (1, 0) had index 1, so it must now hold that palette colour itself.
    ASSERT_TRUE(image.ConvertToTrueColor());
    EXPECT_EQ(image.GetPixelFormat(), KQB::kFormatR8G8B8);
    EXPECT_FALSE(image.HasPalette());
    RGBA8 c;
    ASSERT_TRUE(image.GetPixel(1, 0, c));
    EXPECT_EQ(c, (RGBA8{15, 20, 25, 255}));
    ASSERT_EQ(image.GetStoredMipLevels(), 1u);
    KQB back = RoundTrip(image);
    EXPECT_EQ(back.GetPixelFormat(), KQB::kFormatR8G8B8);
    EXPECT_EQ(Pixels(back), Pixels(image));

    // The A1R5G5B5 palette variant fills the entries past the count the same way.
    KQB words;
    ASSERT_TRUE(words.CreateP8A1R5G5B5(indices.data(), rgb.data(), 3, 16, 16, 16));
    // Five bits a channel, widened again by multiplying by 8: 255 becomes 31 and reads back as
    // 248. In colour 1 below, 15, 20 and 25 become 1, 2 and 3 and read back as 8, 16 and 24.
    EXPECT_EQ(words.GetPaletteColor(16), (RGBA8{248, 248, 248, 255}));
    EXPECT_EQ(words.GetPaletteColor(1), (RGBA8{8, 16, 24, 255}));
}

TEST(KQBPixels, ImportersFromPixelBuffers) {
    // The stride decides how these bytes are read. With 4 they are alpha 80, blue 10, green 20,
    // red F8. With 3 the last byte is ignored and they are blue 80, green 10, red 20.
    const std::vector<std::uint8_t> four = {0x80, 0x10, 0x20, 0xF8};  // one pixel of 4 bytes
    struct Case {
        std::uint32_t format;
        std::uint32_t stride;
        std::vector<std::uint8_t> expected;  // the top-level pixel
    };
    // The 16-bit results are little-endian words. For A1R5G5B5, red F8 gives 31, green 20 gives 4,
    // blue 10 gives 2 and alpha sets the top bit: 0xFC82, stored as 82 FC. The 24- and 32-bit
    // formats are stored byte by byte, as red, green, blue with any alpha in front.
    const Case cases[] = {
        {KQB::kFormatR5G6B5, 4, {0x02, 0xF9}},            // XBGR: first byte skipped, red F8 green 20 blue 10
        {KQB::kFormatR5G6B5, 3, {0x90, 0x20}},            // BGR: blue 80 green 10 red 20
        {KQB::kFormatA1R5G5B5, 4, {0x82, 0xFC}},          // alpha 0x80 sets the bit
        {KQB::kFormatA4R4G4B4, 4, {0x21, 0x8F}},
        {KQB::kFormatR8G8B8, 4, {0xF8, 0x20, 0x10}},
        {KQB::kFormatA8R8G8B8, 4, {0x80, 0xF8, 0x20, 0x10}},
        {KQB::kFormatA8R8G8B8, 3, {0xFF, 0x20, 0x10, 0x80}},  // BGR gets alpha 255
    };
    for (const Case& c : cases) {
        KQB image;
        ASSERT_TRUE(image.CreateFromPixelBuffer({four, 1, 1, c.stride}, c.format)) << c.format << "/" << c.stride;
        EXPECT_EQ(image.GetPixelFormat(), c.format);
        EXPECT_EQ(Pixels(image), c.expected) << c.format << "/" << c.stride;
    }
    KQB image;
    // Two pixels of 4 bytes need 8, and the buffer holds 4.
    EXPECT_FALSE(image.CreateFromPixelBuffer({four, 2, 1, 4}, KQB::kFormatR8G8B8)) << "buffer shorter than its size";
    EXPECT_FALSE(image.CreateFromPixelBuffer({four, 1, 1, 3}, KQB::kFormatA1R5G5B5)) << "ABGR needs 4 bytes";
    EXPECT_FALSE(image.CreateFromPixelBuffer({four, 1, 1, 2}, KQB::kFormatR8G8B8));
    EXPECT_FALSE(image.CreateFromPixelBuffer({four, 0, 1, 4}, KQB::kFormatR8G8B8));
    // Only one pixel lies behind this pointer, and the raw form is given no buffer size, so the
    // side limit has to be checked before any pixel is read.
    EXPECT_FALSE(image.CreateR8G8B8FromBGRX(four.data(), 4, KQB::kMaxSide + 1, 1));
    EXPECT_EQ(image.GetPixelFormat(), KQB::kFormatNone) << "a refused import changes nothing";

    // BGRX skips the last byte instead.
    ASSERT_TRUE(image.CreateR8G8B8FromBGRX(four.data(), 4, 1, 1));
    EXPECT_EQ(Pixels(image), (std::vector<std::uint8_t>{0x20, 0x10, 0x80}));
}

TEST(KQBPixels, ImportersFromDecodedPictures) {
    // Entries are red, green, blue and a fourth byte that is not taken as alpha: it is 0 here, yet
    // the colour reads back with alpha 255.
    const std::vector<std::uint8_t> palette = {10, 20, 30, 0, 40, 50, 60, 0};  // 4 bytes an entry
    const std::vector<std::uint8_t> indices = {1, 0, 0, 1};
    KQB image;
    ASSERT_TRUE(image.CreateFromPalettedImage({2, 2, 8, palette, 2, indices}, KQB::kFormatR8G8B8));
    // The requested format does not remove the palette. It picks the kind of palette entry: 32-bit
    // entries for R8G8B8 and 16-bit ones for R5G6B5.
    EXPECT_EQ(image.GetPixelFormat(), KQB::kFormatP8A8R8G8B8);
    EXPECT_EQ(image.GetPaletteColor(1), (RGBA8{40, 50, 60, 255}));
    ASSERT_TRUE(image.CreateFromPalettedImage({2, 2, 8, palette, 2, indices}, KQB::kFormatR5G6B5));
    EXPECT_EQ(image.GetPixelFormat(), KQB::kFormatP8A1R5G5B5);

    // Two 24-bit pixels in blue, green, red order; the import swaps the outer bytes of each.
    const std::vector<std::uint8_t> bgr = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(image.CreateFromPalettedImage({2, 1, 24, {}, 0, bgr}, KQB::kFormatR8G8B8));
    EXPECT_EQ(Pixels(image), (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4}));

    // Three entries of 4 bytes need 12 and the palette has 8. The next case needs 2 * 2 * 3 = 12
    // pixel bytes and has 6, and the last one asks for 16 bits a pixel, which this import refuses.
    EXPECT_FALSE(image.CreateFromPalettedImage({2, 2, 8, palette, 3, indices}, KQB::kFormatR8G8B8))
        << "a palette shorter than its count";
    EXPECT_FALSE(image.CreateFromPalettedImage({2, 2, 24, {}, 0, bgr}, KQB::kFormatR8G8B8));
    EXPECT_FALSE(image.CreateFromPalettedImage({2, 1, 16, {}, 0, bgr}, KQB::kFormatR8G8B8));
}

TEST(KQBPixels, FillAndColoursReplaceAPaletteAndKeepLevelsConsistent) {
    std::vector<std::uint8_t> indices(32 * 32, 0), rgb(3, 9);
    KQB image;
    ASSERT_TRUE(image.CreateP8A1R5G5B5(indices.data(), rgb.data(), 3, 1, 32, 32));
    ASSERT_EQ(image.GetStoredMipLevels(), 2u);
    // Replaces size, format and palette in one call. White with alpha 0 is 0x7FFF, so the high
    // byte of the pixel, at offset 1, is 7F. The two stored levels must now be 16-bit copies of
    // the new picture, as old index bytes would make the file unreadable.
    ASSERT_TRUE(image.Fill(KQColor(1.0f, 1.0f, 1.0f, 0.0f), 16, 16, KQB::kFormatA1R5G5B5));
    EXPECT_FALSE(image.HasPalette());
    EXPECT_EQ(image.GetPixelFormat(), KQB::kFormatA1R5G5B5);
    EXPECT_EQ(Pixels(image)[1], 0x7F) << "alpha 0 leaves bit 15 clear";
    ASSERT_EQ(image.GetStoredMipLevels(), 2u) << "levels of the old size and format are rebuilt";
    EXPECT_EQ(image.GetMipMapPixels(0)[1], 0x7F);
    RoundTrip(image);

    const KQColor colors[] = {KQColor(1.0f, 0.0f, 0.0f, 1.0f), KQColor(0.0f, 0.0f, 1.0f, 0.5f)};
    ASSERT_TRUE(image.CreateFromColors(colors, 2, 1, KQB::kFormatA8R8G8B8));
    // Pixels are stored as alpha, red, green, blue. The half-transparent blue one starts with 128,
    // from 0.5 * 255 = 127.5 rounded up.
    EXPECT_EQ(Pixels(image), (std::vector<std::uint8_t>{255, 255, 0, 0, 128, 0, 0, 255}));
    RoundTrip(image);
}

TEST(KQBPixels, ResamplingIntoAnotherBitmap) {
    KQB source;
    source.SetName("src");
    std::vector<std::uint8_t> bgr(64 * 64 * 3);
    // The values wrap every 256 bytes, so neighbouring pixels differ and a shifted or mixed-up row
    // would show.
    for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = std::uint8_t(i);
    ASSERT_TRUE(source.CreateR8G8B8FromXBGR(bgr.data(), 3, 64, 64));
    source.GetAttributes().mLabel = "kept";
    ASSERT_EQ(source.GetStoredMipLevels(), 3u);
    // Kept to prove, after several operations, that resampling into another bitmap reads the
    // source without changing it.
    const std::vector<std::uint8_t> before = Pixels(source);

    KQB half;
    ASSERT_TRUE(source.SubSample(half, 32, 32, false));
    EXPECT_EQ(half.GetWidth(), 32u);
    EXPECT_EQ(half.GetName(), "src");
    EXPECT_EQ(half.GetAttributes().mLabel, "kept");
    EXPECT_EQ(half.GetStoredMipLevels(), 3u) << "the source's count still fits 32 x 32";
    RoundTrip(half);
    EXPECT_EQ(Pixels(source), before) << "the source is not changed";

    // A count the smaller picture cannot hold is lowered; a non-power-of-two one gets none.
    KQB small, odd, same;
    ASSERT_TRUE(source.SubSample(small, 4, 4, false));
    // Starting from 4 x 4 there is room for 2 x 2 and 1 x 1, so the source's count of 3 drops to
    // 2.
    EXPECT_EQ(small.GetStoredMipLevels(), 2u);
    RoundTrip(small);
    tavrin::test::ChannelCapture log;
    ASSERT_TRUE(source.SubSample(odd, 48, 20, false));
    EXPECT_EQ(odd.GetStoredMipLevels(), 0u);
    RoundTrip(odd);

    ASSERT_TRUE(odd.ResizeToPowerOfTwo(same, true, true));
    // The result is square and the shorter side sets it: 20 goes down to 16, and 48 follows to 16
    // as well.
    EXPECT_EQ(same.GetWidth(), 16u);
    EXPECT_EQ(same.GetHeight(), 16u);
    ASSERT_TRUE(source.ResizeToPowerOfTwo(same, false, true));
    EXPECT_EQ(Pixels(same), before) << "an unchanged size is a full copy";
    EXPECT_EQ(same.GetStoredMipLevels(), 3u);
    ASSERT_TRUE(source.SuperSample(same, 128, 64));
    EXPECT_EQ(same.GetWidth(), 128u);
    RoundTrip(same);

    // Works in place, unlike the calls above, and one step halves both sides. The levels are
    // counted afresh from the new size, while SubSample to the same 32 x 32 carried the source's 3
    // over.
    ASSERT_TRUE(source.Reduce(1, true));
    EXPECT_EQ(source.GetWidth(), 32u);
    EXPECT_EQ(source.GetStoredMipLevels(), 2u) << "32 x 32 allows two halvings while above 15";
    RoundTrip(source);
}

TEST(KQBPixels, BrightenAndDumpThroughTheBitmap) {
    // Input order is alpha, blue, green, red, so the pixels are red 200 with alpha 7 and red 10
    // with alpha 9.
    const std::uint8_t abgr[] = {7, 0, 0, 200, 9, 0, 0, 10};
    KQB image;
    ASSERT_TRUE(image.CreateA8R8G8B8FromABGR(abgr, 4, 2, 1));
    image.Brighten(0.5f, 0);
    // An amount of 0.5 adds 128 to each colour channel and stops at 255: 0 becomes 128, 10 becomes
    // 138, and 200 would be 328 and is held at 255. Alpha, the first byte, does not change.
    EXPECT_EQ(Pixels(image), (std::vector<std::uint8_t>{7, 255, 128, 128, 9, 138, 128, 128}));
    tavrin::test::ChannelCapture log;
    image.DumpPixels();
    // The dump gives column, row, then red, green, blue, alpha, so alpha comes last here although
    // it is stored first.
    EXPECT_EQ(log.Text(), "0, 0 : 255, 128, 128, 7\n1, 0 : 138, 128, 128, 9\n");
}
