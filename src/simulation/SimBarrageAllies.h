// SimBarrageAllies: the barrage manager's player allies as the simulation manager lists
// them: the game-object ids of the controllers that are player allies, in list order.
#pragma once

#include <cstdint>

#include "simulation/barrage/BarrageManager.h"

class SimBarrageAllies final : public IBarrageAllySource {
public:
    // The one source, which the simulation manager hands to its barrage manager.
    static SimBarrageAllies& Instance();
    // Nothing, asserting "ism", without a simulation manager.
    void CollectPlayerAllies(KQArray<std::int32_t>& ids) override;
};
