/*
 * Copies the renderer's collision instances and planning chunk into plain records the first time a
 * getter needs them, then serves those getters from the copy. They all go through Copy, so they
 * can be called in any order. The resource getters bypass it and ask the renderer on each call.
 */
#include "world/scene/KQSimRendererMap.h"

#include "assets/map/KQPlanningChunk.h"
#include "render/resources/KQCollisionChunk.h"
#include "scene/portal/IPortalRenderer.h"

std::uint32_t KQSimRendererMap::GetCollisionChunkCount() const {
    Copy();
    return static_cast<std::uint32_t>(mChunks.size());
}

// The index must be below GetCollisionChunkCount. The reference stays good for this object's life,
// as the list is not changed after the one copy.
const KQMapCollisionChunk& KQSimRendererMap::GetCollisionChunk(std::uint32_t index) const {
    Copy();
    return mChunks[index];
}

KQTransform KQSimRendererMap::GetCollisionChunkTransform(std::uint32_t index) const {
    Copy();
    return mTransforms[index];
}

const KQSimPlanningChunk* KQSimRendererMap::GetPlanningChunk() const {
    Copy();
    return mHasPlanning ? &mPlanning : nullptr;
}

void KQSimRendererMap::Copy() const {
    // The copy is made once, so an object does not follow the renderer to another map; LoadMap
    // drops its old one for that reason. Without a renderer the lists stay empty and there is no
    // planning chunk.
    if (mCopied || !mRenderer) return;
    mCopied = true;
    const std::uint32_t instances = mRenderer->GetCollisionInstanceCount();
    mChunks.reserve(instances);
    mTransforms.reserve(instances);
    for (std::uint32_t i = 0; i < instances; ++i) {
        const auto* chunk = static_cast<const KQCollisionChunk*>(mRenderer->GetCollisionInstance(i));
        // A null instance takes no entry, so indices here can differ from the renderer's: with
        // instance 1 of 0 to 2 null, chunk 1 is instance 2. Chunk and transform are added together
        // to keep their lists in step.
        if (!chunk) continue;
        KQMapCollisionChunk& out = mChunks.emplace_back();
        mTransforms.push_back(mRenderer->GetCollisionInstanceTransform(i));
        // Points stay in the chunk's own space; CopyCollisionChunks applies the transform later.
        out.mVertices.assign(chunk->GetVertices(), chunk->GetVertices() + chunk->GetNumVertices());
        out.mIsForestChunk = chunk->GetFlag();
        out.mGroups.resize(chunk->GetNumGroups());
        for (std::uint32_t g = 0; g < chunk->GetNumGroups(); ++g) {
            const KQCollisionGroup& group = chunk->GetGroup(g);
            KQMapCollisionGroup& to = out.mGroups[g];
            to.mFlags = group.wallProperties;
            to.mSurfaceProperty = group.surfacePropertyId;
            to.mUses16Bit = group.sixteenBitIndices;
            const std::uint32_t indices = group.GetNumIndices();
            to.mIndices.resize(indices);
            for (std::uint32_t k = 0; k < indices; ++k) to.mIndices[k] = group.GetIndex(k);
        }
    }
    // The cast gives null both for a missing chunk and for one of another type. Either way
    // mHasPlanning stays false and LoadPlanningData leaves the mesh as it is.
    const auto* planning = dynamic_cast<const KQPlanningChunk*>(mRenderer->GetPlanningChunk());
    if (!planning) return;
    mHasPlanning = true;
    mPlanning.mVertices.assign(planning->GetVertices(), planning->GetVertices() + planning->GetVertexCount());
    mPlanning.mIndices.assign(planning->GetIndices(), planning->GetIndices() + planning->GetIndexCount());
    mPlanning.mTags.assign(planning->GetTags(), planning->GetTags() + planning->GetTagCount());
    // The destination has three lists, so kCylinderLists must not exceed 3. Unequal lengths are
    // copied as they are, and LoadPlanningData refuses them.
    for (std::uint32_t list = 0; list < KQPlanningChunk::kCylinderLists; ++list) {
        const KQArray<KQBoundingSphere>& cylinders = planning->GetCylinders(list);
        for (std::uint32_t k = 0; k < cylinders.Size(); ++k) {
            mPlanning.mCollisionCylinders[list].push_back({cylinders[k].GetCenter(), cylinders[k].GetRadius()});
        }
    }
}

std::uint32_t KQSimRendererMap::GetResourceCount() const { return mRenderer ? mRenderer->GetMapFileCount() : 0; }

KQString KQSimRendererMap::GetResourceName(std::uint32_t index) const {
    return mRenderer ? mRenderer->GetMapFileName(index) : KQString();
}

KQMapGuid KQSimRendererMap::GetResourceGuid(std::uint32_t index) const {
    return mRenderer ? mRenderer->GetMapFileGuid(index) : KQMapGuid();
}

bool KQSimRendererMap::HasResourceGuid(const KQMapGuid& guid) const {
    return mRenderer && mRenderer->HasMapGuid(guid);
}
