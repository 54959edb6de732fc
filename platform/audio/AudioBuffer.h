// One region of sound data as the mixer plays it: PCM (8- or 16-bit) as it is, Xbox ADPCM
// decoded to 16-bit PCM here, with the region's loop as the buffer's loop points.
#pragma once

#include <cstdint>

#include "platform/audio/AudioTypes.h"

namespace plat {

class AudioBuffer {
public:
    AudioBuffer();
    ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    bool IsValid() const { return mId != 0; }
    std::uint32_t GetId() const { return mId; }

    // Copies `bytes` of `format` data (whole frames or blocks; the rest is dropped) and
    // loops over [loopStart, loopStart + loopLength) bytes of it (a loop that does not fit
    // loops over all of it). The buffer must not be attached to a source. False for an
    // invalid format or no data.
    bool Set(const AudioFormat& format, const void* data, std::uint32_t bytes, std::uint32_t loopStart,
             std::uint32_t loopLength);
    const AudioFormat& GetFormat() const { return mFormat; }
    std::uint32_t GetFrames() const { return mFrames; }

private:
    void Create();

    std::uint32_t mId = 0;
    AudioFormat mFormat;
    std::uint32_t mFrames = 0;
};

// Fills an OpenAL buffer id with the data (decoding ADPCM); the sample frames, 0 on failure.
std::uint32_t FillAudioBuffer(std::uint32_t buffer, const AudioFormat& format, const void* data, std::uint32_t bytes);

}  // namespace plat
