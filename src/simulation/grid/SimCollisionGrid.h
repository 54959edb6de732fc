// SimCollisionGrid: a coarse 50 x 50 index of the soldiers and vehicles over the collision
// scene's box, rebuilt once a frame; the soldiers' movement finds nearby bodies through it.
#pragma once

#include <cstdint>

#include "core/math/KQBoundbox.h"
#include "core/math/KQVector.h"

class VokSimController;

class SimCollisionGrid {
public:
    static constexpr std::uint32_t kCollisionGridWidth = 50;
    static constexpr float kMinCellSize = 5.0f;

    // Empties every cell, then files each enabled controller between the sentinels (head
    // and tail excluded) whose state value is not "out of play" and that is a vehicle or a
    // soldier with its collision flag set, at the head of its cell's chain. The chains run
    // through the controllers themselves: no allocation.
    void Rebuild(const KQBoundbox& box, const VokSimController* head, const VokSimController* tail);
    // The cell of a point: false when the box does not hold it or its index would be 50 or
    // more (a box wider than 250 m on its far edge).
    static bool GetCell(const KQBoundbox& box, const KQVector3& point, std::uint32_t& x, std::uint32_t& y);
    // The first controller of a cell; null for an empty cell or an index above 49.
    VokSimController* GetHead(std::uint32_t x, std::uint32_t y) const {
        return x < kCollisionGridWidth && y < kCollisionGridWidth ? mCells[x * kCollisionGridWidth + y] : nullptr;
    }
    void Clear();

private:
    VokSimController* mCells[kCollisionGridWidth * kCollisionGridWidth] = {};
};
