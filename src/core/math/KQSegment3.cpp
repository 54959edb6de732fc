/*
 * Distances, overlap, merging and comparison of segments in space. Most methods turn points into
 * parameters along a line and decide on those numbers. Overlap measures in fractions of this
 * segment, 0 to 1, while Merge measures along a unit direction, so its tolerance is a length. Both
 * return original end points, and neither tests that the segments share a line, which the caller
 * has to know beforehand, for instance from IsCollinear.
 */
#include "core/math/KQSegment3.h"

namespace {

// The parameter of the point of the line o + t v nearest p (0 for a line without direction).
float LineParameter(const KQVector3& p, const KQVector3& o, const KQVector3& v) {
    const float vv = v.Dot(v);
    if (IsZero(vv)) return 0.0f;
    // Not clamped: for o = (0,0,0), v = (2,0,0) and p = (3,5,0) it is 6 / 4 = 1.5, past the end of
    // v.
    return (p - o).Dot(v) / vv;
}

bool HasNoLength(const KQVector3& direction) { return IsZero(direction.LengthSquared()); }

// For Merge: the ratio (x - start) / dir of the component where it is largest in
// magnitude (0 where dir has no component; ties keep x, then y).
float MergeParameter(const KQVector3& x, const KQVector3& start, const KQVector3& dir) {
    const KQVector3 r = x - start;
    float best = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // For a point on the line each non-zero component of dir gives the same ratio, its signed
        // distance from start when dir is a unit vector.
        const float ratio = dir[i] != 0.0f ? r[i] / dir[i] : 0.0f;
        if (KQFabs(ratio) > KQFabs(best)) best = ratio;
    }
    return best;
}

// Indices of the smallest and the largest of four values; a later value wins only
// when strictly smaller (larger).
void MinMaxIndex(const float t[4], int& smallest, int& largest) {
    smallest = 0;
    largest = 0;
    for (int i = 1; i < 4; ++i) {
        if (t[i] < t[smallest]) smallest = i;
        if (t[i] > t[largest]) largest = i;
    }
}

}  // namespace

// Returns the squared distance; Distance takes the root. For the segment (0,0,0) to (4,0,0) and p
// = (1,2,0), t = 4 and dd = 16, so closest is (1,0,0) and the result 4.
float KQSegment3::ClosestPoint(const KQVector3& p, KQVector3& closest) const {
    const KQVector3 d = mEnd - mStart;
    const KQVector3 v = p - mStart;
    const float t = v.Dot(d);
    if (t <= 0.0f) {
        // Also the answer of a segment without length.
        closest = mStart;
        return v.Dot(v);
    }
    const float dd = d.Dot(d);
    closest = dd <= t ? mEnd : mStart + d * (t / dd);
    return (p - closest).LengthSquared();
}

float KQSegment3::Distance(const KQVector3& p, KQVector3& closest) const {
    return KQFastMath::Sqrt(ClosestPoint(p, closest));
}

// Minimises |w + s u - t v| with s and t both held within 0 to 1. They stay fractions, sN / sD and
// tN / tD, so the range checks need no division until the end.
float KQSegment3::SegmentDistance(const KQSegment3& other) const {
    const KQVector3 u = mEnd - mStart;
    const KQVector3 v = other.mEnd - other.mStart;
    const KQVector3 w = mStart - other.mStart;
    const float a = u.Dot(u), b = u.Dot(v), c = v.Dot(v), d = u.Dot(w), e = v.Dot(w);

    // A segment without length is a point: the parameter divisions below would be 0 / 0.
    KQVector3 closest;
    if (IsZero(c)) return Distance(other.mStart, closest);
    if (IsZero(a)) return other.Distance(mStart, closest);

    // Equals a c times the squared sine of the angle between the segments, so it vanishes for
    // parallel ones and cannot be divided by.
    const float D = a * c - b * b;
    float sN, sD, tN, tD;
    if (D < 0.000001f) {
        // Nearly parallel: measure from this segment's start.
        sN = 0.0f;
        sD = 1.0f;
        tN = e;
        tD = c;
    } else {
        sN = b * e - c * d;
        tN = a * e - b * d;
        sD = tD = D;
        // Once s is pinned to an end, t must be solved again for that end: e / c at s = 0, (e + b)
        // / c at s = 1.
        if (sN < 0.0f) {
            sN = 0.0f;
            tN = e;
            tD = c;
        } else if (sN > sD) {
            sN = sD;
            tN = e + b;
            tD = c;
        }
    }
    // Pinning t likewise changes the best s: -d / a at t = 0, (b - d) / a at t = 1. For
    // (0,0,0)-(1,0,0) against (2,1,0)-(2,3,0), s is first cut to 1, t = -2/4 is then cut to 0, s
    // stays 1, and the distance is about 1.414.
    if (tN < 0.0f) {
        tN = 0.0f;
        if (-d < 0.0f) {
            sN = 0.0f;
        } else if (-d > a) {
            sN = sD;
        } else {
            sN = -d;
            sD = a;
        }
    } else if (tN > tD) {
        tN = tD;
        if (-d + b < 0.0f) {
            sN = 0.0f;
        } else if (-d + b > a) {
            sN = sD;
        } else {
            sN = -d + b;
            sD = a;
        }
    }
    const float sc = sN / sD, tc = tN / tD;
    return (w + u * sc - v * tc).Length();
}

bool KQSegment3::Overlap(const KQSegment3& other, KQSegment3& result) const {
    const KQVector3 d = mEnd - mStart;
    if (d.IsZero() || (other.mEnd - other.mStart).IsZero()) return false;
    const float t[4] = {0.0f, 1.0f, LineParameter(other.mStart, mStart, d), LineParameter(other.mEnd, mStart, d)};
    // Segments that only touch pass, and the result then has no length.
    if ((t[2] < 0.0f && t[3] < 0.0f) || (t[2] > 1.0f && t[3] > 1.0f)) return false;
    const KQVector3 points[4] = {mStart, mEnd, other.mStart, other.mEnd};
    int smallest, largest;
    MinMaxIndex(t, smallest, largest);
    int first = -1, second = -1;
    // The overlap lies between the two middle values. As t holds both 0 and 1, smallest and
    // largest differ and two indices remain. They are taken in index order: 0 to 4 against 2 to 6
    // on one axis gives the result 4 to 2, not 2 to 4.
    for (int i = 0; i < 4; ++i) {
        if (i == smallest || i == largest) continue;
        (first < 0 ? first : second) = i;
    }
    result.mStart = points[first];
    result.mEnd = points[second];
    return true;
}

bool KQSegment3::Merge(const KQSegment3& other, float tolerance) {
    KQVector3 direction = mEnd - mStart;
    if (HasNoLength(direction)) {
        // A point takes the other segment's line; two points merge when close enough.
        direction = other.mEnd - other.mStart;
        if (HasNoLength(direction)) {
            KQVector3 closest;
            // On success this segment is left as it was.
            return other.Distance(mStart, closest) <= tolerance;
        }
    }
    const KQVector3 dir = direction.Normalized();
    const float t[4] = {0.0f, MergeParameter(mEnd, mStart, dir), MergeParameter(other.mStart, mStart, dir),
                        MergeParameter(other.mEnd, mStart, dir)};
    if (t[2] < -tolerance && t[3] < -tolerance) return false;
    // Bridges gaps up to the tolerance: 0 to 4 and 4.3 to 6 merge into 0 to 6 with tolerance 0.5,
    // but not with 0.2.
    if (t[2] > t[1] + tolerance && t[3] > t[1] + tolerance) return false;
    // Copies, because mStart is overwritten before mEnd is picked.
    const KQVector3 points[4] = {mStart, mEnd, other.mStart, other.mEnd};
    int smallest, largest;
    MinMaxIndex(t, smallest, largest);
    mStart = points[smallest];
    mEnd = points[largest];
    return true;
}

bool KQSegment3::IsCollinear(const KQSegment3& other, float distanceTolerance, float angleTolerance) const {
    const KQVector3 origin(0.0f, 0.0f, 0.0f);
    const KQVector3 d = mEnd - mStart, e = other.mEnd - other.mStart;
    // Each line is represented by its point nearest the origin, which is the same for two segments
    // of one line wherever they lie on it.
    const KQVector3 a = mStart + d * LineParameter(origin, mStart, d);
    const KQVector3 b = other.mStart + e * LineParameter(origin, other.mStart, e);
    // The tolerance meets a squared distance: 0.01 allows points 0.1 apart. Crossing lines can
    // share this point, hence the parallel test after it.
    if (a.DistanceSquared(b) > distanceTolerance) return false;
    return IsParallel(other, angleTolerance);
}

bool KQSegment3::IsParallel(const KQSegment3& other, float tolerance) const {
    const KQVector3 d = mEnd - mStart, e = other.mEnd - other.mStart;
    if (HasNoLength(d) || HasNoLength(e)) return false;
    // Rounding can push the dot product just past 1, outside the domain of the arc cosine.
    const float angle = KQAcos(KQClamp(d.Normalized().Dot(e.Normalized()), -1.0f, 1.0f));
    // Opposite directions count as parallel: with tolerance 0.1 both 0.05 and 3.1 radians pass.
    return !(tolerance < angle && angle < 3.1415927f - tolerance);
}

// A segment equals its own reversal.
bool KQSegment3::operator==(const KQSegment3& other) const {
    return (mStart.IsEqual(other.mStart) && mEnd.IsEqual(other.mEnd)) ||
           (mStart.IsEqual(other.mEnd) && mEnd.IsEqual(other.mStart));
}

std::ostream& operator<<(std::ostream& out, const KQSegment3& segment) {
    return out << "[" << segment.mStart << ", " << segment.mEnd << "]";
}

std::istream& operator>>(std::istream& in, KQSegment3& segment) {
    in >> segment.mStart >> segment.mEnd;
    KQTextSkipChar(in, ']');
    return in;
}

// A NaN on either side compares as 0, like equal values.
int CompareFloats(float a, float b) {
    if (a > b) return 1;
    if (b > a) return -1;
    return 0;
}
