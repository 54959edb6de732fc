// SpeechEmitter: an emitter for spoken lines: a mouth level taken from the line's samples
// as it starts (60 steps a second, at most 5 s) for the speaker's lips, and the radio's
// effect send for radio lines, louder as the mix is quieter.
#pragma once

#include <cstdint>

#include "sound/emitters/Emitter.h"

class SpeechEmitter : public Emitter {
public:
    static constexpr std::uint32_t kEnvelopeSteps = 300;
    static constexpr std::uint32_t kStepsPerSecond = 60;

    bool IsSpeechEmitter() const override { return true; }
    void OnVoiceStarted(std::uint32_t playOffset, float duration, std::uint32_t sampleRate) override;
    void Reset() override;
    void Play(bool looping, float delay) override;
    void Update(float dt) override;
    // 0 to 1, moving at most 0.1 a call toward the envelope's level.
    float GetMouthLevel();

    void SetRadio(bool radio) { mRadio = radio ? 1 : 0; }
    void SetCueKind(std::int32_t kind) { mCueKind = kind; }
    std::int32_t GetCueKind() const { return mCueKind; }
    std::uint32_t GetEnvelopeLength() const { return mEnvelopeLength; }
    std::uint8_t GetEnvelopeStep(std::uint32_t i) const { return i < kEnvelopeSteps ? mEnvelope[i] : 0; }
    float GetElapsed() const { return mElapsed; }

    // The envelope of `duration` seconds of 16-bit samples at the rate into out, reading no
    // sample past sampleCount; answers its steps.
    static std::uint32_t BuildEnvelope(const std::int16_t* samples, std::uint32_t sampleCount, float duration,
                                       std::uint32_t sampleRate, std::uint8_t (&out)[kEnvelopeSteps]);
    // The radio send's volume for the renderer's output level.
    static std::int16_t RadioVolume(std::int16_t outputLevel);

private:
    std::int32_t mCueKind = -1;
    float mElapsed = 0.0f;
    std::uint8_t mEnvelope[kEnvelopeSteps] = {};
    std::uint32_t mEnvelopeLength = 0;
    float mMouthLevel = 0.0f;
    std::uint8_t mRadio = 0;
};
