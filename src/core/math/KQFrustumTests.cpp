/*
 * Places boxes, triangles, frusta, rays and segments relative to planes whose normals point
 * outward, so a positive plane distance means outside. Planes extracted from a matrix can be
 * turned into corner points by intersecting them three at a time; the triangle and frustum tests
 * take both forms, so the corners and planes passed together must describe the same frustum. The
 * triangle test builds on the segment clipper and the ray-triangle test further down. Nothing is
 * kept between calls: results leave through return values and reference arguments.
 */
#include "core/math/KQFrustumTests.h"

namespace {

// The bounds of the clipper's open interval: far enough for any world, short of the
// largest float so that products with them stay finite.
constexpr float kClipFar = 9.9999e34f;

// The raw rows have lengths that depend on the projection. Unit normals make plane distances true
// lengths, which the sphere tests need because they compare them directly with a radius.
KQPlane PlaneFromRow(float a, float b, float c, float d) { return KQPlane(KQVector3(a, b, c), d).Normalized(); }

}  // namespace

// In clip space a point is inside when -w <= x <= w, -w <= y <= w and 0 <= z <= w. Each inequality
// is rewritten as a sum of rows that is at most 0 inside: x >= -w becomes -(x + w) <= 0, which
// gives the left plane an outward normal.
void KQExtractFrustumPlanes(const KQMatrix& t, KQPlane planes[kFrustum_PlaneCount]) {
    const float* r0 = &t.m[0];
    const float* r1 = &t.m[4];
    const float* r2 = &t.m[8];
    const float* r3 = &t.m[12];
    planes[kFrustum_Left] = PlaneFromRow(-(r0[0] + r3[0]), -(r0[1] + r3[1]), -(r0[2] + r3[2]), -(r0[3] + r3[3]));
    planes[kFrustum_Right] = PlaneFromRow(r0[0] - r3[0], r0[1] - r3[1], r0[2] - r3[2], r0[3] - r3[3]);
    planes[kFrustum_Top] = PlaneFromRow(r1[0] - r3[0], r1[1] - r3[1], r1[2] - r3[2], r1[3] - r3[3]);
    planes[kFrustum_Bottom] = PlaneFromRow(-(r1[0] + r3[0]), -(r1[1] + r3[1]), -(r1[2] + r3[2]), -(r1[3] + r3[3]));
    // Depth starts at 0 and not at -w, so the z row alone bounds the near side and r3 is not added
    // as it is for left and bottom.
    planes[kFrustum_Near] = PlaneFromRow(-r2[0], -r2[1], -r2[2], -r2[3]);
    planes[kFrustum_Far] = PlaneFromRow(r2[0] - r3[0], r2[1] - r3[1], r2[2] - r3[2], r2[3] - r3[3]);
}

// Two corners decide for all eight: the one farthest along the normal and the one farthest against
// it. With normal (1, 0, 0) and d = -5, a box with x from 2 to 4 has its far corner at distance -1
// and is inside; x from 4 to 7 gives -1 and 2 and crosses.
int KQPlaneClassifyBox(const KQPlane& plane, const KQVector3& boxMin, const KQVector3& boxMax) {
    const KQVector3& n = plane.GetNormal();
    KQVector3 nearCorner, farCorner;
    for (int i = 0; i < 3; ++i) {
        const bool positive = n[i] > 0.0f;
        farCorner[i] = positive ? boxMax[i] : boxMin[i];
        nearCorner[i] = positive ? boxMin[i] : boxMax[i];
    }
    if (plane.DistanceTo(nearCorner) > 0.0f) return kClassify_Outside;
    if (plane.DistanceTo(farCorner) <= 0.0f) return kClassify_Inside;
    return kClassify_Intersecting;
}

// A cleared bit also holds for any box contained in this one, so a caller walking nested boxes can
// hand the mask down and skip those planes. On an outside result the mask may already have lost
// bits for the planes tested earlier. A mask of 0 tests nothing and answers inside.
int KQFrustumClassifyBox(const KQPlane planes[kFrustum_PlaneCount], const KQVector3& boxMin, const KQVector3& boxMax,
                         std::uint32_t* mask) {
    bool crossing = false;
    for (int i = 0; i < kFrustum_PlaneCount; ++i) {
        const std::uint32_t bit = 1u << i;
        if (mask && !(*mask & bit)) continue;
        const int side = KQPlaneClassifyBox(planes[i], boxMin, boxMax);
        if (side == kClassify_Outside) return kClassify_Outside;
        if (side == kClassify_Intersecting) {
            crossing = true;
        } else if (mask) {
            *mask &= ~bit;
        }
    }
    return crossing ? kClassify_Intersecting : kClassify_Inside;
}

int KQFrustumClassifyTriangle(const KQVector3 corners[kFrustumCornerCount], const KQPlane planes[kFrustum_PlaneCount],
                              const KQVector3& a, const KQVector3& b, const KQVector3& c) {
    const KQVector3* vertices[3] = {&a, &b, &c};
    // One bit for each plane the vertex is in front of; 0 means the vertex is within the whole
    // frustum.
    std::uint32_t outside[3] = {0, 0, 0};
    for (int v = 0; v < 3; ++v) {
        for (int i = 0; i < kFrustum_PlaneCount; ++i)
            if (planes[i].IsInFront(*vertices[v])) outside[v] |= 1u << i;
        if (outside[v] == 0) return kClassify_Inside;
    }
    // A bit common to all three vertices means the whole triangle is beyond that one plane.
    // Vertices beyond different planes prove nothing, since the triangle may still span the
    // frustum.
    if (outside[0] & outside[1] & outside[2]) return kClassify_Outside;

    float tIn, tOut;
    // The segment test answers false for an edge wholly inside, but such an edge cannot get here:
    // its vertices would have returned above.
    for (int e = 0; e < 3; ++e)
        if (KQSegmentIntersectsPlanes(planes, kFrustum_PlaneCount, *vertices[e], *vertices[(e + 1) % 3], tIn, tOut))
            return kClassify_Intersecting;

    // The four side edges, then the near and far edges, as pairs of corner numbers. They catch a
    // large triangle that the frustum pierces without any triangle edge entering it. The test is
    // two-sided because the edges run in arbitrary directions relative to the triangle's front.
    static constexpr int kEdges[12][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {1, 0}, {5, 4},
                                          {6, 7}, {2, 3}, {4, 7}, {5, 6}, {1, 2}, {0, 3}};
    float u, v, t;
    for (const auto& edge : kEdges)
        if (KQSegmentIntersectsTriangle(corners[edge[0]], corners[edge[1]], a, b, c, u, v, t, true))
            return kClassify_Intersecting;
    return kClassify_Outside;
}

namespace {

// For FrustumClassifyFrustum: whether all the corners lie in front of one of the planes
// (disjoint), and whether none lies in front of any (all inside).
void CountCornersInFront(const KQVector3 corners[kFrustumCornerCount], const KQPlane planes[kFrustum_PlaneCount],
                         bool& separated, bool& allInside) {
    separated = false;
    allInside = true;
    for (int i = 0; i < kFrustum_PlaneCount; ++i) {
        int inFront = 0;
        for (int k = 0; k < kFrustumCornerCount; ++k)
            if (planes[i].IsInFront(corners[k])) ++inFront;
        if (inFront == kFrustumCornerCount) separated = true;
        if (inFront != 0) allInside = false;
    }
}

}  // namespace

// Each frustum's corners are tested against the other's planes. Crossing is the answer left over
// when no face plane of either has all the other's corners in front and neither contains the
// other.
int KQFrustumClassifyFrustum(const KQVector3 cornersA[kFrustumCornerCount], const KQPlane planesA[kFrustum_PlaneCount],
                             const KQVector3 cornersB[kFrustumCornerCount], const KQPlane planesB[kFrustum_PlaneCount]) {
    bool separated, allInside;
    CountCornersInFront(cornersA, planesB, separated, allInside);
    if (separated) return kClassify_Outside;
    if (allInside) return kClassify_Intersecting;  // A lies inside B
    CountCornersInFront(cornersB, planesA, separated, allInside);
    if (separated) return kClassify_Outside;
    if (allInside) return kClassify_Inside;  // B lies inside A
    return kClassify_Intersecting;
}

bool KQFrustumCornersFromPlanes(const KQPlane planes[kFrustum_PlaneCount], KQVector3 corners[kFrustumCornerCount]) {
    static constexpr int kSides[4][2] = {{kFrustum_Top, kFrustum_Right},
                                         {kFrustum_Top, kFrustum_Left},
                                         {kFrustum_Bottom, kFrustum_Left},
                                         {kFrustum_Bottom, kFrustum_Right}};
    bool all = true;
    for (int k = 0; k < kFrustumCornerCount; ++k) {
        const KQPlane& cap = planes[k < 4 ? kFrustum_Near : kFrustum_Far];
        const auto& side = kSides[k % 4];
        // The call stands before && so that it runs even after a failure. Corner 5, for example,
        // takes the far cap and side pair 1, top and left. A corner that fails keeps its previous
        // value.
        all = KQIntersectThreePlanes(cap, planes[side[0]], planes[side[1]], corners[k]) && all;
    }
    return all;
}

// Cramer's rule with cross products. For the planes x = 2, y = 3 and z = 4 the denominator is 1,
// the three dot products are 2, 3 and 4, and the sum is (2, 3, 4).
bool KQIntersectThreePlanes(const KQPlane& a, const KQPlane& b, const KQPlane& c, KQVector3& point) {
    const KQVector3& na = a.GetNormal();
    const KQVector3& nb = b.GetNormal();
    const KQVector3& nc = c.GetNormal();
    const KQVector3 bc = nb.Cross(nc);
    const float denominator = na.Dot(bc);
    if (KQFabs(denominator) <= kFrustumEpsilon) return false;
    // Each plane's point nearest the origin, dotted with its normal: -d |n|^2.
    const KQVector3 pa = KQProjectPointOnPlane(a, KQVector3(0.0f, 0.0f, 0.0f));
    const KQVector3 pb = KQProjectPointOnPlane(b, KQVector3(0.0f, 0.0f, 0.0f));
    const KQVector3 pc = KQProjectPointOnPlane(c, KQVector3(0.0f, 0.0f, 0.0f));
    point = (bc * pa.Dot(na) + nc.Cross(na) * pb.Dot(nb) + na.Cross(nb) * pc.Dot(nc)) / denominator;
    return true;
}

namespace {

// The parameter where start + t direction meets the plane; false when parallel.
bool PlaneParameter(const KQPlane& plane, const KQVector3& start, const KQVector3& direction, float& t) {
    const float denominator = plane.GetNormal().Dot(direction);
    if (denominator == 0.0f) return false;
    t = (0.0f - plane.GetD() - plane.GetNormal().Dot(start)) / denominator;
    return true;
}

}  // namespace

bool KQRayIntersectsPlane(const KQPlane& plane, const KQVector3& origin, const KQVector3& direction) {
    KQVector3 point;
    return KQRayPlaneIntersection(plane, origin, direction, point);
}

bool KQRayPlaneIntersection(const KQPlane& plane, const KQVector3& origin, const KQVector3& direction,
                            KQVector3& point) {
    float t;
    // Written as a negated comparison so that a NaN parameter counts as a miss too.
    if (!PlaneParameter(plane, origin, direction, t) || !(t >= 0.0f)) return false;
    point = origin + direction * t;
    return true;
}

bool KQSegmentIntersectsPlane(const KQPlane& plane, const KQVector3& start, const KQVector3& end) {
    KQVector3 point;
    return KQSegmentPlaneIntersection(plane, start, end, point);
}

bool KQSegmentPlaneIntersection(const KQPlane& plane, const KQVector3& start, const KQVector3& end, KQVector3& point) {
    const KQVector3 direction = end - start;
    float t;
    // The direction is the full segment, so t is the fraction of the way to the end. A segment of
    // zero length has a zero denominator and misses, even when it lies on the plane.
    if (!PlaneParameter(plane, start, direction, t) || !(t >= 0.0f && t <= 1.0f)) return false;
    point = start + direction * t;
    return true;
}

// Narrows the interval tIn to tOut plane by plane. For the slab 0 <= x <= 10, a start at x = -5
// and direction 20 along x, the plane at 0 gives tIn = 0.25 and the plane at 10 gives tOut = 0.75.
// Both outputs are overwritten even when the result is false.
bool KQClipSegmentToPlanes(const KQPlane* planes, int count, const KQVector3& start, const KQVector3& direction,
                           float& tIn, float& tOut) {
    tIn = -kClipFar;
    tOut = kClipFar;
    for (int i = 0; i < count; ++i) {
        const KQVector3& n = planes[i].GetNormal();
        const float denominator = n.Dot(direction);
        const float distance = n.Dot(start);
        if (denominator == 0.0f) {
            // Parallel: the whole line is outside this plane or none of it is.
            if (distance > -planes[i].GetD()) return false;
            continue;
        }
        const float t = (0.0f - planes[i].GetD() - distance) / denominator;
        // Moving against an outward normal means entering, so the latest entry counts; moving
        // along it means leaving, so the earliest exit counts.
        if (denominator < 0.0f) {
            if (t > tIn) tIn = t;
        } else if (t < tOut) {
            tOut = t;
        }
        if (tIn > tOut) return false;
    }
    return tIn >= 0.0f || tOut >= 0.0f;
}

bool KQSegmentIntersectsPlanes(const KQPlane* planes, int count, const KQVector3& start, const KQVector3& end,
                               float& tIn, float& tOut) {
    if (!KQClipSegmentToPlanes(planes, count, start, end - start, tIn, tOut)) return false;
    // From x = 4 to x = 6 in the slab 0 to 10, tIn is -2 and tOut is 3: neither boundary is met
    // within the segment.
    return (tIn >= 0.0f && tIn <= 1.0f) || (tOut >= 0.0f && tOut <= 1.0f);
}

bool KQRayIntersectsTriangle(const KQVector3& origin, const KQVector3& direction, const KQVector3& a,
                             const KQVector3& b, const KQVector3& c, float& u, float& v, float& t, bool twoSided) {
    const KQVector3 edge1 = b - a;
    const KQVector3 edge2 = c - a;
    const KQVector3 pvec = direction.Cross(edge2);
    const float det = edge1.Dot(pvec);
    const KQVector3 tvec = origin - a;
    // Each weight is tested as soon as it is known, so that most misses stop early.
    float uu, vv, tt;
    // A positive determinant means the ray runs against the front normal. The weights and t stay
    // multiplied by det until a hit is certain, which saves the division on a miss.
    if (det > kFrustumEpsilon) {
        uu = tvec.Dot(pvec);
        if (uu < 0.0f || uu > det) return false;
        const KQVector3 qvec = tvec.Cross(edge1);
        vv = direction.Dot(qvec);
        if (vv < 0.0f || uu + vv > det) return false;
        tt = edge2.Dot(qvec);
        if (!(tt >= 0.0f)) return false;  // t = tt / det must not be negative
    } else if (det < -kFrustumEpsilon && twoSided) {
        // With a negative determinant the scaled values change sign, so each comparison is
        // mirrored; dividing by det restores the usual signs.
        uu = tvec.Dot(pvec);
        if (uu > 0.0f || uu < det) return false;
        const KQVector3 qvec = tvec.Cross(edge1);
        vv = direction.Dot(qvec);
        if (vv > 0.0f || uu + vv < det) return false;
        tt = edge2.Dot(qvec);
        if (!(tt <= 0.0f)) return false;
    } else {
        return false;
    }
    const float inverse = 1.0f / det;
    t = tt * inverse;
    u = uu * inverse;
    v = vv * inverse;
    return true;
}

bool KQSegmentIntersectsTriangle(const KQVector3& start, const KQVector3& end, const KQVector3& a, const KQVector3& b,
                                 const KQVector3& c, float& u, float& v, float& t, bool twoSided) {
    // Local results keep the caller's u, v and t untouched when the ray hits beyond the segment's
    // end.
    float uu, vv, tt;
    if (!KQRayIntersectsTriangle(start, end - start, a, b, c, uu, vv, tt, twoSided) || tt > 1.0f) return false;
    u = uu;
    v = vv;
    t = tt;
    return true;
}
