// Texture files into pixels: DXT blocks, the engine bitmap's formats, DDS, the packed
// resource form and the pictures the graphics layer decodes, from tiny fixtures written
// here; every shortened or lying file is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "render/bitmap/KQB.h"
#include "render/texture/KQTextureDecode.h"
#include "support/TestDrives.h"

namespace {

// Appends the four bytes as the host stores them, so the fixtures come out little-endian on a
// little-endian machine. No padding is added, which lets the builders below count offsets by
// adding up field sizes.
void U32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void U16(std::string& out, std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }
// Borrows the string's storage, so the pointer holds only while that string lives unchanged.
const std::uint8_t* Data(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Rows are packed without padding: texel (4, 3) of a picture 8 wide starts at byte (3 * 8 + 4) * 4
// = 112. Nothing is bounds-checked, so a test asserts that the decode succeeded before it asks for
// a texel.
std::vector<std::uint8_t> Pixel(const KQDecodedTexture& t, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &t.rgba[(static_cast<std::size_t>(y) * t.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// A DXT1 colour block: red and blue end points, indices row by row.
std::string ColourBlock(std::uint16_t c0, std::uint16_t c1, std::uint32_t indices) {
    std::string b;
    U16(b, c0);
    U16(b, c1);
    U32(b, indices);
    return b;
}

// Four bytes of magic and a header of 124 put the data at byte 128. Sizes, flags and masks are
// written as given and not compared with data, so a case can describe a picture its bytes do not
// hold.
std::string Dds(std::uint32_t width, std::uint32_t height, std::uint32_t flags, std::uint32_t fourCC,
                std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a,
                const std::string& data) {
    std::string out = "DDS ";
    U32(out, 124);
    U32(out, 0x1007);
    // The file stores height before width, the reverse of the parameters.
    U32(out, height);
    U32(out, width);
    for (int i = 0; i < 14; ++i) U32(out, 0);  // pitch, depth, mip count, reserved
    // The pixel format block counts its own size word: this one and the seven that follow make 32
    // bytes.
    U32(out, 32);
    for (std::uint32_t v : {flags, fourCC, bits, r, g, b, a}) U32(out, v);
    for (int i = 0; i < 5; ++i) U32(out, 0);  // caps
    return out + data;
}

// Copies the characters as they lie in memory, so U32 writes the same four back in reading order.
// The code must have at least four characters.
std::uint32_t FourCC(const char* code) {
    std::uint32_t v;
    std::memcpy(&v, code, 4);
    return v;
}

// 0xE4 is 11 10 01 00 in bit pairs, read from the lowest, so the top row takes indices 0, 1, 2, 3
// and the other rows index 0. With c0 above c1, index 3 is one third c0 and two thirds c1: red 255
// / 3 = 85, blue 2 * 255 / 3 = 170.
TEST(TextureDecodeTest, DxtBlocksOfEachKind) {
    // Red (0xF800) and blue (0x001F); first row indices 0, 1, 2, 3.
    const std::string fourColours = ColourBlock(0xF800, 0x001F, 0xE4);
    const std::string threeColours = ColourBlock(0x001F, 0xF800, 0xE4);  // c0 <= c1: index 3 is transparent
    std::string explicitAlpha(8, '\0');
    // Two texels share a byte, low nibble first, and 15 widens to 255. The bytes left at zero give
    // texel 3 alpha 0, hence the last value of its p3.
    explicitAlpha[0] = static_cast<char>(0xF0);  // pixel 0 alpha 0, pixel 1 alpha 15
    std::string interpolated = {static_cast<char>(255), 0};
    // Indices here take three bits, lowest first: 0x08 is 001 000. Texel 3 falls on zero bits, so
    // it has index 0 and alpha 255. The length is passed because the literal contains zero bytes.
    interpolated += std::string("\x08\0\0\0\0\0", 6);  // pixel 0 index 0 (255), pixel 1 index 1 (0)

    struct Case {
        std::uint32_t format;
        std::string block;
        std::vector<std::uint8_t> p0, p1, p3;
    };
    const Case cases[] = {
        {1, fourColours, {255, 0, 0, 255}, {0, 0, 255, 255}, {85, 0, 170, 255}},
        {1, threeColours, {0, 0, 255, 255}, {255, 0, 0, 255}, {0, 0, 0, 0}},
        {3, explicitAlpha + fourColours, {255, 0, 0, 0}, {0, 0, 255, 255}, {85, 0, 170, 0}},
        {5, interpolated + fourColours, {255, 0, 0, 255}, {0, 0, 255, 0}, {85, 0, 170, 255}},
    };
    for (const Case& c : cases) {
        KQDecodedTexture t;
        ASSERT_TRUE(KQDecodeDxt(c.format, Data(c.block), c.block.size(), 4, 4, t)) << c.format;
        EXPECT_EQ(Pixel(t, 0, 0), c.p0) << c.format;
        EXPECT_EQ(Pixel(t, 1, 0), c.p1) << c.format;
        EXPECT_EQ(Pixel(t, 3, 0), c.p3) << c.format;
        EXPECT_FALSE(KQDecodeDxt(c.format, Data(c.block), c.block.size() - 1, 4, 4, t)) << "short block";
        EXPECT_FALSE(KQDecodeDxt(c.format, Data(c.block), c.block.size(), 8, 4, t)) << "two blocks needed";
    }
    // A 2 x 2 picture still takes one whole block.
    KQDecodedTexture small;
    EXPECT_TRUE(KQDecodeDxt(1, Data(fourColours), 8, 2, 2, small));
    // Only the visible texels are kept: 2 * 2 * 4 = 16 bytes, not the 64 of a full block.
    EXPECT_EQ(small.rgba.size(), 16u);
}

TEST(TextureDecodeTest, BlocksAboveThePixelBudgetAreRefused) {
    // Whole DXT1 data for 4096 x 4096: its RGBA copy would pass the largest block the
    // memory tracker grants, so it is refused rather than asked for.
    const std::string blocks(static_cast<std::size_t>(4096 / 4) * (4096 / 4) * 8, '\0');
    KQDecodedTexture t;
    EXPECT_FALSE(KQDecodeDxt(1, Data(blocks), blocks.size(), 4096, 4096, t));
    // 4096 * 2049 * 4 is 33,570,816 bytes, one row more than 32 MiB. The buffer holds 1024 rows of
    // blocks and this needs 513, so short data cannot be the reason for the refusal.
    EXPECT_FALSE(KQDecodeDxt(1, Data(blocks), blocks.size(), 4096, 2049, t));
    // The same buffer is far longer than the 2048 bytes that 64 x 64 needs; surplus bytes are
    // accepted.
    EXPECT_TRUE(KQDecodeDxt(1, Data(blocks), blocks.size(), 64, 64, t));
}

TEST(TextureDecodeTest, BitmapFormatsBecomeRgba) {
    struct Case {
        std::uint32_t r, g, b, a;
        std::vector<std::uint8_t> pixel;
        std::vector<std::uint8_t> rgba;
    };
    // Two-byte pixels are listed low byte first. In 0xF321 the nibbles are alpha 15, red 3, green
    // 2, blue 1, and each is widened by 17: 255, 51, 34, 17. A format with no alpha bits reads as
    // opaque.
    const Case cases[] = {
        {5, 6, 5, 0, {0x1F, 0xF8}, {255, 0, 255, 255}},          // red and blue full
        {5, 5, 5, 1, {0xE0, 0x03}, {0, 255, 0, 0}},              // green, alpha bit clear
        {4, 4, 4, 4, {0x21, 0xF3}, {51, 34, 17, 255}},           // word 0xF321
        {8, 8, 8, 0, {10, 20, 30}, {10, 20, 30, 255}},           // bytes red, green, blue
        {8, 8, 8, 8, {40, 10, 20, 30}, {10, 20, 30, 40}},        // bytes alpha, red, green, blue
    };
    for (const Case& c : cases) {
        KQB image;
        ASSERT_TRUE(image.Create(1, 1, c.r, c.g, c.b, c.a));
        // The listed bytes must be exactly one pixel of the format (2, 3 or 4), since the copy
        // takes its length from the list and the image has room for a single pixel.
        std::memcpy(image.GetPixels(), c.pixel.data(), c.pixel.size());
        KQDecodedTexture t;
        ASSERT_TRUE(KQDecodeKQB(image, t));
        EXPECT_EQ(Pixel(t, 0, 0), c.rgba) << c.r << c.g << c.b << c.a;
    }
}

TEST(TextureDecodeTest, PalettisedAndFormatlessBitmapsMakeNoTexture) {
    std::string bytes;
    for (std::uint32_t v : {9u, 2u, 2u}) U32(bytes, v);
    bytes.push_back(1);  // palettised, depth 8, 5551
    U32(bytes, 8);
    bytes += std::string(2, '\0');
    for (std::uint32_t v : {5u, 5u, 5u, 1u, 0xFFFFFFFFu, 0xFFFFFFFFu}) U32(bytes, v);
    // A palette of 256 two-byte entries is 512 bytes, followed by four one-byte indices for the 2
    // x 2 pixels.
    bytes += std::string(512 + 4, '\0');
    KQB palettised;
    palettised.Read(Data(bytes), bytes.size());
    KQDecodedTexture t;
    // Shows that the bitmap was really read, so the refusal below is down to its palettised format
    // and not to an empty image.
    EXPECT_EQ(palettised.GetPixelFormat(), KQB::kFormatP8A1R5G5B5);
    EXPECT_FALSE(KQDecodeKQB(palettised, t));
    KQB none;
    EXPECT_FALSE(KQDecodeKQB(none, t));
}

TEST(TextureDecodeTest, DdsForms) {
    const std::string bgra = {10, 20, 30, 40, 50, 60, 70, 80};
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::uint8_t> first;
    };
    // Masks pick channels from the little-endian word: bytes 10, 20, 30, 40 make 0x281E140A, where
    // red mask 0xFF0000 finds 0x1E = 30. Without flag bit 0x1 the alpha mask is ignored and alpha
    // is 255. The 10-10-10-2 word is 0xC00003FF, so blue and alpha are full. An alpha-only file
    // gets white as its colour.
    const Case cases[] = {
        {"32-bit BGRA", Dds(2, 1, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, bgra), {30, 20, 10, 40}},
        {"32-bit without the alpha flag", Dds(2, 1, 0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, bgra),
         {30, 20, 10, 255}},
        {"32-bit RGBA order", Dds(2, 1, 0x41, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u, bgra), {10, 20, 30, 40}},
        {"32-bit 10-10-10-2", Dds(1, 1, 0x41, 0, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000u, std::string("\xFF\x03\x00\xC0", 4)),
         {0, 0, 255, 255}},
        {"24-bit RGB", Dds(1, 1, 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, "\x01\x02\x03"), {3, 2, 1, 255}},
        {"16-bit 565", Dds(1, 1, 0x40, 0, 16, 0xF800, 0x07E0, 0x1F, 0, std::string("\x1F\x00", 2)), {0, 0, 255, 255}},
        {"luminance", Dds(1, 1, 0x20000, 0, 8, 0xFF, 0, 0, 0, "\x7F"), {127, 127, 127, 255}},
        {"alpha", Dds(1, 1, 0x2, 0, 8, 0, 0, 0, 0xFF, "\x40"), {255, 255, 255, 64}},
        {"DXT1", Dds(4, 4, 0x4, FourCC("DXT1"), 0, 0, 0, 0, 0, ColourBlock(0xF800, 0x001F, 0)), {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        KQDecodedTexture t;
        ASSERT_TRUE(KQDecodeDds(Data(c.file), c.file.size(), t)) << c.what;
        EXPECT_EQ(Pixel(t, 0, 0), c.first) << c.what;
        // Cuts fall at each byte of the 128-byte header and then of the pixel data, so a header
        // that is whole but lacks its last data byte is refused too.
        for (std::size_t length = 0; length < c.file.size(); ++length) {
            EXPECT_FALSE(KQDecodeDds(Data(c.file), length, t)) << c.what << " cut to " << length;
        }
    }
    // The 5000 wide row comes with all its 20,000 bytes, so its size alone is at fault. 0x10000
    // squared is 2^32 pixels, which becomes 0 in 32-bit arithmetic and would then seem to fit any
    // data.
    const std::string refused[] = {
        Dds(4, 4, 0x4, FourCC("DX10"), 0, 0, 0, 0, 0, std::string(64, '\0')),
        Dds(0, 4, 0x40, 0, 32, 0xFF, 0, 0, 0, ""),
        Dds(5000, 1, 0x40, 0, 32, 0xFF, 0, 0, 0, std::string(20000, '\0')),
        Dds(1, 1, 0x40, 0, 12, 0xFF, 0, 0, 0, "\0\0"),
        Dds(0x10000, 0x10000, 0x40, 0, 32, 0xFF, 0, 0, 0, std::string(64, '\0')),
    };
    for (const std::string& file : refused) {
        KQDecodedTexture t;
        EXPECT_FALSE(KQDecodeDds(Data(file), file.size(), t));
    }
}

// The fields before data add up to 32 bytes, so a truthful offset is 32 and a truthful fileSize is
// 32 plus the data's length.
std::string Packed(std::uint32_t fileSize, std::uint16_t width, std::uint16_t height, std::uint32_t offset,
                   std::uint32_t dataSize, const std::string& data) {
    std::string out = "KQPR";
    U32(out, fileSize);
    U32(out, 32);
    U32(out, 1);
    U16(out, width);
    U16(out, height);
    U32(out, 1);
    U32(out, offset);
    U32(out, dataSize);
    return out + data;
}

TEST(TextureDecodeTest, PackedResourceForm) {
    // Equal end points with index 0 make each block one solid colour: blue for the left block, red
    // for the right.
    const std::string blocks = ColourBlock(0x001F, 0x001F, 0) + ColourBlock(0xF800, 0xF800, 0);
    const std::string good = Packed(48, 8, 4, 32, 16, blocks);
    KQDecodedTexture t;
    // The form is reached by its extension here; the refusals below call its decoder directly.
    ASSERT_TRUE(KQDecodeTextureFile("xbx", Data(good), good.size(), t));
    EXPECT_EQ(t.width, 8u);
    EXPECT_EQ(Pixel(t, 0, 0), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    // Column 4 is the first of the second block, so this fails if blocks are not placed left to
    // right.
    EXPECT_EQ(Pixel(t, 4, 3), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    for (std::size_t length = 0; length < good.size(); ++length) {
        EXPECT_FALSE(KQDecodePackedResource(Data(good), length, t)) << length;
    }
    // 40 + 16 is 56, past the 48 bytes there are. 32 + 0xFFFFFFF0 wraps to 16 in 32 bits, so a
    // plain sum would look as if it fitted. 8 x 8 needs four blocks, 32 bytes, and 16 are given.
    const std::string lies[] = {
        Packed(4000, 8, 4, 32, 16, blocks),        // file size beyond the bytes
        Packed(48, 8, 4, 40, 16, blocks),          // data past the file's end
        Packed(48, 8, 4, 32, 0xFFFFFFF0u, blocks), // data size wrapping the offset
        Packed(48, 8, 8, 32, 16, blocks),          // fewer blocks than the size needs
        Packed(48, 8, 4, 8, 16, blocks),           // data inside the header
        Packed(48, 0, 4, 32, 16, blocks),
    };
    for (const std::string& file : lies) EXPECT_FALSE(KQDecodePackedResource(Data(file), file.size(), t));
}

TEST(TextureDecodeTest, PicturesThroughTheGraphicsLayer) {
    // An uncompressed true-colour TGA of 2 x 1 pixels, bottom-up BGR.
    std::string tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0};
    // The first texel is stored blue 3, green 2, red 1 and is expected back as 1, 2, 3 with alpha
    // 255.
    tga += std::string("\x03\x02\x01\x06\x05\x04", 6);
    // A 1 x 1 24-bit BMP.
    std::string bmp = "BM";
    // 58 is the whole file: 14 bytes of file header, 40 of picture header and one row of 4. The 54
    // written below is where that row starts.
    U32(bmp, 58);
    U32(bmp, 0);
    U32(bmp, 54);
    for (std::uint32_t v : {40u, 1u, 1u}) U32(bmp, v);
    U16(bmp, 1);
    U16(bmp, 24);
    for (int i = 0; i < 6; ++i) U32(bmp, 0);
    // A row is padded to a multiple of four bytes, so three colour bytes need one more.
    bmp += std::string("\x30\x20\x10\x00", 4);
    // A PNG through our own writer.
    const std::string path = ::testing::TempDir() + "decode_test.png";
    const std::uint8_t rgba[4] = {1, 2, 3, 4};
    ASSERT_TRUE(plat::WritePng(path.c_str(), 1, 1, rgba));
    const std::string png = tavrin::test::ReadHostFile(path);
    std::remove(path.c_str());

    struct Case {
        const char* extension;
        std::string file;
        std::uint32_t width;
        std::vector<std::uint8_t> first;
    };
    const Case cases[] = {{"tga", tga, 2, {1, 2, 3, 255}}, {"bmp", bmp, 1, {0x10, 0x20, 0x30, 255}},
                          {"png", png, 1, {1, 2, 3, 4}}};
    for (const Case& c : cases) {
        KQDecodedTexture t;
        ASSERT_TRUE(KQDecodeTextureFile(c.extension, Data(c.file), c.file.size(), t)) << c.extension;
        EXPECT_EQ(t.width, c.width);
        EXPECT_EQ(Pixel(t, 0, 0), c.first) << c.extension;
        // Half the TGA is 12 bytes and half the BMP 29, both ending inside the headers.
        EXPECT_FALSE(KQDecodeTextureFile(c.extension, Data(c.file), c.file.size() / 2, t)) << c.extension;
    }
}

}  // namespace
