// Two-, three- and four-component float vectors. They are row vectors (p x M) and plain
// values; the default constructors leave the components unset. Lengths use KQFastMath.
#pragma once

#include <cmath>
#include <istream>
#include <ostream>

#include "core/math/KQFastMath.h"
#include "core/math/KQMathhelp.h"

class KQVector2 {
public:
    float x, y;

    KQVector2() = default;
    KQVector2(float ax, float ay) : x(ax), y(ay) {}

    KQVector2 operator+(const KQVector2& v) const { return KQVector2(x + v.x, y + v.y); }
    KQVector2 operator-(const KQVector2& v) const { return KQVector2(x - v.x, y - v.y); }
    KQVector2 operator-() const { return KQVector2(-x, -y); }
    KQVector2 operator*(float s) const { return KQVector2(x * s, y * s); }
    KQVector2 operator/(float s) const { return *this * (1.0f / s); }

    float Dot(const KQVector2& v) const { return x * v.x + y * v.y; }
    // The z component of the 3D cross product (x, y, 0) x (v.x, v.y, 0).
    float Cross(const KQVector2& v) const { return x * v.y - y * v.x; }

    float LengthSquared() const { return x * x + y * y; }
    float Length() const { return KQFastMath::Sqrt(LengthSquared()); }
    float DistanceSquared(const KQVector2& v) const {
        const float dx = x - v.x, dy = y - v.y;
        return dx * dx + dy * dy;
    }
    // Multiplies by the fast reciprocal square root; a zero vector asserts there.
    KQVector2& Normalize() {
        const float k = KQFastMath::InvSqrt(LengthSquared());
        x *= k;
        y *= k;
        return *this;
    }
    KQVector2 GetNormalized() const { return KQVector2(*this).Normalize(); }
    bool IsZero() const { return ::IsZero(x) && ::IsZero(y); }
    bool IsUnit() const { return KQFabs(1.0f - Length()) < 0.001f; }
};

inline KQVector2 operator*(float s, const KQVector2& v) { return v * s; }

class KQVector3 {
public:
    float x, y, z;

    KQVector3() = default;
    KQVector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    // The three floats, for code that takes a float array.
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    KQVector3& Set(float ax, float ay, float az) {
        x = ax;
        y = ay;
        z = az;
        return *this;
    }
    KQVector3& Zero() { return Set(0.0f, 0.0f, 0.0f); }

    KQVector3 operator-() const { return KQVector3(-x, -y, -z); }
    KQVector3 operator+(const KQVector3& v) const { return KQVector3(x + v.x, y + v.y, z + v.z); }
    KQVector3 operator-(const KQVector3& v) const { return KQVector3(x - v.x, y - v.y, z - v.z); }
    KQVector3 operator*(float s) const { return KQVector3(x * s, y * s, z * s); }
    KQVector3 operator/(float s) const { return *this * (1.0f / s); }
    KQVector3& operator+=(const KQVector3& v) { return Set(x + v.x, y + v.y, z + v.z); }
    KQVector3& operator-=(const KQVector3& v) { return Set(x - v.x, y - v.y, z - v.z); }
    KQVector3& operator*=(float s) { return Set(x * s, y * s, z * s); }
    KQVector3& operator/=(float s) { return *this *= (1.0f / s); }

    float Dot(const KQVector3& v) const { return x * v.x + y * v.y + z * v.z; }
    // this x v (right-handed).
    KQVector3 Cross(const KQVector3& v) const { return KQVector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }

    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return KQFastMath::Sqrt(LengthSquared()); }
    float DistanceSquared(const KQVector3& v) const { return (*this - v).LengthSquared(); }
    float Distance(const KQVector3& v) const { return KQFastMath::Sqrt(DistanceSquared(v)); }
    static float DistanceSquared(const KQVector3& a, const KQVector3& b) { return a.DistanceSquared(b); }
    static float Distance(const KQVector3& a, const KQVector3& b) { return a.Distance(b); }

    // Multiplies by the fast reciprocal square root of the squared length, without a
    // zero-length guard (InvSqrt asserts on it).
    KQVector3& Normalize() { return *this *= KQFastMath::InvSqrt(LengthSquared()); }
    KQVector3 Normalized() const { return KQVector3(*this).Normalize(); }

    bool IsUnit() const { return KQFabs(1.0f - Length()) < 0.001f; }
    bool IsEqual(const KQVector3& v) const { return ::IsZero(x - v.x) && ::IsZero(y - v.y) && ::IsZero(z - v.z); }
    bool operator==(const KQVector3& v) const { return IsEqual(v); }
    bool operator!=(const KQVector3& v) const { return !IsEqual(v); }
    bool IsZero() const { return ::IsZero(x) && ::IsZero(y) && ::IsZero(z); }
    bool IsValid() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    // Sets every component within the zero tolerance to exactly 0.
    KQVector3& SnapNearZero() {
        if (::IsZero(x)) x = 0.0f;
        if (::IsZero(y)) y = 0.0f;
        if (::IsZero(z)) z = 0.0f;
        return *this;
    }
};

static_assert(sizeof(KQVector3) == 12, "KQVector3 travels as three raw floats");

inline KQVector3 operator*(float s, const KQVector3& v) { return v * s; }
inline float Dot(const KQVector3& a, const KQVector3& b) { return a.Dot(b); }
inline KQVector3 Cross(const KQVector3& a, const KQVector3& b) { return a.Cross(b); }

class KQVector4 {
public:
    float x, y, z, w;

    KQVector4() = default;
    KQVector4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    float W() const { return w; }
    float& W() { return w; }
};

static_assert(sizeof(KQVector4) == 16, "KQVector4 travels as four raw floats");

// Text form "<x, y, z>"; the reader takes any text holding three numbers in order,
// then consumes a closing ">" when one follows.
std::ostream& operator<<(std::ostream& out, const KQVector3& v);
std::istream& operator>>(std::istream& in, KQVector3& v);
