// DynamicObjectShape: the collision shape of a movable or breakable object with separately
// named pieces: a list over its convex shapes plus piece shapes, each with the piece number
// it stands for. A ray with filter word 1 tests the pieces in order and remembers the one it
// met, so that the scene's ray cast can name the piece a shot struck.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/PhysShapes.h"

class DynamicObjectShape : public plat::phys::ListShape {
public:
    static constexpr std::uint32_t kShapeKind = 2;

    DynamicObjectShape(plat::phys::Shape* const* shapes, int count);
    ~DynamicObjectShape() override;

    // Takes a reference to the piece shape.
    void AddPropShape(plat::phys::Shape* shape, std::int32_t propIndex);
    std::int32_t GetNumPropShapes() const { return static_cast<std::int32_t>(mPropShapes.size()); }
    // The piece the last ray met, -1 for none.
    std::int32_t GetHitPropShape() const { return mHitPropShape; }
    // 0 (asserted) for an index outside the pieces.
    std::int32_t GetPropIndex(std::int32_t i) const;

    bool CastRay(const plat::phys::ShapeRayInput& in, plat::phys::ShapeRayOutput& out) const override;

private:
    std::vector<plat::phys::Shape*> mPropShapes;
    std::vector<std::int32_t> mPropIndices;
    mutable std::int32_t mHitPropShape = -1;
};
