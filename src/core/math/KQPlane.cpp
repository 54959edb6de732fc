/*
 * Builds planes from points, sorts points to a side and carries the four floats through a matrix
 * or text. KQPlaneFromPoints and the stream reader normalise the normal, but the matrix products
 * do not, so after a scaling matrix ClassifyPoint's 0.01 band is no longer a true distance.
 */
#include "core/math/KQPlane.h"

#include "core/math/KQMatrix.h"

int KQPlane::ClassifyPoint(const KQVector3& p) const {
    const float distance = DistanceTo(p);
    if (distance > 0.01f) return kPlaneSide_Front;
    if (distance < -0.01f) return kPlaneSide_Back;
    return kPlaneSide_On;
}

KQPlane& KQPlane::Transform(const KQMatrix& m) {
    *this = *this * m;
    return *this;
}

bool KQPlaneFromPoints(KQPlane& plane, const KQVector3& p0, const KQVector3& p1, const KQVector3& p2) {
    // Points (0,0,0), (1,0,0), (0,1,0) give (0,1,0) x (1,0,0) = (0,0,-1).
    plane.mNormal = (p2 - p0).Cross(p1 - p0);
    // Checked before normalising, which would divide by almost zero; on this path the short cross
    // product stays in mNormal.
    if (IsZero(plane.mNormal.LengthSquared())) return false;
    plane.mNormal.Normalize();
    plane.mD = -plane.mNormal.Dot(p0);
    return true;
}

KQVector3 KQProjectPointOnPlane(const KQPlane& plane, const KQVector3& p) {
    return p - plane.GetNormal() * plane.DistanceTo(p);
}

KQPlane operator*(const KQPlane& plane, const KQMatrix& m) {
    const KQVector3& n = plane.GetNormal();
    const KQVector4 v = KQVector4(n.x, n.y, n.z, plane.GetD()) * m;
    return KQPlane(KQVector3(v.x, v.y, v.z), v.w);
}

KQPlane operator*(const KQMatrix& m, const KQPlane& plane) {
    const KQVector3& n = plane.GetNormal();
    const KQVector4 v = m * KQVector4(n.x, n.y, n.z, plane.GetD());
    return KQPlane(KQVector3(v.x, v.y, v.z), v.w);
}

std::ostream& operator<<(std::ostream& out, const KQPlane& plane) {
    return out << "<" << plane.GetNormal() << ", " << plane.GetD() << ">";
}

std::istream& operator>>(std::istream& in, KQPlane& plane) {
    KQVector3 normal = plane.GetNormal();
    float d = plane.GetD();
    in >> normal;
    KQTextReadFloat(in, d);
    KQTextSkipChar(in, '>');
    plane.SetNormal(normal.Normalize());
    plane.SetD(d);
    return in;
}
