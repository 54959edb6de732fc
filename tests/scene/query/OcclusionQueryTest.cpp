// The ring of occlusion queries over the device's visibility tests: blocks of indices,
// results read back in order, pending results asked again, and the 65th object.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/RecordingRendererFixture.h"
#include "scene/query/KQOcclusionQuery.h"
#include "support/AssertRecorder.h"

namespace {

using plat::GfxOp;

class OcclusionQueryTest : public tavrin::test::RecordingRendererTest {};

// The search goes on from the last block taken and wraps after 63: if the first object gets 63,
// the second gets 0 and the third 1. The block freed in between is not reused at once. No renderer
// is started, so taking a block needs none.
TEST_F(OcclusionQueryTest, BlocksAreTakenAfterTheLastOneTaken) {
    auto first = std::make_unique<KQOcclusionQuery>();
    KQOcclusionQuery second;
    const std::int32_t n = first->GetBlock();
    EXPECT_EQ(second.GetBlock(), (n + 1) % 64);
    first.reset();
    KQOcclusionQuery third;
    EXPECT_EQ(third.GetBlock(), (n + 2) % 64);
}

TEST_F(OcclusionQueryTest, SixtyFourLiveObjectsAndNoMore) {
    ASSERT_TRUE(Start());
    std::vector<std::unique_ptr<KQOcclusionQuery>> live;
    for (int i = 0; i < 64; ++i) live.push_back(std::make_unique<KQOcclusionQuery>());
    // Installed after the 64 objects are made, so that only the assert of the next one is
    // recorded.
    tavrin::test::AssertRecorder asserts;
    KQOcclusionQuery extra;
    EXPECT_TRUE(asserts.Fired("startBlock != -1"));
    EXPECT_EQ(extra.GetBlock(), -1);
    // Drops the calls recorded so far, so the empty list below speaks for the extra object alone.
    device->Forget();
    extra.Begin();
    extra.End();
    std::uint32_t pixels = 7;
    EXPECT_FALSE(extra.GetResult(pixels));
    EXPECT_EQ(pixels, 0u);
    EXPECT_TRUE(device->GetCalls().empty()) << "an object without a block never tests";
}

TEST_F(OcclusionQueryTest, ResultsComeBackInTheOrderTheTestsEnded) {
    ASSERT_TRUE(Start());
    KQOcclusionQuery query;
    // Each block covers four device indices: block 5 would use 20 to 23.
    const std::uint32_t base = static_cast<std::uint32_t>(query.GetBlock()) * 4;
    std::uint32_t pixels = 9;
    EXPECT_FALSE(query.GetResult(pixels)) << "nothing ended yet";
    EXPECT_EQ(pixels, 0u);
    EXPECT_EQ(device->CountCalls(GfxOp::GetVisibilityTestResult), 0u);

    const std::uint32_t counts[3] = {120, 0, 45};
    for (int i = 0; i < 3; ++i) {
        query.Begin();
        query.End();
        device->SetVisibilityResult(base + i, counts[i]);
    }
    std::vector<plat::GfxCall> ends;
    for (const plat::GfxCall& call : device->GetCalls()) {
        if (call.op == GfxOp::EndVisibilityTest) ends.push_back(call);
    }
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[2].a, base + 2);

    // The two later results are ready, but the oldest is not, so the read gives nothing and does
    // not skip ahead.
    device->SetVisibilityResult(base, 120, false);
    EXPECT_FALSE(query.GetResult(pixels)) << "pending: asked again later";
    EXPECT_EQ(pixels, 0u);
    device->SetVisibilityResult(base, 120, true);
    for (std::uint32_t expected : counts) {
        // The middle count is 0 and still returns true; only the return value tells a finished
        // test with no pixels from a pending one.
        ASSERT_TRUE(query.GetResult(pixels));
        EXPECT_EQ(pixels, expected);
    }
    EXPECT_FALSE(query.GetResult(pixels));
    EXPECT_EQ(query.GetHead(), 3);
    EXPECT_EQ(query.GetTail(), 3);
}

TEST_F(OcclusionQueryTest, AFifthTestBeforeAReadAssertsAndWrapsTheRing) {
    ASSERT_TRUE(Start());
    KQOcclusionQuery query;
    // Four ends fill slots 0 to 3 and bring the tail back to 0. The fifth finds slot 0 unread,
    // asserts, and still moves the tail to 1.
    for (int i = 0; i < 4; ++i) query.End();
    tavrin::test::AssertRecorder asserts;
    query.End();
    EXPECT_TRUE(asserts.Fired("!mIsRunning[mTail]"));
    EXPECT_EQ(query.GetTail(), 1);

    device->SetResult(GfxOp::GetVisibilityTestResult, plat::kGfxErrInvalidCall);
    std::uint32_t pixels = 1;
    EXPECT_FALSE(query.GetResult(pixels)) << "a device failure is reported and read again later";
    // The head stays where it was, so the next read asks for the same slot.
    EXPECT_EQ(query.GetHead(), 0);
}

}  // namespace
