/*
 * Turns memory-block numbers into names through a bounds-checked table.
 */
#include "scene/objects/KQBaseObject.h"

const char* KQGetMemoryBlockName(std::int32_t memoryBlock) {
    // Indexed by KQMemoryBlock, so the order must match: 5 gives "Tree".
    static const char* const kNames[] = {"Level",  "Character", "Vehicle",   "Inventory", "Grass",
                                         "Tree",   "Effects",   "Interface", "Dynamic"};
    if (memoryBlock < 0 || memoryBlock >= static_cast<std::int32_t>(sizeof(kNames) / sizeof(kNames[0]))) return "INVALID";
    return kNames[memoryBlock];
}
