/*
 * Builds, combines, inverts and applies 4x4 matrices held as sixteen floats, with the translation
 * in elements 12 to 14. Setters that take a rotation or scale obtain nine floats from KQMatrixRows
 * and pass them through SetLinearPart, which resets everything else. General inversion runs from
 * Determinant to Adjoint to a scaling by the reciprocal, with both steps built on Minor. Members
 * change the matrix and return it for chaining, while most free functions work on a copy or a
 * fresh result. Products collect their result in a temporary, so an operand may be the matrix
 * itself.
 */
#include "core/math/KQMatrix.h"

#include <cmath>
#include <cstring>

#include "core/math/KQMatrix33.h"
#include "core/math/KQMatrix43.h"
#include "core/math/KQMatrixRows.h"
#include "core/math/KQQuat.h"

namespace {
// The identity, copied whole: every default matrix is made from it.
constexpr float kIdentity[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// Writes a 3x3 part into rows 0-2, columns 0-2 of a 4x4 set to the identity elsewhere.
void SetLinearPart(float* m, const float r[9]) {
    // Overwriting all sixteen elements first is what clears an old translation and column 3. r
    // must not point into m, since it is read only after this copy.
    std::memcpy(m, kIdentity, sizeof kIdentity);
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) m[row * 4 + c] = r[row * 3 + c];
}

// Determinant of the 3x3 left when row `skipRow` and column `skipColumn` are removed.
float Minor(const float* m, int skipRow, int skipColumn) {
    // The nine kept elements are packed in row order, so their determinant has the sign the
    // cofactor formulas expect.
    float sub[9];
    int k = 0;
    for (int r = 0; r < 4; ++r) {
        if (r == skipRow) continue;
        for (int c = 0; c < 4; ++c)
            if (c != skipColumn) sub[k++] = m[r * 4 + c];
    }
    return KQMatrixRows::Determinant(sub, 3);
}
}  // namespace

KQMatrix::KQMatrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
                   float m21, float m22, float m23, float m30, float m31, float m32, float m33)
    : m{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33} {}

KQMatrix::KQMatrix(const KQMatrix33& other) { SetLinearPart(m, other.m); }

KQMatrix::KQMatrix(const KQMatrix43& other) {
    // Only the first nine floats of the 4x3 matrix are read here; its translation follows them at
    // 9 to 11 and moves to 12 to 14, because each row gains a fourth element.
    SetLinearPart(m, other.m);
    m[12] = other.m[9];
    m[13] = other.m[10];
    m[14] = other.m[11];
}

KQMatrix& KQMatrix::Identity() {
    std::memcpy(m, kIdentity, sizeof kIdentity);
    return *this;
}

KQMatrix& KQMatrix::Zero() {
    for (float& v : m) v = 0.0f;
    return *this;
}

KQMatrix& KQMatrix::SetRotation(const KQQuat& q) {
    float r[9];
    KQMatrixRows::Quat(q, r);
    SetLinearPart(m, r);
    return *this;
}

KQMatrix& KQMatrix::SetRotation(const KQVector3& euler) {
    float r[9];
    KQMatrixRows::Euler(euler, r);
    SetLinearPart(m, r);
    return *this;
}

// Goes through a quaternion, so the result follows the same conversion as SetRotation.
KQMatrix KQMatrix::FromAxisAngle(const KQVector3& axis, float angle) { return KQMatrix(KQQuat(axis, angle)); }

KQMatrix& KQMatrix::SetTranslation(float x, float y, float z) {
    // Any rotation or scale held before is lost; the free Translate functions keep it.
    Identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return *this;
}

KQMatrix& KQMatrix::SetScale(float x, float y, float z) {
    float r[9];
    KQMatrixRows::Diagonal(x, y, z, r);
    SetLinearPart(m, r);
    return *this;
}

KQMatrix& KQMatrix::SetRotationX(float angle) {
    float r[9];
    KQMatrixRows::RotationX(angle, r);
    SetLinearPart(m, r);
    return *this;
}

KQMatrix& KQMatrix::SetRotationY(float angle) {
    float r[9];
    KQMatrixRows::RotationY(angle, r);
    SetLinearPart(m, r);
    return *this;
}

KQMatrix& KQMatrix::SetRotationZ(float angle) {
    float r[9];
    KQMatrixRows::RotationZ(angle, r);
    SetLinearPart(m, r);
    return *this;
}

KQMatrix& KQMatrix::SetRows(const KQVector4& r0, const KQVector4& r1, const KQVector4& r2, const KQVector4& r3) {
    const KQVector4* rows[4] = {&r0, &r1, &r2, &r3};
    for (int r = 0; r < 4; ++r) {
        m[r * 4 + 0] = rows[r]->x;
        m[r * 4 + 1] = rows[r]->y;
        m[r * 4 + 2] = rows[r]->z;
        m[r * 4 + 3] = rows[r]->w;
    }
    return *this;
}

KQMatrix& KQMatrix::SetColumns(const KQVector4& c0, const KQVector4& c1, const KQVector4& c2, const KQVector4& c3) {
    const KQVector4* columns[4] = {&c0, &c1, &c2, &c3};
    for (int c = 0; c < 4; ++c) {
        // The vector index selects the column and the component selects the row, so the result is
        // the transpose of SetRows with the same arguments.
        m[0 + c] = columns[c]->x;
        m[4 + c] = columns[c]->y;
        m[8 + c] = columns[c]->z;
        m[12 + c] = columns[c]->w;
    }
    return *this;
}

KQMatrix& KQMatrix::Transpose() {
    // Only pairs above the diagonal are visited. Covering the full square would swap each pair
    // twice and change nothing.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) {
            const float v = m[r * 4 + c];
            m[r * 4 + c] = m[c * 4 + r];
            m[c * 4 + r] = v;
        }
    return *this;
}

KQMatrix& KQMatrix::Shear(const KQVector3& s) {
    float h[9];
    KQMatrixRows::Identity(h);
    // For a row vector, H maps (x, y, z) to (x, y + s.z * z, z + s.x * x + s.y * y).
    h[2] = s.x;
    h[5] = s.y;
    h[7] = s.z;
    KQMatrixRows::PostMultiply(m, 4, 4, h);
    return *this;
}

KQMatrix& KQMatrix::operator*=(const KQMatrix& other) {
    // Each element of a row needs the whole old row, so m cannot be overwritten until t is
    // complete; this also makes M *= M work.
    float t[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[r * 4 + c] = m[r * 4] * other.m[c] + m[r * 4 + 1] * other.m[4 + c] + m[r * 4 + 2] * other.m[8 + c] +
                           m[r * 4 + 3] * other.m[12 + c];
    for (int i = 0; i < 16; ++i) m[i] = t[i];
    return *this;
}

KQMatrix& KQMatrix::MultiplyAffine(const KQMatrix& other) {
    float t[16];
    // Column 3 of both inputs is left out, so projective terms are ignored. For row 3 the loop
    // yields this translation turned and scaled by the other's 3x3 part.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            t[r * 4 + c] = m[r * 4] * other.m[c] + m[r * 4 + 1] * other.m[4 + c] + m[r * 4 + 2] * other.m[8 + c];
    // Adding the other translation unscaled treats this matrix's element (3,3) as 1.
    t[12] += other.m[12];
    t[13] += other.m[13];
    t[14] += other.m[14];
    t[3] = t[7] = t[11] = 0.0f;
    t[15] = 1.0f;
    for (int i = 0; i < 16; ++i) m[i] = t[i];
    return *this;
}

float KQMatrix::Determinant() const {
    // The signs alternate along the row, matching the (r + c) parity used in Adjoint.
    return m[0] * Minor(m, 0, 0) - m[1] * Minor(m, 0, 1) + m[2] * Minor(m, 0, 2) - m[3] * Minor(m, 0, 3);
}

void KQMatrix::Adjoint(KQMatrix& out) const {
    float t[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const float cofactor = ((r + c) & 1 ? -1.0f : 1.0f) * Minor(m, r, c);
            // The cofactor of row 0, column 1 lands in row 1, column 0, for example. Writing to t
            // first lets out be this same matrix, whose elements Minor still reads.
            t[c * 4 + r] = cofactor;  // transposed
        }
    for (int i = 0; i < 16; ++i) out.m[i] = t[i];
}

KQMatrix& KQMatrix::Invert() {
    const float d = Determinant();
    // Tiny determinants still go through: a uniform scale of 0.005 has determinant 0.000000125 and
    // is inverted here, whereas the free Inverse returns zeros for it.
    if (d == 0.0f) return Zero();
    KQMatrix adjoint;
    Adjoint(adjoint);
    *this = adjoint * (1.0f / d);
    return *this;
}

KQMatrix& KQMatrix::InvertOrthogonal() {
    // m + 12 is the translation row, which has to be inverted together with the 3x3 part. The flag
    // asks for the uniform scale to be undone as well.
    KQMatrixRows::InvertRigid(m, 4, m + 12, true);
    return *this;
}

KQMatrix& KQMatrix::InvertOrthonormal() {
    // Without the scale step this suits only matrices whose 3x3 part is a pure rotation.
    KQMatrixRows::InvertRigid(m, 4, m + 12, false);
    return *this;
}

bool KQMatrix::IsValid() const {
    // Rejects NaN and infinities only; a singular matrix still passes.
    for (float v : m)
        if (!std::isfinite(v)) return false;
    return true;
}

KQVector4 KQMatrix::Transform(const KQVector4& v) const { return v * *this; }

KQVector3 KQMatrix::TransformPoint(const KQVector3& p) const {
    // Column 3 is never read, so a projection matrix gives its x, y and z before the perspective
    // division.
    return KQVector3(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                     p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
}

KQVector3 KQMatrix::TransformVector(const KQVector3& v) const {
    // Leaving out row 3 keeps directions unaffected by translation.
    return KQVector3(v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
                     v.x * m[2] + v.y * m[6] + v.z * m[10]);
}

// The inverse is computed anew on every call, so for many vectors it is cheaper to take Inverse
// once and reuse it.
KQVector4 KQMatrix::TransformByInverse(const KQVector4& v) const { return ::Inverse(*this) * v; }

KQMatrix Translate(const KQMatrix& m, float x, float y, float z) {
    KQMatrix out(m);
    // The offset is applied after m and is not rotated or scaled by it. A matrix that doubles x,
    // translated by 3, sends x = 1 to 5.
    out.m[12] += x;
    out.m[13] += y;
    out.m[14] += z;
    return out;
}
KQMatrix Translate(const KQMatrix& m, const KQVector3& t) { return Translate(m, t.x, t.y, t.z); }
KQMatrix TranslateX(const KQMatrix& m, float x) { return Translate(m, x, 0.0f, 0.0f); }
KQMatrix TranslateY(const KQMatrix& m, float y) { return Translate(m, 0.0f, y, 0.0f); }
KQMatrix TranslateZ(const KQMatrix& m, float z) { return Translate(m, 0.0f, 0.0f, z); }

// The left operand is copied and multiplied in place, so neither argument changes.
KQMatrix operator*(const KQMatrix& a, const KQMatrix& b) { return KQMatrix(a) *= b; }
KQMatrix MultiplyAffine(const KQMatrix& a, const KQMatrix& b) { return KQMatrix(a).MultiplyAffine(b); }

KQMatrix operator+(const KQMatrix& a, const KQMatrix& b) {
    KQMatrix out;
    for (int i = 0; i < 16; ++i) out.m[i] = a.m[i] + b.m[i];
    return out;
}

KQMatrix operator-(const KQMatrix& a, const KQMatrix& b) {
    KQMatrix out;
    for (int i = 0; i < 16; ++i) out.m[i] = a.m[i] - b.m[i];
    return out;
}

KQMatrix operator*(const KQMatrix& m, float s) {
    KQMatrix out;
    for (int i = 0; i < 16; ++i) out.m[i] = m.m[i] * s;
    return out;
}

KQMatrix operator*(float s, const KQMatrix& m) { return m * s; }
// Dividing by 0 yields infinities, and NaN where an element is 0; IsValid detects both.
KQMatrix operator/(const KQMatrix& m, float s) { return m * (1.0f / s); }

KQMatrix Inverse(const KQMatrix& m) {
    KQMatrix out;
    const float d = m.Determinant();
    // The tolerance applies to the determinant, which shrinks with the cube of a uniform scale, so
    // fairly small scales already count as singular.
    if (IsZero(d)) return out.Zero();
    m.Adjoint(out);
    return out * (1.0f / d);
}

KQVector4 operator*(const KQVector4& v, const KQMatrix& m) {
    const float* a = m.m;
    return KQVector4(v.x * a[0] + v.y * a[4] + v.z * a[8] + v.w * a[12], v.x * a[1] + v.y * a[5] + v.z * a[9] + v.w * a[13],
                     v.x * a[2] + v.y * a[6] + v.z * a[10] + v.w * a[14],
                     v.x * a[3] + v.y * a[7] + v.z * a[11] + v.w * a[15]);
}

KQVector3 operator*(const KQVector3& p, const KQMatrix& m) { return m.TransformPoint(p); }

KQVector4 operator*(const KQMatrix& m, const KQVector4& v) {
    // Gives the same result as the row form with the transposed matrix.
    const float* a = m.m;
    return KQVector4(a[0] * v.x + a[1] * v.y + a[2] * v.z + a[3] * v.w, a[4] * v.x + a[5] * v.y + a[6] * v.z + a[7] * v.w,
                     a[8] * v.x + a[9] * v.y + a[10] * v.z + a[11] * v.w,
                     a[12] * v.x + a[13] * v.y + a[14] * v.z + a[15] * v.w);
}

KQVector3 operator*(const KQMatrix& m, const KQVector3& p) {
    // The translation is taken from elements 3, 7 and 11, and row 3 is not read. A matrix made by
    // SetTranslation therefore leaves p unmoved here; it needs the row form p * m.
    const float* a = m.m;
    return KQVector3(a[0] * p.x + a[1] * p.y + a[2] * p.z + a[3], a[4] * p.x + a[5] * p.y + a[6] * p.z + a[7],
                     a[8] * p.x + a[9] * p.y + a[10] * p.z + a[11]);
}

std::ostream& operator<<(std::ostream& out, const KQMatrix& m) { return KQMatrixRows::WriteText(out, m.m, 4, 4); }

// All sixteen elements are read, so column 3 is taken from the text too.
std::istream& operator>>(std::istream& in, KQMatrix& m) { return KQMatrixRows::ReadText(in, m.m, 16); }
