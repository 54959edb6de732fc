/*
 * Pins down the exact bytes of pixel and palette conversions, from single colours through palette
 * search and its cache to whole imported buffers. 16-bit pixels are read back as words through
 * Word, while 24- and 32-bit ones are compared byte by byte, in the order red, green, blue or
 * alpha, red, green, blue. Narrow channels drop their low bits when packed and get zeros there
 * when expanded, so full white comes back as 248 or 252. The rule for a one-bit alpha differs
 * between functions, which the cases on both sides of each limit keep apart.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "render/image/KQColorCache.h"
#include "render/image/KQPixelFormats.h"
#include "render/image/KQPixelImport.h"

using namespace kqimage;

namespace {

std::uint16_t Word(const std::uint8_t* p) {
    std::uint16_t w;
    std::memcpy(&w, p, 2);
    return w;
}

// Lays the words out in the machine's byte order, two bytes per entry.
std::vector<std::uint8_t> WordPalette(std::initializer_list<std::uint16_t> words) {
    std::vector<std::uint8_t> bytes(words.size() * 2);
    std::memcpy(bytes.data(), std::data(words), bytes.size());
    return bytes;
}

}  // namespace

TEST(PixelFormats, PaletteEntriesDecodeAndEncode) {
    const std::vector<std::uint8_t> words = WordPalette({0xFC00, 0x03E0, 0x801F});
    // The view takes the entry size in bytes, then the number of entries. Five-bit channels are
    // scaled by 8, so 31 reads as 248, and the top bit gives alpha 255 or 0.
    const PaletteView palette{words.data(), 2, 3};
    EXPECT_EQ(GetPaletteColor(palette, 0), (RGBA8{248, 0, 0, 255}));
    EXPECT_EQ(GetPaletteColor(palette, 1), (RGBA8{0, 248, 0, 0}));
    EXPECT_EQ(GetPaletteColor(palette, 2), (RGBA8{0, 0, 248, 255}));
    EXPECT_EQ(GetPaletteColor(palette, 3), RGBA8{}) << "outside the palette";

    std::vector<std::uint8_t> entries(4, 0);
    // Palette entries set the alpha bit from 128 upwards: 127 leaves it clear. ColorToPixel is
    // different and sets it for an alpha of 1.
    SetPaletteColor(entries.data(), 2, 2, 0, {255, 0, 0, 127});
    SetPaletteColor(entries.data(), 2, 2, 1, {255, 0, 0, 128});
    EXPECT_EQ(Word(entries.data()), 0x7C00);
    EXPECT_EQ(Word(entries.data() + 2), 0xFC00);
    // Index 2 equals the count, so a write would land behind the four bytes of the vector.
    SetPaletteColor(entries.data(), 2, 2, 2, {255, 255, 255, 255});
    EXPECT_EQ(Word(entries.data()), 0x7C00) << "an index past the count is ignored";

    std::vector<std::uint8_t> argb(4, 0);
    SetPaletteColor(argb.data(), 4, 1, 0, {1, 2, 3, 4});
    EXPECT_EQ(argb, (std::vector<std::uint8_t>{4, 1, 2, 3}));
    EXPECT_EQ(GetPaletteColor({argb.data(), 4, 1}, 0), (RGBA8{1, 2, 3, 4}));
}

TEST(PixelFormats, ColorToPixelAndBack) {
    struct Case {
        std::uint32_t format;
        RGBA8 color;
        std::vector<std::uint8_t> bytes;
        RGBA8 decoded;
    };
    // The words appear low byte first: (8, 4, 8) packs to 1 << 11 | 1 << 5 | 1 = 0x0821, stored as
    // 21 08. In kA4R4G4B4 green 0x2F loses its low nibble and decodes as 0x20. Formats without
    // alpha decode as opaque, whatever alpha went in.
    const Case cases[] = {
        {kR5G6B5, {255, 255, 255, 0}, {0xFF, 0xFF}, {248, 252, 248, 255}},
        {kR5G6B5, {8, 4, 8, 255}, {0x21, 0x08}, {8, 4, 8, 255}},
        {kA1R5G5B5, {0, 0, 0, 1}, {0x00, 0x80}, {0, 0, 0, 255}},
        {kA1R5G5B5, {255, 0, 0, 0}, {0x00, 0x7C}, {248, 0, 0, 0}},
        {kA4R4G4B4, {0x10, 0x2F, 0x30, 0xF0}, {0x23, 0xF1}, {0x10, 0x20, 0x30, 0xF0}},
        {kR8G8B8, {1, 2, 3, 4}, {1, 2, 3}, {1, 2, 3, 255}},
        {kA8R8G8B8, {1, 2, 3, 4}, {4, 1, 2, 3}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> pixel(c.bytes.size());
        ASSERT_TRUE(ColorToPixel(c.format, c.color, pixel.data()));
        EXPECT_EQ(pixel, c.bytes) << "format " << c.format;
        RGBA8 out;
        ASSERT_TRUE(PixelToColor(c.format, pixel.data(), {}, false, out));
        EXPECT_EQ(out, c.decoded) << "format " << c.format;
    }
    // Block-compressed formats have no single-pixel form, and palette formats cannot be written
    // from a colour alone. A refused call must leave the output as it was, so callers can keep a
    // default there.
    std::uint8_t untouched[4] = {9, 9, 9, 9};
    EXPECT_FALSE(ColorToPixel(kDXT1, {1, 1, 1, 1}, untouched));
    EXPECT_FALSE(ColorToPixel(kP8A8R8G8B8, {1, 1, 1, 1}, untouched));
    EXPECT_EQ(untouched[0], 9);
    RGBA8 kept{7, 7, 7, 7};
    EXPECT_FALSE(PixelToColor(kDXT5, untouched, {}, false, kept));
    EXPECT_EQ(kept, (RGBA8{7, 7, 7, 7}));
}

TEST(PixelFormats, PalettePixelsReadTheirNibbleOrByte) {
    std::vector<std::uint8_t> words(16 * 2, 0);
    SetPaletteColor(words.data(), 2, 16, 3, {8, 0, 0, 255});
    SetPaletteColor(words.data(), 2, 16, 10, {0, 8, 0, 255});
    const PaletteView palette{words.data(), 2, 16};
    // The low nibble is 3 and the high nibble 10, the two entries filled above. The flag picks the
    // high nibble, so a mix-up would return green for red.
    const std::uint8_t packed = 0xA3;
    RGBA8 c;
    ASSERT_TRUE(PixelToColor(kP4A1R5G5B5, &packed, palette, false, c));
    EXPECT_EQ(c, (RGBA8{8, 0, 0, 255}));
    ASSERT_TRUE(PixelToColor(kP4A1R5G5B5, &packed, palette, true, c));
    EXPECT_EQ(c, (RGBA8{0, 8, 0, 255}));
    const std::uint8_t index = 10;
    ASSERT_TRUE(PixelToColor(kP8A1R5G5B5, &index, palette, true, c));
    EXPECT_EQ(c, (RGBA8{0, 8, 0, 255})) << "an 8-bit index uses the whole byte";
}

TEST(PixelFormats, NearestPaletteIndex) {
    // Entries: 0 red, 1 and 2 at equal distance from (0, 0, 100, 255), 3 exact match for grey.
    const std::vector<std::uint8_t> argb = {255, 255, 0, 0, 255, 0, 0, 90, 255, 0, 0, 110, 255, 50, 50, 50};
    const PaletteView palette{argb.data(), 4, 4};
    // Entries 1 and 2 are both 10 away in blue; the lower index wins a tie.
    EXPECT_EQ(FindNearestPaletteIndex(palette, 8, {0, 0, 100, 255}), 1u);
    EXPECT_EQ(FindNearestPaletteIndex(palette, 8, {50, 50, 50, 255}), 3u);
    EXPECT_EQ(FindNearestPaletteIndex(palette, 8, {250, 0, 0, 255}), 0u);
    // The exact match at entry 3 lies outside the 2^1 entries searched, so the nearer of the first
    // two is returned: the dark blue, not red.
    EXPECT_EQ(FindNearestPaletteIndex(palette, 1, {50, 50, 50, 255}), 1u) << "depth 1 searches two entries";
}

TEST(PixelFormats, ColorCacheRemembersAndFallsBack) {
    const std::vector<std::uint8_t> argb = {255, 0, 0, 0, 255, 255, 255, 255};
    const PaletteView palette{argb.data(), 4, 2};
    // The four numbers add up to 114054, which leaves bucket 13939 after the division by 20023.
    EXPECT_EQ(KQColorCache::Bucket({1, 1, 1, 1}), (33023u + 30013u + 27011u + 24007u) % 20023u);
    const std::unique_ptr<KQColorCache> cache = KQColorCache::Create();
    ASSERT_TRUE(cache);
    EXPECT_EQ(MatchPaletteColor(cache.get(), palette, 8, {200, 200, 200, 255}), 1u);
    // The repeated colour must give the same index without adding a second entry; the size check
    // below counts two entries after three calls.
    EXPECT_EQ(MatchPaletteColor(cache.get(), palette, 8, {200, 200, 200, 255}), 1u);
    EXPECT_EQ(MatchPaletteColor(cache.get(), palette, 8, {20, 20, 20, 255}), 0u);
    EXPECT_EQ(cache->Size(), 2u) << "one entry per distinct colour";
    std::uint32_t index = 99;
    // Lookup takes a colour and no palette, so keep one cache to one palette.
    EXPECT_FALSE(cache->Lookup({20, 20, 20, 0}, index)) << "alpha is part of the key";
    // Without a cache (its allocation failed) the palette is searched directly.
    EXPECT_EQ(MatchPaletteColor(nullptr, palette, 8, {200, 200, 200, 255}), 1u);
}

TEST(PixelImport, PalettesFillEntriesPastTheCountWithOpaqueWhite) {
    const std::uint8_t rgb4[] = {255, 128, 8, 0, 16, 32, 64, 0};
    // The arguments after the data are the bytes per source entry and the number of entries. The
    // fourth byte is 0 in both, yet the results are opaque, so it is skipped and not read as
    // alpha. The output has room for 256 entries of two bytes whatever the count.
    const std::vector<std::uint8_t> words = PaletteA1R5G5B5FromRGB(rgb4, 4, 2);
    ASSERT_EQ(words.size(), 512u);
    // Five bits per channel remain: 255 / 8 = 31, 128 / 8 = 16 and 8 / 8 = 1.
    EXPECT_EQ(Word(&words[0]), 0x8000 | 31 << 10 | 16 << 5 | 1);
    EXPECT_EQ(Word(&words[2]), 0x8000 | 2 << 10 | 4 << 5 | 8);
    EXPECT_EQ(Word(&words[4]), 0xFFFF);
    EXPECT_EQ(Word(&words[510]), 0xFFFF);

    const std::uint8_t rgb3[] = {1, 2, 3};
    const std::vector<std::uint8_t> argb = PaletteA8R8G8B8FromRGB(rgb3, 3, 1);
    ASSERT_EQ(argb.size(), 1024u);
    EXPECT_EQ((std::vector<std::uint8_t>(argb.begin(), argb.begin() + 8)),
              (std::vector<std::uint8_t>{255, 1, 2, 3, 255, 255, 255, 255}));
    EXPECT_EQ(argb.back(), 255);
}

TEST(PixelImport, BufferLayouts) {
    // One pixel blue 8, green 4, red 16 in every layout; x marks the skipped or alpha byte.
    const std::uint8_t bgr[] = {8, 4, 16};
    const std::uint8_t xbgr[] = {99, 8, 4, 16};
    const std::uint8_t bgrx[] = {8, 4, 16, 99};
    const std::uint16_t r5g6b5 = 2 << 11 | 1 << 5 | 1;
    // The third argument pair is the picture size, the second argument the bytes per pixel. With 4
    // the unused byte comes first here and is stepped over; with 3 there is none.
    EXPECT_EQ(Word(R5G6B5FromBGR(bgr, 3, 1, 1).data()), r5g6b5);
    EXPECT_EQ(Word(R5G6B5FromBGR(xbgr, 4, 1, 1).data()), r5g6b5);
    const std::vector<std::uint8_t> rgb = {16, 4, 8};
    EXPECT_EQ(R8G8B8FromXBGR(bgr, 3, 1, 1), rgb);
    EXPECT_EQ(R8G8B8FromXBGR(xbgr, 4, 1, 1), rgb);
    EXPECT_EQ(R8G8B8FromBGRX(bgr, 3, 1, 1), rgb);
    EXPECT_EQ(R8G8B8FromBGRX(bgrx, 4, 1, 1), rgb);
    // The leading byte becomes alpha when there is one; three-byte pixels get 255.
    EXPECT_EQ(A8R8G8B8FromABGR(xbgr, 4, 1, 1), (std::vector<std::uint8_t>{99, 16, 4, 8}));
    EXPECT_EQ(A8R8G8B8FromABGR(bgr, 3, 1, 1), (std::vector<std::uint8_t>{255, 16, 4, 8}));

    // Two pixels that differ only in alpha, 127 and 128, on either side of the limit for the
    // one-bit alpha.
    const std::uint8_t abgr[] = {127, 8, 16, 255, 128, 8, 16, 255};
    const std::vector<std::uint8_t> a1 = A1R5G5B5FromABGR(abgr, 2, 1);
    EXPECT_EQ(Word(&a1[0]), 31 << 10 | 2 << 5 | 1);
    EXPECT_EQ(Word(&a1[2]), 0x8000 | 31 << 10 | 2 << 5 | 1);
    // Each channel keeps its high nibble: 127 gives 7, red 255 gives 15, green 16 gives 1 and blue
    // 8 gives 0.
    EXPECT_EQ(Word(A4R4G4B4FromABGR(abgr, 1, 1).data()), 7 << 12 | 15 << 8 | 1 << 4 | 0);
}

TEST(PixelFormats, ExpandAndPackSixteenBitWords) {
    const std::uint16_t words[] = {0xFFFF, 0x0821};
    const std::vector<std::uint8_t> rgb = ExpandR5G6B5(words, 2);
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{248, 252, 248, 8, 4, 8}));
    std::uint16_t back[2];
    // Expanding only adds zero low bits, which packing drops again, so a word survives the round
    // trip unchanged: 248 / 8 = 31 and 252 / 4 = 63 restore 0xFFFF.
    PackR5G6B5(rgb.data(), 2, back);
    EXPECT_EQ(back[0], 0xFFFF);
    EXPECT_EQ(back[1], 0x0821);
    const std::uint16_t argbWord = 0x1234;
    const std::vector<std::uint8_t> argb = ExpandA4R4G4B4(&argbWord, 1);
    // Each nibble moves to the high half of its own byte, alpha first.
    EXPECT_EQ(argb, (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0x40}));
    std::uint16_t packed;
    PackA4R4G4B4(argb.data(), 1, &packed);
    EXPECT_EQ(packed, 0x1234);
}
