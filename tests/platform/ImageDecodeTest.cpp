// Pictures through the platform decoder: whole ones decode, and every one cut short of
// what its header promises, whose chunks claim more than the file holds, or above the
// size and pixel budget is refused before any pixel buffer is made.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/ImageDecode.h"
#include "platform/gfx/PngFile.h"
#include "support/TestDrives.h"

namespace {

void U32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void U16(std::string& out, std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }

std::string TgaHeader(std::uint8_t type, std::uint16_t width, std::uint16_t height) {
    std::string tga = {0, 0, static_cast<char>(type), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    U16(tga, width);
    U16(tga, height);
    return tga + std::string{24, 0};
}

std::string BmpHeader(std::int32_t width, std::int32_t height) {
    std::string bmp = "BM";
    U32(bmp, 0);
    U32(bmp, 0);
    U32(bmp, 54);
    U32(bmp, 40);
    U32(bmp, static_cast<std::uint32_t>(width));
    U32(bmp, static_cast<std::uint32_t>(height));
    U16(bmp, 1);
    U16(bmp, 24);
    for (int i = 0; i < 6; ++i) U32(bmp, 0);
    return bmp;
}

std::string Png(std::uint32_t width, std::uint32_t height) {
    // A name of its own: the tests of this file run side by side as separate processes.
    const std::string path = ::testing::TempDir() + "image_decode_test_" + std::to_string(width) + "x" +
                             std::to_string(height) + "_" + std::to_string(std::random_device{}()) + ".png";
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 7);
    EXPECT_TRUE(plat::WritePng(path.c_str(), width, height, rgba.data()));
    std::string png = tavrin::test::ReadHostFile(path);
    std::remove(path.c_str());
    return png;
}

bool Decodes(const std::string& file, std::uint32_t* width = nullptr) {
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    const bool ok = plat::DecodeImage(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), w, h, rgba);
    if (ok) {
        EXPECT_EQ(rgba.size(), static_cast<std::size_t>(w) * h * 4);
    }
    if (width) *width = w;
    return ok;
}

TEST(ImageDecodeTest, WholePicturesDecodeAndCutOnesAreRefused) {
    const std::string tga = TgaHeader(2, 4, 2) + std::string(4 * 2 * 3, '\x40');
    // Run-length: one run of 5 pixels and one literal packet of 3.
    const std::string rle = TgaHeader(10, 4, 2) + std::string("\x84\x01\x02\x03", 4) + '\x02' + std::string(9, '\x05');
    const std::string bmp = BmpHeader(3, 2) + std::string(12 * 2, '\x30');  // rows of 9 bytes padded to 12
    const std::string topDown = BmpHeader(3, -2) + std::string(12 * 2, '\x30');
    const std::string png = Png(3, 3);
    for (const std::string* file : {&tga, &rle, &bmp, &topDown, &png}) {
        EXPECT_TRUE(Decodes(*file)) << file->size();
        // Every cut short of the end is refused, not padded with zeros.
        for (std::size_t cut = 1; cut < file->size(); ++cut) {
            EXPECT_FALSE(Decodes(file->substr(0, file->size() - cut))) << file->size() << " cut by " << cut;
        }
    }
}

TEST(ImageDecodeTest, HeadersThatClaimMoreThanTheFileAreRefused) {
    std::string hugeIdat = Png(2, 2);
    // The first chunk after IHDR (signature 8 + IHDR 25) claims about 2 GB.
    const std::size_t chunk = 8 + 25;
    for (int i = 0; i < 4; ++i) hugeIdat[chunk + static_cast<std::size_t>(i)] = "\x7f\xff\xff\x00"[i];
    const std::string cases[] = {
        TgaHeader(2, 2048, 2048),             // a header alone
        TgaHeader(10, 2048, 2048) + "\xff",   // one run packet for 4M pixels
        BmpHeader(2048, 2048),                // a header alone
        hugeIdat,
    };
    for (const std::string& file : cases) EXPECT_FALSE(Decodes(file)) << file.size();
}

TEST(ImageDecodeTest, PicturesAboveTheBudgetAreRefused) {
    // 4096 x 4096 RGBA is more than the memory tracker grants in one block; 4096 x 2048
    // is the budget itself, and the device holds no side above 4096.
    const struct {
        std::uint16_t width, height;
        bool decodes;
    } cases[] = {{4096, 4096, false}, {4096, 2048, true}, {2048, 4096, true}, {4096, 2049, false}};
    for (const auto& c : cases) {
        const std::string tga =
            TgaHeader(2, c.width, c.height) + std::string(static_cast<std::size_t>(c.width) * c.height * 3, '\x11');
        std::uint32_t width = 0;
        EXPECT_EQ(Decodes(tga, &width), c.decodes) << c.width << "x" << c.height;
        if (c.decodes) {
            EXPECT_EQ(width, c.width);
        }
    }
    std::string wide = BmpHeader(8192, 1) + std::string(8192 * 3, '\0');
    EXPECT_FALSE(Decodes(wide));
}

}  // namespace
