// KQMemoryStats: one 32-byte record of the drawables' memory statistics. The report holds
// kMemoryStatsBuckets of them, indexed by memory block; blocks 5 and up share the last.
#pragma once

#include <cstdint>

inline constexpr int kMemoryStatsBuckets = 6;

struct KQMemoryStats {
    std::uint32_t mBytes = 0;
    // The rest of the record belongs to the code that prints the statistics.
    std::uint32_t mOther[7] = {};
};

static_assert(sizeof(KQMemoryStats) == 32, "a statistics record is 32 bytes");

// The bucket of a memory-block number: the block itself below 5, else 5 (numbers
// outside the table included).
inline int KQMemoryStatsBucket(std::int32_t memoryBlock) {
    return memoryBlock >= 0 && memoryBlock < kMemoryStatsBuckets - 1 ? memoryBlock : kMemoryStatsBuckets - 1;
}
