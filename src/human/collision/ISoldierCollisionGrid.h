// ISoldierCollisionGrid: what the soldier's body-to-body collision reads of the simulation's
// coarse grid of soldiers and vehicles: the cell of a point, a cell's first controller and
// the next one in its cell. The simulation's grid fills the slot; tests fill it with their own.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class VokSimController;

class ISoldierCollisionGrid : public KQServiceSlot<ISoldierCollisionGrid> {
public:
    static constexpr std::uint32_t kGridWidth = 50;

    virtual ~ISoldierCollisionGrid() = default;
    // The cell of a point; false when the point lies outside the grid's box.
    virtual bool GetCell(const KQVector3& point, std::uint32_t& x, std::uint32_t& y) const = 0;
    // The first controller of a cell; null for an empty cell or an index past the grid.
    virtual VokSimController* GetHead(std::uint32_t x, std::uint32_t y) const = 0;
    // The controller after this one in its cell; null at the end.
    virtual VokSimController* GetNextInCell(const VokSimController* controller) const = 0;
};
