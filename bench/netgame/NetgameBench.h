// What the game networking benchmarks share: the heap blocks live now, which a message sent
// or received may not add to (adapters, messages and payloads come from pools).
#pragma once

#include <cstdint>

#include "core/memory/KQXMemTracker.h"

inline std::uint32_t LiveHeapBlocks() {
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    return tracker ? tracker->GetNumAllocations(kTotalMemory) : 0;
}
