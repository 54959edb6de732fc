// The near-field grass node: reading a definition tag and its companion files (density
// Targa, height file) with their refusals, the cover a point reports, and the per-draw
// classification of cells by distance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/KQModSystem.h"
#include "core/text/KQXMLFile.h"
#include "scene/camera/KQCamera.h"
#include "scene/grass/KQNearFieldDefinitions.h"
#include "scene/grass/KQNearFieldNode.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;
using tavrin::test::WriteHostFile;

// A parsed definition document; Tag() is its root whatever its name.
class Definition {
public:
    // A fatal assertion cannot be used in a constructor, so a parse failure is recorded and the
    // test goes on with whatever the document holds.
    explicit Definition(const std::string& text) {
        std::istringstream in(text);
        EXPECT_TRUE(mFile.Parse(in, "test.xml")) << text;
    }
    // The pointer comes from mFile, so the Definition has to stay alive while a node reads the
    // tag.
    const KQXMLTag* Tag(const char* root = "NearField") const { return mFile.GetRootTag(root); }

private:
    KQXMLFile mFile;
};

// The value goes into the attribute as it stands, without escaping: a quote, an ampersand or an
// angle bracket in it would break the document.
std::string Setting(const char* name, const std::string& value) {
    return std::string("<") + name + " value=\"" + value + "\"/>";
}

std::string NearField(const std::string& body) { return "<NearField>" + body + "</NearField>"; }

// A 24-bit uncompressed Targa of width x height: rows given top row last (bottom-up), each
// pixel three bytes blue, green, red.
std::string Targa(std::uint32_t width, std::uint32_t height, const std::string& pixels, std::uint8_t idLength = 0,
                  std::uint8_t imageType = 2, std::uint8_t bits = 24, std::uint8_t colorMap = 0) {
    // The header is 18 bytes and starts as zeros; the descriptor byte at 17 stays zero, which in a
    // Targa means the bottom row comes first. The length of pixels is not checked against width
    // and height, and the tests use that to build images that are cut short.
    std::string header(18, '\0');
    header[0] = static_cast<char>(idLength);
    header[1] = static_cast<char>(colorMap);
    header[2] = static_cast<char>(imageType);
    // Sizes are stored low byte first: a width of 300 would give 0x2C here and 1 in the next byte.
    header[12] = static_cast<char>(width & 0xFF);
    header[13] = static_cast<char>(width >> 8);
    header[14] = static_cast<char>(height & 0xFF);
    header[15] = static_cast<char>(height >> 8);
    header[16] = static_cast<char>(bits);
    // The ID field sits between header and pixels. Its bytes are not zero, so a reader that did
    // not skip idLength bytes would take them for densities.
    return header + std::string(idLength, 'I') + pixels;
}

// A height file is bare 32-bit floats in the machine's byte order, with no header or size: its
// meaning depends on the grid size in the definition.
std::string Floats(const std::vector<float>& values) {
    std::string bytes(values.size() * 4, '\0');
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Definitions and their companion files on the test's d: drive. The disc mod lists its
// files when it is mounted: Mount after writing them.
class NearFieldFilesTest : public testing::Test {
protected:
    // The files go into a nearfield directory, while the definitions give the bare file name;
    // finding them is the mod system's work. A failed assertion leaves this helper only, not the
    // test that called it.
    void Write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(WriteHostFile('d', "nearfield/" + name, bytes));
    }
    // The old mod system is destroyed before the new one is built, so a test may write another
    // file and mount again within a loop.
    void Mount() {
        mods.reset();
        mods.emplace();
        mods->AddDiscMod();
    }

    // Optional, so that construction can wait until the test has written its files.
    std::optional<KQModSystem> mods;
};

TEST(NearFieldDefinition, ReadsEverySettingAndALaterTagWins) {
    // Width is given twice, 8 and then 10, with Height between, Sheep is no known setting, and the
    // planes come in the order 1, 2, 0: reading must not depend on order or stop at a strange tag.
    const Definition definition(NearField(
        Setting("Name", "Meadow_North") + Setting("GridFile", "Grass\\Meadow.TGA") + Setting("DarkMap", "Dark_Meadow.tga") +
        Setting("Width", "8") + Setting("Height", "6") + Setting("Width", "10") + Setting("Density", "3") +
        Setting("DrawDistance", "30.5") + Setting("Sheep", "12") +
        "<Plane index=\"1\">" + Setting("Type", "crisscross") + Setting("Width", "0.5") + Setting("Height", "1.5") +
        Setting("WindDisplace", "0.25") + Setting("FadeDistance", "12") + Setting("AlphaReference", "90") +
        "</Plane><Plane index=\"2\">" + Setting("Type", "disabled") + Setting("Height", "3") +
        "</Plane><Plane index=\"0\">" + Setting("Type", "shrubbery") + "</Plane>"));
    KQNearFieldNode node(definition.Tag());

    EXPECT_EQ(node.GetType(), kObjectType_NearFieldNode);
    EXPECT_EQ(node.GetMemoryBlock(), kMemoryBlock_Grass);
    // The name and the grid file come back in lower case, while the dark map keeps its spelling.
    EXPECT_STREQ(node.GetDefinitionName().CStr(), "meadow_north");
    EXPECT_STREQ(node.GetGridFile().CStr(), "grass\\meadow.tga");
    EXPECT_STREQ(node.GetDarkMapFile().CStr(), "Dark_Meadow.tga");
    EXPECT_EQ(node.GetGridWidth(), 10u);
    EXPECT_EQ(node.GetGridHeight(), 6u);
    EXPECT_EQ(node.GetDensityScale(), 3u);
    EXPECT_FLOAT_EQ(node.GetDrawDistance(), 30.5f);
    const KQNearFieldPlane& plane = node.GetPlane(1);
    EXPECT_EQ(plane.mType, KQNearFieldPlane::kCrisscross);
    EXPECT_FLOAT_EQ(plane.mWidth, 0.5f);
    EXPECT_FLOAT_EQ(plane.mHeight, 1.5f);
    EXPECT_FLOAT_EQ(plane.mWindDisplace, 0.25f);
    EXPECT_FLOAT_EQ(plane.mFadeDistance, 12.0f);
    EXPECT_EQ(plane.mAlphaReference, 90);
    EXPECT_EQ(node.GetPlane(2).mType, KQNearFieldPlane::kDisabled);
    EXPECT_EQ(node.GetPlane(0).mType, KQNearFieldPlane::kBillboard) << "an unknown type leaves the type alone";
    EXPECT_FLOAT_EQ(node.GetMaxPlaneHeight(), 3.0f) << "disabled planes count too";
    // The grid exists even though its files do not: zero densities, heights of -999.
    ASSERT_TRUE(node.HasGrid());
    // A grid of 10 x 6 cells has 11 x 7 points, since each cell needs its far corners too; (10, 6)
    // is the last valid point.
    EXPECT_EQ(node.GetDensityWord(10, 6).mWord, 0u);
    EXPECT_FLOAT_EQ(node.GetGridHeight(10, 6), KQNearFieldNode::kNoHeight);
    // Each point costs 8 bytes, a density word and a height. Taking 8 * 77 from this node and 8 *
    // 4 from a 1 x 1 node must leave the same fixed part. The temporary Definition lives until the
    // end of the whole expression, long enough for the constructor to read its tag.
    EXPECT_EQ(node.GetMemoryUsage() - 8u * 11 * 7, KQNearFieldNode(Definition(NearField(Setting("Width", "1") +
                                                                                    Setting("Height", "1")))
                                                                     .Tag())
                                                           .GetMemoryUsage() -
                                                       8u * 2 * 2);
}

TEST(NearFieldDefinition, DensityIsHeldToOneToFourAsAnUnsignedNumber) {
    const struct {
        const char* text;
        std::uint32_t scale;
    } cases[] = {{"0", 1}, {"1", 1}, {"3", 3}, {"9", 4}, {"-1", 4}, {"lots", 1}};
    // Read as unsigned, -1 becomes a huge number and is held to 4, not to 1. Text without a number
    // ends at 1, as 0 does.
    for (const auto& c : cases) {
        const Definition definition(NearField(Setting("Width", "2") + Setting("Height", "2") + Setting("Density", c.text)));
        EXPECT_EQ(KQNearFieldNode(definition.Tag()).GetDensityScale(), c.scale) << c.text;
    }
}

TEST(NearFieldDefinition, GridSizesOutsideOneTo4096AreRefused) {
    // Zero, a negative, an empty, a non-numeric and an oversized value all leave the default of 64
    // in place. The capture is set up before the node because the messages are written while the
    // constructor reads the tag.
    for (const char* text : {"4097", "0", "-3", "many", "", "99999999999"}) {
        ChannelCapture channel(0);
        const Definition definition(NearField(Setting("Width", text) + Setting("Height", text)));
        KQNearFieldNode node(definition.Tag());
        EXPECT_EQ(node.GetGridWidth(), 64u) << text;
        EXPECT_EQ(node.GetGridHeight(), 64u) << text;
        EXPECT_NE(channel.Text().find("NearFieldDefinition: Width"), std::string::npos) << channel.Text();
        EXPECT_NE(channel.Text().find("NearFieldDefinition: Height"), std::string::npos) << channel.Text();
    }
    // Both limits are included: 4096 one way and 1 the other are accepted.
    const Definition largest(NearField(Setting("Width", "4096") + Setting("Height", "1")));
    EXPECT_EQ(KQNearFieldNode(largest.Tag()).GetGridWidth(), 4096u);
}

TEST(NearFieldDefinition, APlaneIndexOutsideZeroToTwoSkipsTheTag) {
    // The last case has no index attribute at all; it must be refused too, not taken as plane 0.
    for (const char* index : {" index=\"3\"", " index=\"-1\"", ""}) {
        ChannelCapture channel(0);
        const Definition definition(NearField(Setting("Width", "2") + Setting("Height", "2") + "<Plane" + index + ">" +
                                              Setting("Height", "7") + "</Plane>"));
        KQNearFieldNode node(definition.Tag());
        EXPECT_NE(channel.Text().find("NearFieldDefinition: Plane parse error"), std::string::npos) << index;
        // The refused tag carried a height of 7, so a zero in all three planes shows that it
        // reached none of them.
        for (std::uint32_t p = 0; p < KQNearFieldNode::kPlaneCount; ++p) EXPECT_FLOAT_EQ(node.GetPlane(p).mHeight, 0.0f);
    }
}

TEST(NearFieldDefinition, AnotherTagReadsNothingAndTheNodeStaysHarmless) {
    ChannelCapture channel(0);
    const Definition definition("<FarField>" + Setting("Width", "2") + "</FarField>");
    KQNearFieldNode node(definition.Tag("FarField"));
    EXPECT_NE(channel.Text().find("NearFieldDefinition: Invalid XML node"), std::string::npos);
    EXPECT_FALSE(node.HasGrid());
    // Both values start at 1, so the zeros expected below prove that the query writes its outputs
    // even without a grid.
    float density = 1.0f;
    float height = 1.0f;
    node.GetDensityAndHeight(KQVector3(1.0f, 1.0f, 0.0f), density, height);
    EXPECT_EQ(density, 0.0f);
    EXPECT_EQ(height, 0.0f);
    KQCamera camera;
    camera.UpdateMatrices();
    node.SetWashPosition(KQVector3(1.0f, 2.0f, 0.0f), 0);
    node.Draw(&camera);
    EXPECT_EQ(node.GetLastQuadCount(), 0u);
}

TEST(NearFieldDefinition, TheGridIsTurnedScaledAndPlaced) {
    const Definition definition(NearField(Setting("Width", "4") + Setting("Height", "4") +
                                          Setting("Angle", "1.5707963") + Setting("Scale", "2") +
                                          Setting("PosX", "10") + Setting("PosY", "5")));
    KQNearFieldNode node(definition.Tag());
    // A grid point is turned, then scaled, then moved. (1, 0) turns by a quarter to (0, 1), scales
    // to (0, 2) and lands on (10, 7); (0, 1) turns to (-1, 0), scales to (-2, 0) and lands on (8,
    // 5).
    const KQVector3 alongX = node.GetGridPointPosition(1, 0);
    const KQVector3 alongY = node.GetGridPointPosition(0, 1);
    EXPECT_NEAR(alongX.x, 10.0f, 1e-4f);
    EXPECT_NEAR(alongX.y, 7.0f, 1e-4f);
    EXPECT_NEAR(alongY.x, 8.0f, 1e-4f);
    EXPECT_NEAR(alongY.y, 5.0f, 1e-4f);
    // The cover query takes world positions back to the grid.
    node.GetPlane(0).mHeight = 0.5f;
    node.SetDensity(1, 2, 0, 15);
    float density = 0.0f;
    float height = 0.0f;
    // The point is (5, 8). Taking off the position gives (-5, 3), halving gives (-2.5, 1.5) and
    // turning back gives (1.5, 2.5), which is in cell (1, 2). Its density of 15 is the four-bit
    // maximum and reports as 1.
    node.GetDensityAndHeight(KQVector3(10.0f - 2.0f * 2.5f, 5.0f + 2.0f * 1.5f, 0.0f), density, height);
    EXPECT_FLOAT_EQ(density, 1.0f);
    EXPECT_FLOAT_EQ(height, 0.5f);
}

TEST(NearFieldDefinition, TheDefinitionsFileMakesANodeForEachNearFieldTag) {
    // Two nodes come from four child tags: Other is passed over, and so is the lower-case
    // nearfield, because tag names are matched with their case.
    std::istringstream in("<NearFieldDefinitions><NearField>" + Setting("Name", "a") +
                          "</NearField><Other/><NearField>" + Setting("Name", "b") +
                          "</NearField><nearfield/></NearFieldDefinitions>");
    KQArray<KQNearFieldNode*> nodes;
    EXPECT_EQ(KQReadNearFieldDefinitions(in, "grass.xml", nodes), 2u);
    ASSERT_EQ(nodes.Size(), 2u);
    EXPECT_STREQ(nodes[0]->GetDefinitionName().CStr(), "a");
    EXPECT_STREQ(nodes[1]->GetDefinitionName().CStr(), "b");
    // The caller owns the nodes. The array is emptied after the deletes so that no dangling
    // pointer stays in it for the reads below, which append to the same array.
    for (KQNearFieldNode* node : nodes) delete node;
    nodes.RemoveAll();
    for (const char* text : {"<Grass><NearField/></Grass>", "<NearFieldDefinitions><NearField>", ""}) {
        std::istringstream bad(text);
        EXPECT_EQ(KQReadNearFieldDefinitions(bad, "grass.xml", nodes), 0u) << text;
    }
    EXPECT_EQ(nodes.Size(), 0u);
}

// --- companion files --------------------------------------------------------------------

TEST_F(NearFieldFilesTest, DensityImageAndHeightsComeThroughTheModFilesWithTheLastRowAndColumnFilled) {
    // 3 x 2: the bottom row (y = 1) first; its ID field is skipped.
    const std::string pixels = std::string("\x10\x20\x30", 3) + std::string("\x40\x50\x60", 3) +
                               std::string("\x70\x80\x90", 3) +  // y = 1
                               std::string("\xF0\x00\x0F", 3) + std::string("\x00\xF0\x00", 3) +
                               std::string("\x00\x00\xF0", 3);  // y = 0
    Write("meadow.tga", Targa(3, 2, pixels, 5));
    // Heights run from y = 0 upward, three to a row, the opposite of the image, whose first row is
    // y = 1.
    Write("meadow_ht.dat", Floats({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}));
    Mount();
    ChannelCapture channel(0);
    const Definition definition(NearField(Setting("Name", "Meadow") + Setting("GridFile", "Meadow.tga") +
                                          Setting("Width", "3") + Setting("Height", "2")));
    KQNearFieldNode node(definition.Tag());

    // Blue is plane 2, green plane 1, red plane 0, each the top four bits.
    const auto planes = [&](std::uint32_t x, std::uint32_t y) {
        const KQNearFieldDensity word = node.GetDensityWord(x, y);
        return std::vector<std::uint32_t>{word.GetDensity(0), word.GetDensity(1), word.GetDensity(2)};
    };
    // The first pixel in the file is 0x10, 0x20, 0x30 in blue, green, red. Its top halves 1, 2 and
    // 3 go to planes 2, 1 and 0, and the bottom row makes it point (0, 1).
    EXPECT_EQ(planes(0, 1), (std::vector<std::uint32_t>{3, 2, 1}));
    EXPECT_EQ(planes(2, 1), (std::vector<std::uint32_t>{9, 8, 7}));
    // Red is 0x0F here: its low four bits are dropped, so plane 0 gets 0 and not 15.
    EXPECT_EQ(planes(0, 0), (std::vector<std::uint32_t>{0, 0, 15}));
    EXPECT_EQ(planes(2, 0), (std::vector<std::uint32_t>{15, 0, 0}));
    // The image has a pixel per cell but the grid one more point each way. Column 3 repeats column
    // 2, row 2 repeats row 1, and the corner (3, 2) repeats (2, 1).
    EXPECT_EQ(planes(3, 0), planes(2, 0));
    EXPECT_EQ(planes(1, 2), planes(1, 1));
    EXPECT_EQ(planes(3, 2), planes(2, 1));
    // The mask leaves out bits 16 to 27, the three four-bit densities; this point has densities,
    // so the remaining bits are checked on a word in use.
    EXPECT_EQ(node.GetDensityWord(1, 1).mWord & 0xF000FFFFu, 0u) << "flags and top bits start clear";

    EXPECT_FLOAT_EQ(node.GetGridHeight(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(node.GetGridHeight(2, 1), 6.0f);
    EXPECT_FLOAT_EQ(node.GetGridHeight(3, 0), 3.0f);
    EXPECT_FLOAT_EQ(node.GetGridHeight(1, 2), 5.0f);
    EXPECT_FLOAT_EQ(node.GetGridHeight(3, 2), 6.0f);
    // The heights of the last cell's far corners are its neighbours': it lies on the ground.
    EXPECT_FLOAT_EQ(node.InterpolateHeight(2, 1, 2.5f, 1.5f), 6.0f);
    EXPECT_EQ(channel.Text().find("NearField:"), std::string::npos) << channel.Text();
}

TEST_F(NearFieldFilesTest, ADensityImageThatIsNotAnUncompressed24BitTargaOfTheGridIsRefused) {
    // All bytes are 0xFF, so a single pixel taken from a refused image would show as a non-zero
    // word.
    const std::string pixels(2 * 2 * 3, '\xFF');
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"colour map", Targa(2, 2, pixels, 0, 2, 24, 1)},
        {"run-length coded", Targa(2, 2, pixels, 0, 10)},
        {"32 bits", Targa(2, 2, pixels + pixels, 0, 2, 32)},
        {"another width", Targa(3, 2, pixels + "\xFF\xFF\xFF\xFF\xFF\xFF")},
        {"another height", Targa(2, 1, pixels)},
        {"cut header", Targa(2, 2, pixels).substr(0, 10)},
    };
    // Most cases carry enough pixel bytes for the size and depth in their header, so the refusal
    // has to come from the header fields and not from running out of data. Each pass writes the
    // same file name again and therefore mounts again.
    for (const auto& c : cases) {
        Write("bad.tga", c.bytes);
        Mount();
        ChannelCapture channel(0);
        const Definition definition(NearField(Setting("Name", "bad") + Setting("GridFile", "bad.tga") +
                                              Setting("Width", "2") + Setting("Height", "2")));
        KQNearFieldNode node(definition.Tag());
        EXPECT_NE(channel.Text().find("NearField: density image"), std::string::npos) << c.what << channel.Text();
        // Running up to and including 2 covers the extra row and column, which must not be filled
        // from a refused image either.
        for (std::uint32_t y = 0; y <= 2; ++y) {
            for (std::uint32_t x = 0; x <= 2; ++x) EXPECT_EQ(node.GetDensityWord(x, y).mWord, 0u) << c.what;
        }
    }
}

TEST_F(NearFieldFilesTest, FilesCutShortKeepTheDefaultsOfWhatTheyDidNotReach) {
    // Only the bottom row of a 2 x 2 image (y = 1), and one and a half rows of heights.
    Write("short.tga", Targa(2, 2, std::string(6, '\xFF')));
    Write("short_ht.dat", Floats({1.0f, 2.0f, 3.0f}));
    Mount();
    const Definition definition(NearField(Setting("Name", "short") + Setting("GridFile", "short.tga") +
                                          Setting("Width", "2") + Setting("Height", "2")));
    KQNearFieldNode node(definition.Tag());
    EXPECT_EQ(node.GetDensityWord(1, 1).GetDensity(0), 15u);
    // The six bytes were used up by y = 1, the row stored first, so y = 0 keeps its zeros.
    EXPECT_EQ(node.GetDensityWord(1, 0).mWord, 0u);
    EXPECT_FLOAT_EQ(node.GetGridHeight(1, 0), 2.0f);
    // The file does hold a third float, 3, for this point, but its row needs two. Heights are
    // taken by whole rows, so the half row is dropped. The short image before it did not stop the
    // height file from being read.
    EXPECT_FLOAT_EQ(node.GetGridHeight(0, 1), KQNearFieldNode::kNoHeight);
}

TEST_F(NearFieldFilesTest, AMissingDensityImageIsLoggedAndNothingElseIsRead) {
    // This height file is complete, so the default height expected below shows that loading ended
    // at the missing image.
    Write("lost_ht.dat", Floats({1.0f, 1.0f, 1.0f, 1.0f}));
    Mount();
    ChannelCapture channel(0);
    const Definition definition(NearField(Setting("Name", "lost") + Setting("GridFile", "lost.tga") +
                                          Setting("Width", "2") + Setting("Height", "2")));
    KQNearFieldNode node(definition.Tag());
    EXPECT_NE(channel.Text().find("NearField: Could not find file lost.tga"), std::string::npos) << channel.Text();
    EXPECT_FLOAT_EQ(node.GetGridHeight(0, 0), KQNearFieldNode::kNoHeight);
    EXPECT_EQ(node.GetDensityWord(0, 0).mWord, 0u);
}

// --- cover ------------------------------------------------------------------------------

TEST(NearFieldCover, APointReportsTheDensestEnabledPlaneOfItsCellAndTheTallestEnabledPlane) {
    const Definition definition(NearField(Setting("Width", "4") + Setting("Height", "4")));
    KQNearFieldNode node(definition.Tag());
    node.GetPlane(0).mHeight = 0.5f;
    node.GetPlane(1).mHeight = 1.25f;
    // The disabled plane is both the tallest and, with 15, the densest. Counting it would turn the
    // expected 12 / 15 and 1.25 into 1 and 3.
    node.GetPlane(2).mType = KQNearFieldPlane::kDisabled;
    node.GetPlane(2).mHeight = 3.0f;
    node.SetDensity(0, 2, 0, 6);
    node.SetDensity(0, 2, 1, 12);
    node.SetDensity(0, 2, 2, 15);  // disabled: not counted
    const struct {
        float x, y;
        float density, height;
    } cases[] = {
        {-0.5f, 2.0f, 12.0f / 15.0f, 1.25f},  // truncation toward zero: cell (0, 2)
        {0.99f, 2.99f, 12.0f / 15.0f, 1.25f},
        {1.0f, 2.0f, 0.0f, 1.25f},  // the next cell has no grass, but lies in the grid
        {4.0f, 0.0f, 0.0f, 0.0f},   // x = W: outside
        {0.0f, 4.0f, 0.0f, 0.0f},
        {-1.0f, 2.0f, 0.0f, 0.0f},
        {NAN, 2.0f, 0.0f, 0.0f},
        {1e30f, -1e30f, 0.0f, 0.0f},
    };
    // Truncation makes -0.5 cell 0 and -1 cell -1, so a strip just under one cell wide before the
    // edge still counts as inside. NaN and 1e30 have to be turned away as floats, since converting
    // them to an integer is undefined.
    for (const auto& c : cases) {
        float density = -1.0f;
        float height = -1.0f;
        node.GetDensityAndHeight(KQVector3(c.x, c.y, 0.0f), density, height);
        EXPECT_FLOAT_EQ(density, c.density) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(height, c.height) << c.x << ", " << c.y;
    }
    // The cell keeps its densities of 6 and 12; with no enabled plane left, neither they nor the
    // plane heights may be reported.
    for (std::uint32_t p = 0; p < 2; ++p) node.GetPlane(p).mType = KQNearFieldPlane::kDisabled;
    float density = -1.0f;
    float height = -1.0f;
    node.GetDensityAndHeight(KQVector3(0.5f, 2.5f, 0.0f), density, height);
    EXPECT_EQ(density, 0.0f);
    EXPECT_EQ(height, 0.0f);
}

// --- classification -----------------------------------------------------------------------

// A 32 x 4 grid on flat ground at height 0, one plane one unit high; the camera looks down
// -x at cell (5, 1), whose box centre is (5.5, 1.5, 0.5).
class NearFieldClassifyTest : public testing::Test {
protected:
    // The definition names no grid file, so the heights start at kNoHeight and must be set, or the
    // cell boxes would lie far below the camera. The loops include 4 and 32 because the points
    // outnumber the cells by one each way.
    void SetUp() override {
        node = std::make_unique<KQNearFieldNode>(definition.Tag());
        for (std::uint32_t y = 0; y <= 4; ++y) {
            for (std::uint32_t x = 0; x <= 32; ++x) node->SetHeight(x, y, 0.0f);
        }
        node->GetPlane(1).mType = KQNearFieldPlane::kDisabled;
        node->GetPlane(2).mType = KQNearFieldPlane::kDisabled;
    }
    // The camera stands level with the box centre and is moved along x alone, so distance is
    // exactly the distance to cell (5, 1). Draw does the classification; the flags read afterwards
    // belong to this call.
    void LookFrom(float distance) {
        camera.SetView(KQVector3(5.5f + distance, 1.5f, 0.5f), KQVector3(-1.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
        camera.UpdateMatrices();
        node->Draw(&camera);
    }

    // Initialised before SetUp runs and declared ahead of the node, so the document is ready when
    // the node is built and is destroyed after it.
    Definition definition{NearField(Setting("Width", "32") + Setting("Height", "4") + Setting("DrawDistance", "20") +
                                    "<Plane index=\"0\">" + Setting("Height", "1") + "</Plane>")};
    std::unique_ptr<KQNearFieldNode> node;
    KQCamera camera;
};

TEST_F(NearFieldClassifyTest, HalfTheDrawDistanceStartsTheFarLevelWithAFullFade) {
    node->SetDensity(5, 1, 0, 4);
    // With a draw distance of 20 the detail level changes at 10. The fade falls from 255 to 0
    // across each half and starts again at the change: 10 gives 255 at level 1, while 9.99 gives
    // about 0.3 at level 0.
    LookFrom(10.0f);
    KQNearFieldDensity cell = node->GetDensityWord(5, 1);
    EXPECT_TRUE(cell.IsVisible());
    EXPECT_FALSE(cell.IsNear()) << "the near pass reaches 10 units, not including 10";
    EXPECT_EQ(cell.GetLevelOfDetail(), 1u);
    EXPECT_EQ(cell.GetFade(), 255u);

    LookFrom(9.99f);
    // cell is a copy of the word, so it has to be fetched again after a draw to see the new flags.
    cell = node->GetDensityWord(5, 1);
    EXPECT_TRUE(cell.IsNear());
    EXPECT_EQ(cell.GetLevelOfDetail(), 0u);
    EXPECT_LE(cell.GetFade(), 2u);

    LookFrom(20.0f);
    EXPECT_FALSE(node->GetDensityWord(5, 1).IsVisible()) << "the draw distance itself is beyond reach";
    EXPECT_EQ(node->GetDensityWord(5, 1).GetDensity(0), 4u) << "classifying keeps the densities";
}

TEST_F(NearFieldClassifyTest, CellsWithoutGrassOrOutsideTheViewAreNeverMarked) {
    node->SetDensity(5, 1, 0, 4);
    node->SetDensity(6, 1, 0, 4);
    // From x = 8.5 looking down -x, cells 6, 5 and 4 are all ahead and in reach; the missing grass
    // alone keeps cell 4 unmarked.
    LookFrom(3.0f);
    EXPECT_FALSE(node->GetDensityWord(4, 1).IsVisible()) << "no grass";
    EXPECT_TRUE(node->GetDensityWord(5, 1).IsVisible());
    EXPECT_TRUE(node->GetDensityWord(6, 1).IsVisible());
    // Turned away, the same cells are outside the frustum.
    camera.SetView(KQVector3(8.5f, 1.5f, 0.5f), KQVector3(1.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
    camera.UpdateMatrices();
    // The cells are as close as before, so distance cannot exclude them, and the flags set by the
    // previous draw must be cleared.
    node->Draw(&camera);
    EXPECT_FALSE(node->GetDensityWord(5, 1).IsVisible());
    EXPECT_FALSE(node->GetDensityWord(6, 1).IsNear());
}

TEST_F(NearFieldClassifyTest, TheVisibleRangeIsTheDrawDistanceAroundTheCameraHeldToTheGrid) {
    const struct {
        float x, y;
        std::int32_t minX, maxX, minY, maxY;
    } cases[] = {
        {10.5f, 1.5f, 0, 30, 0, 3},   // reach 20 either way, held to the grid
        {25.0f, 2.0f, 5, 31, 0, 3},
        {-30.0f, 2.0f, 0, 0, 0, 3},   // the left edge only
        {1e30f, -1e30f, 31, 31, 0, 0},
    };
    // The bounds are inclusive cell indices, and direction plays no part: the camera looks down
    // -x, yet cells behind it are in range. From x = 25 the reach is 5 to 45, held to 31. From x =
    // -30 it is -50 to -10, and both ends are held to 0, so the range keeps one column instead of
    // becoming empty.
    for (const auto& c : cases) {
        camera.SetView(KQVector3(c.x, c.y, 1.0f), KQVector3(-1.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
        camera.UpdateMatrices();
        node->Draw(&camera);
        std::int32_t minX, maxX, minY, maxY;
        node->GetVisibleRange(minX, maxX, minY, maxY);
        EXPECT_EQ(minX, c.minX) << c.x;
        EXPECT_EQ(maxX, c.maxX) << c.x;
        EXPECT_EQ(minY, c.minY) << c.x;
        EXPECT_EQ(maxY, c.maxY) << c.x;
    }
}

TEST(NearFieldWind, PhasesAdvanceWithTheFrameAndStayBelowAFullTurn) {
    // The phases are static and carry over from other tests, so the checks compare with the value
    // found here instead of assuming zero.
    const float before = KQNearFieldNode::GetWindPhase(0);
    const float speed = gGrassWindVelocity;
    gGrassWindVelocity = 0.0f;
    KQNearFieldNode::UpdateWindPhases(1.0f);
    EXPECT_FLOAT_EQ(KQNearFieldNode::GetWindPhase(0), before) << "no wind speed, no sway";
    gGrassWindVelocity = 5.0f;  // held to 1
    // The steps add up to 25 at the held speed, so the checks inside the loop look at the bounds
    // after each step, not just at the end.
    for (int i = 0; i < 50; ++i) {
        KQNearFieldNode::UpdateWindPhases(0.5f);
        EXPECT_GE(KQNearFieldNode::GetWindPhase(0), 0.0f);
        EXPECT_LT(KQNearFieldNode::GetWindPhase(0), 6.2831802f);
        EXPECT_LT(KQNearFieldNode::GetWindPhase(1), 6.2831802f);
    }
    EXPECT_NE(KQNearFieldNode::GetWindPhase(0), before);
    // The wind speed is a global that other tests read, so the value found at the start is put
    // back.
    gGrassWindVelocity = speed;
}

}  // namespace
