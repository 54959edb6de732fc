// KQSceneFileLoader: the asset layer's side of the renderer's LoadPOB: the node trees of
// converted objects already loaded, of converted files (.xpob) and of text files (.pob),
// and the memory blocks' share of the map-memory report. Installed at start-up.
#pragma once

#include "render/IKQSceneFileLoader.h"

class KQSceneFileLoader final : public IKQSceneFileLoader {
public:
    static KQSceneFileLoader& Get();

    IKQNode* LoadPreloaded(const char* xpobName, std::uint32_t memoryBlock, bool flag) override;
    IKQNode* LoadConverted(const char* fileName, std::istream& stream, std::uint32_t memoryBlock, bool flag) override;
    IKQNode* LoadText(const char* name, std::uint32_t memoryBlock, bool flag) override;
    void AddMapMemory(KQMapMemoryStats* entries) override;
};
