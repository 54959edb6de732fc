#include <gtest/gtest.h>

#include "platform/kernel/KernelDebug.h"

namespace {

__attribute__((noinline)) int Twice(int v) { return v * 2; }

// In the Fastcap build every instrumented function entry is counted; elsewhere the
// count stays at zero.
TEST(Fastcap, CountsInstrumentedCallsOnlyInItsBuild) {
    const std::uint64_t before = plat::FastcapCallCount();
    volatile int sink = 0;
    for (int i = 0; i < 10; ++i) sink = sink + Twice(i);
#if defined(KQ_BUILD_FASTCAP)
    EXPECT_GE(plat::FastcapCallCount() - before, 10u);
#else
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(plat::FastcapCallCount(), 0u);
#endif
}

}  // namespace
