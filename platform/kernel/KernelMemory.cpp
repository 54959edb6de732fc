#include "platform/kernel/KernelMemory.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(KQ_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
// AddressSanitizer keeps its own heap; glibc's figures do not see its blocks.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace plat {

namespace {
std::atomic<MemoryStatusSource> gMemoryStatusSource{nullptr};

bool ReadKernelMemoryStatus(MemoryStatus& status, bool withHeap);
}  // namespace

void* HeapAlloc(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

void* HeapRealloc(void* block, std::size_t size) { return std::realloc(block, size == 0 ? 1 : size); }

void HeapFree(void* block) noexcept { std::free(block); }

std::size_t HeapSize(const void* block) {
    return block ? malloc_usable_size(const_cast<void*>(block)) : 0;
}

void* HeapAllocAligned(std::size_t size, std::size_t alignment) {
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    void* block = nullptr;
    if (posix_memalign(&block, alignment, size == 0 ? 1 : size) != 0) return nullptr;
    return block;
}

void ConfigureProcessHeap() {
    // Blocks up to 4 MiB come from the heap (the graphics driver takes and frees blocks of
    // about 192 KiB inside every draw), and up to 32 MiB free at the heap's top are kept.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
}

void HeapReleaseFree() {
#if !defined(KQ_ADDRESS_SANITIZER)
    // AddressSanitizer's heap is its own; glibc's trim would only walk an empty arena.
    malloc_trim(0);
#endif
}

std::uint64_t HeapBytesInUse() {
#if defined(KQ_ADDRESS_SANITIZER)
    return __sanitizer_get_current_allocated_bytes();
#else
    // Blocks in the arenas plus the large blocks the heap maps on their own.
    struct mallinfo2 info = mallinfo2();
    return static_cast<std::uint64_t>(info.uordblks) + static_cast<std::uint64_t>(info.hblkhd);
#endif
}

namespace {
std::size_t PageRound(std::size_t size) {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (size == 0) return page;
    return size > SIZE_MAX - page ? 0 : (size + page - 1) / page * page;
}

void UnmapPages(void* block, std::size_t bytes) {
#if defined(KQ_ADDRESS_SANITIZER)
    __lsan_unregister_root_region(block, bytes);
#endif
    munmap(block, bytes);
}
}  // namespace

namespace {
// Freed page blocks are kept for the next PageAlloc of the same page count: mapping and
// unmapping per job (every whole-file read) costs far more than the job, unmapping
// above all. A few small blocks are kept; larger ones are unmapped at once.
constexpr std::size_t kKeptBlocks = 4;
constexpr std::size_t kLargestKeptBlock = 1024 * 1024 + 65536;
struct KeptBlock {
    void* block = nullptr;
    std::size_t bytes = 0;
};
std::mutex gKeptLock;
KeptBlock gKept[kKeptBlocks];
}  // namespace

void* PageAlloc(std::size_t size) {
    std::size_t bytes = PageRound(size);
    if (bytes == 0) return nullptr;
    {
        std::lock_guard<std::mutex> guard(gKeptLock);
        for (KeptBlock& kept : gKept) {
            if (kept.block && kept.bytes == bytes) {
                void* block = kept.block;
                kept = KeptBlock{};
                return block;
            }
        }
    }
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
#if defined(KQ_ADDRESS_SANITIZER)
    // The leak checker scans the heap, not pages of our own: the pools' slots in them (a
    // string's record, say) hold the only pointers to heap blocks, which it would call lost.
    __lsan_register_root_region(block, bytes);
#endif
    return block;
}

void PageFree(void* block, std::size_t size) {
    if (!block) return;
    const std::size_t bytes = PageRound(size);
    if (bytes <= kLargestKeptBlock) {
        std::lock_guard<std::mutex> guard(gKeptLock);
        // The slot of an empty entry, else of the oldest one (the first), whose block goes.
        KeptBlock* slot = &gKept[0];
        for (KeptBlock& kept : gKept) {
            if (!kept.block) {
                slot = &kept;
                break;
            }
        }
        if (slot->block) {
            UnmapPages(slot->block, slot->bytes);
            for (std::size_t i = 0; i + 1 < kKeptBlocks; ++i) gKept[i] = gKept[i + 1];
            slot = &gKept[kKeptBlocks - 1];
        }
        *slot = KeptBlock{block, bytes};
        return;
    }
    UnmapPages(block, bytes);
}

void SetMemoryStatusSource(MemoryStatusSource source) { gMemoryStatusSource.store(source); }

bool GetMemoryStatus(MemoryStatus& status, bool withHeap) {
    status = MemoryStatus{};
    if (MemoryStatusSource source = gMemoryStatusSource.load()) return source(status);
    return ReadKernelMemoryStatus(status, withHeap);
}

namespace {
bool ReadKernelMemoryStatus(MemoryStatus& status, bool withHeap) {
    // The resident pages are the second number of /proc/self/statm. The performance
    // counters read it every frame, so the file stays open and is re-read in place, into
    // a stack buffer, with no allocation.
    static const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    static const std::uint64_t pageSize = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    if (statm < 0) return false;
    char text[128];
    const ssize_t got = pread(statm, text, sizeof text - 1, 0);
    if (got <= 0) return false;
    text[got] = '\0';
    char* end = nullptr;
    std::strtoull(text, &end, 10);  // the whole size of the address space: not used
    const char* resident = end;
    const unsigned long long pages = std::strtoull(resident, &end, 10);
    if (end == resident) return false;
    status.totalPhysical = kMemoryBudget;
    status.usedPhysical = pages * pageSize;
    status.availablePhysical = status.usedPhysical < kMemoryBudget ? kMemoryBudget - status.usedPhysical : 0;
    if (withHeap) status.heapInUse = HeapBytesInUse();
    return true;
}

}  // namespace

}  // namespace plat
