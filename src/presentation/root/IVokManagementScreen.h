// IVokManagementScreen: what the root's console commands set on the host's management
// screen before they open it: its page mode (0 the server, 1 the players).
#pragma once

#include <cstdint>

class IVokManagementScreen {
public:
    virtual ~IVokManagementScreen() = default;
    virtual void SetMode(std::int32_t mode) = 0;
};
