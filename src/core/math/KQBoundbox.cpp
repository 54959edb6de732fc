/*
 * Grows an axis-aligned box around points and answers containment, overlap and enclosing-shape
 * questions from its two corners. Most growth goes through AddPoint, which relies on the inverted
 * extremes left by Reset. The rotated boxes are rebuilt from all eight corners, and the oriented
 * test projects both boxes onto candidate axes instead of building new ones.
 */
#include "core/math/KQBoundbox.h"

#include <cfloat>

#include "core/debug/KQAssert.h"
#include "core/math/KQBoundingSphere.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQQuat.h"

KQBoundbox::KQBoundbox(const KQVector3& a, const KQVector3& b)
    : mMin(KQMin(a.x, b.x), KQMin(a.y, b.y), KQMin(a.z, b.z)), mMax(KQMax(a.x, b.x), KQMax(a.y, b.y), KQMax(a.z, b.z)) {}

KQBoundbox::KQBoundbox(const KQBoundingSphere& sphere) {
    const float r = sphere.GetRadius();
    // The two-corner constructor orders each axis, so min stays at or below max whatever the sign
    // of the radius.
    const KQVector3 extent(r, r, r);
    *this = KQBoundbox(sphere.GetCenter() - extent, sphere.GetCenter() + extent);
}

void KQBoundbox::Reset() {
    mMin.Set(FLT_MAX, FLT_MAX, FLT_MAX);
    // The lowest float is -FLT_MAX; FLT_MIN is the smallest positive normal value and would lose
    // negative points.
    mMax.Set(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void KQBoundbox::AddPoint(const KQVector3& point) {
    // The two tests per axis are separate, not an else-if, because the first point of an empty box
    // must set both corners.
    if (mMin.x > point.x) mMin.x = point.x;
    if (point.x > mMax.x) mMax.x = point.x;
    if (mMin.y > point.y) mMin.y = point.y;
    if (point.y > mMax.y) mMax.y = point.y;
    if (mMin.z > point.z) mMin.z = point.z;
    if (point.z > mMax.z) mMax.z = point.z;
}

void KQBoundbox::AddBox(const KQBoundbox& box) {
    // Two corners suffice: they already hold the other box's extremes on each axis.
    AddPoint(box.mMin);
    AddPoint(box.mMax);
}

void KQBoundbox::AddPointArray(int numberPoints, const KQVector3* pointArray) {
    // Checks nothing itself; both callers vet the count and the array first.
    for (int i = 0; i < numberPoints; ++i) AddPoint(pointArray[i]);
}

int KQBoundbox::AddPoints(int numberPoints, const KQVector3* pointArray) {
    if (!KQVERIFY(( numberPoints > 0 ) && ( pointArray != 0 ))) return 0;
    AddPointArray(numberPoints, pointArray);
    return numberPoints;
}

int KQBoundbox::SetFromPoints(int numberPoints, const KQVector3* pointArray) {
    const bool ok = KQVERIFY(( numberPoints > 0 ) && ( pointArray != 0 ));
    // Resets even when the arguments fail, so the caller is left with an empty box and not the
    // previous bounds.
    Reset();
    if (!ok) return 0;
    AddPointArray(numberPoints, pointArray);
    return numberPoints;
}

KQVector3 KQBoundbox::GetCorner(int index) const {
    switch (index) {
        case 0: return KQVector3(mMin.x, mMin.y, mMin.z);
        case 1: return KQVector3(mMin.x, mMax.y, mMin.z);
        case 2: return KQVector3(mMax.x, mMax.y, mMin.z);
        case 3: return KQVector3(mMax.x, mMin.y, mMin.z);
        case 4: return KQVector3(mMin.x, mMin.y, mMax.z);
        case 5: return KQVector3(mMin.x, mMax.y, mMax.z);
        case 6: return KQVector3(mMax.x, mMax.y, mMax.z);
        case 7: return KQVector3(mMax.x, mMin.y, mMax.z);
        default: break;
    }
    KQASSERT(false);
    // An index outside 0 to 7, negative ones included, falls through to here and gets the min
    // corner.
    return mMin;
}

void KQBoundbox::GetCorners(KQVector3 corners[8]) const {
    for (int i = 0; i < 8; ++i) corners[i] = GetCorner(i);
}

bool KQBoundbox::Contains(const KQVector3& p) const {
    // Each difference is positive only when the point lies outside that face, so one bound serves
    // all six. An empty box holds no ordinary point.
    return mMin.x - p.x <= kKQZeroTolerance && p.x - mMax.x <= kKQZeroTolerance && mMin.y - p.y <= kKQZeroTolerance &&
           p.y - mMax.y <= kKQZeroTolerance && mMin.z - p.z <= kKQZeroTolerance && p.z - mMax.z <= kKQZeroTolerance;
}

bool KQBoundbox::ContainsXY(const KQVector3& p) const {
    return mMin.x <= p.x && p.x <= mMax.x && mMin.y <= p.y && p.y <= mMax.y;
}

bool KQBoundbox::Intersects(const KQBoundbox& other, float tolerance) const {
    // A gap on one axis is enough to part the boxes. With max x 1, other min x 1.5 and tolerance
    // 0.5, 1 < 1 is false, so they still intersect.
    if (mMin.x > other.mMax.x + tolerance || mMax.x < other.mMin.x - tolerance) return false;
    if (mMin.y > other.mMax.y + tolerance || mMax.y < other.mMin.y - tolerance) return false;
    if (mMin.z > other.mMax.z + tolerance || mMax.z < other.mMin.z - tolerance) return false;
    return true;
}

bool KQBoundbox::IntersectsOriented(const KQQuat& rotation, const KQVector3& position, const KQBoundbox& other,
                                    const KQQuat& otherRotation, const KQVector3& otherPosition) const {
    // The box need not be centred on its origin, so its centre is rotated before the position is
    // added.
    const KQVector3 c1 = position + rotation.Rotate(GetCenter());
    const KQVector3 c2 = otherPosition + otherRotation.Rotate(other.GetCenter());
    const KQVector3 T = c2 - c1;

    const KQVector3 A[3] = {rotation.Rotate(KQVector3(1.0f, 0.0f, 0.0f)), rotation.Rotate(KQVector3(0.0f, 1.0f, 0.0f)),
                            rotation.Rotate(KQVector3(0.0f, 0.0f, 1.0f))};
    const KQVector3 B[3] = {otherRotation.Rotate(KQVector3(1.0f, 0.0f, 0.0f)),
                            otherRotation.Rotate(KQVector3(0.0f, 1.0f, 0.0f)),
                            otherRotation.Rotate(KQVector3(0.0f, 0.0f, 1.0f))};
    // Half extents in x, y, z order, to match the axes in A and B.
    const KQVector3 e1 = KQVector3(GetWidth(), GetDepth(), GetHeight()) * 0.5f;
    const KQVector3 e2 = KQVector3(other.GetWidth(), other.GetDepth(), other.GetHeight()) * 0.5f;

    // True when the projections of the two boxes on L do not overlap.
    auto separates = [&](const KQVector3& L) {
        // Half the length of the box's shadow on L. With half extents of 1 along a shared axis, r1
        // + r2 is 2: centres 3 apart are separated, centres 2 apart touch and are not.
        const float r1 = KQFabs(e1.x * A[0].Dot(L)) + KQFabs(e1.y * A[1].Dot(L)) + KQFabs(e1.z * A[2].Dot(L));
        const float r2 = KQFabs(e2.x * B[0].Dot(L)) + KQFabs(e2.y * B[1].Dot(L)) + KQFabs(e2.z * B[2].Dot(L));
        return KQFabs(T.Dot(L)) > r1 + r2;
    };

    // Two convex boxes are apart exactly when one of 15 axes separates them: 3 face normals of
    // each box and 9 edge cross products. The first hit ends the test.
    for (int i = 0; i < 3; ++i)
        if (separates(A[i])) return false;
    for (int i = 0; i < 3; ++i)
        if (separates(B[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            KQVector3 separatingAxis = A[i].Cross(B[j]);
            // Parallel edges give a cross product near zero, which has no direction to normalize.
            // A[i] was already tested, so repeating it cannot change the answer.
            if (IsZero(separatingAxis.LengthSquared())) {
                separatingAxis = A[i];  // parallel axes
            } else {
                separatingAxis.Normalize();
            }
            KQASSERT(separatingAxis.IsUnit());
            if (separates(separatingAxis)) return false;
        }
    return true;
}

void KQBoundbox::GetRotatedBox(const KQQuat& rotation, KQBoundbox& out) const {
    // out must not be this box, since the reset would wipe the corners before they are read. All
    // eight are needed because a rotation can make a different corner extreme on each axis.
    out.Reset();
    for (int i = 0; i < 8; ++i) out.AddPoint(rotation.Rotate(GetCorner(i)));
}

void KQBoundbox::GetRotatedBox(const KQMatrix33& m, KQBoundbox& out) const {
    out.Reset();
    for (int i = 0; i < 8; ++i) out.AddPoint(m * GetCorner(i));
}

void KQBoundbox::GetBoundingSphere(KQVector3& center, float& radius) const {
    center = mMin + (mMax - mMin) * 0.5f;
    // Half the diagonal, so the sphere passes through the corners: extents 2, 4, 4 have a diagonal
    // of 6 and a radius of 3.
    radius = center.Distance(mMin);
}

void KQBoundbox::GetCapsule(KQVector3& pt0, KQVector3& pt1, float& radius) const {
    const KQVector3 D = mMax - mMin;
    const KQVector3 C = mMin + D * 0.5f;
    pt0 = C;
    pt1 = C;
    // Ties go to x, then y. For corners (0,0,0) and (10,4,2) the radius is 2 and the segment runs
    // from (2,2,1) to (8,2,1), so the round ends just reach x 0 and x 10.
    if (D.x >= D.y && D.x >= D.z) {
        const float r = KQMax(D.y, D.z) * 0.5f;
        radius = r;
        pt0.x = mMin.x + r;
        pt1.x = mMax.x - r;
        KQASSERT(pt0.x <= pt1.x);
        // With equal extents the ends should meet, but rounding can make them cross; both then
        // take the midpoint.
        if (pt0.x > pt1.x) pt0.x = pt1.x = (mMin.x + mMax.x) * 0.5f;
    } else if (D.y >= D.x && D.y >= D.z) {
        const float r = KQMax(D.x, D.z) * 0.5f;
        radius = r;
        pt0.y = mMin.y + r;
        pt1.y = mMax.y - r;
        KQASSERT(pt0.y <= pt1.y);
        if (pt0.y > pt1.y) pt0.y = pt1.y = (mMin.y + mMax.y) * 0.5f;
    } else if (D.z >= D.x && D.z >= D.y) {
        const float r = KQMax(D.x, D.y) * 0.5f;
        radius = r;
        pt0.z = mMin.z + r;
        pt1.z = mMax.z - r;
        KQASSERT(pt0.z <= pt1.z);
        if (pt0.z > pt1.z) pt0.z = pt1.z = (mMin.z + mMax.z) * 0.5f;
    } else {
        // Only non-numbers fail every comparison.
        KQASSERT(false);
        radius = 0.0f;
    }
}

void KQBoundbox::Expand(const KQVector3& v) {
    // Both sides move, so each extent changes by twice v: v.x of 1 takes a width of 4 to 6.
    // Negative components shrink the box.
    mMin -= v;
    mMax += v;
}

void KQBoundbox::CenterOnOrigin() {
    // Taken as a copy before either corner moves, so both shift by the same amount.
    const KQVector3 center = GetCenter();
    mMin -= center;
    mMax -= center;
}

void KQBoundbox::Scale(const KQVector3& s) {
    // Scales about the origin, not the box's centre: x from 2 to 4 scaled by 2 becomes 4 to 8.
    mMin.Set(mMin.x * s.x, mMin.y * s.y, mMin.z * s.z);
    mMax.Set(mMax.x * s.x, mMax.y * s.y, mMax.z * s.z);
}

void KQBoundbox::Scale(float s) {
    mMin *= s;
    mMax *= s;
}

std::ostream& operator<<(std::ostream& out, const KQBoundbox& box) {
    return out << "Min: " << box.GetMin() << "  " << "Max: " << box.GetMax() << std::endl;
}

// The corners are stored as read, without being put in order.
std::istream& operator>>(std::istream& in, KQBoundbox& box) { return in >> box.mMin >> box.mMax; }
