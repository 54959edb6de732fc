// KQGrassBatcher: writes grass quads through the renderer's dynamic vertex buffer in batches
// of at most 100 quads, each drawn as a quad list when it closes. A vertex is five dwords:
// position (three floats), the packed normal, and a packed 11-11-10 word of u, v and alpha.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "platform/gfx/GfxDevice.h"

class KQGrassBatcher {
public:
    static constexpr std::uint32_t kQuadsPerBatch = 100;
    static constexpr std::uint32_t kDwordsPerVertex = 5;
    static constexpr std::uint32_t kVertexBytes = kDwordsPerVertex * 4;
    static constexpr std::uint32_t kDwordsPerBatch = kQuadsPerBatch * 4 * kDwordsPerVertex;  // 2000
    // The u/v word of each corner: (0, 1), (1, 1), (1, 0), (0, 0).
    static constexpr std::uint32_t kCornerWords[4] = {0x001FF800u, 0x001FFBFFu, 0x000003FFu, 0x00000000u};

    // Quads go to the device through the buffer; without either they are counted only.
    KQGrassBatcher(plat::GfxDevice* device, plat::GfxDynamicVertexBuffer* buffer)
        : mDevice(device), mBuffer(buffer) {}
    // Closes a batch left open.
    ~KQGrassBatcher();
    KQGrassBatcher(const KQGrassBatcher&) = delete;
    KQGrassBatcher& operator=(const KQGrassBatcher&) = delete;

    // Opens a batch; one must not be open.
    void BeginBatch();
    // Adds one quad to the open batch, closing it and opening the next when it is full.
    void AddQuad(const KQVector3 corners[4], std::uint32_t normal, std::uint32_t alpha);
    // Draws the open batch's quads (none: no draw) and closes it.
    void EndBatch();
    bool IsBatchOpen() const { return mOpen; }

    // Batches drawn and quads added since construction.
    std::uint32_t GetBatchCount() const { return mBatches; }
    std::uint32_t GetQuadCount() const { return mQuads; }

    // The last dword of a corner's vertex: the alpha in the 10-bit field (alpha x 2 / 511).
    static std::uint32_t CornerWord(std::uint32_t corner, std::uint32_t alpha) {
        return ((alpha & 255u) << 23) | kCornerWords[corner & 3u];
    }
    // Register 0 position, registers 1 and 2 the two packed words; 20 bytes a vertex.
    static const plat::GfxVertexAttributeFormat& GetVertexFormat();

private:
    plat::GfxDevice* mDevice;
    plat::GfxDynamicVertexBuffer* mBuffer;
    std::uint32_t* mPush = nullptr;  // the open batch's first dword in the buffer
    std::uint32_t mOffset = 0;       // its byte offset
    std::uint32_t mBatchQuadCount = 0;
    bool mOpen = false;
    std::uint32_t mBatches = 0;
    std::uint32_t mQuads = 0;
};
