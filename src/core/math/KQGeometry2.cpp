/*
 * Answers 2D questions about segments, lines, triangles, circles and rectangles. Most answers come
 * from signs and ratios of cross and dot products, and boundary contact generally counts as a hit,
 * with the circle-rectangle test as the exception. The triangle overlap test is built from the
 * segment and point tests, while both circle intersection routines reduce to a quadratic solved by
 * KQGeometry3. Parameters named t are fractions along the given segment or multiples of the given
 * direction, and several routines leave them unbounded for the caller to check.
 */
#include "core/math/KQGeometry2.h"

#include "core/debug/KQAssert.h"
#include "core/math/KQGeometry3.h"

namespace KQGeometry2 {

namespace {

// Whether x lies between 0 and f, inclusive, on the side f's sign gives.
bool BetweenZeroAnd(float x, float f) { return f > 0.0f ? (x >= 0.0f && x <= f) : (x <= 0.0f && x >= f); }

// The ends of each interval may come in either order, and a shared end point counts as meeting.
bool IntervalsMeet(float a0, float a1, float b0, float b1) {
    return KQMax(a0, a1) >= KQMin(b0, b1) && KQMax(b0, b1) >= KQMin(a0, a1);
}

KQVector2 Centroid(const KQVector2 t[3]) { return (t[0] + t[1] + t[2]) * (1.0f / 3.0f); }

}  // namespace

// d / f and e / f are the positions along p1-p2 and p3-p4; comparing d and e with f avoids the
// division. For (0, 0)-(4, 4) and (0, 4)-(4, 0), f is -32 and d and e are -16, so both cross at
// one half. With f = 0 only d = e = 0 passes, which means one common line, and the interval test
// above has already shown that the segments overlap on it.
int SegmentsIntersect(const KQVector2& p1, const KQVector2& p2, const KQVector2& p3, const KQVector2& p4) {
    if (!IntervalsMeet(p1.x, p2.x, p3.x, p4.x) || !IntervalsMeet(p1.y, p2.y, p3.y, p4.y)) return kSegments_Disjoint;
    const KQVector2 A = p2 - p1, B = p3 - p4, C = p1 - p3;
    const float f = A.y * B.x - A.x * B.y;
    const float d = B.y * C.x - B.x * C.y;
    const float e = A.x * C.y - A.y * C.x;
    if (!BetweenZeroAnd(d, f) || !BetweenZeroAnd(e, f)) return kSegments_Disjoint;
    return f == 0.0f ? kSegments_Collinear : kSegments_Cross;
}

unsigned CountEdgeCrossings(const KQVector3* corners, unsigned count, const KQVector2& from, const KQVector2& to) {
    unsigned crossings = 0;
    for (unsigned i = 0; i < count; ++i) {
        const KQVector3& a = corners[i];
        // The last corner connects back to the first, and z is ignored. An edge collinear with the
        // segment is not counted.
        const KQVector3& b = corners[i + 1 < count ? i + 1 : 0];
        if (SegmentsIntersect(from, to, KQVector2(a.x, a.y), KQVector2(b.x, b.y)) == kSegments_Cross) ++crossings;
    }
    return crossings;
}

// Both lines are unbounded, so t may fall outside 0 to 1. For a = (0, 0), b = (2, 0) and the
// vertical line x = 5, t is 2.5 and the point (5, 0). Parallel lines leave the outputs unwritten.
bool IntersectLines(const KQVector2& a, const KQVector2& b, const KQVector2& c, const KQVector2& d, KQVector2& point,
                    float& t) {
    const float denominator = (d.y - c.y) * a.x + (c.y - d.y) * b.x + (b.y - a.y) * d.x + (a.y - b.y) * c.x;
    if (IsZero(denominator)) return false;
    t = ((d.y - c.y) * a.x + (a.y - d.y) * c.x + (c.y - a.y) * d.x) / denominator;
    point = a + (b - a) * t;
    return true;
}

// Narrows t0 to t1 to the values with p * t >= q. A positive p gives a lower bound, a negative p
// an upper one; with p = 0 the condition does not depend on t and holds when q <= 0.
bool ClipParameter(float p, float q, float& t0, float& t1) {
    if (p > 0.0f) {
        const float r = q / p;
        if (r > t1) return false;
        if (r > t0) t0 = r;
    } else if (p < 0.0f) {
        const float r = q / p;
        if (r < t0) return false;
        if (r < t1) t1 = r;
    } else if (q > 0.0f) {
        return false;
    }
    return true;
}

bool ClipSegmentToRectangle(KQVector2& p0, KQVector2& p1, const KQVector2& min, const KQVector2& max) {
    const KQVector2 d = p1 - p0;
    if (IsZero(d.x) && IsZero(d.y)) return PointInRectangle(p0, min, max);
    float t0 = 0.0f, t1 = 1.0f;
    if (!ClipParameter(d.x, min.x - p0.x, t0, t1) || !ClipParameter(-d.x, p0.x - max.x, t0, t1) ||
        !ClipParameter(d.y, min.y - p0.y, t0, t1) || !ClipParameter(-d.y, p0.y - max.y, t0, t1))
        return false;
    // p1 moves first because both formulas start from the original p0. For (-5, 5)-(15, 5) in the
    // square 0 to 10, t0 = 0.25 and t1 = 0.75 give (0, 5)-(10, 5). A miss leaves both ends as they
    // were.
    if (t1 < 1.0f) p1 = p0 + d * t1;
    if (t0 > 0.0f) p0 = p0 + d * t0;
    return true;
}

bool TrianglesOverlap(const KQVector2 a[3], const KQVector2 b[3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (SegmentsIntersect(a[i], a[(i + 1) % 3], b[j], b[(j + 1) % 3]) != kSegments_Disjoint) return true;
    // With no edges meeting, the triangles are either apart or nested, so one interior point of
    // each is enough to tell.
    return PointInTriangle(Centroid(b), a) || PointInTriangle(Centroid(a), b);
}

float TriangleAreaDoubled(const KQVector2& a, const KQVector2& b, const KQVector2& c) {
    return KQFabs((b - a).Cross(c - a));
}

// Solves p = a + alpha * (b - a) + beta * (c - a); p is inside when both weights are at least 0
// and their sum is at most 1. Winding does not matter and the border counts as inside.
bool PointInTriangle(const KQVector2& p, const KQVector2& a, const KQVector2& b, const KQVector2& c) {
    const KQVector2 P = p - a, B = b - a, C = c - a;
    float alpha, beta;
    if (KQFabs(B.x) <= 1e-5f) {
        // b straight above or below a: solve for the weight of c on x first. With c on
        // that vertical too (or b at a) the triangle has no area and holds nothing.
        if (C.x == 0.0f) return false;
        // For a = (0, 0), b = (0, 4), c = (4, 0) and p = (1, 1), beta is 1 / 4 and alpha is (1 -
        // 0) / 4, a sum of 0.5.
        beta = P.x / C.x;
        if (!(beta >= 0.0f && beta <= 1.0f)) return false;
        if (B.y == 0.0f) return false;
        alpha = (P.y - beta * C.y) / B.y;
    } else {
        const float denominator = C.y * B.x - C.x * B.y;
        if (denominator == 0.0f) return false;  // collinear corners
        beta = (P.y * B.x - P.x * B.y) / denominator;
        if (!(beta >= 0.0f && beta <= 1.0f)) return false;
        alpha = (P.x - beta * C.x) / B.x;
    }
    return alpha >= 0.0f && alpha + beta <= 1.0f;
}

bool PointInTriangle(const KQVector2& p, const KQVector2 triangle[3]) {
    return PointInTriangle(p, triangle[0], triangle[1], triangle[2]);
}

float DistanceSquaredToSegment(const KQVector2& p, const KQVector2& a, const KQVector2& b) {
    const KQVector2 d = b - a, w = p - a;
    // Before a or beyond b the end point is nearest. When a and b coincide this test also passes,
    // which keeps the division below from meeting a zero length.
    if (w.Dot(d) <= 0.0f) return w.Dot(w);
    const KQVector2 e = b - p;
    if (e.Dot(d) <= 0.0f) return e.Dot(e);
    const float cross = w.y * d.x - w.x * d.y;
    return cross * cross / d.Dot(d);
}

float SignedDistanceToLine(const KQVector2& p, const KQVector2& a, const KQVector2& n) { return (p - a).Dot(n); }

// n must be the unit normal of the segment, since s is compared with the radius as a length.
bool SegmentTouchesCircle(const KQVector2& a, const KQVector2& b, const KQVector2& n, const KQVector2& center,
                          float radius) {
    const float s = (center - a).Dot(n);
    if (s < -radius || s > radius) return false;
    // The foot lies on the segment's line; whether it lies between the ends is asked along
    // the segment, not of its bounding box, which has no width along an axis-aligned edge
    // and would miss a foot a rounding of the normal's length puts a hair beside the line.
    const KQVector2 foot = center - n * s;
    const KQVector2 ab = b - a;
    const float along = (foot - a).Dot(ab);
    if (along >= 0.0f && along <= ab.LengthSquared()) return true;
    const float rr = radius * radius;
    return a.DistanceSquared(center) <= rr || b.DistanceSquared(center) <= rr;
}

float AngleBetweenUnitVectors(const KQVector2& v1, const KQVector2& v2) {
    KQASSERT(v1.IsUnit());
    KQASSERT(v2.IsUnit());
    // Rounding can push the dot product of two unit vectors slightly past 1, where the arc cosine
    // is undefined. The angle is unsigned, from 0 to pi.
    const float angle = KQAcos(KQClamp(v1.Dot(v2), -1.0f, 1.0f));
    KQASSERT(std::isfinite(angle));
    return angle;
}

float AngleBetween(const KQVector2& v1, const KQVector2& v2) {
    // Vectors this short have no usable direction to normalise, so the angle is taken as 0.
    if (v1.LengthSquared() < FLT_EPSILON_SQUARED || v2.LengthSquared() < FLT_EPSILON_SQUARED) return 0.0f;
    return AngleBetweenUnitVectors(v1.GetNormalized(), v2.GetNormalized());
}

void ProjectPointOnLine(const KQVector2& p, const KQVector2& a, const KQVector2& b, KQVector2& point, float& t) {
    const KQVector2 d = b - a, w = p - a;
    const float length = d.Length(), lengthP = w.Length();
    // A line without length (a and b together) has no direction: its point is a.
    if (IsZero(lengthP) || IsZero(length)) {
        point = a;
        t = 0.0f;
        return;
    }
    // The cosine times lengthP is the distance along the line, and dividing by length turns it
    // into a fraction. For a = (0, 0), b = (10, 0) and p = (3, 4) this is 0.6 * 5 / 10 = 0.3.
    t = (d / length).Dot(w / lengthP) * lengthP / length;
    point = a + d * t;
}

void ClosestPointOnSegment(const KQVector2& p, const KQVector2& a, const KQVector2& b, KQVector2& point, float& t,
                           float tMin, float tMax) {
    KQVector2 foot;
    ProjectPointOnLine(p, a, b, foot, t);
    t = KQClamp(t, tMin, tMax);
    // The point is rebuilt from the clamped t, as the unclamped foot may lie beyond the allowed
    // range.
    point = a + (b - a) * t;
}

// Circle A stays still while B moves from b0 to b1. With both radii 1, a at the origin and b0 =
// (10, 0) moving to the origin, the times are 0.8 and 1.2. They are not limited to the move, so
// the caller must check the range.
bool SweepCircleAgainstCircle(float radiusA, const KQVector2& a, float radiusB, const KQVector2& b0,
                              const KQVector2& b1, float& t0, float& t1) {
    const KQVector2 v = b1 - b0, w = b0 - a;
    const float r = radiusA + radiusB;
    const float k = w.Dot(w) - r * r;
    if (k <= 0.0f) {
        t0 = t1 = 0.0f;
        return true;
    }
    float r1, r2;
    if (!KQGeometry3::SolveQuadratic(v.Dot(v), 2.0f * v.Dot(w), k, r1, r2)) return false;
    t0 = KQMin(r1, r2);
    t1 = KQMax(r1, r2);
    return true;
}

// Compares the radius with the distance to the nearest corner or side. Touching from outside does
// not count: a corner at (3, 4) from the centre misses a circle of radius 5.
bool CircleIntersectsRectangle(const KQVector2& center, float radius, const KQVector2& min, const KQVector2& max) {
    const KQVector2 m = min - center, M = max - center;
    const float rr = radius * radius;
    if (m.x <= 0.0f && 0.0f <= M.x && m.y <= 0.0f && 0.0f <= M.y) return true;
    if (M.x < 0.0f) {
        // The rectangle lies on the negative x side of the centre.
        if (M.y < 0.0f) return rr > M.x * M.x + M.y * M.y;
        if (m.y > 0.0f) return rr > M.x * M.x + m.y * m.y;
        return radius > KQFabs(M.x);
    }
    if (m.x > 0.0f) {
        if (M.y < 0.0f) return rr > m.x * m.x + M.y * M.y;
        if (m.y > 0.0f) return rr > m.x * m.x + m.y * m.y;
        return radius > m.x;
    }
    // The centre's x lies in the rectangle's x range.
    if (M.y < 0.0f) return radius > KQFabs(M.y);
    // m.y is positive here, because a centre inside the rectangle has already returned.
    return radius > m.y;
}

// The direction need not be a unit vector; t0 and t1 are multiples of it, smaller first, and may
// be negative.
bool IntersectLineCircle(const KQVector2& origin, const KQVector2& direction, const KQVector2& center, float radius,
                         float& t0, float& t1) {
    const KQVector2 g = origin - center;
    const float a = direction.Dot(direction);
    if (IsZero(a)) return false;
    float r1, r2;
    if (!KQGeometry3::SolveQuadratic(a, 2.0f * direction.Dot(g), g.Dot(g) - radius * radius, r1, r2)) return false;
    t0 = KQMin(r1, r2);
    t1 = KQMax(r1, r2);
    return true;
}

bool PointInRectangle(const KQVector2& p, const KQVector2& min, const KQVector2& max) {
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
}

}  // namespace KQGeometry2
