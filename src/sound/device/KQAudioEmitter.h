// KQAudioEmitter: the root of every emitter as the voices see it: the voice it plays on
// (its effect owner's voice) and the notice a voice gives its owner when it starts.
#pragma once

#include <cstdint>

class KQAudioVoice;

class KQAudioEmitter {
public:
    virtual ~KQAudioEmitter() = default;

    KQAudioVoice* GetVoice() const { return mVoice; }
    void SetVoice(KQAudioVoice* voice) { mVoice = voice; }
    // A voice started with the notify-owner flag: its region's offset in the sound heap,
    // its length in seconds and its sample rate.
    virtual void OnVoiceStarted(std::uint32_t playOffset, float duration, std::uint32_t sampleRate) {
        (void)playOffset;
        (void)duration;
        (void)sampleRate;
    }
    // The game object whose sound this is (the trace names it); -1 for none.
    virtual std::int32_t GetOwnerObjectID() const { return -1; }

private:
    KQAudioVoice* mVoice = nullptr;
};
