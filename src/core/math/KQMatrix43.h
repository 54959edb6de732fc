// Affine 4x3 float matrix: rows 0-2 the rotation/scale part (laid out as a KQMatrix33),
// row 3 the translation. It acts as a KQMatrix whose column 3 is (0, 0, 0, 1); p x M.
#pragma once

#include <istream>
#include <ostream>

#include "core/math/KQMatrixOps.h"
#include "core/math/KQVector.h"

class KQMatrix;
class KQMatrix33;
class KQQuat;

class KQMatrix43 : public KQMatrixOps<KQMatrix43, 3> {
public:
    float m[12];

    // Identity rotation, zero translation.
    KQMatrix43() { Identity(); }
    KQMatrix43(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22,
               float tx, float ty, float tz);
    // Copies the common elements; a missing translation is 0.
    explicit KQMatrix43(const KQMatrix& other);
    explicit KQMatrix43(const KQMatrix33& other);
    explicit KQMatrix43(const KQQuat& q) { SetRotation(q); }
    explicit KQMatrix43(const KQVector3& euler) { SetRotation(euler); }

    KQMatrix43& Identity();
    KQMatrix43& Zero();
    // Rotation part from the quaternion or Euler vector, translation 0.
    KQMatrix43& SetRotation(const KQQuat& q);
    KQMatrix43& SetRotation(const KQVector3& euler);
    static KQMatrix43 FromAxisAngle(const KQVector3& axis, float angle);
    // Identity rotation with the given translation.
    KQMatrix43& SetTranslation(const KQVector3& t) { return SetTranslation(t.x, t.y, t.z); }
    KQMatrix43& SetTranslation(float x, float y, float z);
    // Diagonal x, y, z; zero translation.
    KQMatrix43& SetScale(float x, float y, float z);
    // The whole matrix becomes an elementary rotation.
    KQMatrix43& SetRotationX(float angle);
    KQMatrix43& SetRotationY(float angle);
    KQMatrix43& SetRotationZ(float angle);

    float At(int row, int column) const { return m[row * 3 + column]; }
    float operator()(int row, int column) const { return m[row * 3 + column]; }
    float& operator()(int row, int column) { return m[row * 3 + column]; }

    // Scale and Rotate (M becomes M x S, M x R) come from KQMatrixOps.
    // Adds the offset to the translation row.
    KQMatrix43& Translate(const KQVector3& t) { return Translate(t.x, t.y, t.z); }
    KQMatrix43& Translate(float x, float y, float z);
    KQMatrix43& TranslateX(float x) { return Translate(x, 0.0f, 0.0f); }
    KQMatrix43& TranslateY(float y) { return Translate(0.0f, y, 0.0f); }
    KQMatrix43& TranslateZ(float z) { return Translate(0.0f, 0.0f, z); }

    KQMatrix43& operator*=(const KQMatrix43& other);
    KQMatrix43& operator+=(const KQMatrix43& other);
    KQMatrix43& operator-=(const KQMatrix43& other);
    KQMatrix43& operator*=(float s);
    KQMatrix43& operator/=(float s) { return *this *= (1.0f / s); }

    // Determinant of the 3x3 part.
    float Determinant() const;
    // The 12 entries of the adjugate of the 4x4 extension.
    void Adjoint(KQMatrix43& out) const;
    // General inverse; a determinant within the zero tolerance gives the zero matrix.
    KQMatrix43& Invert();
    // Inverse of a rotation times a uniform scale, plus a translation (no zero guard).
    KQMatrix43& InvertOrthogonal();
    // Inverse of a rotation plus a translation.
    KQMatrix43& InvertOrthonormal();
    bool IsValid() const;

    // Viewing transform: maps p to (V.(p-eye), U.(p-eye), N.(p-eye)), +z forward along
    // N = (target - eye) normalised, U = up made perpendicular to N, V = N x U.
    KQMatrix43& LookAt(const KQVector3& eye, const KQVector3& target, const KQVector3& up);

    KQVector3 GetTranslation() const { return KQVector3(m[9], m[10], m[11]); }
    KQMatrix43& ClearTranslation();
    // Lengths of the three columns of the 3x3 part.
    KQVector3 GetScale() const;
    // Divides each column by its length (the translation row with them).
    KQMatrix43& RemoveScale();

    // Row form p x M with (x, y, z, 1), and the 3x3 part alone for directions.
    KQVector3 TransformPoint(const KQVector3& p) const;
    KQVector3 TransformVector(const KQVector3& v) const;
    // Column form with Inverse(*this); (0, 0, 0, v.w) for a singular matrix.
    KQVector4 TransformByInverse(const KQVector4& v) const;
};

static_assert(sizeof(KQMatrix43) == 48, "KQMatrix43 travels as twelve raw floats");

KQMatrix43 Translate(const KQMatrix43& m, const KQVector3& t);
KQMatrix43 Translate(const KQMatrix43& m, float x, float y, float z);
KQMatrix43 TranslateX(const KQMatrix43& m, float x);
KQMatrix43 TranslateY(const KQMatrix43& m, float y);
KQMatrix43 TranslateZ(const KQMatrix43& m, float z);

KQMatrix43 operator*(const KQMatrix43& a, const KQMatrix43& b);
KQMatrix43 operator+(const KQMatrix43& a, const KQMatrix43& b);
KQMatrix43 operator-(const KQMatrix43& a, const KQMatrix43& b);
KQMatrix43 operator*(const KQMatrix43& m, float s);
KQMatrix43 operator*(float s, const KQMatrix43& m);
KQMatrix43 operator/(const KQMatrix43& m, float s);
KQMatrix43 Inverse(const KQMatrix43& m);

// Row form v x M: the result's w is v.w.
KQVector4 operator*(const KQVector4& v, const KQMatrix43& m);
// Row form of (p, 1): p x the 3x3 part plus the translation.
KQVector3 operator*(const KQVector3& p, const KQMatrix43& m);
// Column form with the implied column 3: out.w = translation . (v.x, v.y, v.z) + v.w.
KQVector4 operator*(const KQMatrix43& m, const KQVector4& v);

// Text form [<m00,m01,m02>,<m10,m11,m12>,<m20,m21,m22>,<tx,ty,tz>].
std::ostream& operator<<(std::ostream& out, const KQMatrix43& m);
std::istream& operator>>(std::istream& in, KQMatrix43& m);

// Binary form: the twelve floats raw, 48 bytes (checked read, KQStreamIO).
std::istream& KQReadMatrix43(std::istream& in, KQMatrix43* m);
std::ostream& KQWriteMatrix43(std::ostream& out, const KQMatrix43* m);
