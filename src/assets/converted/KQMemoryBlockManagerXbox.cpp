/*
 * Keeps the loaded blocks findable by name without owning them: the registry takes no reference,
 * so a block leaves it only when its own last Release calls ReleaseBlock. The single MAP block
 * sits apart in mMAPBlock, while QOB and POB blocks share the map mBlocks under a lower-case key.
 * A new block that is turned away is still released in the normal way, and mRefusing marks it
 * meanwhile so that ReleaseBlock does not look for an entry it never had. The remaining methods
 * add up the memory of the registered blocks.
 */
#include "assets/converted/KQMemoryBlockManagerXbox.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"
#include "core/debug/KQFatalError.h"
#include "core/files/KQPath.h"
#include "render/KQRenderer.h"

namespace {

// The managers' fatal-error form: the site and the message on channel 0, the pointer to
// the error log on the artists' channel, then the installed handler.
void ReportFatal(int line, const std::string& message) {
    KQChannelText(0, __FILE__, "(", line, "): Fatal Error: ", message, "\n");
    KQChannelText(2, "ARTIST_OUT: ", "Fatal Error: See Error log for details.\n");
    // The callers carry on with their own return or tidying, so none of them counts on the handler
    // ending the program.
    KQFatalError(kFatalError_Logged);
}

// The registry's key of a name: its file part in lower case.
std::string Key(const char* name) {
    // Folders do not tell names apart: "a/Box" and "b/BOX" both become "box", so only one of the
    // two can be registered at a time.
    std::string key = KQGetFileName(KQString(name ? name : "")).CStr();
    // The cast is needed because tolower is undefined for negative values, which a plain char
    // above 127 may have.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

void ToConsoleAndChannel0(const char* text) {
    // The text goes through "%s" because it can hold block names, where a percent sign would
    // otherwise be read as a format.
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", text);
    KQWriteChannel0(text);
}

}  // namespace

// Leftover blocks are reported but not deleted, since whoever still holds a reference will release
// them later. ForgetManager then makes that last release skip the call to ReleaseBlock.
KQMemoryBlockManagerXbox::~KQMemoryBlockManagerXbox() {
    if (mMAPBlock) ReportFatal(__LINE__, "MAP memory block was not NULL when memory block manager is being destroyed!");
    if (!mBlocks.empty()) {
        ReportFatal(__LINE__, "Memory blocks were not all freed up when memory block manager is being destroyed!");
    }
    // Blocks still held must not reach back into a manager that is gone.
    if (mMAPBlock) mMAPBlock->ForgetManager();
    for (const auto& entry : mBlocks) entry.second->ForgetManager();
}

// Null when there is no renderer or when its manager is of another type, so callers have to test
// the result.
KQMemoryBlockManagerXbox* KQMemoryBlockManagerXbox::Get() {
    KQRenderer* renderer = KQRenderer::Get();
    return renderer ? dynamic_cast<KQMemoryBlockManagerXbox*>(renderer->GetMemoryBlockManager()) : nullptr;
}

KQComPtr<KQMemoryBlockBase> KQMemoryBlockManagerXbox::CreateMAPBlock(const char* name,
                                                                     const KQMemoryBlockSizes& sizes) {
    // The old level's block must be fully released before the next is made, because only its last
    // Release clears mMAPBlock.
    if (mMAPBlock) {
        ReportFatal(__LINE__, std::string("Tried to create more than one MAP memory block '") + (name ? name : "") +
                                  "'. Cannot load more than one MAP at a time.");
        return nullptr;
    }
    auto* block = new KQMemoryBlockMAP(*this, name, sizes);
    if (!block->IsAllocated()) {
        KQChannelText(0, "Could not allocate the memory of memory block ", block->GetName().CStr(), "\n");
        // The block was never stored in mMAPBlock, so without this mark its release would search
        // mBlocks, find nothing and report a fatal error.
        mRefusing = block;
        // A new MAP block stands at 0 references. Wrapping it brings it to 1 and clearing the
        // pointer takes it back to 0, which runs the ordinary Release and its delete.
        KQComPtr<KQMemoryBlockBase> release(block);
        release = nullptr;
        mRefusing = nullptr;
        return nullptr;
    }
    mMAPBlock = block;
    return KQComPtr<KQMemoryBlockBase>(block);
}

KQComPtr<KQMemoryBlockBase> KQMemoryBlockManagerXbox::Register(KQCountedModelBlock* block) {
    // The model blocks hold references of their models from the start: a ComPtr for the
    // load, then the block gives back what its models hold if it is refused.
    KQComPtr<KQMemoryBlockBase> pointer(block);
    const std::string key = Key(block->GetName().CStr());
    // A name already present is refused and the registered block stays as it is; callers that want
    // to share it go through FindBlock first.
    if (!block->IsAllocated() || mBlocks.count(key) != 0) {
        KQChannelText(0, "Could not make memory block ", key, "\n");
        // For a duplicate name this keeps ReleaseBlock from finding the other block under the same
        // key and reporting a mismatch.
        mRefusing = block;
        // With 2 models the count is 3 here; this brings it to 1, and clearing the pointer deletes
        // the block. A block without its memory has no models, so the pointer is its only
        // reference.
        if (block->IsAllocated()) block->ReleaseUnusedModels();
        pointer = nullptr;
        mRefusing = nullptr;
        return nullptr;
    }
    // Stores the bare pointer and adds no reference; a counted one would keep the block from ever
    // reaching 0.
    mBlocks.emplace(key, block);
    return pointer;
}

KQComPtr<KQMemoryBlockBase> KQMemoryBlockManagerXbox::CreateQOBBlock(const char* name, std::uint32_t memoryBlock,
                                                                     const KQMemoryBlockSizes& sizes) {
    // Works on a copy, so the caller's sizes keep the file's counts. Whatever those say, a QOB
    // block gets one template and one model and no physics chunks or stages: a modelCount of 5
    // still becomes 1.
    KQMemoryBlockSizes qob = sizes;
    qob.templateCount = 1;
    qob.physicsCount = 0;
    qob.modelCount = 1;
    qob.stageCount = 0;
    qob.staticLightingSize = 0;
    return Register(new KQMemoryBlockQOB(*this, name, memoryBlock, qob));
}

KQComPtr<KQMemoryBlockBase> KQMemoryBlockManagerXbox::CreatePOBBlock(const char* name, std::uint32_t memoryBlock,
                                                                     const KQMemoryBlockSizes& sizes) {
    // Unlike a QOB block, this one keeps the template, physics and model counts it is given.
    KQMemoryBlockSizes pob = sizes;
    pob.stageCount = 0;
    pob.staticLightingSize = 0;
    return Register(new KQMemoryBlockPOB(*this, name, memoryBlock, pob));
}

// The result is a counted pointer, so a block that is found cannot be deleted while the caller
// works with it.
KQComPtr<KQMemoryBlockBase> KQMemoryBlockManagerXbox::FindBlock(const char* name) const {
    const auto found = mBlocks.find(Key(name));
    return found == mBlocks.end() ? nullptr : KQComPtr<KQMemoryBlockBase>(found->second);
}

// Only takes the block out of the registry; the delete follows in the Release that called this.
void KQMemoryBlockManagerXbox::ReleaseBlock(KQMemoryBlockBase* block) {
    if (!block || block == mRefusing) return;
    // The MAP block is never in mBlocks, so it has to be dealt with before the search.
    if (block == mMAPBlock) {
        mMAPBlock = nullptr;
        return;
    }
    const auto found = mBlocks.find(Key(block->GetName().CStr()));
    // The pointer is compared as well as the key, so that a block cannot remove another one
    // registered under the same name.
    if (found == mBlocks.end() || found->second != block) {
        ReportFatal(__LINE__, std::string("Failed to properly release memory block named ") + block->GetName().CStr());
        return;
    }
    mBlocks.erase(found);
}

void KQMemoryBlockManagerXbox::DisplayLoadedBlocks() const {
    char text[1024];
    const int count = static_cast<int>(mBlocks.size()) + (mMAPBlock ? 1 : 0);
    std::snprintf(text, sizeof text, "Displaying memory used for %2d Xbox memory blocks:\n", count);
    ToConsoleAndChannel0(text);
    std::uint32_t video = 0;
    std::uint32_t system = 0;
    auto display = [&](const KQMemoryBlockBase& block) {
        // A new report for each block, because AddMemoryUsage adds to what is there; the running
        // totals are kept apart in video and system.
        KQMemoryUsage usage;
        block.AddMemoryUsage(usage);
        video += usage.VideoTotal();
        system += usage.SystemTotal();
        std::snprintf(text, sizeof text,
                      "--------------------------------\nMemory block name: %s.\n  Video Memory Summary:\n"
                      "  --------------------\n            VertexSize: %8d\n           TangentSize: %8d\n"
                      "        PushBufferSize: %8d\n    StaticLightingSize: %8d\n           SurfaceSize: %8d\n"
                      "                        --------\n           VidMemTotal: %8d\n System Memory Summary:\n"
                      " ---------------------\n             IndexSize: %8d\n           PhysicsSize: %8d\n"
                      "             OtherSize: %8d\n                        --------\n           SysMemTotal: %8d\n",
                      block.GetName().CStr(), static_cast<int>(usage.VertexSize), static_cast<int>(usage.TangentSize),
                      static_cast<int>(usage.PushBufferSize), static_cast<int>(usage.StaticLightingSize),
                      static_cast<int>(usage.SurfaceSize), static_cast<int>(usage.VideoTotal()),
                      static_cast<int>(usage.IndexSize), static_cast<int>(usage.PhysicsSize),
                      static_cast<int>(usage.OtherSize), static_cast<int>(usage.SystemTotal()));
        ToConsoleAndChannel0(text);
    };
    if (mMAPBlock) display(*mMAPBlock);
    for (const auto& entry : mBlocks) display(*entry.second);
    std::snprintf(text, sizeof text, "Total Memory: VidMemSize: %8d. SysMemSize: %8d.\n", static_cast<int>(video),
                  static_cast<int>(system));
    ToConsoleAndChannel0(text);
}

// The array must have kMapMemoryEntries entries. The sizes are added to what they hold, so the
// caller has to clear them beforehand.
void KQMemoryBlockManagerXbox::GetMemoryUsageByBlockNumber(KQMapMemoryStats* usage) const {
    if (!usage) return;
    // Entry 0 takes the level, together with any counted block whose number is 0.
    if (mMAPBlock) mMAPBlock->AddMemoryUsage(usage[0]);
    for (const auto& entry : mBlocks) {
        const std::uint32_t number = entry.second->GetMemoryBlock();
        // Numbers past the end share the last entry: with 8 entries, block 3 goes to entry 3, and
        // blocks 7 and 12 both go to entry 7.
        entry.second->AddMemoryUsage(usage[number < kMapMemoryEntries - 1 ? number : kMapMemoryEntries - 1]);
    }
}
