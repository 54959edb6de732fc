// The kernel layer's condition variable: a timed wait without a signal answers false and
// holds the section again; a signal from another thread wakes a waiter for its condition.
#include "platform/kernel/KernelSync.h"

#include <gtest/gtest.h>

#include "platform/kernel/KernelThreads.h"

namespace {

struct Shared {
    plat::CriticalSection section;
    plat::ConditionVariable changed;
    int value = 0;
};

TEST(KernelSync, ATimedWaitEndsWithoutASignalAndASignalWakesTheWaiter) {
    Shared shared;
    {
        plat::CriticalSectionScope scope(shared.section);
        EXPECT_FALSE(shared.changed.WaitFor(shared.section, 5));
        // The section is held again: a recursive entry and leave work as before.
        shared.section.Enter();
        shared.section.Leave();
    }
    const plat::ThreadHandle thread = plat::StartThread(
        "SyncTest",
        [](void* argument) {
            auto* s = static_cast<Shared*>(argument);
            plat::CriticalSectionScope scope(s->section);
            s->value = 1;
            s->changed.Signal();
        },
        &shared);
    ASSERT_NE(thread, 0u);
    {
        plat::CriticalSectionScope scope(shared.section);
        while (shared.value == 0) shared.changed.WaitFor(shared.section, 1000);
        EXPECT_EQ(shared.value, 1);
    }
    plat::JoinThread(thread);
}

}  // namespace
