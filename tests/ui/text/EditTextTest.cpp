// The edit field and the formatted text on the fixed-width test font: the keys a field
// takes and refuses, its password and scrolled display forms, Enter told to the parent,
// and the formatted text's codes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "support/AssertRecorder.h"
#include "ui/UITestFont.h"
#include "ui/component/KQContainer.h"
#include "ui/text/KQEditTextComponent.h"
#include "ui/text/KQHTML.h"

namespace {

// A parent that keeps the UI message sub-types its children send it.
class RecordingParent : public KQContainer {
public:
    void ProcessMessage(KQGameMessage* msg) override {
        if (msg && msg->GetMessageID() == kMsgID_UIMessage && msg->GetPayloadChecked(0, kClassID_KQInt))
            subTypes.push_back(msg->GetPayloadInt(0));
        KQContainer::ProcessMessage(msg);
    }
    std::vector<int> subTypes;
};

std::u16string Of(const KQUnicodeString& text) { return std::u16string(text.CStr(), text.Length()); }

class EditText : public tavrin::test::UIFontTest {
protected:
    void SetUp() override {
        UIFontTest::SetUp();
        edit = new KQEditTextComponent();
        parent.AddChild(edit);
        edit->SetSize(200, 12);
        edit->SetFont(0);
        edit->SetText(KQUnicodeString());
        edit->SetEditing(true);
    }
    void Type(const char16_t* keys) {
        for (const char16_t* k = keys; *k; ++k) edit->HandleKey(*k);
    }
    RecordingParent parent;
    KQEditTextComponent* edit = nullptr;
};

TEST_F(EditText, TakesAndRefusesKeysByTheFieldsForm) {
    struct Case {
        const char* what;
        const char16_t* start;
        std::vector<std::uint32_t> keys;
        bool fileName, password;
        std::int32_t maxLength;
        const char16_t* text;     // after the keys
        const char16_t* display;  // what is shown
        std::vector<int> told;    // sub-types the parent got
    };
    const Case cases[] = {
        {"letters", u"", {'a', 'b'}, false, false, -1, u"ab", u"ab", {}},
        {"backspace", u"abc", {8}, false, false, -1, u"ab", u"ab", {}},
        {"backspace on empty", u"", {8}, false, false, -1, u"", u"", {}},
        {"enter on empty", u"", {13}, false, false, -1, u"", u"", {}},
        {"enter", u"go", {13}, false, false, -1, u"go", u"go", {kUIMessage_EditEnter}},
        {"colon in a file name", u"a", {':'}, true, false, -1, u"a", u"a", {}},
        {"letter in a file name", u"a", {'a'}, true, false, -1, u"aa", u"aa", {}},
        {"every file-name mark", u"", {'"', '*', '/', ':', '<', '>', '?', '\\', '|'}, true, false, -1, u"", u"", {}},
        {"the marks outside a file name", u"", {'/', ':'}, false, false, -1, u"/:", u"/:", {}},
        {"password", u"", {'a', 'b', 'c'}, false, true, -1, u"abc", u"***", {}},
        {"fourth of four taken, fifth dropped", u"abc", {'d', 'e'}, false, false, 4, u"abcd", u"abcd", {}},
        {"spanish letters", u"", {0xF1, 0xBF, 0xD1, 0xFC}, false, false, -1, u"ñ¿Ñü", u"ñ¿Ñü", {}},
        {"control codes and others", u"", {1, 9, 10, 27, 127, 160, 0xE9 + 1, 0x20AC}, false, false, -1, u"", u"", {}},
    };
    for (const Case& c : cases) {
        parent.subTypes.clear();
        edit->SetFileNameOnly(c.fileName);
        edit->SetPassword(c.password);
        edit->SetMaxLength(c.maxLength);
        edit->SetText(KQUnicodeString(c.start));
        for (std::uint32_t key : c.keys) edit->HandleKey(key);
        EXPECT_EQ(Of(edit->GetText()), std::u16string(c.text)) << c.what;
        EXPECT_EQ(Of(edit->GetDisplayText()), std::u16string(c.display)) << c.what;
        EXPECT_EQ(edit->GetCursorIndex(), static_cast<std::int32_t>(edit->GetText().Length()) - 1) << c.what;
        EXPECT_EQ(parent.subTypes, c.told) << c.what;
    }
}

TEST_F(EditText, APasswordIsMeasuredByItsStars) {
    edit->SetPassword(true);
    edit->SetText(KQUnicodeString(u"iii"));
    const KQFont* font = edit->GetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(edit->GetCursorX(), font->GetStringWidth(u"***") + 3);
}

TEST_F(EditText, AFullFieldRefusesOrScrollsAndKeepsTheLastEight) {
    // 100 less the width of "_" and 2 gaps: about 10 characters fit.
    edit->SetSize(100, 12);
    Type(u"abcdefghijklmnopqrstuvwxyz");
    const std::u16string refused = Of(edit->GetText());
    EXPECT_LT(refused.size(), 26u);
    EXPECT_EQ(refused, std::u16string(u"abcdefghijklmnopqrstuvwxyz").substr(0, refused.size()));
    EXPECT_EQ(edit->GetScrollOffset(), 0);

    edit->SetText(KQUnicodeString());
    edit->SetScrollWhenFull(true);
    Type(u"abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(Of(edit->GetText()), u"abcdefghijklmnopqrstuvwxyz");
    EXPECT_GT(edit->GetScrollOffset(), 0);
    EXPECT_EQ(edit->GetScrollOffset() % KQEditTextComponent::kScrollStep, 0);
    // A frame with the text wider than the field scrolls to keep its last 8 in view.
    edit->ScrollBy(-0xFFFF);
    edit->UpdateRenderNode();
    EXPECT_EQ(Of(edit->GetDisplayText()), u"stuvwxyz");
    // Backspace at the scroll's start goes back by 8.
    edit->SetText(KQUnicodeString(u"abcdefghijkl"));
    edit->ScrollBy(10);
    edit->HandleKey(8);
    EXPECT_EQ(edit->GetScrollOffset(), 2);
}

TEST_F(EditText, ScrollStaysInsideItsRange) {
    tavrin::test::AssertRecorder asserts;
    edit->ScrollBy(-5);
    EXPECT_EQ(edit->GetScrollOffset(), 0);
    edit->ScrollBy(70000);
    EXPECT_EQ(edit->GetScrollOffset(), KQEditTextComponent::kMaxScrollOffset);
    EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(EditText, TheCursorShowsInTheFirstHalfOfEachSecond) {
    const struct {
        float seconds;
        bool shown;
    } cases[] = {{0.0f, true}, {0.49f, true}, {0.5f, false}, {0.99f, false}, {7.25f, true}, {7.75f, false}};
    for (const auto& c : cases) EXPECT_EQ(KQEditTextComponent::CursorShownAt(c.seconds), c.shown) << c.seconds;
}

TEST_F(EditText, APressMakesItTheKeyTargetAndTypedKeysReachIt) {
    KQGameMessage* press = KQGameMessage::Create(kMsgID_ComponentPressed);
    press->SetSenderPlayerNdx(1);
    edit->ProcessMessage(press);
    press->Release();
    EXPECT_EQ(parent.GetKeyTarget(), edit);
    KQGameMessage* typed = KQGameMessage::Create(kMsgID_KeyTyped);
    typed->SetSenderPlayerNdx(1);
    typed->AddPayloadLong('q');
    typed->AddPayload(false);
    parent.ProcessMessage(typed);
    typed->Release();
    EXPECT_EQ(Of(edit->GetText()), u"q");
}

TEST_F(EditText, ItsRecordKeepsTheThreeSwitches) {
    edit->SetScrollWhenFull(true);
    edit->SetFileNameOnly(true);
    std::stringstream bytes;
    edit->Save(bytes);
    KQEditTextComponent read;
    ASSERT_TRUE(read.Load(bytes));
    EXPECT_TRUE(read.IsScrollWhenFull());
    EXPECT_FALSE(read.IsPassword());
    EXPECT_TRUE(read.IsFileNameOnly());
}

class FormattedText : public tavrin::test::UIFontTest {
protected:
    std::vector<std::u16string> Lines(const char16_t* text, std::int16_t width = 200) {
        html.SetSize(width, 100);
        html.SetFont(0);
        html.SetText(KQUnicodeString(text));
        std::vector<std::u16string> lines;
        for (std::uint16_t i = 0; i < html.GetLineCount(); ++i) lines.push_back(Of(html.GetLine(i)));
        return lines;
    }
    KQHTML html;
};

TEST_F(FormattedText, LaysOutByItsCodes) {
    using L = std::vector<std::u16string>;
    EXPECT_EQ(Lines(u"one{br}two"), (L{u"one", u"two"}));
    EXPECT_EQ(Lines(u"one{p}two"), (L{u"one", u"", u"two"}));
    EXPECT_EQ(Lines(u"plain"), (L{u"plain"}));
    EXPECT_EQ(Lines(u""), L{});
    // An unknown code drops only itself: the text before it runs on.
    EXPECT_EQ(Lines(u"one {b}two"), (L{u"one two"}));
    EXPECT_EQ(Lines(u"one{BR}two"), (L{u"onetwo"}));
    // A "}" before any "{" is text; so is a "{" never closed.
    EXPECT_EQ(Lines(u"a}b{br}c"), (L{u"a}b", u"c"}));
    EXPECT_EQ(Lines(u"a{br}b{c"), (L{u"a", u"b{c"}));
    // Each piece wraps to the width: 4 characters of 9 in 40.
    EXPECT_EQ(Lines(u"aaa bbb{br}c", 40), (L{u"aaa ", u"bbb", u"c"}));
}

TEST_F(FormattedText, ScrollArrowsFollowTheLaidOutLines) {
    html.SetFlags(html.GetFlags() | kFlags_ScrollingText);
    Lines(u"1{br}2{br}3{br}4{br}5");
    html.SetSize(200, 30);  // 3 rows of 10
    KQComponent up, down;
    html.UpdateScrollArrows(&up, &down);
    EXPECT_FALSE(up.IsVisible());
    EXPECT_TRUE(down.IsVisible());
    html.ScrollDown(&up, &down);
    html.ScrollDown(&up, &down);
    html.ScrollDown(&up, &down);
    EXPECT_EQ(html.GetFirstVisibleLine(), 2);
    EXPECT_TRUE(up.IsVisible());
    EXPECT_FALSE(down.IsVisible());
}

}  // namespace
