// The system library's default allocator behind the overridable allocation hooks
// (XMemAlloc, XMemFree, XMemSize): blocks described by a 32-bit attribute word. A
// block's size is the size it was asked for, exactly, so that what a hook books on
// allocation it can take back on free.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

inline constexpr std::uint32_t kXAllocMemTypeHeap = 0;
inline constexpr std::uint32_t kXAllocMemTypePhysical = 1;

// The fields of the attribute word.
struct XAllocAttributes {
    std::uint32_t objectType;             // bits 0-12
    std::uint32_t heapTracksAttributes;   // bit 13
    std::uint32_t mustSucceed;            // bit 14
    std::uint32_t fixedSize;              // bit 15
    std::uint32_t allocatorId;            // bits 16-23
    std::uint32_t alignment;              // bits 24-27: an alignment code
    std::uint32_t memoryProtect;          // bits 28-29
    std::uint32_t zeroInitialize;         // bit 30
    std::uint32_t memoryType;             // bit 31: heap or physical
};

inline XAllocAttributes DecodeXAllocAttributes(std::uint32_t word) {
    return XAllocAttributes{word & 0x1FFFu,         (word >> 13) & 1u, (word >> 14) & 1u,
                            (word >> 15) & 1u,      (word >> 16) & 0xFFu, (word >> 24) & 0xFu,
                            (word >> 28) & 3u,      (word >> 30) & 1u, (word >> 31) & 1u};
}

inline std::uint32_t EncodeXAllocAttributes(const XAllocAttributes& a) {
    return (a.objectType & 0x1FFFu) | (a.heapTracksAttributes & 1u) << 13 | (a.mustSucceed & 1u) << 14 |
           (a.fixedSize & 1u) << 15 | (a.allocatorId & 0xFFu) << 16 | (a.alignment & 0xFu) << 24 |
           (a.memoryProtect & 3u) << 28 | (a.zeroInitialize & 1u) << 30 | (a.memoryType & 1u) << 31;
}

// The bytes a block is aligned to: physical memory on pages (codes 13, 14, 15 for
// 8 KB, 16 KB, 32 KB, else 4 KB), heap memory by code (1: 4, 2: 8, 0 and 4: 16). An
// unknown heap code answers 0.
std::size_t XAllocAlignment(std::uint32_t attributes);

// The default allocator: null when the heap cannot serve the request.
void* XMemAllocDefault(std::size_t size, std::uint32_t attributes);
void XMemFreeDefault(void* address, std::uint32_t attributes);
// The size the block was asked for; 0 for null.
std::size_t XMemSizeDefault(const void* address, std::uint32_t attributes);

}  // namespace plat
