// IKQSceneFileLoader: the asset loaders' side of the renderer's LoadPOB: scene files read
// from the memory blocks loaded ahead, from a converted file (.xpob) or from a text file
// (.pob), and the memory those blocks hold for the map-memory report. The asset layer
// installs it; without it no scene file loads. Includes nothing above frame.
#pragma once

#include <cstdint>
#include <istream>

#include "frame/manager/KQServiceSlot.h"

class IKQNode;
struct KQMapMemoryStats;

class IKQSceneFileLoader : public KQServiceSlot<IKQSceneFileLoader> {
public:
    virtual ~IKQSceneFileLoader() = default;

    // The node the converted-form reader makes from the loaded block of that name (an
    // .xpob file name); null when no block holds it or it cannot be read.
    virtual IKQNode* LoadPreloaded(const char* xpobName, std::uint32_t memoryBlock, bool flag) = 0;
    // The node read from a converted file; null when the reader fails.
    virtual IKQNode* LoadConverted(const char* fileName, std::istream& stream, std::uint32_t memoryBlock,
                                   bool flag) = 0;
    // The node read from a text scene file (a game path); null when it cannot be read.
    virtual IKQNode* LoadText(const char* name, std::uint32_t memoryBlock, bool flag) = 0;
    // Adds the loaded blocks' memory into the six map-memory entries.
    virtual void AddMapMemory(KQMapMemoryStats* entries) = 0;
};
