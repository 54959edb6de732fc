// VokPayloadUtils: the compact forms in which game messages send positions and unit
// vectors: a location as three 16-bit values of 1/64 unit, a unit vector as two 16-bit
// words with the sign of z in bit 0 of one of them. Reads go through the bounded reader:
// a payload cut short fails the reader, never the program.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/math/KQVector.h"

class VokStreamReader;

class VokPayloadUtils {
public:
    static constexpr float kLocationFactor = 64.0f;
    static constexpr float kUnitWordScale = 32767.0f;

    struct UnitWords {
        std::uint16_t x = 0;
        std::uint16_t y = 0;
    };

    // wx = trunc((x + 1) x 32767) with bit 0 cleared, wy likewise; bit 0 of wx set when
    // z >= 0, else bit 0 of wy. Reports a component outside [-1, 1] or a vector that is
    // not a unit vector, and sends it as it truncates.
    static UnitWords UnitVectorToWords(const KQVector3& unit);
    // The sign from whichever word carries bit 0 (wx first); z from what x and y leave,
    // 0 when that is zero or below, never a NaN.
    static KQVector3 WordsToUnitVector(UnitWords words);

    // Each component times 64, truncated toward zero (the nearest the form holds beyond
    // +/-32767/64, with the report).
    static void WriteLocation(std::ostream& out, const KQVector3& location);
    static KQVector3 ReadLocation(VokStreamReader& in);
    static void WriteUnitVector(std::ostream& out, const KQVector3& unit);
    static KQVector3 ReadUnitVector(VokStreamReader& in);
};
