// Building blocks shared by the three matrix shapes (not for other callers): row-major 3x3
// rotations, products, row scaling and rotation, determinants, adjugates, rigid inverses
// and the matrix text forms.
#pragma once

#include <cmath>
#include <istream>
#include <ostream>

#include "core/math/KQMathhelp.h"
#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"

namespace KQMatrixRows {

inline void Identity(float r[9]) {
    r[0] = 1.0f; r[1] = 0.0f; r[2] = 0.0f;
    r[3] = 0.0f; r[4] = 1.0f; r[5] = 0.0f;
    r[6] = 0.0f; r[7] = 0.0f; r[8] = 1.0f;
}

// RotX(e.z) x RotY(e.y) x RotZ(e.x): a point turns about x by e.z, then y by e.y, then z by e.x.
inline void Euler(const KQVector3& e, float r[9]) {
    const float c1 = std::cos(e.x), s1 = std::sin(e.x);
    const float c2 = std::cos(e.y), s2 = std::sin(e.y);
    const float c3 = std::cos(e.z), s3 = std::sin(e.z);
    r[0] = c1 * c2;                 r[1] = s1 * c2;                 r[2] = -s2;
    r[3] = c1 * s2 * s3 - s1 * c3;  r[4] = c1 * c3 + s1 * s2 * s3;  r[5] = c2 * s3;
    r[6] = c1 * s2 * c3 + s1 * s3;  r[7] = s1 * s2 * c3 - c1 * s3;  r[8] = c2 * c3;
}

// The rotation of q in row form; s = 2 / |q|^2 keeps it a pure rotation for any length.
inline void Quat(const KQQuat& q, float r[9]) {
    const float s = 2.0f / (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r[0] = 1.0f - s * (yy + zz); r[1] = s * (xy + wz);        r[2] = s * (xz - wy);
    r[3] = s * (xy - wz);        r[4] = 1.0f - s * (xx + zz); r[5] = s * (yz + wx);
    r[6] = s * (xz + wy);        r[7] = s * (yz - wx);        r[8] = 1.0f - s * (xx + yy);
}

inline void AxisAngle(const KQVector3& axis, float angle, float r[9]) { Quat(KQQuat(axis, angle), r); }

inline void RotationX(float a, float r[9]) {
    const float c = std::cos(a), s = std::sin(a);
    Identity(r);
    r[4] = c; r[5] = s;
    r[7] = -s; r[8] = c;
}

inline void RotationY(float a, float r[9]) {
    const float c = std::cos(a), s = std::sin(a);
    Identity(r);
    r[0] = c; r[2] = -s;
    r[6] = s; r[8] = c;
}

// p x RotZ(a) turns +x toward +y.
inline void RotationZ(float a, float r[9]) {
    const float c = std::cos(a), s = std::sin(a);
    Identity(r);
    r[0] = c; r[1] = s;
    r[3] = -s; r[4] = c;
}

inline void Diagonal(float x, float y, float z, float r[9]) {
    Identity(r);
    r[0] = x;
    r[4] = y;
    r[8] = z;
}

// out = a x b; out may be a or b.
inline void Multiply(const float a[9], const float b[9], float out[9]) {
    float t[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
    for (int i = 0; i < 9; ++i) out[i] = t[i];
}

// Replaces columns 0-2 of each of `rows` rows (row length `stride`) by row x x3:
// the matrix times x3 extended by the identity. Column 3 of a 4x4 is untouched.
inline void PostMultiply(float* m, int rows, int stride, const float x3[9]) {
    for (int r = 0; r < rows; ++r) {
        float* row = m + r * stride;
        const float a = row[0], b = row[1], c = row[2];
        row[0] = a * x3[0] + b * x3[3] + c * x3[6];
        row[1] = a * x3[1] + b * x3[4] + c * x3[7];
        row[2] = a * x3[2] + b * x3[5] + c * x3[8];
    }
}

// Scale and Rotate of the 4x4 (stride 4) and the 4x3 (stride 3): all four rows times
// the scale or rotation, so the translation row turns and scales with the rest.
inline void ScaleRows(float* m, int stride, float x, float y, float z) {
    float s[9];
    Diagonal(x, y, z, s);
    PostMultiply(m, 4, stride, s);
}

inline void RotateRows(float* m, int stride, const KQQuat& q) {
    float r[9];
    Quat(q, r);
    PostMultiply(m, 4, stride, r);
}

inline void RotateRows(float* m, int stride, const KQVector3& euler) {
    float r[9];
    Euler(euler, r);
    PostMultiply(m, 4, stride, r);
}

inline void RotateRowsX(float* m, int stride, float a) {
    float r[9];
    RotationX(a, r);
    PostMultiply(m, 4, stride, r);
}

inline void RotateRowsY(float* m, int stride, float a) {
    float r[9];
    RotationY(a, r);
    PostMultiply(m, 4, stride, r);
}

inline void RotateRowsZ(float* m, int stride, float a) {
    float r[9];
    RotationZ(a, r);
    PostMultiply(m, 4, stride, r);
}

// Determinant of the 3x3 whose rows start at m, m + stride, m + 2 * stride.
inline float Determinant(const float* m, int stride) {
    const float* r0 = m;
    const float* r1 = m + stride;
    const float* r2 = m + 2 * stride;
    return r0[0] * (r1[1] * r2[2] - r1[2] * r2[1]) - r0[1] * (r1[0] * r2[2] - r1[2] * r2[0]) +
           r0[2] * (r1[0] * r2[1] - r1[1] * r2[0]);
}

// The adjugate (transposed cofactor matrix) of a 3x3 with the given row stride, into out[9].
inline void Adjugate(const float* m, int stride, float out[9]) {
    const float* r0 = m;
    const float* r1 = m + stride;
    const float* r2 = m + 2 * stride;
    float t[9];
    t[0] = r1[1] * r2[2] - r1[2] * r2[1];
    t[1] = r0[2] * r2[1] - r0[1] * r2[2];
    t[2] = r0[1] * r1[2] - r0[2] * r1[1];
    t[3] = r1[2] * r2[0] - r1[0] * r2[2];
    t[4] = r0[0] * r2[2] - r0[2] * r2[0];
    t[5] = r0[2] * r1[0] - r0[0] * r1[2];
    t[6] = r1[0] * r2[1] - r1[1] * r2[0];
    t[7] = r0[1] * r2[0] - r0[0] * r2[1];
    t[8] = r0[0] * r1[1] - r0[1] * r1[0];
    for (int i = 0; i < 9; ++i) out[i] = t[i];
}

// Inverse of a rotation (times a uniform scale when `scaled`) plus a translation, in
// place: the 3x3 part at m with the given stride, the translation row at t.
// Scaled: the part is multiplied by 1 / |column 0|^2 first (no guard against zero).
inline void InvertRigid(float* m, int stride, float* t, bool scaled) {
    if (scaled) {
        const float k = 1.0f / (m[0] * m[0] + m[stride] * m[stride] + m[2 * stride] * m[2 * stride]);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[r * stride + c] *= k;
    }
    float nt[3];
    for (int j = 0; j < 3; ++j) nt[j] = -(m[j * stride] * t[0] + m[j * stride + 1] * t[1] + m[j * stride + 2] * t[2]);
    for (int r = 0; r < 3; ++r)
        for (int c = r + 1; c < 3; ++c) {
            float v = m[r * stride + c];
            m[r * stride + c] = m[c * stride + r];
            m[c * stride + r] = v;
        }
    t[0] = nt[0];
    t[1] = nt[1];
    t[2] = nt[2];
}


// "[<a,b,c>,<d,e,f>]": rows in angle brackets, no blanks.
inline std::ostream& WriteText(std::ostream& out, const float* m, int rows, int columns) {
    out << "[";
    for (int r = 0; r < rows; ++r) {
        out << (r ? ",<" : "<");
        for (int c = 0; c < columns; ++c) out << (c ? "," : "") << m[r * columns + c];
        out << ">";
    }
    return out << "]";
}

// Reads `count` floats in order, whatever separates them, then the closing ">" and "]".
inline std::istream& ReadText(std::istream& in, float* m, int count) {
    for (int i = 0; i < count; ++i) KQTextReadFloat(in, m[i]);
    KQTextSkipChar(in, '>');
    KQTextSkipChar(in, ']');
    return in;
}

}  // namespace KQMatrixRows
