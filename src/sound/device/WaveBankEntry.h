// WAVEBANKENTRY: the 24-byte entry record of a wave bank (format word, play region, loop
// region), as the bank reader, the heap manager, the voices and the streams pass it.
#pragma once

#include <cstdint>

struct WAVEBANKENTRY {
    std::uint32_t mFlagsAndDuration = 0;
    // Bits 0-1 the format tag (0 PCM, any other Xbox ADPCM), 2-4 the channels, 5-30 the
    // sample rate, 31 16-bit samples (PCM).
    std::uint32_t mFormat = 0;
    std::uint32_t mPlayOffset = 0;  // from the bank's wave data (a heap or file offset once resolved)
    std::uint32_t mPlayLength = 0;
    std::uint32_t mLoopStart = 0;   // within the play region
    std::uint32_t mLoopLength = 0;

    std::uint32_t GetTag() const { return mFormat & 0x3u; }
    std::uint32_t GetChannels() const { return (mFormat >> 2) & 0x7u; }
    std::uint32_t GetRate() const { return (mFormat >> 5) & 0x3FFFFFFu; }
    bool Is16Bit() const { return (mFormat & 0x80000000u) != 0; }
    bool IsAdpcm() const { return GetTag() != 0; }
    // Bytes a second: PCM's average rate; ADPCM's (rate / 64, bits 11-30) x channels x 36.
    std::uint32_t GetBytesPerSecond() const {
        if (IsAdpcm()) return ((mFormat >> 11) & 0xFFFFFu) * GetChannels() * 36u;
        return GetRate() * GetChannels() * (Is16Bit() ? 2u : 1u);
    }
    // Bytes of one frame (PCM) or one block (ADPCM, 36 a channel).
    std::uint32_t GetBlockAlign() const {
        if (IsAdpcm()) return 36u * GetChannels();
        return GetChannels() * (Is16Bit() ? 2u : 1u);
    }
};
static_assert(sizeof(WAVEBANKENTRY) == 24);
