// A squad order's completion marker: appended behind the order's steps, it marks the fire
// team as on an order until the team reaches it, which ends the platoon's current order.
#include <gtest/gtest.h>

#include "ai/FireTeamAI.h"
#include "ai/PlatoonAI.h"
#include "behaviors/BehaviorFixture.h"
#include "behaviors/PlanStepBehaviors.h"
#include "behaviors/TeamStateChange.h"

namespace {

class OrderCompleteTest : public behavior_test::BehaviorPoolsFixture {};

TEST_F(OrderCompleteTest, ReachingTheMarkerEndsTheOrder) {
    ASSERT_TRUE(ai_->CreateCompanyAI(0, "Valley Guard"));
    PlatoonAI* platoon = ai_->CreatePlatoonAI(0, 0, "_Platoon");
    ASSERT_NE(platoon, nullptr);
    FireTeamAI* alpha = ai_->CreateFireTeamAI(0, 0, 0, "_Alpha");
    ASSERT_NE(alpha, nullptr);
    platoon->StartOrder(kOrderRegroup, 4);
    ASSERT_EQ(platoon->GetCurrentOrder(), kOrderRegroup);
    ASSERT_TRUE(platoon->IsOrderTimerActive());

    platoon->PushOrderComplete(alpha);
    platoon->PushOrderComplete(nullptr);
    EXPECT_TRUE(alpha->IsOrderInProgress());
    ASSERT_TRUE(alpha->IsTopBehavior(kTeamStateChangeType));
    const auto* marker = static_cast<const TeamStateChange*>(alpha->TopBehavior());
    EXPECT_EQ(marker->GetKind(), 12);
    EXPECT_EQ(marker->GetValue(), 1);
    EXPECT_EQ(marker->GetFlag(), 1);

    alpha->Execute(alpha);
    EXPECT_FALSE(alpha->IsOrderInProgress());
    EXPECT_EQ(platoon->GetCurrentOrder(), kOrderNone);
    EXPECT_FALSE(platoon->IsOrderTimerActive());
    EXPECT_TRUE(alpha->IsScriptEmpty()) << "the marker finishes at once";
    EXPECT_EQ(Behavior::mInUse, inUseBefore_);
}

}  // namespace
