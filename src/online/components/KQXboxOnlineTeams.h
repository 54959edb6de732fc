// KQXboxOnlineTeams: the Live teams of the local users: membership, creation, recruitment.
// Empty until its requests land: it initialises, registers and updates without effect.
#pragma once

#include <cstdint>

#include "online/components/IKQXboxOnlineTeams.h"

class KQXboxOnlineTeams : public IKQXboxOnlineTeams {
public:
    std::int32_t Initialize() { return 0; }
    std::int32_t RegisterMessageHandlers() { return 0; }
    void Update() {}
};
