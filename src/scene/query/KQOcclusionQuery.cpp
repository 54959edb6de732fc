/*
 * Shares the device's test indices among objects through a table of taken blocks, and runs each
 * object's block as a ring: End writes at the tail, GetResult reads at the head. An object that
 * got no block keeps mBlock at -1, which turns every call into a no-op.
 */
#include "scene/query/KQOcclusionQuery.h"

#include "core/debug/KQAssert.h"
#include "platform/gfx/GfxDevice.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"

namespace {

// The blocks of visibility-test indices: block b owns indices 4b to 4b + 3.
bool gBlockTaken[KQOcclusionQuery::kBlockCount] = {};
std::int32_t gLastBlock = 0;

}  // namespace

KQOcclusionQuery::KQOcclusionQuery() {
    std::int32_t startBlock = -1;
    for (std::int32_t i = 0; i < kBlockCount; ++i) {
        // The search starts at the block taken last and wraps: if that was 63 and it is still
        // taken, block 0 is tried next.
        const std::int32_t block = (gLastBlock + i) % kBlockCount;
        if (!gBlockTaken[block]) {
            startBlock = block;
            break;
        }
    }
    if (!KQVERIFY(startBlock != -1)) return;
    gBlockTaken[startBlock] = true;
    gLastBlock = startBlock;
    mBlock = startBlock;
    mBaseIndex = startBlock * kRingSize;
}

KQOcclusionQuery::~KQOcclusionQuery() {
    if (mBlock >= 0) gBlockTaken[mBlock] = false;
}

void KQOcclusionQuery::Begin() {
    if (mBlock < 0) return;
    if (plat::GfxDevice* device = KQGetRenderDevice()) KQ_FAIL_ASSERT(device->BeginVisibilityTest());
}

void KQOcclusionQuery::End() {
    if (mBlock < 0) return;
    KQASSERT(!mIsRunning[mTail]);
    mIsRunning[mTail] = true;
    if (plat::GfxDevice* device = KQGetRenderDevice()) {
        // Block 5 with its tail at 2 files the count under index 22.
        KQ_FAIL_ASSERT(device->EndVisibilityTest(static_cast<std::uint32_t>(mBaseIndex + mTail)));
    }
    mTail = (mTail + 1) % kRingSize;
}

bool KQOcclusionQuery::GetResult(std::uint32_t& pixels) {
    pixels = 0;
    // A slot that is not running at the head means nothing is waiting, since slots are filled and
    // emptied in the same order.
    if (mBlock < 0 || !mIsRunning[mHead]) return false;
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return false;
    std::uint32_t count = 0;
    const plat::GfxResult result = device->GetVisibilityTestResult(static_cast<std::uint32_t>(mBaseIndex + mHead), &count);
    if (result != plat::kGfxOk) {
        // Pending: asked again next time. A failure is reported and treated the same.
        KQ_FAIL_ASSERT(result);
        return false;
    }
    pixels = count;
    // The head moves only after a count was read, so a pending test holds back the later ones and
    // the order is kept.
    mIsRunning[mHead] = false;
    mHead = (mHead + 1) % kRingSize;
    return true;
}
