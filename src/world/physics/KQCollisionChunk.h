// KQCollisionChunk and KQCollisionGroup: one piece (voxel) of the map's collision geometry
// with its vertices in world metres, and its sets of triangles of one surface, whose index
// words (16- or 32-bit triangle indices and the packed surface word after them) the
// static world's physics uses in place.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/KQVector.h"

class KQCollisionGroup {
public:
    static constexpr std::uint32_t kShapeGroupMask = 0x7F;

    std::uint32_t mFlags = 0;  // bits 0-6: the shape group
    std::int32_t mSurfaceProperty = 0;
    bool mUses16Bit = true;
    std::vector<std::uint16_t> mIndexWords;

    // Sizes the index words for numIndices indices of the given width, with the packed
    // surface word after them (surface property in bits 0-7, room 0).
    void SetIndexCount(std::uint32_t numIndices, bool uses16Bit);
    void SetIndex(std::uint32_t i, std::uint32_t vertex);
    std::uint32_t GetIndex(std::uint32_t i) const;
    // Indices without the surface word.
    std::uint32_t GetNumIndices() const;
    std::uint32_t GetShapeGroup() const { return mFlags & kShapeGroupMask; }
};

class KQCollisionChunk {
public:
    std::vector<KQVector3> mVertexArray;
    std::vector<KQCollisionGroup> mGroupArray;
    bool mIsForestChunk = false;
};
