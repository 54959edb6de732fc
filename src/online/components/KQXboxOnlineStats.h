// KQXboxOnlineStats: the Live statistics: ratings upload, the leaderboards and the friends' statistics.
// Empty until its requests land: it initialises, registers and updates without effect.
#pragma once

#include <cstdint>


class KQXboxOnlineStats {
public:
    std::int32_t Initialize() { return 0; }
    std::int32_t RegisterMessageHandlers() { return 0; }
    void Update() {}
};
