// Test helpers of the voice layer: a phrase spoken by espeak-ng as a 16 kHz mono WAV, and
// its samples.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tavrin::test {

// Writes the phrase to `path` (16 kHz mono 16-bit); false without espeak-ng or sox.
inline bool SpeakToWave(const std::string& phrase, const std::string& path) {
    const std::string spoken = path + ".22k.wav";
    const std::string speak = "espeak-ng -w '" + spoken + "' '" + phrase + "' >/dev/null 2>&1";
    if (std::system(speak.c_str()) != 0) return false;
    const std::string convert = "sox '" + spoken + "' -r 16000 -c 1 -b 16 '" + path + "' >/dev/null 2>&1";
    const bool made = std::system(convert.c_str()) == 0;
    std::remove(spoken.c_str());
    return made;
}

// The samples of a 16-bit PCM WAV (the data chunk found by name).
inline std::vector<std::int16_t> ReadWaveSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::uint32_t length = 0;
        std::memcpy(&length, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            const std::size_t end = at + 8 + length > bytes.size() ? bytes.size() : at + 8 + length;
            std::vector<std::int16_t> samples((end - at - 8) / 2);
            std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
            return samples;
        }
        at += 8 + length + (length & 1);
    }
    return {};
}

}  // namespace tavrin::test
