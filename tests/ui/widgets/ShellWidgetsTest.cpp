// The shell widgets and the text input circle on the test font, with a colour table whose
// entry i has red i / 255, so that a text's colour names the colour id it was given.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "ui/IKQUISounds.h"
#include "ui/IVokTextInputHost.h"
#include "ui/UITestFont.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQUIArrays.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/TextInputCircle.h"
#include "ui/widgets/VokShellWidgets.h"

namespace {

// Takes the place of the UI's sound player while it lives and keeps the ids in the order played,
// so tests can check which sound was heard as well as how many.
class CountingSounds : public IKQUISounds {
public:
    CountingSounds() { IKQUISounds::Set(this); }
    ~CountingSounds() override { IKQUISounds::Vacate(this); }
    void PlayUISound(std::uint32_t id) override { played.push_back(id); }
    void PlayAlternatingSound(const char*, float, bool) override {}
    std::vector<std::uint32_t> played;
};

// A parent that keeps what its children report as selected.
class Parent : public KQContainer {
public:
    // Messages stop here: nothing is passed to the container's own handling, so the recorded
    // payloads are the whole effect of a child's report.
    void ProcessMessage(KQGameMessage* msg) override {
        if (msg && msg->GetMessageID() == kMsgID_ComponentSelected) selected.push_back(msg->GetPayload(0));
    }
    std::vector<const KQObject*> selected;
};

// Undoes the table's i / 255. Rounding is needed because the product may come out just under the
// whole number, where a plain cast would give i - 1.
int ColorIdOf(const KQTextComponent* text) { return static_cast<int>(std::lround(text->GetTextColor().r * 255.0f)); }

// The caller owns the message returned; Send releases it after delivery.
KQGameMessage* Navigate(int direction) {
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_UIMessage);
    msg->SetSenderPlayerNdx(0);
    msg->AddPayload(static_cast<int>(kUIMessage_Navigate));
    msg->AddPayload(direction);
    return msg;
}

void Send(KQComponent& to, KQGameMessage* msg) {
    to.ProcessMessage(msg);
    msg->Release();
}

// Creates a child, names it and hands it to the parent. The pointer returned is for further setup
// and is not deleted by the tests.
template <typename T>
T* Add(KQContainer& parent, const char* name) {
    auto* child = new T();
    child->SetName(name);
    parent.AddChild(child);
    return child;
}

// Puts a table of 120 colours on top of the font fixture, so colour ids 0 to 119 can be told apart
// by their red, and offers a ready-made options list inside a recording parent.
class ShellWidgets : public tavrin::test::UIFontTest {
protected:
    void SetUp() override {
        UIFontTest::SetUp();
        auto* table = new KQColorTable();
        for (int i = 0; i < 120; ++i) table->AddColor(i / 255.0f, 0.0f, 0.0f, 1.0f);
        KQColorTableMgr::Create()->AddTable(table);
    }
    void TearDown() override {
        KQColorTableMgr::Destroy();
        UIFontTest::TearDown();
    }
    // A list of `rows` rows with its arrows, inside the parent.
    OptionsList* MakeList(std::uint32_t rows, bool wrap) {
        auto* list = Add<OptionsList>(parent, "OPTIONS");
        list->SetValue(rows);
        list->SetWrap(wrap);
        Add<KQComponent>(*list, "LEFT")->SetSize(10, 8);
        Add<KQComponent>(*list, "RIGHT")->SetSize(10, 8);
        // Only the first row of each block has a name of its own; the others are found by counting
        // on from it. The rows of a block must therefore be added one after another, with nothing
        // in between.
        for (const char* first : {"TITLES0", "OPT_TEXT0"})
            for (std::uint32_t i = 0; i < rows; ++i) {
                auto* text = Add<KQTextComponent>(*list, i == 0 ? first : "ROW");
                text->SetFont(0);
                // Rows from index 2 on share the caption Two, so only Zero and One name a single
                // row in a longer list.
                text->SetText(KQUnicodeString(i == 0 ? u"Zero" : i == 1 ? u"One" : u"Two"));
            }
        for (const char* first : {"BG0", "TITLE_BG0"})
            for (std::uint32_t i = 0; i < rows; ++i) {
                KQComponent* bg = Add<KQComponent>(*list, i == 0 ? first : "ROW");
                // Rows are 20 apart, which puts row 2 at y = 40, the base of the arrow position
                // checked later.
                bg->SetRelativePosition(0, static_cast<std::int16_t>(20 * i));
                bg->SetSize(100, 20);
            }
        list->Finish();
        return list;
    }
    KQTextComponent* Title(OptionsList* list, std::int32_t row) {
        // Row r of the titles is the child r places after TITLES0.
        return static_cast<KQTextComponent*>(list->GetChild(static_cast<std::uint32_t>(list->FindChildIndex("TITLES0") + row)));
    }
    Parent parent;
    CountingSounds sounds;
};

TEST_F(ShellWidgets, AnOptionsListAtItsEndTellsTheParentOnlyWithoutWrap) {
    OptionsList* list = MakeList(3, false);
    list->SetSelection(2);
    list->Refresh();
    // Down on the last of three rows has nowhere to go without wrap: the selection stays at 2, yet
    // the direction is stored, the sound plays and the parent is told once, with the list itself
    // as payload.
    Send(*list, Navigate(3));
    EXPECT_EQ(list->GetSelection(), 2);
    EXPECT_EQ(list->GetLastDirection(), 3);
    EXPECT_EQ(parent.selected, std::vector<const KQObject*>{list});
    EXPECT_EQ(sounds.played, std::vector<std::uint32_t>{IKQUISounds::kSound_PassCode});

    list->SetWrap(true);
    list->SetSelection(0);
    parent.selected.clear();
    // With wrap on, up from row 0 goes round to row 2, and the move stays inside the list, so the
    // parent hears nothing.
    Send(*list, Navigate(2));
    EXPECT_EQ(list->GetSelection(), 2);
    EXPECT_TRUE(parent.selected.empty());
    EXPECT_EQ(ColorIdOf(Title(list, 2)), OptionsList::kSelectedColor);
    EXPECT_EQ(ColorIdOf(Title(list, 0)), OptionsList::kRowColor);
    // Left and right always reach the parent.
    Send(*list, Navigate(1));
    EXPECT_EQ(list->GetLastDirection(), 1);
    EXPECT_EQ(parent.selected.size(), 1u);
    // The arrows sit on the selected row's background: 40 + (20 - 8) / 2.
    EXPECT_EQ(list->FindChild("LEFT")->GetY(), 46);
}

TEST_F(ShellWidgets, AnInactiveSelectedRowIsGreyWithoutArrows) {
    OptionsList* list = MakeList(3, true);
    EXPECT_TRUE(list->FindChild("LEFT")->IsVisible());
    // The row is found by its caption. Zero is the row selected after setup, so making it inactive
    // also takes the arrows away.
    list->SetItemActive(KQUnicodeString(u"Zero"), false);
    EXPECT_EQ(ColorIdOf(Title(list, 0)), OptionsList::kInactiveColor);
    EXPECT_FALSE(list->FindChild("LEFT")->IsVisible());
    EXPECT_FALSE(list->FindChild("RIGHT")->IsVisible());
    EXPECT_FALSE(list->IsItemActive(KQUnicodeString(u"Zero")));
    // The capture starts just before the call, so the text searched comes from the unknown caption
    // Nine, which matches no row.
    tavrin::test::ChannelCapture log(0);
    list->SetItemActive(KQUnicodeString(u"Nine"), false);
    EXPECT_NE(log.Text().find("OptionsList::SetItemActive - component not found"), std::string::npos);
}

TEST_F(ShellWidgets, AnOptionsListKeepsToTenRows) {
    OptionsList* list = MakeList(12, true);
    EXPECT_EQ(list->GetRowCount(), OptionsList::kMaxRows);
    list->SetSelection(9);
    // Twelve rows were asked for but ten are kept, so index 9 is the last and the next step wraps
    // to 0 and not to 10.
    list->SelectNext();
    EXPECT_EQ(list->GetSelection(), 0);
}

TEST_F(ShellWidgets, AnInfoListCountsItsPages) {
    auto* info = Add<VokInfoList>(parent, "INFO");
    Add<KQComponent>(*info, "PREV");
    Add<KQComponent>(*info, "NEXT");
    auto* counter = Add<KQTextComponent>(*info, "COUNT_TEXT");
    counter->SetFont(0);
    info->Finish();
    info->Refresh();
    EXPECT_EQ(counter->GetText(), u"000 of 000");
    // The counter follows the number of pictures, but shows the new total only after a Refresh.
    // Pages are shown from 1, in three digits.
    for (int i = 0; i < 12; ++i) KQAppend(info->Pictures(), KQString());
    info->Refresh();
    EXPECT_EQ(counter->GetText(), u"001 of 012");
    // Imitates an arrow's own report: a selection message with the arrow as payload 0. The cast to
    // KQObject* passes it as an object pointer.
    const auto select = [&](const char* name) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ComponentSelected);
        msg->SetSenderPlayerNdx(0);
        msg->AddPayload(static_cast<KQObject*>(info->FindChild(name)));
        Send(*info, msg);
    };
    // PREV raises the page and NEXT lowers it. From 001 the counter goes to 002, back to 001, and
    // then round the end to 012.
    select("PREV");
    EXPECT_EQ(counter->GetText(), u"002 of 012");
    select("NEXT");
    select("NEXT");
    EXPECT_EQ(counter->GetText(), u"012 of 012");
    // Up counts forward as PREV does, so from 012 it wraps to 001. That is the fourth move, and
    // each one made a sound.
    Send(*info, Navigate(2));
    EXPECT_EQ(counter->GetText(), u"001 of 012");
    EXPECT_EQ(sounds.played.size(), 4u);
}

TEST_F(ShellWidgets, ARectFadeIsOpaqueInTheMiddleAndClearAtItsEnds) {
    // The scale is shared by all components, so it is set here before anything is converted with
    // it.
    KQComponent::SetUICoordinateScale(640.0f, 480.0f);
    VokRectFade fade;
    fade.SetStateBits(kState_HasRenderNode, true);
    fade.SetColorID(7);
    fade.SetSize(100, 10);
    fade.CreateRenderNode();
    const KQScreenSpaceModel* quads = fade.GetRenderNode();
    ASSERT_NE(quads, nullptr);
    ASSERT_EQ(quads->GetNumberOfVertices(), 8u);
    // Half of the width 100, turned from logical pixels into the model's coordinates by the same
    // factor and offset the component uses.
    const float middle = 50.0f * KQComponent::GetUIFactorX() - KQComponent::GetUIOffsetX();
    // Eight vertices are two quads that meet in the middle. The four on the shared edge must be
    // opaque and the four on the outer edges clear, which blends to a fade on both sides.
    for (std::uint32_t i = 0; i < 8; ++i) {
        const float x = quads->GetVertexPosition(i).x;
        const float alpha = quads->GetVertexColor(i).a;
        EXPECT_FLOAT_EQ(alpha, std::fabs(x - middle) < 1e-6f ? 1.0f : 0.0f) << "vertex " << i << " at " << x;
    }
}

TEST_F(ShellWidgets, ARectBoxReportsItselfOnlyInButtonMode) {
    auto* box = Add<RectBox>(parent, "BOX");
    auto* inner = Add<Parent>(*box, "INNER");
    inner->SetStateBits(kState_Selectable, true);
    box->SetCurrentComponentAll(inner);
    KQGameMessage* press = KQGameMessage::Create(kMsgID_ComponentPressed);
    press->SetSenderPlayerNdx(0);
    // The same message is used for both presses and released only after the second. The first,
    // without button mode, must leave the parent's record empty.
    box->ProcessMessage(press);
    EXPECT_TRUE(parent.selected.empty());
    box->SetButtonMode(true);
    box->ProcessMessage(press);
    press->Release();
    // The report names the box, not the inner component that was current when the press came.
    EXPECT_EQ(parent.selected, std::vector<const KQObject*>{box});
}

// The root's side, as the game root gives it.
class Host : public IVokTextInputHost {
public:
    Host() { IVokTextInputHost::Set(this); }
    ~Host() override { IVokTextInputHost::Vacate(this); }
    void SetTextInputCircle(TextInputCircle* c) override { circle = c; }
    TextInputCircle* circle = nullptr;
};

// Builds a text input circle with its text, its accept mark and a full set of letters. The letters
// have no captions until SetLetters is called.
class InputCircle : public ShellWidgets {
protected:
    void SetUp() override {
        ShellWidgets::SetUp();
        circle = Add<TextInputCircle>(parent, "CIRCLE");
        auto* text = Add<KQTextComponent>(*circle, "TEXT");
        text->SetFont(0);
        Add<KQComponent>(*circle, "ACCEPT");
        for (std::uint32_t i = 0; i < TextInputCircle::kLetters; ++i) {
            // Only the first letter has its own name, so the others are known by their place after
            // it and must follow it directly.
            auto* letter = Add<KQTextComponent>(*circle, i == 0 ? "LETTER0" : "LETTER");
            letter->SetFont(0);
            if (i == 0) letter->SetRelativePosition(200, 10);
        }
        circle->Finish();
    }
    // Needs at least kLetters characters, since each letter takes the one at its own index.
    void SetLetters(const char16_t* captions) {
        for (std::uint32_t i = 0; i < TextInputCircle::kLetters; ++i)
            circle->GetLetter(i)->SetText(KQUnicodeString(std::u16string(1, captions[i]).c_str()));
    }
    void Press() {
        KQGameMessage* press = KQGameMessage::Create(kMsgID_ComponentPressed);
        press->SetSenderPlayerNdx(0);
        Send(*circle, press);
    }
    TextInputCircle* circle = nullptr;
};

// The index falls going clockwise from 25 at (0, 100): 19 at (100, 0), 13 at (0, -100) and 6 at
// (-100, 0). The centre is tested per axis and not by length: (24, -24) is about 34 long and still
// gives -1, while (25, 0) already points at a letter.
TEST_F(InputCircle, TheStickPointsAtALetter) {
    const struct {
        std::int32_t x, y, index;
    } cases[] = {
        {0, 100, 25}, {100, 0, 19}, {0, -100, 13}, {-100, 0, 6}, {24, -24, -1}, {-24, 24, -1}, {0, 0, -1},
        {25, 0, 19},  {100, 100, 22}, {-100, -100, 9},
    };
    for (const auto& c : cases) EXPECT_EQ(TextInputCircle::LetterIndexOf(c.x, c.y), c.index) << c.x << ", " << c.y;
    circle->UpdateSelection(0, 100);
    EXPECT_EQ(circle->GetHighlighted(), circle->GetLetter(25));
    EXPECT_EQ(ColorIdOf(circle->GetLetter(25)), TextInputCircle::kHighlightColor);
    EXPECT_FALSE(circle->FindChild("ACCEPT")->IsVisible());
    // Back inside the centre, the old letter must get its plain colour again and the accept mark
    // returns, as a press would now accept.
    circle->UpdateSelection(10, -10);
    EXPECT_EQ(circle->GetHighlighted(), nullptr);
    EXPECT_EQ(ColorIdOf(circle->GetLetter(25)), TextInputCircle::kLetterColor);
    EXPECT_TRUE(circle->FindChild("ACCEPT")->IsVisible());
}

TEST_F(InputCircle, APressAddsTheLetterUpToTheMaximumAndACentredPressAccepts) {
    SetLetters(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    circle->SetText(KQUnicodeString(u"ABCDEFGHI"), 0);
    circle->UpdateSelection(100, 0);  // T
    // Nine characters are set, so the first press adds the T as the tenth and the second is
    // refused. Refusing does not accept the text: the parent still has no report.
    Press();
    Press();
    EXPECT_EQ(circle->GetText(), u"ABCDEFGHIT");
    EXPECT_TRUE(parent.selected.empty());
    circle->UpdateSelection(0, 0);
    Press();
    EXPECT_EQ(parent.selected, std::vector<const KQObject*>{circle});
    // The prefix stays.
    circle->SetText(KQUnicodeString(u"AB"), 2);
    circle->DeleteLast();
    EXPECT_EQ(circle->GetText(), u"AB");
}

TEST_F(InputCircle, ALongTextShowsItsTail) {
    // On the test font (9 pixels a character) a text passes 325 pixels past 36 characters.
    circle->SetMaxLength(60);
    const std::u16string text = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRST";  // 46
    circle->SetText(KQUnicodeString(text.c_str()), 3);
    const std::u16string shown(circle->MakeDisplayText().CStr());
    ASSERT_EQ(shown.substr(0, 3), u"...");
    EXPECT_GE(shown.size() - 3, 12u);
    // What follows the dots must be the end of the text, unbroken. At 9 pixels a character, 36 fit
    // into 324, which leaves 33 for the tail.
    EXPECT_EQ(shown.substr(3), text.substr(text.size() - (shown.size() - 3)));
    const KQFont* font = static_cast<KQTextComponent*>(circle->FindChild("TEXT"))->GetFont();
    EXPECT_LT(font->GetStringWidth(shown.c_str()), 326);
    // One more character of the text in front of the tail must no longer fit, 37 * 9 = 333, which
    // shows that the tail is as long as it can be.
    const std::u16string longer = u"..." + text.substr(text.size() - (shown.size() - 2));
    EXPECT_GE(font->GetStringWidth(longer.c_str()), 326);
    // The prefix of 3 is cut off with the start of the text, so the text component must not treat
    // the dots as one.
    EXPECT_EQ(static_cast<KQTextComponent*>(circle->FindChild("TEXT"))->GetPrefixLength(), 0u);
}

TEST_F(InputCircle, TheSetKeysCycleAndFocusRegistersIt) {
    // Payload 0 is the key's code and payload 1 whether it went down or up.
    const auto key = [&](std::int32_t code, bool pressed) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_KeyPressed);
        msg->SetSenderPlayerNdx(0);
        msg->AddPayloadLong(code);
        msg->AddPayload(pressed);
        Send(*circle, msg);
    };
    key(24, true);
    // The release must not change the set, so after a full press of 24 it is at 1 and not further
    // on.
    key(24, false);
    EXPECT_EQ(circle->GetLetterSet(), 1u);
    key(23, true);
    key(24, true);
    EXPECT_EQ(circle->GetLetterSet(), 0u);
    // The host registers itself on construction, so it has to exist before the focus arrives.
    // Losing the focus must clear the pointer it was given.
    Host host;
    circle->OnFocusChanged(true, 0);
    EXPECT_EQ(host.circle, circle);
    circle->OnFocusChanged(false, 0);
    EXPECT_EQ(host.circle, nullptr);
}

// Uses the plain fixture so as to build its own circle of five letters. The stick at (0, 100)
// means index 25, which is not bound, so nothing is highlighted.
TEST_F(ShellWidgets, ACircleWithFewerLettersBindsThoseItHas) {
    auto* circle = Add<TextInputCircle>(parent, "CIRCLE");
    for (int i = 0; i < 5; ++i) Add<KQTextComponent>(*circle, i == 0 ? "LETTER0" : "LETTER")->SetFont(0);
    circle->Finish();
    EXPECT_EQ(circle->GetBoundLetters(), 5u);
    circle->UpdateSelection(0, 100);  // letter 25, absent
    EXPECT_EQ(circle->GetHighlighted(), nullptr);
}

}  // namespace
