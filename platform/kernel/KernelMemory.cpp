#include "platform/kernel/KernelMemory.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define KQ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KQ_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(KQ_ADDRESS_SANITIZER)
// AddressSanitizer keeps its own heap; glibc's figures do not see its blocks.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace plat {

namespace {
std::atomic<MemoryStatusSource> gMemoryStatusSource{nullptr};

bool ReadKernelMemoryStatus(MemoryStatus& status);
}  // namespace

void* HeapAlloc(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

void* HeapRealloc(void* block, std::size_t size) { return std::realloc(block, size == 0 ? 1 : size); }

void HeapFree(void* block) { std::free(block); }

std::size_t HeapSize(const void* block) {
    return block ? malloc_usable_size(const_cast<void*>(block)) : 0;
}

void* HeapAllocAligned(std::size_t size, std::size_t alignment) {
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    void* block = nullptr;
    if (posix_memalign(&block, alignment, size == 0 ? 1 : size) != 0) return nullptr;
    return block;
}

std::size_t HeapOverhead(const void* block) {
    if (!block) return 0;
#if defined(KQ_ADDRESS_SANITIZER)
    return 16;  // the sanitizer's chunk header in the block's left red zone
#else
    return sizeof(std::size_t);  // glibc's chunk size word in front of the block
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
    return block == MAP_FAILED ? nullptr : block;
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
            munmap(slot->block, slot->bytes);
            for (std::size_t i = 0; i + 1 < kKeptBlocks; ++i) gKept[i] = gKept[i + 1];
            slot = &gKept[kKeptBlocks - 1];
        }
        *slot = KeptBlock{block, bytes};
        return;
    }
    munmap(block, bytes);
}

void SetMemoryStatusSource(MemoryStatusSource source) { gMemoryStatusSource.store(source); }

bool GetMemoryStatus(MemoryStatus& status) {
    status = MemoryStatus{};
    if (MemoryStatusSource source = gMemoryStatusSource.load()) return source(status);
    return ReadKernelMemoryStatus(status);
}

namespace {
// The value in kB after "key" in the text of /proc/meminfo; false when absent.
bool FindMeminfoKb(const char* text, const char* key, unsigned long long& kb) {
    const char* at = std::strstr(text, key);
    if (!at) return false;
    char* end = nullptr;
    kb = std::strtoull(at + std::strlen(key), &end, 10);
    return end != at + std::strlen(key);
}

bool ReadKernelMemoryStatus(MemoryStatus& status) {
    // /proc/meminfo has MemAvailable, which counts reclaimable cache the way a player
    // would expect "available" to mean; sysinfo is the fallback. The performance
    // counters read it every frame, so the file stays open and is re-read in place,
    // into a stack buffer, with no allocation.
    static const int meminfo = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (meminfo >= 0) {
        char text[4096];
        const ssize_t got = pread(meminfo, text, sizeof text - 1, 0);
        unsigned long long totalKb = 0, availKb = 0;
        if (got > 0) {
            text[got] = '\0';
            if (FindMeminfoKb(text, "MemTotal:", totalKb) && FindMeminfoKb(text, "MemAvailable:", availKb)) {
                status.totalPhysical = totalKb * 1024ull;
                status.availablePhysical = availKb * 1024ull;
                return true;
            }
        }
    }
    struct sysinfo info;
    if (sysinfo(&info) != 0) return false;
    status.totalPhysical = static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
    status.availablePhysical = static_cast<std::uint64_t>(info.freeram + info.bufferram) * info.mem_unit;
    return true;
}

}  // namespace

}  // namespace plat
