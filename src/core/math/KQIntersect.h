// Sphere tests against triangles, boxes, rays, lines, cones and other moving spheres, and
// the in-place sphere merge the scene's nodes use. Library square roots; no state, no asserts.
#pragma once

#include "core/math/KQVector.h"

// True when radius^2 exceeds the squared distance from the centre to the closed
// triangle: a sphere that only touches it does not count.
bool KQSphereIntersectsTriangle(const KQVector3& center, float radius, const KQVector3& p0, const KQVector3& p1,
                                const KQVector3& p2);

// Grows (center, radius) to enclose the other sphere. A radius of exactly 0 marks an
// empty sphere: an empty other changes nothing, an empty first takes the other.
void KQMergeSpheres(KQVector3& center, float& radius, const KQVector3& otherCenter, float otherRadius);

// True when the squared distance from the centre to the closed box is at most radius^2.
bool KQSphereIntersectsBox(const KQVector3& center, float radius, const KQVector3& boxMin, const KQVector3& boxMax);

// True when the ray origin + t direction, t >= 0, meets the sphere (tangent rays count;
// an origin inside or on the sphere always does).
bool KQSphereIntersectsRay(const KQVector3& center, float radius, const KQVector3& origin, const KQVector3& direction);

// Crossings of the line origin + t direction with the sphere, t in units of direction.
// When the line meets the sphere both parameters are written (t0 <= t1). Without
// allCrossings the result is 1 for an entry at t0 >= 0, else 0; with it, 2 when both
// lie ahead, 1 (exit copied into t0) when the origin is inside, else 0.
int KQIntersectLineSphere(const KQVector3& center, float radius, const KQVector3& origin, const KQVector3& direction,
                          float& t0, float& t1, bool allCrossings);

// True when the sphere touches or overlaps the infinite cone at `vertex` opening along
// the unit `axis` with the given cosine and sine of its half angle.
bool KQSphereIntersectsCone(const KQVector3& center, float radius, const KQVector3& vertex, const KQVector3& axis,
                            float cosine, float sine);

// Sphere i sits at center_i + tau velocity_i for tau in [0, 1]. True when they touch or
// overlap at some tau there; first and last (either may be null) then receive the contact
// interval clipped to [0, 1]. Always false for equal velocities.
bool KQMovingSpheresIntersect(const KQVector3& center0, float radius0, const KQVector3& velocity0,
                              const KQVector3& center1, float radius1, const KQVector3& velocity1, float* first,
                              float* last);
