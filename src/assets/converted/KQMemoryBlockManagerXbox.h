// KQMemoryBlockManagerXbox: the renderer's manager of memory blocks: at most one level
// (MAP) block, and the model (QOB, POB) blocks by file name, so that a converted model that
// is loaded already is shared rather than read again. It holds no references: blocks
// unregister themselves at their last release. Its destruction reports blocks left over.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "assets/converted/KQMemoryBlock.h"
#include "render/KQComPtr.h"
#include "render/resources/IKQMemoryBlockManager.h"

class KQMemoryBlockManagerXbox final : public IKQMemoryBlockManager {
public:
    KQMemoryBlockManagerXbox() = default;
    // A level block or registered blocks still there are fatal errors (reported only).
    ~KQMemoryBlockManagerXbox() override;
    KQMemoryBlockManagerXbox(const KQMemoryBlockManagerXbox&) = delete;
    KQMemoryBlockManagerXbox& operator=(const KQMemoryBlockManagerXbox&) = delete;

    // The maker the renderer uses, and the manager of the current renderer (null without).
    static IKQMemoryBlockManager* Make() { return new KQMemoryBlockManagerXbox(); }
    static KQMemoryBlockManagerXbox* Get();

    // The level block. A second one while one exists is a fatal error and answers null;
    // so does a block whose video memory cannot be had (then with a line).
    KQComPtr<KQMemoryBlockBase> CreateMAPBlock(const char* name, const KQMemoryBlockSizes& sizes);
    // A model block registered under the name's file part; null when its video memory
    // cannot be had or the name is registered already.
    KQComPtr<KQMemoryBlockBase> CreateQOBBlock(const char* name, std::uint32_t memoryBlock,
                                               const KQMemoryBlockSizes& sizes);
    KQComPtr<KQMemoryBlockBase> CreatePOBBlock(const char* name, std::uint32_t memoryBlock,
                                               const KQMemoryBlockSizes& sizes);
    // The registered block under the file part of the name, in any case (never the level
    // block).
    KQComPtr<KQMemoryBlockBase> FindBlock(const char* name) const;
    KQComPtr<KQMemoryBlockBase> GetMAPBlock() const { return KQComPtr<KQMemoryBlockBase>(mMAPBlock); }
    std::uint32_t GetRegisteredCount() const { return static_cast<std::uint32_t>(mBlocks.size()); }
    // Called by a block at its last release.
    void ReleaseBlock(KQMemoryBlockBase* block);

    void DisplayLoadedBlocks() const override;
    void GetMemoryUsageByBlockNumber(KQMapMemoryStats* usage) const override;

private:
    KQComPtr<KQMemoryBlockBase> Register(KQCountedModelBlock* block);

    KQMemoryBlockBase* mMAPBlock = nullptr;
    // A block being refused at its making, which was never listed.
    const KQMemoryBlockBase* mRefusing = nullptr;
    std::map<std::string, KQMemoryBlockBase*> mBlocks;
};
