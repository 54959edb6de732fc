// Helpers of the math tests: double-precision reference matrices (row vectors,
// row-major) to compare the float code against.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "core/math/KQMatrix.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQMatrix43.h"
#include "core/math/KQVector.h"

namespace mathtest {

// 3x3 double matrix for row vectors.
struct D3 {
    // Element m[i][j] is row i, column j, and a point p is mapped as p x M, so row i is the image
    // of unit axis i. In a product A * B the left operand acts first.
    double m[3][3];

    static D3 Identity() {
        D3 r{};
        for (int i = 0; i < 3; ++i) r.m[i][i] = 1.0;
        return r;
    }
    // The elementary rotations of the library: p x RotZ(a) turns +x toward +y.
    static D3 RotX(double a) {
        D3 r = Identity();
        r.m[1][1] = std::cos(a); r.m[1][2] = std::sin(a);
        r.m[2][1] = -std::sin(a); r.m[2][2] = std::cos(a);
        return r;
    }
    static D3 RotY(double a) {
        D3 r = Identity();
        r.m[0][0] = std::cos(a); r.m[0][2] = -std::sin(a);
        r.m[2][0] = std::sin(a); r.m[2][2] = std::cos(a);
        return r;
    }
    static D3 RotZ(double a) {
        D3 r = Identity();
        r.m[0][0] = std::cos(a); r.m[0][1] = std::sin(a);
        r.m[1][0] = -std::sin(a); r.m[1][1] = std::cos(a);
        return r;
    }
    // Rodrigues' rotation about a unit axis, right-handed, in row-vector form.
    static D3 AxisAngle(double x, double y, double z, double angle) {
        // The axis may have any non-zero length, as in (0, 1, 1), because it is divided by its own
        // length here. A zero axis would turn every element into NaN.
        const double len = std::sqrt(x * x + y * y + z * z);
        x /= len; y /= len; z /= len;
        const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
        // Column-vector matrix R; the row-vector form is its transpose.
        const double R[3][3] = {{c + x * x * k, x * y * k - z * s, x * z * k + y * s},
                                {y * x * k + z * s, c + y * y * k, y * z * k - x * s},
                                {z * x * k - y * s, z * y * k + x * s, c + z * z * k}};
        D3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = R[j][i];
        return r;
    }
    D3 operator*(const D3& b) const {
        D3 r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) r.m[i][j] += m[i][k] * b.m[k][j];
        return r;
    }
    // p x M.
    void Apply(const double p[3], double out[3]) const {
        for (int j = 0; j < 3; ++j) out[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j];
    }
};

// 4x4 double matrix.
struct D4 {
    double m[4][4];

    // Widening float to double is exact, so the reference starts from the very values the float
    // code sees and a difference can come only from the arithmetic after it.
    static D4 From(const KQMatrix& a) {
        D4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[i * 4 + j];
        return r;
    }
    // A 4x3 holds four rows of three floats, so its translation element (3, 0) is a.m[9]. The
    // column it does not store is taken as (0, 0, 0, 1): the braces zero it and the last
    // assignment sets the corner.
    static D4 From(const KQMatrix43& a) {
        D4 r{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i * 3 + j];
        r.m[3][3] = 1.0;
        return r;
    }
    D4 operator*(const D4& b) const {
        // The sums are accumulated with +=, so the result has to start at zero. It is a separate
        // object, which lets a matrix be multiplied by itself.
        D4 r{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) r.m[i][j] += m[i][k] * b.m[k][j];
        return r;
    }
    // Gauss-Jordan inverse with partial pivoting; false when singular.
    bool Inverse(D4& out) const {
        // Left half: this matrix. Right half: the identity. The row operations that turn the left
        // half into the identity turn the right half into the inverse.
        double a[4][8];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 8; ++j) a[i][j] = j < 4 ? m[i][j] : (j - 4 == i ? 1.0 : 0.0);
        for (int c = 0; c < 4; ++c) {
            // The row at or below c with the largest absolute value in column c becomes the pivot
            // row. For the column (2, 0, 1, 5) of SampleMatrix that is row 3, which is swapped to
            // the top.
            int p = c;
            for (int r = c + 1; r < 4; ++r)
                if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
            // Leaves before out is written, so after false the caller's matrix holds what it held
            // before.
            if (std::fabs(a[p][c]) < 1e-300) return false;
            for (int j = 0; j < 8; ++j) std::swap(a[c][j], a[p][j]);
            // The pivot is copied first because the loop changes a[c][c] to 1 on its way; dividing
            // by the element itself would leave the later columns unscaled.
            const double d = a[c][c];
            for (int j = 0; j < 8; ++j) a[c][j] /= d;
            for (int r = 0; r < 4; ++r) {
                if (r == c) continue;
                // Copied for the same reason as the pivot: a[r][c] becomes 0 at j == c, while the
                // columns after it still need the factor.
                const double f = a[r][c];
                for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
            }
        }
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) out.m[i][j] = a[i][j + 4];
        return true;
    }
    double Determinant() const {
        // Laplace expansion; fine for tests.
        double det = 0.0;
        // Expands along row 0. For each column c, sub collects rows 1 to 3 without that column; k
        // advances only on a kept column, which closes the gap.
        for (int c = 0; c < 4; ++c) {
            double sub[3][3];
            for (int i = 1; i < 4; ++i) {
                int k = 0;
                for (int j = 0; j < 4; ++j)
                    if (j != c) sub[i - 1][k++] = m[i][j];
            }
            const double minor = sub[0][0] * (sub[1][1] * sub[2][2] - sub[1][2] * sub[2][1]) -
                                 sub[0][1] * (sub[1][0] * sub[2][2] - sub[1][2] * sub[2][0]) +
                                 sub[0][2] * (sub[1][0] * sub[2][1] - sub[1][1] * sub[2][0]);
            det += ((c & 1) ? -1.0 : 1.0) * m[0][c] * minor;
        }
        return det;
    }
};

// The tolerance is absolute, not relative. EXPECT_NEAR does not stop the test, so one run reports
// every element that is off, with its position.
inline void ExpectNear(const KQMatrix& a, const D4& ref, double tolerance) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i * 4 + j], ref.m[i][j], tolerance) << "element (" << i << "," << j << ")";
}

// Column 3 of ref is not compared, since a 4x3 has nothing to hold against it.
inline void ExpectNear(const KQMatrix43& a, const D4& ref, double tolerance) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.m[i * 3 + j], ref.m[i][j], tolerance) << "element (" << i << "," << j << ")";
}

// The stride is the number of floats per row in memory: 4 reads the upper 3x3 block of a 4x4, 3
// reads a 3x3 or the first three rows of a 4x3. Element (1, 0) is at index 4 or 3 accordingly.
inline void ExpectNear(const float* rows3x3, int stride, const D3& ref, double tolerance) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(rows3x3[i * stride + j], ref.m[i][j], tolerance) << "element (" << i << "," << j << ")";
}

inline void ExpectNear(const KQVector3& v, double x, double y, double z, double tolerance) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// A fixed, well-conditioned general 4x4 and affine 4x3 for product and inverse tests.
inline KQMatrix SampleMatrix() {
    // Column 3 is (0.25, -0.5, 0.75, 1), so code that wrongly assumes an affine matrix gives
    // visibly different results. Several tests write out expected sums from these elements and
    // must change with them.
    return KQMatrix(2.0f, 0.5f, -1.0f, 0.25f, 0.0f, 3.0f, 1.5f, -0.5f, 1.0f, -2.0f, 4.0f, 0.75f, 5.0f, -3.0f, 2.0f, 1.0f);
}
// Three linear rows, then the translation (4, -2, 7). The determinant is 9.75 + 0.59375 - 0.125 =
// 10.21875, far from any singularity threshold.
inline KQMatrix43 SampleAffine() {
    return KQMatrix43(1.5f, 0.25f, -0.5f, -0.75f, 2.0f, 0.5f, 0.25f, -1.0f, 3.0f, 4.0f, -2.0f, 7.0f);
}

}  // namespace mathtest
