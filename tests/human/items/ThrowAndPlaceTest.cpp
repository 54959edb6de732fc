// What the soldier's hands send when a throw lets go or a placing sets its item down: the
// thrown item (839) and the placed item (865) reach every system of the simulation channel,
// this console among them, so that a single console's master makes the projectile or the
// explosive.
#include <gtest/gtest.h>

#include "human/damage/DamageFixture.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/IHumanHandsOwner.h"
#include "simulation/CombatFixture.h"

namespace {

using simulation_test::FakeItem;

class ThrowAndPlaceTest : public human_test::DamageTest {
protected:
    void SetUp() override {
        DamageTest::SetUp();
        recorder_.Listen({kMsgID_ControllerThrewItem, kMsgID_ControllerPlacedItem});
    }
    // The soldier's hands with that item in slot 2, in hand.
    IHumanHandsOwner* HandsWith(SimHuman& s, FakeItem* item) {
        s.GetInventory()->SetItem(2, item);
        item->Release();
        s.GetCurrentState().SetSelectedItem(2);
        IHumanMotionOwner* owner = s.GetHumanMotion() ? s.GetHumanMotion()->GetOwner() : nullptr;
        return owner ? owner->GetHandsOwner() : nullptr;
    }
};

TEST_F(ThrowAndPlaceTest, AThrowAndAPlacingReachThisConsolesMaster) {
    SimHuman& s = Troop(10, kAlly);
    auto* grenades = new FakeItem(FakeItem::kThrown, 0);
    grenades->mCount = 2;
    IHumanHandsOwner* hands = HandsWith(s, grenades);
    ASSERT_NE(hands, nullptr);
    ASSERT_TRUE(hands->ReleaseThrownItem(25.0f));
    ASSERT_EQ(recorder_.Count(kMsgID_ControllerThrewItem), 1u) << "a single console's throw goes nowhere else";
    const KQGameMessage* threw = recorder_.Last(kMsgID_ControllerThrewItem);
    EXPECT_EQ(threw->GetPayloadUInt(0), 10u);
    EXPECT_EQ(threw->GetPayloadChar(1), 2);
    EXPECT_FLOAT_EQ(threw->GetPayloadFloat(4), 25.0f);
    EXPECT_FLOAT_EQ(threw->GetPayloadFloat(5), 10000.0f);

    auto* charge = new FakeItem(FakeItem::kPlaced, 1);
    charge->mCount = 1;
    HandsWith(s, charge);
    ASSERT_TRUE(hands->PlaceHandHeldItem(KQVector3(1.0f, 2.0f, 0.2f), KQQuat()));
    ASSERT_EQ(recorder_.Count(kMsgID_ControllerPlacedItem), 1u);
    EXPECT_EQ(recorder_.Last(kMsgID_ControllerPlacedItem)->GetPayloadFloat3(2), KQVector3(1.0f, 2.0f, 0.2f));
}

}  // namespace
