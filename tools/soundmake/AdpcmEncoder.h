// The Xbox ADPCM encoder of the sound tool: 16-bit PCM into 36-byte blocks a channel of
// 64 samples (the layout platform/audio/AudioAdpcm.h decodes).
#pragma once

#include <cstdint>
#include <vector>

// Encodes interleaved samples (frames x channels, 1 or 2 channels); the last block is
// padded with its last sample. Deterministic: the same samples give the same bytes.
std::vector<std::uint8_t> AdpcmEncode(const std::int16_t* samples, std::uint32_t frames, std::uint32_t channels);
