// SimWireForms: the compact forms in which simulation records send positions and wide
// names: a position as three 16-bit values of 1/64 m, a name as a 32-bit count and its
// 16-bit characters. Reads check the bytes left first and fail the reader, never the program.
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

// The characters without a terminator; a count beyond the bytes left or beyond the longest
// string fails the reader and answers an empty name.
void SimWriteWideName(std::ostream& out, const KQUnicodeString& name);
KQUnicodeString SimReadWideName(VokStreamReader& in, const char* what);
