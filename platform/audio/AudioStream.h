// A source fed by queued packets, for sounds read from their file while they play. Safe
// to call from the stream worker's thread (the layer keeps one context for all threads).
#pragma once

#include <cstdint>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTypes.h"

namespace plat {

class AudioStream {
public:
    static constexpr std::uint32_t kMaxPackets = 4;

    AudioStream();
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    bool IsValid() const { return mSource.IsValid() && mBuffers[0] != 0; }
    // Drops every queued packet and takes this format for the next ones.
    bool SetFormat(const AudioFormat& format);
    const AudioFormat& GetFormat() const { return mFormat; }
    // Queues one packet (copied); false when all packets are queued or the data is empty.
    bool Queue(const void* data, std::uint32_t bytes);
    // Gives back the packets that have played; answers how many did.
    std::uint32_t Reclaim();
    std::uint32_t GetQueued() const { return mQueued; }
    // Plays the queue (again after it ran dry); pauses; stops and empties it.
    void Play();
    void Pause(bool pause);
    void Flush();
    AudioStatus GetStatus() const { return mSource.GetStatus(); }
    AudioSource& GetSource() { return mSource; }

private:
    AudioSource mSource;
    AudioFormat mFormat;
    std::uint32_t mBuffers[kMaxPackets] = {};
    std::uint32_t mFree[kMaxPackets] = {};
    std::uint32_t mFreeCount = 0;
    std::uint32_t mQueued = 0;
};

}  // namespace plat
