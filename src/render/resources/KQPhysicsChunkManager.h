// KQPhysicsChunkManager: every KQPhysicsChunk in creation order, for the listing, the
// memory report and the shutdown report. Chunks are never shared: there is no look-up.
#pragma once

#include <cstdint>

#include "render/KQComPtr.h"
#include "render/registry/KQListRegistry.h"
#include "render/resources/KQPhysicsChunk.h"

class KQPhysicsChunkManager : public KQListRegistry<KQPhysicsChunk> {
public:
    KQPhysicsChunkManager();

    template <typename Made = KQPhysicsChunk>
    KQComPtr<Made> CreatePhysicsChunk(std::uint32_t memoryBlock) {
        return KQComPtr<Made>(Create<Made>(memoryBlock));
    }
    void RemovePhysicsChunk(KQPhysicsChunk* chunk) { Remove(chunk); }
    void DisplayLoadedPhysicsChunks(const char* title) const { Display(title); }
};
