// SimulationCollisionGrid: the soldier's collision grid answered by the simulation manager's
// own grid of soldiers and vehicles, rebuilt by it once a frame; the stage's default when no
// other grid fills the slot.
#pragma once

#include "human/collision/ISoldierCollisionGrid.h"

class SimulationCollisionGrid : public ISoldierCollisionGrid {
public:
    bool GetCell(const KQVector3& point, std::uint32_t& x, std::uint32_t& y) const override;
    VokSimController* GetHead(std::uint32_t x, std::uint32_t y) const override;
    VokSimController* GetNextInCell(const VokSimController* controller) const override;
    // The grid the stage reads: the one installed, else this one over the simulation manager.
    static const ISoldierCollisionGrid* Current();
};
