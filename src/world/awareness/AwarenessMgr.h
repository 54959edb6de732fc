// AwarenessMgr: what every soldier and vehicle knows of the others, refreshed once a frame
// by the simulation manager. For now it keeps only the count of its updates and resets.
#pragma once

#include <cstdint>

class AwarenessMgr {
public:
    void Update() { ++mUpdateCount; }
    // Forgets what every object knows (a mission restarts).
    void Reset() { ++mResetCount; }
    void Clear() { mUpdateCount = 0; }

    std::uint32_t GetUpdateCount() const { return mUpdateCount; }
    std::uint32_t GetResetCount() const { return mResetCount; }

private:
    std::uint32_t mUpdateCount = 0;
    std::uint32_t mResetCount = 0;
};
