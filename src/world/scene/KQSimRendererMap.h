// KQSimRendererMap: the map the portal renderer has loaded, as the simulation's map loader
// takes it: each collision instance's chunk with its transform, the planning chunk, and the
// files the map was made of with their identifiers (what the collision cache is checked by).
#pragma once

#include <cstdint>
#include <vector>

#include "world/scene/KQSimMapData.h"

class IPortalRenderer;

class KQSimRendererMap final : public IKQSimMapSource {
public:
    // Copies what the renderer holds now (nothing without a renderer).
    explicit KQSimRendererMap(const IPortalRenderer* renderer);

    std::uint32_t GetCollisionChunkCount() const override { return static_cast<std::uint32_t>(mChunks.size()); }
    const KQMapCollisionChunk& GetCollisionChunk(std::uint32_t index) const override { return mChunks[index]; }
    KQTransform GetCollisionChunkTransform(std::uint32_t index) const override { return mTransforms[index]; }
    const KQSimPlanningChunk* GetPlanningChunk() const override { return mHasPlanning ? &mPlanning : nullptr; }
    std::uint32_t GetResourceCount() const override;
    KQString GetResourceName(std::uint32_t index) const override;
    KQMapGuid GetResourceGuid(std::uint32_t index) const override;
    bool HasResourceGuid(const KQMapGuid& guid) const override;

private:
    const IPortalRenderer* mRenderer;
    std::vector<KQMapCollisionChunk> mChunks;
    std::vector<KQTransform> mTransforms;
    KQSimPlanningChunk mPlanning;
    bool mHasPlanning = false;
};
