// Xbox ADPCM: IMA-style 4-bit blocks of 64 samples, 36 bytes a channel (a 4-byte header
// with the first sample and the step index, then 32 bytes of nibbles, low nibble first;
// the channels' headers first, then their nibbles interleaved four bytes at a time).
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

inline constexpr std::uint32_t kAdpcmSamplesPerBlock = 64;
inline constexpr std::uint32_t kAdpcmBytesPerChannelBlock = 36;

// Sample frames that `bytes` of ADPCM hold (whole blocks only).
std::uint32_t AdpcmFrameCount(std::uint32_t bytes, std::uint32_t channels);
// Decodes whole blocks of `bytes` into interleaved 16-bit samples (room for
// AdpcmFrameCount x channels); answers the sample frames written. 1 or 2 channels.
std::uint32_t AdpcmDecode(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t channels,
                          std::int16_t* out);

// The step table and index table of the encoder and the decoder.
extern const std::int16_t kAdpcmStepTable[89];
extern const std::int8_t kAdpcmIndexTable[16];

}  // namespace plat
