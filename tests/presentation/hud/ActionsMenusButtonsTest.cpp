// The action menus' buttons of the player's soldier: a tap of the inventory button takes the
// next item; a hold past 250 ms opens the inventory menu (the pad's menu bindings), where a
// d-pad release takes the slot of its direction or closes on an empty one, and the face
// button closes it; a hold of the team button opens the team menu, whose items give the
// squad orders the platoon can take; the hold-fire button toggles the platoon's hold fire;
// the inventory menu shows each filled slot's model beside its wedge, placed for the view's
// pane; and only this console's pads are heard.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "data/equipment/GunFile.h"
#include "frame/input/KQInput.h"
#include "presentation/hud/ActionsMenus.h"
#include "frame/input/RecordingInputMgr.h"
#include "sim/objects/GameObjectFixture.h"
#include "simulation/CombatFixture.h"
#include "simulation/SimulationFixture.h"
#include "simulation/avatars/AvatarsTestFixture.h"
#include "simulation/orders/ISimSquadOrderAI.h"
#include "simulation/orders/SimSquadOrders.h"
#include "state/IVokStateMgr.h"

namespace simulation_test {
namespace {

// Player 0's avatar ID, the soldier's object ID and the first payload of the avatar messages are
// this one number. SetUp ties the first two together, and IsOrderAllowed below refuses a soldier
// with another ID.
constexpr std::uint32_t kAvatar = 4;

// A soldier whose first slots hold the items the test gives.
class KitSoldier : public TestController {
public:
    KitSoldier() { mHuman = true; }
    // The soldier holds one reference to each item put into mItems. A test that releases an item
    // early has to null its slot too, or this loop releases it a second time.
    ~KitSoldier() override {
        for (FakeItem* item : mItems)
            if (item) item->Release();
    }
    // Slots outside 0 to 3 answer null like an empty slot, so a caller that walks past the fourth
    // slot reads nothing beyond the array.
    KQObject* GetItem(std::int32_t slot) const override { return slot >= 0 && slot < 4 ? mItems[slot] : nullptr; }
    FakeItem* mItems[4] = {};
};

// A simulation whose platoon takes the orders of its set, and that keeps the orders sent.
class OrderSimulation : public IVokSimulationMgr {
public:
    // One SendOrder call as the tests compare it; the position passed with the order is dropped.
    struct Sent {
        std::uint32_t order;
        ISimHuman* soldier;
        std::uint32_t target;
        bool flag;
    };
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void DumpMemoryStats() override {}
    void SetPlayerRunSpeed(float) override {}
    // The position and the controller are ignored: an order is allowed exactly when the test has
    // put it in mTakes. With mTakes left empty the answer is no for all orders.
    bool IsOrderAllowed(std::uint32_t soldierID, const KQVector3&, std::uint32_t order, IVokSimController*) override {
        return soldierID == kAvatar && mTakes.count(order) != 0;
    }
    void SendOrder(std::uint32_t order, ISimHuman* soldier, std::uint32_t targetID, const KQVector3&,
                   bool flag) override {
        mSent.push_back({order, soldier, targetID, flag});
    }
    // The target is fixed at 77 so that a tap's order can be told from a menu's: the tap passes
    // this target on, while the menu's orders carry kInvalidGameObjectID.
    std::uint32_t GetContextOrder(std::uint32_t, KQVector3& point, std::uint32_t& targetID) override {
        point = KQVector3(1.0f, 2.0f, 0.0f);
        targetID = 77;
        return mContext;
    }
    std::uint32_t mContext = 0;
    std::set<std::uint32_t> mTakes;
    std::vector<Sent> mSent;
};

// The platoon's holds as the AI manager answers them.
class HoldingPlatoon : public ISimSquadOrderAI {
public:
    bool CanIssueOrder(const std::int32_t&, const KQVector3&, VokSimController*, std::int32_t) override { return true; }
    // The commander's ID is ignored in both hold answers, so these flags cannot show which soldier
    // was asked about.
    bool IsHoldingPosition(const std::int32_t&) const override { return mPosition; }
    bool IsHoldingFire(const std::int32_t&) const override { return mFire; }
    bool mPosition = false;
    bool mFire = false;
};

class ActionsMenusButtonsTest : public sim_test::GameObjectTest {
protected:
    void SetUp() override {
        GameObjectTest::SetUp();
        // Each Set hands back the manager it replaces; TearDown needs these pointers to undo the
        // swap.
        previousState_ = IVokStateMgr::Set(&state_);
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
        previousInput_ = IVokInputMgr::Set(&input_);
        previousSimulation_ = IVokSimulationMgr::Set(&simulation_);
        previousAI_ = ISimSquadOrderAI::Set(&platoon_);
        state_.PlayerAt(0).mAvatarID = kAvatar;
        handlers_.Objects()[kAvatar] = &soldier_;
        // Slot 3 stays empty, which gives the tests one direction with nothing to take.
        soldier_.mItems[0] = new FakeItem(FakeItem::kFirearm, 0);
        soldier_.mItems[1] = new FakeItem(FakeItem::kFirearm, 1);
        soldier_.mItems[2] = new FakeItem(FakeItem::kThrown, 2);
        soldier_.SetGameObjectID(kAvatar);
        buttons_.Initialize(nullptr);
        // In the action phase, outside a vehicle mission, with one view: the state in which a hold
        // can open its menu.
        buttons_.Reset(true, false, 1);
        // The slot and next-item messages are what most tests count. A test about other messages
        // has to stop the recorder and listen for its own IDs.
        received_.Listen({kMsgID_SelectSlot0, kMsgID_SelectSlot1, kMsgID_SelectSlot2, kMsgID_SelectSlot3,
                          kMsgID_SelectNextItem});
    }
    void TearDown() override {
        // The recorder and the menus stop listening first, then the managers go back in the
        // reverse order of SetUp. This has to happen before the fixture's members die, since the
        // global pointers would otherwise still lead to them.
        received_.Stop();
        buttons_.UnregisterHandlers();
        handlers_.Objects().erase(kAvatar);
        ISimSquadOrderAI::Set(previousAI_);
        IVokSimulationMgr::Set(previousSimulation_);
        IVokInputMgr::Set(previousInput_);
        IVokStateMgr::Set(previousState_);
        GameObjectTest::TearDown();
    }
    // A message of player 0's pad; from another system when from is set.
    static void Send(KQGameMessage* msg, std::optional<KQSystemIDValue> from = std::nullopt) {
        // The player index is 0 even when the message comes from another system, so the sender is
        // the one thing that sets such a message apart from the player's own.
        msg->SetSenderPlayerNdx(0);
        if (from) {
            msg->SetSender(*from);
            msg->SetIncoming();
        }
        IKQGameMessageMgr::SendLocal(msg);
        // Send uses up the caller's reference, so a message must not be touched after it is passed
        // in.
        msg->Release();
    }
    // The payload order matters: the avatar's ID first, the pressed flag second. The slot messages
    // that the menus send are read back in the same order.
    static void Avatar(std::uint16_t id, bool pressed, std::optional<KQSystemIDValue> from = std::nullopt) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->AddPayload(static_cast<unsigned int>(kAvatar));
        msg->AddPayload(pressed);
        Send(msg, from);
    }
    static void Inventory(bool pressed, std::optional<KQSystemIDValue> from = std::nullopt) {
        Avatar(kMsgID_InventoryActionMenu, pressed, from);
    }
    static void Team(bool pressed) { Avatar(kMsgID_TeamActionMenu, pressed); }
    // Direction messages carry a pressed flag after the button; the messages that close a menu are
    // sent without one, which is what the empty optional stands for.
    static void Button(std::uint16_t id, std::int32_t button, std::optional<bool> pressed) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->AddPayloadLong(button);
        if (pressed) msg->AddPayload(*pressed);
        Send(msg);
    }
    // The d-pad pressed and let go.
    static void Direction(std::int32_t button) {
        Button(kMsgID_ActionsMenuDirection, button, true);
        Button(kMsgID_ActionsMenuDirection, button, false);
    }
    // Holds the inventory button until its menu opens.
    void OpenInventory() {
        // The button is still held when this returns, so a test that wants to open the menu again
        // sends the release first. A failed ASSERT leaves just this helper, and the calling test
        // goes on.
        Inventory(true);
        Run(200);
        Update();
        ASSERT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kNoMenu) << "not yet at 200 ms";
        // 200 and 100 ticks make 300, past the 250 of the hold.
        Run(100);
        Update();
        ASSERT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kInventory);
    }
    // Holds the team button until its menu opens.
    void OpenTeam() {
        Team(true);
        Run(300);
        Update();
        ASSERT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kTeam);
    }
    // The player's view drawn once (one view, no platoon).
    void Update() { buttons_.Update(*soldier_.GetSimHumanInterface(), 0, 0, 1, nullptr, nullptr, 640.0f, 480.0f); }
    // The tests do not clear the recorded messages between the rows of a table, so a loop compares
    // with the count taken before its step.
    std::size_t Count(std::uint16_t id) const { return received_.Of(id).size(); }

    // Members die in the reverse of this order: the recorder and the menus go before the soldier
    // and the managers they were used with.
    OrderSimulation simulation_;
    HoldingPlatoon platoon_;
    VokStateStandIn state_;
    tavrin::test::RecordingInputMgr input_;
    KitSoldier soldier_;
    ActionsMenus buttons_;
    Received received_;

private:
    IVokStateMgr* previousState_ = nullptr;
    IVokInputMgr* previousInput_ = nullptr;
    IVokSimulationMgr* previousSimulation_ = nullptr;
    ISimSquadOrderAI* previousAI_ = nullptr;
};

// Item i of the inventory menu holds slot (i + 3) mod 4, and the directions right, up, left and
// down are items 0, 1, 2 and 3. Down is therefore item 3 with slot 2, up is item 1 with slot 0,
// and right is item 0 with slot 3.
TEST_F(ActionsMenusButtonsTest, EachDirectionOfTheInventoryMenuTakesItsSlotOrClosesOnAnEmptyOne) {
    const struct {
        std::int32_t button;
        std::optional<std::uint16_t> selects;
    } rows[] = {
        {kXbButtonDPadDown, kMsgID_SelectSlot2},  // the grenade
        {kXbButtonDPadUp, kMsgID_SelectSlot0},
        {kXbButtonDPadLeft, kMsgID_SelectSlot1},
        {kXbButtonDPadRight, std::nullopt},  // slot 3 is empty
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        // Emptied for each row, so that the exact lists below cover one opening and one closing.
        input_.mCalls.clear();
        OpenInventory();
        // Opening switches player 0's pad to the menu bindings once; the updates made while the
        // button is held add no further call.
        EXPECT_EQ(input_.mCalls, (std::vector<std::string>{"action 0"}));
        // Item 0 stands for slot 3, the one that SetUp leaves empty.
        EXPECT_EQ(buttons_.IsItemDisabled(0, 0), true) << "slot 3";
        const std::size_t before = row.selects ? Count(*row.selects) : 0;
        Direction(row.button);
        if (row.selects) {
            ASSERT_EQ(Count(*row.selects), before + 1);
            const KQGameMessage* chosen = received_.Of(*row.selects).back();
            // The chosen slot goes out in the shape of a button press: the avatar's ID, then true.
            EXPECT_EQ(chosen->GetPayloadUInt(0), kAvatar);
            EXPECT_TRUE(chosen->GetPayloadBool(1));
        }
        EXPECT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kNoMenu);
        // Closing brings the game bindings back whether the direction took an item or met an empty
        // one.
        EXPECT_EQ(input_.mCalls, (std::vector<std::string>{"action 0", "game 0"}));
        // Letting go of the button afterwards is no tap.
        Inventory(false);
        EXPECT_EQ(Count(kMsgID_SelectNextItem), 0u);
    }
    // The right direction ran with the others, and the empty slot was not selected by any row.
    EXPECT_EQ(Count(kMsgID_SelectSlot3), 0u);
}

// The release decides what a short press means: after 100 ticks the hold has not run out, so the
// release sends the next-item message and the pad's bindings are left alone.
TEST_F(ActionsMenusButtonsTest, ATapTakesTheNextItemAndOnlyItsOwnFaceButtonClosesTheMenu) {
    Inventory(true);
    Run(100);
    Inventory(false);
    Update();
    EXPECT_EQ(Count(kMsgID_SelectNextItem), 1u);
    EXPECT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kNoMenu);
    EXPECT_TRUE(input_.mCalls.empty());
    // A direction with no menu open does nothing.
    Direction(kXbButtonDPadDown);
    EXPECT_EQ(Count(kMsgID_SelectSlot2), 0u);

    OpenInventory();
    // A face button closes just the menu it belongs to. B belongs to the inventory menu, and a
    // press of A must leave both the menu and the bindings as they are.
    Button(kMsgID_CloseActionsMenus, kXbButtonA, std::nullopt);
    EXPECT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kInventory) << "A closes the equipment menu";
    Button(kMsgID_CloseActionsMenus, kXbButtonB, std::nullopt);
    EXPECT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kNoMenu);
    EXPECT_EQ(input_.mCalls.back(), "game 0");
    Inventory(false);
    // The count is still the one from the tap at the start of the test.
    EXPECT_EQ(Count(kMsgID_SelectNextItem), 1u) << "the release after the menu is no tap";
}

TEST_F(ActionsMenusButtonsTest, AnotherConsolesButtonsAndTheEndOfTheActionPhaseOpenNothing) {
    // The player index and the avatar are those of this console's player, so it is the sender
    // alone that makes the menus ignore the press.
    Inventory(true, 1);
    Run(300);
    Update();
    EXPECT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kNoMenu);
    Inventory(true);
    // The hold has begun when the reset comes. Were it kept, the 300 ticks that follow would open
    // the inventory menu outside the action phase.
    buttons_.Reset(false, false, 1);  // the action phase ends
    Run(300);
    Update();
    EXPECT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kNoMenu);
    EXPECT_FALSE(buttons_.IsPressed(0, ActionsMenus::kInventory));
    EXPECT_TRUE(input_.mCalls.empty());
}

// An item's order is looked up by direction and sent if IsOrderAllowed agrees. The menu closes and
// the bindings return in either case, so a refused order differs from a given one just by the
// empty mSent.
TEST_F(ActionsMenusButtonsTest, TheTeamMenuGivesTheOrderOfItsDirectionWhileThePlatoonCanTakeIt) {
    using O = SimSquadOrders;
    // Flank right is left out on purpose, which makes item 0 the disabled one.
    simulation_.mTakes = {O::kOrder_SquadSuppress, O::kOrder_FlankLeft, O::kOrder_HoldPosition};
    // With the platoon already holding, the hold-position item has to send false; the end of the
    // test covers the other way round.
    platoon_.mPosition = true;
    const struct {
        std::int32_t button;
        std::optional<std::uint32_t> order;
        bool flag;
    } rows[] = {
        {kXbButtonDPadUp, O::kOrder_SquadSuppress, false},
        {kXbButtonDPadLeft, O::kOrder_FlankLeft, false},
        {kXbButtonDPadRight, std::nullopt, false},  // the platoon cannot flank right now
        {kXbButtonDPadDown, O::kOrder_HoldPosition, false},  // holding: the item lifts the hold
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        // Both records start empty for each row, so the sizes and lists checked below belong to
        // this row alone.
        simulation_.mSent.clear();
        input_.mCalls.clear();
        Team(true);
        Run(200);
        Update();
        ASSERT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kNoMenu) << "not yet at 200 ms";
        Run(100);
        Update();
        ASSERT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kTeam);
        EXPECT_EQ(input_.mCalls, (std::vector<std::string>{"action 0"}));
        // Disabling follows mTakes: the order of item 0 is missing from it, that of item 1 is
        // there.
        EXPECT_TRUE(buttons_.IsItemDisabled(0, 0)) << "flank right";
        EXPECT_FALSE(buttons_.IsItemDisabled(0, 1)) << "suppress";
        Direction(row.button);
        EXPECT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kNoMenu);
        EXPECT_EQ(input_.mCalls.back(), "game 0");
        // The team button let go after the menu closed is no tap.
        Team(false);
        if (!row.order) {
            EXPECT_TRUE(simulation_.mSent.empty());
            continue;
        }
        ASSERT_EQ(simulation_.mSent.size(), 1u);
        const OrderSimulation::Sent& sent = simulation_.mSent[0];
        EXPECT_EQ(sent.order, *row.order);
        EXPECT_EQ(sent.soldier, soldier_.GetSimHumanInterface());
        // An order from the menu names no target, unlike the context order of a tap.
        EXPECT_EQ(sent.target, kInvalidGameObjectID);
        EXPECT_EQ(sent.flag, row.flag);
    }
    // The flag of the hold-position order is the state wanted, the opposite of what
    // IsHoldingPosition answers. It was false while the platoon held, and the same item now sends
    // true.
    platoon_.mPosition = false;
    simulation_.mSent.clear();
    OpenTeam();
    Direction(kXbButtonDPadDown);
    ASSERT_EQ(simulation_.mSent.size(), 1u);
    EXPECT_TRUE(simulation_.mSent[0].flag) << "not holding: the item holds";
    Team(false);
}

TEST_F(ActionsMenusButtonsTest, TheTeamMenuOpensBeforeTheInventorysAndItsFaceButtonClosesItWithoutAnOrder) {
    // Suppress is allowed here, so the empty mSent at the end comes from how the menu was closed
    // and not from a platoon that refuses its orders.
    simulation_.mTakes = {SimSquadOrders::kOrder_SquadSuppress};
    // Both holds run out before the same Update, which has to pick one of them, as a player has
    // one open menu at a time.
    Inventory(true);
    Team(true);
    Run(300);
    Update();
    EXPECT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kTeam) << "the lower menu opens first";
    Button(kMsgID_CloseActionsMenus, kXbButtonB, std::nullopt);
    EXPECT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kTeam) << "B closes the inventory menu";
    Button(kMsgID_CloseActionsMenus, kXbButtonY, std::nullopt);
    EXPECT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kNoMenu);
    Team(false);
    EXPECT_TRUE(simulation_.mSent.empty()) << "neither an item nor a tap";
}

// Three presses and one release go out, yet two orders are expected: the release and the other
// console's press count for nothing. mTakes is empty, so a refusal by IsOrderAllowed does not hold
// this order back.
TEST_F(ActionsMenusButtonsTest, TheHoldFireButtonTogglesThePlatoonsHoldFireOnItsPress) {
    Avatar(kMsgID_ToggleHoldFire, true);
    Avatar(kMsgID_ToggleHoldFire, false);
    // The flag is the opposite of IsHoldingFire at the press: true for the first press, false once
    // the platoon holds fire.
    platoon_.mFire = true;
    Avatar(kMsgID_ToggleHoldFire, true);
    Avatar(kMsgID_ToggleHoldFire, true, 1);  // another console's pad
    ASSERT_EQ(simulation_.mSent.size(), 2u);
    for (const OrderSimulation::Sent& sent : simulation_.mSent) {
        EXPECT_EQ(sent.order, SimSquadOrders::kOrder_HoldFire);
        EXPECT_EQ(sent.soldier, soldier_.GetSimHumanInterface());
    }
    EXPECT_TRUE(simulation_.mSent[0].flag) << "not holding: hold";
    EXPECT_FALSE(simulation_.mSent[1].flag) << "holding: fire again";
}

TEST_F(ActionsMenusButtonsTest, AHoldOpensOnlyPastItsDeadlineAndATapGivesTheContextOrder) {
    // A tap sends the order that GetContextOrder names, together with the target it fills in.
    simulation_.mContext = SimSquadOrders::kOrder_Advance;
    Team(true);
    Run(100);
    Team(false);
    ASSERT_EQ(simulation_.mSent.size(), 1u) << "a tap after 100 ticks";
    EXPECT_EQ(simulation_.mSent[0].order, SimSquadOrders::kOrder_Advance);
    EXPECT_EQ(simulation_.mSent[0].target, 77u);
    EXPECT_FALSE(simulation_.mSent[0].flag);
    Team(true);
    // The hold has to be exceeded, not just reached. A press at tick 1000 leaves the menu closed
    // in an update at 1000 + kHoldTicks and opens it in one a tick later.
    Run(ActionsMenus::kHoldTicks);
    Update();
    EXPECT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kNoMenu) << "a deadline equal to now does not open";
    Run(1);
    Update();
    EXPECT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kTeam);
    Team(false);
    EXPECT_EQ(simulation_.mSent.size(), 1u) << "a release while the menu shows is no tap";
    EXPECT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kTeam) << "and the menu stays";
    // Item 1 is the one the up direction takes in the test of the team menu's orders.
    EXPECT_EQ(buttons_.GetItemLabel(0, 1), KQUnicodeString(u"Suppress"));
}

// FindFireModes writes, for each of the three modes, the index of the gun's option that gives it,
// or 255 where no option does.
TEST_F(ActionsMenusButtonsTest, TheFireModesComeFromTheGunsSelectiveList) {
    // The rows use three kinds of option: full automatic with 0 rounds per pull, a burst of 3 and
    // a single shot of 1.
    const auto option = [](std::uint16_t rounds, bool automatic) {
        SelectiveOption o;
        o.mRoundsPerPull = rounds;
        o.mIsFullAuto = automatic;
        return o;
    };
    const struct {
        std::vector<SelectiveOption> options;
        // Expected indices into the option list. In the third row options 0 and 2 are both
        // automatic, so the answer is 2; option 1 is the single shot, and the missing burst gives
        // 255.
        std::uint8_t automatic, burst, single;
    } rows[] = {
        {{option(1, false), option(3, false), option(0, true)}, 2, 1, 0},
        {{option(1, false)}, 255, 255, 0},
        {{option(0, true), option(1, false), option(0, true)}, 2, 255, 1},  // the later option wins
        {{}, 255, 255, 255},
    };
    for (const auto& row : rows) {
        GunFile gun;
        // The list gets its size before its entries are written; a size that is refused ends the
        // test.
        ASSERT_TRUE(gun.SetNumSelectiveOptions(static_cast<std::uint32_t>(row.options.size())));
        for (std::size_t i = 0; i < row.options.size(); ++i)
            gun.SetSelectiveOption(static_cast<std::uint32_t>(i), row.options[i]);
        // Left unset on purpose: the row without options expects 255 three times, so FindFireModes
        // has to write all entries even when it finds nothing.
        std::uint8_t modes[3];
        ActionsMenus::FindFireModes(&gun, modes);
        EXPECT_EQ(modes[ActionsMenus::kFullAuto], row.automatic);
        EXPECT_EQ(modes[ActionsMenus::kBurst], row.burst);
        EXPECT_EQ(modes[ActionsMenus::kSingle], row.single);
    }
    // Filled with values other than 255, so the check shows that a null gun still overwrites the
    // array.
    std::uint8_t modes[3] = {1, 2, 3};
    ActionsMenus::FindFireModes(nullptr, modes);
    EXPECT_EQ(modes[0], 255);
}

TEST_F(ActionsMenusButtonsTest, TwoItemsFillItemsOneAndTwoAndTheEmptyOnesOnlyClose) {
    // The pointer is nulled along with the release, because GetItem would go on handing out the
    // item and the destructor would release it again.
    soldier_.mItems[2]->Release();
    soldier_.mItems[2] = nullptr;
    OpenInventory();
    EXPECT_FALSE(buttons_.IsItemDisabled(0, 1));
    EXPECT_FALSE(buttons_.IsItemDisabled(0, 2));
    // Item 3 is slot 2, emptied just now, and item 0 is slot 3, empty since SetUp.
    EXPECT_TRUE(buttons_.IsItemDisabled(0, 3));
    EXPECT_TRUE(buttons_.IsItemDisabled(0, 0));
    Direction(kXbButtonDPadRight);
    EXPECT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kNoMenu);
    for (std::uint16_t id : {kMsgID_SelectSlot0, kMsgID_SelectSlot1, kMsgID_SelectSlot2, kMsgID_SelectSlot3})
        EXPECT_EQ(Count(id), 0u);
    // Ends the first hold, so that the next OpenInventory starts from a fresh press.
    Inventory(false);
    // Four items: item 0 holds slot 3.
    soldier_.mItems[2] = new FakeItem(FakeItem::kThrown, 2);
    // The soldier's destructor releases these two new items with the others.
    soldier_.mItems[3] = new FakeItem(FakeItem::kThrown, 3);
    OpenInventory();
    Direction(kXbButtonDPadRight);
    EXPECT_EQ(Count(kMsgID_SelectSlot3), 1u);
}

TEST_F(ActionsMenusButtonsTest, AVehicleMissionsViewButtonTogglesNightVisionOnReleaseAndOpensNothing) {
    // The list from SetUp lacks the night vision message, so the recorder starts over with the IDs
    // this test counts.
    received_.Stop();
    received_.Listen({kMsgID_ToggleNightVision, kMsgID_ChangeMagazine});
    // The second flag marks the vehicle mission, which also turns the squad box off.
    buttons_.Reset(true, true, 1);
    EXPECT_FALSE(buttons_.IsSquadEnabled(0));
    Avatar(kMsgID_ViewActionMenu, true);
    Team(true);
    // 400 ticks are well past the hold, so the closed menu comes from the vehicle mission and not
    // from a press that was too short.
    Run(400);
    Update();
    EXPECT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kNoMenu);
    EXPECT_EQ(Count(kMsgID_ToggleNightVision), 0u);
    // In a vehicle the length of the press does not matter: the release toggles even after 400
    // ticks.
    Avatar(kMsgID_ViewActionMenu, false);
    EXPECT_EQ(Count(kMsgID_ToggleNightVision), 1u);
    // Outside a vehicle the view menu opens, and its item 2 toggles the night vision.
    buttons_.Reset(true, false, 1);
    Avatar(kMsgID_ViewActionMenu, true);
    Run(300);
    Update();
    ASSERT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kView);
    EXPECT_EQ(buttons_.GetItemLabel(0, 2), KQUnicodeString(u"Night Vision"));
    // Up is item 1, which holds nothing in this menu, so the menu closes and the count stays at
    // the one toggle of the vehicle part.
    Direction(kXbButtonDPadUp);
    EXPECT_EQ(Count(kMsgID_ToggleNightVision), 1u) << "item 1 is empty";
    // The button is pressed again with no release sent in between; the new press still starts a
    // hold that opens the menu.
    Avatar(kMsgID_ViewActionMenu, true);
    Run(300);
    Update();
    // Left is item 2, the one labelled above.
    Direction(kXbButtonDPadLeft);
    EXPECT_EQ(Count(kMsgID_ToggleNightVision), 2u);
}

// RangeText cuts the fraction of 42.4 and shows dashes for a negative range. ShownLockedRange
// takes its third argument when the flag is set and its first when not, and keeps a locked range
// between 6 and 999.
TEST(ActionsMenusRange, TheReadOutAndTheLockedRange) {
    const struct {
        float range;
        const char16_t* text;
    } texts[] = {{-1.0f, u"---m"}, {0.0f, u"0m"}, {42.4f, u"42m"}, {1200.0f, u"1200m"}};
    for (const auto& row : texts) {
        char16_t out[16];
        ActionsMenus::RangeText(row.range, out, 16);
        EXPECT_EQ(std::u16string(out), std::u16string(row.text)) << row.range;
    }
    // Room for two characters and the terminator: of "1200m" just "12" is left, without the unit.
    char16_t small[3];
    ActionsMenus::RangeText(1200.0f, small, 3);
    EXPECT_EQ(std::u16string(small), u"12") << "cut to the buffer";
    // 1200 is above the upper end and becomes 999; 3 in the next line is below the lower end and
    // becomes 6. The 50 is ignored in both.
    EXPECT_EQ(ActionsMenus::ShownLockedRange(50.0f, true, 1200.0f), 999.0f);
    EXPECT_EQ(ActionsMenus::ShownLockedRange(50.0f, true, 3.0f), 6.0f);
    EXPECT_EQ(ActionsMenus::ShownLockedRange(50.0f, false, 3.0f), 50.0f);
    EXPECT_EQ(ActionsMenus::ShownLockedRange(-1.0f, false, 0.0f), 999.0f) << "no range: the far end";
}

TEST_F(ActionsMenusButtonsTest, TheInventoryMenuShowsEachFilledSlotsModelBesideItsWedgeUntilItCloses) {
    // The grenade in slot 2 keeps its empty model name, so a filled slot without a model is
    // covered as well as an empty slot.
    soldier_.mItems[0]->mModel = KQString("rifle.pob");
    soldier_.mItems[1]->mModel = KQString("pistol.pob");
    OpenInventory();
    // Slot s at item (s + 1) mod 4: the rifle up, the pistol left; the grenade without a
    // model and the empty slot show none.
    EXPECT_EQ(buttons_.GetModelView(0, 1).GetModelName(), KQString("rifle.pob"));
    EXPECT_EQ(buttons_.GetModelView(0, 2).GetModelName(), KQString("pistol.pob"));
    EXPECT_TRUE(buttons_.GetModelView(0, 3).GetModelName().IsEmpty());
    EXPECT_TRUE(buttons_.GetModelView(0, 0).GetModelName().IsEmpty());
    const KQViewportRect& up = buttons_.GetModelView(0, 1).GetRect();
    // One view uses its own larger rectangles, unmoved here because this Update leaves the
    // reticule's height at its default.
    EXPECT_EQ((std::vector<std::int32_t>{up.x, up.y, up.width, up.height}), (std::vector<std::int32_t>{269, 135, 102, 45}));
    Button(kMsgID_CloseActionsMenus, kXbButtonB, std::nullopt);
    EXPECT_TRUE(buttons_.GetModelView(0, 1).GetModelName().IsEmpty()) << "closing lets the models go";
    Inventory(false);

    // Opened in the lower right pane of four, with the reticule 60 pixels below the middle:
    // the split set moved right and down, and down by half the offset.
    Inventory(true);
    Run(300);
    // The last argument is the reticule's height as a part of the screen: 0.625 of 480 is 300, 60
    // below the middle at 240, and half of that moves the models down by 30.
    buttons_.Update(*soldier_.GetSimHumanInterface(), 0, 3, 4, nullptr, nullptr, 640.0f, 480.0f, 0.625f);
    ASSERT_EQ(buttons_.GetOpenMenu(0), ActionsMenus::kInventory);
    // Item 2 of the split set lies at (72, 100). The pane adds 320 and 240 and the reticule 30,
    // which gives (392, 370).
    const KQViewportRect& left = buttons_.GetModelView(0, 2).GetRect();
    EXPECT_EQ((std::vector<std::int32_t>{left.x, left.y, left.width, left.height}),
              (std::vector<std::int32_t>{72 + 320, 100 + 240 + 30, 60, 40}));
    Direction(kXbButtonDPadUp);
    EXPECT_TRUE(buttons_.GetModelView(0, 2).GetModelName().IsEmpty()) << "taking an item closes the menu";
}

// One view has a set of its own, and split panes use smaller rectangles moved by the pane's
// origin. With three views the two upper panes take the quarter set, as item 2 at x 72 shows,
// while the lower one takes the set of a full-width half: its item 3 is at x 285, like item 1 of
// two views.
TEST(ActionsMenusLayout, EachPaneTakesItsSetOfModelRectangles) {
    const struct {
        std::uint32_t pane, views, item;
        std::int32_t x, y, width, height;
    } rows[] = {
        {0, 1, 0, 358, 215, 80, 51},       {0, 1, 3, 269, 298, 102, 45},
        {0, 2, 0, 348, 100, 60, 40},       {1, 2, 1, 285, 34 + 240, 69, 44},
        {0, 3, 2, 72, 100, 60, 40},        {1, 3, 2, 72 + 320, 100, 60, 40},
        {2, 3, 3, 285, 161 + 240, 69, 44}, {3, 4, 0, 188 + 320, 100 + 240, 60, 40},
        {2, 4, 1, 125, 34 + 240, 69, 44},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "pane " << row.pane << " of " << row.views << ", item " << row.item);
        // ModelRect takes the item first, whereas the rows list the pane and the number of views
        // before it.
        const KQViewportRect r = ActionsMenus::ModelRect(row.item, row.pane, row.views);
        EXPECT_EQ((std::vector<std::int32_t>{r.x, r.y, r.width, r.height}),
                  (std::vector<std::int32_t>{row.x, row.y, row.width, row.height}));
    }
}

}  // namespace
}  // namespace simulation_test
