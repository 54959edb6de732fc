// ISimTerrainAnalysis: what the world's build asks of the AI's terrain grid, which lives above
// the world: build it from the scene's navigation mesh, write it as the collision cache's
// "TerrainAnalysis" body and take it back from a read body. The terrain analysis fills the slot.
#pragma once

#include <istream>
#include <ostream>

#include "frame/manager/KQServiceSlot.h"

class ISimTerrainAnalysis : public KQServiceSlot<ISimTerrainAnalysis> {
public:
    virtual ~ISimTerrainAnalysis() = default;
    // Builds the grid from the current scene's navigation mesh.
    virtual void BuildGrid() = 0;
    virtual void Save(std::ostream& out) const = 0;
    // False, the grid left empty, when the body does not hold together.
    virtual bool Load(std::istream& in) = 0;
};
