// The barrel list: three rows with the middle one selected, turned a step at a time over
// 200 ms by up and down, passing disabled items, flipping a two-item barrel, bobbing its
// arrows only with four or more items and flickering its overlay no faster than 100 ms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "ui/widgets/BarrelList.h"
#include "ui/widgets/KQButton.h"

namespace {

// Drives a BarrelList by messages and a hand-advanced clock, then reads the outcome from its three
// rows. Barrel builds the list under an Owner, which records what the list reports upwards.
// Navigate sends a direction, Run feeds Animate the advancing time in `now`, and Rows turns the
// rows into short labels that a test can compare. A press only starts a turn, so a test must Run
// past the turn's length before it checks rows at rest.
class Owner : public KQContainer {
public:
    // The id is kept for each message, but payload 0 is read only for a selection. The
    // dynamic_cast leaves `selected` null if that payload is not a component.
    void ProcessMessage(KQGameMessage* msg) override {
        ids.push_back(msg->GetMessageID());
        if (msg->GetMessageID() == kMsgID_ComponentSelected) selected = dynamic_cast<KQComponent*>(msg->GetPayload(0));
    }
    std::vector<std::uint16_t> ids;
    KQComponent* selected = nullptr;
};

// `list` is a plain pointer to a child of `owner` and is not deleted here. `now` carries on from
// one Run to the next, so time never goes back within a test.
struct Barrel {
    // `items` item buttons "B0".. labelled "i0".. (the first three are the rows), then PREV,
    // NEXT and STATIC.
    explicit Barrel(int items, int value = -1) {
        list = new BarrelList();
        owner.AddChild(list);
        for (int i = 0; i < items; ++i) {
            auto* button = new KQButton();
            button->SetName(("B" + std::to_string(i)).c_str());
            // The label has room for one digit, so it stays readable up to ten items.
            const std::u16string label = u"i" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            button->SetLabel(KQUnicodeString(label.c_str()));
            // The rows rest at Y 0, 20 and 40, the places the turn test compares with. Items from
            // the fourth on share 40 with the third row.
            button->SetRelativePosition(0, static_cast<std::int16_t>(20 * (i < 3 ? i : 2)));
            list->AddChild(button);
        }
        for (const char* name : {"PREV", "NEXT", "STATIC"}) {
            auto* c = new KQComponent();
            c->SetName(name);
            // Only PREV starts with P, so NEXT and STATIC both land at 70.
            c->SetRelativePosition(0, name[0] == 'P' ? -10 : 70);
            list->AddChild(c);
        }
        // A negative value stands for the item count; Barrel(4, 1) passes 1 on to test a value
        // below the minimum.
        list->SetValue(static_cast<std::uint32_t>(value < 0 ? items : value));
        // Finish runs after the children and the value are set, because the count and the rows are
        // read from the list straight afterwards.
        list->Finish();
    }
    // Payload 0 is the kind of UI message and payload 1 the direction. The message is released
    // here once the list has handled it.
    void Navigate(std::int32_t direction) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_UIMessage);
        msg->AddPayload(static_cast<int>(kUIMessage_Navigate));
        msg->AddPayload(static_cast<int>(direction));
        list->ProcessMessage(msg);
        msg->Release();
    }
    void Down() { Navigate(BarrelList::kDirectionForward); }
    void Up() { Navigate(BarrelList::kDirectionBack); }
    // Frames every 16 ms from `now` for `ms`.
    void Run(std::uint32_t ms) {
        // The time is rounded up to whole frames: Run(112) is exactly 7 frames, while Run(600)
        // takes 38 and advances 608 ms.
        for (std::uint32_t end = now + ms; now < end;) list->Animate(now += 16);
    }
    std::string Label(std::uint32_t row) const {
        const KQButton* b = list->GetRow(row);
        // Disabled and empty rows both read "-", so a test sees them alike.
        if (!b->HasStateBits(kState_Enabled)) return "-";
        // The range constructor narrows each UTF-16 unit to a char, which keeps these ASCII labels
        // intact.
        return std::string(b->GetLabel().CStr(), b->GetLabel().CStr() + b->GetLabel().Length());
    }
    std::vector<std::string> Rows() const { return {Label(0), Label(1), Label(2)}; }

    Owner owner;
    BarrelList* list = nullptr;
    std::uint32_t now = 1000;
};

TEST(BarrelList, FiveItemsTurnDownOneStepIn200Ms) {
    Barrel b(5);
    EXPECT_EQ(b.Rows(), (std::vector<std::string>{"i0", "i1", "i2"}));
    EXPECT_EQ(b.list->GetNextIndex(), 1);
    EXPECT_TRUE(b.list->GetRow(1)->HasStateBits(kState_Highlighted));
    b.Down();
    // 112 of the 200 ms leaves the turn unfinished; the second run makes it 224 ms, past the end.
    b.Run(112);
    EXPECT_TRUE(b.list->IsTurning());
    EXPECT_FALSE(b.list->GetOverlay()->IsVisible()) << "no overlay during a turn";
    EXPECT_LT(b.list->GetRow(2)->GetY(), 40) << "the bottom row slides up";
    EXPECT_LT(b.list->GetRow(1)->GetY(), 20);
    b.Run(112);
    EXPECT_FALSE(b.list->IsTurning());
    EXPECT_EQ(b.Rows(), (std::vector<std::string>{"i1", "i2", "i3"}));
    EXPECT_EQ(b.list->GetRow(2)->GetY(), 40) << "the rows are back at their places";
    EXPECT_EQ(b.list->GetRow(1)->GetY(), 20);
    b.Run(32);
    EXPECT_TRUE(b.list->GetOverlay()->IsVisible());
    // Up goes back; past the first item it wraps to the last.
    b.Up();
    b.Run(240);
    b.Up();
    b.Run(240);
    // The middle row went from i2 to i1 to i0, so the row above item 0 is filled from the end of
    // the list.
    EXPECT_EQ(b.Rows(), (std::vector<std::string>{"i4", "i0", "i1"}));
}

TEST(BarrelList, ADisabledItemIsPassedInOnePress) {
    Barrel b(5);
    b.list->SetItemEnabled(2, false);
    EXPECT_EQ(b.Rows(), (std::vector<std::string>{"i0", "i1", "-"}));
    b.Down();
    // Passing item 2 takes two turns of 200 ms, and 600 ms covers both.
    b.Run(600);
    EXPECT_FALSE(b.list->IsTurning());
    EXPECT_EQ(b.list->GetNextIndex(), 3) << "the press turned twice";
    EXPECT_EQ(b.Rows(), (std::vector<std::string>{"-", "i3", "i4"}));
    // A selection during a turn onto the disabled item is not reported.
    b.Up();
    b.Run(16);
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_ComponentSelected);
    msg->AddPayload(static_cast<KQObject*>(b.list->GetRow(1)));
    msg->AddPayload(false);
    b.list->ProcessMessage(msg);
    msg->Release();
    // The list of ids is empty as a whole, so the navigation did not send the owner a message
    // either.
    EXPECT_TRUE(b.owner.ids.empty());
}

TEST(BarrelList, ATwoItemBarrelFlipsEitherWay) {
    for (std::int32_t direction : {BarrelList::kDirectionBack, BarrelList::kDirectionForward}) {
        Barrel b(3);
        // The barrel is built with three buttons for its rows; blanking the third label and
        // running Finish again brings the count down to 2.
        b.list->GetRow(2)->SetLabel(KQUnicodeString());
        b.list->Finish();
        ASSERT_EQ(b.list->GetCount(), 2);
        EXPECT_EQ(b.Rows(), (std::vector<std::string>{"i0", "i1", "-"}));
        // Item 1 starts in the middle, so the first press brings i0 and later ones alternate,
        // whichever the direction.
        for (const char* middle : {"i0", "i1", "i0"}) {
            b.Navigate(direction);
            b.Run(240);
            EXPECT_EQ(b.Label(1), middle) << "direction " << direction;
        }
        EXPECT_EQ(b.Rows(), (std::vector<std::string>{"-", "i0", "i1"})) << "the item before the middle one only";
    }
}

TEST(BarrelList, ArrowsOnlyWithFourOrMoreItemsAndTheyBob) {
    const struct {
        int items;
        bool arrows;
    } cases[] = {{3, false}, {4, true}, {6, true}};
    for (const auto& c : cases) {
        Barrel b(c.items);
        EXPECT_EQ(b.list->AreArrowsShown(), c.arrows) << c.items;
        EXPECT_EQ(b.list->FindChild("PREV")->IsVisible(), c.arrows) << c.items;
    }
    Barrel b(4);
    b.list->Animate(1500 + 375);  // a quarter period: the bob is at its top, +3
    EXPECT_EQ(b.list->FindChild("PREV")->GetY(), -10 + 3);
    // The two arrows move against each other by the same 3 pixels: PREV to -7 while NEXT goes to
    // 67.
    EXPECT_EQ(b.list->FindChild("NEXT")->GetY(), 70 - 3);
    b.list->Animate(3000);
    EXPECT_EQ(b.list->FindChild("PREV")->GetY(), -10 - 3);
}

TEST(BarrelList, TheOverlayCyclesItsThreeFramesNoFasterThan101Ms) {
    Barrel b(4);
    std::vector<std::uint32_t> frames;
    std::uint32_t lastChange = 0;
    std::uint32_t last = b.list->GetOverlay()->GetValue();
    for (std::uint32_t t = 1000; t < 1800; t += 10) {
        b.list->Animate(t);
        const std::uint32_t frame = b.list->GetOverlay()->GetValue();
        if (frame == last) continue;
        // Zero means no change seen yet, so the first change is not measured. Times are sampled in
        // steps of 10, so a gap of at least 101 is seen as 110 or more.
        if (lastChange) {
            EXPECT_GE(t - lastChange, 101u);
        }
        lastChange = t;
        last = frame;
        frames.push_back(frame);
    }
    ASSERT_GE(frames.size(), 6u);
    EXPECT_EQ(std::vector<std::uint32_t>(frames.begin(), frames.begin() + 6),
              (std::vector<std::uint32_t>{1, 2, 0, 1, 2, 0}));
}

TEST(BarrelList, EveryItemDisabledMidTurnStopsTheStepping) {
    Barrel b(4);
    b.Down();
    b.Run(48);
    for (int i = 0; i < 4; ++i) b.list->SetItemEnabled(i, false);
    // One round of four items takes about 800 ms; 4000 ms would show a barrel that kept stepping
    // as still turning.
    b.Run(4000);
    EXPECT_FALSE(b.list->IsTurning()) << "one round at most, then it rests";
    b.Down();
    EXPECT_FALSE(b.list->IsTurning()) << "navigation is ignored while every item is disabled";
}

TEST(BarrelList, SelectionReportsTheItemsChildOrTheMiddleRow) {
    Barrel b(5);
    b.list->SelectItem(3);
    // No frame is run in between: SelectItem sets the rows at once, without a turn.
    EXPECT_EQ(b.Label(1), "i3");
    EXPECT_EQ(b.list->GetNextIndex(), 3);
    b.list->SelectItem(0);
    EXPECT_EQ(b.Rows(), (std::vector<std::string>{"i4", "i0", "i1"}));
    b.list->SelectItemByComponent(b.list->FindChild("B4"));
    auto select = [&] {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ComponentSelected);
        msg->AddPayload(static_cast<KQObject*>(b.list->GetRow(1)));
        msg->AddPayload(false);
        b.list->ProcessMessage(msg);
        msg->Release();
    };
    select();
    // The message names the middle row's button, which only displays item 4; the list replaces it
    // with that item's own child. With SetReportItem(false) the row itself is reported.
    EXPECT_EQ(b.owner.selected, b.list->FindChild("B4"));
    b.list->SetReportItem(false);
    select();
    EXPECT_EQ(b.owner.selected, b.list->GetRow(1));
}

TEST(BarrelList, AValueBelowThreeIsThreeButTooFewChildrenDrawNothing) {
    Barrel three(4, 1);
    EXPECT_TRUE(three.list->IsUsable());
    EXPECT_EQ(three.list->GetCount(), 3);
    BarrelList bare;
    auto* only = new KQButton();
    bare.AddChild(only);
    bare.SetValue(5);
    bare.Finish();
    EXPECT_FALSE(bare.IsUsable());
    // With one child there are not three rows, and these calls must still return without starting
    // a turn.
    bare.Animate(100);
    bare.UpdateChildren();
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_UIMessage);
    msg->AddPayload(static_cast<int>(kUIMessage_Navigate));
    msg->AddPayload(3);
    bare.ProcessMessage(msg);
    msg->Release();
    EXPECT_FALSE(bare.IsTurning());
}

}  // namespace
