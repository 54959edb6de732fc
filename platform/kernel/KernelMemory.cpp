#include "platform/kernel/KernelMemory.h"

#include <malloc.h>
#include <sys/sysinfo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

void* HeapAlloc(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

void* HeapRealloc(void* block, std::size_t size) { return std::realloc(block, size == 0 ? 1 : size); }

void HeapFree(void* block) { std::free(block); }

std::size_t HeapSize(const void* block) {
    return block ? malloc_usable_size(const_cast<void*>(block)) : 0;
}

bool GetMemoryStatus(MemoryStatus& status) {
    status = MemoryStatus{};
    // /proc/meminfo has MemAvailable, which counts reclaimable cache the way a
    // player would expect "available" to mean; sysinfo is the fallback.
    if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long totalKb = 0, availKb = 0;
        bool haveTotal = false, haveAvail = false;
        while (std::fgets(line, sizeof line, f)) {
            if (std::sscanf(line, "MemTotal: %llu kB", &totalKb) == 1) haveTotal = true;
            else if (std::sscanf(line, "MemAvailable: %llu kB", &availKb) == 1) haveAvail = true;
        }
        std::fclose(f);
        if (haveTotal && haveAvail) {
            status.totalPhysical = totalKb * 1024ull;
            status.availablePhysical = availKb * 1024ull;
            return true;
        }
    }
    struct sysinfo info;
    if (sysinfo(&info) != 0) return false;
    status.totalPhysical = static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
    status.availablePhysical = static_cast<std::uint64_t>(info.freeram + info.bufferram) * info.mem_unit;
    return true;
}

}  // namespace plat
