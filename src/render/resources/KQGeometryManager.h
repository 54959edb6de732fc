// KQGeometryManager: every KQGeometry, so that models share geometry by id and index, and
// the allocator of the vertex and index buffers geometry and meshes fill. While merging
// (a map being loaded) small requests share pooled buffers of 8192 elements; otherwise,
// and for larger requests, each gets a buffer of its own. Statistics go to the console
// variables "byteCount", "blockCount", "fragCount" and "mergeFragCount".
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/GfxDevice.h"
#include "render/KQComPtr.h"
#include "render/registry/KQListRegistry.h"
#include "render/resources/KQGeometry.h"

// The allocation statistics (never reset): bytes handed out by the vertex, tangent, light
// UV and light colour allocations; buffers made; bytes made but not handed out (pool space
// left plus each buffer's fill-up to a multiple of 4096); pool space left alone.
extern std::int32_t gGeometryByteCount;
extern std::int32_t gGeometryBlockCount;
extern std::int32_t gGeometryFragCount;
extern std::int32_t gGeometryMergeFragCount;

class KQGeometryManager : public KQListRegistry<KQGeometry> {
public:
    static constexpr std::uint32_t kPoolLength = 8192;

    KQGeometryManager();
    ~KQGeometryManager() override;

    // The device buffers are made on; without one set, the renderer's device.
    void SetDevice(plat::GfxDevice* device) { mDevice = device; }

    // A new geometry for the memory block, listed; the registry adds no reference.
    template <typename Made = KQGeometry>
    Made* CreateGeometry(std::uint32_t memoryBlock) {
        return Create<Made>(memoryBlock);
    }
    // The first listed geometry whose id and index both match; null when none does.
    KQGeometry* FindGeometry(const KQResourceId& id, std::uint16_t index) const;
    // As FindGeometry, asserting "geometry" when there is none.
    KQGeometry* GetGeometry(const KQResourceId& id, std::uint16_t index) const;
    void RemoveGeometry(KQGeometry* geometry) { Remove(geometry); }
    void DisplayLoadedGeometry(const char* title) const { Display(title); }

    // Pooled allocation on or off; either way every pool starts again empty.
    void SetMergeBuffers(bool merge);
    bool GetMergeBuffers() const { return mMerging; }

    // Each returns the buffer to write into (null when it cannot be made, reported as a
    // FAIL_ASSERT) and writes to start the element at which the caller's data begins.
    KQComPtr<plat::GfxBuffer> AllocateVertexBuffer(std::uint32_t vertexFormat, std::uint32_t count,
                                                   std::uint32_t& start, std::uint32_t memoryBlock);
    KQComPtr<plat::GfxBuffer> AllocateIndexBuffer(std::uint32_t count, std::uint32_t& start,
                                                  std::uint32_t memoryBlock);
    KQComPtr<plat::GfxBuffer> AllocateTangentBuffer(std::uint32_t count, std::uint32_t& start,
                                                    std::uint32_t memoryBlock);
    KQComPtr<plat::GfxBuffer> AllocateLightUVBuffer(std::uint32_t count, std::uint32_t& start,
                                                    std::uint32_t memoryBlock);
    KQComPtr<plat::GfxBuffer> AllocateLightColorBuffer(std::uint32_t count, std::uint32_t& start,
                                                       std::uint32_t memoryBlock);

private:
    struct Pool {
        KQComPtr<plat::GfxBuffer> buffer;
        std::uint32_t fill = 0;
    };
    KQComPtr<plat::GfxBuffer> Allocate(Pool& pool, std::uint32_t elementSize, bool index, bool counted,
                                       std::int32_t group, std::uint32_t count, std::uint32_t& start,
                                       std::uint32_t memoryBlock);
    KQComPtr<plat::GfxBuffer> MakeBuffer(std::uint32_t bytes, bool index, std::int32_t group,
                                         std::uint32_t memoryBlock);
    plat::GfxDevice* Device() const;

    plat::GfxDevice* mDevice = nullptr;
    bool mMerging = false;
    std::array<Pool, KQGeometry::kVertexFormatCount> mVertexPools;
    Pool mIndexPool;
    Pool mTangentPool;
    Pool mLightUVPool;
    Pool mLightColorPool;
};
