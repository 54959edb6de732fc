// SimWireForms: the compact forms in which simulation records send positions, unit vectors
// and wide names: a position as three 16-bit values of 1/64 m, a unit vector as two 16-bit
// words with the sign of z in bit 0 of one of them, a name as a 32-bit count and its 16-bit
// characters. Reads check the bytes left first and fail the reader, never the program.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class VokStreamReader;

// Each coordinate times 64, truncated toward zero; one beyond ±32767/64 m travels as the
// nearest value the form holds.
void SimWriteLocation(std::ostream& out, const KQVector3& position);
KQVector3 SimReadLocation(VokStreamReader& in);

struct SimUnitWords {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
};
// wx = trunc((x + 1) x 32767) with bit 0 cleared, wy likewise; bit 0 of wx set when z >= 0,
// else bit 0 of wy. Reports a component outside [-1, 1] or a vector that is not a unit
// vector, and sends it as it truncates.
SimUnitWords SimUnitVectorToWords(const KQVector3& unit);
// The sign from whichever word carries bit 0 (wx first); z from what x and y leave, 0 when
// that is zero or below, never a NaN.
KQVector3 SimWordsToUnitVector(SimUnitWords words);
void SimWriteUnitVector(std::ostream& out, const KQVector3& unit);
// (0, 0, 1) when the words do not fit.
KQVector3 SimReadUnitVector(VokStreamReader& in);

// The characters without a terminator; a count beyond the bytes left or beyond the longest
// string fails the reader and answers an empty name.
void SimWriteWideName(std::ostream& out, const KQUnicodeString& name);
KQUnicodeString SimReadWideName(VokStreamReader& in, const char* what);
