// Process heap and memory status: the allocation calls the memory tracker and the
// pools sit on. These never go through operator new, so they are safe to call from it.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define KQ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KQ_ADDRESS_SANITIZER 1
#endif
#endif

namespace plat {

// Raw process-heap blocks. PlatHeapSize answers the usable size of a live block,
// which is at least the size asked for; the difference is the heap's overhead.
void* HeapAlloc(std::size_t size);
void* HeapRealloc(void* block, std::size_t size);
void HeapFree(void* block) noexcept;
std::size_t HeapSize(const void* block);

// A heap block whose address is a multiple of alignment (a power of two); freed with
// HeapFree like any other block. Null when the heap cannot satisfy it.
void* HeapAllocAligned(std::size_t size, std::size_t alignment);

// Bookkeeping bytes the heap keeps beside every live block (its chunk header). The
// same for every block of this heap, so a block reports the same figure when it is
// made and when it is freed; 0 for null. Inline: the memory tracker asks it on every
// new and delete.
#if defined(KQ_ADDRESS_SANITIZER)
inline constexpr std::size_t kHeapBlockOverhead = 16;  // the sanitizer's chunk header in the block's left red zone
#else
inline constexpr std::size_t kHeapBlockOverhead = sizeof(std::size_t);  // glibc's chunk size word in front of the block
#endif
inline std::size_t HeapOverhead(const void* block) { return block ? kHeapBlockOverhead : 0; }

// Sets the process heap up once at start-up, before the graphics driver loads: blocks of
// a few hundred KiB come from the heap and freed memory stays with the process up to a
// bound, instead of being returned to the system and faulted in again on every draw.
void ConfigureProcessHeap();

// Gives the whole pages of the process heap's free memory back to the system, so that a
// burst of blocks taken and freed (a compiler's tables) stops counting as resident; they are
// faulted in again when next used. For a moment after such a burst, not for every frame.
void HeapReleaseFree();

// Bytes of the process heap's blocks now in use, the runtime heap's own count.
std::uint64_t HeapBytesInUse();

// The memory the program may use: the console's whole memory, all of it the game's.
inline constexpr std::uint64_t kMemoryBudget = 64ull * 1024 * 1024;

// This process's memory as the console saw its own: the physical memory is the budget,
// and what is used of it is this process's alone (the rest of the machine is not counted).
struct MemoryStatus {
    std::uint64_t totalPhysical = 0;      // the budget, kMemoryBudget
    std::uint64_t availablePhysical = 0;  // the budget less usedPhysical; 0 once it is all used
    std::uint64_t usedPhysical = 0;       // this process's resident memory (may pass the budget)
    std::uint64_t heapInUse = 0;          // of which heap blocks in use (HeapBytesInUse)
};

// Reads this process's memory figures; false (and zeros) when they cannot be read. The
// heap's figure walks the heap: a caller that reads every frame and needs no heap figure
// passes withHeap false and gets 0 there.
bool GetMemoryStatus(MemoryStatus& status, bool withHeap = true);

// Committed read-write pages straight from the virtual memory, outside the heap (and so
// outside the memory tracker): for big blocks that live as long as one job, such as a
// whole file read into memory. The block is not promised to be zero-filled; a size of 0
// still gives a block (one page). PageFree takes the size PageAlloc was given; a few
// small freed blocks are kept mapped and handed out again to requests of their size.
void* PageAlloc(std::size_t size);
void PageFree(void* block, std::size_t size);

// Replaces the kernel as the source of GetMemoryStatus (tools and tests that need a
// process of known size); null restores the kernel.
using MemoryStatusSource = bool (*)(MemoryStatus& status);
void SetMemoryStatusSource(MemoryStatusSource source);

}  // namespace plat
