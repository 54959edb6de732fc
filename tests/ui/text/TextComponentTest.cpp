// The text component on the fixed-width test font: wrapping by its rule (a space costs 9, a
// gap 1), placement by alignment and margins, the prefix, the shadow, the viewport's factor
// and scrolling with its arrows.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "ui/UITestFont.h"
#include "support/AssertRecorder.h"
#include "ui/text/KQTextComponent.h"

namespace {

using tavrin::test::QueuedGlyph;

class TextComponent : public tavrin::test::UIFontTest {
protected:
    // A text of the test font, width x height at (10, 20).
    KQTextComponent& Make(std::int16_t width, std::int16_t height = 100) {
        text.SetRelativePosition(10, 20);
        text.UpdatePosition();
        text.SetSize(width, height);
        text.SetFont(0);
        return text;
    }
    std::vector<std::uint16_t> Starts(const char16_t* value) {
        text.SetText(KQUnicodeString(value));
        const KQArray16<std::uint16_t>& starts = text.GetLineStarts();
        return std::vector<std::uint16_t>(starts.begin(), starts.end());
    }
    KQTextComponent text;
};

TEST_F(TextComponent, WrapsByTheRule) {
    using List = std::vector<std::uint16_t>;
    const struct {
        const char16_t* text;
        std::int16_t width;
        List starts;
    } cases[] = {
        {u"a", 100, {0, 1}},                // one character is not wrapped
        {u"", 100, {0}},                    // an empty text has its one start
        {u"aaa bbb", 59, {0, 7}},           // 24 + 1, then 9 + 24 + 1: exactly the line
        {u"aaa bbb", 58, {0, 4, 7}},
        {u"aaa  bbb", 67, {0, 5, 8}},       // the second space costs another 9
        {u"aaa  bbb", 68, {0, 8}},
        {u"aaa\nbbb", 59, {0, 7}},          // a line feed is a delimiter, no line break
        {u"aaa\nbbb", 58, {0, 4, 7}},
        {u"aaaaaaaaaa", 30, {0, 3, 6, 9, 10}},  // a word wider than the line is cut: 3 x 9 < 30
        {u"ab", 5, {0, 1, 2}},              // a character wider than the line is a piece alone
        {u"abc", 0, {0, 1, 2, 3}},          // so is every character of a line of no width
        {u"aaa bbb", -4, {0, 1, 2, 4, 5, 6, 7}},  // lines begin at characters of words
    };
    for (const auto& c : cases) {
        Make(c.width);
        EXPECT_EQ(Starts(c.text), c.starts) << "width " << c.width;
    }
}

TEST_F(TextComponent, PlacesByAlignmentAndMargins) {
    Make(100, 40);
    text.SetText(KQUnicodeString(u"ab"));  // 16 wide, one line: the font's height 12
    const struct {
        std::uint32_t flags;
        std::int16_t x, y;
    } cases[] = {
        {1 | 4, 10 + 5, 20 + 3},
        {2 | 8, 10 + 100 - 16 - 5, 20 + 40 - 12 - 3},  // right and bottom: the margins negated
        {3 | 12, 10 + (100 - 16) / 2 + 5, 20 + (40 - 12) / 2 + 3},
    };
    text.SetMargins(5, 3);
    for (const auto& c : cases) {
        text.SetFlags(c.flags);
        text.UpdateRenderNode();
        EXPECT_EQ(text.GetDrawX(), c.x) << c.flags;
        EXPECT_EQ(text.GetDrawY(), c.y) << c.flags;
        fonts->Reset();
    }
    text.SetFlags(1 | 4);
    text.SetChildOffset(7, 0);  // a container's slide moves the text
    text.UpdateRenderNode();
    EXPECT_EQ(text.GetDrawX(), 10 + 7 + 5);
}

TEST_F(TextComponent, ThePrefixShadowAndHighlight) {
    Make(200);
    text.SetFlags(1 | 4);
    text.SetText(KQUnicodeString(u"abcdef"));
    text.SetHighlightColor(KQColor(1.0f, 0.0f, 0.0f, 1.0f));
    text.SetPrefixLength(3);

    // Bit 20 clear: the first three characters are never drawn.
    text.UpdateRenderNode();
    std::vector<QueuedGlyph> glyphs = Queued();
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_FLOAT_EQ(glyphs[0].x, 10.0f);
    EXPECT_EQ(glyphs[0].argb, 0xFFFFFFFFu);
    fonts->Reset();

    // Bit 20 set: the prefix in the highlight colour, the rest after it and a gap.
    text.SetStateBits(kState_PrefixHighlight, true);
    text.UpdateRenderNode();
    glyphs = Queued();
    ASSERT_EQ(glyphs.size(), 6u);
    EXPECT_EQ(glyphs[0].argb, 0xFFFF0000u);
    EXPECT_EQ(glyphs[3].argb, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(glyphs[3].x, 10.0f + 24.0f + 1.0f);
    fonts->Reset();

    // A shadow of 2: everything first in black 2 pixels down and right.
    text.SetStateBits(kState_PrefixHighlight, false);
    text.SetFlags(1 | 4 | 2 << 4);
    text.UpdateRenderNode();
    glyphs = Queued();
    ASSERT_EQ(glyphs.size(), 6u);
    EXPECT_EQ(glyphs[0].argb, 0xFF000000u);
    EXPECT_FLOAT_EQ(glyphs[0].x, 12.0f);
    EXPECT_FLOAT_EQ(glyphs[0].y, 22.0f);
    EXPECT_FLOAT_EQ(glyphs[3].x, 10.0f);
    fonts->Reset();

    // Highlighted without bit 20: the text takes the highlight colour, and keeps it.
    text.SetFlags(1 | 4);
    text.SetStateBits(kState_Highlighted, true);
    text.UpdateRenderNode();
    EXPECT_EQ(Queued()[0].argb, 0xFFFF0000u);
    EXPECT_EQ(text.GetTextColor().ToARGB(), 0xFFFF0000u);
}

TEST_F(TextComponent, AViewportHalfAsWideDoublesX) {
    Make(200);
    text.SetFlags(1 | 4);
    text.SetText(KQUnicodeString(u"ab"));
    KQComponent::SetUIViewport(320, 480);
    text.UpdateRenderNode();
    EXPECT_FLOAT_EQ(Queued()[0].x, 20.0f);
    EXPECT_FLOAT_EQ(Queued()[0].y, 20.0f);
    fonts->Reset();
    // A viewport wider than the logical screen keeps the factor 1.
    KQComponent::SetUIViewport(1280, 960);
    text.UpdateRenderNode();
    EXPECT_FLOAT_EQ(Queued()[0].x, 10.0f);
}

TEST_F(TextComponent, ScrollsWithinItsLinesAndShowsTheArrows) {
    Make(20, 30);  // lines of one word; 3 lines of 10 fit
    text.SetFlags(1 | 4 | kFlags_ScrollingText);
    text.SetText(KQUnicodeString(u"aa bb cc dd ee ff"));  // 6 lines, 7 starts
    ASSERT_EQ(text.GetLineStarts().Size(), 7);
    KQComponent up, down;
    text.UpdateScrollArrows(&up, &down);
    EXPECT_FALSE(up.IsVisible());
    EXPECT_TRUE(down.IsVisible());
    for (int i = 0; i < 10; ++i) text.ScrollDown(&up, &down);
    EXPECT_EQ(text.GetFirstVisibleLine(), 7 - 3) << "N - V";
    EXPECT_TRUE(up.IsVisible());
    EXPECT_FALSE(down.IsVisible());
    text.UpdateRenderNode();
    std::vector<QueuedGlyph> glyphs = Queued();
    ASSERT_EQ(glyphs.size(), 4u) << "lines 4 and 5 (\"ee \" and \"ff\"; a space queues no glyph)";
    fonts->Reset();
    // Without the scrolling flag the lines are drawn from the first.
    text.SetFlags(1 | 4);
    text.UpdateRenderNode();
    EXPECT_EQ(Queued().size(), 6u) << "\"aa \", \"bb \", \"cc \"";
    fonts->Reset();
    for (int i = 0; i < 10; ++i) text.ScrollUp(&up, &down);
    EXPECT_EQ(text.GetFirstVisibleLine(), 0);
    EXPECT_FALSE(up.IsVisible());
}

TEST_F(TextComponent, AFontWithoutLineHeightDrawsOneLineAndScrollsSafely) {
    Make(20, 30);
    text.SetText(KQUnicodeString(u"aa bb cc dd"));
    const_cast<KQFontDefinition*>(text.GetFont()->GetDefinition())->lineHeight = 0;
    text.SetFont(0);
    EXPECT_EQ(text.GetLineHeight(), 0);
    text.SetFlags(1 | 4 | kFlags_ScrollingText);
    KQComponent up, down;
    text.ScrollDown(&up, &down);
    text.UpdateRenderNode();
    EXPECT_EQ(Queued().size(), 8u) << "the whole text as one line, spaces not drawn";
}

TEST_F(TextComponent, ReadsItsRecordFromEitherSource) {
    Make(200);
    text.SetName("T");
    text.SetText(KQUnicodeString(u"hello"));
    text.SetMargins(2, 3);
    std::stringstream bytes;
    text.Save(bytes);
    KQTextComponent copy;
    ASSERT_TRUE(copy.Load(bytes));
    EXPECT_TRUE(copy.GetText() == u"hello");
    EXPECT_EQ(copy.GetLineStarts().Size(), 2);
    EXPECT_EQ(copy.GetFont(), text.GetFont());
    std::stringstream again;
    copy.Save(again);
    EXPECT_EQ(again.str(), [&] { std::stringstream s; text.Save(s); return s.str(); }());

    // A short record fails without reading past its end.
    tavrin::test::AssertRecorder asserts;
    tavrin::test::FatalErrorRecorder fatal;
    std::string cut = again.str();
    cut.resize(cut.size() - 5);
    std::istringstream shortIn(cut);
    KQTextComponent broken;
    EXPECT_FALSE(broken.Load(shortIn));
}

}  // namespace
