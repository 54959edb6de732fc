// KQConvertedModel: a placed converted model: a shared template (not owned) and, for each of
// its meshes, this copy's static lighting. Draw culls the model by its world sphere and size
// on screen, chooses the low-detail list while the model is at most the template's
// threshold in pixels, culls each mesh the same way, draws opaque meshes at once through
// the shaders and hands blended meshes to the draw camera's accumulator (drawn farthest
// first when the camera's accumulation ends). Nothing is allocated per draw.
// KQConvertedModelRefCounted counts its users and gives its memory block a reference back
// when the last one leaves. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "core/containers/KQArray.h"
#include "scene/camera/KQAccumulator.h"
#include "scene/model/KQConvertedMesh.h"
#include "scene/model/KQModel.h"
#include "scene/model/KQModelTemplate.h"

class KQConvertedModel : public KQModel {
public:
    explicit KQConvertedModel(std::uint32_t memoryBlock) : KQModel(memoryBlock) {}
    KQConvertedModel(const KQConvertedModel& other) = default;

    void SetTemplate(KQModelTemplate* model) { mTemplate = model; }
    KQModelTemplate* GetTemplate() const { return mTemplate; }
    void SetPhysicsChunkPointer(KQPhysicsChunk* chunk) { mPhysicsChunk = chunk; }
    // One record per mesh of the main / low-detail list, in the same order; empty for none.
    KQArray<KQStaticLighting>& GetStaticLighting() { return mStaticLighting; }
    KQArray<KQStaticLighting>& GetLODStaticLighting() { return mLODStaticLighting; }
    void SetSkipModelCull(bool skip) { mSkipModelCull = skip; }
    void SetModelID(const std::array<std::uint8_t, 16>& id) { mModelID = id; }

    // IKQModel.
    const char* GetName() const override;
    std::int32_t GetRefCount() const override { return 1; }
    void IncRefCount() override {}
    void DecRefCount() override {}
    std::uint32_t GetMemorySize() const override;
    const std::array<std::uint8_t, 16>& GetModelID() const override { return mModelID; }
    void GetBoundingBox(KQBoundbox& box) const override;
    const KQBoundingSphere& GetBoundingSphere() const override;
    std::uint16_t GetNumberOfHelperPoints() const override;
    const KQHelperPoint* GetHelperPoint(std::uint16_t index) const override;
    bool HasStaticLighting() const override { return mStaticLighting.Size() != 0; }
    std::uint32_t GetNumberOfMeshes() const { return mTemplate ? mTemplate->GetMeshes().Size() : 0; }

    // KQModel.
    bool FindHelperPoint(const KQString& name, std::uint16_t& index) const override;
    bool FindHelperPointInName(const char* text, std::uint16_t& index) const override;
    void Draw(KQCamera* cullCamera, KQCamera* drawCamera, const KQTransform& worldTransform,
              const KQMatrix& worldMatrix, std::uint32_t boneCount, const KQMatrix* boneMatrices) override;
    KQPhysicsChunk* GetPhysicsChunk() const override { return mPhysicsChunk; }
    IAnimatedTextureEffect* GetMeshAnimatedTexture(std::uint32_t mesh) const override;

    // What accumulated meshes of converted models draw through.
    static IKQAccumulatedDrawable& GetMeshDrawer();

private:
    KQModelTemplate* mTemplate = nullptr;
    KQPhysicsChunk* mPhysicsChunk = nullptr;
    KQArray<KQStaticLighting> mStaticLighting{1};
    KQArray<KQStaticLighting> mLODStaticLighting{1};
    bool mSkipModelCull = false;
    std::array<std::uint8_t, 16> mModelID{};
};

// The memory block a counted model lives in, as the model gives its reference back.
class IKQModelBlock {
public:
    virtual void ReleaseBlockReference() = 0;

protected:
    ~IKQModelBlock() = default;
};

class KQConvertedModelRefCounted : public KQConvertedModel {
public:
    explicit KQConvertedModelRefCounted(std::uint32_t memoryBlock) : KQConvertedModel(memoryBlock) {}
    // Asserts when the block is still set.
    ~KQConvertedModelRefCounted() override;

    void SetOwnerBlock(IKQModelBlock* block) { mOwnerBlock = block; }
    IKQModelBlock* GetOwnerBlock() const { return mOwnerBlock; }

    std::int32_t GetRefCount() const override { return mRefCount; }
    void IncRefCount() override { ++mRefCount; }
    // From 1 to 0 the owner block gets its reference back (the block may then destroy
    // itself and this model). At 0 it asserts and stays 0.
    void DecRefCount() override;
    std::uint32_t GetMemorySize() const override {
        return KQConvertedModel::GetMemorySize() + static_cast<std::uint32_t>(sizeof(mRefCount) + sizeof(mOwnerBlock));
    }

private:
    std::int32_t mRefCount = 0;
    IKQModelBlock* mOwnerBlock = nullptr;
};
