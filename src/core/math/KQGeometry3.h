// KQGeometry3: stateless 3D queries for the simulation, the world, the AI and the sound:
// projections, closest points of lines, rays against planes, spheres, vertical cylinders,
// boxes and triangles, swept volumes, areas and angles. Degenerate input (no motion, no
// length, no area) answers false or zero and never a non-number.
#pragma once

#include "core/math/KQBoundbox.h"
#include "core/math/KQLine3.h"
#include "core/math/KQPlane.h"
#include "core/math/KQQuat.h"
#include "core/math/KQSegment3.h"
#include "core/math/KQVector.h"

namespace KQGeometry3 {

// a . (b x c)
float TripleProduct(const KQVector3& a, const KQVector3& b, const KQVector3& c);
// p moved onto the plane n . x + d = 0 (n need not be of unit length; a zero n keeps p).
KQVector3 ProjectPointOntoPlane(const KQVector3& p, const KQVector3& normal, float d);
// The point of the line o + t v nearest p; for a line without direction, o (t not written).
KQVector3 ClosestPointOnLine(const KQVector3& p, const KQVector3& origin, const KQVector3& direction, float& t);
// Two unit vectors u, v with n, u, v mutually perpendicular (for a unit n).
void MakePerpendicularVectors(const KQVector3& n, KQVector3& u, KQVector3& v);
// Centroid of the points and the unit axis along which they spread most (zero axis for
// fewer than two distinct points; no points give a zero centroid).
void ComputePrincipalAxis(int count, const KQVector3* points, KQVector3& centroid, KQVector3& axis);

// The point where o + t v meets the plane n . x + d = 0 (t may be negative); a direction
// parallel to the plane (|v . n| <= FLT_EPSILON) gives o and leaves t unwritten.
KQVector3 IntersectRayPlane(const KQVector3& origin, const KQVector3& direction, const KQVector3& normal, float d,
                            float& t);
// The same for a line; false (nothing written) when parallel.
bool IntersectLinePlane(const KQLine3& line, const KQPlane& plane, KQVector3& point, float& t);

// Closest points of the infinite lines through two segments, as fractions of each
// segment (point = a0 + sA (a1 - a0)), not clamped. Near-parallel lines and segments
// without length give 0 and 0.
void ClosestPointsOnSegmentLines(const KQVector3& a0, const KQVector3& a1, float& sA, const KQVector3& b0,
                                 const KQVector3& b1, float& sB);
// The same with the lines' vectors as the segments (point = origin + s vector); false
// with both 0 when |da x db|^2 < threshold or a vector has no length.
bool ClosestPointsOnLines(const KQLine3& line1, float& s1, const KQLine3& line2, float& s2, float threshold);
// For unit vectors (asserted): t1 and t2 are distances along them.
bool ClosestPointsOnUnitLines(const KQLine3& line1, float& t1, const KQLine3& line2, float& t2, float threshold);

// The ray against the infinite vertical cylinder (z ignored): t = the smaller root, which
// is negative when the origin is inside. A vertical ray hits (t = 0) when it runs inside.
bool IntersectRayVerticalCylinder(const KQVector3& origin, const KQVector3& direction, const KQVector3& center,
                                  float radius, float& t);
// Both roots, unordered; a vertical line inside gives 0 and 0.
bool IntersectLineVerticalCylinder(const KQVector3& origin, const KQVector3& direction, const KQVector3& center,
                                   float radius, float& t1, float& t2);
// False when the line misses or the sphere lies wholly behind the origin. Ahead: t1 the
// entry and t2 the exit; from inside: t1 the exit ahead, t2 the entry behind. A zero
// direction misses.
bool IntersectRaySphere(const KQVector3& origin, const KQVector3& direction, const KQVector3& center, float radius,
                        float& t1, float& t2);

// Point in the triangle of the given normal, tested in the plane of the two axes the
// normal is smallest on (edges inside). A normal without a component of 0.5 (a
// degenerate triangle) gives false.
bool PointInTriangle(const KQVector3& p, const KQVector3& a, const KQVector3& b, const KQVector3& c,
                     const KQVector3& triangleNormal);
bool PointInTriangle(const KQVector3& p, const KQVector3 triangle[3], const KQVector3& triangleNormal);
// Area of a planar polygon; fewer than three vertices give 0.
float PolygonArea(int numVerts, const KQVector3* vertices);
// Radians in [0, pi]; the dot product is clamped so that equal vectors give 0.
float AngleBetweenUnitVectors(const KQVector3& v1, const KQVector3& v2);
// Of the normalised vectors; a vector without length gives 0.
float AngleBetween(const KQVector3& v1, const KQVector3& v2);
// False when the planes have no single common point.
bool IntersectThreePlanes(const KQPlane& a, const KQPlane& b, const KQPlane& c, KQVector3& point);

// Slab test; the parameters may be negative (origin inside or past the box). A direction
// parallel to a slab with the origin on or inside it goes on; a zero direction gives false.
bool IntersectRayBox(const KQVector3& origin, const KQVector3& direction, const KQBoundbox& box, float& tNear,
                     float& tFar);
// The local box scaled per axis, turned by orientation and placed at position.
bool IntersectRayOrientedBox(const KQVector3& origin, const KQVector3& direction, const KQBoundbox& localBox,
                             const KQVector3& position, const KQQuat& orientation, const KQVector3& scale,
                             float& tNear, float& tFar);
// False when all eight corners lie behind one plane (by more than 1e-6).
bool BoxInsidePlanes(const KQVector3 corners[8], const KQPlane planes[6]);
// False when the sphere lies wholly behind one plane.
bool SphereInsidePlanes(const KQVector3& center, float radius, const KQPlane planes[6]);

// The segment the two triangles share; false for degenerate or parallel triangles and
// for triangles that do not meet.
bool TrianglesIntersect(const KQVector3& a0, const KQVector3& a1, const KQVector3& a2, const KQVector3& b0,
                        const KQVector3& b1, const KQVector3& b2, KQSegment3& segment);
// Where a line in the triangle's plane crosses its edges (the first two crossings).
bool TriangleCutByLine(const KQLine3& line, const KQVector3& a, const KQVector3& b, const KQVector3& c,
                       KQSegment3& segment);
// Whether the sphere reaches the triangle: closest receives the nearest point (the foot
// of the centre when it falls inside, else a point of an edge, with onEdge set).
bool SphereTouchesTriangle(const KQVector3& a, const KQVector3& b, const KQVector3& c, const KQPlane& plane,
                           const KQVector3& center, float radius, KQVector3& closest, float& distance, bool& onEdge);
// Unsigned area ratios of p against the edges opposite a, b and c (sum 1 inside); a
// triangle without area gives 0, 0, 0.
void BarycentricWeights(const KQVector3& a, const KQVector3& b, const KQVector3& c, const KQVector3& p, float& u,
                        float& v, float& w);
// Touching counts.
bool SphereIntersectsBox(const KQBoundbox& box, float radius, const KQVector3& center);
// Crossing of the plane by p0-p1 within the tolerance: p0 on the plane gives t 0.
bool IntersectSegmentPlane(const KQVector3& p0, const KQVector3& p1, float tolerance, const KQPlane& plane,
                           KQVector3& point, float& t);

// Spheres moving from a0 to a1 and from b0 to b1 over t in [0, 1]: spheres touching at
// the start give 0 and 0; else the contact times t0 <= t1 (not clamped). No relative
// motion means no new contact: false.
bool SweptSpheresCollide(float radiusA, const KQVector3& a0, const KQVector3& a1, float radiusB, const KQVector3& b0,
                         const KQVector3& b1, float& t0, float& t1);
// The same with sphere A at rest.
bool SweptSphereHitsSphere(float radiusA, const KQVector3& a, float radiusB, const KQVector3& b0, const KQVector3& b1,
                           float& t0, float& t1);
// Axis-aligned boxes (centre and half extents) moving over t in [0, 1]: the first and
// last times of contact within the step; overlapping at the start gives 0 and 0.
bool SweptBoxesCollide(const KQVector3& extentsA, const KQVector3& a0, const KQVector3& a1, const KQVector3& extentsB,
                       const KQVector3& b0, const KQVector3& b1, float& tFirst, float& tLast);

// The cross product of the edges has no length.
bool IsDegenerateTriangle(const KQVector3& a, const KQVector3& b, const KQVector3& c);
// Roots of a x^2 + b x + c: r1 = (-b + root) / 2a, r2 = (-b - root) / 2a. A leading term
// within 1e-6 of zero is solved as the line b x + c (r1 = r2), with no root when b is
// also near zero. False when the discriminant is negative.
bool SolveQuadratic(float a, float b, float c, float& r1, float& r2);

}  // namespace KQGeometry3
