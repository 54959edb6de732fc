// The engine's rotation quaternion (x, y, z, w), scalar last. For a unit quaternion
// Rotate(v) equals v x the matrix built from it; a x b rotates by b first, then by a.
#pragma once

#include <cmath>
#include <istream>
#include <ostream>

#include "core/math/KQVector.h"

class KQMatrix;
class KQMatrix43;
class KQMatrix33;

class KQQuat {
public:
    float x, y, z, w;

    // The identity rotation.
    KQQuat() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    KQQuat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    // Rotation by `angle` about `axis`, which need not be of unit length; a zero axis
    // gives the identity.
    KQQuat(const KQVector3& axis, float angle) { FromAxisAngle(axis, angle); }
    // Rotation of an Euler vector (see KQMatrix: x turns about z, z about x).
    explicit KQQuat(const KQVector3& euler) { FromEuler(euler.x, euler.y, euler.z); }

    KQQuat& FromAxisAngle(const KQVector3& axis, float angle);
    KQQuat& FromEuler(float ex, float ey, float ez);
    // The rotation part of a matrix in the row-vector convention.
    KQQuat& FromMatrix(const KQMatrix& m);
    KQQuat& FromMatrix(const KQMatrix43& m);
    KQQuat& FromMatrix(const KQMatrix33& m);
    // Shortest arc turning the direction of `from` into that of `to`.
    KQQuat& FromTwoVectors(const KQVector3& from, const KQVector3& to);

    // 2((w^2 - 1/2) v + (u.v) u + w (u x v)), u = (x, y, z): q v q^-1 for a unit q.
    KQVector3 Rotate(const KQVector3& v) const {
        const KQVector3 u(x, y, z);
        return (v * (w * w - 0.5f) + u * u.Dot(v) + u.Cross(v) * w) * 2.0f;
    }

    KQQuat& operator*=(const KQQuat& q);

    float Dot(const KQQuat& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
    // Multiplies by InvSqrt of the squared length; the zero quaternion asserts there.
    KQQuat& Normalize();
    // Asserts, and answers false, when the length differs from 1 by more than 0.002.
    bool IsUnit() const;
    bool IsValid() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }

    float operator[](int i) const { return (&x)[i]; }
    float& operator[](int i) { return (&x)[i]; }

    // The Euler vector of the rotation; FromEuler of it gives the rotation back.
    void GetEuler(KQVector3& euler) const;
    // angle = 2 acos(w), w clamped into [-1, 1]; the axis is (x, y, z) normalised, or
    // left as it is when it is zero.
    void GetAxisAngle(KQVector3& axis, float& angle) const;
    // The rotation in column form (the transpose of KQMatrix(q)), assuming unit length.
    void GetMatrix(KQMatrix& out) const;

    // Normalised linear interpolation; the start is negated when a . b < 0.
    static void Nlerp(KQQuat& out, const KQQuat& a, const KQQuat& b, float t);
    // Parameter correction that brings Nlerp close to a constant-speed slerp.
    static float SlerpCorrection(float t, float cosine);
    static void FastSlerp(KQQuat& out, const KQQuat& a, const KQQuat& b, float t);
    // Half the angle of the rotation between a and b; 0 for q and -q.
    static float AngleBetween(const KQQuat& a, const KQQuat& b);

    // In place: the exponential of the vector part (w is ignored), and the logarithm
    // (vector part only, w = 0).
    KQQuat& Exp();
    KQQuat& Log();
};

static_assert(sizeof(KQQuat) == 16, "KQQuat travels as four raw floats");

// Hamilton product.
KQQuat operator*(const KQQuat& a, const KQQuat& b);
KQQuat Exp(const KQVector3& v);
KQQuat Log(const KQQuat& q);

// Text form "<x, y, z, w>"; the reader normalises what it read.
std::ostream& operator<<(std::ostream& out, const KQQuat& q);
std::istream& operator>>(std::istream& in, KQQuat& q);
