// KQSceneFileLoader: the asset layer's IKQSceneFileLoader, through which the renderer's
// LoadPOB reads scene files: text scene files (.pob) through the object loader.
#pragma once

#include <cstdint>
#include <istream>

#include "render/IKQSceneFileLoader.h"

class KQSceneFileLoader final : public IKQSceneFileLoader {
public:
    // The one loader the asset layer's start-up installs.
    static KQSceneFileLoader& Instance();

    // No loaded block holds a converted scene file yet: null.
    IKQNode* LoadPreloaded(const char* xpobName, std::uint32_t memoryBlock, bool flag) override;
    // The converted scene form has no reader yet: a line and null.
    IKQNode* LoadConverted(const char* fileName, std::istream& stream, std::uint32_t memoryBlock, bool flag) override;
    // The text file through the object loader (flag: the sky's model, whose meshes draw
    // without depth); null with its line when the file is missing or unusable.
    IKQNode* LoadText(const char* name, std::uint32_t memoryBlock, bool flag) override;
    // No loaded blocks: nothing to add.
    void AddMapMemory(KQMapMemoryStats* entries) override {}
};
