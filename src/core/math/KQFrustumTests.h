// Plane, frustum, ray, segment and triangle classification: the camera builds its planes
// here, the shadow-map choice tests frusta against frusta. Results: 0 outside, 1 crossing, 2 inside.
// A frustum is six planes (left, right, top, bottom, near, far) with normals pointing out.
#pragma once

#include <cstdint>

#include "core/math/KQMatrix.h"
#include "core/math/KQPlane.h"
#include "core/math/KQVector.h"

// Classification results of these tests (the camera's own tests use another code).
enum KQClassifyResult : int {
    kClassify_Outside = 0,
    kClassify_Intersecting = 1,
    kClassify_Inside = 2,
};

enum KQFrustumPlane : int {
    kFrustum_Left = 0,
    kFrustum_Right,
    kFrustum_Top,
    kFrustum_Bottom,
    kFrustum_Near,
    kFrustum_Far,
    kFrustum_PlaneCount
};

// Corners: 0 near-top-right, 1 near-top-left, 2 near-bottom-left, 3 near-bottom-right,
// then 4-7 the same on the far plane.
inline constexpr int kFrustumCornerCount = 8;

// Parallel and degenerate threshold of these tests.
inline constexpr float kFrustumEpsilon = 1e-6f;

// The six normalised planes of the view-projection whose transpose is given (its rows
// are clip x, y, z and w as functions of the world point; depth runs from 0 to 1).
void KQExtractFrustumPlanes(const KQMatrix& transposedViewProjection, KQPlane planes[kFrustum_PlaneCount]);

// A box touching the plane from inside is inside; one touching it from outside crosses.
int KQPlaneClassifyBox(const KQPlane& plane, const KQVector3& boxMin, const KQVector3& boxMax);
// A centre exactly one radius out is outside, exactly one radius in is inside. Inline:
// culling calls it for every object.
inline int KQPlaneClassifySphere(const KQPlane& plane, const KQVector3& center, float radius) {
    const float distance = plane.DistanceTo(center);
    // -radius < distance < radius is |distance| < radius, in two compares.
    if (distance < radius && distance > -radius) return kClassify_Intersecting;
    return distance > 0.0f ? kClassify_Outside : kClassify_Inside;
}

// Tests the planes whose bit is set in *mask (all six when mask is null) and clears the
// bits of the planes the box lies wholly inside.
int KQFrustumClassifyBox(const KQPlane planes[kFrustum_PlaneCount], const KQVector3& boxMin, const KQVector3& boxMax,
                         std::uint32_t* mask);
inline int KQFrustumClassifySphere(const KQPlane planes[kFrustum_PlaneCount], const KQVector3& center, float radius) {
    // KQPlaneClassifySphere per plane, with the common case (well inside) first.
    bool crossing = false;
    for (int i = 0; i < kFrustum_PlaneCount; ++i) {
        const float distance = planes[i].DistanceTo(center);
        if (distance < radius) {
            if (distance > -radius) crossing = true;
        } else if (distance > 0.0f) {
            return kClassify_Outside;
        }
    }
    return crossing ? kClassify_Intersecting : kClassify_Inside;
}
// 2 as soon as a vertex lies inside; 1 when an edge crosses the frustum or a frustum
// edge crosses the triangle; else 0.
int KQFrustumClassifyTriangle(const KQVector3 corners[kFrustumCornerCount], const KQPlane planes[kFrustum_PlaneCount],
                              const KQVector3& a, const KQVector3& b, const KQVector3& c);
// 0 disjoint, 1 overlapping (or A inside B), 2 B inside A.
int KQFrustumClassifyFrustum(const KQVector3 cornersA[kFrustumCornerCount], const KQPlane planesA[kFrustum_PlaneCount],
                             const KQVector3 cornersB[kFrustumCornerCount], const KQPlane planesB[kFrustum_PlaneCount]);

// The eight corners as three-plane intersections; false when one of them does not exist.
bool KQFrustumCornersFromPlanes(const KQPlane planes[kFrustum_PlaneCount], KQVector3 corners[kFrustumCornerCount]);
// False when the planes have no single common point (two of them parallel, or all three
// through one line); the point is then not written.
bool KQIntersectThreePlanes(const KQPlane& a, const KQPlane& b, const KQPlane& c, KQVector3& point);

// The ray origin + t direction meets the plane at t >= 0; a ray parallel to the plane
// misses it, even one lying in it.
bool KQRayIntersectsPlane(const KQPlane& plane, const KQVector3& origin, const KQVector3& direction);
bool KQRayPlaneIntersection(const KQPlane& plane, const KQVector3& origin, const KQVector3& direction,
                            KQVector3& point);
// The segment start-end meets the plane at 0 <= t <= 1.
bool KQSegmentIntersectsPlane(const KQPlane& plane, const KQVector3& start, const KQVector3& end);
bool KQSegmentPlaneIntersection(const KQPlane& plane, const KQVector3& start, const KQVector3& end, KQVector3& point);

// Clips the line start + t direction to the convex volume of `count` planes: false when
// it misses the volume or lies wholly behind the start.
bool KQClipSegmentToPlanes(const KQPlane* planes, int count, const KQVector3& start, const KQVector3& direction,
                           float& tIn, float& tOut);
// True when the segment enters or leaves the volume between its end points (a segment
// wholly inside gives false).
bool KQSegmentIntersectsPlanes(const KQPlane* planes, int count, const KQVector3& start, const KQVector3& end,
                               float& tIn, float& tOut);

// Ray against triangle a, b, c, hit at t >= 0: u and v are the weights of b and c, t the
// ray parameter. The front face is the side (b - a) x (c - a) points to; the back face
// hits only when twoSided; a degenerate triangle (determinant within 1e-6) never hits.
bool KQRayIntersectsTriangle(const KQVector3& origin, const KQVector3& direction, const KQVector3& a,
                             const KQVector3& b, const KQVector3& c, float& u, float& v, float& t, bool twoSided);
// The same for the segment start-end (t <= 1).
bool KQSegmentIntersectsTriangle(const KQVector3& start, const KQVector3& end, const KQVector3& a, const KQVector3& b,
                                 const KQVector3& c, float& u, float& v, float& t, bool twoSided);
