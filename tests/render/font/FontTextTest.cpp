// Text measurement, truncation and queueing of the font manager on the test font (no
// renderer: the screen is taken as 640 x 480).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FontTestFile.h"
#include "render/RecordingRendererFixture.h"
#include "render/font/KQFontMgr.h"

namespace {

struct FontTextTest : testing::Test {
    void SetUp() override {
        fonts = KQFontMgr::Create();
        const std::vector<std::uint8_t> bytes = tavrin::test::MakeFontBytes();
        ASSERT_TRUE(fonts->LoadFromBytes(bytes.data(), bytes.size(), "test.res"));
        prop = fonts->GetFont(0);
        mono = fonts->GetFont(1);
    }
    void TearDown() override { KQFontMgr::Destroy(); }
    KQScreenSpaceModel& Page0() { return *fonts->GetPage(0); }

    KQFontMgr* fonts = nullptr;
    const KQFont* prop = nullptr;
    const KQFont* mono = nullptr;
    const KQColor white{1.0f, 1.0f, 1.0f, 1.0f};
};

TEST_F(FontTextTest, Measures) {
    struct Case {
        const char16_t* text;
        bool fixed;
        std::int32_t width;
    };
    const Case cases[] = {
        {u"", false, 0},
        {u"a", false, 6},
        {u"ab", false, 13},        // the spacing between them
        {u"a b", false, 6 + 4 + 6 + 2},
        {u"iii", false, 3 * 3 + 2},
        {u"\u00ff", false, 6},     // past the table: the fallback glyph
        {u"\u0001", false, 6},     // before the first character: the fallback glyph
        {u"abc d", true, 5 * 8},   // fixed pitch: cells, spaces too
        {u"", true, 0},
    };
    for (const Case& c : cases) {
        const KQFont& font = c.fixed ? *mono : *prop;
        EXPECT_EQ(font.GetStringWidth(c.text), c.width) << c.width;
    }
    EXPECT_EQ(prop->GetStringWidth(nullptr), 0);
    EXPECT_EQ(prop->GetHeight(), 10);
    EXPECT_EQ(mono->GetHeight(), 12);
    KQFont scaled = *prop;
    scaled.scaleX = 1.5f;
    scaled.scaleY = 2.0f;
    EXPECT_EQ(scaled.GetGlyphWidth(u'i'), 4) << "3 x 1.5 truncated";
    EXPECT_EQ(scaled.GetHeight(), 20);
    scaled.scaleX = 1e30f;
    EXPECT_EQ(scaled.GetGlyphWidth(u'a'), INT32_MAX) << "a scale from a file never overflows";
    float uv[4];
    prop->GetGlyphUV(u'1', uv);  // glyph 17: cell (1, 1)
    EXPECT_FLOAT_EQ(uv[0], 8.0f / 128.0f);
    EXPECT_FLOAT_EQ(uv[1], 8.0f / 64.0f);
    EXPECT_FLOAT_EQ(uv[2], 14.0f / 128.0f);
    EXPECT_FLOAT_EQ(uv[3], 16.0f / 64.0f);
}

TEST_F(FontTextTest, AShortGlyphTableFallsBackToItsFirstGlyph) {
    KQFontDefinition shortTable = tavrin::test::MakeFontDefinition("short", "", 2);  // 32 glyphs
    shortTable.glyphs[0].advance = 9;
    KQFont font = *prop;
    font.SetDefinition(&shortTable);
    EXPECT_EQ(font.GetGlyphWidth(u'z'), 9);
    shortTable.glyphs.clear();
    EXPECT_EQ(font.GetGlyphWidth(u'a'), 0);
}

TEST_F(FontTextTest, Truncation) {
    struct Case {
        const char16_t* text;
        std::int32_t maxWidth;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"abcdefghijkl", 0, u"abcdefgh..."},
        {u"abcdefghij", 0, u"abcdefghij"},
        {u"abcdefghij", 100, u"abcdefghij"},      // fits: 66
        {u"abcdefghij", 50, u"abcde..."},         // "abcdef..." is 62, "abcde..." 55 > 50: no length fits
        {u"abcdefghij", 62, u"abcdef..."},
        {u"abcdefghij", 65, u"abcdef..."},        // the text is 66, "abcdefg..." 69
        {u"abcde", 10, u"abcde"},                 // cannot get shorter
    };
    for (const Case& c : cases) {
        KQUnicodeString text(c.text);
        KQTruncateStringToWidth(text, c.maxWidth, 0);
        EXPECT_TRUE(text == c.expected) << c.maxWidth << " gave " << std::string(text.CStr(), text.CStr() + text.Length()).size() << " characters";
    }
}

TEST_F(FontTextTest, QueueingPlacesGlyphQuadsInScreenSpace) {
    fonts->DrawString(u"", 0.1f, 0.1f, white, *prop);
    fonts->DrawString(u"abc", 1.05f, 0.1f, white, *prop);
    fonts->DrawString(u"abc", 0.1f, 1.05f, white, *prop);
    EXPECT_EQ(fonts->GetQueuedGlyphs(0), 0u);

    // A string starting left of the screen that reaches into it is queued from its first glyph.
    fonts->DrawString(u"abcdefghijklmnopqrstuvwxyz", -0.2f, 0.5f, white, *prop);
    EXPECT_EQ(fonts->GetQueuedGlyphs(0), 26u);
    fonts->Reset();
    EXPECT_EQ(fonts->GetQueuedGlyphs(0), 0u);
    EXPECT_EQ(Page0().GetActiveFaceCount(), 0u);

    // A letter, a space, a letter: two glyphs; the second after the space's advance.
    const KQColor red(1.0f, 0.0f, 0.0f, 1.0f);
    fonts->DrawText(u"a b", 64, 48, red, *prop);
    ASSERT_EQ(fonts->GetQueuedGlyphs(0), 2u);
    const float left = 0.1f - 0.53125f / 640.0f, top = 0.1f - 0.53125f / 480.0f;
    EXPECT_FLOAT_EQ(Page0().GetVertexPosition(0).x, left);
    EXPECT_FLOAT_EQ(Page0().GetVertexPosition(0).y, top);
    EXPECT_FLOAT_EQ(Page0().GetVertexPosition(3).x, left + 6.0f / 640.0f);
    EXPECT_FLOAT_EQ(Page0().GetVertexPosition(3).y, top + 10.0f / 480.0f);
    EXPECT_FLOAT_EQ(Page0().GetVertexPosition(3).z, 1.0f);
    EXPECT_FLOAT_EQ(Page0().GetVertexPosition(4).x, left + (6.0f + 1.0f + 4.0f + 1.0f) / 640.0f);
    EXPECT_EQ(Page0().GetVertexPackedColor(4), 0xFFFF0000u);
    EXPECT_EQ(Page0().GetActiveFaceCount(), 4u);

    // Fixed advance moves every character by the definition's advance (7).
    fonts->Reset();
    fonts->DrawString(u"ii", 0.0f, 0.0f, white, *prop, nullptr, nullptr, 0, true);
    EXPECT_FLOAT_EQ(Page0().GetVertexPosition(4).x - Page0().GetVertexPosition(0).x, 7.0f / 640.0f);

    // The clip width ends the string where a glyph would reach it; a pixel size given by
    // the caller replaces the screen's.
    fonts->Reset();
    fonts->DrawText(u"abcdef", 0, 0, white, *prop, nullptr, nullptr, 20);
    EXPECT_EQ(fonts->GetQueuedGlyphs(0), 2u) << "the third glyph would end at 20";
    fonts->Reset();
    const std::int32_t width = 320;
    fonts->DrawString(u"a", 0.0f, 0.0f, white, *prop, &width);
    EXPECT_NEAR(Page0().GetVertexPosition(1).x - Page0().GetVertexPosition(0).x, 6.0f / 320.0f, 1e-6f);
}

TEST_F(FontTextTest, AFullPageDropsTheRestUntilReset) {
    // Strings end at the right edge (1.1): fill the page with pieces that fit.
    std::u16string piece(85, u'i');  // 85 x 4 = 340 texels
    for (int i = 0; i < 6; ++i) fonts->DrawString(piece.c_str(), 0.0f, 0.5f, white, *prop);
    ASSERT_EQ(fonts->GetQueuedGlyphs(0), 510u);
    fonts->DrawString(u"abcde", 0.0f, 0.5f, white, *prop);
    EXPECT_EQ(fonts->GetQueuedGlyphs(0), 512u);
    fonts->DrawString(u"abcde", 0.0f, 0.5f, white, *prop);
    EXPECT_EQ(fonts->GetQueuedGlyphs(0), 512u);
    fonts->Flush();
    EXPECT_EQ(fonts->GetQueuedGlyphs(0), 0u);
}

TEST_F(FontTextTest, TheManagerScaleMovesQueuedGlyphsAtDraw) {
    fonts->DrawString(u"a", 0.25f, 0.25f, white, *prop);
    const float x = Page0().GetVertexPosition(0).x;
    fonts->SetScale(2.0f, 1.0f, 0.5f, 0.5f);
    fonts->Draw();
    EXPECT_FLOAT_EQ(Page0().GetVertexPosition(0).x, 0.5f + (x - 0.5f) * 2.0f);
}

}  // namespace

namespace {

using StatisticsTextTest = tavrin::test::RecordingRendererTest;

// With statistics shown, Present queues the statistics lines with font 0 and flushes them:
// the page is drawn and its queue is empty afterwards. Without fonts nothing is drawn.
TEST_F(StatisticsTextTest, PresentDrawsTheStatisticsWithFontZero) {
    ASSERT_TRUE(Start());
    renderer->SetShowStatistics(true);
    renderer->BeginFrame(true, true, 0);
    renderer->Present();
    auto draws = [this] {
        std::size_t n = 0;
        for (const plat::GfxCall& call : device->GetCalls()) n += call.op == plat::GfxOp::DrawPrimitiveUP;
        return n;
    };
    EXPECT_EQ(draws(), 0u);

    KQFontMgr* fonts = KQFontMgr::Create();
    const std::vector<std::uint8_t> bytes = tavrin::test::MakeFontBytes();
    ASSERT_TRUE(fonts->LoadFromBytes(bytes.data(), bytes.size(), "test.res"));
    device->Forget();
    renderer->BeginFrame(true, true, 0);
    renderer->Present();
    EXPECT_EQ(draws(), 1u) << "one draw for the page, whatever the number of lines";
    EXPECT_EQ(fonts->GetQueuedGlyphs(0), 0u);
    EXPECT_EQ(fonts->GetPage(0)->GetActiveFaceCount(), 0u);
    KQFontMgr::Destroy();
}

}  // namespace
