/*
 * Streams sound through one AudioSource and a fixed pool of OpenAL buffers. Queue fills the buffer
 * on top of the mFree stack and hands it to the source, and Reclaim pushes played ones back. On a
 * valid stream mFreeCount and mQueued add up to kMaxPackets between calls.
 */
#include "platform/audio/AudioStream.h"

#include "platform/audio/AudioAl.h"
#include "platform/audio/AudioBuffer.h"

namespace plat {

AudioStream::AudioStream() {
    if (!mSource.IsValid()) return;
    ALuint ids[kMaxPackets] = {};
    alGetError();
    alGenBuffers(kMaxPackets, ids);
    if (alGetError() != AL_NO_ERROR) return;
    for (std::uint32_t i = 0; i < kMaxPackets; ++i) {
        mBuffers[i] = ids[i];
        mFree[i] = ids[i];
    }
    mFreeCount = kMaxPackets;
    mSource.SetRelative(true);
}

AudioStream::~AudioStream() {
    if (mBuffers[0] == 0 || !al::HasContext()) return;
    // OpenAL does not delete a buffer that a source still holds, and mSource outlives this body,
    // so the queue is emptied first.
    Flush();
    ALuint ids[kMaxPackets];
    for (std::uint32_t i = 0; i < kMaxPackets; ++i) ids[i] = mBuffers[i];
    alDeleteBuffers(kMaxPackets, ids);
}

bool AudioStream::SetFormat(const AudioFormat& format) {
    if (!IsValid() || !format.IsValid()) return false;
    // Buffers queued on one source must share a format, so the old packets go first.
    Flush();
    mFormat = format;
    return true;
}

bool AudioStream::Queue(const void* data, std::uint32_t bytes) {
    if (!IsValid() || mFreeCount == 0) return false;
    // Only read here; the count drops after queueing succeeds, so a failure leaves the buffer
    // free.
    const std::uint32_t buffer = mFree[mFreeCount - 1];
    if (FillAudioBuffer(buffer, mFormat, data, bytes) == 0) return false;
    const ALuint id = buffer;
    alSourceQueueBuffers(mSource.GetId(), 1, &id);
    if (alGetError() != AL_NO_ERROR) return false;
    --mFreeCount;
    ++mQueued;
    return true;
}

std::uint32_t AudioStream::Reclaim() {
    if (!IsValid()) return 0;
    ALint processed = 0;
    alGetSourcei(mSource.GetId(), AL_BUFFERS_PROCESSED, &processed);
    std::uint32_t reclaimed = 0;
    while (processed-- > 0 && mFreeCount < kMaxPackets) {
        ALuint id = 0;
        alSourceUnqueueBuffers(mSource.GetId(), 1, &id);
        if (alGetError() != AL_NO_ERROR) break;
        mFree[mFreeCount++] = id;
        --mQueued;
        ++reclaimed;
    }
    return reclaimed;
}

void AudioStream::Play() {
    if (!IsValid()) return;
    // AudioSource::Play would rewind to the first queued packet. A stopped source also starts
    // there, so call Reclaim first or played packets sound again.
    if (mSource.GetStatus() != AudioStatus::Playing) alSourcePlay(mSource.GetId());
}

void AudioStream::Pause(bool pause) { mSource.Pause(pause); }

void AudioStream::Flush() {
    if (!IsValid()) return;
    alSourceStop(mSource.GetId());
    alSourcei(mSource.GetId(), AL_BUFFER, 0);
    alGetError();
    for (std::uint32_t i = 0; i < kMaxPackets; ++i) mFree[i] = mBuffers[i];
    mFreeCount = kMaxPackets;
    mQueued = 0;
}

}  // namespace plat
