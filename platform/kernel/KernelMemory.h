// Process heap and memory status: the allocation calls the memory tracker and the
// pools sit on. These never go through operator new, so they are safe to call from it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// Raw process-heap blocks. PlatHeapSize answers the usable size of a live block,
// which is at least the size asked for; the difference is the heap's overhead.
void* HeapAlloc(std::size_t size);
void* HeapRealloc(void* block, std::size_t size);
void HeapFree(void* block);
std::size_t HeapSize(const void* block);

struct MemoryStatus {
    std::uint64_t totalPhysical = 0;      // bytes of physical memory in the machine
    std::uint64_t availablePhysical = 0;  // bytes the kernel reports as available now
};

// Reads the kernel's memory figures; false (and zeros) when they cannot be read.
bool GetMemoryStatus(MemoryStatus& status);

}  // namespace plat
