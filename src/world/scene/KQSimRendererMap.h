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
    // The chunks and planning data are copied from the renderer when first asked for (a
    // cache check asks only for the resources); nothing without a renderer.
    explicit KQSimRendererMap(const IPortalRenderer* renderer) : mRenderer(renderer) {}

    std::uint32_t GetCollisionChunkCount() const override;
    const KQMapCollisionChunk& GetCollisionChunk(std::uint32_t index) const override;
    KQTransform GetCollisionChunkTransform(std::uint32_t index) const override;
    const KQSimPlanningChunk* GetPlanningChunk() const override;
    std::uint32_t GetResourceCount() const override;
    KQString GetResourceName(std::uint32_t index) const override;
    KQMapGuid GetResourceGuid(std::uint32_t index) const override;
    bool HasResourceGuid(const KQMapGuid& guid) const override;

private:
    void Copy() const;

    const IPortalRenderer* mRenderer;
    mutable bool mCopied = false;
    mutable std::vector<KQMapCollisionChunk> mChunks;
    mutable std::vector<KQTransform> mTransforms;
    mutable KQSimPlanningChunk mPlanning;
    mutable bool mHasPlanning = false;
};
