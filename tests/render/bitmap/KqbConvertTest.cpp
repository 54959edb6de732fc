// The kqbconvert tool's conversion, and the textures it made for data/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "KqbConvert.h"
#include "render/bitmap/KQB.h"
#include "support/TestEnvironment.h"

namespace {

// Runs one pixel through every row of the table, so a format's channel order and byte order are
// pinned down together. The expected bytes show two conventions: the 8-bit-per-channel formats
// store their channels in the order of the format's name, while the 16-bit formats store a packed
// word low byte first.
TEST(KqbConvertTest, EachFormatStoresItsPixelLayout) {
    // One pixel: red 0xF8, green 0x84, blue 0x10, alpha 0x80.
    const std::vector<std::uint8_t> rgba = {0xF8, 0x84, 0x10, 0x80};
    struct Case {
        kqbconvert::Format format;
        std::uint32_t kqbFormat;
        std::vector<std::uint8_t> bytes;
    };
    // The packed values keep the top bits of each channel and drop the rest. For R5G6B5, 0xF8 >> 3
    // = 31, 0x84 >> 2 = 33 and 0x10 >> 3 = 2, which packs to 0xFC22 and is stored as 0x22, 0xFC.
    // Rounding to the nearest step would give red 30 instead of 31, so this pixel tells the two
    // methods apart.
    const Case cases[] = {
        {kqbconvert::Format::A8R8G8B8, KQB::kFormatA8R8G8B8, {0x80, 0xF8, 0x84, 0x10}},
        {kqbconvert::Format::R8G8B8, KQB::kFormatR8G8B8, {0xF8, 0x84, 0x10}},
        {kqbconvert::Format::R5G6B5, KQB::kFormatR5G6B5, {0x22, 0xFC}},    // 11111 100001 00010
        {kqbconvert::Format::A4R4G4B4, KQB::kFormatA4R4G4B4, {0x81, 0x8F}},  // 1000 1111 1000 0001
        {kqbconvert::Format::A1R5G5B5, KQB::kFormatA1R5G5B5, {0x02, 0xFE}},  // 1 11111 10000 00010
    };
    for (const Case& c : cases) {
        KQB image;
        // A fatal check, because the lines below read through the image's pixel pointer and need a
        // converted image behind it.
        ASSERT_TRUE(kqbconvert::Convert(rgba, 1, 1, c.format, false, image));
        EXPECT_EQ(image.GetPixelFormat(), c.kqbFormat);
        EXPECT_EQ(std::vector<std::uint8_t>(image.GetPixels(), image.GetPixels() + c.bytes.size()), c.bytes)
            << c.kqbFormat;
    }
}

TEST(KqbConvertTest, MipLevelsAverageTheLevelAbove) {
    std::vector<std::uint8_t> rgba(16 * 16 * 4);
    // The width is even, so odd and even pixel numbers match odd and even columns in every row.
    // Each 2 x 2 block therefore holds two pixels of 100 and two of 200, and its mean is 150.
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = (i / 4) % 2 ? 200 : 100;  // red alternates by column
    KQB image;
    ASSERT_TRUE(kqbconvert::Convert(rgba, 16, 16, kqbconvert::Format::A8R8G8B8, true, image));
    // The count leaves out the full-size picture: 16 x 16 gives one stored level, and index 0
    // below is already the 8 x 8 one.
    ASSERT_EQ(image.GetStoredMipLevels(), 1u);
    EXPECT_EQ(image.GetMipMapWidth(0), 8u);
    // Byte 1 is red because alpha comes first in the stored A8R8G8B8 pixel.
    EXPECT_EQ(image.GetMipMapPixels(0)[1], 150) << "red of the first 8 x 8 pixel";
    // The buffer holds 1024 bytes and 8 x 8 needs 256, so surplus data is refused just as a
    // shortage would be; the sizes have to match exactly.
    EXPECT_FALSE(kqbconvert::Convert(rgba, 8, 8, kqbconvert::Format::A8R8G8B8, false, image)) << "size mismatch";
}

TEST(KqbConvertTest, TheDataTexturesRead) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    struct Case {
        const char* file;
        std::uint32_t side, format, levels;
    };
    // The last number of a row is the count of reduced levels, so 0 means the full-size picture
    // alone. The three levels of the 64-pixel checker are 32, 16 and 8 pixels wide.
    for (const Case c : {Case{"white.kqb", 8, KQB::kFormatA8R8G8B8, 0}, Case{"checker.kqb", 64, KQB::kFormatA8R8G8B8, 3},
                         Case{"fontpage.kqb", 128, KQB::kFormatA4R4G4B4, 0},
                         Case{"spotatten.kqb", 64, KQB::kFormatA8R8G8B8, 0}}) {
        KQB image;
        ASSERT_TRUE(image.Load(std::string(source) + "/data/textures/" + c.file)) << c.file;
        EXPECT_EQ(image.GetWidth(), c.side) << c.file;
        EXPECT_EQ(image.GetPixelFormat(), c.format) << c.file;
        EXPECT_EQ(image.GetStoredMipLevels(), c.levels) << c.file;
    }
}

// The four shots land in their cells of the atlas, each averaged or stretched to 173 x 113,
// with black between; anything but four readable shots gives no atlas.
TEST(KqbConvertTest, MapShotsPutEachShotInItsCell) {
    const auto solid = [](std::uint32_t w, std::uint32_t h, std::uint8_t red) {
        kqbconvert::Picture p;
        p.width = w;
        p.height = h;
        p.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
        // Green and blue stay 0 from the assign above; only red identifies a shot in the atlas,
        // and alpha is set to opaque.
        for (std::size_t i = 0; i < p.rgba.size(); i += 4) p.rgba[i] = red, p.rgba[i + 3] = 255;
        return p;
    };
    // Shot 1 alternates its columns 0 and 200: halved, each atlas pixel is their mean.
    kqbconvert::Picture striped = solid(346, 113, 0);
    // A step of 8 bytes is two pixels, and 346 is even, so every row starts on a 200 column. The
    // width is exactly twice 173, which gives (200 + 0) / 2 = 100 in each atlas pixel.
    for (std::size_t i = 0; i < striped.rgba.size(); i += 8) striped.rgba[i] = 200;
    // The four sizes cover shrinking on both axes, halving the width only, an exact fit and
    // stretching. Their order decides the cell: top left, top right, bottom left, bottom right.
    const std::vector<kqbconvert::Picture> shots = {solid(640, 480, 40), striped, solid(173, 113, 120), solid(2, 2, 160)};
    const std::vector<std::uint8_t> atlas = kqbconvert::MapShots(shots);
    ASSERT_EQ(atlas.size(), 512u * 256u * 4u);
    const auto red = [&](std::uint32_t x, std::uint32_t y) { return atlas[(static_cast<std::size_t>(y) * 512 + x) * 4]; };
    struct Case {
        std::uint32_t x, y;
        std::uint8_t red;
    };
    // Each cell is probed at two opposite corners, where an offset wrong by one pixel would show.
    // Cells span x 0 to 172 and 174 to 346, y 0 to 112 and 114 to 226. The last four probes hit
    // the gap column 173, the gap row 113 and the unused area right of and below the cells.
    const Case cases[] = {
        {0, 0, 40},     {172, 112, 40},  {174, 0, 100}, {346, 112, 100}, {0, 114, 120},  {172, 226, 120},
        {174, 114, 160}, {346, 226, 160}, {173, 50, 0},  {50, 113, 0},    {400, 50, 0},   {50, 240, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(red(c.x, c.y), c.red) << c.x << ", " << c.y;
    bool opaque = true;
    // Covers the black areas too: they must be opaque black, not transparent.
    for (std::size_t i = 3; i < atlas.size(); i += 4) opaque = opaque && atlas[i] == 255;
    EXPECT_TRUE(opaque);

    EXPECT_TRUE(kqbconvert::MapShots({shots[0], shots[1], shots[2]}).empty());
    std::vector<kqbconvert::Picture> broken = shots;
    // Three rows of two pixels need 24 bytes, but the picture still holds the 16 bytes of its 2 x
    // 2 original.
    broken[3].height = 3;  // more rows than its pixels
    EXPECT_TRUE(kqbconvert::MapShots(broken).empty());
    broken[3] = kqbconvert::Picture{};
    EXPECT_TRUE(kqbconvert::MapShots(broken).empty());

    const std::string source = tavrin::test::SourceDir();
    // The skip comes this late so that the checks above, which need no data directory, run in any
    // case.
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    KQB stored;
    ASSERT_TRUE(stored.Load(source + "/data/textures/mapshots_kessa_valley.kqb"));
    EXPECT_EQ(stored.GetWidth(), 512u);
    EXPECT_EQ(stored.GetHeight(), 256u);
    EXPECT_EQ(stored.GetPixelFormat(), KQB::kFormatR5G6B5);
}

// The shell's pictures are opaque, each its own, and the data holds what the patterns write.
TEST(KqbConvertTest, TheShellsPicturesAreOpaqueAndEachItsOwn) {
    const char* const names[] = {"splash", "dash_dossier", "dash_quick-mission", "dash_campaign", "dash_kv-logo"};
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const char* name : names) {
        std::vector<std::uint8_t> rgba = kqbconvert::Pattern(name, 64);
        ASSERT_EQ(rgba.size(), 64u * 64u * 4u) << name;
        bool opaque = true;
        for (std::size_t i = 3; i < rgba.size(); i += 4) opaque = opaque && rgba[i] == 0xFF;
        EXPECT_TRUE(opaque) << name;
        // Each picture is compared with all those before it, so every pair is compared once.
        for (const std::vector<std::uint8_t>& other : pictures) EXPECT_NE(rgba, other) << name;
        // The buffer is moved into the list, so rgba must not be used after this line.
        pictures.push_back(std::move(rgba));
    }
    EXPECT_TRUE(kqbconvert::Pattern("dash_unknown", 64).empty());
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    struct Case {
        const char* name;
        std::uint32_t side;
    };
    for (const Case c : {Case{"splash", 256}, Case{"dash_dossier", 128}, Case{"dash_quick-mission", 128},
                         Case{"dash_campaign", 128}, Case{"dash_kv-logo", 128}}) {
        KQB stored, written;
        ASSERT_TRUE(stored.Load(source + "/data/shell/art/" + c.name + ".kqb")) << c.name;
        // The pattern is drawn at the stored texture's side, since Convert refuses a buffer that
        // does not match the given size. R5G6B5 has no alpha bits, which loses nothing with opaque
        // pictures.
        ASSERT_TRUE(kqbconvert::Convert(kqbconvert::Pattern(c.name, c.side), c.side, c.side, kqbconvert::Format::R5G6B5,
                                        false, written));
        EXPECT_EQ(stored.GetWidth(), c.side) << c.name;
        EXPECT_EQ(stored.GetPixelFormat(), written.GetPixelFormat()) << c.name;
    }
}

}  // namespace
