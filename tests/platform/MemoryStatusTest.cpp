#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/kernel/KernelMemory.h"

namespace {

// The status is this process's own: a block it allocates and touches shows in both the
// resident and the heap figures, measured against the fixed budget, and leaves the heap
// figure when freed.
TEST(MemoryStatus, CountsThisProcessAgainstTheBudget) {
    plat::MemoryStatus before;
    ASSERT_TRUE(plat::GetMemoryStatus(before));
    EXPECT_EQ(before.totalPhysical, plat::kMemoryBudget);
    EXPECT_GT(before.usedPhysical, 0u);
    EXPECT_EQ(before.availablePhysical,
              before.usedPhysical < plat::kMemoryBudget ? plat::kMemoryBudget - before.usedPhysical : 0u);

    constexpr std::size_t kBlock = 16 * 1024 * 1024;
    void* block = plat::HeapAlloc(kBlock);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, kBlock);
    plat::MemoryStatus during;
    ASSERT_TRUE(plat::GetMemoryStatus(during));
    EXPECT_GE(during.heapInUse, before.heapInUse + kBlock);
    EXPECT_GE(during.usedPhysical, before.usedPhysical + kBlock * 3 / 4) << "the touched pages are resident";

    plat::HeapFree(block);
    plat::MemoryStatus after;
    ASSERT_TRUE(plat::GetMemoryStatus(after));
    EXPECT_LE(after.heapInUse + kBlock, during.heapInUse);
}

}  // namespace
