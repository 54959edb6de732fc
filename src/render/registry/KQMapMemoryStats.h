// Memory blocks of render resources and the map-memory entry the registries fill: eight
// byte counters per block (three of system memory, five of video memory).
#pragma once

#include <cstdint>

// "Level", "Character", "Vehicle", "Inventory", "Grass", "Tree", "Effects", "Interface",
// "Dynamic" for blocks 0 to 8, "INVALID" for any other number.
const char* KQMemoryBlockName(std::uint32_t block);
// The map-memory entry a block adds into: the block itself up to 4, else 5.
inline std::uint32_t KQMapMemoryEntry(std::uint32_t block) { return block <= 4 ? block : 5; }
inline constexpr std::uint32_t kMapMemoryEntries = 6;

struct KQMapMemoryStats {
    std::uint32_t OtherSize = 0;
    std::uint32_t PhysicsSize = 0;
    std::uint32_t IndexSize = 0;
    std::uint32_t VertexSize = 0;
    std::uint32_t TangentSize = 0;
    std::uint32_t PushBufferSize = 0;
    std::uint32_t StaticLightingSize = 0;
    std::uint32_t SurfaceSize = 0;

    void Clear() { *this = KQMapMemoryStats(); }
    std::uint32_t SystemTotal() const { return OtherSize + PhysicsSize + IndexSize; }
    std::uint32_t VideoTotal() const {
        return VertexSize + TangentSize + PushBufferSize + StaticLightingSize + SurfaceSize;
    }
    std::uint32_t Total() const { return SystemTotal() + VideoTotal(); }
    void Add(const KQMapMemoryStats& other);
    // The entry as a report under the block name, in one shared buffer that the next
    // summary overwrites.
    const char* Summary(const char* name) const;
};
