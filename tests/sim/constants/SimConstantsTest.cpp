// The simulation constants: one record made on first use, its values, and the two console
// commands that toggle its debugging flags.
#include <gtest/gtest.h>

#include "core/console/ConsoleTestSupport.h"
#include "core/console/KQConsole.h"
#include "sim/constants/SimConstants.h"

namespace {

// Works on one record shared through static calls: Create makes it or returns the existing one,
// Get only looks, and Destroy drops it so that Get gives null. Each test destroys the record
// before it ends, so neither a changed flag nor the record itself carries over into the next test.
TEST(SimConstants, IsMadeOnceAndGoneAfterDestroy) {
    SimConstants::Destroy();
    EXPECT_EQ(SimConstants::Get(), nullptr);
    SimConstants* first = SimConstants::Create();
    EXPECT_EQ(SimConstants::Create(), first);
    EXPECT_EQ(SimConstants::Get(), first);
    SimConstants::Destroy();
    EXPECT_EQ(SimConstants::Get(), nullptr);
}

TEST(SimConstants, HoldTheWorldsAxesAndDistances) {
    const SimConstants* c = SimConstants::Create();
    EXPECT_EQ(c->GetXAxis().x, 1.0f);
    EXPECT_EQ(c->GetUpAxis().z, 1.0f);
    EXPECT_EQ(c->GetMinusYAxis().y, -1.0f);
    const struct {
        float value;
        float expected;
    } cases[] = {
        {c->GetStepHeight(), 0.5f},          {c->GetClamberHeightMedium(), 0.9f}, {c->GetClamberHeightHigh(), 1.1f},
        {c->GetGroundProbeHeight(), 1.8f},   {c->GetCoverValueA(), 0.6f},         {c->GetCoverProbeHeight(), 0.3f},
        {c->GetCoverValueB(), 1.3f},         {c->GetCoverValueC(), 1.65f},        {c->GetNavMeshProbeRadius(), 0.35f},
        {c->GetSoldierCollisionValue(), 0.61f}, {c->GetCoverValueD(), 0.7f},      {c->GetCoverValueE(), 0.85f},
        {c->GetCoverValueF(), 0.1f},         {c->GetCoverValueG(), 1.0f},         {c->GetGroundValue(), 1.0f},
        {c->GetSightRayLength(), 6.0f},      {c->GetEyeHeight(), 1.75f},          {c->GetManipulationRangeNear(), 5.0f},
        {c->GetManipulationRangeFar(), 10.0f}, {c->GetFollowDistance(), 2.0f},    {c->GetPlatoonSpacing(), 10.0f},
        {c->GetAimConeHalfAngle(), 0.7853982f}, {c->GetCloseAwarenessRange(), 8.0f},
    };
    // A failing row does not stop the rest. The report shows the two numbers but not the getter,
    // so look the row up by its expected value; 1.0 and 10.0 each occur twice.
    for (const auto& each : cases) EXPECT_FLOAT_EQ(each.value, each.expected);
    SimConstants::Destroy();
}

TEST(SimConstants, EachCommandTogglesItsFlag) {
    KQConsole& console = tavrin::test::ReadyConsole();
    // Without the record the commands do nothing.
    SimConstants::Destroy();
    // The call answers true even with no record, so the result does not tell whether a flag
    // changed; the flag checks below do.
    EXPECT_TRUE(console.Execute(false, "%s", "CoverPoints"));
    SimConstants* c = SimConstants::Create();
    // A new record starts with the flag off, and the command typed before it existed has left
    // nothing behind.
    EXPECT_FALSE(c->IsShowingCoverPoints());
    console.Execute(false, "%s", "CoverPoints");
    EXPECT_TRUE(c->IsShowingCoverPoints());
    // The flags are independent: switching one on must leave the other off.
    EXPECT_FALSE(c->IsShowingLevelMaps());
    console.Execute(false, "%s", "CoverPoints");
    EXPECT_FALSE(c->IsShowingCoverPoints()) << "typed twice, the flag is off again";
    console.Execute(false, "%s", "LevelMaps");
    EXPECT_TRUE(c->IsShowingLevelMaps());
    SimConstants::Destroy();
}

}  // namespace
