// Full 4x4 float matrix, row-major, for row vectors: p x M, rows 0-2 the images of the
// axes, row 3 the translation; A x B applies A first. Member setters multiply on the right.
#pragma once

#include <istream>
#include <ostream>

#include "core/math/KQMatrixOps.h"
#include "core/math/KQVector.h"

class KQMatrix43;
class KQMatrix33;
class KQQuat;

class KQMatrix : public KQMatrixOps<KQMatrix, 4> {
public:
    float m[16];

    // The identity.
    KQMatrix() { Identity(); }
    KQMatrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
             float m21, float m22, float m23, float m30, float m31, float m32, float m33);
    // Copies the common elements; a missing translation is 0, a missing column 3 (0, 0, 0, 1).
    explicit KQMatrix(const KQMatrix33& other);
    explicit KQMatrix(const KQMatrix43& other);
    explicit KQMatrix(const KQQuat& q) { SetRotation(q); }
    explicit KQMatrix(const KQVector3& euler) { SetRotation(euler); }

    KQMatrix& Identity();
    KQMatrix& Zero();
    // Rotation part from the quaternion or Euler vector, translation 0, the rest identity.
    KQMatrix& SetRotation(const KQQuat& q);
    KQMatrix& SetRotation(const KQVector3& euler);
    static KQMatrix FromAxisAngle(const KQVector3& axis, float angle);
    // Identity rotation with the given translation.
    KQMatrix& SetTranslation(const KQVector3& t) { return SetTranslation(t.x, t.y, t.z); }
    KQMatrix& SetTranslation(float x, float y, float z);
    // Diagonal x, y, z (and 1); zero translation.
    KQMatrix& SetScale(float x, float y, float z);
    // The whole matrix becomes an elementary rotation.
    KQMatrix& SetRotationX(float angle);
    KQMatrix& SetRotationY(float angle);
    KQMatrix& SetRotationZ(float angle);
    KQMatrix& SetRows(const KQVector4& r0, const KQVector4& r1, const KQVector4& r2, const KQVector4& r3);
    KQMatrix& SetColumns(const KQVector4& c0, const KQVector4& c1, const KQVector4& c2, const KQVector4& c3);

    float At(int row, int column) const { return m[row * 4 + column]; }
    float operator()(int row, int column) const { return m[row * 4 + column]; }
    float& operator()(int row, int column) { return m[row * 4 + column]; }
    KQMatrix& Set(int row, int column, float value) {
        m[row * 4 + column] = value;
        return *this;
    }

    KQMatrix& Transpose();

    // Scale and Rotate (M becomes M x S, M x R) come from KQMatrixOps.
    // M becomes M x H, H the identity with (0,2) = s.x, (1,2) = s.y, (2,1) = s.z.
    KQMatrix& Shear(const KQVector3& s);

    KQMatrix& operator*=(const KQMatrix& other);
    // Affine product: the 3x3 parts multiplied, row 3 = this translation x other's 3x3
    // part + other's translation, column 3 = (0, 0, 0, 1) whatever the inputs hold.
    KQMatrix& MultiplyAffine(const KQMatrix& other);

    // Cofactor expansion along row 0.
    float Determinant() const;
    void Adjoint(KQMatrix& out) const;
    // General inverse. Only a determinant of exactly 0 gives the zero matrix here; the
    // free Inverse uses the zero tolerance instead.
    KQMatrix& Invert();
    // Inverse of a rotation times a uniform scale, plus a translation (no zero guard);
    // column 3 and element (3,3) are kept.
    KQMatrix& InvertOrthogonal();
    // Inverse of a rotation plus a translation.
    KQMatrix& InvertOrthonormal();
    bool IsValid() const;

    // Row form v x M, all four components.
    KQVector4 Transform(const KQVector4& v) const;
    // Row form of (p, 1) without division by w, and the 3x3 part alone for directions.
    KQVector3 TransformPoint(const KQVector3& p) const;
    KQVector3 TransformVector(const KQVector3& v) const;
    // Column form with Inverse(*this); (0, 0, 0, 0) for a singular matrix.
    KQVector4 TransformByInverse(const KQVector4& v) const;
};

static_assert(sizeof(KQMatrix) == 64, "KQMatrix is sixteen floats");

// Add the offset to the translation row; all else unchanged.
KQMatrix Translate(const KQMatrix& m, const KQVector3& t);
KQMatrix Translate(const KQMatrix& m, float x, float y, float z);
KQMatrix TranslateX(const KQMatrix& m, float x);
KQMatrix TranslateY(const KQMatrix& m, float y);
KQMatrix TranslateZ(const KQMatrix& m, float z);

KQMatrix operator*(const KQMatrix& a, const KQMatrix& b);
KQMatrix MultiplyAffine(const KQMatrix& a, const KQMatrix& b);
KQMatrix operator+(const KQMatrix& a, const KQMatrix& b);
KQMatrix operator-(const KQMatrix& a, const KQMatrix& b);
KQMatrix operator*(const KQMatrix& m, float s);
KQMatrix operator*(float s, const KQMatrix& m);
KQMatrix operator/(const KQMatrix& m, float s);
// General inverse; a determinant within the zero tolerance gives the zero matrix.
KQMatrix Inverse(const KQMatrix& m);

// Row form v x M.
KQVector4 operator*(const KQVector4& v, const KQMatrix& m);
// Row form of (p, 1): p x the 3x3 part plus the translation row.
KQVector3 operator*(const KQVector3& p, const KQMatrix& m);
// Column form: out_i = row i . v.
KQVector4 operator*(const KQMatrix& m, const KQVector4& v);
// Column form of (p, 1): out.x = row 0 . p + (0,3), ...; column 3 acts as the translation.
KQVector3 operator*(const KQMatrix& m, const KQVector3& p);

// Text form [<m00,m01,m02,m03>,<...>,<...>,<...>].
std::ostream& operator<<(std::ostream& out, const KQMatrix& m);
std::istream& operator>>(std::istream& in, KQMatrix& m);
