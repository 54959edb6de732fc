/*
 * Builds rotations from axes, Euler angles, matrices and pairs of directions, converts them back,
 * and blends them. The three FromMatrix overloads differ only in row stride and share
 * QuatFromRows; FastSlerp is Nlerp with a bent parameter; the member Exp and Log defer to the free
 * functions. Products are not renormalised, so a long chain of operator*= needs a Normalize from
 * the caller before the conversions that assume unit length.
 */
#include "core/math/KQQuat.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQMatrix43.h"

KQQuat& KQQuat::FromAxisAngle(const KQVector3& axis, float angle) {
    const float len = axis.Length();
    if (IsZero(len)) {
        x = y = z = 0.0f;
        w = 1.0f;
        return *this;
    }
    const float h = angle * 0.5f;
    // Dividing by the length here normalises the axis in the same step: axis (0, 0, 2) with angle
    // pi gives k = 1/2 and the quaternion (0, 0, 1, 0).
    const float k = std::sin(h) / len;
    x = axis.x * k;
    y = axis.y * k;
    z = axis.z * k;
    w = std::cos(h);
    return *this;
}

// The written-out product Z(ex) x Y(ey) x X(ez) of three half-angle quaternions, so the turn about
// x acts first and the one about z last. With ey and ez zero only z = sin(ex/2) and w = cos(ex/2)
// remain.
KQQuat& KQQuat::FromEuler(float ex, float ey, float ez) {
    const float c1 = std::cos(ex * 0.5f), s1 = std::sin(ex * 0.5f);
    const float c2 = std::cos(ey * 0.5f), s2 = std::sin(ey * 0.5f);
    const float c3 = std::cos(ez * 0.5f), s3 = std::sin(ez * 0.5f);
    x = s3 * c2 * c1 - c3 * s2 * s1;
    y = c3 * s2 * c1 + s3 * c2 * s1;
    z = c3 * c2 * s1 - s3 * s2 * c1;
    w = c3 * c2 * c1 + s3 * s2 * s1;
    return *this;
}

namespace {
// The rotation part of a matrix with the given row stride into q (row-vector convention).
void QuatFromRows(KQQuat& q, const float* m, int stride) {
    auto at = [m, stride](int r, int c) { return m[r * stride + c]; };
    const float t = at(0, 0) + at(1, 1) + at(2, 2);
    // The trace of a rotation is 4w^2 - 1, so a positive t means |w| > 1/2 and the later division
    // by 4w stays accurate. The identity has t = 3, s = 2 and w = 1.
    if (t > 0.0f) {
        float s = KQFastMath::Sqrt(t + 1.0f);
        q.w = 0.5f * s;
        s = 0.5f / s;
        q.x = (at(1, 2) - at(2, 1)) * s;
        q.y = (at(2, 0) - at(0, 2)) * s;
        q.z = (at(0, 1) - at(1, 0)) * s;
        return;
    }
    // Here w may be near zero, so the largest of x, y and z is solved first; it is at least 1/2 in
    // magnitude and safe to divide by. A half turn about z has the diagonal (-1, -1, 1): i = 2,
    // the root is 2, z = 1 and w = 0.
    int i = (at(0, 0) < at(1, 1)) ? 1 : 0;
    if (at(2, 2) > at(i, i)) i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    float s = KQFastMath::Sqrt(at(i, i) - (at(k, k) + at(j, j)) + 1.0f);
    q[i] = 0.5f * s;
    s = 0.5f / s;
    q.w = (at(j, k) - at(k, j)) * s;
    q[j] = (at(i, j) + at(j, i)) * s;
    q[k] = (at(i, k) + at(k, i)) * s;
}
}  // namespace

KQQuat& KQQuat::FromMatrix(const KQMatrix& m) {
    QuatFromRows(*this, m.m, 4);
    return *this;
}

KQQuat& KQQuat::FromMatrix(const KQMatrix43& m) {
    QuatFromRows(*this, m.m, 3);
    return *this;
}

KQQuat& KQQuat::FromMatrix(const KQMatrix33& m) {
    QuatFromRows(*this, m.m, 3);
    return *this;
}

KQQuat& KQQuat::FromTwoVectors(const KQVector3& from, const KQVector3& to) {
    const KQVector3 a = from.Normalized();
    const KQVector3 b = to.Normalized();
    KQVector3 axis = a.Cross(b);
    float ls = axis.Dot(axis);
    float d = a.Dot(b);
    // Must come before the division by ls, which is almost zero for parallel vectors.
    if (1.0f <= d + 0.000001f) {  // same direction
        x = y = z = 0.0f;
        w = 1.0f;
        return *this;
    }
    if (-1.0f >= d - 0.000001f) {  // opposite: any axis perpendicular to a
        d = -1.0f;
        const float l = a.y * a.y + a.z * a.z;
        if (l > 0.000001f) {
            // Perpendicular to a, since a.y a.z - a.z a.y = 0, and of squared length l. When a
            // lies almost along x this vector vanishes too, and the z axis serves instead.
            axis.Set(0.0f, a.z, -a.y);
            ls = l;
        } else {
            axis.Set(0.0f, 0.0f, 1.0f);
            ls = 1.0f;
        }
    }
    // Half-angle identities: the squared sine is 0.5 - h and the squared cosine 0.5 + h. Dividing
    // by ls inside the root also normalises the axis. Perpendicular inputs give d = 0 and ls = 1,
    // so k and w are both about 0.7071, a quarter turn.
    const float h = KQMin(d * 0.5f, 0.5f);
    const float k = KQFastMath::Sqrt((0.5f - h) / ls);
    x = axis.x * k;
    y = axis.y * k;
    z = axis.z * k;
    w = KQFastMath::Sqrt(0.5f + h);
    return *this;
}

KQQuat& KQQuat::operator*=(const KQQuat& q) {
    *this = *this * q;
    return *this;
}

KQQuat& KQQuat::Normalize() {
    const float k = KQFastMath::InvSqrt(x * x + y * y + z * z + w * w);
    x *= k;
    y *= k;
    z *= k;
    w *= k;
    return *this;
}

bool KQQuat::IsUnit() const {
    const float check = KQFabs(1.0f - KQFastMath::Sqrt(x * x + y * y + z * z + w * w));
    KQASSERT(check <= 0.002f);
    return check <= 0.002f;
}

void KQQuat::GetEuler(KQVector3& euler) const {
    const KQMatrix33 m(*this);
    // Element (0, 2) of the row-vector matrix is -sin(ey). Taking the non-negative root as the
    // cosine keeps ey within [-pi/2, pi/2].
    const float sy = -m(0, 2);
    const float cy = KQFastMath::Sqrt(1.0f - sy * sy);
    if (IsZero(cy)) {
        // Gimbal lock: the first and last turns share an axis; all of it goes to the last.
        euler.Set(0.0f, std::atan2(sy, cy), std::atan2(-m(2, 1), m(1, 1)));
        return;
    }
    // Each pair of elements carries the common factor cos(ey): row 0 starts with cos(ex) cos(ey),
    // sin(ex) cos(ey).
    euler.Set(std::atan2(m(0, 1) / cy, m(0, 0) / cy), std::atan2(sy, cy), std::atan2(m(1, 2) / cy, m(2, 2) / cy));
}

void KQQuat::GetAxisAngle(KQVector3& axis, float& angle) const {
    // A unit quaternion that has drifted a little past |w| = 1 would give a non-number.
    angle = 2.0f * KQAcos(KQClamp(w, -1.0f, 1.0f));
    axis.Set(x, y, z);
    if (!axis.IsZero()) axis.Normalize();
}

void KQQuat::GetMatrix(KQMatrix& out) const {
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, xz = x * z, yz = y * z;
    const float wx = w * x, wy = w * y, wz = w * z;
    out = KQMatrix(1.0f - 2.0f * (yy + zz), 2.0f * (xy - wz), 2.0f * (xz + wy), 0.0f,
                   2.0f * (xy + wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz - wx), 0.0f,
                   2.0f * (xz - wy), 2.0f * (yz + wx), 1.0f - 2.0f * (xx + yy), 0.0f,
                   0.0f, 0.0f, 0.0f, 1.0f);
}

void KQQuat::Nlerp(KQQuat& out, const KQQuat& a, const KQQuat& b, float t) {
    // Built in a local and stored last, so out may be the same object as a or b.
    KQQuat r;
    if (a.Dot(b) < 0.0f) {
        // Take the shorter way round by starting from -a.
        r = KQQuat((b.x + a.x) * t - a.x, (b.y + a.y) * t - a.y, (b.z + a.z) * t - a.z, (b.w + a.w) * t - a.w);
    } else {
        r = KQQuat((b.x - a.x) * t + a.x, (b.y - a.y) * t + a.y, (b.z - a.z) * t + a.z, (b.w - a.w) * t + a.w);
    }
    out = r.Normalize();
}

// The result multiplies t. It is 1 at t = 0.5 and t = 1 for any k, so the ends and the middle of
// the blend stay put and only the stretches between them shift.
float KQQuat::SlerpCorrection(float t, float cosine) {
    const float K1 = 0.506926894f;
    const float K2 = 0.787808776f;
    // Wider arcs get a stronger correction: cosine 0 gives k = 0.507, cosine 1 only about 0.023.
    const float f = 1.0f - K2 * cosine;
    const float k = K1 * f * f;
    return 2.0f * k * t * t - 3.0f * k * t + (1.0f + k);
}

void KQQuat::FastSlerp(KQQuat& out, const KQQuat& a, const KQQuat& b, float t) {
    // Nlerp goes the short way round, from -a when the cosine is negative; the correction
    // must see the cosine of that shorter arc, or the two signs of one rotation would
    // interpolate at different speeds.
    const float d = KQFabs(a.Dot(b));
    Nlerp(out, a, b, t * SlerpCorrection(t, d));
}

float KQQuat::AngleBetween(const KQQuat& a, const KQQuat& b) {
    // The cosine of half the turn: the identity against a quarter turn gives 0.7071, hence pi/4.
    float d = a.Dot(b);
    if (d < 0.0f) d = -d;
    if (1.0f + d > 0.000001f) return (1.0f - d > 0.000001f) ? KQAcosClamped(d) : 0.0f;
    KQASSERT(false);  // only a non-number cosine gets here
    return -kKQPi;
}

// The :: is needed, because inside the class the plain name finds this member, which takes no
// argument.
KQQuat& KQQuat::Exp() {
    *this = ::Exp(KQVector3(x, y, z));
    return *this;
}

KQQuat& KQQuat::Log() {
    *this = ::Log(*this);
    return *this;
}

KQQuat operator*(const KQQuat& a, const KQQuat& b) {
    // Swapping a and b flips the sign of the cross product terms only, which is why the order
    // matters.
    return KQQuat(a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y), a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
                  a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x), a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z));
}

KQQuat Exp(const KQVector3& v) {
    const float f = v.Length();
    // sin(f) / f tends to 1, so the tiny-angle case avoids 0 / 0. The vector is the axis times
    // half the angle: (0, 0, pi/4) gives a quarter turn about z.
    const float g = IsZero(f) ? 1.0f : std::sin(f) / f;
    return KQQuat(v.x * g, v.y * g, v.z * g, std::cos(f));
}

KQQuat Log(const KQQuat& q) {
    const float f = KQVector3(q.x, q.y, q.z).Length();
    // atan2 needs no unit length, as scaling q by a positive factor leaves both the angle and the
    // direction as they were. Without a vector part the result is zero.
    const float g = (f > 0.0f) ? std::atan2(f, q.w) / f : f;
    return KQQuat(q.x * g, q.y * g, q.z * g, 0.0f);
}

std::ostream& operator<<(std::ostream& out, const KQQuat& q) {
    return out << "<" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ">";
}

std::istream& operator>>(std::istream& in, KQQuat& q) {
    KQTextReadFloat(in, q.x);
    KQTextReadFloat(in, q.y);
    KQTextReadFloat(in, q.z);
    KQTextReadFloat(in, q.w);
    KQTextSkipChar(in, '>');
    q.Normalize();
    return in;
}
