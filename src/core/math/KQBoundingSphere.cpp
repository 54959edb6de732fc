#include "core/math/KQBoundingSphere.h"

#include "core/debug/KQAssert.h"
#include "core/math/KQPlane.h"

void KQBoundingSphere::Merge(const KQBoundingSphere& other) {
    if (IsZero(mRadius)) {
        *this = other;
        return;
    }
    if (IsZero(other.mRadius)) return;
    KQVector3 d = other.mCenter - mCenter;
    d.SnapNearZero();
    const float k = other.mRadius - mRadius;
    const float s = d.Dot(d);
    if (s > k * k) {
        // Neither holds the other: the new sphere spans both far sides.
        const float L = KQFastMath::Sqrt(s);
        mCenter += d * ((L + k) / (2.0f * L));
        mRadius = (L + mRadius + other.mRadius) * 0.5f;
    } else if (k >= 0.0f) {
        *this = other;  // the other holds this one
    }
}

namespace {

// Ritter's sphere: the widest of the three axis-extreme pairs gives the first sphere,
// which then grows to take in every point still outside. point(i) yields the i-th point;
// only the i for which use(i) holds take part (at least one must).
template <typename PointAt, typename Use>
void RitterSphere(int count, PointAt point, Use use, KQVector3& center, float& radius, float& radiusSquared) {
    int first = 0;
    while (!use(first)) ++first;
    int minIndex[3] = {first, first, first};
    int maxIndex[3] = {first, first, first};
    for (int i = first + 1; i < count; ++i) {
        if (!use(i)) continue;
        const KQVector3& p = point(i);
        for (int axis = 0; axis < 3; ++axis) {
            if (p[axis] < point(minIndex[axis])[axis]) minIndex[axis] = i;
            if (p[axis] > point(maxIndex[axis])[axis]) maxIndex[axis] = i;
        }
    }
    float spans[3];
    for (int axis = 0; axis < 3; ++axis) spans[axis] = point(minIndex[axis]).DistanceSquared(point(maxIndex[axis]));
    int chosen = 0;
    if (spans[1] > spans[0]) chosen = 1;
    if (spans[2] > KQMax(spans[0], spans[1])) chosen = 2;

    const KQVector3& low = point(minIndex[chosen]);
    const KQVector3& high = point(maxIndex[chosen]);
    center = (low + high) / 2.0f;
    radiusSquared = high.DistanceSquared(center);
    radius = KQFastMath::Sqrt(radiusSquared);

    for (int i = first; i < count; ++i) {
        if (!use(i)) continue;
        const KQVector3& p = point(i);
        const float s = p.DistanceSquared(center);
        if (s > radiusSquared) {
            const float L = KQFastMath::Sqrt(s);
            const float newRadius = (radius + L) / 2.0f;
            center = (center * newRadius + p * (L - newRadius)) / L;
            radius = newRadius;
            radiusSquared = radius * radius;
        }
    }
}

}  // namespace

void KQBoundingSphere::FromPoints(int numberPoints, const KQVector3* points, int stride) {
    mCenter.Set(0.0f, 0.0f, 0.0f);
    mRadius = 0.0f;
    if (numberPoints <= 0 || points == nullptr) return;
    const char* base = reinterpret_cast<const char*>(points);
    auto point = [base, stride](int i) -> const KQVector3& {
        return *reinterpret_cast<const KQVector3*>(base + static_cast<std::ptrdiff_t>(i) * stride);
    };
    float radiusSquared = 0.0f;
    RitterSphere(numberPoints, point, [](int) { return true; }, mCenter, mRadius, radiusSquared);

    // The fast square root is approximate: check that the sphere holds every point.
    for (int i = 0; i < numberPoints; ++i) {
        const float d = point(i).DistanceSquared(mCenter);
        if (d > 1.01f * radiusSquared) {
            KQASSERT(d <= (1.01f)*radiusSquared);
        }
    }
}

void KQBoundingSphere::FromIndexedPoints(int numberPoints, const KQVector3* points, int numberPointConnectivity,
                                         const std::uint16_t* pointConnectivity) {
    mCenter.Set(0.0f, 0.0f, 0.0f);
    mRadius = 0.0f;
    if (numberPoints <= 0 || points == nullptr) return;
    if (!KQVERIFY(( numberPointConnectivity > 0 ) && ( pointConnectivity != 0))) return;

    // The indices come from model data: only those that select a point of the array take part.
    bool anyValid = false;
    for (int i = 0; i < numberPointConnectivity; ++i) {
        if (KQVERIFY(pointConnectivity[i] < numberPoints)) anyValid = true;
    }
    if (!anyValid) return;
    auto point = [points, pointConnectivity](int i) -> const KQVector3& { return points[pointConnectivity[i]]; };
    auto use = [pointConnectivity, numberPoints](int i) { return pointConnectivity[i] < numberPoints; };
    float radiusSquared = 0.0f;
    RitterSphere(numberPointConnectivity, point, use, mCenter, mRadius, radiusSquared);
}

int KQBoundingSphere::Classify(const KQPlane& plane) const {
    if (plane.ClosestPoint(mCenter).DistanceSquared(mCenter) <= mRadius * mRadius) return kPlaneSide_On;
    return plane.ClassifyPoint(mCenter);
}
