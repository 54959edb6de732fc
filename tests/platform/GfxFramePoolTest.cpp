// The per-frame pool of depth targets: lending within a frame, reuse across frames, the
// idle limit, refused sizes, and a target from the GL backend that draws.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gfx/GfxFramePool.h"
#include "platform/gfx/RecordingGfx.h"

namespace {

using plat::GfxFramePool;
using plat::GfxOp;

// The pool hands out depth targets by size, and the frame number passed with each request is what
// tells it that a new frame has begun. The fixture's recording device counts creations and
// destructions, which shows when the pool reuses a target; the last test repeats the reuse on
// headless GL. The device is declared before the pool so that it is destroyed after it, since the
// pool is given a pointer to it.
class FramePoolTest : public testing::Test {
protected:
    plat::RecordingGfxDevice device{plat::GfxPresentParams(), plat::GfxCaps()};
    GfxFramePool pool{&device};
};

TEST_F(FramePoolTest, TargetsAreLentOncePerFrameAndKeptForTheNext) {
    plat::GfxTexture* a = pool.AcquireDepthTarget(7, 256, 256);
    plat::GfxTexture* b = pool.AcquireDepthTarget(7, 256, 256);
    plat::GfxTexture* c = pool.AcquireDepthTarget(7, 128, 64);
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b) << "two passes of one frame never share a target";
    EXPECT_TRUE(plat::RecordingGfxDevice::IsDepthTarget(c));
    EXPECT_EQ(c->GetWidth(), 128u);
    EXPECT_EQ(c->GetHeight(), 64u);
    EXPECT_EQ(pool.GetLentCount(), 3u);

    // Earlier calls are dropped from the record, so the creation count below covers frame 8 alone.
    device.Forget();
    plat::GfxTexture* again = pool.AcquireDepthTarget(8, 256, 256);
    // Which of the two equal targets comes back first is left open.
    EXPECT_TRUE(again == a || again == b);
    EXPECT_EQ(pool.GetLentCount(), 1u) << "a new frame takes every target back";
    EXPECT_NE(pool.AcquireDepthTarget(8, 256, 256), again);
    EXPECT_EQ(pool.AcquireDepthTarget(8, 128, 64), c);
    EXPECT_EQ(device.CountCalls(GfxOp::CreateDepthTarget), 0u) << "the steady frame makes nothing";
    EXPECT_EQ(pool.GetTargetCount(), 3u);
}

TEST_F(FramePoolTest, IdleTargetsGoAndTheFrameCounterMayWrap) {
    // This is 16 frames before the wrap, so frame 4 is 16 + 4 = 20 later. Comparing the numbers
    // directly would put frame 4 in the past; an unsigned difference gives 20.
    plat::GfxTexture* kept = pool.AcquireDepthTarget(0xFFFFFFF0u, 64, 64);
    pool.AcquireDepthTarget(0xFFFFFFF0u, 32, 32);
    // Twenty frames later, across the wrap: within the idle limit, both stay.
    EXPECT_EQ(pool.AcquireDepthTarget(4, 64, 64), kept);
    EXPECT_EQ(pool.GetTargetCount(), 2u);
    device.Forget();
    // The 32 x 32 target was last asked for more than the idle limit ago.
    EXPECT_EQ(pool.AcquireDepthTarget(4 + GfxFramePool::kIdleFrames, 64, 64), kept);
    // The surviving target was last lent exactly kIdleFrames ago, the other kIdleFrames + 20.
    EXPECT_EQ(pool.GetTargetCount(), 1u);
    EXPECT_EQ(device.CountCalls(GfxOp::DestroyTexture), 1u);
}

TEST_F(FramePoolTest, RefusedSizesLeaveNothingAndClearDestroysAll) {
    EXPECT_EQ(pool.AcquireDepthTarget(1, 0, 16), nullptr);
    EXPECT_EQ(pool.AcquireDepthTarget(1, 4097, 16), nullptr);
    EXPECT_EQ(pool.GetTargetCount(), 0u);
    // Both requests fall in one frame, so they make two targets, and Clear destroys them though
    // they are still lent.
    pool.AcquireDepthTarget(1, 16, 16);
    pool.AcquireDepthTarget(1, 16, 16);
    pool.Clear();
    EXPECT_EQ(pool.GetTargetCount(), 0u);
    EXPECT_EQ(device.CountCalls(GfxOp::DestroyTexture), 2u);
    EXPECT_EQ(GfxFramePool(nullptr).AcquireDepthTarget(1, 16, 16), nullptr);
}

TEST(FramePoolGlTest, AHeadlessTargetTakesDepthDraws) {
    plat::SetGfxBackend(plat::GfxBackend::Headless);
    // With GfxReleaseSystem as the deleter, the system is released even when an assertion leaves
    // the test early, and after the device declared below it.
    std::unique_ptr<plat::GfxSystem, void (*)(plat::GfxSystem*)> system(plat::GfxCreateSystem(), plat::GfxReleaseSystem);
    ASSERT_NE(system, nullptr);
    plat::GfxPresentParams params;
    params.backBufferWidth = 64;
    params.backBufferHeight = 64;
    params.backBufferFormat = plat::kFmtLinX8R8G8B8;
    params.enableAutoDepthStencil = 1;
    params.autoDepthStencilFormat = plat::kFmtD24S8;
    plat::GfxDevice* made = nullptr;
    ASSERT_EQ(system->CreateDevice(0, plat::kDeviceTypeHardware, 0, plat::kCreateHardwareVertexProcessing, params, &made),
              plat::kGfxOk);
    std::unique_ptr<plat::GfxDevice> device(made);
    {
        GfxFramePool pool(device.get());
        plat::GfxTexture* target = pool.AcquireDepthTarget(1, 128, 128);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(device->SetRenderTarget(target), plat::kGfxOk);
        EXPECT_EQ(device->Clear(plat::kClearZBuffer, 0, 1.0f, 0), plat::kGfxOk);
        // The target is unbound before frame 2 borrows it again and before the pool ends with this
        // block.
        EXPECT_EQ(device->SetRenderTarget(nullptr), plat::kGfxOk);
        EXPECT_EQ(pool.AcquireDepthTarget(2, 128, 128), target);
    }
}

}  // namespace
