/*
 * Checks SolveSymmetricEigen3 on diagonal, fully degenerate and general symmetric matrices. Solve
 * unpacks a Matrix into the six-value call, and Times supplies the product that the general cases
 * are tested with. Those cases have no table of answers, so they check properties instead: unit
 * length, m e parallel to e, descending order and handedness.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/KQSymmetricEigen.h"
#include "tests/core/math/MathTestSupport.h"

namespace {

// A symmetric matrix kept as its upper triangle, row by row: {3, 0, 0, 2, 0, 1} is diag(3, 2, 1).
struct Matrix {
    float m00, m01, m02, m11, m12, m22;
    KQVector3 Times(const KQVector3& v) const {
        return KQVector3(m00 * v.x + m01 * v.y + m02 * v.z, m01 * v.x + m11 * v.y + m12 * v.z,
                         m02 * v.x + m12 * v.y + m22 * v.z);
    }
};

void Solve(const Matrix& m, KQVector3& e1, KQVector3& e2, KQVector3& e3) {
    SolveSymmetricEigen3(m.m00, m.m01, m.m02, m.m11, m.m12, m.m22, e1, e2, e3);
}

TEST(SymmetricEigenTest, DiagonalMatrices) {
    const struct {
        Matrix m;
        KQVector3 e1, e2, e3;
        const char* what;
    } cases[] = {
        {{3, 0, 0, 2, 0, 1}, KQVector3(1, 0, 0), KQVector3(0, -1, 0), KQVector3(0, 0, -1), "three distinct"},
        {{2, 0, 0, 1, 0, 1}, KQVector3(1, 0, 0), KQVector3(0, 1, 0), KQVector3(0, 0, 1), "a double eigenvalue"},
    };
    for (const auto& k : cases) {
        KQVector3 e1, e2, e3;
        Solve(k.m, e1, e2, e3);
        mathtest::ExpectNear(e1, k.e1.x, k.e1.y, k.e1.z, 1e-4);
        mathtest::ExpectNear(e2, k.e2.x, k.e2.y, k.e2.z, 1e-4);
        mathtest::ExpectNear(e3, k.e3.x, k.e3.y, k.e3.z, 1e-4);
    }
}

TEST(SymmetricEigenTest, ThreeEqualEigenvaluesGiveZeroVectors) {
    for (float k : {0.0f, 1.0f, -2.5f}) {
        // Starting from 9 shows that the solver writes the zeros itself instead of leaving its
        // outputs alone.
        KQVector3 e1(9, 9, 9), e2(9, 9, 9), e3(9, 9, 9);
        Solve({k, 0, 0, k, 0, k}, e1, e2, e3);
        for (const KQVector3& e : {e1, e2, e3}) mathtest::ExpectNear(e, 0, 0, 0, 0);
    }
}

TEST(SymmetricEigenTest, GeneralMatricesGiveOrderedRightHandedAxes) {
    const Matrix cases[] = {
        {4, 1, 0.5f, 3, -0.7f, 1},
        {2, -1, 0, 2, -1, 2},
        {10, 2, 3, 8, 1, 1},
        {1, 0.5f, 0.5f, 3, 0.5f, 1},  // a double eigenvalue off the axes
    };
    for (const Matrix& m : cases) {
        KQVector3 e[3];
        Solve(m, e[0], e[1], e[2]);
        float lambda[3];
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(e[i].Length(), 1, 1e-3) << m.m00 << " axis " << i;
            // An eigenvector: m e is parallel to e.
            const KQVector3 image = m.Times(e[i]);
            // For a unit e, (m e) . e is the eigenvalue, so m e - e * lambda must vanish.
            lambda[i] = image.Dot(e[i]);
            EXPECT_NEAR((image - e[i] * lambda[i]).Length(), 0, 2e-3 * (1 + std::fabs(lambda[i]))) << m.m00 << " axis " << i;
        }
        EXPECT_GE(lambda[0] + 1e-3f, lambda[1]) << m.m00;
        EXPECT_GE(lambda[1] + 1e-3f, lambda[2]) << m.m00;
        // The triple product is 1 for right-handed axes and would be -1 for mirrored ones.
        EXPECT_NEAR(e[0].Cross(e[1]).Dot(e[2]), 1, 2e-3) << m.m00;
    }
}

}  // namespace
