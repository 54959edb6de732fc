// SphereCollisionPointCollector: what the simulation's sphere cast hands to the physics
// query: it keeps the closest contact it accepts (not one with the ignored controller's
// bodies, and only bodies whose filter word masked by the filter mask equals the filter
// value) and answers whether there was a hit. It lives on the cast's stack for one query.
#pragma once

#include <cfloat>
#include <cstdint>

#include "core/math/KQVector.h"

class VokSimController;

// One contact the query reports.
struct SphereContact {
    KQVector3 mPoint{0.0f, 0.0f, 0.0f};
    KQVector3 mNormal{0.0f, 0.0f, 1.0f};
    float mDistance = 0.0f;
    std::uint32_t mFilterWord = 0;
    const VokSimController* mController = nullptr;  // the body's owner, null for the static world
};

class SphereCollisionPointCollector {
public:
    SphereCollisionPointCollector() = default;
    virtual ~SphereCollisionPointCollector() = default;
    SphereCollisionPointCollector(const SphereCollisionPointCollector&) = delete;
    SphereCollisionPointCollector& operator=(const SphereCollisionPointCollector&) = delete;

    // The query's callback for each contact.
    virtual void AddPoint(const SphereContact& contact);

    bool HasHit() const { return mHasHit; }
    const SphereContact& GetHit() const { return mHit; }
    void Reset();

    // Set by the sphere cast after construction.
    const VokSimController* mIgnoredController = nullptr;
    std::uint32_t mFilterMask = 0;
    std::uint32_t mFilterValue = 0;

private:
    bool mHasHit = false;
    SphereContact mHit;
};
