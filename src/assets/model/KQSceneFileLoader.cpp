/*
 * Routes scene file requests by form: text files go through a temporary POBLoader, while the
 * preloaded and converted entry points return null.
 */
#include "assets/model/KQSceneFileLoader.h"

#include "assets/model/POBLoader.h"
#include "core/debug/KQDebugger.h"
#include "render/KQRenderer.h"
#include "scene/node/KQNode.h"

KQSceneFileLoader& KQSceneFileLoader::Instance() {
    static KQSceneFileLoader sLoader;
    return sLoader;
}

IKQNode* KQSceneFileLoader::LoadPreloaded(const char*, std::uint32_t, bool) { return nullptr; }

IKQNode* KQSceneFileLoader::LoadConverted(const char* fileName, std::istream&, std::uint32_t, bool) {
    KQChannelLine(0, "KQSceneFileLoader: no reader for the converted scene file ", fileName ? fileName : "");
    return nullptr;
}

IKQNode* KQSceneFileLoader::LoadText(const char* name, std::uint32_t memoryBlock, bool flag) {
    // The loader lives for this one call; the returned node keeps its own model references.
    POBLoader loader;
    return loader.Load(name, memoryBlock, flag);
}
