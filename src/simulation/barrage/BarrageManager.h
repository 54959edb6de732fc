// BarrageManager: the artillery barrages of a mission, updated once a frame by the
// simulation manager. For now it holds no barrage and counts its updates.
#pragma once

#include <cstdint>

class BarrageManager {
public:
    void Update(float frameTime) {
        (void)frameTime;
        ++mUpdates;
    }
    // Every barrage ends (the end of a mission); the manager stays.
    void Empty() { mUpdates = 0; }
    std::uint32_t GetUpdateCount() const { return mUpdates; }

private:
    std::uint32_t mUpdates = 0;
};
