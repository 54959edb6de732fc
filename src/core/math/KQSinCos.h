// KQSinCos: the sine and cosine of one float angle together, without a library call, for
// loops that turn many things a frame (particle spin and point sprites); KQSinCosBlock does
// a fixed block of angles side by side with the same results, and KQSinCosRun a run of them
// four at a time in SSE2 vectors (KQSinCosRunWide: in AVX2 vectors).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KQSinCosDetail {

constexpr double kInRange = 1048576.0;  // 2^20: the reduction below is exact under it

// The reduction's constants and the polynomials' coefficients (each named by its power of
// the remainder), shared by the single, SSE2 and AVX2 forms so that they agree bit for bit.
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;  // the first 33 bits of pi/2
constexpr double kHalfPiLow = 6.07710050650619224932e-11;   // pi/2 less the above
constexpr double kRound = 6755399441055744.0;               // 1.5 x 2^52: drops the fraction
constexpr double kSin3 = -1.66666666666666324348e-01;
constexpr double kSin5 = 8.33333333332248946124e-03;
constexpr double kSin7 = -1.98412698298579493134e-04;
constexpr double kSin9 = 2.75573137070700676789e-06;
constexpr double kSin11 = -2.50507602534068634195e-08;
constexpr double kSin13 = 1.58969099521155010221e-10;
constexpr double kCos4 = 4.16666666666666019037e-02;
constexpr double kCos6 = -1.38888888888741095749e-03;
constexpr double kCos8 = 2.48015872894767294178e-05;
constexpr double kCos10 = -2.75573143513906633035e-07;
constexpr double kCos12 = 2.08757232129817482790e-09;
constexpr double kCos14 = -1.13596475577881948265e-11;

// The angle reduced by pi/2 in two steps (exact for angles below 2^20), then two
// polynomials of degree 13 and 14 on [-pi/4, pi/4]: s and c are the sine and cosine of the
// remainder, and the low two bits of `quarterBits` are the number of quarter turns taken
// off (mod 4). Meaningless outside the range; no branch, so blocks of it run side by side.
inline void Reduce(double x, double& s, double& c, std::uint64_t& quarterBits) {
    // The sum holds the nearest whole quarter turn in its low mantissa bits (two's
    // complement below zero, as 2^51 is a multiple of 4).
    const double rounded = x * kTwoOverPi + kRound;
    quarterBits = std::bit_cast<std::uint64_t>(rounded);
    const double quarter = rounded - kRound;
    const double r = (x - quarter * kHalfPiHigh) - quarter * kHalfPiLow;
    // Each polynomial in pairs of terms (z and z^2 powers side by side), so that the sine's
    // and the cosine's halves need no long chain of dependent steps.
    const double z = r * r;
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double sLow = kSin3 + z * kSin5;
    const double sMid = kSin7 + z * kSin9;
    const double sHigh = kSin11 + z * kSin13;
    s = r + r * z * (sLow + z2 * sMid + z4 * sHigh);
    const double cLow = kCos4 + z * kCos6;
    const double cMid = kCos8 + z * kCos10;
    const double cHigh = kCos12 + z * kCos14;
    c = 1.0 - 0.5 * z + z2 * (cLow + z2 * cMid + z4 * cHigh);
}

// The sine and cosine of the whole angle from the remainder's and the quarter turns: odd
// quarters swap the two, and each takes the sign of its quadrant. Done on the bits (a mask
// and a sign flip), so it needs no branch either.
inline void Quadrant(double s, double c, std::uint64_t quarterBits, float& sine, float& cosine) {
    const std::uint64_t sBits = std::bit_cast<std::uint64_t>(s);
    const std::uint64_t cBits = std::bit_cast<std::uint64_t>(c);
    const std::uint64_t swap = 0u - (quarterBits & 1u);
    const std::uint64_t sineBits = ((sBits & ~swap) | (cBits & swap)) ^ ((quarterBits & 2u) << 62);
    const std::uint64_t cosineBits = ((cBits & ~swap) | (sBits & swap)) ^ (((quarterBits + 1u) & 2u) << 62);
    sine = static_cast<float>(std::bit_cast<double>(sineBits));
    cosine = static_cast<float>(std::bit_cast<double>(cosineBits));
}

}  // namespace KQSinCosDetail

// Sine and cosine of angle (radians). Both are computed in double; the polynomials give
// about 1e-16 of relative error before the one rounding to float, so the results are the
// correctly rounded ones but in rare cases. Larger, infinite and NaN angles go to the
// library functions.
inline void KQSinCos(float angle, float& sine, float& cosine) {
    const double x = angle;
    if (!(std::fabs(x) < KQSinCosDetail::kInRange)) {
        sine = std::sin(angle);
        cosine = std::cos(angle);
        return;
    }
    if (x == 0.0) {  // keeps the sign of a zero angle in the sine
        sine = angle;
        cosine = 1.0f;
        return;
    }
    double s = 0.0, c = 0.0;
    std::uint64_t quarterBits = 0;
    KQSinCosDetail::Reduce(x, s, c, quarterBits);
    KQSinCosDetail::Quadrant(s, c, quarterBits, sine, cosine);
}

#if defined(__SSE2__)
namespace KQSinCosDetail {

// Reduce and Quadrant for two angles at once, operation for operation (so bit for bit):
// every step is an IEEE double sum, product or bit operation, the same in a lane of a
// vector as alone.
inline void PairSinCos(__m128d x, __m128d& sine, __m128d& cosine) {
    const __m128d kRoundPair = _mm_set1_pd(kRound);
    const __m128d rounded = _mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(kTwoOverPi)), kRoundPair);
    const __m128i quarterBits = _mm_castpd_si128(rounded);
    const __m128d quarter = _mm_sub_pd(rounded, kRoundPair);
    const __m128d r = _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(quarter, _mm_set1_pd(kHalfPiHigh))),
                                 _mm_mul_pd(quarter, _mm_set1_pd(kHalfPiLow)));
    const __m128d z = _mm_mul_pd(r, r);
    const __m128d z2 = _mm_mul_pd(z, z);
    const __m128d z4 = _mm_mul_pd(z2, z2);
    // a + z x b, as each term pair of the polynomials.
    const auto terms = [z](double a, double b) { return _mm_add_pd(_mm_set1_pd(a), _mm_mul_pd(z, _mm_set1_pd(b))); };
    const __m128d sLow = terms(kSin3, kSin5);
    const __m128d sMid = terms(kSin7, kSin9);
    const __m128d sHigh = terms(kSin11, kSin13);
    const __m128d sSum = _mm_add_pd(_mm_add_pd(sLow, _mm_mul_pd(z2, sMid)), _mm_mul_pd(z4, sHigh));
    const __m128d s = _mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(r, z), sSum));
    const __m128d cLow = terms(kCos4, kCos6);
    const __m128d cMid = terms(kCos8, kCos10);
    const __m128d cHigh = terms(kCos12, kCos14);
    const __m128d cSum = _mm_add_pd(_mm_add_pd(cLow, _mm_mul_pd(z2, cMid)), _mm_mul_pd(z4, cHigh));
    const __m128d c = _mm_add_pd(_mm_sub_pd(_mm_set1_pd(1.0), _mm_mul_pd(_mm_set1_pd(0.5), z)), _mm_mul_pd(z2, cSum));

    const __m128i sBits = _mm_castpd_si128(s);
    const __m128i cBits = _mm_castpd_si128(c);
    const __m128i one = _mm_set1_epi64x(1);
    const __m128i two = _mm_set1_epi64x(2);
    const __m128i swap = _mm_sub_epi64(_mm_setzero_si128(), _mm_and_si128(quarterBits, one));
    const __m128i sineSign = _mm_slli_epi64(_mm_and_si128(quarterBits, two), 62);
    const __m128i cosineSign = _mm_slli_epi64(_mm_and_si128(_mm_add_epi64(quarterBits, one), two), 62);
    sine = _mm_castsi128_pd(
        _mm_xor_si128(_mm_or_si128(_mm_andnot_si128(swap, sBits), _mm_and_si128(cBits, swap)), sineSign));
    cosine = _mm_castsi128_pd(
        _mm_xor_si128(_mm_or_si128(_mm_andnot_si128(swap, cBits), _mm_and_si128(sBits, swap)), cosineSign));
}

// The zero and out-of-range lanes (rare) of four results redone one at a time.
[[gnu::always_inline]] inline void RedoSpecial(__m128 angles, __m128& sines, __m128& cosines) {
    const __m128 magnitude = _mm_and_ps(angles, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    // Not below the range (NaN included), or zero.
    const __m128 special = _mm_or_ps(_mm_cmpnlt_ps(magnitude, _mm_set1_ps(static_cast<float>(kInRange))),
                                     _mm_cmpeq_ps(angles, _mm_setzero_ps()));
    const int lanes = _mm_movemask_ps(special);
    if (lanes == 0) return;
    alignas(16) float a[4], s[4], c[4];
    _mm_store_ps(a, angles);
    _mm_store_ps(s, sines);
    _mm_store_ps(c, cosines);
    for (int j = 0; j < 4; ++j) {
        if (lanes & (1 << j)) KQSinCos(a[j], s[j], c[j]);
    }
    sines = _mm_load_ps(s);
    cosines = _mm_load_ps(c);
}

}  // namespace KQSinCosDetail

// The sines and cosines of four angles, each as KQSinCos gives it: two pairs in double,
// then the zero and out-of-range lanes redone one at a time.
inline void KQSinCos4(__m128 angles, __m128& sines, __m128& cosines) {
    __m128d sLow, cLow, sHigh, cHigh;
    KQSinCosDetail::PairSinCos(_mm_cvtps_pd(angles), sLow, cLow);
    KQSinCosDetail::PairSinCos(_mm_cvtps_pd(_mm_movehl_ps(angles, angles)), sHigh, cHigh);
    sines = _mm_movelh_ps(_mm_cvtpd_ps(sLow), _mm_cvtpd_ps(sHigh));
    cosines = _mm_movelh_ps(_mm_cvtpd_ps(cLow), _mm_cvtpd_ps(cHigh));
    KQSinCosDetail::RedoSpecial(angles, sines, cosines);
}

// The sines and cosines of `count` angles (a multiple of four), each as KQSinCos gives it.
inline void KQSinCosRun(const float* angles, float* sines, float* cosines, int count) {
    for (int j = 0; j < count; j += 4) {
        __m128 s, c;
        KQSinCos4(_mm_loadu_ps(angles + j), s, c);
        _mm_storeu_ps(sines + j, s);
        _mm_storeu_ps(cosines + j, c);
    }
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace KQSinCosDetail {

// a + z x b, as each term pair of the polynomials.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d QuadTerms(__m256d z, double a, double b) {
    return _mm256_add_pd(_mm256_set1_pd(a), _mm256_mul_pd(z, _mm256_set1_pd(b)));
}

// PairSinCos for four angles in one vector of doubles, without the redo of special ones.
[[gnu::target("avx2"), gnu::always_inline]] inline void QuadSinCos(__m128 angles, __m128& sines, __m128& cosines) {
    const __m256d x = _mm256_cvtps_pd(angles);
    const __m256d kRoundQuad = _mm256_set1_pd(kRound);
    const __m256d rounded = _mm256_add_pd(_mm256_mul_pd(x, _mm256_set1_pd(kTwoOverPi)), kRoundQuad);
    const __m256i quarterBits = _mm256_castpd_si256(rounded);
    const __m256d quarter = _mm256_sub_pd(rounded, kRoundQuad);
    const __m256d r = _mm256_sub_pd(_mm256_sub_pd(x, _mm256_mul_pd(quarter, _mm256_set1_pd(kHalfPiHigh))),
                                    _mm256_mul_pd(quarter, _mm256_set1_pd(kHalfPiLow)));
    const __m256d z = _mm256_mul_pd(r, r);
    const __m256d z2 = _mm256_mul_pd(z, z);
    const __m256d z4 = _mm256_mul_pd(z2, z2);
    const __m256d sLow = QuadTerms(z, kSin3, kSin5);
    const __m256d sMid = QuadTerms(z, kSin7, kSin9);
    const __m256d sHigh = QuadTerms(z, kSin11, kSin13);
    const __m256d sSum = _mm256_add_pd(_mm256_add_pd(sLow, _mm256_mul_pd(z2, sMid)), _mm256_mul_pd(z4, sHigh));
    const __m256d s = _mm256_add_pd(r, _mm256_mul_pd(_mm256_mul_pd(r, z), sSum));
    const __m256d cLow = QuadTerms(z, kCos4, kCos6);
    const __m256d cMid = QuadTerms(z, kCos8, kCos10);
    const __m256d cHigh = QuadTerms(z, kCos12, kCos14);
    const __m256d cSum = _mm256_add_pd(_mm256_add_pd(cLow, _mm256_mul_pd(z2, cMid)), _mm256_mul_pd(z4, cHigh));
    const __m256d c = _mm256_add_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(_mm256_set1_pd(0.5), z)),
                                    _mm256_mul_pd(z2, cSum));

    const __m256i sBits = _mm256_castpd_si256(s);
    const __m256i cBits = _mm256_castpd_si256(c);
    const __m256i one = _mm256_set1_epi64x(1);
    const __m256i two = _mm256_set1_epi64x(2);
    const __m256i swap = _mm256_sub_epi64(_mm256_setzero_si256(), _mm256_and_si256(quarterBits, one));
    const __m256i sineSign = _mm256_slli_epi64(_mm256_and_si256(quarterBits, two), 62);
    const __m256i cosineSign = _mm256_slli_epi64(_mm256_and_si256(_mm256_add_epi64(quarterBits, one), two), 62);
    const __m256i sine =
        _mm256_xor_si256(_mm256_or_si256(_mm256_andnot_si256(swap, sBits), _mm256_and_si256(cBits, swap)), sineSign);
    const __m256i cosine =
        _mm256_xor_si256(_mm256_or_si256(_mm256_andnot_si256(swap, cBits), _mm256_and_si256(sBits, swap)), cosineSign);
    sines = _mm256_cvtpd_ps(_mm256_castsi256_pd(sine));
    cosines = _mm256_cvtpd_ps(_mm256_castsi256_pd(cosine));
}

}  // namespace KQSinCosDetail

// The sines and cosines of `count` angles (a multiple of four), each as KQSinCos gives it,
// four in one vector of doubles, on machines with AVX2 (the caller checks, KQHasAVX2): the
// same operations, so the same bits (AVX2 brings no fused multiply-add, so no product and
// sum are ever made one step). Eight at a time, two fours whose steps overlap.
[[gnu::target("avx2")]] inline void KQSinCosRunWide(const float* angles, float* sines, float* cosines, int count) {
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        const __m128 low = _mm_loadu_ps(angles + j), high = _mm_loadu_ps(angles + j + 4);
        __m128 sLow, cLow, sHigh, cHigh;
        KQSinCosDetail::QuadSinCos(low, sLow, cLow);
        KQSinCosDetail::QuadSinCos(high, sHigh, cHigh);
        KQSinCosDetail::RedoSpecial(low, sLow, cLow);
        KQSinCosDetail::RedoSpecial(high, sHigh, cHigh);
        _mm_storeu_ps(sines + j, sLow);
        _mm_storeu_ps(cosines + j, cLow);
        _mm_storeu_ps(sines + j + 4, sHigh);
        _mm_storeu_ps(cosines + j + 4, cHigh);
    }
    if (j < count) {
        const __m128 last = _mm_loadu_ps(angles + j);
        __m128 s, c;
        KQSinCosDetail::QuadSinCos(last, s, c);
        KQSinCosDetail::RedoSpecial(last, s, c);
        _mm_storeu_ps(sines + j, s);
        _mm_storeu_ps(cosines + j, c);
    }
}

// Whether this machine runs AVX2 code (asked once).
inline bool KQHasAVX2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// The sines and cosines of kCount angles, each as KQSinCos gives it. Four at a time where
// the machine has SSE2; otherwise the block is worked without a branch (so the compiler may
// do several angles at once), and zero and out-of-range angles are then redone one at a time.
template <int kCount>
inline void KQSinCosBlock(const float (&angles)[kCount], float (&sines)[kCount], float (&cosines)[kCount]) {
#if defined(__SSE2__)
    if constexpr (kCount % 4 == 0) {
        KQSinCosRun(angles, sines, cosines, kCount);
        return;
    }
#endif
    bool special = false;
    for (int j = 0; j < kCount; ++j) {
        const double x = angles[j];
        double s = 0.0, c = 0.0;
        std::uint64_t quarterBits = 0;
        KQSinCosDetail::Reduce(x, s, c, quarterBits);
        KQSinCosDetail::Quadrant(s, c, quarterBits, sines[j], cosines[j]);
        special |= !(std::fabs(x) < KQSinCosDetail::kInRange) || x == 0.0;
    }
    if (!special) return;
    for (int j = 0; j < kCount; ++j) {
        const double x = angles[j];
        if (!(std::fabs(x) < KQSinCosDetail::kInRange) || x == 0.0) KQSinCos(angles[j], sines[j], cosines[j]);
    }
}
