// The voice codec: 20 ms frames of 16 kHz mono speech as Opus at 16 kbit/s (variable rate,
// one frame at most 80 bytes), each packet the frame behind its one-byte length. The
// decoder takes packets from other consoles: outside bytes, checked before use.
#pragma once

#include <cstdint>

namespace plat {

inline constexpr std::uint32_t kVoiceRate = 16000;
inline constexpr std::uint32_t kVoiceFrameSamples = 320;       // 20 ms
inline constexpr std::uint32_t kVoiceMaxFrameBytes = 80;
inline constexpr std::uint32_t kVoiceMaxPacketBytes = 1 + kVoiceMaxFrameBytes;
inline constexpr std::uint32_t kVoiceMaxPacketSamples = 960;   // 60 ms: the most one packet plays
// 15 s, the longest voice mail the title records: a longer clip is refused, never played.
inline constexpr std::uint32_t kVoiceMaxMailSamples = 15u * kVoiceRate;

class VoiceEncoder {
public:
    VoiceEncoder();
    ~VoiceEncoder();
    VoiceEncoder(const VoiceEncoder&) = delete;
    VoiceEncoder& operator=(const VoiceEncoder&) = delete;

    bool IsValid() const { return mState != nullptr; }
    // One frame of kVoiceFrameSamples samples into a packet (at most kVoiceMaxPacketBytes);
    // answers the packet's bytes, 0 when it could not be encoded.
    std::uint32_t Encode(const std::int16_t* samples, std::uint8_t* packet, std::uint32_t capacity);

private:
    void* mState = nullptr;  // OpusEncoder
};

class VoiceDecoder {
public:
    VoiceDecoder();
    ~VoiceDecoder();
    VoiceDecoder(const VoiceDecoder&) = delete;
    VoiceDecoder& operator=(const VoiceDecoder&) = delete;

    bool IsValid() const { return mState != nullptr; }
    // The packets in `bytes`, one after another, into samples (at most `capacity`): a
    // length byte is taken only when that many bytes follow (the rest of a short buffer
    // is dropped), a frame that does not decode or would play more than 60 ms is refused
    // and skipped. Answers the samples written; `refused` counts the frames refused.
    std::uint32_t Decode(const std::uint8_t* bytes, std::uint32_t size, std::int16_t* samples, std::uint32_t capacity,
                         std::uint32_t* refused = nullptr);

private:
    void* mState = nullptr;  // OpusDecoder
};

}  // namespace plat
