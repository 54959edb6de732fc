/*
 * Allocates what a converted file needs and decides how long it stays loaded. Two counts work
 * together: the block's own, and the use count of each counted model, which is tied to the block
 * through a link holding at most one block reference. When the last reference goes, Release takes
 * the block out of its manager, detaches the models and deletes it. A failed allocation in the
 * base constructor is recorded, not thrown, so a creator has to ask IsAllocated before using a new
 * block.
 */
#include "assets/converted/KQMemoryBlock.h"

#include <new>

#include "assets/converted/KQMemoryBlockManagerXbox.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQPath.h"

// The count starts at 0, so the creator must put the block into a counted pointer. A videoSize of
// 0 makes no buffer and is no failure; GetVideoMemory then answers null.
KQMemoryBlockBase::KQMemoryBlockBase(KQMemoryBlockManagerXbox& manager, const char* name, std::uint32_t memoryBlock,
                                     const KQMemoryBlockSizes& sizes)
    : mManager(&manager), mMemoryBlock(memoryBlock), mSizes(sizes), mName(KQGetFileName(KQString(name ? name : ""))) {
    bool ok = true;
    if (sizes.videoSize != 0) {
        mVideo = KQComPtr<plat::GfxBuffer>(plat::GfxBuffer::Create(sizes.videoSize, false));
        ok = mVideo.Get() != nullptr;
    }
    if (ok) {
        try {
            mIndices.assign(sizes.indexCount, 0);
            mTemplates.reset(new KQModelTemplate[sizes.templateCount]);
            mMaterials.reserve(sizes.materialCount);
            mMaterialPointers.reserve(sizes.materialCount);
            for (std::uint32_t i = 0; i < sizes.materialCount; ++i) {
                mMaterials.emplace_back(new KQMaterial(memoryBlock));
                // Runs parallel to mMaterials, index for index: that list owns the references,
                // this one gives GetConvertedData a plain array of pointers.
                mMaterialPointers.push_back(mMaterials.back().Get());
            }
            mPhysicsChunks.reserve(sizes.physicsCount);
            for (std::uint32_t i = 0; i < sizes.physicsCount; ++i) {
                mPhysicsChunks.emplace_back(new KQPhysicsChunk(memoryBlock));
            }
            mStages.reset(new KQTextureStage[sizes.stageCount]);
        } catch (const std::bad_alloc&) {
            // Whatever was allocated before the failure stays in its members and is freed with the
            // block.
            ok = false;
        }
    }
    mAllocated = ok;
}

KQMemoryBlockBase::~KQMemoryBlockBase() = default;

std::uint32_t KQMemoryBlockBase::Release() {
    if (mRefCount == 0) {
        KQASSERT(!"Memory block Refcount has gotten out of sync");
        return 0;
    }
    if (--mRefCount != 0) return mRefCount;
    // Must come before the delete: the manager looks the block up by its name and compares the
    // pointer.
    if (mManager) mManager->ReleaseBlock(this);
    KQChannelText(0, "Destroying memory block named ", mName.CStr(), "\n");
    // Called here and not from the base destructor, where the derived part is already destroyed
    // and the virtual call would reach the empty base version.
    DetachModels();
    delete this;
    return 0;
}

// The result only borrows the block's arrays, so its pointers are good no longer than the block.
KQConvertedData KQMemoryBlockBase::GetConvertedData() {
    KQConvertedData data;
    data.indexData = mIndices.data();
    data.indexCount = static_cast<std::uint32_t>(mIndices.size());
    data.vertexData = GetVideoMemory();
    data.vertexDataSize = data.vertexData ? mSizes.videoSize : 0;
    data.materials = mMaterialPointers.data();
    data.materialCount = static_cast<std::uint32_t>(mMaterialPointers.size());
    data.stages = mStages.get();
    data.stageCount = mStages ? mSizes.stageCount : 0;
    return data;
}

void KQMemoryBlockBase::AddMemoryUsage(KQMemoryUsage& usage) const {
    usage.VertexSize += mSizes.vertexSize;
    usage.TangentSize += mSizes.tangentSize;
    usage.PushBufferSize += mSizes.pushBufferSize;
    usage.StaticLightingSize += mSizes.staticLightingSize;
    // Counts the capacity, at 2 bytes an index: room for 1000 indices adds 2000 bytes.
    usage.IndexSize += static_cast<std::uint32_t>(mIndices.capacity() * sizeof(std::uint16_t));
    std::uint32_t templates = 0;
    for (std::uint32_t i = 0; mTemplates && i < mSizes.templateCount; ++i) templates += mTemplates[i].GetMemorySize();
    std::uint32_t materials = 0;
    for (const KQComPtr<KQMaterial>& material : mMaterials) materials += material->GetMemorySize();
    usage.OtherSize += static_cast<std::uint32_t>(sizeof(*this)) + templates + materials +
                       static_cast<std::uint32_t>(mSizes.stageCount * sizeof(KQTextureStage)) + GetModelStorageSize();
    std::uint32_t physics = 0;
    for (const KQComPtr<KQPhysicsChunk>& chunk : mPhysicsChunks) physics += chunk->GetMemorySize();
    usage.PhysicsSize += physics;
}

// These models take no block references, unlike those of the counted blocks, so the count is still
// 0 afterwards and counted pointers alone keep a level's block alive.
KQMemoryBlockMAP::KQMemoryBlockMAP(KQMemoryBlockManagerXbox& manager, const char* name, const KQMemoryBlockSizes& sizes)
    : KQMemoryBlockBase(manager, name, 0, sizes) {
    if (!IsAllocated()) return;
    mModels.reserve(sizes.modelCount);
    for (std::uint32_t i = 0; i < sizes.modelCount; ++i) mModels.emplace_back(0);
}

// Leaves the block's count equal to modelCount although nothing uses the models yet: 3 models give
// 3, and the creator's pointer makes it 4. The models keep the addresses of their links, so mLinks
// must not be reallocated. A block that failed to allocate gets no models and stays at 0.
KQCountedModelBlock::KQCountedModelBlock(KQMemoryBlockManagerXbox& manager, const char* name,
                                         std::uint32_t memoryBlock, const KQMemoryBlockSizes& sizes,
                                         std::uint32_t modelCount)
    : KQMemoryBlockBase(manager, name, memoryBlock, sizes) {
    if (!IsAllocated()) return;
    mLinks.reset(new ModelLink[modelCount]);
    mModels.reserve(modelCount);
    for (std::uint32_t i = 0; i < modelCount; ++i) {
        mModels.push_back(std::make_unique<KQConvertedModelRefCounted>(memoryBlock));
        mLinks[i].block = this;
        mLinks[i].held = true;
        mModels.back()->SetOwnerBlock(&mLinks[i]);
        AddRef();
    }
}

void KQCountedModelBlock::ModelLink::ReleaseBlockReference() {
    if (!held) return;
    // Cleared before the release, which may delete the block and this link with it. The flag also
    // makes a second call do nothing, so one model cannot give back two references.
    held = false;
    block->Release();
}

bool KQCountedModelBlock::UseModel(std::uint32_t index) {
    if (index >= mModels.size()) return false;
    // A model that fell to count 0 has given its reference back while something else still held
    // the block. Taking it again brings a block at 1 to 2, so the block outlasts that other
    // holder. The caller must hold the block during the call.
    if (!mLinks[index].held) {
        mLinks[index].held = true;
        AddRef();
    }
    mModels[index]->IncRefCount();
    return true;
}

void KQCountedModelBlock::ReleaseUnusedModels() {
    // Holds the block over the loop: the last release may delete it.
    AddRef();
    for (std::size_t i = 0; i < mModels.size(); ++i) {
        // With 3 models, one in use, and a caller's pointer, the count goes from 4 to 5 with the
        // guard, to 3 after two models give back, and to 2 at the end. Links that no longer hold a
        // reference are passed over by their flag.
        if (mModels[i]->GetRefCount() == 0) mLinks[i].ReleaseBlockReference();
    }
    // The block may be gone after this, so no member may be touched below it.
    Release();
}

std::uint32_t KQCountedModelBlock::GetModelStorageSize() const {
    std::uint32_t bytes = 0;
    for (const auto& model : mModels) bytes += model->GetMemorySize() + static_cast<std::uint32_t>(sizeof(ModelLink));
    return bytes;
}

void KQCountedModelBlock::DetachModels() {
    // mLinks is declared after mModels and so is destroyed first; without this the models would
    // still point at freed links during their own destruction.
    for (const auto& model : mModels) model->SetOwnerBlock(nullptr);
}

KQConvertedModel* KQMemoryBlockQOB::GetModel(std::uint32_t index) {
    if (index != 0) KQASSERT(!"QOB memory blocks can only have one model instanec");
    return GetCountedModel(0);
}

void KQMemoryBlockPOB::AddMemoryUsage(KQMemoryUsage& usage) const {
    KQMemoryBlockBase::AddMemoryUsage(usage);
    // The capacity is counted, as for the indices, because that is what the string occupies.
    usage.OtherSize += static_cast<std::uint32_t>(mNodeBytes.capacity());
}
