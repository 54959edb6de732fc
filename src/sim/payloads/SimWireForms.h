// SimWireForms: the compact forms in which simulation records send positions, unit vectors
// and wide names: a position as three 16-bit values of 1/64 m, a unit vector as two 16-bit
// words with the sign of z in bit 0 of one of them, a name as a 32-bit count and its 16-bit
// characters. Reads check the bytes left first and fail the reader, never the program.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

#include "core/debug/KQAssertText.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class VokStreamReader;

// trunc(value x factor) as a 16-bit value; beyond the form, the nearest value it holds; a
// value that is not a finite number is 0. The conversion truncates toward zero once the
// value is held to fit. Inline and without branches, as the senders quantise every vector
// of a frame.
inline std::int16_t SimQuantise(float value, float factor) {
    float scaled = value * factor;
    scaled = std::fabs(scaled) <= std::numeric_limits<float>::max() ? scaled : 0.0f;  // NaN and the infinities fail the test
    scaled = scaled < -32768.0f ? -32768.0f : scaled;
    scaled = scaled > 32767.0f ? 32767.0f : scaled;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(scaled));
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
// of 1, tested on the square), and sends it as it truncates.
inline SimUnitWords SimUnitVectorToWords(const KQVector3& unit) {
    KQASSERT_TEXT(unit.x <= 1.0f && unit.x >= -1.0f, "( unitVec.x <= 1.0F ) && ( unitVec.x >= -1.0F )");
    KQASSERT_TEXT(unit.y <= 1.0f && unit.y >= -1.0f, "( unitVec.y <= 1.0F ) && ( unitVec.y >= -1.0F )");
    const float lengthSquared = unit.x * unit.x + unit.y * unit.y + unit.z * unit.z;
    KQASSERT_TEXT(lengthSquared > 0.998001f && lengthSquared < 1.002001f, "unitVec.IsUnit()");
    SimUnitWords words{SimUnitWord(unit.x), SimUnitWord(unit.y)};
    if (unit.z >= 0.0f) words.x = static_cast<std::uint16_t>(words.x | 1u);
    else words.y = static_cast<std::uint16_t>(words.y | 1u);
    return words;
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
