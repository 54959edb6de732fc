// Bounding sphere (centre, radius). A radius within the zero tolerance marks an empty
// sphere for Merge. FromPoints builds a near-minimal sphere around a strided point array.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class KQPlane;

class KQBoundingSphere {
public:
    KQBoundingSphere() : mCenter(0.0f, 0.0f, 0.0f), mRadius(0.0f) {}
    KQBoundingSphere(const KQVector3& center, float radius) : mCenter(center), mRadius(radius) {}

    const KQVector3& GetCenter() const { return mCenter; }
    void SetCenter(const KQVector3& center) { mCenter = center; }
    float GetRadius() const { return mRadius; }
    void SetRadius(float radius) { mRadius = radius; }

    bool operator==(const KQBoundingSphere& other) const {
        return mCenter.IsEqual(other.mCenter) && IsZero(mRadius - other.mRadius);
    }
    bool operator!=(const KQBoundingSphere& other) const { return !(*this == other); }

    // Touching spheres intersect.
    bool Intersects(const KQBoundingSphere& other) const {
        const float r = mRadius + other.mRadius;
        return mCenter.DistanceSquared(other.mCenter) <= r * r;
    }
    bool Contains(const KQVector3& p) const { return mCenter.DistanceSquared(p) <= mRadius * mRadius; }
    bool Contains(const KQVector3& p, float tolerance) const {
        const float r = mRadius + tolerance;
        return mCenter.DistanceSquared(p) <= r * r;
    }

    // Grows this sphere to enclose the other; an empty sphere takes the other as it is.
    void Merge(const KQBoundingSphere& other);

    // Near-minimal sphere of `numberPoints` KQVector3 starting at `points`, `stride` bytes
    // apart; no points (or no array) give centre (0, 0, 0) and radius 0.
    void FromPoints(int numberPoints, const KQVector3* points, int stride);
    // The same over the points selected by 16-bit indices; indices outside the point
    // array are reported and skipped.
    void FromIndexedPoints(int numberPoints, const KQVector3* points, int numberPointConnectivity,
                           const std::uint16_t* pointConnectivity);

    // kPlaneSide_On (2) when the sphere touches or crosses the plane, else the side of its
    // centre (KQPlane::ClassifyPoint).
    int Classify(const KQPlane& plane) const;

private:
    KQVector3 mCenter;
    float mRadius;
};
