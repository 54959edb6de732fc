// ISimPlacementWorld: the floor and navigation-mesh queries that placement and respawn put
// points through; the simulation manager asks the collision scene unless a test installs
// its own world.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class ISimPlacementWorld {
public:
    virtual ~ISimPlacementWorld() = default;

    // Moves the point onto a valid standing place; false when there is none. The flag is
    // the caller's (1: cast to the ground).
    virtual bool FixupLocation(KQVector3& point, bool castToGround) = 0;
    // The floor height below the point.
    virtual bool FindHeight(const KQVector3& point, float& height) const = 0;
    // Puts the point on the ground, height offset above it.
    virtual bool PlaceOnGround(KQVector3& point, float heightOffset) const = 0;
    virtual std::uint32_t GetNumNavPolygons() const = 0;
    virtual KQVector3 GetNavPolygonCenter(std::uint32_t polygon) const = 0;
};

// The collision scene's answers (the scene of the moment; without one nothing is found).
class SimScenePlacementWorld : public ISimPlacementWorld {
public:
    bool FixupLocation(KQVector3& point, bool castToGround) override;
    bool FindHeight(const KQVector3& point, float& height) const override;
    bool PlaceOnGround(KQVector3& point, float heightOffset) const override;
    std::uint32_t GetNumNavPolygons() const override;
    KQVector3 GetNavPolygonCenter(std::uint32_t polygon) const override;
};
