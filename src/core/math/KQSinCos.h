// KQSinCos: the sine and cosine of one float angle together, without a library call, for
// loops that turn many things a frame (particle spin and point sprites).
#pragma once

#include <cmath>
#include <cstdint>

// Sine and cosine of angle (radians). Both are computed in double: the angle is reduced by
// pi/2 in two steps (exact for angles below 2^20), then two polynomials of degree 13 and 14
// on [-pi/4, pi/4] give about 1e-16 of relative error before the one rounding to float, so
// the results are the correctly rounded ones but in rare cases.
// Larger, infinite and NaN angles go to the library functions.
inline void KQSinCos(float angle, float& sine, float& cosine) {
    const double x = angle;
    if (!(std::fabs(x) < 1048576.0)) {
        sine = std::sin(angle);
        cosine = std::cos(angle);
        return;
    }
    if (x == 0.0) {  // keeps the sign of a zero angle in the sine
        sine = angle;
        cosine = 1.0f;
        return;
    }
    constexpr double kTwoOverPi = 6.36619772367581382433e-01;
    constexpr double kHalfPiHigh = 1.57079632673412561417e+00;  // the first 33 bits of pi/2
    constexpr double kHalfPiLow = 6.07710050650619224932e-11;   // pi/2 less the above
    constexpr double kRound = 6755399441055744.0;               // 1.5 x 2^52: drops the fraction
    const double quarter = (x * kTwoOverPi + kRound) - kRound;  // the nearest whole quarter turn
    const double r = (x - quarter * kHalfPiHigh) - quarter * kHalfPiLow;
    // Each polynomial in pairs of terms (z and z^2 powers side by side), so that the sine's
    // and the cosine's halves need no long chain of dependent steps.
    const double z = r * r;
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double sLow = -1.66666666666666324348e-01 + z * 8.33333333332248946124e-03;
    const double sMid = -1.98412698298579493134e-04 + z * 2.75573137070700676789e-06;
    const double sHigh = -2.50507602534068634195e-08 + z * 1.58969099521155010221e-10;
    const double s = r + r * z * (sLow + z2 * sMid + z4 * sHigh);
    const double cLow = 4.16666666666666019037e-02 + z * -1.38888888888741095749e-03;
    const double cMid = 2.48015872894767294178e-05 + z * -2.75573143513906633035e-07;
    const double cHigh = 2.08757232129817482790e-09 + z * -1.13596475577881948265e-11;
    const double c = 1.0 - 0.5 * z + z2 * (cLow + z2 * cMid + z4 * cHigh);
    switch (static_cast<std::int64_t>(quarter) & 3) {
        case 0: sine = static_cast<float>(s); cosine = static_cast<float>(c); break;
        case 1: sine = static_cast<float>(c); cosine = static_cast<float>(-s); break;
        case 2: sine = static_cast<float>(-s); cosine = static_cast<float>(-c); break;
        default: sine = static_cast<float>(-c); cosine = static_cast<float>(s); break;
    }
}
