// Buttons: the visual state after the state bits change, presses (radio group, toggle,
// sound, 193 to the parent), the highlight's fade, the label's shadow and the full-width
// button's one word a line; radio groups.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "support/AssertRecorder.h"
#include "ui/IKQUISounds.h"
#include "ui/UITestFont.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQContainer.h"
#include "ui/component/KQRadioButtonGroup.h"
#include "ui/component/KQRootContainer.h"
#include "ui/component/KQUITextureTable.h"
#include "ui/widgets/KQButton.h"
#include "ui/widgets/VokButtons.h"

namespace {

// Drives buttons through state bits, focus changes and press messages, then reads back the visual
// state, the messages their parent received and the sounds asked for. CountingSounds takes the
// place of the sound player and Parent logs message ids, so one press can be checked at both ends.
// Visual states appear as plain numbers: 0 normal, 1 highlighted, 2 selected, 3 disabled, 4
// pressed. The label tests read queued glyphs instead, and the last test patches a saved record in
// place. Tests that fill the global colour or texture tables empty them again.
class CountingSounds : public IKQUISounds {
public:
    // Registers the object as the current sound sink for its own lifetime, so a test needs only a
    // local variable; the destructor gives the place up before later tests run.
    CountingSounds() { IKQUISounds::Set(this); }
    ~CountingSounds() override { IKQUISounds::Vacate(this); }
    void PlayUISound(std::uint32_t) override {}
    // Name and volume are pushed together, so the same index in both vectors describes one sound.
    void PlayAlternatingSound(const char* name, float volume, bool) override {
        names.push_back(name);
        volumes.push_back(volume);
    }
    std::vector<std::string> names;
    std::vector<float> volumes;
};

// A parent that keeps the ids of what its children send it.
class Parent : public KQContainer {
public:
    // The id is logged first and the message then passed on, so the container's own handling still
    // runs.
    void ProcessMessage(KQGameMessage* msg) override {
        ids.push_back(msg->GetMessageID());
        KQContainer::ProcessMessage(msg);
    }
    std::vector<std::uint16_t> ids;
};

// Hands the press straight to the component, without a message bus. The third payload value tells
// a real press (true, plays the sound) from a scripted one (false, silent).
void Press(KQComponent& c, bool real) {
    KQGameMessage* msg = KQGameMessage::Create();
    msg->SetMessageID(kMsgID_ComponentPressed);
    msg->SetSenderPlayerNdx(0);
    msg->AddPayload("SCREEN");
    msg->AddPayload(false);
    msg->AddPayload(real);
    c.ProcessMessage(msg);
    msg->Release();
}

// Each case starts from a new button and applies its steps in order, so an expected state depends
// on the steps before it. In the disabled case highlight and press arrive while the button is
// disabled and still show 3; enabling it afterwards gives 0, not 1 or 4.
TEST(Button, StateBitsGiveTheVisualState) {
    struct Change {
        std::uint32_t mask;
        bool on;
        std::uint32_t visual;
    };
    const struct {
        const char* what;
        std::uint32_t flags;
        std::uint32_t state;  // extra state bits before
        std::vector<Change> steps;
    } cases[] = {
        {"highlight and press", 0, 0,
         {{kState_Highlighted, true, 1}, {kState_Highlighted, false, 0}, {kState_Pressed, true, 4}, {kState_Pressed, false, 0}}},
        {"disabled stays 3", 0, 0,
         {{kState_Enabled, false, 3}, {kState_Highlighted, true, 3}, {kState_Pressed, true, 3}, {kState_Enabled, true, 0}}},
        {"a toggle ignores the pressed bit", kButtonFlag_Toggle, 0, {{kState_Pressed, true, 0}}},
        {"the toggle look keeps 2 when the highlight goes", 0, kButtonState_ToggleLook | kButtonState_ToggledOn,
         {{kState_Highlighted, true, 1}, {kState_Highlighted, false, 2}}},
    };
    for (const auto& c : cases) {
        KQButton button;
        // ORed in, so the flags a new button starts with stay set.
        button.SetFlags(button.GetFlags() | c.flags);
        button.SetStateBits(c.state, true);
        int step = 0;
        for (const Change& change : c.steps) {
            button.SetStateBits(change.mask, change.on);
            EXPECT_EQ(button.GetVisualState(), change.visual) << c.what << ", step " << step++;
        }
    }
    // Selected, gaining the highlight with the toggle look: toggled on and highlighted.
    KQButton selected;
    selected.SetStateBits(kButtonState_ToggleLook, true);
    selected.SetVisualState(kButton_Selected);
    // The highlight moves the look from 2 to 1, which by itself would forget the selection. The
    // ToggledOn bit remembers it, and lets the look fall back to 2 as in the last case of the
    // table.
    selected.SetStateBits(kState_Highlighted, true);
    EXPECT_EQ(selected.GetVisualState(), 1u);
    EXPECT_TRUE(selected.HasStateBits(kButtonState_ToggledOn));
}

TEST(Button, KeepSelectedSurvivesTheLossOfFocus) {
    // Focused, then selected in its group: losing the focus keeps the selected look and the
    // highlight with keep-selected or toggle; else the highlight goes and the parent hears it.
    for (const std::uint32_t flags : {0u, std::uint32_t{kButtonFlag_KeepSelected}, std::uint32_t{kButtonFlag_Toggle}}) {
        Parent parent;
        auto* button = new KQButton();
        parent.AddChild(button);
        button->SetFlags(button->GetFlags() | flags);
        button->OnFocusChanged(true, 0);
        button->SetVisualState(kButton_Selected);
        // Gaining the focus has already sent the parent a highlight message; clearing the log
        // leaves only what the loss of focus sends.
        parent.ids.clear();
        button->OnFocusChanged(false, 0);
        EXPECT_EQ(button->GetVisualState(), 2u) << flags;
        EXPECT_EQ(button->HasStateBits(kState_Highlighted), flags != 0) << flags;
        EXPECT_EQ(parent.ids.size(), flags ? 0u : 1u) << flags;
    }
}

TEST(Button, APressSendsSelectedToTheParentAndSoundsOnlyWhenReal) {
    CountingSounds sounds;
    Parent parent;
    auto* button = new KQButton();
    parent.AddChild(button);
    button->SetSoundName("click");
    Press(*button, false);
    EXPECT_TRUE(sounds.names.empty()) << "a scripted press is silent";
    EXPECT_EQ(parent.ids, std::vector<std::uint16_t>{kMsgID_ComponentSelected});
    EXPECT_EQ(button->GetVisualState(), 4u);
    Press(*button, true);
    ASSERT_EQ(sounds.names.size(), 1u);
    EXPECT_EQ(sounds.names[0], "click");
    EXPECT_FLOAT_EQ(sounds.volumes[0], 0.25f);
    EXPECT_EQ(parent.ids.size(), 2u);

    // A toggle flips between 2 and 0 before the press shows 4; a disabled button ignores it.
    KQButton toggle;
    // This button has no parent, so the press must also work with nobody to tell. Its look goes
    // from 0 to 2 for the flip, then to 4 for the press.
    toggle.SetFlags(toggle.GetFlags() | kButtonFlag_Toggle);
    Press(toggle, true);
    EXPECT_EQ(toggle.GetVisualState(), 4u);
    button->SetStateBits(kState_Enabled, false);
    Press(*button, true);
    // Still the two ids of the earlier presses: the disabled button sent nothing on.
    EXPECT_EQ(parent.ids.size(), 2u);
    EXPECT_EQ(button->GetVisualState(), 3u);
}

TEST(Button, TheFadeKeepsTheHighlightUntilItEnds) {
    Parent parent;
    auto* button = new KQButton();
    parent.AddChild(button);
    button->SetFadeOnUnhighlight(true);
    button->OnFocusChanged(true, 0);
    EXPECT_TRUE(button->HasStateBits(kState_Highlighted));
    // With the fade switched on, losing the focus starts the fade and leaves the highlight bit
    // set; the bit goes only when the time has run out.
    button->OnFocusChanged(false, 0);
    EXPECT_TRUE(button->IsFading());
    button->AdvanceFade(0.3f);
    EXPECT_TRUE(button->HasStateBits(kState_Highlighted)) << "0.3 s of 0.4";
    button->UpdateTextColor();
    // 0.3 + 0.11 = 0.41 s, just past the 0.4 s fade, so this step ends it.
    button->AdvanceFade(0.11f);
    EXPECT_FALSE(button->HasStateBits(kState_Highlighted));
    EXPECT_FALSE(button->IsFading());
    EXPECT_EQ(button->GetVisualState(), 0u);
    // The highlight also reaches the parent, with the button as its object.
    EXPECT_EQ(parent.ids, (std::vector<std::uint16_t>{kMsgID_ComponentHighlight, kMsgID_ComponentHighlight}));
}

// State 0 uses black with alpha 1, state 1 white with alpha 0.5. After 0.1 s of the 0.4 s fade,
// red is 1 - 0.1 / 0.4 = 0.75. Alpha is not blended: a blend would give 0.625 here instead of 1.
TEST(Button, TheFadeBlendsTheTwoColours) {
    auto* colors = KQColorTableMgr::Create();
    auto* table = new KQColorTable();
    table->AddColor(0.0f, 0.0f, 0.0f, 1.0f);
    table->AddColor(1.0f, 1.0f, 1.0f, 0.5f);
    colors->AddTable(table);
    KQButton button;
    button.SetStateColorID(0, 0);
    button.SetStateColorID(1, 1);
    button.SetFadeOnUnhighlight(true);
    // There must be a highlight to fade from. The message carrying false then starts the fade, a
    // second way in besides the focus change.
    button.SetStateBits(kState_Highlighted, true);
    KQGameMessage* off = KQGameMessage::Create(kMsgID_ComponentHighlight);
    off->AddPayload(false);
    button.ProcessMessage(off);
    off->Release();
    button.AdvanceFade(0.1f);
    button.UpdateTextColor();
    EXPECT_FLOAT_EQ(button.GetCurrentTextColor().r, 0.75f) << "a quarter of the way back to normal";
    EXPECT_FLOAT_EQ(button.GetCurrentTextColor().a, 1.0f) << "the normal colour's alpha";
    // The manager is global, so it is destroyed here to keep these two colours out of later tests.
    KQColorTableMgr::Destroy();
}

// Adds nothing to the font fixture but a suite name of its own: GoogleTest does not let TEST and
// TEST_F share one suite, and Button is already used with TEST.
class ButtonLabel : public tavrin::test::UIFontTest {};

TEST_F(ButtonLabel, AShadowDrawsTheLabelTwice) {
    KQButton button;
    button.SetFont(0);
    button.SetRelativePosition(100, 50);
    button.UpdatePosition();
    button.SetSize(100, 20);
    EXPECT_FALSE(button.ComputeTextPosition()) << "an empty label";
    button.SetLabel(KQUnicodeString(u"ok"));
    button.SetShadowOffset(2);
    button.PostUpdate();
    // Two letters in two passes make four glyphs. The shadow comes first, at 0 and 1, so that the
    // label at 2 and 3 lies over it. The label starts at x 143, y 55, and the offset of 2 moves
    // the shadow to 145, 57.
    const std::vector<tavrin::test::QueuedGlyph> glyphs = Queued();
    ASSERT_EQ(glyphs.size(), 4u);
    // Centred: 100 + 1 + (100 - 16) / 2; 50 + 1 + (20 - 12) / 2.
    EXPECT_FLOAT_EQ(glyphs[0].x, 145.0f);
    EXPECT_FLOAT_EQ(glyphs[0].y, 57.0f);
    EXPECT_EQ(glyphs[0].argb, 0xFF000000u);
    EXPECT_FLOAT_EQ(glyphs[2].x, 143.0f);
    EXPECT_EQ(glyphs[2].argb, 0xFFFFFFFFu);
    // Empties the glyph queue, so the check below sees only what the second PostUpdate adds.
    fonts->Reset();
    button.SetStateBits(kButtonState_NoLabel, true);
    button.PostUpdate();
    EXPECT_TRUE(Queued().empty());
}

TEST_F(ButtonLabel, TheFullButtonDrawsOneWordALine) {
    const struct {
        const char16_t* label;
        std::vector<float> ys;
    } cases[] = {
        // Three words: the first at text y - (3 - 1) x 12 / 2; text y = 50 + 1 + (40 - 12) / 2.
        {u"one two six", {65.0f - 12.0f, 65.0f, 77.0f}},
        // Two words, a trailing space starting no line: from 50 + 40 / 2 - 12 x 2 / 2.
        {u"one two ", {58.0f, 70.0f}},
    };
    for (const auto& c : cases) {
        VokButtonFull button;
        button.SetFont(0);
        button.SetRelativePosition(100, 50);
        button.UpdatePosition();
        button.SetSize(100, 40);
        button.SetStateBits(kButtonState_WordPerLine, true);
        button.SetLabel(KQUnicodeString(c.label));
        button.DrawLabel();
        // The letters of one word share a y, so only changes of y are kept, one entry a line. Were
        // the trailing space counted as a word, the three-word rule would put the first line at
        // 53, not 58.
        std::vector<float> ys;
        for (const tavrin::test::QueuedGlyph& g : Queued())
            if (ys.empty() || ys.back() != g.y) ys.push_back(g.y);
        EXPECT_EQ(ys, c.ys);
        fonts->Reset();
    }
}

TEST(Button, GameButtonsWithoutTextureSizeOrRectanglesDrawNothing) {
    tavrin::test::AssertRecorder asserts;
    KQUITextureTable::Get().Clear();
    // The table was just cleared, so this entry gets index 0, the index the three buttons set. It
    // is 64 wide and 0 high, which makes a division by the height the case to avoid.
    KQUITextureTable::Get().FindOrAdd(KQString("buttons.kqb"), 64, 0);
    VokUpDownBtn updown;
    updown.SetTextureIndex(0);
    updown.PrepareRects();  // no height, no rectangles
    VokButton3 three;
    three.SetTextureIndex(0);
    // This button does get rectangles, four of them, so it reaches the missing height with data in
    // hand; the other two have no rectangles set.
    three.GetTextureRects().SetSize(4);
    three.PrepareRects();
    VokButtonFull full;
    full.SetTextureIndex(0);
    full.PrepareRects();
    for (KQComponent* c : std::initializer_list<KQComponent*>{&updown, &three, &full}) {
        c->SetStateBits(kState_HasRenderNode, true);
        c->Finish();
        c->Update();  // neither divides by the size nor reads a rectangle it lacks
    }
    EXPECT_GE(asserts.Count(), 2u);
    KQUITextureTable::Get().Clear();
}

// The group holds the selection and pushes the look to its members: selecting b sets a back to 0,
// while c in the second group and the button without a group keep theirs.
TEST(RadioGroup, SelectsOneMemberAndLeavesOtherGroupsAlone) {
    KQRadioButtonGroup first(0), second(1);
    KQButton a, b, c, outside;
    a.SetRadioGroup(&first);
    b.SetRadioGroup(&first);
    c.SetRadioGroup(&second);
    first.Select(&a);
    second.Select(&c);
    EXPECT_EQ(a.GetVisualState(), 2u);
    Press(b, false);  // the group selects b, then the press shows 4
    EXPECT_EQ(a.GetVisualState(), 0u);
    EXPECT_EQ(first.GetSelected(), &b);
    EXPECT_EQ(c.GetVisualState(), 2u) << "another group";
    EXPECT_EQ(outside.GetVisualState(), 0u);
    // The press left b showing 4. Because a reselect first deselects, b ends at 2 again rather
    // than being skipped as already selected.
    first.Select(&b);  // a reselect hears false, then true
    EXPECT_EQ(b.GetVisualState(), 2u);
    first.Select(nullptr);
    EXPECT_EQ(b.GetVisualState(), 0u);
    EXPECT_EQ(first.GetSelected(), nullptr);
    // Needs no group argument: it goes through the group c was given, which is why clearing the
    // second group then takes c back to 0.
    KQRadioButtonGroup::SelectInGroup(&c);
    second.Clear();
    EXPECT_EQ(c.GetVisualState(), 0u);
    // A disabled member keeps its disabled look when deselected.
    first.Select(&a);
    a.SetStateBits(kState_Enabled, false);
    first.Clear();
    EXPECT_EQ(a.GetVisualState(), 3u);
}

TEST(Button, ReadsItsRecordAndTakesItsGroupFromTheRoot) {
    KQRootContainer root;
    // Two groups, so 0 and 1 are valid indices. They must exist before Load, which looks the group
    // up from the root without being handed it.
    root.CreateRadioButtonGroups(2);
    KQButton button;
    button.SetName("B");
    button.SetLabel(KQUnicodeString(u"Go"));
    button.SetSoundName("press");
    std::ostringstream bytes;
    button.Save(bytes);
    std::string record = bytes.str();
    // The record ends with the group index, the select byte, the sound id and the name
    // (4 + 1 + 4 + 4 + 5 bytes).
    const std::size_t select = record.size() - 9 - 4 - 1;
    for (const std::int32_t index : {1, 2, -1}) {
        // The group index sits in the four bytes just before the select byte. Only these bytes
        // change between rounds, so the label and sound name must load the same each time.
        std::memcpy(&record[select - 4], &index, 4);
        record[select] = 1;  // selected at once
        std::istringstream in(record);
        KQButton copy;
        ASSERT_TRUE(copy.Load(in)) << index;
        EXPECT_TRUE(copy.GetLabel() == u"Go");
        EXPECT_EQ(copy.GetSoundName(), "press");
        EXPECT_EQ(copy.GetRadioGroup(), index == 1 ? root.GetRadioButtonGroup(1) : nullptr) << "a group past the count is none";
        EXPECT_EQ(copy.GetVisualState(), index == 1 ? 2u : 0u);
        // The copy dies at the end of this round while the root's groups live on, so the selection
        // is dropped first.
        if (copy.GetRadioGroup()) copy.GetRadioGroup()->Clear();
    }
}

}  // namespace
