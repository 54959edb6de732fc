// VokPayloadUtils: the compact forms in which game messages send positions and unit
// vectors, as the network manager offers them to every subsystem: a location as three
// 16-bit values of 1/64 unit, a unit vector as two 16-bit words with the sign of z in bit 0
// of one of them. They are the simulation records' own forms (SimWireForms), which lie
// below the simulation that sends them. Reads go through the bounded reader: a payload cut
// short fails the reader, never the program.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/math/KQVector.h"
#include "sim/payloads/SimWireForms.h"

class VokStreamReader;

class VokPayloadUtils {
public:
    static constexpr float kLocationFactor = 64.0f;

    using UnitWords = SimUnitWords;
    static UnitWords UnitVectorToWords(const KQVector3& unit) { return SimUnitVectorToWords(unit); }
    static KQVector3 WordsToUnitVector(UnitWords words) { return SimWordsToUnitVector(words); }

    // Each component times 64, truncated toward zero; a component beyond +/-32767/64 is
    // reported and sent as the nearest value the form holds.
    static void WriteLocation(std::ostream& out, const KQVector3& location);
    static KQVector3 ReadLocation(VokStreamReader& in) { return SimReadLocation(in); }
    static void WriteUnitVector(std::ostream& out, const KQVector3& unit) { SimWriteUnitVector(out, unit); }
    static KQVector3 ReadUnitVector(VokStreamReader& in) { return SimReadUnitVector(in); }
};
