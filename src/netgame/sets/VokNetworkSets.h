// The game's network sets: the client's and the host's end point for each screen of the
// game state that needs the network.
#pragma once

#include <cstdint>

#include "netgame/sets/KQGEClientSet.h"
#include "netgame/sets/KQGEServerSet.h"

class VokClientSet final : public KQGEClientSet {
public:
    void RegisterTransitions() override;
    // The network manager's creator of the mode (its argument is always 0).
    static KQGENetworkSet* Create(std::int32_t);
};

class VokServerSet final : public KQGEServerSet {
public:
    void RegisterTransitions() override;
    static KQGENetworkSet* Create(std::int32_t);
};
