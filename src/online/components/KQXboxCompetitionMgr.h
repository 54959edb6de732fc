// KQXboxCompetitionMgr: the Live competitions, created and searched from the debug console.
// Empty until its requests land: it initialises, registers and updates without effect.
#pragma once

#include <cstdint>

#include "online/components/IKQXboxCompetitionMgr.h"

class KQXboxCompetitionMgr : public IKQXboxCompetitionMgr {
public:
    std::int32_t Initialize() { return 0; }
    std::int32_t RegisterMessageHandlers() { return 0; }
    void Update() {}
};
