// Test helpers of the sound layer: a mono 16-bit tone, and the RMS level and zero-crossing
// frequency of rendered stereo blocks.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace tavrin::test {

inline std::vector<std::int16_t> MakeTone(double hz, std::uint32_t rate, double seconds, double amplitude = 16000.0) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * hz * i / rate)));
    }
    return samples;
}

// RMS of one channel (0 left, 1 right) of interleaved stereo, in decibels below full scale.
inline double ChannelDb(const std::vector<std::int16_t>& stereo, int channel) {
    double sum = 0.0;
    const std::size_t frames = stereo.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) sum += double(stereo[2 * i + channel]) * stereo[2 * i + channel];
    const double rms = std::sqrt(sum / double(frames ? frames : 1)) / 32768.0;
    return rms > 1e-7 ? 20.0 * std::log10(rms) : -140.0;
}

// The frequency of one channel by its upward zero crossings over the block (48000 Hz).
inline double ChannelHz(const std::vector<std::int16_t>& stereo, int channel, double rate = 48000.0) {
    std::size_t crossings = 0;
    const std::size_t frames = stereo.size() / 2;
    for (std::size_t i = 1; i < frames; ++i) {
        if (stereo[2 * (i - 1) + channel] < 0 && stereo[2 * i + channel] >= 0) ++crossings;
    }
    return double(crossings) * rate / double(frames);
}

}  // namespace tavrin::test
