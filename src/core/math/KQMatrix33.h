// 3x3 float matrix, row-major: a rotation/scale for row vectors (p x M), or a 2D affine
// transform with the x axis image in (0,0),(0,1), the y axis in (1,0),(1,1), translation in row 2.
#pragma once

#include <istream>
#include <ostream>

#include "core/math/KQVector.h"

class KQMatrix;
class KQMatrix43;
class KQQuat;

class KQMatrix33 {
public:
    float m[9];

    // The identity.
    KQMatrix33() { Identity(); }
    KQMatrix33(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22);
    // The 3x3 part of the larger shapes.
    explicit KQMatrix33(const KQMatrix& other);
    explicit KQMatrix33(const KQMatrix43& other);
    explicit KQMatrix33(const KQQuat& q) { SetRotation(q); }

    KQMatrix33& Identity();
    KQMatrix33& Zero();
    KQMatrix33& SetRotation(const KQQuat& q);
    // Rotation by `angle` about a unit axis (asserts it is of unit length).
    KQMatrix33& SetRotation(const KQVector3& unitAxis, float angle);

    float At(int row, int column) const { return m[row * 3 + column]; }
    float operator()(int row, int column) const { return m[row * 3 + column]; }
    float& operator()(int row, int column) { return m[row * 3 + column]; }

    // out = a x b; out may be a or b.
    static void Multiply(KQMatrix33& out, const KQMatrix33& a, const KQMatrix33& b);
    // 2D affine product this x other: column 2 of the result is (0, 0, 1).
    KQMatrix33& MultiplyAffine2D(const KQMatrix33& other);

    float Determinant() const;
    void Adjoint(KQMatrix33& out) const;
    // General inverse; a determinant within the zero tolerance gives the zero matrix.
    KQMatrix33& Invert();
    // 2D inverses of a rotation times a uniform scale (Orthogonal) or a rotation alone
    // (Orthonormal), each plus a translation; column 2 is kept.
    KQMatrix33& InvertOrthogonal();
    KQMatrix33& InvertOrthonormal();
    bool IsValid() const;

    // Row form v x M (directions). Inline: every placed object turns its points and
    // directions through it several times a draw.
    KQVector3 Transform(const KQVector3& v) const {
        return KQVector3(v.x * m[0] + v.y * m[3] + v.z * m[6], v.x * m[1] + v.y * m[4] + v.z * m[7],
                         v.x * m[2] + v.y * m[5] + v.z * m[8]);
    }

    // Eigenvalues of a symmetric matrix by the trigonometric solution of its
    // characteristic cubic, largest first; false (outputs unchanged) when the reduced
    // cubic's linear coefficient is positive (complex roots of a non-symmetric matrix).
    bool GetEigenvalues(float& e0, float& e1, float& e2) const;
};

KQMatrix33 MultiplyAffine2D(const KQMatrix33& a, const KQMatrix33& b);
// m x the 2D rotation by angle (RotZ).
KQMatrix33 Rotate2D(const KQMatrix33& m, float angle);
KQMatrix33 operator/(const KQMatrix33& m, float s);
KQMatrix33 Inverse(const KQMatrix33& m);
KQMatrix33 InverseOrthogonal(const KQMatrix33& m);
KQMatrix33 InverseOrthonormal(const KQMatrix33& m);

// Column form: out_i = row i . p.
inline KQVector3 operator*(const KQMatrix33& m, const KQVector3& p) {
    return KQVector3(m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z, m.m[3] * p.x + m.m[4] * p.y + m.m[5] * p.z,
                     m.m[6] * p.x + m.m[7] * p.y + m.m[8] * p.z);
}
// Row form: p x M.
inline KQVector3 operator*(const KQVector3& p, const KQMatrix33& m) { return m.Transform(p); }

// Text form [<m00,m01,m02>,<m10,m11,m12>,<m20,m21,m22>].
std::ostream& operator<<(std::ostream& out, const KQMatrix33& m);
std::istream& operator>>(std::istream& in, KQMatrix33& m);
