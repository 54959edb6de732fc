/*
 * Sends small requests to the heap and larger ones to tracker-recorded pages; on free, the size
 * alone picks the route again.
 */
#include "core/memory/KQReservedBlock.h"

#include <cstdint>
#include <new>

#include "core/memory/KQXMemTracker.h"
#include "platform/kernel/KernelMemory.h"

void* KQAllocateReserved(std::size_t bytes) {
    if (bytes < kReservedPagesFrom) return ::operator new[](bytes, std::nothrow);
    // This cap also keeps the 32-bit size cast below lossless.
    if (bytes > KQXMemTracker::kMaxAllocationSize) return nullptr;
    void* block = plat::PageAlloc(bytes);
    if (block) KQXMemTracker::Instance()->RecordXMemAlloc(block, static_cast<std::uint32_t>(bytes));
    return block;
}

void KQFreeReserved(void* block, std::size_t bytes) {
    if (!block) return;
    if (bytes < kReservedPagesFrom) {
        ::operator delete[](block);
        return;
    }
    // Forget the address before releasing its pages: afterwards another thread could be given the
    // same address and record it first.
    KQXMemTracker::Instance()->RecordXMemFree(block);
    plat::PageFree(block, bytes);
}
