// Writes a wave bank file: the 40-byte header (signature, version, four segments), the
// 36-byte bank record, the 24-byte entry table and the wave data, little-endian. Entries
// that name the same wave share its data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WaveBankEntrySource {
    std::string wave;                 // entries with the same wave share its data
    bool adpcm = false;
    std::uint32_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint32_t bits = 16;          // PCM only
    std::vector<std::uint8_t> data;   // the encoded bytes (PCM or ADPCM blocks)
    std::uint32_t frames = 0;
};

// The format word of an entry: bits 0-1 the tag (0 PCM, 1 ADPCM), 2-4 channels, 5-30 the
// rate, bit 31 16-bit samples.
std::uint32_t WaveBankFormatWord(const WaveBankEntrySource& entry);

// The bank's bytes; `name` goes into the bank record (15 characters kept).
std::vector<std::uint8_t> WriteWaveBank(const std::string& name, const std::vector<WaveBankEntrySource>& entries);
