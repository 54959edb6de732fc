// The action-menu buttons of the player's soldier: a tap of the inventory button takes the
// next item; a hold past 250 ms opens the inventory menu (the pad's menu bindings), where a
// d-pad release takes the slot of its direction or closes on an empty one, and the face
// button closes it; and only this console's pads are heard.
#include <gtest/gtest.h>

#include <optional>

#include "frame/input/KQInput.h"
#include "frame/input/RecordingInputMgr.h"
#include "sim/objects/GameObjectFixture.h"
#include "simulation/CombatFixture.h"
#include "simulation/SimulationFixture.h"
#include "simulation/avatars/AvatarsTestFixture.h"
#include "simulation/avatars/SimAvatarMenuButtons.h"
#include "state/IVokStateMgr.h"

namespace simulation_test {
namespace {

// The id under which SetUp lists the soldier. The inventory button's message names it, and the
// slot selections must name it again.
constexpr std::uint32_t kAvatar = 4;

// A soldier whose first slots hold the items the test gives.
class KitSoldier : public TestController {
public:
    KitSoldier() { mHuman = true; }
    // The soldier owns the one reference each item was created with; a slot left empty is null and
    // is skipped.
    ~KitSoldier() override {
        for (FakeItem* item : mItems)
            if (item) item->Release();
    }
    // A slot outside 0 to 3 answers null, just as an empty one does.
    KQObject* GetItem(std::int32_t slot) const override { return slot >= 0 && slot < 4 ? mItems[slot] : nullptr; }
    FakeItem* mItems[4] = {};
};

class MenuButtonsTest : public sim_test::GameObjectTest {
protected:
    void SetUp() override {
        GameObjectTest::SetUp();
        previousState_ = IVokStateMgr::Set(&state_);
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
        previousInput_ = IVokInputMgr::Set(&input_);
        handlers_.Objects()[kAvatar] = &soldier_;
        soldier_.mItems[0] = new FakeItem(FakeItem::kFirearm, 0);
        soldier_.mItems[1] = new FakeItem(FakeItem::kFirearm, 1);
        soldier_.mItems[2] = new FakeItem(FakeItem::kThrown, 2);
        buttons_.RegisterHandlers();
        // Slot 3 is listened for although no test expects it; without that, a count of zero for it
        // would prove nothing.
        received_.Listen({kMsgID_SelectSlot0, kMsgID_SelectSlot1, kMsgID_SelectSlot2, kMsgID_SelectSlot3,
                          kMsgID_SelectNextItem});
    }
    void TearDown() override {
        received_.Stop();
        buttons_.UnregisterHandlers();
        handlers_.Objects().erase(kAvatar);
        IVokInputMgr::Set(previousInput_);
        IVokStateMgr::Set(previousState_);
        GameObjectTest::TearDown();
    }
    // A message of player 0's pad; from another system when from is set.
    static void Send(KQGameMessage* msg, std::optional<KQSystemIDValue> from = std::nullopt) {
        msg->SetSenderPlayerNdx(0);
        // A sender alone is not all that marks a foreign message; it is also flagged as incoming,
        // as if it had come over the network.
        if (from) {
            msg->SetSender(*from);
            msg->SetIncoming();
        }
        IKQGameMessageMgr::SendLocal(msg);
        msg->Release();
    }
    static void Inventory(bool pressed, std::optional<KQSystemIDValue> from = std::nullopt) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_InventoryActionMenu);
        msg->AddPayload(static_cast<unsigned int>(kAvatar));
        msg->AddPayload(pressed);
        Send(msg, from);
    }
    // The press flag is left out of the payload when it is not given, as with the close messages;
    // the direction messages carry it.
    static void Button(std::uint16_t id, std::int32_t button, std::optional<bool> pressed) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->AddPayloadLong(button);
        if (pressed) msg->AddPayload(*pressed);
        Send(msg);
    }
    // The d-pad pressed and let go.
    static void Direction(std::int32_t button) {
        // The choice falls on the release, so the press is sent first and both halves are needed.
        Button(kMsgID_ActionsMenuDirection, button, true);
        Button(kMsgID_ActionsMenuDirection, button, false);
    }
    // Holds the inventory button until its menu opens.
    void OpenInventory() {
        // The menu opens in Update, not when the press arrives. At 200 ms the hold is short of the
        // 250 ms limit, and at 300 ms it is past it. A failed ASSERT here leaves only this helper,
        // and the calling test runs on.
        Inventory(true);
        Run(200);
        buttons_.Update();
        ASSERT_EQ(buttons_.GetOpenMenu(0), SimAvatarMenuButtons::kNoMenu) << "not yet at 200 ms";
        Run(100);
        buttons_.Update();
        ASSERT_EQ(buttons_.GetOpenMenu(0), SimAvatarMenuButtons::kInventory);
    }
    // Counts everything since SetUp, so a test that loops has to compare with an earlier count.
    std::size_t Count(std::uint16_t id) const { return received_.Of(id).size(); }

    VokStateStandIn state_;
    tavrin::test::RecordingInputMgr input_;
    KitSoldier soldier_;
    SimAvatarMenuButtons buttons_;
    Received received_;

private:
    IVokStateMgr* previousState_ = nullptr;
    IVokInputMgr* previousInput_ = nullptr;
};

TEST_F(MenuButtonsTest, EachDirectionOfTheInventoryMenuTakesItsSlotOrClosesOnAnEmptyOne) {
    const struct {
        std::int32_t button;
        std::optional<std::uint16_t> selects;
    } rows[] = {
        {kXbButtonDPadDown, kMsgID_SelectSlot2},  // the grenade
        {kXbButtonDPadUp, kMsgID_SelectSlot0},
        {kXbButtonDPadLeft, kMsgID_SelectSlot1},
        {kXbButtonDPadRight, std::nullopt},  // slot 3 is empty
    };
    // The rows share one fixture. Each must end with the menu closed and the button released, or
    // the next OpenInventory would not start from a fresh press.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        input_.mCalls.clear();
        OpenInventory();
        EXPECT_EQ(input_.mCalls, (std::vector<std::string>{"action 0"}));
        // The second index is the menu's own entry number, not the slot: entry 0 stands for slot
        // 3, which SetUp leaves empty.
        EXPECT_EQ(buttons_.IsItemDisabled(0, 0), true) << "slot 3";
        const std::size_t before = row.selects ? Count(*row.selects) : 0;
        Direction(row.button);
        if (row.selects) {
            ASSERT_EQ(Count(*row.selects), before + 1);
            const KQGameMessage* chosen = received_.Of(*row.selects).back();
            EXPECT_EQ(chosen->GetPayloadUInt(0), kAvatar);
            EXPECT_TRUE(chosen->GetPayloadBool(1));
        }
        EXPECT_EQ(buttons_.GetOpenMenu(0), SimAvatarMenuButtons::kNoMenu);
        // The pad goes to the menu bindings and back exactly once, also in the row where the empty
        // slot selects nothing.
        EXPECT_EQ(input_.mCalls, (std::vector<std::string>{"action 0", "game 0"}));
        // Letting go of the button afterwards is no tap.
        Inventory(false);
        // The hold already opened the menu, so its release must not count as a tap as well;
        // otherwise the item just chosen would be replaced by the next one.
        EXPECT_EQ(Count(kMsgID_SelectNextItem), 0u);
    }
    EXPECT_EQ(Count(kMsgID_SelectSlot3), 0u);
}

TEST_F(MenuButtonsTest, ATapTakesTheNextItemAndOnlyItsOwnFaceButtonClosesTheMenu) {
    Inventory(true);
    Run(100);
    Inventory(false);
    // Update runs after the release to show that a 100 ms tap does not open the menu late.
    buttons_.Update();
    EXPECT_EQ(Count(kMsgID_SelectNextItem), 1u);
    EXPECT_EQ(buttons_.GetOpenMenu(0), SimAvatarMenuButtons::kNoMenu);
    EXPECT_TRUE(input_.mCalls.empty());
    // A direction with no menu open does nothing.
    Direction(kXbButtonDPadDown);
    EXPECT_EQ(Count(kMsgID_SelectSlot2), 0u);

    OpenInventory();
    Button(kMsgID_CloseActionsMenus, kXbButtonA, std::nullopt);
    // The inventory menu has its own closing button, B, so A leaves it open.
    EXPECT_EQ(buttons_.GetOpenMenu(0), SimAvatarMenuButtons::kInventory) << "A closes the equipment menu";
    Button(kMsgID_CloseActionsMenus, kXbButtonB, std::nullopt);
    EXPECT_EQ(buttons_.GetOpenMenu(0), SimAvatarMenuButtons::kNoMenu);
    EXPECT_EQ(input_.mCalls.back(), "game 0");
    Inventory(false);
    EXPECT_EQ(Count(kMsgID_SelectNextItem), 1u) << "the release after the menu is no tap";
}

TEST_F(MenuButtonsTest, AnotherConsolesButtonsAndTheEndOfTheActionPhaseOpenNothing) {
    // The press is the same as in the other tests except for its sender, system 1, and the 300 ms
    // that follow would open the menu for a local press.
    Inventory(true, 1);
    Run(300);
    buttons_.Update();
    EXPECT_EQ(buttons_.GetOpenMenu(0), SimAvatarMenuButtons::kNoMenu);
    Inventory(true);
    // The phase changes while the button is down and before the limit is reached, so the hold is
    // under way but no menu is open yet.
    state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_SinglePlayer);
    Run(300);
    buttons_.Update();
    EXPECT_EQ(buttons_.GetOpenMenu(0), SimAvatarMenuButtons::kNoMenu);
    // The press itself is forgotten, not just kept from opening the menu.
    EXPECT_FALSE(buttons_.IsPressed(0, SimAvatarMenuButtons::kInventory));
    EXPECT_TRUE(input_.mCalls.empty());
}

}  // namespace
}  // namespace simulation_test
