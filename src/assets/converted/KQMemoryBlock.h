// KQMemoryBlock: everything one converted file loads, in one block: the video data (vertices,
// tangents, push-buffer bytes and stored lighting, held in one graphics-layer buffer), the
// 16-bit indices, model templates, materials, physics chunks, dark-map stages and models that
// point into it. The arrays are sized once from the file's counts and never grow. Blocks
// are counted: the last Release unregisters the block from its manager and deletes it.
// KQMemoryBlockMAP holds a level's plain models, KQMemoryBlockQOB the one counted model of a
// converted model, KQMemoryBlockPOB a converted object's counted models and its node bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/text/KQString.h"
#include "platform/gfx/GfxDevice.h"
#include "render/KQComPtr.h"
#include "render/KQTextureStage.h"
#include "render/registry/KQListRegistry.h"
#include "render/registry/KQMapMemoryStats.h"
#include "render/resources/KQPhysicsChunk.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQConvertedMesh.h"
#include "scene/model/KQConvertedModel.h"
#include "scene/model/KQModelTemplate.h"

class KQMemoryBlockManagerXbox;

// The byte counts a block adds to a memory report (five of video, three of system memory).
using KQMemoryUsage = KQMapMemoryStats;

// The counts a block is made with (the words of the file's memory-block chunk).
struct KQMemoryBlockSizes {
    std::uint32_t videoSize = 0;
    std::uint32_t indexCount = 0;
    std::uint32_t templateCount = 0;
    std::uint32_t materialCount = 0;
    std::uint32_t physicsCount = 0;
    std::uint32_t modelCount = 0;
    std::uint32_t stageCount = 0;
    std::uint32_t vertexSize = 0;
    std::uint32_t tangentSize = 0;
    std::uint32_t pushBufferSize = 0;
    std::uint32_t staticLightingSize = 0;
};

class KQMemoryBlockBase {
public:
    KQMemoryBlockBase(const KQMemoryBlockBase&) = delete;
    KQMemoryBlockBase& operator=(const KQMemoryBlockBase&) = delete;

    void AddRef() { ++mRefCount; }
    // The count after the release. At 0 the block is unregistered, "Destroying memory block
    // named <name>" goes to channel 0 and the block is deleted; a release at 0 asserts and
    // stays at 0.
    std::uint32_t Release();
    std::uint32_t GetRefCount() const { return mRefCount; }

    virtual KQConvertedModel* GetModel(std::uint32_t index) = 0;
    virtual std::uint32_t GetModelCount() const = 0;
    // Adds the block's sizes into the report.
    virtual void AddMemoryUsage(KQMemoryUsage& usage) const;

    const KQString& GetName() const { return mName; }
    std::uint32_t GetMemoryBlock() const { return mMemoryBlock; }
    // False when the video memory could not be had (the block must then not be read into).
    bool IsAllocated() const { return mAllocated; }

    std::uint8_t* GetVideoMemory() { return mVideo.Get() ? mVideo->GetData() : nullptr; }
    std::uint32_t GetVideoSize() const { return mSizes.videoSize; }
    std::uint16_t* GetIndices() { return mIndices.data(); }
    std::uint32_t GetIndexCount() const { return static_cast<std::uint32_t>(mIndices.size()); }
    KQModelTemplate* GetTemplates() { return mTemplates.get(); }
    std::uint32_t GetTemplateCount() const { return mSizes.templateCount; }
    KQMaterial* GetMaterial(std::uint32_t index) { return index < mMaterials.size() ? mMaterialPointers[index] : nullptr; }
    std::uint32_t GetMaterialCount() const { return static_cast<std::uint32_t>(mMaterials.size()); }
    KQPhysicsChunk* GetPhysicsChunk(std::uint32_t index) {
        return index < mPhysicsChunks.size() ? mPhysicsChunks[index].Get() : nullptr;
    }
    std::uint32_t GetPhysicsCount() const { return static_cast<std::uint32_t>(mPhysicsChunks.size()); }
    KQTextureStage* GetStages() { return mStages.get(); }
    std::uint32_t GetStageCount() const { return mSizes.stageCount; }
    // What the mesh and lighting records of this block may refer to.
    KQConvertedData GetConvertedData();
    // The manager is going: the block's last release then tells nobody.
    void ForgetManager() { mManager = nullptr; }

protected:
    KQMemoryBlockBase(KQMemoryBlockManagerXbox& manager, const char* name, std::uint32_t memoryBlock,
                      const KQMemoryBlockSizes& sizes);
    virtual ~KQMemoryBlockBase();

    // The kind's model storage, for the report.
    virtual std::uint32_t GetModelStorageSize() const = 0;
    // Lets go of the models' block pointers before the block is deleted.
    virtual void DetachModels() {}

private:
    KQMemoryBlockManagerXbox* mManager;
    std::uint32_t mRefCount = 0;
    std::uint32_t mMemoryBlock;
    KQMemoryBlockSizes mSizes;
    KQString mName;
    bool mAllocated = false;
    KQComPtr<plat::GfxBuffer> mVideo;
    std::vector<std::uint16_t> mIndices;
    std::unique_ptr<KQModelTemplate[]> mTemplates;
    // Materials and physics chunks are counted resources: the block holds one reference
    // on each, so that nothing that takes and gives back a reference ever deletes them.
    std::vector<KQComPtr<KQMaterial>> mMaterials;
    std::vector<KQMaterial*> mMaterialPointers;
    std::vector<KQComPtr<KQPhysicsChunk>> mPhysicsChunks;
    std::unique_ptr<KQTextureStage[]> mStages;
};

class KQMemoryBlockMAP final : public KQMemoryBlockBase {
public:
    KQMemoryBlockMAP(KQMemoryBlockManagerXbox& manager, const char* name, const KQMemoryBlockSizes& sizes);

    KQConvertedModel* GetModel(std::uint32_t index) override {
        return index < mModels.size() ? &mModels[index] : nullptr;
    }
    std::uint32_t GetModelCount() const override { return static_cast<std::uint32_t>(mModels.size()); }

protected:
    std::uint32_t GetModelStorageSize() const override {
        return static_cast<std::uint32_t>(mModels.capacity() * sizeof(KQConvertedModel));
    }

private:
    std::vector<KQConvertedModel> mModels;
};

// The counted models of QOB and POB blocks. Each model holds one block reference while it
// is in use (from the block's construction, and again when a model that gave its reference
// back at count 0 is taken anew), so the block lives exactly while a model is in use or a
// KQComPtr holds it.
class KQCountedModelBlock : public KQMemoryBlockBase {
public:
    KQConvertedModelRefCounted* GetCountedModel(std::uint32_t index) {
        return index < mModels.size() ? mModels[index].get() : nullptr;
    }
    // Raises the model's count; a model that had given its block reference back takes one
    // again. False for an index past the models.
    bool UseModel(std::uint32_t index);
    // Gives back the block reference of every model still at count 0 (one that nothing
    // uses), so that the block goes with the last model in use.
    void ReleaseUnusedModels();

protected:
    KQCountedModelBlock(KQMemoryBlockManagerXbox& manager, const char* name, std::uint32_t memoryBlock,
                        const KQMemoryBlockSizes& sizes, std::uint32_t modelCount);
    std::uint32_t GetModelStorageSize() const override;
    void DetachModels() override;
    std::uint32_t CountedModels() const { return static_cast<std::uint32_t>(mModels.size()); }

private:
    // What a model gives its block reference back through.
    struct ModelLink final : IKQModelBlock {
        KQCountedModelBlock* block = nullptr;
        bool held = false;
        void ReleaseBlockReference() override;
    };

    std::vector<std::unique_ptr<KQConvertedModelRefCounted>> mModels;
    std::unique_ptr<ModelLink[]> mLinks;
};

class KQMemoryBlockQOB final : public KQCountedModelBlock {
public:
    KQMemoryBlockQOB(KQMemoryBlockManagerXbox& manager, const char* name, std::uint32_t memoryBlock,
                     const KQMemoryBlockSizes& sizes)
        : KQCountedModelBlock(manager, name, memoryBlock, sizes, 1) {}

    // Index 0 only; another asserts and still answers the model.
    KQConvertedModel* GetModel(std::uint32_t index) override;
    std::uint32_t GetModelCount() const override { return 1; }
};

class KQMemoryBlockPOB final : public KQCountedModelBlock {
public:
    KQMemoryBlockPOB(KQMemoryBlockManagerXbox& manager, const char* name, std::uint32_t memoryBlock,
                     const KQMemoryBlockSizes& sizes)
        : KQCountedModelBlock(manager, name, memoryBlock, sizes, sizes.modelCount) {}

    KQConvertedModel* GetModel(std::uint32_t index) override { return GetCountedModel(index); }
    std::uint32_t GetModelCount() const override { return CountedModels(); }
    void AddMemoryUsage(KQMemoryUsage& usage) const override;

    // The node chunk as stored (its header and payload), from which every copy is built.
    void SetNodeBytes(std::string bytes) { mNodeBytes = std::move(bytes); }
    const std::string& GetNodeBytes() const { return mNodeBytes; }

private:
    std::string mNodeBytes;
};
