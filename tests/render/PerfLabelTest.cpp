// The performance-label registry: shared entries per text, ordered names, nested scopes of
// one label that neither restart the timer nor count after the inner end, and scopes that
// count nothing while timing is off.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/KernelTime.h"
#include "render/KQPerfLabelRegistry.h"

namespace {

// The registry is one object for the whole program and may hold labels from elsewhere, so the test
// compares identifiers and order, not a fixed count.
TEST(PerfLabels, SitesWithOneTextShareAnEntryAndNamesStaySorted) {
    KQPerfLabelRegistry& registry = KQPerfLabelRegistry::Instance();
    EXPECT_EQ(IKQPerfLabels::Get(), &registry);
    static KQPerfLabel first("Test_Zeta");
    static KQPerfLabel second("Test_Zeta");
    static KQPerfLabel third("Test_Alpha");
    EXPECT_EQ(first.GetID(), second.GetID());
    EXPECT_NE(first.GetID(), third.GetID());
    std::string previous;
    for (std::uint32_t i = 0; i < registry.GetLabelCount(); ++i) {
        const std::string name = registry.GetLabelName(i);
        // The comparison is strict, so it rules out two entries with the same text as well as a
        // wrong order. Starting from an empty string lets the first name pass through the same
        // check.
        EXPECT_LT(previous, name);
        previous = name;
    }
}

TEST(PerfLabels, NestedScopesOfOneLabelKeepTheOuterStart) {
    KQPerfLabelRegistry& registry = KQPerfLabelRegistry::Instance();
    static KQPerfLabel label("Test_Nested");
    // Sets the totals to zero, so that what is read below comes from this test's scopes alone.
    registry.RecordAndRestart();
    {
        KQPerfScope outer(label);
        EXPECT_TRUE(registry.IsRunning(label.GetID()));
        {
            KQPerfScope inner(label);
            plat::SleepMs(2);
        }
        EXPECT_FALSE(registry.IsRunning(label.GetID())) << "the inner end stops the timer";
        const std::uint64_t afterInner = registry.GetTotalTicks(label.GetID());
        EXPECT_GT(afterInner, 0u);
        // The outer scope is still open during this sleep, yet its time must not be added, since
        // the inner end has already stopped the shared timer.
        plat::SleepMs(2);
        EXPECT_EQ(registry.GetTotalTicks(label.GetID()), afterInner);
    }
    registry.RecordAndRestart();
    EXPECT_EQ(registry.GetTotalTicks(label.GetID()), 0u);
}

TEST(PerfLabels, WithTimingOffAScopeCountsNothing) {
    KQPerfLabelRegistry& registry = KQPerfLabelRegistry::Instance();
    static KQPerfLabel label("Test_Untimed");
    registry.RecordAndRestart();
    // The switch belongs to the shared registry and outlasts this test, so it must be turned on
    // again below. The checks in between are non-fatal, so a failing one does not skip that step.
    registry.SetTiming(false);
    {
        KQPerfScope scope(label);
        EXPECT_FALSE(registry.IsRunning(label.GetID()));
        plat::SleepMs(1);
    }
    EXPECT_EQ(registry.GetTotalTicks(label.GetID()), 0u);
    registry.SetTiming(true);
    {
        KQPerfScope scope(label);
        plat::SleepMs(1);
    }
    EXPECT_GT(registry.GetTotalTicks(label.GetID()), 0u) << "timing on again";
}

}  // namespace
