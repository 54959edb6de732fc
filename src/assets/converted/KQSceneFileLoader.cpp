/*
 * Answers the renderer's requests for node trees by handing each one to a loader that lives only
 * for that call, so no state passes from one load to the next.
 */
#include "assets/converted/KQSceneFileLoader.h"

#include "assets/converted/KQMAPLoaderXbox.h"
#include "assets/converted/KQMemoryBlockManagerXbox.h"
#include "assets/model/POBLoader.h"
#include "core/files/KQPath.h"
#include "scene/node/KQNode.h"

KQSceneFileLoader& KQSceneFileLoader::Get() {
    static KQSceneFileLoader loader;
    return loader;
}

IKQNode* KQSceneFileLoader::LoadPreloaded(const char* xpobName, std::uint32_t, bool) {
    KQMAPLoaderXbox loader;
    return loader.CreatePOBNode(xpobName);
}

IKQNode* KQSceneFileLoader::LoadConverted(const char* fileName, std::istream& stream, std::uint32_t memoryBlock,
                                          bool flag) {
    KQMAPLoaderXbox loader;
    KQNode* node = nullptr;
    // A null file name becomes an empty one. The local keeps the text alive while LoadXPOB reads
    // it through CStr().
    const KQString name = KQGetFileName(KQString(fileName ? fileName : ""));
    // LoadXPOB hands the tree back through node; a failed load answers null whatever it left
    // there.
    return loader.LoadXPOB(name.CStr(), stream, memoryBlock, node, flag) ? node : nullptr;
}

IKQNode* KQSceneFileLoader::LoadText(const char* name, std::uint32_t memoryBlock, bool flag) {
    POBLoader loader;
    return loader.Load(name, memoryBlock, flag);
}

void KQSceneFileLoader::AddMapMemory(KQMapMemoryStats* entries) {
    if (!entries) return;
    if (KQMemoryBlockManagerXbox* blocks = KQMemoryBlockManagerXbox::Get()) {
        KQMapMemoryStats usage[kMapMemoryEntries];
        blocks->GetMemoryUsageByBlockNumber(usage);
        // Adds to what the entries hold already, so the caller must pass kMapMemoryEntries of
        // them, initialised.
        for (std::uint32_t i = 0; i < kMapMemoryEntries; ++i) entries[i].Add(usage[i]);
    }
}
