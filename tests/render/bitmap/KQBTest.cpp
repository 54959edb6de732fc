// The engine bitmap: round trips through the writer and reader, the older versions the
// reader accepts, level counts and sizes, and the refusal of broken or oversized files.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "render/bitmap/KQB.h"
#include "support/TestDrives.h"

namespace {

using ChannelZero = tavrin::test::ChannelCapture;

// The whole file as one string, which lets the tests compare files byte for byte, cut them short
// or overwrite single fields.
std::string Written(KQB& image) {
    std::ostringstream out;
    EXPECT_TRUE(image.Write(out));
    return out.str();
}

// The size goes in with the pointer, since it is what lets the reader notice that a file ends too
// early.
bool ReadBytes(KQB& image, const std::string& bytes) {
    return image.Read(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Little-endian builders for hand-made files.
void U32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void U8(std::string& out, std::uint8_t v) { out.push_back(static_cast<char>(v)); }

// A 16 x 16 A8R8G8B8 image with mip levels, every carried field changed from its default.
KQB RichImage() {
    KQB image;
    EXPECT_TRUE(image.Create(16, 16, 8, 8, 8, 8));
    // Multiplying by 7 and letting the byte wrap makes neighbouring bytes differ, so a shifted
    // read would be noticed.
    for (std::uint32_t i = 0; i < 16 * 16 * 4; ++i) image.GetPixels()[i] = static_cast<std::uint8_t>(i * 7);
    KQBAttributes& a = image.GetAttributes();
    a.mOptions[0] = 3;
    a.mOptions[7] = 1;
    a.mOptions[8] = 9;
    a.mWords[0] = 11;
    a.mWords[3] = 12;
    // The empty string in the middle checks that an entry of length zero keeps its place.
    a.mStrings = {"grass", "", "metal"};
    a.mInteger0 = -5;
    a.mReal0 = 1.5f;
    a.mInteger1 = 6;
    a.mPair[0] = 0.25f;
    a.mPair[1] = -2.0f;
    a.mInteger2 = 77;
    a.mHasLabel = 1;
    a.mLabel = "wall";
    a.mIndex = 4;
    a.mSurfaceData = {1, 2, 3};
    // The lengths of these surface types and of mSurfaceData feed the offsets in
    // BrokenHeadersAndCountsAreRefused. Changing them means changing stringCount there too.
    a.mSurfaceTypes.push_back({"dirt", std::vector<std::uint8_t>(32, 0xAB)});
    a.mSurfaceTypes.push_back({"rock", {}});
    image.SetAuxCode(42);
    EXPECT_EQ(image.AllocateMipMaps(), 1u);
    // The level gets a pattern unrelated to the picture, so a reader that computed levels anew
    // instead of loading them would be caught.
    std::memset(image.GetMipMapPixels(0), 0x5A, 8 * 8 * 4);
    return image;
}

TEST(KQBTest, RoundTripKeepsEveryFieldAndLevel) {
    KQB source = RichImage();
    const std::string bytes = Written(source);
    std::uint32_t version = 0;
    // The version is the first word of the file. It is copied out with memcpy because the string's
    // data need not be aligned for a 32-bit read.
    std::memcpy(&version, bytes.data(), 4);
    EXPECT_EQ(version, 9u) << "an empty extension table writes version 9";

    KQB copy;
    ASSERT_TRUE(ReadBytes(copy, bytes));
    EXPECT_EQ(copy.GetPixelFormat(), KQB::kFormatA8R8G8B8);
    EXPECT_EQ(copy.GetWidth(), 16u);
    EXPECT_EQ(copy.GetAuxCode(), 42);
    EXPECT_EQ(std::memcmp(copy.GetPixels(), source.GetPixels(), 16 * 16 * 4), 0);
    ASSERT_EQ(copy.GetStoredMipLevels(), 1u);
    // Byte 63 of the 8 * 8 * 4 = 256 bytes in this level.
    EXPECT_EQ(copy.GetMipMapPixels(0)[63], 0x5A);
    const KQBAttributes& a = copy.GetAttributes();
    EXPECT_EQ(a.mStrings, (std::vector<std::string>{"grass", "", "metal"}));
    EXPECT_EQ(a.mLabel, "wall");
    EXPECT_EQ(a.mIndex, 4);
    EXPECT_EQ(a.mInteger2, 77);
    EXPECT_FLOAT_EQ(a.mPair[1], -2.0f);
    ASSERT_EQ(a.mSurfaceTypes.size(), 2u);
    EXPECT_EQ(a.mSurfaceTypes[0].records.size(), 32u);
    EXPECT_EQ(a.mSurfaceData, (std::vector<std::uint8_t>{1, 2, 3}));
    // Also covers the fields not compared one by one above, such as the options and words: a value
    // lost in reading would change the second file.
    EXPECT_EQ(Written(copy), bytes) << "writing what was read gives the same file";
}

TEST(KQBTest, ANonZeroExtensionWordWritesVersionTenWithTheWholeTable) {
    KQB source = RichImage();
    // One non-zero word anywhere in the table is enough to raise the version. The other twelve are
    // written as well, so index 5 must come back at the same place.
    source.GetExtensionTable()[5] = 0x1234;
    const std::string bytes = Written(source);
    std::uint32_t version = 0;
    std::memcpy(&version, bytes.data(), 4);
    EXPECT_EQ(version, 10u);
    KQB copy;
    ASSERT_TRUE(ReadBytes(copy, bytes));
    ASSERT_EQ(copy.GetExtensionTable().size(), 13u);
    EXPECT_EQ(copy.GetExtensionTable()[5], 0x1234u);
    EXPECT_EQ(Written(copy), bytes);
}

TEST(KQBTest, EveryShortenedFileFails) {
    KQB source = RichImage();
    // Makes the file version 10, so that the cuts also fall inside the extension table.
    source.GetExtensionTable()[0] = 1;
    const std::string bytes = Written(source);
    ChannelZero channel;
    // Each length from 0 up to one byte short of the full file, with a new image each time. Even
    // the last field must be checked against the end, and no earlier cut may pass for a complete
    // smaller file.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        KQB image;
        EXPECT_FALSE(ReadBytes(image, bytes.substr(0, length))) << "length " << length;
    }
}

TEST(KQBTest, LevelCountsFollowTheSize) {
    struct Case {
        std::uint32_t width, height, levels;
    };
    // The smaller side counts, and it is halved while above 15: 256 gives 128, 64, 32, 16, 8, so 5
    // levels, and 512 x 64 gives 32, 16, 8, so 3. A side of 8 allows none, and neither does 100,
    // which is not a power of two.
    for (const Case c : {Case{256, 256, 5}, Case{512, 64, 3}, Case{16, 16, 1}, Case{8, 8, 0}, Case{100, 100, 0}}) {
        KQB image;
        ASSERT_TRUE(image.Create(c.width, c.height, 5, 6, 5, 0));
        EXPECT_EQ(image.HasMipMaps(), c.levels != 0) << c.width << "x" << c.height;
        EXPECT_EQ(image.GetMipMapCount(), c.levels) << c.width << "x" << c.height;
    }
}

TEST(KQBTest, PixelDataSizesOfEachKind) {
    // Builds a version 9 header field by field, in file order: three words, the palette flag, the
    // palette depth, two flag bytes, four channel widths, then two more words, 43 bytes in all.
    // The same layout gives the fixed offsets used further down.
    auto header = [](std::uint8_t palette, std::uint32_t depth, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                     std::uint32_t a, std::int32_t compression) {
        std::string out;
        U32(out, 9);
        U32(out, 64);
        U32(out, 64);
        U8(out, palette);
        U32(out, depth);
        U8(out, 0);
        U8(out, 0);
        for (std::uint32_t bits : {r, g, b, a}) U32(out, bits);
        U32(out, 0xFFFFFFFFu);
        U32(out, static_cast<std::uint32_t>(compression));
        return out;
    };
    struct Case {
        std::string bytes;
        std::uint32_t format, pixelBytes, paletteBytes;
    };
    // 64 x 64 is 4096 pixels. Four-bit indices take 2048 bytes with 16 * 4 = 64 for the palette,
    // and eight-bit ones 4096 with 256 * 2 = 512. DXT1 stores half a byte a pixel and DXT5 a whole
    // one. Three bytes a pixel make 12288.
    const Case cases[] = {
        {header(1, 4, 8, 8, 8, 8, -1), KQB::kFormatP4A8R8G8B8, 2048, 64},
        {header(1, 8, 5, 5, 5, 1, -1), KQB::kFormatP8A1R5G5B5, 4096, 512},
        {header(0, 0, 0, 0, 0, 0, 0), KQB::kFormatDXT1, 2048, 0},
        {header(0, 0, 0, 0, 0, 0, 4), KQB::kFormatDXT5, 4096, 0},
        {header(0, 0, 8, 8, 8, 0, -1), KQB::kFormatR8G8B8, 12288, 0},
    };
    for (const Case& c : cases) {
        // Palette and pixels are filled with the same byte, so their order does not matter here;
        // their sizes must be exact, or the attributes would be read from the wrong place.
        std::string bytes = c.bytes + std::string(c.paletteBytes + c.pixelBytes, '\x11');
        // Attributes of version 9 with the mip-map flag cleared.
        U32(bytes, 0);
        for (std::uint8_t option : {0, 0, 0, 0, 0, 1, 0, 0}) U8(bytes, option);
        for (int i = 0; i < 4; ++i) U32(bytes, 0);
        U8(bytes, 0);
        for (int i = 0; i < 6; ++i) U32(bytes, 0);  // integer 1, pair, integer 0, real 0, no strings
        for (int i = 0; i < 2; ++i) U32(bytes, 0);  // level count, integer 2
        U8(bytes, 0);
        U32(bytes, 0xFFFFFFFFu);
        KQB image;
        ASSERT_TRUE(ReadBytes(image, bytes)) << c.format;
        EXPECT_EQ(image.GetPixelFormat(), c.format);
        EXPECT_EQ(image.GetPixelDataSize(64, 64), c.pixelBytes) << c.format;
        EXPECT_EQ(image.GetPaletteSize(), c.paletteBytes) << c.format;
        EXPECT_EQ(image.GetStoredMipLevels(), 0u) << "option byte 2 cleared: no levels, whatever follows";
    }
}

TEST(KQBTest, VersionOneHasNoAttributesAndComputesItsLevels) {
    std::string bytes;
    // A version 1 header is seven words: version, width, height and the four channel widths. It
    // has no palette flag or compression field, and the pixels follow at once.
    for (std::uint32_t v : {1u, 16u, 16u, 5u, 6u, 5u, 0u}) U32(bytes, v);
    bytes += std::string(16 * 16 * 2, '\x01');
    // The 8 x 8 level that a 16 x 16 image implies. The file carries no count, so the reader has
    // to work it out from the size.
    bytes += std::string(8 * 8 * 2, '\x02');
    KQB image;
    ASSERT_TRUE(ReadBytes(image, bytes));
    EXPECT_EQ(image.GetVersion(), 1u);
    EXPECT_EQ(image.GetPixelFormat(), KQB::kFormatR5G6B5);
    ASSERT_EQ(image.GetStoredMipLevels(), 1u);
    EXPECT_EQ(image.GetMipMapPixels(0)[0], 2);
    // Without the level the file ends inside a block.
    KQB shorter;
    // One byte short is enough: the computed level must be there in full.
    EXPECT_FALSE(ReadBytes(shorter, bytes.substr(0, bytes.size() - 1)));
}

TEST(KQBTest, VersionThreeAttributesKeepTheLaterDefaults) {
    std::string bytes;
    // Version 3 uses the same seven-word header; 4 bits for each channel make 2 bytes a pixel.
    for (std::uint32_t v : {3u, 4u, 4u, 4u, 4u, 4u, 4u}) U32(bytes, v);
    bytes += std::string(4 * 4 * 2, '\0');
    // Five option bytes instead of the eight of version 9, and below them two words instead of
    // four.
    for (std::uint8_t option : {7, 0, 0, 0, 0}) U8(bytes, option);  // bytes 0 to 4: no levels
    U32(bytes, 21);                                                  // word 0
    U32(bytes, 23);                                                  // word 3
    U8(bytes, 0);
    for (int i = 0; i < 6; ++i) U32(bytes, 0);
    for (int i = 0; i < 2; ++i) U32(bytes, 0);
    U8(bytes, 0);
    U32(bytes, 8);  // index
    KQB image;
    ASSERT_TRUE(ReadBytes(image, bytes));
    const KQBAttributes& a = image.GetAttributes();
    EXPECT_EQ(a.mOptions[0], 7);
    // From here on, values the file does not hold must read as defaults and not as zeros: option 5
    // is 1, word 1 is 2 and word 2 is 3. Words 0 and 3 come from the file.
    EXPECT_EQ(a.mOptions[5], 1);
    EXPECT_EQ(a.mOptions[6], 0);
    EXPECT_EQ(a.mOptions[7], 0);
    EXPECT_EQ(a.mWords[0], 21u);
    EXPECT_EQ(a.mWords[1], 2u);
    EXPECT_EQ(a.mWords[2], 3u);
    EXPECT_EQ(a.mWords[3], 23u);
    EXPECT_EQ(a.mIndex, 8);
    EXPECT_TRUE(a.mSurfaceTypes.empty());
}

TEST(KQBTest, BrokenHeadersAndCountsAreRefused) {
    const std::string good = [] {
        KQB image = RichImage();
        // A non-zero extension word makes the file version 10, so the table is present and its
        // count can be damaged.
        image.GetExtensionTable()[0] = 1;
        return Written(image);
    }();
    // Changes four bytes in a copy of the good file, so each case has exactly one wrong field.
    auto with = [&](std::size_t offset, std::uint32_t value) {
        std::string bytes = good;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    // The header takes 43 bytes and the 16 x 16 pixels of 4 bytes follow, so the table count is at
    // 1067. Its own word and 13 table words put the attributes at 1123.
    const std::size_t tableOffset = 43 + 16 * 16 * 4;
    const std::size_t attributes = tableOffset + 4 + 13 * 4;
    // Surface types (count, data size, 3 data bytes, "dirt" with two records, "rock" with
    // none), then options, words, option 8, integer 1, pair, integer 0 and real 0.
    const std::size_t stringCount = attributes + 4 + 4 + 3 + (8 + 4 + 32) + (8 + 4) + 8 + 16 + 1 + 4 + 8 + 4 + 4;
    struct Case {
        const char* what;
        std::string bytes;
        bool headerMessage;
    };
    // The huge counts are chosen to test the size arithmetic: 0x40000000 words of 4 bytes are 2^32
    // bytes, which is 0 in 32 bits and would look as if it fitted. The count of 1000 does not wrap
    // and is merely more than the file holds.
    const Case cases[] = {
        {"version 11", with(0, 11), true},
        {"width above 4096", with(4, 4097), true},
        {"width 0", with(4, 0), true},
        {"height 0", with(8, 0), true},
        {"palette depth 5", [&] {
             // Two fields have to change for this case. Byte 12, after the first three words, is
             // the palette flag, and the depth follows at 13; the flag is set so that the depth
             // has a palette to describe.
             std::string b = good;
             b[12] = 1;
             std::uint32_t depth = 5;
             std::memcpy(b.data() + 13, &depth, 4);
             return b;
         }(), true},
        {"compression 5", with(39, 5), true},
        {"huge extension table", with(tableOffset, 0x40000000u), false},
        {"extension table past the end", with(tableOffset, 1000), false},
        {"huge surface-type count", with(attributes, 0xFFFFFFF0u), false},
        {"huge string count", with(stringCount, 0x7FFFFFFFu), false},
        {"empty input", std::string(), true},
    };
    for (const Case& c : cases) {
        ChannelZero channel;
        KQB image;
        EXPECT_FALSE(ReadBytes(image, c.bytes)) << c.what;
        // Checks both directions: a bad header prints exactly this message, and a file that fails
        // after its header must not print it.
        EXPECT_EQ(channel.Text() == "Error reading kqb header.\n", c.headerMessage) << c.what << ": " << channel.Text();
    }
    KQB image;
    // Shows that the refusals above come from the changed bytes and not from the base file.
    EXPECT_TRUE(ReadBytes(image, good)) << "the unchanged file reads";
    {
        KQB check;
        // The true count is 3. A believable number passes a crude limit check, so the failure has
        // to come from reading on into bytes that are not a string.
        EXPECT_FALSE(ReadBytes(check, with(stringCount, 4))) << "one string more than the file holds";
    }
}

TEST(KQBTest, ALevelCountTheSizeCannotHoldFails) {
    // 4 x 4 holds at most two levels below the top (2 x 2, 1 x 1).
    auto file = [](std::uint32_t levels) {
        KQB image;
        image.Create(4, 4, 8, 8, 8, 8);
        // Sets the count alone, without allocating levels, so the header part can claim more than
        // the image holds. The level bytes are appended by hand.
        image.GetAttributes().mMipMapCount = levels;
        std::string bytes = Written(image);
        std::uint32_t size = 4 * 4 * 4;
        // The size is divided by 4 before each use: 64 bytes for the top give 16, then 4, then 1.
        // The third level thus has bytes behind it, and its refusal is about the count and not
        // about a short file.
        for (std::uint32_t i = 0; i < levels; ++i) bytes += std::string(size /= 4, '\0');
        return bytes;
    };
    KQB image;
    EXPECT_TRUE(ReadBytes(image, file(2)));
    EXPECT_EQ(image.GetStoredMipLevels(), 2u);
    KQB broken;
    EXPECT_FALSE(ReadBytes(broken, file(3)));
}

TEST(KQBTest, BaseNamesAndStringRemoval) {
    // The folder goes first and then the last extension alone, so b.c.kqb keeps its inner dot. The
    // dot in maps.old belongs to a folder and must not cut the name.
    const std::pair<const char*, const char*> names[] = {
        {"textures/wall.kqb", "wall"}, {"maps.old/wall", "wall"}, {"wall", "wall"}, {"a/b.c.kqb", "b.c"}};
    for (const auto& [name, base] : names) {
        KQB image;
        image.SetName(name);
        std::string out;
        image.GetBaseName(out);
        EXPECT_EQ(out, base) << name;
    }
    KQBAttributes a;
    a.mStrings = {"x", "y", "x"};
    // Returns the index of the string it removed, here 0, and takes out the first match alone: the
    // second "x" stays. A string that is not found gives -1.
    EXPECT_EQ(a.RemoveString("x"), 0);
    EXPECT_EQ(a.mStrings, (std::vector<std::string>{"y", "x"}));
    EXPECT_EQ(a.RemoveString("z"), -1);
}

TEST(KQBTest, SaveAndLoadByName) {
    ChannelZero channel;
    const std::string path = ::testing::TempDir() + "kqb_save_test.kqb";
    KQB source = RichImage();
    // The name doubles as the path, because Save() takes no argument.
    source.SetName(path);
    ASSERT_TRUE(source.Save());
    EXPECT_NE(channel.Text().find("\t\t\tWriting KQB [" + path + "]\n"), std::string::npos);
    KQB copy;
    ASSERT_TRUE(copy.Load(path));
    EXPECT_EQ(copy.GetName(), path);
    // Compared as written files, which covers pixels, levels and attributes together.
    EXPECT_EQ(Written(copy), Written(source));
    KQB missing;
    // Loading a missing file returns false and names the file on the channel.
    EXPECT_FALSE(missing.Load(path + ".none"));
    EXPECT_NE(channel.Text().find("Cannot read " + path + ".none\n"), std::string::npos);
    std::remove(path.c_str());
}

}  // namespace
