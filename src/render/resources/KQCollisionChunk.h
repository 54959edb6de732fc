// KQCollisionChunk: a triangle collision mesh of a model or map: model-space vertices and
// groups of triangles, each group with its wall properties, surface property id and the
// indices into the chunk's vertices (one 16-bit word an index while the chunk has at most
// 65535 vertices, two words an index above). The simulation builds its collision from it;
// DebugDraw shows each group in a colour of its own. Lives inside its KQPhysicsChunk.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"

struct KQDebugCamera;

struct KQCollisionGroup {
    std::uint32_t wallProperties = 0;
    std::int32_t surfacePropertyId = 0;  // 0 to 255
    bool sixteenBitIndices = true;
    // Three indices a triangle; two words (low, high) an index without 16-bit indices.
    std::vector<std::uint16_t> indexWords;
    std::uint32_t debugColor = 0;  // ARGB, 0 until first drawn

    std::uint32_t GetNumIndices() const {
        const std::size_t words = indexWords.size();
        return static_cast<std::uint32_t>(sixteenBitIndices ? words : words / 2);
    }
    const std::uint16_t* GetIndices16() const { return indexWords.data(); }
    // The same words as 32-bit values (two words an index, low first).
    const std::uint32_t* GetIndices32() const { return reinterpret_cast<const std::uint32_t*>(indexWords.data()); }
    // Index i whatever the width; 0 past the end.
    std::uint32_t GetIndex(std::uint32_t i) const;
    // Room for numIndices indices of that width, all 0; SetIndex then fills them (an
    // index past the count is ignored). For groups built in code.
    void SetIndexCount(std::uint32_t numIndices, bool sixteenBit);
    void SetIndex(std::uint32_t i, std::uint32_t vertex);
};

class KQCollisionChunk {
public:
    // More vertices than this and the indices take two words each.
    static constexpr std::uint32_t kMaxSixteenBitVertices = 65535;

    std::uint32_t GetNumVertices() const { return static_cast<std::uint32_t>(mVertices.size()); }
    const KQVector3* GetVertices() const { return mVertices.data(); }
    std::vector<KQVector3>& GetVertexArray() { return mVertices; }
    std::uint32_t GetNumGroups() const { return static_cast<std::uint32_t>(mGroups.size()); }
    KQCollisionGroup& GetGroup(std::uint32_t i) { return mGroups[i]; }
    const KQCollisionGroup& GetGroup(std::uint32_t i) const { return mGroups[i]; }
    std::vector<KQCollisionGroup>& GetGroupArray() { return mGroups; }
    bool GetFlag() const { return mFlag != 0; }
    void SetFlag(bool flag) { mFlag = flag ? 1 : 0; }

    // Exchanges vertices and groups with the other chunk's and copies its flag.
    void Exchange(KQCollisionChunk& other);
    void Clear();

    // The fixed part, the vertex slots and each group slot with its index words.
    std::uint32_t GetMemorySize() const;
    // Each group in its colour (the next of the shared cycle when it has none yet).
    void DebugDraw(const KQDebugCamera& camera, const KQTransform& transform);
    // The colour cycle starts again at white (the debug views and tests).
    static void ResetColorCycle();

private:
    std::vector<KQVector3> mVertices;
    std::vector<KQCollisionGroup> mGroups;
    std::uint8_t mFlag = 0;
};
