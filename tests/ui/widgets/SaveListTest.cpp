// The save list's window onto the saved games: the selection and cursor as up and down move
// them, the three boxes and the arrows they show, removing entries and leaving upwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "ui/IKQUISounds.h"
#include "ui/UITestFont.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/VokSaveList.h"

namespace {

// Registers itself as the UI's sound player for as long as it lives and counts the plain sounds.
// Alternating sounds are accepted but not counted.
class CountingSounds : public IKQUISounds {
public:
    CountingSounds() { IKQUISounds::Set(this); }
    ~CountingSounds() override { IKQUISounds::Vacate(this); }
    void PlayUISound(std::uint32_t) override { ++played; }
    void PlayAlternatingSound(const char*, float, bool) override {}
    int played = 0;
};

// A screen that keeps the UI message sub-types it is handed.
class Screen : public KQContainer {
public:
    void ProcessMessage(KQGameMessage* msg) override {
        // The payload's class is checked before it is read as an int, so a UI message without an
        // int first is not recorded. Every message still goes on to the container, which keeps its
        // usual handling.
        if (msg && msg->GetMessageID() == kMsgID_UIMessage && msg->GetPayloadChecked(0, kClassID_KQInt))
            subTypes.push_back(msg->GetPayloadInt(0));
        KQContainer::ProcessMessage(msg);
    }
    std::vector<int> subTypes;
};

std::string Narrow(const KQUnicodeString& text) {
    std::string out;
    // Each character is cut to one byte, which is enough for the plain ASCII names the tests use.
    for (std::uint16_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
    return out;
}

// Builds a screen with a selectable component above the save list, and the list with its three
// boxes and two arrows under fixed names. Tests fill it, send it navigation messages and read the
// rows' texts back.
class SaveList : public tavrin::test::UIFontTest {
protected:
    void SetUp() override {
        UIFontTest::SetUp();
        above = new KQComponent();
        above->SetName("ABOVE");
        above->SetStateBits(kState_Selectable, true);
        screen.AddChild(above);
        list = new VokSaveList();
        list->SetName("SAVES");
        // Direction 2 is up, and 0 is the index of the component added to the screen first, so
        // leaving the list upwards leads to ABOVE.
        list->SetNavLink(2, 0);
        screen.AddChild(list);
        for (const char* name : {"SAVED_BOX0", "SAVED_BOX1", "SAVED_BOX2"}) {
            auto* box = new KQContainer();
            box->SetName(name);
            for (const char* text : {"NAME_TEXT", "LOC_TEXT"}) {
                auto* t = new KQTextComponent();
                t->SetName(text);
                t->SetFont(0);
                box->AddChild(t);
            }
            list->AddChild(box);
        }
        for (const char* name : {"PREV", "NEXT"}) {
            auto* arrow = new KQComponent();
            arrow->SetName(name);
            list->AddChild(arrow);
        }
        // Finish comes after every box, text and arrow has been added and named.
        list->Finish();
    }
    // Entry i gets the same number in all three arrays, such as save1, Save 1 and Place 1, so a
    // row's text tells which entry it shows. The fourth array may stay empty while the others hold
    // n. A failed assertion here leaves only this helper, not the calling test.
    void Fill(int n) {
        KQArray<KQString> entries;
        KQArray<KQUnicodeString> names, locations;
        for (int i = 0; i < n; ++i) {
            entries.Add(KQString(("save" + std::to_string(i)).c_str()));
            KQUnicodeString name, location;
            name.Set(("Save " + std::to_string(i)).c_str());
            location.Set(("Place " + std::to_string(i)).c_str());
            names.Add(name);
            locations.Add(location);
        }
        ASSERT_TRUE(list->SetEntries(entries, names, locations, KQArray<std::uint32_t>()));
    }
    void Focus() { screen.SetCurrentComponentAll(list); }
    // Sends a navigation straight to the list: payload 0 is the kind of message and payload 1 the
    // direction, 2 for up and 3 for down. The message is released here once it has been handled.
    void Move(int direction) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_UIMessage);
        msg->SetSenderPlayerNdx(0);
        msg->AddPayload(static_cast<int>(kUIMessage_Navigate));
        msg->AddPayload(direction);
        list->ProcessMessage(msg);
        msg->Release();
    }
    // Reads what the box on screen shows, counted from the top of the window, not the entry of
    // that index.
    std::string Row(std::uint32_t row) const {
        return Narrow(static_cast<KQTextComponent*>(list->GetBox(row)->FindChild("NAME_TEXT"))->GetText());
    }
    bool Enabled(const char* arrow) const { return list->FindChild(arrow)->HasStateBits(kState_Enabled); }

    Screen screen;
    KQComponent* above = nullptr;
    VokSaveList* list = nullptr;
    // Declared last, so it is destroyed first and gives up its place as sound player before the
    // screen goes.
    CountingSounds sounds;
};

TEST_F(SaveList, DownScrollsTheWindowOnceTheCursorIsAtTheBottom) {
    Fill(5);
    Focus();
    // Selection and cursor go 1/1, 2/2, 3/2: the third step can only move the window. Its first
    // entry is selection minus cursor, 3 - 2 = 1, so entries 0 and 4 lie outside and both arrows
    // are on.
    for (int i = 0; i < 3; ++i) Move(3);
    EXPECT_EQ(list->GetSelected(), 3u);
    EXPECT_EQ(list->GetCursor(), 2u);
    EXPECT_EQ((std::vector<std::string>{Row(0), Row(1), Row(2)}), (std::vector<std::string>{"Save 1", "Save 2", "Save 3"}));
    EXPECT_TRUE(Enabled("PREV"));
    EXPECT_TRUE(Enabled("NEXT"));
    EXPECT_EQ(list->GetBox(2)->GetIndexedValue(0), VokSaveList::kCursorColor);
    EXPECT_EQ(list->GetBox(0)->GetIndexedValue(0), VokSaveList::kFrameColor);

    Move(3);
    // Taken after the step onto entry 4, so the next press is the only one that could raise the
    // count.
    const int sounded = sounds.played;
    Move(3);  // at the last entry
    EXPECT_EQ(list->GetSelected(), 4u);
    EXPECT_EQ(sounds.played, sounded);
    EXPECT_FALSE(Enabled("NEXT"));

    // Up with the cursor at the top row scrolls the window back.
    list->SetSelection(2, 0);
    Move(2);
    EXPECT_EQ(list->GetSelected(), 1u);
    EXPECT_EQ(list->GetCursor(), 0u);
    EXPECT_EQ(Row(0), "Save 1");
}

TEST_F(SaveList, AShortListShowsEmptyRowsAndAnEmptyOneRefusesTheFocus) {
    Fill(2);
    Focus();
    EXPECT_EQ(Row(0), "Save 0");
    EXPECT_EQ(Row(1), "Save 1");
    EXPECT_EQ(Row(2), "");  // the empty-slot text (no string tables here)
    EXPECT_FALSE(Enabled("NEXT"));

    // With no entries the list must not take the focus, so the current component is set to ABOVE
    // first and has to be the same after the attempt.
    Fill(0);
    screen.SetCurrentComponentAll(above);
    screen.subTypes.clear();
    Focus();
    EXPECT_EQ(screen.GetCurrentComponent(0), above);
}

TEST_F(SaveList, UpFromTheFirstEntryHandsTheFocusUp) {
    Fill(3);
    Focus();
    Move(2);
    EXPECT_EQ(screen.GetCurrentComponent(0), above);
    EXPECT_FALSE(Enabled("PREV"));
    // Row 0 still holds the cursor, but without the focus its box goes back to the plain frame
    // colour.
    EXPECT_EQ(list->GetBox(0)->GetIndexedValue(0), VokSaveList::kFrameColor);
}

TEST_F(SaveList, RemovingAnEntryKeepsTheWindowInsideTheList) {
    const struct {
        // Each case gives the entry count, then the selection, cursor and entry to remove, then
        // the selection and cursor expected and the name in the cursor's row. The window's first
        // entry is always selection minus cursor.
        int n;
        std::uint32_t selected, cursor, removed;
        std::uint32_t afterSelected, afterCursor;
        const char* selectedName;
    } cases[] = {
        {3, 2, 2, 2, 1, 1, "Save 1"},  // the last of three
        {5, 1, 1, 1, 1, 1, "Save 2"},  // the next save is selected, the window from 0
        {5, 3, 2, 0, 2, 2, "Save 3"},  // one before: the same save stays selected, in its row
        {5, 1, 0, 3, 1, 0, "Save 1"},  // one after: nothing moves
        {4, 3, 2, 3, 2, 2, "Save 2"},  // the last, the window full of entries
        {4, 3, 1, 0, 2, 2, "Save 3"},  // three left: the window from 0
    };
    for (const auto& c : cases) {
        Fill(c.n);
        list->SetSelection(c.selected, c.cursor);
        list->RemoveEntry(c.removed);
        EXPECT_EQ(list->GetEntryCount(), static_cast<std::uint32_t>(c.n - 1));
        EXPECT_EQ(list->GetSelected(), c.afterSelected) << c.n << " " << c.removed;
        EXPECT_EQ(list->GetCursor(), c.afterCursor) << c.n << " " << c.removed;
        // The name is checked as well as the index, because the same index can mean another save:
        // after entry 1 is removed, index 1 is Save 2.
        EXPECT_EQ(Row(list->GetCursor()), c.selectedName) << c.n << " " << c.removed;
        const std::uint32_t n = list->GetEntryCount();
        // The window never runs past the end while there are enough entries to fill it: with 4
        // left it may start at 1 at most, with 2 left only at 0.
        EXPECT_LE(list->GetFirst() + (n < 3 ? n : 3u), n);
    }
    list->RemoveEntry(99);  // past the end: nothing
    // The last case went from four entries to three, and an index past the end leaves that count
    // alone.
    EXPECT_EQ(list->GetEntryCount(), 3u);
}

TEST_F(SaveList, OwnerArraysOfUnequalLengthAreRefused) {
    Fill(2);
    KQArray<KQString> entries;
    entries.Add(KQString("one"));
    KQArray<KQUnicodeString> none;
    // One entry against no names is refused as a whole, so the two entries from Fill are still
    // there.
    EXPECT_FALSE(list->SetEntries(entries, none, none, KQArray<std::uint32_t>()));
    EXPECT_EQ(list->GetEntryCount(), 2u);
}

}  // namespace
