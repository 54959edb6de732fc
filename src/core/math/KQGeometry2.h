// KQGeometry2: stateless 2D queries on KQVector2 points (segments, lines, triangles,
// rectangles, circles) and the sweep of one vertical cylinder's circle against another's.
// Degenerate input (no length, no area, no motion) answers false or zero.
#pragma once

#include "core/math/KQVector.h"

namespace KQGeometry2 {

// Results of SegmentsIntersect.
enum SegmentsResult : int {
    kSegments_Disjoint = 0,
    kSegments_Cross = 1,
    kSegments_Collinear = 2,
};

// p1-p2 against p3-p4: 0 apart, 1 crossing or touching, 2 collinear and overlapping.
int SegmentsIntersect(const KQVector2& p1, const KQVector2& p2, const KQVector2& p3, const KQVector2& p4);
// The edges of the closed polygon of the corners (x and y; the last joins the first) that
// SegmentsIntersect finds crossing or touching from-to; collinear overlaps do not count.
unsigned CountEdgeCrossings(const KQVector3* corners, unsigned count, const KQVector2& from, const KQVector2& to);
// The crossing of the lines a-b and c-d at a + t (b - a), t not clamped; false when parallel.
bool IntersectLines(const KQVector2& a, const KQVector2& b, const KQVector2& c, const KQVector2& d, KQVector2& point,
                    float& t);
// One boundary of a parametric clip: t must satisfy p t >= q; narrows [t0, t1] and
// answers false when that empties it.
bool ClipParameter(float p, float q, float& t0, float& t1);
// Clips p0-p1 to the rectangle; false when nothing of it is inside. A segment without
// length answers whether its point lies in the rectangle.
bool ClipSegmentToRectangle(KQVector2& p0, KQVector2& p1, const KQVector2& min, const KQVector2& max);
// Edges cross, or one triangle's centroid lies in the other.
bool TrianglesOverlap(const KQVector2 a[3], const KQVector2 b[3]);
// |(b - a) x (c - a)|.
float TriangleAreaDoubled(const KQVector2& a, const KQVector2& b, const KQVector2& c);
// Edges count as inside; a triangle without area contains nothing.
bool PointInTriangle(const KQVector2& p, const KQVector2& a, const KQVector2& b, const KQVector2& c);
bool PointInTriangle(const KQVector2& p, const KQVector2 triangle[3]);
float DistanceSquaredToSegment(const KQVector2& p, const KQVector2& a, const KQVector2& b);
// (p - a) . n; n is not normalised here.
float SignedDistanceToLine(const KQVector2& p, const KQVector2& a, const KQVector2& n);
// Whether the segment a-b with unit normal n reaches the circle.
bool SegmentTouchesCircle(const KQVector2& a, const KQVector2& b, const KQVector2& n, const KQVector2& center,
                          float radius);
float AngleBetweenUnitVectors(const KQVector2& v1, const KQVector2& v2);
// Of the normalised vectors; a vector without length gives 0.
float AngleBetween(const KQVector2& v1, const KQVector2& v2);
// The foot of p on the line a-b (t not clamped); p at a, or a and b together, give a and 0.
void ProjectPointOnLine(const KQVector2& p, const KQVector2& a, const KQVector2& b, KQVector2& point, float& t);
// The same with t clamped to [tMin, tMax].
void ClosestPointOnSegment(const KQVector2& p, const KQVector2& a, const KQVector2& b, KQVector2& point, float& t,
                           float tMin, float tMax);

// Circle B moving from b0 to b1 against the fixed circle A: touching at the start gives
// 0 and 0; else the contact times t0 <= t1 as fractions of the motion (not clamped). No
// motion means no new contact: false.
bool SweepCircleAgainstCircle(float radiusA, const KQVector2& a, float radiusB, const KQVector2& b0,
                              const KQVector2& b1, float& t0, float& t1);
// Touching is not intersecting.
bool CircleIntersectsRectangle(const KQVector2& center, float radius, const KQVector2& min, const KQVector2& max);
// Crossings o + t d of the circle, t0 <= t1 (may be negative); a zero direction gives false.
bool IntersectLineCircle(const KQVector2& origin, const KQVector2& direction, const KQVector2& center, float radius,
                         float& t0, float& t1);
// Edges inside.
bool PointInRectangle(const KQVector2& p, const KQVector2& min, const KQVector2& max);

}  // namespace KQGeometry2
