// The font resource reader: what it keeps of a good file, and that it refuses a file cut
// short anywhere or one whose counts or sizes cannot hold; the manager's checks on what it
// binds (fonts to definitions, overrides to definitions).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FontTestFile.h"
#include "render/font/KQFontMgr.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::MakeFontBytes;
using tavrin::test::MakeFontDefinition;
using tavrin::test::MakeFontFile;

// Gives each test a newly created manager and destroys it afterwards, so fonts loaded by one test
// cannot reach the next. The fixture only borrows the pointer: Create() and Destroy() control its
// lifetime, and nothing obtained from the manager may be used after TearDown().
struct FontMgrTest : testing::Test {
    void SetUp() override { fonts = KQFontMgr::Create(); }
    void TearDown() override { KQFontMgr::Destroy(); }
    bool Load(const std::vector<std::uint8_t>& bytes) { return fonts->LoadFromBytes(bytes.data(), bytes.size(), "test.res"); }
    KQFontMgr* fonts = nullptr;
};

TEST(FontFileTest, ReadsBackWhatWasWritten) {
    const std::vector<std::uint8_t> bytes = MakeFontBytes();
    KQFontFile read;
    ASSERT_TRUE(KQReadFontFile(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read.versionText, "test");
    EXPECT_EQ(read.mainTexture, u"page.kqb");
    ASSERT_EQ(read.definitions.size(), 2u);
    const KQFontDefinition& d = read.definitions[1];
    EXPECT_EQ(d.name, "mono");
    EXPECT_EQ(d.textureName, "mono.kqb");
    EXPECT_EQ(d.GetGlyphCount(), 112u);
    EXPECT_EQ(d.GetFirstChar(), 32u);
    EXPECT_EQ(d.glyphs['i' - 32].advance, 3u);
    EXPECT_EQ(d.glyphs[17].x0, 8u);
    ASSERT_EQ(read.fonts.size(), 2u);
    EXPECT_TRUE(read.fonts[1].fixedPitch);
    EXPECT_EQ(read.fonts[0].spacing, 1);
    // Writing the parsed file back must give the same bytes, which also covers the fields that
    // have no expectation of their own above.
    EXPECT_EQ(KQWriteFontFile(read), bytes);
}

TEST(FontFileTest, EveryShortenedFileIsRefused) {
    const std::vector<std::uint8_t> bytes = MakeFontBytes();
    // Tries every length from 0 to one byte short of the whole, so each field of the format is cut
    // at each of its bytes once.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        KQFontFile read;
        // A marker in the output object: the reader may fill its result only once the whole file
        // has been accepted, so a refused file has to leave this text alone.
        read.versionText = "kept";
        EXPECT_FALSE(KQReadFontFile(bytes.data(), size, read)) << size;
        EXPECT_EQ(read.versionText, "kept") << "nothing partial is kept";
    }
}

TEST(FontFileTest, CountsAndSizesPastTheirBoundsAreRefused) {
    struct Case {
        const char* what;
        void (*spoil)(KQFontFile&);
    };
    // Each row damages one field of an otherwise good file, so a refusal can only come from that
    // field. The lambdas capture nothing, which is what lets them convert to the plain function
    // pointer in Case.
    const Case cases[] = {
        {"zero texture width", [](KQFontFile& f) { f.definitions[0].textureWidth = 0.0f; }},
        {"negative texture height", [](KQFontFile& f) { f.definitions[0].textureHeight = -64.0f; }},
        {"glyph table past the file", [](KQFontFile& f) { f.definitions[1].rows = 4000; f.definitions[1].glyphs.clear(); }},
    };
    for (const Case& c : cases) {
        KQFontFile file = MakeFontFile();
        c.spoil(file);
        std::vector<std::uint8_t> bytes = KQWriteFontFile(file);
        // Only the glyph table case has 4000 rows. Cutting 1000 bytes off leaves the large count
        // in place while the data it promises runs out.
        if (file.definitions[1].rows == 4000) bytes.resize(bytes.size() - 1000);
        KQFontFile read;
        EXPECT_FALSE(KQReadFontFile(bytes.data(), bytes.size(), read)) << c.what;
    }
    // A string length past the bytes there: the version text claims 2^31 characters.
    std::vector<std::uint8_t> bytes = MakeFontBytes();
    // The length is a little-endian 32-bit number at the very start, so byte 3 is its highest.
    // Setting it to 0x80 also sets the sign bit, so a reader that took the length as signed would
    // see a negative number and could pass a simple upper limit.
    bytes[3] = 0x80;
    KQFontFile read;
    EXPECT_FALSE(KQReadFontFile(bytes.data(), bytes.size(), read));
    // A table of 65536 glyphs or more does not fit the glyph count.
    KQFontDefinition big = MakeFontDefinition("big", "", 0);
    // 256 * 256 = 65536 is one more than 16 bits can hold. Cut down to 16 bits the count would be
    // 0 and look harmless, so the product has to be checked before it is narrowed.
    big.columns = 256;
    big.rows = 256;
    std::vector<std::uint8_t> one;
    KQWriteFontDefinition(big, one);
    KQFontDefinition out;
    EXPECT_FALSE(KQReadFontDefinitionFile(one.data(), one.size(), out));
}

TEST_F(FontMgrTest, FontsBindToTheirDefinitionAndItsPage) {
    ASSERT_TRUE(Load(MakeFontBytes()));
    EXPECT_EQ(fonts->GetMainTexture(), "page.dds");
    // A definition gets a page of its own only when it names a texture; 'prop' therefore shares
    // page 0, and 'mono' is on page 1.
    ASSERT_EQ(fonts->GetPageCount(), 2u) << "the main page and the page of 'mono'";
    ASSERT_EQ(fonts->GetFontCount(), 2u);
    EXPECT_EQ(fonts->GetFont(0)->GetDefinition(), fonts->FindDefinition("prop"));
    EXPECT_EQ(fonts->GetFont(0)->GetPageIndex(), 0u);
    EXPECT_EQ(fonts->GetFont(1)->GetPageIndex(), 1u);
    // Four vertices per glyph, which gives a page room for 512 glyphs.
    EXPECT_EQ(fonts->GetPage(1)->GetNumberOfVertices(), 512u * 4);
    // Index 2 is the first one past the two fonts; it gives null, so callers can probe an index
    // without comparing it to the count.
    EXPECT_EQ(fonts->GetFont(2), nullptr);
}

TEST_F(FontMgrTest, AFontWithoutItsDefinitionIsLoggedAndDrawsNothing) {
    KQFontFile file = MakeFontFile();
    // Fonts find their definition by name, so renaming the font alone breaks the link while the
    // file itself stays well formed.
    file.fonts[0].name = "lost";
    tavrin::test::ChannelCapture log(0);
    // Records failed assertions so that the test can carry on past them; it has to be in place
    // before the calls that trigger one.
    tavrin::test::AssertRecorder asserts;
    // A font without a definition is not a broken file: loading succeeds and the font stays in the
    // list at its index, unbound.
    ASSERT_TRUE(Load(KQWriteFontFile(file)));
    EXPECT_NE(log.Text().find("font lost has no definition"), std::string::npos) << log.Text();
    const KQFont& lost = *fonts->GetFont(0);
    EXPECT_EQ(lost.GetDefinition(), nullptr);
    fonts->DrawString(u"abc", 0.1f, 0.1f, KQColor(1.0f, 1.0f, 1.0f, 1.0f), lost);
    for (std::uint32_t page = 0; page < fonts->GetPageCount(); ++page) EXPECT_EQ(fonts->GetQueuedGlyphs(page), 0u);
    // Three characters have two gaps between them, and this font's spacing is 1, so the width is 2
    // * 1 = 2.
    EXPECT_EQ(lost.GetStringWidth(u"abc"), 2) << "only the spacing: no glyph widths without a definition";
    EXPECT_TRUE(asserts.Fired("mFontDefinition != 0"));
}

TEST_F(FontMgrTest, ABrokenFileLoadsNothingAndKeepsWhatWasLoaded) {
    ASSERT_TRUE(Load(MakeFontBytes()));
    std::vector<std::uint8_t> broken = MakeFontBytes();
    broken.resize(broken.size() / 2);
    tavrin::test::ChannelCapture log(0);
    // The good file loaded first must outlive this failure, so the manager may not drop its fonts
    // until the new data has been read completely.
    EXPECT_FALSE(Load(broken));
    EXPECT_NE(log.Text().find("is broken"), std::string::npos);
    EXPECT_EQ(fonts->GetFontCount(), 2u);
}

TEST_F(FontMgrTest, ManyTexturedDefinitionsGrowThePagesEachWithItsOwnArrays) {
    KQFontFile file = MakeFontFile();
    for (int i = 0; i < 8; ++i) {
        const std::string name = "extra" + std::to_string(i);
        file.definitions.push_back(MakeFontDefinition(name.c_str(), (name + ".kqb").c_str()));
        // The element is copied from the same vector it is added to, which push_back allows even
        // when the vector has to grow. Only the name is changed afterwards, so the font binds to
        // the new definition.
        file.fonts.push_back(file.fonts[0]);
        file.fonts.back().name = name;
    }
    ASSERT_TRUE(Load(KQWriteFontFile(file)));
    // The main page, the page of 'mono' and one for each of the 8 added definitions: 1 + 1 + 8 =
    // 10.
    ASSERT_EQ(fonts->GetPageCount(), 10u);
    const KQFont& last = *fonts->GetFont(fonts->GetFontCount() - 1);
    EXPECT_EQ(last.GetPageIndex(), 9u);
    // Drawn in red on the last page only, so a vertex array shared between pages would show up as
    // red on another page in the checks below.
    fonts->DrawString(u"ab", 0.1f, 0.1f, KQColor(1.0f, 0.0f, 0.0f, 1.0f), last);
    EXPECT_EQ(fonts->GetQueuedGlyphs(9), 2u);
    EXPECT_EQ(fonts->GetQueuedGlyphs(0), 0u);
    EXPECT_EQ(fonts->GetPage(0)->GetVertexColor(0), KQColor(1.0f, 1.0f, 1.0f, 1.0f)) << "pages share no vertices";
    EXPECT_NE(fonts->GetPage(9)->GetVertexColor(0), fonts->GetPage(8)->GetVertexColor(0));
}

TEST_F(FontMgrTest, OverridesReplaceTheirDefinitionOnly) {
    KQFontFile file = MakeFontFile();
    // Overrides are addressed by number: number n replaces the definition called "font" followed
    // by n, so this entry is the target of override 1.
    file.definitions.push_back(MakeFontDefinition("font1", ""));
    ASSERT_TRUE(Load(KQWriteFontFile(file)));

    // Name, texture, line height, glyph count and fourth word are all chosen to differ from
    // font1's, so the checks below can tell what was replaced from what was kept.
    KQFontDefinition replacement = MakeFontDefinition("other", "other.kqb", 2);
    replacement.lineHeight = 20;
    replacement.words[3] = 7;
    std::vector<std::uint8_t> bytes;
    KQWriteFontDefinition(replacement, bytes);
    ASSERT_TRUE(fonts->ApplyOverride(1, bytes.data(), bytes.size()));
    // The lookup still works under the old name, although the override's own data says "other".
    const KQFontDefinition* font1 = fonts->FindDefinition("font1");
    ASSERT_NE(font1, nullptr);
    EXPECT_EQ(font1->lineHeight, 20u);
    EXPECT_EQ(font1->GetGlyphCount(), 32u);
    EXPECT_EQ(font1->words[3], 0xBEEF) << "the fourth word survives";
    // The texture name is built from the target's name: neither the override's "other.kqb" nor the
    // empty name font1 had before is used.
    EXPECT_EQ(font1->textureName, "font1.kqb");

    // No "font2" in the resource, and a broken override: both refused with a line.
    tavrin::test::ChannelCapture log(0);
    // The bytes are the same ones that were accepted above, so the missing target is the only
    // reason for this refusal.
    EXPECT_FALSE(fonts->ApplyOverride(2, bytes.data(), bytes.size()));
    EXPECT_NE(log.Text().find("font2.res skipped"), std::string::npos) << log.Text();
    // Twelve bytes are too few for a definition. The check below shows that a failed override
    // leaves the earlier one in force, line height 20 included.
    EXPECT_FALSE(fonts->ApplyOverride(1, bytes.data(), 12));
    EXPECT_EQ(fonts->FindDefinition("font1")->lineHeight, 20u);
}

}  // namespace
