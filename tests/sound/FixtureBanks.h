// Test helpers of the sound heap and the bank reader: small wave banks written with the
// sound tool's bank writer into d:\sound\ of the temporary drives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WaveBankWriter.h"
#include "support/TestDrives.h"

namespace tavrin::test {

// `count` PCM entries of `bytes` each (16-bit mono 22050 Hz; byte i of entry e is e + i).
inline std::vector<WaveBankEntrySource> PcmEntries(std::uint32_t count, std::uint32_t bytes) {
    std::vector<WaveBankEntrySource> entries(count);
    for (std::uint32_t e = 0; e < count; ++e) {
        entries[e].wave = "wave" + std::to_string(e);
        entries[e].data.resize(bytes);
        for (std::uint32_t i = 0; i < bytes; ++i) entries[e].data[i] = static_cast<std::uint8_t>(e + i);
        entries[e].frames = bytes / 2;
    }
    return entries;
}

inline bool WriteBank(const std::string& file, const std::vector<WaveBankEntrySource>& entries) {
    const std::vector<std::uint8_t> bytes = WriteWaveBank(file, entries);
    return WriteHostFile('d', "sound/" + file, std::string(bytes.begin(), bytes.end()));
}

inline bool WriteBankBytes(const std::string& file, const std::vector<std::uint8_t>& bytes) {
    return WriteHostFile('d', "sound/" + file, std::string(bytes.begin(), bytes.end()));
}

}  // namespace tavrin::test
