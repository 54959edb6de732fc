/*
 * Serves blocks from the aligned heap with a small header right in front of each, which free and
 * size read back. They find everything there, so the attribute word given to them is ignored; the
 * address must be exactly the one XMemAllocDefault returned.
 */
#include "platform/kernel/KernelXMem.h"

#include <cstring>

#include "platform/kernel/KernelMemory.h"

namespace plat {

namespace {

// In front of every block: the distance back to the heap block, and the block's size.
struct Header {
    std::size_t offset;
    std::size_t size;
};

}  // namespace

std::size_t XAllocAlignment(std::uint32_t attributes) {
    const XAllocAttributes a = DecodeXAllocAttributes(attributes);
    if (a.memoryType == kXAllocMemTypePhysical) {
        switch (a.alignment) {
            case 13: return 8192;
            case 14: return 16384;
            case 15: return 32768;
            default: return 4096;
        }
    }
    switch (a.alignment) {
        case 1: return 4;
        case 2: return 8;
        case 0:
        case 4: return 16;
        default: return 0;
    }
}

void* XMemAllocDefault(std::size_t size, std::uint32_t attributes) {
    std::size_t alignment = XAllocAlignment(attributes);
    // Raises code 1 (4 bytes) and the 0 of unknown codes, so the loop below always advances and
    // the header lies aligned.
    if (alignment < alignof(Header)) alignment = alignof(Header);
    // The header takes one alignment unit (at least its own size) in front of the block.
    std::size_t front = alignment;
    while (front < sizeof(Header)) front += alignment;
    // Keeps front + size from wrapping to a small request that would succeed.
    if (size > static_cast<std::size_t>(-1) - front) return nullptr;
    auto* base = static_cast<unsigned char*>(HeapAllocAligned(front + size, alignment));
    if (!base) return nullptr;
    unsigned char* block = base + front;
    Header header{front, size};
    // The header ends where the block starts: with 4096 alignment and a 16-byte header, front is
    // 4096 and the header fills bytes 4080 to 4095.
    std::memcpy(block - sizeof(Header), &header, sizeof header);
    if (DecodeXAllocAttributes(attributes).zeroInitialize) std::memset(block, 0, size);
    return block;
}

void XMemFreeDefault(void* address, std::uint32_t) {
    if (!address) return;
    Header header;
    std::memcpy(&header, static_cast<unsigned char*>(address) - sizeof(Header), sizeof header);
    HeapFree(static_cast<unsigned char*>(address) - header.offset);
}

std::size_t XMemSizeDefault(const void* address, std::uint32_t) {
    if (!address) return 0;
    Header header;
    std::memcpy(&header, static_cast<const unsigned char*>(address) - sizeof(Header), sizeof header);
    return header.size;
}

}  // namespace plat
