/*
 * Packs grass quads into room locked in the dynamic vertex buffer and draws them one batch at a
 * time. BeginBatch locks space for a whole batch, AddQuad fills it and rolls over to a new one
 * when it is full, and EndBatch unlocks and draws. Without a pointer from the lock, quads are
 * still counted but neither written nor drawn.
 */
#include "scene/grass/KQGrassBatch.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "render/KQDeviceCheck.h"

namespace {

plat::GfxVertexAttributeFormat MakeFormat() {
    plat::GfxVertexAttributeFormat format;
    format.input[0] = plat::GfxVertexAttribute{0, 0, plat::kVdtFloat3};
    format.input[1] = plat::GfxVertexAttribute{0, 12, plat::kVdtNormPacked3};
    format.input[2] = plat::GfxVertexAttribute{0, 16, plat::kVdtNormPacked3};
    return format;
}

}  // namespace

KQGrassBatcher::~KQGrassBatcher() {
    if (mOpen) EndBatch();
}

const plat::GfxVertexAttributeFormat& KQGrassBatcher::GetVertexFormat() {
    static const plat::GfxVertexAttributeFormat format = MakeFormat();
    return format;
}

void KQGrassBatcher::BeginBatch() {
    KQASSERT(!mOpen && "mPush == 0");
    if (mOpen) EndBatch();
    mBatchQuadCount = 0;
    mOpen = true;
    mPush = nullptr;
    if (mDevice && mBuffer) {
        auto* room = mBuffer->Lock(kDwordsPerBatch * 4, &mOffset);
        mPush = reinterpret_cast<std::uint32_t*>(room);
    }
}

void KQGrassBatcher::AddQuad(const KQVector3 corners[4], std::uint32_t normal, std::uint32_t alpha) {
    if (!mOpen) BeginBatch();
    // The 101st quad closes the full batch and starts another, so a write stays inside the 2000
    // dwords locked.
    if (mBatchQuadCount + 1 > kQuadsPerBatch) {
        EndBatch();
        BeginBatch();
    }
    if (mPush) {
        std::uint32_t* out = mPush + mBatchQuadCount * 4 * kDwordsPerVertex;
        for (std::uint32_t k = 0; k < 4; ++k) {
            std::memcpy(out, &corners[k].x, 4);
            std::memcpy(out + 1, &corners[k].y, 4);
            std::memcpy(out + 2, &corners[k].z, 4);
            out[3] = normal;
            out[4] = CornerWord(k, alpha);
            out += kDwordsPerVertex;
        }
    }
    ++mBatchQuadCount;
    ++mQuads;
}

void KQGrassBatcher::EndBatch() {
    if (!mOpen) return;
    mOpen = false;
    if (mPush) {
        // The buffer is unlocked before the draw reads from it; only the quads written are drawn,
        // not the whole reserved room.
        mBuffer->Unlock();
        if (mBatchQuadCount > 0) {
            KQ_FAIL_ASSERT(mDevice->DrawDynamicVertices(plat::kPrimQuadList, mBatchQuadCount, mBuffer, mOffset,
                                                        kVertexBytes));
        }
    }
    if (mBatchQuadCount > 0) ++mBatches;
    mPush = nullptr;
    mBatchQuadCount = 0;
}
