// The chat box: lines leave one per duration, a seventh pushes the oldest out, long text wraps
// at the last space that fits, and the filter takes only channel 0 after a reset.
#include <gtest/gtest.h>

#include <string>

#include "presentation/hud/ChatDisplay.h"
#include "state/IVokStateMgr.h"
#include "ui/UITestFont.h"

namespace {

using tavrin::test::UIFontTest;

KQUnicodeString Text(const std::u16string& text) { return KQUnicodeString(text.c_str()); }
std::u16string Str(const KQUnicodeString& text) { return std::u16string(text.CStr()); }

class ChatDisplayTest : public UIFontTest {
protected:
    // The time is handed in by the test, so no real clock takes part. Channel 0 is the default
    // because the filter accepts it after a reset.
    void Add(const std::u16string& text, float now, std::int32_t channel = 0) {
        chat.AppendMessage(Text(text), channel, KQColor(1.0f, 0.0f, 0.0f, 1.0f), now);
    }
    // Measured with the fixture's font 0, so the tests express the wrap limits in pixels and not
    // in characters.
    std::int32_t Width(const std::u16string& text) const { return fonts->GetFont(0)->GetStringWidth(text.c_str()); }

    ChatDisplay chat;
};

// The timer starts when a line enters the empty box and starts anew at each removal, from the time
// given to Expire. With a duration of 6.2, lines added at 1.0 lose the first after 7.2. That
// removal happens at 7.21, so the next is due after 13.41 and the last, counted from 13.42, after
// 19.62.
TEST_F(ChatDisplayTest, LinesLeaveOnePerDurationFromTheFirstOfAnEmptyBox) {
    EXPECT_FALSE(chat.IsVisible());
    Add(u"one", 1.0f);
    Add(u"two", 1.0f);
    Add(u"three", 1.0f);
    EXPECT_TRUE(chat.IsVisible());
    ASSERT_EQ(chat.GetLineCount(), 3u);
    const struct {
        float now;
        std::uint32_t left;
    } steps[] = {{7.2f, 3}, {7.21f, 2}, {13.4f, 2}, {13.42f, 1}, {19.6f, 1}, {19.65f, 0}};
    for (const auto& step : steps) {
        chat.Expire(step.now);
        EXPECT_EQ(chat.GetLineCount(), step.left) << "at " << step.now;
    }
    EXPECT_FALSE(chat.IsVisible()) << "the last removal hides the box";
}

TEST_F(ChatDisplayTest, ASeventhLinePushesTheOldestOutAndRestartsTheTimer) {
    // Six lines, "a" to "f", fill the box at time 0.
    for (int i = 0; i < 6; ++i) Add(std::u16string(1, static_cast<char16_t>(u'a' + i)), 0.0f);
    Add(u"g", 5.0f);
    ASSERT_EQ(chat.GetLineCount(), 6u);
    EXPECT_EQ(Str(chat.GetLine(0)), u"b");
    EXPECT_EQ(Str(chat.GetLine(5)), u"g");
    // 6.3 is more than 6.2 after the first line, but the push at 5.0 restarted the timer, so the
    // next removal is due after 11.2.
    chat.Expire(6.3f);
    EXPECT_EQ(chat.GetLineCount(), 6u) << "the push counts as a removal";
    chat.Expire(11.3f);
    EXPECT_EQ(chat.GetLineCount(), 5u);
}

TEST_F(ChatDisplayTest, LongTextBreaksAtTheLastSpaceThatFitsAndOneLongWordStaysWhole) {
    // 8-pixel glyphs: 55 characters pass 450 - 50; words of four letters and a space.
    std::u16string text;
    while (Width(text) < 500) text += u"abcd ";
    // Without the space at the end, the text's last break lies before its last word. At 8 pixels a
    // glyph, thirteen words make 520 pixels and 512 are left.
    text.pop_back();
    Add(text, 0.0f);
    ASSERT_EQ(chat.GetLineCount(), 2u);
    const std::u16string first = Str(chat.GetLine(0));
    const std::u16string second = Str(chat.GetLine(1));
    // The break drops nothing: the space goes to the second line instead of being lost.
    EXPECT_EQ(first + second, text);
    EXPECT_EQ(second.front(), u' ') << "the second part starts with the space";
    // The whole width less the second part's is the width of the first. With the left margin of 50
    // it has to stay under 450: 49 characters make 392 + 50 = 442.
    EXPECT_LT(Width(text) + 50 - Width(second), 450);
    // One character further along would not fit: the break is the last space that does.
    const std::size_t next = text.find(u' ', first.size() + 1);
    ASSERT_NE(next, std::u16string::npos);
    // Breaking at the next space would leave 54 characters on the first line, 432 + 50 = 482.
    EXPECT_GE(Width(text) + 50 - Width(text.substr(next)), 450);

    chat.Reset();
    // 60 glyphs are 480 pixels, too wide for a line, but there is no space to break at.
    const std::u16string word(60, u'w');
    ASSERT_GT(Width(word), 400);
    Add(word, 0.0f);
    ASSERT_EQ(chat.GetLineCount(), 1u);
    EXPECT_EQ(Str(chat.GetLine(0)), word);
}

TEST_F(ChatDisplayTest, AfterAResetOnlyChannelZeroIsTaken) {
    // Mode 2 compares the channel with the value 3, so channel 1 passes. The reset below drops
    // this filter along with the lines, and the same channel is then refused.
    chat.SetFilter(2, 3);
    Add(u"one", 0.0f, 1);
    EXPECT_EQ(chat.GetLineCount(), 1u) << "mode 2 takes channels up to its value";
    chat.Reset();
    EXPECT_EQ(chat.GetLineCount(), 0u);
    Add(u"ignored", 0.0f, 1);
    EXPECT_EQ(chat.GetLineCount(), 0u);
    EXPECT_FALSE(chat.IsVisible());
    Add(u"taken", 0.0f, 0);
    EXPECT_EQ(chat.GetLineCount(), 1u);
    chat.SetFilter(0, 0);
    Add(u"none", 0.0f, 0);
    // The one line counted here is the one taken before the filter changed.
    EXPECT_EQ(chat.GetLineCount(), 1u) << "mode 0 takes nothing";
}

// Spacing depends on the number of active players in the state manager, so the test supplies its
// own and switches player 1 on for the second pass.
TEST_F(ChatDisplayTest, TwoLocalPlayersDoubleTheLineSpacing) {
    VokStateStandIn state;
    IVokStateMgr* previous = IVokStateMgr::Set(&state);
    state.PlayerAt(0).mActive = true;
    Add(u"a", 0.0f);
    Add(u"b", 0.0f);
    for (const float spacing : {18.0f, 36.0f}) {
        // The expected spacing doubles as the switch: 18 leaves player 1 inactive, 36 makes him
        // active.
        state.PlayerAt(1).mActive = spacing > 20.0f;
        // Glyphs of the previous pass are dropped, so the two found below, one per single-letter
        // line, belong to this draw.
        fonts->Reset();
        chat.Draw(nullptr);
        const auto glyphs = Queued();
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_NEAR(glyphs[0].x, 50.0f, 1.0f);
        EXPECT_NEAR(glyphs[0].y, 40.0f, 1.0f);
        EXPECT_NEAR(glyphs[1].y - glyphs[0].y, spacing, 0.5f);
    }
    IVokStateMgr::Set(previous);
}

}  // namespace
