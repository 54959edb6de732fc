// VehicleShape: the collision shape of a vehicle's hull (chassis, turret or barrel): a list
// over the hull's convex shapes with exact detail shapes that carry a piece number, and up to
// nine engine-block and nine gas-tank boxes inside it. Its ray cast remembers the detail
// shape, gas tank and engine block a ray met, for the scene's hit location.
#pragma once

#include <cstdint>
#include <vector>

#include "core/text/KQString.h"
#include "platform/physics/PhysShapes.h"

class VehicleShape : public plat::phys::ListShape {
public:
    static constexpr std::uint32_t kShapeKind = 1;
    static constexpr int kMaxBoxes = 9;

    VehicleShape(plat::phys::Shape* const* shapes, int count);
    ~VehicleShape() override;

    void SetName(const KQString& name) { mName = name; }
    const KQString& GetName() const { return mName; }

    // Takes a reference to the detail shape.
    void AddDetailShape(plat::phys::Shape* shape, std::int32_t propIndex);
    // The box placed at translation with rotation (x, y, z, w) in the first free slot; a
    // tenth is ignored. The slot's transform shape takes its own reference to shape.
    void AddEngineShape(plat::phys::Shape* shape, const float translation[3], const float rotation[4]);
    void AddGasTankShape(plat::phys::Shape* shape, const float translation[3], const float rotation[4]);
    std::int32_t GetNumEngineShapes() const;
    std::int32_t GetNumGasTankShapes() const;

    // Cleared, the hull lets every ray pass (a vehicle broken apart).
    void SetDetailRayCastEnabled(bool enabled) { mDetailRayCastEnabled = enabled; }
    bool IsDetailRayCastEnabled() const { return mDetailRayCastEnabled; }
    std::int32_t GetHitDetailShape() const { return mHitDetailShape; }
    std::int32_t GetDetailPropIndex(std::int32_t i) const;
    // The gas tank and engine block the last hitting ray met; they stay until cleared.
    std::int32_t GetHitGasTank() const { return mHitGasTank; }
    std::int32_t GetHitEngine() const { return mHitEngine; }
    void ClearHitGasTank() { mHitGasTank = -1; }
    void ClearHitEngine() { mHitEngine = -1; }

    bool CastRay(const plat::phys::ShapeRayInput& in, plat::phys::ShapeRayOutput& out) const override;

private:
    static void AddBox(plat::phys::Shape* (&slots)[kMaxBoxes], plat::phys::Shape* shape, const float translation[3],
                       const float rotation[4]);

    KQString mName;
    std::vector<plat::phys::Shape*> mDetailShapes;
    std::vector<std::int32_t> mDetailPropIndices;
    plat::phys::Shape* mEngineShapes[kMaxBoxes] = {};
    plat::phys::Shape* mGasTankShapes[kMaxBoxes] = {};
    bool mDetailRayCastEnabled = true;
    mutable std::int32_t mHitGasTank = -1;
    mutable std::int32_t mHitEngine = -1;
    mutable std::int32_t mHitDetailShape = -1;
};
