/*
 * Builds, combines and inverts affine transforms for row vectors, stored as a 3x3 part in m[0] to
 * m[8] and a translation in m[9] to m[11]. The rotation and scale setters fill the first nine
 * floats through KQMatrixRows and then clear the translation, so they replace the whole matrix,
 * whereas Translate and the compound operators change what is there. The general inverse goes from
 * determinant to adjugate to a final scaling; the two rigid inverses work in place without a
 * determinant. Free functions apply the members to copies.
 */
#include "core/math/KQMatrix43.h"

#include <cmath>

#include "core/math/KQMatrix.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQMatrixRows.h"
#include "core/math/KQQuat.h"
#include "core/streams/KQStreamIO.h"

KQMatrix43::KQMatrix43(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                       float m22, float tx, float ty, float tz)
    : m{m00, m01, m02, m10, m11, m12, m20, m21, m22, tx, ty, tz} {}

KQMatrix43::KQMatrix43(const KQMatrix& other) {
    // All four rows are taken, so the translation comes along, but column 3 is lost: a projective
    // matrix does not survive the conversion.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) m[r * 3 + c] = other.m[r * 4 + c];
}

KQMatrix43::KQMatrix43(const KQMatrix33& other) {
    for (int i = 0; i < 9; ++i) m[i] = other.m[i];
    m[9] = m[10] = m[11] = 0.0f;
}

KQMatrix43& KQMatrix43::Identity() {
    // This fills only nine floats. The default constructor relies on the call after it to set the
    // other three, since m has no initialiser.
    KQMatrixRows::Identity(m);
    return ClearTranslation();
}

KQMatrix43& KQMatrix43::Zero() {
    for (float& v : m) v = 0.0f;
    return *this;
}

KQMatrix43& KQMatrix43::SetRotation(const KQQuat& q) {
    KQMatrixRows::Quat(q, m);
    return ClearTranslation();
}

KQMatrix43& KQMatrix43::SetRotation(const KQVector3& euler) {
    KQMatrixRows::Euler(euler, m);
    return ClearTranslation();
}

KQMatrix43 KQMatrix43::FromAxisAngle(const KQVector3& axis, float angle) { return KQMatrix43(KQQuat(axis, angle)); }

KQMatrix43& KQMatrix43::SetTranslation(float x, float y, float z) {
    // Any earlier rotation or scale is discarded, unlike in Translate, which keeps it.
    Identity();
    m[9] = x;
    m[10] = y;
    m[11] = z;
    return *this;
}

KQMatrix43& KQMatrix43::SetScale(float x, float y, float z) {
    KQMatrixRows::Diagonal(x, y, z, m);
    return ClearTranslation();
}

KQMatrix43& KQMatrix43::SetRotationX(float angle) {
    KQMatrixRows::RotationX(angle, m);
    return ClearTranslation();
}

KQMatrix43& KQMatrix43::SetRotationY(float angle) {
    KQMatrixRows::RotationY(angle, m);
    return ClearTranslation();
}

KQMatrix43& KQMatrix43::SetRotationZ(float angle) {
    KQMatrixRows::RotationZ(angle, m);
    return ClearTranslation();
}

// The offset acts after the matrix and is not scaled or turned by it: a scale of 2 followed by
// Translate(1, 0, 0) sends x = 3 to 7.
KQMatrix43& KQMatrix43::Translate(float x, float y, float z) {
    m[9] += x;
    m[10] += y;
    m[11] += z;
    return *this;
}

KQMatrix43& KQMatrix43::operator*=(const KQMatrix43& other) {
    // The product of the 4x4 extensions: every row times the other's 3x3 part, and the
    // other's translation added to the translation row. A product with itself works on a copy.
    if (&other == this) return *this *= KQMatrix43(other);
    // The old translation must pass through the other's 3x3 part before the other's translation is
    // added; adding first would transform both. A translation of x = 1 times a matrix with scale 2
    // and translation x = 5 gives 1 * 2 + 5 = 7.
    KQMatrixRows::PostMultiply(m, 4, 3, other.m);
    m[9] += other.m[9];
    m[10] += other.m[10];
    m[11] += other.m[11];
    return *this;
}

KQMatrix43& KQMatrix43::operator+=(const KQMatrix43& other) {
    for (int i = 0; i < 12; ++i) m[i] += other.m[i];
    return *this;
}

KQMatrix43& KQMatrix43::operator-=(const KQMatrix43& other) {
    for (int i = 0; i < 12; ++i) m[i] -= other.m[i];
    return *this;
}

// The translation is multiplied too, so for finite values the result equals that of Scale(s).
KQMatrix43& KQMatrix43::operator*=(float s) {
    for (float& v : m) v *= s;
    return *this;
}

float KQMatrix43::Determinant() const { return KQMatrixRows::Determinant(m, 3); }

void KQMatrix43::Adjoint(KQMatrix43& out) const {
    // adj([[R, 0], [t, 1]]) = [[adj(R), 0], [-t adj(R), det R]]; the 4x3 keeps all but (3,3).
    float a[9];
    KQMatrixRows::Adjugate(m, 3, a);
    // The translation is read before out is written, so out may be this matrix.
    const float tx = m[9], ty = m[10], tz = m[11];
    for (int i = 0; i < 9; ++i) out.m[i] = a[i];
    for (int c = 0; c < 3; ++c) out.m[9 + c] = -(tx * a[c] + ty * a[3 + c] + tz * a[6 + c]);
}

KQMatrix43& KQMatrix43::Invert() {
    *this = ::Inverse(*this);
    return *this;
}

KQMatrix43& KQMatrix43::InvertOrthogonal() {
    // Only column 0 is measured, so the other two columns must have the same length and all three
    // must be perpendicular.
    KQMatrixRows::InvertRigid(m, 3, m + 9, true);
    return *this;
}

KQMatrix43& KQMatrix43::InvertOrthonormal() {
    // The 3x3 part is only transposed, so any scale left in it would stay instead of being
    // inverted.
    KQMatrixRows::InvertRigid(m, 3, m + 9, false);
    return *this;
}

bool KQMatrix43::IsValid() const {
    for (float v : m)
        if (!std::isfinite(v)) return false;
    return true;
}

KQMatrix43& KQMatrix43::LookAt(const KQVector3& eye, const KQVector3& target, const KQVector3& up) {
    // The eye and target must differ, or there is no direction to normalise.
    const KQVector3 n = (target - eye).Normalize();
    // Taking away the part of up that lies along n leaves a vector perpendicular to n. An up
    // parallel to n would leave zero, so it must not be.
    const KQVector3 u = (up - n * up.Dot(n)).Normalize();
    const KQVector3 v = n.Cross(u);
    // The axes go into columns, so a row vector times the matrix yields its dot product with each
    // axis. The last row sends the eye to the origin: with the eye at (0, 0, -5) looking at the
    // origin, m[11] = 5 and the target lands at z = 5.
    m[0] = v.x; m[1] = u.x; m[2] = n.x;
    m[3] = v.y; m[4] = u.y; m[5] = n.y;
    m[6] = v.z; m[7] = u.z; m[8] = n.z;
    m[9] = -v.Dot(eye);
    m[10] = -u.Dot(eye);
    m[11] = -n.Dot(eye);
    return *this;
}

KQMatrix43& KQMatrix43::ClearTranslation() {
    m[9] = m[10] = m[11] = 0.0f;
    return *this;
}

KQVector3 KQMatrix43::GetScale() const {
    // Columns are measured because Scale multiplies columns. Lengths carry no sign, so a mirroring
    // is not reported.
    return KQVector3(KQVector3(m[0], m[3], m[6]).Length(), KQVector3(m[1], m[4], m[7]).Length(),
                     KQVector3(m[2], m[5], m[8]).Length());
}

KQMatrix43& KQMatrix43::RemoveScale() {
    // No column may have length zero. A column 0 of length 2 with m[9] = 6 ends with length 1 and
    // m[9] = 3.
    const KQVector3 s = GetScale();
    return Scale(1.0f / s.x, 1.0f / s.y, 1.0f / s.z);
}

KQVector3 KQMatrix43::TransformPoint(const KQVector3& p) const {
    return KQVector3(p.x * m[0] + p.y * m[3] + p.z * m[6] + m[9], p.x * m[1] + p.y * m[4] + p.z * m[7] + m[10],
                     p.x * m[2] + p.y * m[5] + p.z * m[8] + m[11]);
}

KQVector3 KQMatrix43::TransformVector(const KQVector3& v) const {
    return KQVector3(v.x * m[0] + v.y * m[3] + v.z * m[6], v.x * m[1] + v.y * m[4] + v.z * m[7],
                     v.x * m[2] + v.y * m[5] + v.z * m[8]);
}

// For an invertible matrix this carries a plane along with its points: p x M lies on the result
// exactly when p lies on v. The inverse is worked out anew on each call.
KQVector4 KQMatrix43::TransformByInverse(const KQVector4& v) const { return ::Inverse(*this) * v; }

KQMatrix43 Translate(const KQMatrix43& m, const KQVector3& t) { return KQMatrix43(m).Translate(t); }
KQMatrix43 Translate(const KQMatrix43& m, float x, float y, float z) { return KQMatrix43(m).Translate(x, y, z); }
KQMatrix43 TranslateX(const KQMatrix43& m, float x) { return KQMatrix43(m).TranslateX(x); }
KQMatrix43 TranslateY(const KQMatrix43& m, float y) { return KQMatrix43(m).TranslateY(y); }
KQMatrix43 TranslateZ(const KQMatrix43& m, float z) { return KQMatrix43(m).TranslateZ(z); }

KQMatrix43 operator*(const KQMatrix43& a, const KQMatrix43& b) { return KQMatrix43(a) *= b; }
KQMatrix43 operator+(const KQMatrix43& a, const KQMatrix43& b) { return KQMatrix43(a) += b; }
KQMatrix43 operator-(const KQMatrix43& a, const KQMatrix43& b) { return KQMatrix43(a) -= b; }
KQMatrix43 operator*(const KQMatrix43& m, float s) { return KQMatrix43(m) *= s; }
KQMatrix43 operator*(float s, const KQMatrix43& m) { return KQMatrix43(m) *= s; }
KQMatrix43 operator/(const KQMatrix43& m, float s) { return KQMatrix43(m) /= s; }

KQMatrix43 Inverse(const KQMatrix43& m) {
    KQMatrix43 out;
    const float d = m.Determinant();
    if (IsZero(d)) return out.Zero();
    m.Adjoint(out);
    // The translation entries of the adjugate need the same factor as the rest. Scale 2 with
    // translation x = 4 has d = 8, adjugate diagonal 4 and translation entry -16, which become 0.5
    // and -2.
    return out *= (1.0f / d);
}

KQVector4 operator*(const KQVector4& v, const KQMatrix43& m) {
    const float* a = m.m;
    // The translation is weighted by v.w, so w = 1 moves a point and w = 0 leaves a direction
    // unmoved.
    return KQVector4(v.x * a[0] + v.y * a[3] + v.z * a[6] + v.w * a[9], v.x * a[1] + v.y * a[4] + v.z * a[7] + v.w * a[10],
                     v.x * a[2] + v.y * a[5] + v.z * a[8] + v.w * a[11], v.w);
}

KQVector3 operator*(const KQVector3& p, const KQMatrix43& m) { return m.TransformPoint(p); }

KQVector4 operator*(const KQMatrix43& m, const KQVector4& v) {
    const float* a = m.m;
    return KQVector4(a[0] * v.x + a[1] * v.y + a[2] * v.z, a[3] * v.x + a[4] * v.y + a[5] * v.z,
                     a[6] * v.x + a[7] * v.y + a[8] * v.z, a[9] * v.x + a[10] * v.y + a[11] * v.z + v.w);
}

std::ostream& operator<<(std::ostream& out, const KQMatrix43& m) { return KQMatrixRows::WriteText(out, m.m, 4, 3); }

std::istream& operator>>(std::istream& in, KQMatrix43& m) { return KQMatrixRows::ReadText(in, m.m, 12); }

// The size is that of the member array, not of a pointer, so changing the type or length of m
// changes the binary form. The pointer must not be null.
std::istream& KQReadMatrix43(std::istream& in, KQMatrix43* m) { return KQReadData(in, m->m, sizeof(m->m)); }

std::ostream& KQWriteMatrix43(std::ostream& out, const KQMatrix43* m) { return KQWriteData(out, m->m, sizeof(m->m)); }
