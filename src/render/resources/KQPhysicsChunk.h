// KQPhysicsChunk: the renderer's record of the collision and physics data a model file
// carries for a model or map object: its memory block, count and size, so the loaded
// physics data can be listed and measured. Made by KQPhysicsChunkManager and held through
// KQComPtr; a higher layer derives the chunk that holds the data itself.
#pragma once

#include <cstdint>
#include <string>

#include "render/registry/KQRegisteredResource.h"

class KQPhysicsChunk : public KQRegisteredResource<KQPhysicsChunk> {
public:
    explicit KQPhysicsChunk(std::uint32_t memoryBlock) : KQRegisteredResource(memoryBlock) {}

    std::uint32_t GetMemorySize() const override { return sizeof(KQPhysicsChunk) + mDataSize; }
    // Bytes of physics data the chunk holds besides itself.
    void SetDataSize(std::uint32_t bytes) { mDataSize = bytes; }

protected:
    void ReportZeroRelease() const override { KQASSERT(!"PhysicsChunk Refcount has gotten out of sync"); }

private:
    std::uint32_t mDataSize = 0;
};

// Chunks carry no name; every listing line shows this text.
inline std::string KQListingName(const KQPhysicsChunk&) { return "No Base 1"; }
