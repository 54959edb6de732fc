// IKQMemoryBlockManager: the manager of the memory blocks converted level and model files
// load into, as the renderer owns it: made in the renderer's constructor by the maker the
// asset layer installs, deleted first in its destructor, reached through the renderer.
#pragma once

struct KQMapMemoryStats;

class IKQMemoryBlockManager {
public:
    using Maker = IKQMemoryBlockManager* (*)();

    virtual ~IKQMemoryBlockManager() = default;

    // The memory report of every loaded block, to the console and channel 0.
    virtual void DisplayLoadedBlocks() const = 0;
    // Adds the level block into entry 0 and every model block into the entry of its memory
    // block number (5 and above into entry 5) of the six entries given.
    virtual void GetMemoryUsageByBlockNumber(KQMapMemoryStats* usage) const = 0;

    // The maker a renderer made afterwards uses (null: the renderer has no block manager).
    static Maker SetMaker(Maker maker) {
        const Maker previous = Slot();
        Slot() = maker;
        return previous;
    }
    static Maker GetMaker() { return Slot(); }

private:
    static Maker& Slot() {
        static Maker maker = nullptr;
        return maker;
    }
};
