#include "core/math/KQSymmetricEigen.h"

#include <cmath>

namespace {

struct Symmetric3 {
    float m00, m01, m02, m11, m12, m22;
};

// A vector of the null space of (m - lambda I) for a single eigenvalue: the cross product
// of two rows (r1 x r2, -(r0 x r2) or r0 x r1), taken from the largest cofactor.
KQVector3 Eigenvector(const Symmetric3& m, float lambda) {
    const float a = m.m00 - lambda, d = m.m11 - lambda, f = m.m22 - lambda;
    const float e1 = d * f - m.m12 * m.m12;
    const float c1 = m.m02 * m.m12 - m.m01 * f;
    const float a1 = m.m01 * m.m12 - m.m02 * d;
    const float d1 = a * f - m.m02 * m.m02;
    const float b1 = m.m01 * m.m02 - m.m12 * a;
    const float h1 = a * d - m.m01 * m.m01;
    const float magnitudes[6] = {std::fabs(e1), std::fabs(c1), std::fabs(a1), std::fabs(d1), std::fabs(b1), std::fabs(h1)};
    int winner = 0;
    for (int i = 1; i < 6; ++i)
        if (magnitudes[i] > magnitudes[winner]) winner = i;
    switch (winner) {
        case 0: return KQVector3(e1, c1, a1);
        case 1:
        case 3: return KQVector3(c1, d1, b1);
        default: return KQVector3(a1, b1, h1);
    }
}

// Two vectors spanning the plane of a repeated eigenvalue: perpendicular to the row of
// (m - lambda I) that holds its largest entry. All zero for three equal eigenvalues.
void EigenvectorsOfDoubleRoot(const Symmetric3& m, float lambda, KQVector3& u, KQVector3& w) {
    const float a = m.m00 - lambda, d = m.m11 - lambda, f = m.m22 - lambda;
    const float magnitudes[6] = {std::fabs(a), std::fabs(m.m01), std::fabs(m.m02),
                                 std::fabs(d), std::fabs(m.m12), std::fabs(f)};
    int winner = 0;
    for (int i = 1; i < 6; ++i)
        if (magnitudes[i] > magnitudes[winner]) winner = i;
    if (winner <= 2) {
        if (winner == 2) {
            u = KQVector3(m.m02, 0.0f, -a);
            w = KQVector3(-m.m01 * a, a * a + m.m02 * m.m02, -m.m01 * m.m02);
        } else {
            u = KQVector3(-m.m01, a, 0.0f);
            w = KQVector3(-m.m02 * a, -m.m02 * m.m01, a * a + m.m01 * m.m01);
        }
    } else if (winner <= 4) {
        u = KQVector3(0.0f, -m.m12, d);
        w = KQVector3(d * d + m.m12 * m.m12, -m.m01 * d, -m.m01 * m.m12);
    } else {
        u = KQVector3(0.0f, -f, m.m12);
        w = KQVector3(m.m12 * m.m12 + f * f, -m.m02 * m.m12, -m.m02 * f);
    }
}

// Fast normalisation that leaves a zero vector at zero.
void NormalizeOrKeepZero(KQVector3& v) {
    if (v.LengthSquared() >= FLT_EPSILON_SQUARED) v.Normalize();
}

}  // namespace

void SolveSymmetricEigen3(float m00, float m01, float m02, float m11, float m12, float m22, KQVector3& e1,
                          KQVector3& e2, KQVector3& e3) {
    const Symmetric3 m{m00, m01, m02, m11, m12, m22};
    // The characteristic cubic: trace, sum of principal minors, determinant.
    const float tr = m00 + m11 + m22;
    const float c2 = m00 * m11 - m01 * m01 + m00 * m22 - m02 * m02 + m11 * m22 - m12 * m12;
    const float det = m00 * m11 * m22 + 2.0f * m01 * m02 * m12 - m00 * m12 * m12 - m11 * m02 * m02 - m22 * m01 * m01;
    // Reduced to t^3 + p t + q with the discriminant D.
    const float p = (3.0f * c2 - tr * tr) / 3.0f;
    const float q = (9.0f * c2 * tr - 2.0f * tr * tr * tr - 27.0f * det) / 27.0f;
    const float h = q / 2.0f;
    const float D = p * p * p / 27.0f + h * h;

    if (D > 1e-6f) {
        e1 = KQVector3(1.0f, 0.0f, 0.0f);
        e2 = KQVector3(0.0f, 1.0f, 0.0f);
        e3 = KQVector3(0.0f, 0.0f, 1.0f);
        return;
    }
    const float mean = tr / 3.0f;
    if (D < -1e-6f) {
        // Three distinct eigenvalues, by the trigonometric solution.
        const float theta = std::atan2(std::sqrt(-D), -h) / 3.0f;
        const float rho = std::pow(std::fabs(std::sqrt(h * h - D)), 0.33333334f);
        const float cosine = std::cos(theta), sine = std::sin(theta);
        const float root3 = std::sqrt(3.0f);
        const float lambda1 = mean + 2.0f * rho * cosine;
        e1 = Eigenvector(m, lambda1);
        const float lambda2 = mean - rho * (root3 * sine + cosine);
        e2 = Eigenvector(m, lambda2);
        const float lambda3 = mean - rho * (cosine - root3 * sine);
        if (lambda3 > lambda1) {
            e3 = e2;
            e2 = e1;
            e1 = Eigenvector(m, lambda3);
        } else if (lambda3 > lambda2) {
            e3 = e2;
            e2 = Eigenvector(m, lambda3);
        } else {
            e3 = Eigenvector(m, lambda3);
        }
    } else {
        // A repeated eigenvalue.
        float w = std::pow(std::fabs(h), 0.33333334f);
        if (h < 0.0f) w = -w;
        const float repeated = mean + w;
        EigenvectorsOfDoubleRoot(m, repeated, e1, e2);
        const float single = mean - 2.0f * w;
        if (single > repeated) {
            e3 = e2;
            e2 = e1;
            e1 = Eigenvector(m, single);
        } else {
            e3 = Eigenvector(m, single);
        }
    }
    NormalizeOrKeepZero(e1);
    NormalizeOrKeepZero(e2);
    NormalizeOrKeepZero(e3);
    if (e1.Cross(e2).Dot(e3) < 0.0f) e3 = -e3;
}
