/*
 * Builds, combines, inverts and checks 3x3 float matrices whose nine elements lie row by row in
 * one array. The changing members overwrite that array and return the object, so calls chain,
 * while the free functions leave their arguments alone and answer a new matrix. General 3D
 * arithmetic is handed to KQMatrixRows. The 2D affine routines read the same nine floats as a 2x2
 * part plus a translation in m[6] and m[7].
 */
#include "core/math/KQMatrix33.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQMatrix43.h"
#include "core/math/KQMatrixRows.h"
#include "core/math/KQQuat.h"

KQMatrix33::KQMatrix33(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
    : m{m00, m01, m02, m10, m11, m12, m20, m21, m22} {}

KQMatrix33::KQMatrix33(const KQMatrix& other) {
    // The source rows are four floats long, so row 1 starts at other.m[4]; column 3 and row 3 are
    // dropped.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r * 3 + c] = other.m[r * 4 + c];
}

KQMatrix33::KQMatrix33(const KQMatrix43& other) {
    // Both shapes have rows of three floats, so the first nine elements match one to one and the
    // translation is left behind.
    for (int i = 0; i < 9; ++i) m[i] = other.m[i];
}

KQMatrix33& KQMatrix33::Identity() {
    KQMatrixRows::Identity(m);
    return *this;
}

KQMatrix33& KQMatrix33::Zero() {
    for (float& v : m) v = 0.0f;
    return *this;
}

KQMatrix33& KQMatrix33::SetRotation(const KQQuat& q) {
    KQMatrixRows::Quat(q, m);
    return *this;
}

KQMatrix33& KQMatrix33::SetRotation(const KQVector3& unitAxis, float angle) {
    const float x = unitAxis.x, y = unitAxis.y, z = unitAxis.z;
    // The formula below is a rotation only for an axis of length 1, and nothing here normalises
    // it.
    KQASSERT(::IsZero(x*x + y*y + z*z - 1.0f));
    const float c = std::cos(angle), s = std::sin(angle), k = 1.0f - c;
    // For the axis (0, 0, 1) and a quarter turn, c = 0, s = 1 and k = 1, so m[1] = 1 and m[3] =
    // -1: the row vector (1, 0, 0) goes to (0, 1, 0).
    m[0] = x * x * k + c;     m[1] = x * y * k + z * s; m[2] = x * z * k - y * s;
    m[3] = x * y * k - z * s; m[4] = y * y * k + c;     m[5] = y * z * k + x * s;
    m[6] = x * z * k + y * s; m[7] = y * z * k - x * s; m[8] = z * z * k + c;
    return *this;
}

void KQMatrix33::Multiply(KQMatrix33& out, const KQMatrix33& a, const KQMatrix33& b) { KQMatrixRows::Multiply(a.m, b.m, out.m); }

// The product is complete before it is assigned, so other may be this same matrix.
KQMatrix33& KQMatrix33::MultiplyAffine2D(const KQMatrix33& other) {
    *this = ::MultiplyAffine2D(*this, other);
    return *this;
}

float KQMatrix33::Determinant() const { return KQMatrixRows::Determinant(m, 3); }

void KQMatrix33::Adjoint(KQMatrix33& out) const { KQMatrixRows::Adjugate(m, 3, out.m); }

KQMatrix33& KQMatrix33::Invert() {
    *this = ::Inverse(*this);
    return *this;
}

namespace {
// The 2D rigid inverse of the 2x2 part and the translation (2,0), (2,1); column 2 stays.
void InvertRigid2D(float* m, bool scaled) {
    if (scaled) {
        // The part is s times a rotation, so dividing it by s squared leaves the rotation over s,
        // whose transpose is the inverse. Column 0 must not be zero. With scale 2 and translation
        // (4, 6), k = 0.25, the diagonal becomes 0.5 and the new translation is (-2, -3).
        const float k = 1.0f / (m[0] * m[0] + m[3] * m[3]);
        m[0] *= k;
        m[1] *= k;
        m[3] *= k;
        m[4] *= k;
    }
    // Both sums need the old translation and the part before it is transposed, hence the locals
    // written back at the end.
    const float tx = -(m[0] * m[6] + m[1] * m[7]);
    const float ty = -(m[3] * m[6] + m[4] * m[7]);
    const float t = m[1];
    m[1] = m[3];
    m[3] = t;
    m[6] = tx;
    m[7] = ty;
}
}  // namespace

KQMatrix33& KQMatrix33::InvertOrthogonal() {
    InvertRigid2D(m, true);
    return *this;
}

KQMatrix33& KQMatrix33::InvertOrthonormal() {
    InvertRigid2D(m, false);
    return *this;
}

bool KQMatrix33::IsValid() const {
    for (float v : m)
        if (!std::isfinite(v)) return false;
    return true;
}

bool KQMatrix33::GetEigenvalues(float& e0, float& e1, float& e2) const {
    // Characteristic cubic l^3 - c2 l^2 + c1 l - c0 = 0; with l = y + c2 / 3 it becomes
    // y^3 + p y + q = 0, whose three real roots are 2 sqrt(-p/3) cos(theta_k). A symmetric
    // matrix always has p <= 0; p > 0 means complex roots.
    const double a00 = m[0], a01 = m[1], a02 = m[2], a10 = m[3], a11 = m[4], a12 = m[5], a20 = m[6], a21 = m[7],
                 a22 = m[8];
    // The coefficients are the trace, the sum of the principal 2x2 minors and the determinant.
    const double c2 = a00 + a11 + a22;
    const double c1 = a00 * a11 - a01 * a10 + a00 * a22 - a02 * a20 + a11 * a22 - a12 * a21;
    const double c0 = a00 * (a11 * a22 - a12 * a21) - a01 * (a10 * a22 - a12 * a20) + a02 * (a10 * a21 - a11 * a20);
    const double p = c1 - c2 * c2 / 3.0;
    const double q = -2.0 * c2 * c2 * c2 / 27.0 + c2 * c1 / 3.0 - c0;
    if (p > 0.0) return false;
    const double shift = c2 / 3.0;
    // All three roots coincide for a symmetric matrix here, and the general path would divide by p
    // * r = 0. The identity gives p = 0 and q = 0, so each value is 1.
    if (p == 0.0) {
        e0 = e1 = e2 = static_cast<float>(shift + std::cbrt(-q));
        return true;
    }
    const double r = 2.0 * std::sqrt(-p / 3.0);
    double cos3 = 3.0 * q / (p * r);
    // Rounding can push the cosine just past 1 or -1, where acos would give NaN.
    if (cos3 > 1.0) cos3 = 1.0;
    if (cos3 < -1.0) cos3 = -1.0;
    const double phi = std::acos(cos3) / 3.0;
    const double third = 2.0943951023931957;  // 2 pi / 3
    // phi lies between 0 and pi / 3, which fixes the order e0 >= e1 >= e2. For the diagonal 3, 2,
    // 1, p = -1 and q = 0, so phi = pi / 6, the shift is 2 and the results are 3, 2 and 1.
    e0 = static_cast<float>(shift + r * std::cos(phi));
    e1 = static_cast<float>(shift + r * std::cos(phi - third));
    e2 = static_cast<float>(shift + r * std::cos(phi + third));
    return true;
}

KQMatrix33 MultiplyAffine2D(const KQMatrix33& a, const KQMatrix33& b) {
    const float* x = a.m;
    const float* y = b.m;
    // Column 2 of the inputs is not read; it is taken as (0, 0, 1).
    return KQMatrix33(x[0] * y[0] + x[1] * y[3], x[0] * y[1] + x[1] * y[4], 0.0f,
                      x[3] * y[0] + x[4] * y[3], x[3] * y[1] + x[4] * y[4], 0.0f,
                      x[6] * y[0] + x[7] * y[3] + y[6], x[6] * y[1] + x[7] * y[4] + y[7], 1.0f);
}

KQMatrix33 Rotate2D(const KQMatrix33& m, float angle) {
    KQMatrix33 rotation;
    KQMatrixRows::RotationZ(angle, rotation.m);
    KQMatrix33 out;
    // The rotation stands on the right, so it also turns the translation row about the origin.
    KQMatrix33::Multiply(out, m, rotation);
    return out;
}

KQMatrix33 operator/(const KQMatrix33& m, float s) {
    const float k = 1.0f / s;
    KQMatrix33 out;
    for (int i = 0; i < 9; ++i) out.m[i] = m.m[i] * k;
    return out;
}

KQMatrix33 Inverse(const KQMatrix33& m) {
    KQMatrix33 out;
    const float d = m.Determinant();
    // The test depends on scale as well as shape: a uniform scale of 0.01 has a determinant of
    // only 0.000001.
    if (IsZero(d)) return out.Zero();
    m.Adjoint(out);
    const float k = 1.0f / d;
    for (float& v : out.m) v *= k;
    return out;
}

KQMatrix33 InverseOrthogonal(const KQMatrix33& m) { return KQMatrix33(m).InvertOrthogonal(); }

KQMatrix33 InverseOrthonormal(const KQMatrix33& m) { return KQMatrix33(m).InvertOrthonormal(); }

std::ostream& operator<<(std::ostream& out, const KQMatrix33& m) { return KQMatrixRows::WriteText(out, m.m, 3, 3); }

std::istream& operator>>(std::istream& in, KQMatrix33& m) { return KQMatrixRows::ReadText(in, m.m, 9); }
