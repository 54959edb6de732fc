// The soldier's actions: the clamber reach by the obstacle's height, a supply point used once
// after its 10 s, a selector press that waits for the trigger, and a pending gun that does
// not exist.
#include <gtest/gtest.h>

#include "human/frame/FrameFixture.h"

namespace {

using human_test::FrameTest;

TEST(ClamberTest, TheReachFollowsTheHeightBands) {
    const struct {
        float height;
        float reach;
    } cases[] = {
        {0.3f, 0.0f},   // below the step height: no clamber
        {0.5f, 1.07f},  // the lowest clamber
        {0.7f, 1.07f},  // below the medium height
        {0.95f, 0.76f}, // above the medium height
        {1.0f, 0.76f},
        {1.2f, 0.98f},  // above the high height
        {1.32f, 0.98f}, // 1.2 x the high height, the highest
        {1.4f, 0.0f},   // a wall too high
        {-0.5f, 0.0f},  // a drop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_FLOAT_EQ(SimHuman::ClamberReach(c.height), c.reach);
    }
}

class ActionsTest : public FrameTest {
protected:
    // The master's answer that starts the soldier's use of the supply point.
    static void StartUsing(SimHuman& s, std::uint8_t index) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_StartUsingSupplyPoint);
        msg->AddPayloadULong(s.GetGameObjectID());
        msg->AddPayload(static_cast<unsigned char>(index));
        s.HandleStartUsingSupplyPoint(msg);
        msg->Release();
    }
    // One frame of the actions with the action button held or let go.
    void Frame(SimHuman& s, bool held) {
        Tick();
        s.SetLastState(s.GetCurrentState());
        s.SetPerformAction(held);
        s.UpdateActions();
        Flush();
    }
};

TEST_F(ActionsTest, ASupplyPointHeldForTenSecondsReplenishesOnce) {
    SimHuman& s = Soldier(500, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetControlFlags(SimHuman::kControl_Avatar);
    StartUsing(s, 3);
    bool shown = false;
    for (int frame = 0; frame < 130; ++frame) {
        Frame(s, true);
        shown = shown || s.IsActionPanelShown();
    }
    EXPECT_TRUE(shown);
    ASSERT_EQ(recorder_.Count(kMsgID_ReplenishInventory), 1u);
    ASSERT_EQ(recorder_.Count(kMsgID_SupplyPointUsed), 1u);
    EXPECT_EQ(recorder_.Last(kMsgID_ReplenishInventory)->GetPayloadULong(0), 500u);
    EXPECT_EQ(recorder_.Last(kMsgID_SupplyPointUsed)->GetPayloadUChar(0), 3);
    EXPECT_FALSE(s.IsUsingSupplyPoint());
    EXPECT_FALSE(s.IsActionPanelShown());
}

TEST_F(ActionsTest, LettingGoEarlyStopsTheUseAndHidesTheProgress) {
    SimHuman& s = Soldier(501, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetControlFlags(SimHuman::kControl_Avatar);
    StartUsing(s, 1);
    for (int frame = 0; frame < 50; ++frame) Frame(s, true);
    EXPECT_TRUE(s.IsActionPanelShown());
    EXPECT_NEAR(s.GetActionPanelProgress(), 0.5f, 0.02f);
    Frame(s, false);
    EXPECT_FALSE(s.IsUsingSupplyPoint());
    EXPECT_FALSE(s.IsActionPanelShown());
    for (int frame = 0; frame < 80; ++frame) Frame(s, true);
    EXPECT_EQ(recorder_.Count(kMsgID_ReplenishInventory), 0u);
}

TEST_F(ActionsTest, ASelectorPressWhileTheTriggerIsHeldDoesNothing) {
    SimHuman& s = Soldier(502, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetLastState(s.GetCurrentState());
    s.SetUseItem(true);
    s.SetSelectorRequest(true, 2);
    s.UpdateActions();
    EXPECT_TRUE(s.GetCurrentState().IsActionButton(SimHumanState::kButton_Selector));
    EXPECT_EQ(s.GetCurrentState().GetRequestedSelectorPosition(), 2);
    // Without the trigger the press is taken and cleared.
    s.SetUseItem(false);
    s.SetLastState(s.GetCurrentState());
    s.SetSelectorRequest(false, 2);
    s.SetLastState(s.GetCurrentState());
    s.SetSelectorRequest(true, 2);
    s.UpdateActions();
    EXPECT_FALSE(s.GetCurrentState().IsActionButton(SimHumanState::kButton_Selector));
    EXPECT_EQ(s.GetCurrentState().GetRequestedSelectorPosition(), 255);
}

TEST_F(ActionsTest, AReloadPressAsksForTheReloadAndResetsTheZoom) {
    SimHuman& s = Soldier(503, KQVector3(5.0f, 5.0f, 0.0f));
    s.GetCurrentState().SetTargetFieldOfView(0.4f);
    s.SetLastState(s.GetCurrentState());
    s.SetReloadRequest(true);
    s.UpdateActions();
    EXPECT_TRUE(s.IsReloadRequested());
    EXPECT_FLOAT_EQ(s.GetCurrentState().GetTargetFieldOfView(), 1.5707964f);
}

TEST_F(ActionsTest, APendingGunThatIsNotThereIsDropped) {
    SimHuman& s = Soldier(504, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetPendingGunID(9999);
    s.UpdatePendingStationaryGun();
    EXPECT_EQ(s.GetStationaryGun(), nullptr);
    EXPECT_FALSE(s.HasGunTriggers());
}

}  // namespace
