// StreamingEmitter: an emitter that plays through a streaming voice, which reads its bank
// entry from the file as it plays, in place of a voice on the sound heap: the music and
// the long streamed effects. The stream manager's worker pumps the streams of the
// emitters it manages; any other pumps its own stream once a frame.
#pragma once

#include <atomic>
#include <cstdint>

#include "sound/emitters/Emitter.h"

class KQStreamingVoice;
namespace plat {
class CriticalSection;
}

class StreamingEmitter : public Emitter {
public:
    StreamingEmitter() = default;
    ~StreamingEmitter() override;

    bool IsStreamingEmitter() const override { return true; }
    // The stream back to the sound manager, unmanaged and marked removed, then the base's.
    void Reset() override;
    void Update(float dt) override;
    bool HasVoice() const override { return mStream != nullptr; }
    // Resumes a held stream, or takes one from the sound manager and plays the sound on it.
    void StartVoice() override;
    void ApplyAllParams() override;
    void StopVoice() override;
    void PauseVoice(bool pause) override;
    void SetVoiceVolume(std::int16_t volume) override;
    void ApplyMixBins() override;
    void ApplyI3DL2Source() override {}
    float GetDuration() override;
    void ApplyPosition(const KQVector3& position) override { (void)position; }
    void ApplyVelocity(const KQVector3& velocity) override { (void)velocity; }
    void ApplyFrequency() override;
    void ApplyPitch() override {}
    bool IsVoicePlaying() override;
    // A managed emitter's stream only stops (its manager hands it back); any other's goes back.
    void StopAndReleaseVoice() override;

    virtual void ReleaseStream();
    void ResumeVoice();
    // The stream's packet pump, unless the emitter is marked removed.
    void PumpStream();
    bool IsQueueFull();

    // In a fixed-step run an unmanaged stream's frame waits until its packets are all read
    // and queued, so that the mix does not depend on when the file's reads completed.
    static void SetFillBeforeRender(bool fill) { sFillBeforeRender = fill; }

    // The stream manager's: the lock its worker pumps under (null: unmanaged).
    void SetManaged(plat::CriticalSection* lock) { mManagerLock = lock; }
    bool IsManaged() const { return mManagerLock != nullptr; }
    bool IsRemoved() const { return mRemoved.load(std::memory_order_acquire) != 0; }
    // Under the manager's lock.
    void SetRemoved(bool removed) { mRemoved.store(removed ? 1 : 0, std::memory_order_release); }
    KQStreamingVoice* GetStream() const { return mStream; }

private:
    static inline bool sFillBeforeRender = false;

    std::atomic<std::uint8_t> mRemoved{0};
    plat::CriticalSection* mManagerLock = nullptr;
    KQStreamingVoice* mStream = nullptr;
};
