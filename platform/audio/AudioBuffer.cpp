/*
 * Hands sound data to OpenAL buffers. AudioBuffer holds one buffer name, and its Set passes the
 * data to FillAudioBuffer, which decodes ADPCM to 16-bit PCM or uploads PCM unchanged; Set then
 * turns the loop's byte range into loop points. The name is made once a context is current, at
 * construction or at a later Set.
 */
#include "platform/audio/AudioBuffer.h"

#include <vector>

#include "platform/audio/AudioAdpcm.h"
#include "platform/audio/AudioAl.h"

namespace plat {

namespace {

ALenum PcmFormat(std::uint32_t channels, std::uint32_t bits) {
    if (channels == 2) return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    return bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
}

}  // namespace

std::uint32_t FillAudioBuffer(std::uint32_t buffer, const AudioFormat& format, const void* data, std::uint32_t bytes) {
    if (buffer == 0 || !data || !format.IsValid()) return 0;
    const std::uint32_t frames = format.FramesIn(bytes);
    if (frames == 0) return 0;
    // Clears any older error, so the check at the end speaks only for this upload.
    alGetError();
    if (format.tag == AudioFormatTag::XboxAdpcm) {
        // The decoded samples are copied by the mixer; one scratch a thread serves every buffer.
        thread_local std::vector<std::int16_t> decoded;
        decoded.resize(static_cast<std::size_t>(frames) * format.channels);
        AdpcmDecode(static_cast<const std::uint8_t*>(data), bytes, format.channels, decoded.data());
        alBufferData(buffer, PcmFormat(format.channels, 16), decoded.data(),
                     static_cast<ALsizei>(decoded.size() * sizeof(std::int16_t)), static_cast<ALsizei>(format.rate));
    } else {
        // The size is rebuilt from whole frames: 10 bytes of 16-bit stereo hold 2 frames, so 8
        // bytes go up.
        alBufferData(buffer, PcmFormat(format.channels, format.bits), data,
                     static_cast<ALsizei>(frames * format.BlockAlign()), static_cast<ALsizei>(format.rate));
    }
    return alGetError() == AL_NO_ERROR ? frames : 0;
}

AudioBuffer::AudioBuffer() { Create(); }

void AudioBuffer::Create() {
    if (mId != 0 || !al::HasContext()) return;
    ALuint id = 0;
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() == AL_NO_ERROR) mId = id;
}

AudioBuffer::~AudioBuffer() {
    if (mId != 0 && al::HasContext()) {
        const ALuint id = mId;
        alDeleteBuffers(1, &id);
    }
}

bool AudioBuffer::Set(const AudioFormat& format, const void* data, std::uint32_t bytes, std::uint32_t loopStart,
                      std::uint32_t loopLength) {
    Create();  // a buffer made before the device opened gets its name now
    if (mId == 0) return false;
    const std::uint32_t frames = FillAudioBuffer(mId, format, data, bytes);
    if (frames == 0) return false;
    mFormat = format;
    mFrames = frames;
    // OpenAL wants loop points in sample frames: in mono ADPCM, byte 72 and length 36 become
    // frames 128 to 192, the end exclusive. A zero length ends where it starts and so loops over
    // everything.
    std::uint32_t start = format.FramesIn(loopStart);
    std::uint32_t end = start + format.FramesIn(loopLength);
    if (end > frames || end <= start) {
        start = 0;
        end = frames;
    }
    const ALint points[2] = {static_cast<ALint>(start), static_cast<ALint>(end)};
    alBufferiv(mId, AL_LOOP_POINTS_SOFT, points);
    alGetError();  // a mixer without loop points loops over the whole buffer
    return true;
}

}  // namespace plat
