// The item in the soldier's hand: selection in and out of the inventory, the tests of a
// throw, a placement and a shot with their refusal lines, bursts, long throws and tracers.
#include <gtest/gtest.h>

#include <cfloat>

#include "human/collision/CollisionFixture.h"
#include "scene/node/KQNode.h"
#include "simulation/CombatFixture.h"

namespace {

using human_test::CollisionTest;
using simulation_test::FakeItem;

class ItemsTest : public CollisionTest {
protected:
    // The inventory holds the item it is given.
    static void Give(SimHuman& s, std::uint32_t slot, FakeItem* item) {
        s.GetInventory()->SetItem(slot, item);
        item->Release();
    }
};

TEST_F(ItemsTest, SlotsOutsideTheInventorySelectNothing) {
    SimHuman& s = Make(400);
    KQNode rifle;
    KQNode pistol;
    s.SetItemNode(0, &rifle);
    s.SetItemNode(2, &pistol);
    Give(s, 0, new FakeItem(FakeItem::kFirearm, 0));
    Give(s, 1, new FakeItem(FakeItem::kFirearm, 1));
    Give(s, 2, new FakeItem(FakeItem::kThrown, 2));
    s.SelectItem(2);
    EXPECT_EQ(s.GetSelectedSlot(), 2);
    EXPECT_EQ(s.GetWeaponNode(), &pistol);
    // Slot 1 without a node of its own is part of the slot-0 model.
    s.SelectItem(1);
    EXPECT_EQ(s.GetWeaponNode(), &rifle);
    // Slots -1 and 6 lie outside the inventory's six slots.
    for (std::int32_t slot : {-1, 6}) {
        SCOPED_TRACE(slot);
        s.SelectItem(0);
        s.SelectInventorySlot(2);
        s.SelectItem(slot);
        EXPECT_EQ(s.GetCurrentState().GetSelectedItem(), SimHumanState::kNoItem);
        EXPECT_EQ(s.GetWeaponNode(), nullptr);
        EXPECT_EQ(s.GetPendingSlot(), -1);
    }
    // An empty slot inside the inventory is selected with nothing in hand, and an empty
    // slot before it keeps a later item within reach.
    s.SelectItem(3);
    EXPECT_EQ(s.GetSelectedSlot(), 3);
    EXPECT_EQ(s.GetWeaponNode(), nullptr);
    s.GetInventory()->SetItem(1, nullptr);
    s.SelectItem(2);
    EXPECT_EQ(s.GetSelectedSlot(), 2);
    EXPECT_EQ(s.GetWeaponNode(), &pistol);
    s.SetItemNode(0, nullptr);
    s.SetItemNode(2, nullptr);
}

// An item that is neither firearm, thrown nor hand-held: in a hand with a node that node is
// named "No item"; in a hand without one nothing is touched; its use does nothing.
TEST_F(ItemsTest, AnItemOfNoKnownKindIsHeldAsNoItem) {
    struct OtherItem : FakeItem {
        OtherItem() : FakeItem(kPlaced, 5) {}
        bool IsHandHeldItem() const override { return false; }
    };
    SimHuman& s = Make(405);
    KQNode hand;
    hand.SetName(KQString("rifle"));
    s.SetItemNode(0, &hand);
    Give(s, 0, new OtherItem());
    Give(s, 3, new OtherItem());
    s.SelectItem(0);
    EXPECT_EQ(s.GetWeaponNode(), &hand);
    EXPECT_EQ(hand.GetName(), KQString("No item"));
    s.SelectItem(3);
    EXPECT_EQ(s.GetSelectedSlot(), 3);
    EXPECT_EQ(s.GetWeaponNode(), nullptr);
    s.GetCurrentState().SetActionButton(SimHumanState::kButton_UseItem, true);
    s.UpdateActions();
    EXPECT_FALSE(s.GetCurrentState().IsFiringWeapon());
    s.SetItemNode(0, nullptr);
}

TEST_F(ItemsTest, ThrowsPlacementsAndShotsAreRefusedWithALine) {
    SimHuman& s = Make(410);
    auto* grenades = new FakeItem(FakeItem::kThrown, 0);
    Give(s, 0, grenades);
    Give(s, 1, new FakeItem(FakeItem::kPlaced, 1));
    Give(s, 2, new FakeItem(FakeItem::kFirearm, 2));
    EXPECT_TRUE(s.ThrowItem(0));
    EXPECT_TRUE(s.PlaceItem(1));
    EXPECT_TRUE(s.FireWeapon(2));
    const struct {
        const char* line;
        bool (*act)(SimHuman&);
    } refused[] = {
        {": tried to throw item but had no thrown item selected", [](SimHuman& h) { return h.ThrowItem(2); }},
        {": tried to place item but had no hand held item selected", [](SimHuman& h) { return h.PlaceItem(0); }},
        {": tried to fire weapon but had no gun selected", [](SimHuman& h) { return h.FireWeapon(1); }},
        {": tried to fire weapon but had no gun selected", [](SimHuman& h) { return h.FireWeapon(5); }},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.line);
        log_.Clear();
        EXPECT_FALSE(r.act(s));
        EXPECT_NE(log_.Text().find(std::string("SimHuman: ")), std::string::npos);
        EXPECT_NE(log_.Text().find(r.line), std::string::npos);
    }
    grenades->mCount = 0;
    log_.Clear();
    EXPECT_FALSE(s.ThrowItem(0));
    EXPECT_NE(log_.Text().find(": tried to throw item but had none left"), std::string::npos);
    grenades->mCount = 2;
    // A gun on safe (no rate of fire) does not fire.
    auto* gun = dynamic_cast<FakeItem*>(s.GetInventory()->GetItem(2));
    ASSERT_NE(gun, nullptr);
    const SelectiveOption safe{0, 1, false, KQString(), KQString(), {}};
    gun->mOption = &safe;
    log_.Clear();
    EXPECT_FALSE(s.FireWeapon(2));
    EXPECT_NE(log_.Text().find(": tried to fire weapon but it was on safe"), std::string::npos);
    gun->mOption = FakeItem::SingleShot();
    // Dead: within the grace time (0.3 s) he may still fire, throw and place; past it none.
    Tick();
    s.GetCurrentState().SetDead();
    Tick();
    Tick();
    EXPECT_TRUE(s.FireWeapon(2));
    EXPECT_TRUE(s.ThrowItem(0));
    EXPECT_TRUE(s.PlaceItem(1));
    Tick();
    Tick();
    for (const char* line : {": tried to fire weapon but has been dead too long",
                             ": tried to throw item but has been dead too long",
                             ": tried to place item but has been dead too long"}) {
        SCOPED_TRACE(line);
        log_.Clear();
        const std::string what(line);
        const bool allowed = what.find("fire") != std::string::npos   ? s.FireWeapon(2)
                             : what.find("throw") != std::string::npos ? s.ThrowItem(0)
                                                                       : s.PlaceItem(1);
        EXPECT_FALSE(allowed);
        EXPECT_NE(log_.Text().find(line), std::string::npos);
    }
    // A soldier that cannot inflict damage never fires, and says nothing.
    s.SetPotent(false);
    log_.Clear();
    EXPECT_FALSE(s.FireWeapon(2));
    EXPECT_EQ(log_.Text(), "");
}

// A player's rocket launcher fires once his reticule is steady (the line written once a run).
TEST_F(ItemsTest, APlayersLauncherWaitsForTheReticuleToSettle) {
    SimHuman& s = Soldier(415, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetControlFlags(SimHuman::kControl_Avatar | SimHuman::kControl_SquadMember);
    auto* launcher = new FakeItem(FakeItem::kFirearm, 3);
    launcher->mMotionType = SimHuman::kRocketLauncherMotionType;
    Give(s, 0, launcher);
    s.SelectItem(0);
    s.GetReticule().Update();
    ASSERT_TRUE(s.GetReticule().IsSteady());
    EXPECT_TRUE(s.FireWeapon(0));
    s.GetReticule().AddInaccuracy(500.0f);
    s.GetReticule().Update();
    log_.Clear();
    EXPECT_FALSE(s.FireWeapon(0));
    EXPECT_NE(log_.Text().find(": tried to fire weapon but AT4 has not locked on"), std::string::npos);
    s.SetControlFlags(SimHuman::kControl_AI);
    EXPECT_TRUE(s.FireWeapon(0)) << "an AI's launcher needs no lock";
}

TEST(ItemRules, BurstsThrowsAndTracers) {
    EXPECT_FLOAT_EQ(SimHuman::BurstInterval(600.0f), 0.1f);
    EXPECT_EQ(SimHuman::BurstInterval(0.0f), FLT_MAX);
    EXPECT_FALSE(SimHuman::IsLongThrow(false, 0.49f));
    EXPECT_TRUE(SimHuman::IsLongThrow(false, 0.5f));
    EXPECT_TRUE(SimHuman::IsLongThrow(true, 0.0f));
    for (std::uint32_t left = 30; left > 0; --left) {
        SCOPED_TRACE(left);
        EXPECT_EQ(SimHuman::IsTracerShot(3, 30, left), left % 3 == 0);
    }
    EXPECT_FALSE(SimHuman::IsTracerShot(0, 30, 30));
    EXPECT_FALSE(SimHuman::IsTracerShot(3, 30, 33));
}

}  // namespace
