// SimWireForms: the compact forms in which simulation records send positions, unit vectors
// and wide names: a position as three 16-bit values of 1/64 m, a unit vector as two 16-bit
// words with the sign of z in bit 0 of one of them, a name as a 32-bit count and its 16-bit
// characters. Reads check the bytes left first and fail the reader, never the program.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/debug/KQAssertText.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class VokStreamReader;

// trunc(value x factor) as a 16-bit value; beyond the form, the nearest value it holds; a
// value that is not a finite number is 0. The conversion truncates toward zero once the
// value is held to fit. Inline and without branches, as the senders quantise every vector
// of a frame: where there is a vector unit, a vector's components are held and converted
// together (a compiler turns plain float clamps to constants into jumps).
inline std::int16_t SimQuantise(float value, float factor) {
    float scaled = value * factor;
    scaled = std::fabs(scaled) <= std::numeric_limits<float>::max() ? scaled : 0.0f;  // NaN and the infinities fail the test
    scaled = scaled < -32768.0f ? -32768.0f : scaled;
    scaled = scaled > 32767.0f ? 32767.0f : scaled;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(scaled));
}

// A vector's three components, each as SimQuantise gives it.
struct SimFixedVector {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t z = 0;
};
inline SimFixedVector SimQuantiseVector(const KQVector3& value, float factor) {
#if defined(__SSE2__)
    const __m128 scaled = _mm_mul_ps(_mm_setr_ps(value.x, value.y, value.z, 0.0f), _mm_set1_ps(factor));
    const __m128 magnitude = _mm_and_ps(scaled, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    // All ones for a finite component; a NaN or an infinity is cleared to 0.
    const __m128 finite = _mm_cmple_ps(magnitude, _mm_set1_ps(std::numeric_limits<float>::max()));
    const __m128 held =
        _mm_min_ps(_mm_max_ps(_mm_and_ps(scaled, finite), _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
    const __m128i ints = _mm_cvttps_epi32(held);
    const __m128i words = _mm_packs_epi32(ints, ints);
    return SimFixedVector{static_cast<std::int16_t>(_mm_extract_epi16(words, 0)),
                          static_cast<std::int16_t>(_mm_extract_epi16(words, 1)),
                          static_cast<std::int16_t>(_mm_extract_epi16(words, 2))};
#else
    return SimFixedVector{SimQuantise(value.x, factor), SimQuantise(value.y, factor), SimQuantise(value.z, factor)};
#endif
}

// Each coordinate times 64, truncated toward zero; one beyond ±32767/64 m travels as the
// nearest value the form holds.
void SimWriteLocation(std::ostream& out, const KQVector3& position);
KQVector3 SimReadLocation(VokStreamReader& in);

struct SimUnitWords {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
};
// trunc((c + 1) x 32767), held to the word, bit 0 cleared; what is no number is 0.
inline std::uint16_t SimUnitWord(float c) {
    float scaled = (c + 1.0f) * 32767.0f;
    scaled = std::fabs(scaled) <= std::numeric_limits<float>::max() ? scaled : 0.0f;
    scaled = scaled < 0.0f ? 0.0f : scaled;
    scaled = scaled > 65535.0f ? 65535.0f : scaled;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(scaled) & ~1u);
}
// wx = SimUnitWord(x), wy likewise; bit 0 of wx set when z >= 0, else bit 0 of wy. Reports a
// component outside [-1, 1] or a vector that is not a unit vector (its length within 0.001
// of 1, tested on the square), and sends it as it truncates. The checks are made together
// and reported apart only when one fails; x and y are converted together where there is a
// vector unit.
[[gnu::cold, gnu::noinline]] void SimReportUnitVectorFault(const KQVector3& unit);
inline SimUnitWords SimUnitVectorToWords(const KQVector3& unit) {
    const float lengthSquared = unit.x * unit.x + unit.y * unit.y + unit.z * unit.z;
    const bool unitLength = (lengthSquared > 0.998001f) & (lengthSquared < 1.002001f);
    const auto zBit = static_cast<std::uint16_t>(unit.z >= 0.0f ? 1u : 0u);
#if defined(__SSE2__)
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 xy = _mm_setr_ps(unit.x, unit.y, 0.0f, 0.0f);
    // |c| <= 1 holds exactly when -1 <= c <= 1 (a NaN fails both); the two zero lanes hold.
    const bool inSquare = _mm_movemask_ps(_mm_cmple_ps(_mm_and_ps(xy, absMask), _mm_set1_ps(1.0f))) == 0xF;
    if (!(inSquare & unitLength)) [[unlikely]]
        SimReportUnitVectorFault(unit);
    const __m128 scaled = _mm_mul_ps(_mm_add_ps(xy, _mm_set1_ps(1.0f)), _mm_set1_ps(32767.0f));
    const __m128 finite = _mm_cmple_ps(_mm_and_ps(scaled, absMask), _mm_set1_ps(std::numeric_limits<float>::max()));
    const __m128 held = _mm_min_ps(_mm_max_ps(_mm_and_ps(scaled, finite), _mm_setzero_ps()), _mm_set1_ps(65535.0f));
    // The held values fit a signed 32-bit conversion.
    const __m128i ints = _mm_cvttps_epi32(held);
    const auto wx = static_cast<std::uint16_t>(_mm_cvtsi128_si32(ints) & ~1);
    const auto wy = static_cast<std::uint16_t>(_mm_cvtsi128_si32(_mm_srli_si128(ints, 4)) & ~1);
    return SimUnitWords{static_cast<std::uint16_t>(wx | zBit), static_cast<std::uint16_t>(wy | (zBit ^ 1u))};
#else
    const bool inSquare = (unit.x <= 1.0f) & (unit.x >= -1.0f) & (unit.y <= 1.0f) & (unit.y >= -1.0f);
    if (!(inSquare & unitLength)) [[unlikely]]
        SimReportUnitVectorFault(unit);
    return SimUnitWords{static_cast<std::uint16_t>(SimUnitWord(unit.x) | zBit),
                        static_cast<std::uint16_t>(SimUnitWord(unit.y) | (zBit ^ 1u))};
#endif
}
// The sign from whichever word carries bit 0 (wx first); z from what x and y leave, 0 when
// that is zero or below, never a NaN.
KQVector3 SimWordsToUnitVector(SimUnitWords words);
void SimWriteUnitVector(std::ostream& out, const KQVector3& unit);
// (0, 0, 1) when the words do not fit.
KQVector3 SimReadUnitVector(VokStreamReader& in);

// The characters without a terminator; a count beyond the bytes left or beyond `most` (the
// longest string by default) fails the reader and answers an empty name.
void SimWriteWideName(std::ostream& out, const KQUnicodeString& name);
KQUnicodeString SimReadWideName(VokStreamReader& in, const char* what, std::uint32_t most = kMaxStringLength);
