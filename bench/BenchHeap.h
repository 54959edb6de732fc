// The live heap blocks a benchmark counts around its frames: every block the memory tracker
// holds, of every type, and those it could not file.
#pragma once

#include <cstdint>

#include "core/memory/KQXMemTracker.h"

inline std::uint32_t LiveHeapBlocks() {
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    std::uint32_t blocks = tracker ? tracker->GetNumUntracked() : 0;
    for (std::int32_t type = 0; tracker && type < kNumMemoryTypes; ++type) blocks += tracker->GetNumAllocations(type);
    return blocks;
}
