// TerrainAnalysisBody: the "TerrainAnalysis" body of the collision cache, kept as read and
// written back unchanged: two floats, two bytes and the keyed 16-byte entries of the
// individual AI's terrain grid (what the values mean is the terrain analysis's own).
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

class TerrainAnalysisBody {
public:
    struct Entry {
        std::uint16_t mKey = 0;
        std::array<std::uint8_t, 16> mRecord{};
    };

    float mValueA = 0.0f;
    float mValueB = 0.0f;
    std::uint8_t mByteA = 0;
    std::uint8_t mByteB = 0;
    std::vector<Entry> mEntries;

    void Clear() { *this = TerrainAnalysisBody(); }
    void Write(std::ostream& out) const;
    // False (the body emptied) when the bytes are short or the count cannot fit.
    bool Read(std::istream& in);
};
