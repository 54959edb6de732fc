/*
 * Hands out vertex, index, tangent and light buffers to geometries, either one buffer a request
 * or, while merging is on, as consecutive ranges of shared pool buffers. A geometry's Allocate
 * methods reach the manager through the renderer, and the request passes through Allocate, which
 * picks a range or calls MakeBuffer for a new device buffer. The caller gets the buffer and a
 * start counted in elements, not bytes. Two sets of figures are kept apart: the console counters
 * follow requests and pool waste, while Book charges each geometry's own share to its memory
 * block.
 */
#include "render/resources/KQGeometryManager.h"

#include <cstring>

#include "core/console/KQConsole.h"
#include "frame/perf/TavPerfCounters.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderer.h"

// Totals shown on the console, changed only in Allocate: bytes asked for, buffers made, bytes made
// but not asked for, and the part of those that lies in pools. ~KQGeometry leaves them alone.
std::int32_t gGeometryByteCount = 0;
std::int32_t gGeometryBlockCount = 0;
std::int32_t gGeometryFragCount = 0;
std::int32_t gGeometryMergeFragCount = 0;

namespace {

KQConsoleVariable gByteCountVariable("byteCount", &gGeometryByteCount, "int", 0);
KQConsoleVariable gBlockCountVariable("blockCount", &gGeometryBlockCount, "int", 0);
KQConsoleVariable gFragCountVariable("fragCount", &gGeometryFragCount, "int", 0);
KQConsoleVariable gMergeFragCountVariable("mergeFragCount", &gGeometryMergeFragCount, "int", 0);

constexpr KQListRegistryTexts kGeometryTexts = {
    "KQGeometryManager: DisplayLoadedGeometry (Title) ",
    "KQGeometryManager::DisplayLoadedGeometry() : ",
    "KQGeometryManager::DisplayLoadedGeometry() Number Loadded: ",
    "  -- Geometry Manager Memory Stats --\n",
    " Total Geometry Memory: ",
    " geometries at ",
    "  -- End Geometry Manager Memory Stats --\n",
};

// Bytes that bring x up to the next multiple of 4096.
std::int32_t Pad(std::uint32_t bytes) { return static_cast<std::int32_t>((4096u - bytes % 4096u) % 4096u); }

// The counters are 32-bit and wrap like the console's; the sums are done unsigned.
void AddTo(std::int32_t& counter, std::uint32_t bytes) {
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + bytes);
}
void SubtractFrom(std::int32_t& counter, std::uint32_t bytes) {
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) - bytes);
}

}  // namespace

namespace {

// The memory-counter groups of the three buffers (the block picks the entry in each).
constexpr std::int32_t kVertexGroup = 48;
constexpr std::int32_t kTangentGroup = 68;
constexpr std::int32_t kIndexGroup = 38;

// Moves bytes onto (or off) the block's counter of the group; the allocation category
// goes back to the default.
void Book(std::uint32_t memoryBlock, std::int32_t group, std::uint32_t& booked, std::uint32_t bytes) {
    TavPerfCounters* counters = TavPerfCounters::Get();
    // With no counters, booked stays as it was, so bytes that were never added are not taken off
    // later. An equal amount needs no work.
    if (!counters || booked == bytes) return;
    counters->SetResourceCounter(static_cast<std::int32_t>(memoryBlock), group);
    const std::int32_t counter = counters->GetAllocationCategory();
    // The old amount goes off before the new one goes on, so a repeated allocation replaces its
    // booking: from 2400 to 3600 bytes the counter ends 1200 higher.
    if (booked) counters->Subtract(counter, static_cast<std::int32_t>(booked));
    if (bytes) counters->Add(counter, static_cast<std::int32_t>(bytes));
    counters->SetAllocationCategory(26);
    booked = bytes;
}

}  // namespace

KQGeometry::~KQGeometry() {
    // Each buffer is let go with its bytes taken off its own counter: vertices, tangents,
    // then indices.
    Book(GetMemoryBlock(), kVertexGroup, mVertexBytes, 0);
    // A pooled buffer may serve other geometries too, so this gives up only this geometry's hold
    // on it; the range it used is not returned to the pool.
    mVertexBuffer = nullptr;
    Book(GetMemoryBlock(), kTangentGroup, mTangentBytes, 0);
    mTangentBuffer = nullptr;
    Book(GetMemoryBlock(), kIndexGroup, mIndexBytes, 0);
    mIndexBuffer = nullptr;
}

bool KQGeometry::AllocateBuffers(std::uint32_t vertexFormat, std::uint32_t vertexCount, std::uint32_t triangleCount,
                                 bool tangents) {
    if (!KQRenderer::Get()) return false;
    bool ok = AllocateVertices(vertexFormat, vertexCount);
    // The call stands left of && so that it runs even when the vertices failed. One failure
    // therefore makes the result false without stopping the other requests, and buffers already
    // obtained stay with the geometry.
    ok = AllocateIndices(triangleCount * 3) && ok;
    if (tangents) ok = AllocateTangents(vertexCount) && ok;
    return ok;
}

bool KQGeometry::AllocateVertices(std::uint32_t vertexFormat, std::uint32_t vertexCount) {
    if (!KQRenderer::Get()) return false;
    mVertexFormat = vertexFormat;
    mVertexBuffer = KQRenderer::Get()->GetGeometryManager().AllocateVertexBuffer(vertexFormat, vertexCount, mVertexStart,
                                                                         GetMemoryBlock());
    KQASSERT(mVertexBuffer != nullptr);
    // Only this geometry's share is booked, even if a whole pool was just made: 100 vertices of
    // format 0 are 24 * 100 = 2400 bytes. A failed request books 0, which also clears an earlier
    // booking.
    Book(GetMemoryBlock(), kVertexGroup, mVertexBytes, mVertexBuffer.Get() ? VertexSize(vertexFormat) * vertexCount : 0);
    return mVertexBuffer != nullptr;
}

bool KQGeometry::AllocateIndices(std::uint32_t indexCount) {
    if (!KQRenderer::Get()) return false;
    mIndexBuffer = KQRenderer::Get()->GetGeometryManager().AllocateIndexBuffer(indexCount, mIndexStart, GetMemoryBlock());
    KQASSERT(mIndexBuffer != nullptr);
    Book(GetMemoryBlock(), kIndexGroup, mIndexBytes, mIndexBuffer.Get() ? indexCount * 2 : 0);
    return mIndexBuffer != nullptr;
}

bool KQGeometry::AllocateTangents(std::uint32_t vertexCount) {
    if (!KQRenderer::Get()) return false;
    mTangentBuffer = KQRenderer::Get()->GetGeometryManager().AllocateTangentBuffer(vertexCount, mTangentStart, GetMemoryBlock());
    KQASSERT(mTangentBuffer != nullptr);
    Book(GetMemoryBlock(), kTangentGroup, mTangentBytes, mTangentBuffer.Get() ? vertexCount * 8 : 0);
    return mTangentBuffer != nullptr;
}

KQGeometryManager::KQGeometryManager() : KQListRegistry<KQGeometry>(kGeometryTexts) {}

KQGeometryManager::~KQGeometryManager() = default;

KQGeometry* KQGeometryManager::FindGeometry(const KQResourceId& id, std::uint16_t index) const {
    // This is a walk through the list in creation order, so of two geometries with the same id and
    // index the older one is found. The 16-bit index is compared first because it is cheaper than
    // the 16-byte id.
    return FindFirst([&](const KQGeometry& g) { return g.GetIndex() == index && g.GetId() == id; });
}

KQGeometry* KQGeometryManager::GetGeometry(const KQResourceId& id, std::uint16_t index) const {
    KQGeometry* geometry = FindGeometry(id, index);
    // Unlike FindGeometry, this treats a missing geometry as an error, yet callers can still
    // receive null where the assert does not stop the program.
    KQASSERT(geometry);
    return geometry;
}

void KQGeometryManager::SetMergeBuffers(bool merge) {
    mMerging = merge;
    // Every pool is dropped even when the mode stays the same, so the next merged request begins a
    // new buffer at 0. Geometries keep the buffers and starts they already have.
    for (Pool& pool : mVertexPools) pool = Pool();
    mIndexPool = Pool();
    mTangentPool = Pool();
    mLightUVPool = Pool();
    mLightColorPool = Pool();
}

plat::GfxDevice* KQGeometryManager::Device() const {
    // A device set on the manager itself takes precedence over the renderer's; with neither,
    // MakeBuffer fails.
    if (mDevice) return mDevice;
    return KQRenderer::Get() ? KQRenderer::Get()->GetDevice() : nullptr;
}

KQComPtr<plat::GfxBuffer> KQGeometryManager::MakeBuffer(std::uint32_t bytes, bool index, std::int32_t group,
                                                        std::uint32_t memoryBlock) {
    TavPerfCounters* counters = TavPerfCounters::Get();
    // The category has to be in force while the device creates the buffer, and is put back
    // afterwards whether or not that worked.
    if (counters) counters->SetResourceCounter(static_cast<std::int32_t>(memoryBlock), group);
    plat::GfxBuffer* buffer = nullptr;
    // Starting from an error code sends the case without a device down the same path as a failed
    // creation: assert, then null.
    plat::GfxResult result = plat::kGfxErrNotAvailable;
    if (plat::GfxDevice* device = Device()) {
        result = index ? device->CreateIndexBuffer(bytes, &buffer) : device->CreateVertexBuffer(bytes, &buffer);
    }
    if (counters) counters->SetAllocationCategory(26);
    KQ_FAIL_ASSERT(result);
    return plat::GfxFailed(result) ? nullptr : KQComPtr<plat::GfxBuffer>(buffer);
}

KQComPtr<plat::GfxBuffer> KQGeometryManager::Allocate(Pool& pool, std::uint32_t elementSize, bool index, bool counted,
                                                      std::int32_t group, std::uint32_t count, std::uint32_t& start,
                                                      std::uint32_t memoryBlock) {
    start = 0;
    // The product is formed in 64 bits because it could wrap in 32: 0x20000000 elements of 8 bytes
    // would come out as 0 bytes.
    if (static_cast<std::uint64_t>(count) * elementSize > 0xFFFFFFFFu) {
        KQASSERT(!"buffer request larger than 4 GB");
        return nullptr;
    }
    const std::uint32_t bytes = count * elementSize;
    // Past this branch count is at most kPoolLength, so a fresh pool can hold any request that
    // gets there. A buffer made here belongs to one request and starts at 0.
    if (!mMerging || count > kPoolLength) {
        KQComPtr<plat::GfxBuffer> buffer = MakeBuffer(bytes, index, group, memoryBlock);
        if (counted && buffer != nullptr) {
            AddTo(gGeometryByteCount, bytes);
            // A buffer of its own wastes only the rest of its last 4096-byte page: 5000 bytes
            // leave 3192, and 8192 leave 0.
            AddTo(gGeometryFragCount, static_cast<std::uint32_t>(Pad(bytes)));
            ++gGeometryBlockCount;
        }
        return buffer;
    }
    // fill never exceeds kPoolLength, so the subtraction cannot wrap. With 100 elements left, a
    // request for 100 still fits and one for 101 opens a new buffer; the old tail is not used
    // again and stays in the waste counters.
    if (pool.buffer == nullptr || kPoolLength - pool.fill < count) {
        // The pool is emptied before the new buffer is made, so if that fails the next request
        // finds no buffer and tries again.
        pool.buffer = nullptr;
        pool.fill = 0;
        const std::uint32_t poolBytes = kPoolLength * elementSize;
        pool.buffer = MakeBuffer(poolBytes, index, group, memoryBlock);
        if (pool.buffer == nullptr) return nullptr;
        if (counted) {
            AddTo(gGeometryByteCount, bytes);
            // All room not yet handed out counts as waste at first. If a pool had 10000 bytes, a
            // first request of 2400 would add 2288 of page padding plus 7600 here, and 7600 to the
            // merge counter.
            AddTo(gGeometryFragCount, static_cast<std::uint32_t>(Pad(poolBytes)) + poolBytes - bytes);
            AddTo(gGeometryMergeFragCount, poolBytes - bytes);
            ++gGeometryBlockCount;
        }
    } else {
        start = pool.fill;
        if (counted) {
            AddTo(gGeometryByteCount, bytes);
            // These bytes were counted as waste when the pool was made, so they now move from
            // waste to use; no new buffer is counted.
            SubtractFrom(gGeometryFragCount, bytes);
            SubtractFrom(gGeometryMergeFragCount, bytes);
        }
    }
    pool.fill += count;
    return pool.buffer;
}

KQComPtr<plat::GfxBuffer> KQGeometryManager::AllocateVertexBuffer(std::uint32_t vertexFormat, std::uint32_t count,
                                                                  std::uint32_t& start, std::uint32_t memoryBlock) {
    const std::uint32_t size = KQGeometry::VertexSize(vertexFormat);
    // The format also indexes mVertexPools below, so a number outside 0 to 11 has to be turned
    // away first.
    if (size == 0) {
        KQASSERT(!"vertex format out of range");
        start = 0;
        return nullptr;
    }
    // Pools go by format, not by vertex size: formats 1 and 4 both take 36 bytes but never share a
    // buffer.
    return Allocate(mVertexPools[vertexFormat], size, false, true, kPerfCounter_VertexBufferGroup, count, start,
                    memoryBlock);
}

KQComPtr<plat::GfxBuffer> KQGeometryManager::AllocateIndexBuffer(std::uint32_t count, std::uint32_t& start,
                                                                 std::uint32_t memoryBlock) {
    // Index requests pass false for counted, so the console totals leave them out; the geometry
    // still books them to its memory block.
    return Allocate(mIndexPool, 2, true, false, kPerfCounter_IndexBufferGroup, count, start, memoryBlock);
}

KQComPtr<plat::GfxBuffer> KQGeometryManager::AllocateTangentBuffer(std::uint32_t count, std::uint32_t& start,
                                                                   std::uint32_t memoryBlock) {
    return Allocate(mTangentPool, 8, false, true, kPerfCounter_TangentBufferGroup, count, start, memoryBlock);
}

KQComPtr<plat::GfxBuffer> KQGeometryManager::AllocateLightUVBuffer(std::uint32_t count, std::uint32_t& start,
                                                                   std::uint32_t memoryBlock) {
    return Allocate(mLightUVPool, 8, false, true, kPerfCounter_LightBufferGroup, count, start, memoryBlock);
}

KQComPtr<plat::GfxBuffer> KQGeometryManager::AllocateLightColorBuffer(std::uint32_t count, std::uint32_t& start,
                                                                      std::uint32_t memoryBlock) {
    // Colours take 4 bytes and light UVs 8, so each has its own pool for starts to count in one
    // element size, though both use the same counter group.
    return Allocate(mLightColorPool, 4, false, true, kPerfCounter_LightBufferGroup, count, start, memoryBlock);
}
