// The dialog box, the action box and the action menu box on the game root: the dialog's
// answer to its owner, Back, the auto-close, the searching pie and its frame; the action
// box's message-box sequence and quads; the menu wedges' colours.
#include <gtest/gtest.h>

#include <sstream>

#include "presentation/hud/VokActionMenuBox.h"
#include "presentation/root/RootFixture.h"
#include "ui/component/KQColorTable.h"

namespace presentation_test {
namespace {

class ShellBoxesTest : public RootTest {
protected:
    // A selection of the dialog's child, as its button reports it.
    void Select(VokDialog* dialog, const char* name) {
        KQGameMessage* selected = KQGameMessage::Create(kMsgID_ComponentSelected);
        // The message carries the selected child itself, not its name, so the dialog and its owner
        // can tell which button it was.
        selected->AddPayload(static_cast<KQObject*>(dialog->FindChild(name)));
        dialog->ProcessMessage(selected);
        selected->Release();
        // ProcessMessage runs at once, but the closing it asks for takes effect only with this
        // update, so visibility is checked after it.
        mgr_->Update();
    }
};

// Receives what a dialog hands its owner.
struct Owner : KQContainer {
    // The two counts show which messages the dialog passed on. The handler does not call its base,
    // so a message ends here without side effects.
    int selections = 0;
    int backs = 0;
    void ProcessMessage(KQGameMessage* msg) override {
        if (msg->GetMessageID() == kMsgID_ComponentSelected) ++selections;
        if (msg->GetMessageID() == kMsgID_Back) ++backs;
    }
};

TEST_F(ShellBoxesTest, YesGoesToTheOwnerOnceAndClosesUnlessKeptOpen) {
    auto* owner = Screen(new Owner(), "OWNER");
    root_->OpenScreen("OWNER", false);
    static_cast<KQContainer*>(owner)->OpenScreen("DIALOG_YESNO", true);
    mgr_->Update();
    ASSERT_TRUE(IsOpen("DIALOG_YESNO"));
    EXPECT_EQ(yesNo_->GetOwner(), owner);
    Select(yesNo_, "YES");
    EXPECT_EQ(owner->selections, 1);
    EXPECT_FALSE(Visible("DIALOG_YESNO"));
    static_cast<KQContainer*>(owner)->OpenScreen("DIALOG_YESNO", true);
    mgr_->Update();
    // Set while the dialog is already open: the flag is looked at when the answer comes, so NO
    // still reaches the owner, as the second selection, but the dialog stays.
    yesNo_->SetKeepOpen(true);
    Select(yesNo_, "NO");
    EXPECT_EQ(owner->selections, 2);
    EXPECT_TRUE(Visible("DIALOG_YESNO"));
    // Back in an ordinary dialog changes nothing.
    KQGameMessage* back = KQGameMessage::Create(kMsgID_Back);
    // The same message is handed over twice with different flags, which is why it is released only
    // after the second time.
    yesNo_->ProcessMessage(back);
    mgr_->Update();
    EXPECT_TRUE(Visible("DIALOG_YESNO"));
    EXPECT_EQ(owner->backs, 0);
    yesNo_->SetBackToOwner(true);
    // Keeping open has to be switched off again, or the Back would be checked on a dialog that is
    // meant to stay.
    yesNo_->SetKeepOpen(false);
    yesNo_->ProcessMessage(back);
    back->Release();
    mgr_->Update();
    EXPECT_EQ(owner->backs, 1);
    EXPECT_FALSE(Visible("DIALOG_YESNO"));
}

TEST_F(ShellBoxesTest, TheYesNoPairLinksToEachOtherAndSelectReportsMissingButtons) {
    // The navigation links hold child indices, so the expected values are looked up by name and do
    // not depend on the order of the children.
    const std::int32_t yes = yesNo_->FindChildIndex("YES"), no = yesNo_->FindChildIndex("NO");
    EXPECT_EQ(yesNo_->FindChild("YES")->GetNavLink(0), no);
    EXPECT_EQ(yesNo_->FindChild("YES")->GetNavLink(2), yes);
    EXPECT_EQ(yesNo_->FindChild("NO")->GetNavLink(1), yes);
    EXPECT_TRUE(yesNo_->SelectNoButton());
    EXPECT_EQ(yesNo_->GetCurrentComponent(0), yesNo_->FindChild("NO"));
    // This dialog has no cancel button; the call reports that by returning false.
    EXPECT_FALSE(yesNo_->SelectCancelButton());
}

TEST_F(ShellBoxesTest, AutoCloseClosesOnTheFirstFrameAfterItsTime) {
    root_->OpenScreen("DIALOG_INFO_NO_OK", false);
    // Counted from the opening at time t: after two frames of 1000 ms it is exactly t + 2000 and
    // the dialog is still open, so the limit itself does not close it. The 16 ms frame, at t +
    // 2016, does.
    cableDialog_->SetAutoClose(2000);
    Frame(1000);
    cableDialog_->UpdateRenderNode();
    Frame(1000);  // exactly t + 2000
    cableDialog_->UpdateRenderNode();
    mgr_->Update();
    EXPECT_TRUE(IsOpen("DIALOG_INFO_NO_OK"));
    Frame(16);
    cableDialog_->UpdateRenderNode();
    mgr_->Update();
    EXPECT_FALSE(IsOpen("DIALOG_INFO_NO_OK"));
}

TEST_F(ShellBoxesTest, TheSearchPieVisitsTheFourCornersHalfASecondApart) {
    auto* dialog = Screen(new VokDialog(), "DIALOG_SEARCH");
    auto* icon = Child<KQContainer>(dialog, "SEARCHING_ICON");
    KQComponent* pie = Child<KQComponent>(icon, "SEARCH_PIE");
    dialog->Finish();
    dialog->Show(true);
    // The fifth entry repeats the first, which checks that the pie goes round again after the
    // fourth corner.
    const std::int16_t corners[5][2] = {{21, 4}, {21, 21}, {4, 21}, {4, 4}, {21, 4}};
    for (const auto& corner : corners) {
        // 400 ms are too few for a move, and the 101 that follow make 501, just over half a
        // second. Each round therefore moves the pie by one corner.
        Frame(400);
        dialog->UpdateRenderNode();
        Frame(101);
        dialog->UpdateRenderNode();
        EXPECT_EQ(pie->GetX(), corner[0]);
        EXPECT_EQ(pie->GetY(), corner[1]);
    }
}

TEST_F(ShellBoxesTest, TheFrameIsFourEdgesAndTheFillInside) {
    auto* dialog = Screen(new VokDialog(), "DIALOG_FRAME");
    dialog->SetRelativePosition(220, 190);
    dialog->SetSize(200, 100);
    dialog->SetStateBits(kState_HasRenderNode, true);
    dialog->UpdatePosition();
    KQComponent::SetUICoordinateScale(640.0f, 480.0f);
    dialog->CreateRenderNode();
    const KQScreenSpaceModel* model = dialog->GetRenderNode();
    ASSERT_NE(model, nullptr);
    // Five quads of four vertices each. The four edges take 0 to 15, so the fill begins at 16.
    ASSERT_EQ(model->GetNumberOfVertices(), 20u);
    // Vertex 16 is the fill's top left, 19 its bottom right, in screen fractions.
    const float ox = KQComponent::GetUIOffsetX(), oy = KQComponent::GetUIOffsetY();
    // The edges are 4 thick: 220 + 4 = 224 and 190 + 4 = 194 at the top left, 220 + 200 - 4 = 416
    // and 190 + 100 - 4 = 286 at the bottom right. The offset is added back before the fraction is
    // scaled to 640 by 480.
    EXPECT_NEAR((model->GetVertexPosition(16).x + ox) * 640.0f, 224.0f, 0.01f);
    EXPECT_NEAR((model->GetVertexPosition(16).y + oy) * 480.0f, 194.0f, 0.01f);
    EXPECT_NEAR((model->GetVertexPosition(19).x + ox) * 640.0f, 416.0f, 0.01f);
    EXPECT_NEAR((model->GetVertexPosition(19).y + oy) * 480.0f, 286.0f, 0.01f);
}

TEST_F(ShellBoxesTest, AMessageBoxOfTwoSecondsShowsFor285AndEmptiesItsText) {
    box_->SetStateBits(kState_HasRenderNode, true);
    MessageBox(VokRootContainer::kNoStringID, "Two seconds", 2.0f);
    ASSERT_TRUE(IsOpen("ACTION_INFO"));
    EXPECT_EQ(box_->GetBoxWidth(), 40);
    EXPECT_EQ(box_->GetBoxHeight(), 36);
    std::uint32_t shown = 0;
    // The limit of 5000 ms ends the loop if the box never closes, and the upper bound below then
    // fails instead of the test hanging.
    while (IsOpen("ACTION_INFO") && shown < 5000) {
        Frame(10);
        box_->UpdateRenderNode();
        mgr_->Update();
        shown += 10;
    }
    EXPECT_GE(shown, 2850u);
    // The time advances in steps of 10 ms, so the close is seen a little after 2850; the bound
    // allows two steps.
    EXPECT_LE(shown, 2870u);
    EXPECT_EQ(box_->GetText().Length(), 0u);
}

TEST_F(ShellBoxesTest, HidingInPhaseTwoRestartsAt40By36AndTheQuadsFollowThePhase) {
    box_->SetStateBits(kState_HasRenderNode, true);
    MessageBox(VokRootContainer::kNoStringID, "Box", 5.0f);
    box_->CreateRenderNode();
    // Two steps of 160 ms lead through the phases: the first reaches phase 1 with 13 quads, the
    // second phase 2 with 9.
    Frame(160);
    box_->UpdateRenderNode();
    EXPECT_EQ(box_->GetPhase(), 1);
    EXPECT_EQ(box_->GetQuadsUsed(), 13u) << "the flash";
    Frame(160);
    box_->UpdateRenderNode();
    EXPECT_EQ(box_->GetPhase(), 2);
    EXPECT_EQ(box_->GetQuadsUsed(), 9u);
    root_->CloseScreen("ACTION_INFO");
    // Reopened without an update in between, and the box is already back in phase 0 at its
    // starting size.
    root_->OpenScreen("ACTION_INFO", false);
    EXPECT_EQ(box_->GetPhase(), 0);
    EXPECT_EQ(box_->GetBoxWidth(), 40);
    EXPECT_EQ(box_->GetBoxHeight(), 36);
    // Value 1 selects the tabbed form. The render node is created anew and the geometry updated
    // before the quads are counted.
    box_->SetValue(1);
    box_->CreateRenderNode();
    box_->UpdateGeometry();
    EXPECT_EQ(box_->GetQuadsUsed(), 16u) << "the tabbed box";
}

TEST_F(ShellBoxesTest, ABoxWithFewerRectanglesThanItDrawsDrawsNothing) {
    auto* bare = Screen(new VokActionBox(), "BARE");
    // Two rectangles are too few for this box. The shortage is carried through Save and Load, and
    // the loaded copy is the one examined.
    bare->GetTextureRects().SetSize(2);
    bare->SetIndexedValue(0, 84);
    std::stringstream stream;
    bare->Save(stream);
    auto* loaded = new VokActionBox();
    ASSERT_TRUE(loaded->Load(stream));
    EXPECT_FALSE(loaded->IsDrawable());
    // The render node is forced on, so the zero quads come from the box's own refusal and not from
    // a missing node.
    loaded->SetStateBits(kState_HasRenderNode, true);
    loaded->CreateRenderNode();
    loaded->UpdateGeometry();
    EXPECT_EQ(loaded->GetQuadsUsed(), 0u);
    delete loaded;
}

TEST_F(ShellBoxesTest, ADisabledItemKeepsTheDisabledColourWhileHighlighted) {
    KQColorTableMgr* colors = KQColorTableMgr::Create();
    colors->Clear();
    // Entry n is (n / 100, 0, 0, 1): every id its own colour.
    auto* table = new KQColorTable();
    // The red part tells the ids apart: entry 84 is 0.84, so equal colours mean equal ids in the
    // checks below.
    for (int n = 0; n < 100; ++n) table->AddColor(n / 100.0f, 0.0f, 0.0f, 1.0f);
    colors->AddTable(table);
    VokActionMenuBox menu;
    menu.SetIndexedValue(0, 84);
    menu.SetItemDisabled(2, true);
    // Item 2 is now both disabled and highlighted, and the disabled colour must win.
    menu.SetHighlight(2);
    EXPECT_EQ(menu.ItemColor(2), colors->GetColor(VokActionMenuBox::kDisabledColorID));
    menu.SetHighlight(1);
    EXPECT_EQ(menu.ItemColor(1), colors->GetColor(VokActionMenuBox::kHighlightColorID));
    // -1 takes the highlight away, so every item but the disabled one returns to colour 84, the id
    // set as indexed value 0.
    menu.SetHighlight(-1);
    for (std::uint32_t k = 0; k < 4; ++k) {
        if (k != 2) {
            EXPECT_EQ(menu.ItemColor(k), colors->GetColor(84));
        }
    }
    // Guards the checks above: were the two colours equal, they could not tell a disabled item
    // from an ordinary one.
    EXPECT_NE(colors->GetColor(84), colors->GetColor(VokActionMenuBox::kDisabledColorID));
}

}  // namespace
}  // namespace presentation_test
