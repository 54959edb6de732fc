// KQStreamingVoice: a voice that plays one bank entry straight from its file, as the
// streaming emitters and the stream worker use it: prepare, play, pause, stop, the mix
// bins and volume, and the packet pump the worker runs.
#pragma once

#include <cstdint>

struct KQAudioPlayParams;

class KQStreamingVoice {
public:
    virtual ~KQStreamingVoice() = default;
    virtual bool Prepare() = 0;
    virtual bool Play(std::int32_t entryIndex, const KQAudioPlayParams& params) = 0;
    virtual void Resume() = 0;
    virtual void SetPaused(bool paused, bool looping) = 0;
    virtual void Stop() = 0;
    virtual void AssignMixBins(const KQAudioPlayParams& params) = 0;
    virtual void UpdateMixBins(const KQAudioPlayParams& params) = 0;
    virtual void SetVolume(std::int32_t volume) = 0;
    virtual void SetFrequency(std::uint32_t hz) = 0;
    virtual void SetEntryIndex(std::int32_t index) { mEntryIndex = index; }
    virtual std::int32_t GetEntryIndex() { return mEntryIndex; }
    virtual bool IsPlaying() = 0;
    virtual float GetMaxPlayTime() = 0;
    virtual void Reset() = 0;
    virtual bool Update() = 0;
    // Every packet read and queued (or nothing more to queue): the pump need not run before
    // the next render.
    virtual bool IsQueueFull() { return true; }
    virtual std::int32_t GetBank() { return mBank; }

protected:
    std::int32_t mEntryIndex = -1;
    std::int32_t mBank = -1;
    std::uint8_t mIsPaused = 1;
    std::uint8_t mLooping = 0;
};
