// Device resources every backend shares: buffers kept in memory (dynamic ones too), and the checks of the mip
// levels a texture is made from.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/gfx/GfxDevice.h"

namespace plat {

GfxBuffer* GfxBuffer::Create(std::uint32_t size, bool index) {
    // At least one byte is requested because calloc(0) may return null, which would look like a
    // failed allocation; the buffer still records size 0.
    auto* data = static_cast<std::uint8_t*>(std::calloc(std::max<std::uint32_t>(size, 1), 1));
    if (!data) return nullptr;
    auto* buffer = new (std::nothrow) GfxBuffer(data, size, index);
    // The buffer owns data only once it is constructed, and its destructor frees it. When new
    // fails, nobody else holds the block, so it is freed here.
    if (!buffer) std::free(data);
    return buffer;
}

GfxBuffer::~GfxBuffer() { std::free(mData); }

void GfxBuffer::Release() {
    // The last release deletes the object, so a caller must not touch the buffer after giving up
    // its reference.
    if (--mRefCount <= 0) delete this;
}

GfxDynamicVertexBuffer* GfxDynamicVertexBuffer::Create(std::uint32_t size) {
    if (size == 0 || size > kMaxSize) return nullptr;
    auto* data = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (!data) return nullptr;
    auto* buffer = new (std::nothrow) GfxDynamicVertexBuffer(data, size);
    if (!buffer) std::free(data);
    return buffer;
}

GfxDynamicVertexBuffer::~GfxDynamicVertexBuffer() { std::free(mData); }

std::uint8_t* GfxDynamicVertexBuffer::Lock(std::uint32_t bytes, std::uint32_t* offset) {
    if (mLocked || bytes == 0 || bytes > mSize) return nullptr;
    // The space left is compared by subtraction, so the test cannot overflow as mNext + bytes
    // could. With 100 bytes and mNext at 80, a lock of 20 still fits, while one of 30 starts again
    // at 0, leaves mNext at 30 and counts a wrap. Bytes written earlier at the start are then
    // overwritten.
    if (bytes > mSize - mNext) {
        mNext = 0;
        ++mWraps;
    }
    const std::uint32_t start = mNext;
    mNext += bytes;
    mLocked = true;
    if (offset) *offset = start;
    return mData + start;
}

// An unlisted type gives 0, which GfxDynamicDrawVertexCount treats as a refusal. The products are
// not range checked here, so the caller has to bound count.
std::uint32_t GfxPrimitiveVertexCount(std::uint32_t type, std::uint32_t count) {
    switch (type) {
        case 1: return count;
        case kPrimLineList: return count * 2;
        case 4: return count + 1;
        case kPrimTriangleList: return count * 3;
        case 6:
        case 7: return count + 2;
        case kPrimQuadList: return count * 4;
        default: return 0;
    }
}

std::uint32_t GfxDynamicDrawVertexCount(const GfxDynamicVertexBuffer* buffer, std::uint32_t type,
                                        std::uint32_t count, std::uint32_t offset, std::uint32_t stride) {
    // The limit of 1048576 primitives keeps the largest product, four vertices each, at 4194304,
    // well inside 32 bits.
    if (!buffer || buffer->IsLocked() || stride == 0 || count == 0 || count > (1u << 20)) return 0;
    const std::uint32_t vertices = GfxPrimitiveVertexCount(type, count);
    if (vertices == 0 || offset > buffer->GetSize()) return 0;
    // The product needs 64 bits: 4194304 vertices of 1024 bytes would wrap to 0 in 32 bits and
    // pass the size test.
    const std::uint64_t bytes = static_cast<std::uint64_t>(vertices) * stride;
    return bytes <= buffer->GetSize() - offset ? vertices : 0;
}

std::size_t GfxLevelBytes(std::uint32_t format, std::uint32_t width, std::uint32_t height) {
    // Sides round up to whole 4 x 4 blocks: a 5 x 5 level takes 2 x 2 blocks, 32 bytes in DXT1,
    // and a 1 x 1 level still takes a full block.
    const std::size_t blocks = static_cast<std::size_t>((width + 3) / 4) * ((height + 3) / 4);
    switch (format) {
        case kFmtA8R8G8B8: return static_cast<std::size_t>(width) * height * 4;
        case kFmtDXT1: return blocks * 8;
        case kFmtDXT3:
        case kFmtDXT5: return blocks * 16;
        default: return 0;
    }
}

bool GfxCheckTextureLevels(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                           std::uint32_t levelCount, const GfxTextureLevel* levels) {
    if (width == 0 || height == 0 || width > 4096 || height > 4096 || levelCount == 0 || !levels) return false;
    std::uint32_t fullChain = 1;
    // Counts halvings of the longer side: 256 x 64 has 9 levels. Sides up to 4096 give at most 13,
    // which also keeps the shifts below small.
    for (std::uint32_t side = std::max(width, height); side > 1; side >>= 1) ++fullChain;
    if (levelCount > fullChain) return false;
    for (std::uint32_t i = 0; i < levelCount; ++i) {
        // The shorter side reaches 0 first and is held at 1: level 7 of 256 x 64 is 2 x 1. An
        // unknown format needs 0 bytes and is refused on the next line.
        const std::size_t need = GfxLevelBytes(format, std::max(width >> i, 1u), std::max(height >> i, 1u));
        if (need == 0 || !levels[i].data || levels[i].size < need) return false;
    }
    return true;
}

}  // namespace plat
