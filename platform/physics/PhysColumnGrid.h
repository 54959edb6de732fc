// The world's column grid: the triangles of the fixed mesh bodies sorted into square cells
// of the ground plan, so that a ray straight down tests only the triangles over its point.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::phys {

class RigidBody;
struct ShapeRayOutput;

class ColumnGrid {
public:
    // What the grid can say of a ray straight down: its nearest hit of the grid's bodies, no
    // hit of theirs, or nothing sure (two triangles met at the same fraction, whose order
    // only the body's own tree decides).
    enum Answer { kAnswer_Hit, kAnswer_Miss, kAnswer_Unsure };

    // Over the fixed bodies with a mesh shape (and its tree) placed at the origin, unturned;
    // the others are left to the world's ray. Cells are half the triangles' usual side,
    // cellSize metres at most.
    void Build(const std::vector<RigidBody*>& bodies, float cellSize);
    void Clear();
    bool IsEmpty() const { return mBodies.empty(); }
    bool Holds(const RigidBody* body) const;

    // The ray from from to to (the same x and y, to below from) against the grid's bodies
    // whose filter word has no bit of the mask and whose owner is not ignoreOwner, with the very triangle test and the very
    // arithmetic the world's ray makes in each body: the fraction, the normal as the
    // world's ray gives it, the sub-part and triangle, and the body.
    Answer CastDown(const float from[3], const float to[3], std::uint32_t exclusionMask, const void* ignoreOwner,
                    ShapeRayOutput& out,
                    RigidBody*& body) const;

private:
    // A triangle's corners as the kit's tree walk reads them, and where it lies.
    struct Triangle {
        float corners[3][3];
        std::uint32_t body;  // index into mBodies
        std::uint32_t part;
        std::uint32_t triangle;
        std::uint32_t leaf;  // where the body's tree walk meets it on a ray; kNoLeaf: unknown
    };
    std::vector<RigidBody*> mBodies;
    std::vector<Triangle> mTriangles;
    std::vector<std::uint32_t> mCellStart;  // cells + 1 offsets into mEntries
    std::vector<std::uint32_t> mEntries;    // indices into mTriangles
    float mMin[2] = {0.0f, 0.0f};
    float mCell = 1.0f;
    std::int32_t mCells[2] = {0, 0};
};

}  // namespace plat::phys
