// Infinite line origin + s mVector. The direction is expected to be of unit length for
// the point distance; the segment distance accepts any non-zero direction.
#pragma once

#include "core/math/KQSegment3.h"
#include "core/math/KQVector.h"

class KQLine3 {
public:
    KQLine3() : mOrigin(0.0f, 0.0f, 0.0f), mVector(1.0f, 0.0f, 0.0f) {}
    KQLine3(const KQVector3& origin, const KQVector3& vector) : mOrigin(origin), mVector(vector) {}

    const KQVector3& GetOrigin() const { return mOrigin; }
    const KQVector3& GetVector() const { return mVector; }

    // Squared distance of a point from the line (asserts a unit direction).
    float DistanceSquared(const KQVector3& point) const;
    // Squared distance between the line and a segment; s receives the line parameter and
    // t the segment parameter (0 at the start, 1 at the end) of the closest points.
    float DistanceSquared(const KQSegment3& segment, float& s, float& t) const;

private:
    KQVector3 mOrigin;
    KQVector3 mVector;
};
