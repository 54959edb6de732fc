/*
 * Answers 3D line, plane, triangle, box, sphere and sweep queries from the arguments alone; the
 * only state declared here that outlives a call is a pair of flags in the unit-line query. The
 * line-against-line queries funnel into LineFractions, while the cylinder, ray-sphere and
 * moving-sphere queries reduce to a quadratic handed to SolveQuadratic. Triangle against triangle
 * is a chain: two planes, their common line, the cut of that line through each triangle, then the
 * overlap of the cuts. Several functions leave their outputs unwritten when they answer false, so
 * the result has to be tested before the outputs are read.
 */
#include "core/math/KQGeometry3.h"

#include <atomic>
#include <cfloat>

#include "core/debug/KQAssert.h"
#include "core/math/KQFrustumTests.h"
#include "core/math/KQGeometry2.h"
#include "core/math/KQIntersect.h"
#include "core/math/KQSymmetricEigen.h"

namespace KQGeometry3 {

namespace {

// Closest points of the lines a0 + sA va and b0 + sB vb as fractions of va and vb: with
// unit directions da, db, z = db x da, h = a0 - b0, the distances along them are
// det(h, db, z) / |z|^2 and det(h, da, z) / |z|^2. False (both 0) when the lines are
// near parallel or a vector has no length.
bool LineFractions(const KQVector3& a0, const KQVector3& va, const KQVector3& b0, const KQVector3& vb, float threshold,
                   bool fractions, float& sA, float& sB) {
    // Cleared before the early returns, because ClosestPointsOnSegmentLines ignores the result and
    // passes these values straight on.
    sA = 0.0f;
    sB = 0.0f;
    const float lengthA = va.Length(), lengthB = vb.Length();
    if (lengthA == 0.0f || lengthB == 0.0f) return false;
    const KQVector3 da = va / lengthA, db = vb / lengthB;
    const KQVector3 z = db.Cross(da);
    // Both directions have unit length, so zz is the squared sine of the angle between the lines,
    // and the threshold is an angle limit that does not depend on how long the vectors are.
    const float zz = z.LengthSquared();
    if (zz < threshold) return false;
    const KQVector3 h = a0 - b0;
    sA = TripleProduct(h, db, z) / zz;
    sB = TripleProduct(h, da, z) / zz;
    // Up to here sA and sB are distances. With va = (6, 0, 0) from the origin and a line along y
    // through x = 3, sA is 3, and the division by 6 turns it into the fraction 0.5.
    if (fractions) {
        sA /= lengthA;
        sB /= lengthB;
    }
    return true;
}

// Both roots of the sweep quadratic ordered t0 <= t1.
bool OrderedRoots(float a, float b, float c, float& t0, float& t1) {
    float r1, r2;
    if (!SolveQuadratic(a, b, c, r1, r2)) return false;
    // Ordering by comparison keeps t0 <= t1 whichever root SolveQuadratic puts first.
    t0 = r1 < r2 ? r1 : r2;
    t1 = r1 < r2 ? r2 : r1;
    return true;
}

// The vertical-cylinder quadratic in x and y; a vertical direction (no horizontal
// motion) has none and is answered by whether the origin lies inside the circle.
bool CylinderRoots(const KQVector3& origin, const KQVector3& direction, const KQVector3& center, float radius,
                   float& r1, float& r2) {
    const KQVector2 v(direction.x, direction.y);
    const KQVector2 w(origin.x - center.x, origin.y - center.y);
    const float a = v.Dot(v), b = 2.0f * w.Dot(v), c = w.Dot(w) - radius * radius;
    // Caught here because SolveQuadratic reports no root when both terms vanish, which would lose
    // a vertical ray running inside the cylinder. An origin exactly on the circle (c = 0) counts
    // as inside. If only a is near zero, SolveQuadratic takes its linear path.
    if (IsZero(a) && IsZero(b)) {
        if (c > 0.0f) return false;
        r1 = r2 = 0.0f;
        return true;
    }
    return SolveQuadratic(a, b, c, r1, r2);
}

// Projects along one coordinate axis by leaving that coordinate out; any axis other than 0 or 1
// drops z.
KQVector2 DropAxis(const KQVector3& p, int axis) {
    switch (axis) {
        case 0: return KQVector2(p.y, p.z);
        case 1: return KQVector2(p.x, p.z);
        default: return KQVector2(p.x, p.y);
    }
}

}  // namespace

float TripleProduct(const KQVector3& a, const KQVector3& b, const KQVector3& c) { return a.Dot(b.Cross(c)); }

KQVector3 ProjectPointOntoPlane(const KQVector3& p, const KQVector3& normal, float d) {
    const float nn = normal.Dot(normal);
    if (nn == 0.0f) return p;
    // Dividing by the squared length makes up for the normal entering twice, once in the dot
    // product and once as the direction moved along. For n = (0, 0, 2), d = -4 and p.z = 5 the
    // factor is (10 - 4) / 4 = 1.5, so z becomes 5 - 2 * 1.5 = 2, which lies on the plane.
    return p - normal * ((normal.Dot(p) + d) / nn);
}

KQVector3 ClosestPointOnLine(const KQVector3& p, const KQVector3& origin, const KQVector3& direction, float& t) {
    const float vv = direction.Dot(direction);
    // The test is on the squared length, so the tolerance catches short directions as well as
    // exact zeros. A caller that reads t must have set it beforehand for this case.
    if (IsZero(vv)) return origin;
    t = (p - origin).Dot(direction) / vv;
    return origin + direction * t;
}

void MakePerpendicularVectors(const KQVector3& n, KQVector3& u, KQVector3& v) {
    const float ax = KQFabs(n.x), ay = KQFabs(n.y), az = KQFabs(n.z);
    // Swapping two components and negating one gives a vector at right angles to n. The branch
    // makes sure the largest component is among the two kept, so u cannot vanish for a unit n. For
    // n = (0, 0, 1), u is (0, 1, 0) and v is (-1, 0, 0).
    if (ax >= ay && ax >= az) {
        u = KQVector3(-n.y, n.x, 0.0f);
    } else {
        u = KQVector3(0.0f, n.z, -n.y);
    }
    if (u.LengthSquared() > 1e-6f) u.Normalize();
    // The cross product needs no normalising when n is a unit vector, since u is then a unit
    // vector perpendicular to it. The order n x u makes u x v point along n.
    v = n.Cross(u);
}

void ComputePrincipalAxis(int count, const KQVector3* points, KQVector3& centroid, KQVector3& axis) {
    centroid = KQVector3(0.0f, 0.0f, 0.0f);
    axis = KQVector3(0.0f, 0.0f, 0.0f);
    if (count <= 0 || !points) return;
    for (int i = 0; i < count; ++i) centroid += points[i];
    centroid /= static_cast<float>(count);
    // Sums of products of the offsets from the centroid, which is why the centroid needs a pass of
    // its own first. They are not divided by count, as a common factor changes the eigenvalues but
    // not the axes.
    float xx = 0.0f, xy = 0.0f, xz = 0.0f, yy = 0.0f, yz = 0.0f, zz = 0.0f;
    for (int i = 0; i < count; ++i) {
        const KQVector3 d = points[i] - centroid;
        xx += d.x * d.x;
        xy += d.x * d.y;
        xz += d.x * d.z;
        yy += d.y * d.y;
        yz += d.y * d.z;
        zz += d.z * d.z;
    }
    KQVector3 e2, e3;
    // Only the first eigenvector is kept as the axis; e2 and e3 just receive the other two.
    SolveSymmetricEigen3(xx, xy, xz, yy, yz, zz, axis, e2, e3);
}

KQVector3 IntersectRayPlane(const KQVector3& origin, const KQVector3& direction, const KQVector3& normal, float d,
                            float& t) {
    const float vn = direction.Dot(normal);
    // Written as a negated comparison so that a non-number also takes the parallel exit. Neither
    // vector is normalised here, so a very short direction can count as parallel too.
    if (!(KQFabs(vn) > FLT_EPSILON)) return origin;
    // t counts multiples of direction, not distance. From z = 10 along (0, 0, -2) to the plane z =
    // 4 (d = -4), vn is -2 and t = -(10 - 4) / -2 = 3.
    t = -(origin.Dot(normal) + d) / vn;
    return origin + direction * t;
}

bool IntersectLinePlane(const KQLine3& line, const KQPlane& plane, KQVector3& point, float& t) {
    const KQVector3& v = line.GetVector();
    const float vn = v.Dot(plane.GetNormal());
    if (!(KQFabs(vn) > FLT_EPSILON)) return false;
    t = -(line.GetOrigin().Dot(plane.GetNormal()) + plane.GetD()) / vn;
    point = line.GetOrigin() + v * t;
    return true;
}

void ClosestPointsOnSegmentLines(const KQVector3& a0, const KQVector3& a1, float& sA, const KQVector3& b0,
                                 const KQVector3& b1, float& sB) {
    // The result is dropped, so a caller cannot tell parallel lines from closest points that
    // really lie at both starts. The limit 0.001 on the squared sine treats lines less than about
    // 1.8 degrees apart as parallel.
    LineFractions(a0, a1 - a0, b0, b1 - b0, 0.001f, true, sA, sB);
}

bool ClosestPointsOnLines(const KQLine3& line1, float& s1, const KQLine3& line2, float& s2, float threshold) {
    return LineFractions(line1.GetOrigin(), line1.GetVector(), line2.GetOrigin(), line2.GetVector(), threshold, true,
                         s1, s2);
}

bool ClosestPointsOnUnitLines(const KQLine3& line1, float& t1, const KQLine3& line2, float& t2, float threshold) {
    // Each check has a flag of its own, shared by all calls and atomic so that concurrent calls
    // can use it.
    static std::atomic<bool> fired1{false}, fired2{false};
    KQVerifyAt(line1.GetVector().IsUnit(), fired1, __FILE__, __LINE__, "line1.mVector.IsUnit() == true");
    KQVerifyAt(line2.GetVector().IsUnit(), fired2, __FILE__, __LINE__, "line2.mVector.IsUnit() == true");
    // Passing false skips the division by the lengths. For a vector of length 2 whose closest
    // point is 6 units along, this gives 6 where ClosestPointsOnLines gives 3.
    return LineFractions(line1.GetOrigin(), line1.GetVector(), line2.GetOrigin(), line2.GetVector(), threshold, false,
                         t1, t2);
}

bool IntersectRayVerticalCylinder(const KQVector3& origin, const KQVector3& direction, const KQVector3& center,
                                  float radius, float& t) {
    float r1, r2;
    if (!CylinderRoots(origin, direction, center, radius, r1, r2)) return false;
    // The sign is not tested: a cylinder wholly behind the origin also answers true, with a
    // negative t.
    t = r1 < r2 ? r1 : r2;
    return true;
}

bool IntersectLineVerticalCylinder(const KQVector3& origin, const KQVector3& direction, const KQVector3& center,
                                   float radius, float& t1, float& t2) {
    return CylinderRoots(origin, direction, center, radius, t1, t2);
}

bool IntersectRaySphere(const KQVector3& origin, const KQVector3& direction, const KQVector3& center, float radius,
                        float& t1, float& t2) {
    const KQVector3 w = origin - center;
    const float a = direction.Dot(direction);
    // Tested before solving, because SolveQuadratic would treat a tiny leading term as a straight
    // line and could return a root for a ray that hardly has a direction.
    if (IsZero(a)) return false;
    float r1, r2;
    if (!SolveQuadratic(a, 2.0f * w.Dot(direction), w.Dot(w) - radius * radius, r1, r2)) return false;
    const float lo = r1 < r2 ? r1 : r2, hi = r1 < r2 ? r2 : r1;
    if (hi < 0.0f) return false;
    // Puts the first crossing ahead of the origin into t1. Along +x with radius 2, a centre at 5
    // gives the roots 3 and 7, so t1 = 3 and t2 = 7; a centre at 1 gives -1 and 3, so t1 = 3 and
    // t2 = -1.
    if (lo >= 0.0f) {
        t1 = lo;
        t2 = hi;
    } else {
        t1 = hi;
        t2 = lo;
    }
    return true;
}

bool PointInTriangle(const KQVector3& p, const KQVector3& a, const KQVector3& b, const KQVector3& c,
                     const KQVector3& triangleNormal) {
    int axis;
    // A unit normal has at least one component of 0.577 or more, so one of the three tests
    // succeeds. The first that reaches 0.5 wins, not the largest: (0.6, 0, 0.8) drops x. That is
    // enough to keep the projected triangle at half its area or more. Only the projection of p is
    // tested, so a point off the plane is judged by its shadow along the dropped axis.
    if (KQFabs(triangleNormal.x) >= 0.5f) {
        axis = 0;
    } else if (KQFabs(triangleNormal.y) >= 0.5f) {
        axis = 1;
    } else if (KQFabs(triangleNormal.z) >= 0.5f) {
        axis = 2;
    } else {
        return false;  // no usable normal: a triangle without area
    }
    return KQGeometry2::PointInTriangle(DropAxis(p, axis), DropAxis(a, axis), DropAxis(b, axis), DropAxis(c, axis));
}

bool PointInTriangle(const KQVector3& p, const KQVector3 triangle[3], const KQVector3& triangleNormal) {
    return PointInTriangle(p, triangle[0], triangle[1], triangle[2], triangleNormal);
}

float PolygonArea(int numVerts, const KQVector3* vertices) {
    KQASSERT(vertices);
    KQASSERT(numVerts >= 3);
    if (!vertices || numVerts < 3) return 0.0f;
    // Starts with the closing edge from the last vertex to the first; the loop adds the others.
    // The parts that depend on where the origin lies cancel around the closed outline. A unit
    // square with a corner at the origin sums to length 2, which is area 1.
    KQVector3 sum = vertices[numVerts - 1].Cross(vertices[0]);
    for (int i = 0; i + 1 < numVerts; ++i) sum += vertices[i].Cross(vertices[i + 1]);
    return 0.5f * sum.Length();
}

float AngleBetweenUnitVectors(const KQVector3& v1, const KQVector3& v2) {
    KQASSERT(v1.IsUnit());
    KQASSERT(v2.IsUnit());
    // Rounding can push the dot product of two equal unit vectors just past 1, where the arc
    // cosine is not a number.
    const float angle = KQAcos(KQClamp(v1.Dot(v2), -1.0f, 1.0f));
    KQASSERT(std::isfinite(angle));
    return angle;
}

float AngleBetween(const KQVector3& v1, const KQVector3& v2) {
    // Has to come before Normalized, since a vector without length has no direction to compare.
    if (v1.LengthSquared() < FLT_EPSILON_SQUARED || v2.LengthSquared() < FLT_EPSILON_SQUARED) return 0.0f;
    return AngleBetweenUnitVectors(v1.Normalized(), v2.Normalized());
}

bool IntersectThreePlanes(const KQPlane& a, const KQPlane& b, const KQPlane& c, KQVector3& point) {
    return KQIntersectThreePlanes(a, b, c, point);
}

bool IntersectRayBox(const KQVector3& origin, const KQVector3& direction, const KQBoundbox& box, float& tNear,
                     float& tFar) {
    // Starts as the whole line and is narrowed to the part inside each slab in turn. From (-3, 0,
    // 0) along +x against a box of -1 to 1, x leaves [2, 4] while y and z are parallel and inside,
    // so tNear = 2 and tFar = 4.
    float lo = -FLT_MAX, hi = FLT_MAX;
    bool interval = false;
    for (int i = 0; i < 3; ++i) {
        const float o = origin[i], v = direction[i], mn = box.GetMin()[i], mx = box.GetMax()[i];
        if (v == 0.0f) {
            // Parallel to this slab: the boundaries count as inside.
            if (o < mn || o > mx) return false;
            continue;
        }
        float t0 = (mn - o) / v, t1 = (mx - o) / v;
        // A negative direction component meets the upper boundary first, so the two are swapped to
        // keep t0 as the entry.
        if (t0 > t1) KQSwap(t0, t1);
        if (t0 > lo) lo = t0;
        if (t1 < hi) hi = t1;
        if (lo > hi) return false;
        interval = true;
    }
    if (!interval) return false;
    tNear = lo;
    tFar = hi;
    return true;
}

bool IntersectRayOrientedBox(const KQVector3& origin, const KQVector3& direction, const KQBoundbox& localBox,
                             const KQVector3& position, const KQQuat& orientation, const KQVector3& scale,
                             float& tNear, float& tFar) {
    // The conjugate undoes the rotation only for a unit quaternion.
    const KQQuat back(-orientation.x, -orientation.y, -orientation.z, orientation.w);
    const KQVector3& mn = localBox.GetMin();
    const KQVector3& mx = localBox.GetMax();
    // The scale goes into the box and not into the ray. The ray is only moved and turned, so tNear
    // and tFar stay valid for the caller's own origin and direction.
    const KQBoundbox scaled(KQVector3(mn.x * scale.x, mn.y * scale.y, mn.z * scale.z),
                            KQVector3(mx.x * scale.x, mx.y * scale.y, mx.z * scale.z));
    return IntersectRayBox(back.Rotate(origin - position), back.Rotate(direction), scaled, tNear, tFar);
}

// The positive side of each plane is the inside, and one corner there is enough for that plane.
// True therefore means not wholly behind any single plane: a box that straddles planes can pass
// while lying outside the region they enclose together.
bool BoxInsidePlanes(const KQVector3 corners[8], const KQPlane planes[6]) {
    for (int i = 0; i < 6; ++i) {
        bool anyAbove = false;
        for (int k = 0; k < 8 && !anyAbove; ++k) anyAbove = planes[i].DistanceTo(corners[k]) > -1e-6f;
        if (!anyAbove) return false;
    }
    return true;
}

bool SphereInsidePlanes(const KQVector3& center, float radius, const KQPlane planes[6]) {
    for (int i = 0; i < 6; ++i)
        if (planes[i].DistanceTo(center) < -radius) return false;
    return true;
}

bool TrianglesIntersect(const KQVector3& a0, const KQVector3& a1, const KQVector3& a2, const KQVector3& b0,
                        const KQVector3& b1, const KQVector3& b2, KQSegment3& segment) {
    KQVector3 na = (a1 - a0).Cross(a2 - a0);
    KQVector3 nb = (b1 - b0).Cross(b2 - b0);
    if (na.IsZero() || nb.IsZero()) return false;
    na.Normalize();
    nb.Normalize();
    const KQVector3 direction = na.Cross(nb);
    // Parallel normals leave no single common line, so coplanar triangles also end here, even when
    // they overlap.
    if (direction.IsZero()) return false;
    // The third plane passes through the origin at right angles to the common line, and so picks
    // out a single point of that line to start from.
    const KQPlane planeA(na, -na.Dot(a0)), planeB(nb, -nb.Dot(b0)), across(direction, 0.0f);
    KQVector3 point;
    if (!IntersectThreePlanes(planeA, planeB, across, point)) return false;
    const KQLine3 line(point, direction);
    KQSegment3 cutA, cutB;
    if (!TriangleCutByLine(line, a0, a1, a2, cutA) || !TriangleCutByLine(line, b0, b1, b2, cutB)) return false;
    return cutA.Overlap(cutB, segment);
}

bool TriangleCutByLine(const KQLine3& line, const KQVector3& a, const KQVector3& b, const KQVector3& c,
                       KQSegment3& segment) {
    const KQVector3* corners[3] = {&a, &b, &c};
    KQVector3 found[2];
    int count = 0;
    // Finds the closest points of the line and each edge, which are real crossings only because
    // the line is expected to lie in the triangle's plane. The loop stops at the second one found.
    for (int e = 0; e < 3 && count < 2; ++e) {
        const KQVector3& start = *corners[e];
        const KQVector3 edge = *corners[(e + 1) % 3] - start;
        float s, t;
        // An edge parallel to the line does not cross it; the other two edges meet it.
        if (!ClosestPointsOnLines(KQLine3(start, edge), s, line, t, 1e-8f)) continue;
        // s is a fraction of the edge. The slack of 0.001 at both ends keeps a crossing at a
        // corner from being lost to rounding.
        if (s >= -0.001f && s <= 1.001f) found[count++] = start + edge * s;
    }
    if (count < 2) return false;
    segment = KQSegment3(found[0], found[1]);
    return true;
}

bool SphereTouchesTriangle(const KQVector3& a, const KQVector3& b, const KQVector3& c, const KQPlane& plane,
                           const KQVector3& center, float radius, KQVector3& closest, float& distance, bool& onEdge) {
    onEdge = false;
    const KQVector3 foot = KQProjectPointOnPlane(plane, center);
    // A foot inside the triangle is its nearest point, so the edges need no test. On this path
    // closest and distance are written even when the sphere is too far away; on the edge path they
    // are written only on success.
    if (PointInTriangle(foot, a, b, c, plane.GetNormal())) {
        closest = foot;
        distance = center.Distance(foot);
        return distance <= radius;
    }
    const KQSegment3 edges[3] = {KQSegment3(a, b), KQSegment3(b, c), KQSegment3(c, a)};
    float best = FLT_MAX;
    KQVector3 nearest = a;
    for (const KQSegment3& edge : edges) {
        KQVector3 q;
        // ClosestPoint returns a squared distance, so the edges are compared without roots and a
        // single root is taken after the loop.
        const float d2 = edge.ClosestPoint(center, q);
        if (d2 < best) {
            best = d2;
            nearest = q;
        }
    }
    const float d = KQFastMath::Sqrt(best);
    if (d > radius) return false;
    closest = nearest;
    distance = d;
    onEdge = true;
    return true;
}

void BarycentricWeights(const KQVector3& a, const KQVector3& b, const KQVector3& c, const KQVector3& p, float& u,
                        float& v, float& w) {
    // The cross product lengths are twice the areas, here and below, so the factor cancels in the
    // ratios.
    const float area = (b - a).Cross(c - a).Length();
    if (!(area > 0.0f)) {
        u = v = w = 0.0f;
        return;
    }
    // Lengths carry no sign, so an outside point shows only as a sum above 1. For a = (0, 0), b =
    // (1, 0), c = (0, 1) and p = (2, 0) the weights are 1, 2 and 0, which add up to 3.
    u = (c - b).Cross(p - b).Length() / area;
    v = (a - c).Cross(p - c).Length() / area;
    w = (b - a).Cross(p - a).Length() / area;
}

bool SphereIntersectsBox(const KQBoundbox& box, float radius, const KQVector3& center) {
    return KQSphereIntersectsBox(center, radius, box.GetMin(), box.GetMax());
}

bool IntersectSegmentPlane(const KQVector3& p0, const KQVector3& p1, float tolerance, const KQPlane& plane,
                           KQVector3& point, float& t) {
    const float d0 = plane.DistanceTo(p0), d1 = plane.DistanceTo(p1);
    if (KQFabs(d0) <= tolerance) {
        point = p0;
        t = 0.0f;
        return true;
    }
    // p1 need only come within the tolerance of the plane, not cross it. The strict comparisons
    // also keep d0 and d1 apart, so the division below cannot be by zero.
    if ((d0 > tolerance && d1 < tolerance) || (d0 < -tolerance && d1 > -tolerance)) {
        float s = d0 / (d0 - d1);
        // Needed when p1 stops just short of the plane: with tolerance 0.01, d0 = 1 and d1 =
        // 0.005, s is about 1.005 and is cut back to 1.
        if (s > 1.0f) s = 1.0f;
        point = p0 * (1.0f - s) + p1 * s;
        t = s;
        return true;
    }
    return false;
}

bool SweptSpheresCollide(float radiusA, const KQVector3& a0, const KQVector3& a1, float radiusB, const KQVector3& b0,
                         const KQVector3& b1, float& t0, float& t1) {
    const KQVector3 w = b0 - a0;
    const float r = radiusA + radiusB;
    const float c = w.Dot(w) - r * r;
    if (c <= 0.0f) {
        t0 = t1 = 0.0f;
        return true;
    }
    // Motion of B as seen from A, which leaves a moving point against a resting sphere of radius
    // r. With both radii 1, A resting at 0 and B going from x = 10 to 0, the quadratic is 100 t^2
    // - 200 t + 96, and contact lasts from 0.8 to 1.2. Spheres moving apart can also answer true,
    // with negative times.
    const KQVector3 v = (b1 - b0) - (a1 - a0);
    return OrderedRoots(v.Dot(v), 2.0f * v.Dot(w), c, t0, t1);
}

bool SweptSphereHitsSphere(float radiusA, const KQVector3& a, float radiusB, const KQVector3& b0, const KQVector3& b1,
                           float& t0, float& t1) {
    return SweptSpheresCollide(radiusA, a, a, radiusB, b0, b1, t0, t1);
}

bool SweptBoxesCollide(const KQVector3& extentsA, const KQVector3& a0, const KQVector3& a1, const KQVector3& extentsB,
                       const KQVector3& b0, const KQVector3& b1, float& tFirst, float& tLast) {
    bool overlap = true;
    for (int i = 0; i < 3 && overlap; ++i) overlap = KQFabs(b0[i] - a0[i]) <= extentsA[i] + extentsB[i];
    if (overlap) {
        tFirst = tLast = 0.0f;
        return true;
    }
    const KQVector3 v = (b1 - b0) - (a1 - a0);
    // The window is the whole step, and each axis narrows it to the time in which the boxes
    // overlap on that axis. With half extents 1, A at 0 and B going from 5 to 1, v is -4, the
    // entry is (1 - 4) / -4 = 0.75, and the exit at 1.75 is held to 1.
    float first = 0.0f, last = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float minA = a0[i] - extentsA[i], maxA = a0[i] + extentsA[i];
        const float minB = b0[i] - extentsB[i], maxB = b0[i] + extentsB[i];
        if (v[i] < 0.0f) {
            if (maxB < minA) return false;  // apart and moving further apart
            if (maxA < minB) first = KQMax((maxA - minB) / v[i], first);
            if (maxB > minA) last = KQMin((minA - maxB) / v[i], last);
        } else if (v[i] > 0.0f) {
            if (minB > maxA) return false;
            if (maxB < minA) first = KQMax((minA - maxB) / v[i], first);
            if (maxA > minB) last = KQMin((maxA - minB) / v[i], last);
        } else if (maxB < minA || minB > maxA) {
            return false;  // apart on this axis and not moving on it
        }
        // Either the axes never overlap at the same moment, or the first contact would come after
        // the end of the step.
        if (first > last) return false;
    }
    tFirst = first;
    tLast = last;
    return true;
}

bool IsDegenerateTriangle(const KQVector3& a, const KQVector3& b, const KQVector3& c) {
    // Compares with exactly zero, so a very thin triangle with any measurable area is not
    // degenerate.
    return (b - a).Cross(c - a).Length() == 0.0f;
}

bool SolveQuadratic(float a, float b, float c, float& r1, float& r2) {
    // Keeps the division by 2a away from tiny values. The callers here pass a squared length as a,
    // so very slow motion takes this path.
    if (IsZero(a)) {
        // No quadratic term: the line b x + c; with no slope either there is no root
        // (a sweep without relative motion makes no new contact).
        if (IsZero(b)) return false;
        r1 = r2 = -c / b;
        return true;
    }
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f) return false;
    const float root = KQFastMath::Sqrt(discriminant);
    // With a > 0 the larger root comes first: 1, -5, 6 has discriminant 1 and gives r1 = 3 and r2
    // = 2. Callers that need an order sort the roots themselves.
    r1 = (-b + root) / (2.0f * a);
    r2 = (-b - root) / (2.0f * a);
    return true;
}

}  // namespace KQGeometry3
