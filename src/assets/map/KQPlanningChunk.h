// KQPlanningChunk: the navigation data of the loaded map: the nav-mesh vertices, triangle
// indices and one tag per triangle, and three lists of collision cylinders (entry i of each
// list is the same cylinder in the three cases the world model tells apart). The map loader
// fills it and the scene owns it; the world model builds its navigation mesh from it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/containers/KQArray.h"
#include "core/math/KQBoundingSphere.h"
#include "core/math/KQVector.h"
#include "scene/portal/Scene.h"

class KQPlanningChunk final : public IKQPlanningChunk {
public:
    static constexpr std::uint32_t kCylinderLists = 3;
    // The largest vertex, index, tag and cylinder count a chunk holds.
    static constexpr std::uint32_t kMaxCount = 65535;

    KQPlanningChunk() = default;
    ~KQPlanningChunk() override = default;
    KQPlanningChunk(const KQPlanningChunk&) = delete;
    KQPlanningChunk& operator=(const KQPlanningChunk&) = delete;

    // White triangles, then the cylinders of list 0, 1 and 2 in red, green and blue.
    void Draw(KQCamera* camera) override;
    std::uint32_t GetMemorySize() const override;

    std::uint32_t GetVertexCount() const { return mVertexCount; }
    std::uint32_t GetIndexCount() const { return mIndexCount; }
    std::uint32_t GetTagCount() const { return mTagCount; }
    std::uint32_t GetTriangleCount() const { return mIndexCount / 3; }
    const KQVector3* GetVertices() const { return mVertices.data(); }
    const std::uint16_t* GetIndices() const { return mIndices.data(); }
    const std::uint32_t* GetTags() const { return mTags.data(); }

    // Replaces the nav mesh (the earlier arrays are freed); counts are the arrays' sizes.
    void SetNavMesh(std::vector<KQVector3>&& vertices, std::vector<std::uint16_t>&& indices,
                    std::vector<std::uint32_t>&& tags);
    void FreeNavMesh();

    KQArray<KQBoundingSphere>& GetCylinders(std::uint32_t list) { return mCollisionCylinders[list < kCylinderLists ? list : 0]; }
    const KQArray<KQBoundingSphere>& GetCylinders(std::uint32_t list) const {
        return mCollisionCylinders[list < kCylinderLists ? list : 0];
    }
    // Pads the shorter cylinder lists with zero-radius entries (the form of a cylinder one
    // case lacks) so that the three have one length again.
    void EvenCylinderLists();

private:
    std::uint32_t mVertexCount = 0;
    std::vector<KQVector3> mVertices;
    std::uint32_t mIndexCount = 0;
    std::vector<std::uint16_t> mIndices;
    std::uint32_t mTagCount = 0;
    std::vector<std::uint32_t> mTags;
    // Every collision cylinder of the map's models (thousands on a wooded map): the lists
    // grow in large steps so that filling them stays linear.
    static constexpr std::uint32_t kCylinderStep = 256;
    KQArray<KQBoundingSphere> mCollisionCylinders[kCylinderLists] = {KQArray<KQBoundingSphere>(kCylinderStep),
                                                                     KQArray<KQBoundingSphere>(kCylinderStep),
                                                                     KQArray<KQBoundingSphere>(kCylinderStep)};
};
