// VoiceClip: one voice recording of fixed size, as a Live message carries it and the voice
// manager records into it: duration, bytes used, codec and whether the data is complete.
#pragma once

#include <cstdint>
#include <cstring>

class VoiceClip {
public:
    static constexpr std::uint32_t kMaxBufferSize = 18842;
    static constexpr std::uint16_t kDefaultCodec = 1;

    VoiceClip() { Reset(); }
    // Copied whole: every member and the whole buffer.
    VoiceClip(const VoiceClip&) = default;
    VoiceClip& operator=(const VoiceClip&) = default;

    void Reset() {
        mDuration = 0;
        mDataLength = 0;
        mCodec = kDefaultCodec;
        mValid = 0;
        std::memset(mData, 0, sizeof mData);
    }
    std::uint32_t GetDuration() const { return mDuration; }
    void SetDuration(std::uint32_t ms) { mDuration = ms; }
    std::uint32_t GetDataLength() const { return mDataLength; }
    // Never more than the buffer holds.
    void SetDataLength(std::uint32_t bytes) { mDataLength = bytes < kMaxBufferSize ? bytes : kMaxBufferSize; }
    std::uint16_t GetCodec() const { return mCodec; }
    void SetCodec(std::uint16_t codec) { mCodec = codec; }
    bool HasValidVoiceData() const { return mValid != 0; }
    void SetValidVoiceData(bool valid) { mValid = valid ? 1 : 0; }
    std::uint8_t* GetData() { return mData; }
    const std::uint8_t* GetData() const { return mData; }
    static constexpr std::uint32_t GetMaxBufferSize() { return kMaxBufferSize; }

private:
    std::uint32_t mDuration;
    std::uint32_t mDataLength;
    std::uint16_t mCodec;
    std::uint8_t mValid;
    std::uint8_t mData[kMaxBufferSize];
};
