// XBMixin3DTarget: one moving object's positioned voice: a mix-in voice from the renderer
// that all of the object's sounds are routed into, kept at the object's position and
// velocity, its distances, volume and the room parameters the world's sound propagation
// gives; silenced while the listener cannot hear it.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "sound/SoundPropagation.h"
#include "sound/device/KQAudioPlayParams.h"

class XB3DMixinVoice;

class XBMixin3DTarget {
public:
    // A move whose square is above this sets the voice's position; one at least the full
    // threshold from the last full update runs Update.
    static constexpr float kMoveSquared = 0.0001f;
    static constexpr float kFullUpdateSquared = 0.16f;
    static constexpr std::int32_t kSilentVolume = -6400;

    XBMixin3DTarget() { Init(); }
    ~XBMixin3DTarget() { ReleaseMixinVoice(); }
    XBMixin3DTarget(const XBMixin3DTarget&) = delete;
    XBMixin3DTarget& operator=(const XBMixin3DTarget&) = delete;

    void Init();
    void Reset();
    // Through the sound manager (asserts when none is free).
    void AcquireMixinVoice();
    void ReleaseMixinVoice();
    void SetPosition(const KQVector3& position);
    void SetVelocity(const KQVector3& velocity);
    // Hundredths of a decibel.
    void SetVolume(std::int16_t volume);
    // The first record after Init reaches the voice; later ones are ignored.
    void SetDistances(const SoundPropagationRange& range);
    void SetDistancesFrom(const KQAudioPlayParams& parameters);
    void Update();
    void ApplySourceParameters();
    void ApplyVolume();
    void UpdateAudibility();

    XB3DMixinVoice* GetMixinVoice() const { return mMixinVoice; }
    SoundPropagationParms& GetSource() { return mSource; }
    KQAudioPlayParams& GetParameters() { return mParameters; }
    std::int16_t GetVolume() const { return mVolume; }
    bool IsPositionKnown() const { return mPositionKnown != 0; }
    bool AreDistancesSet() const { return mDistancesSet != 0; }
    bool IsSilenced() const { return mSilenced != 0; }
    const KQVector3& GetLastPosition() const { return mLastPosition; }
    // How many full updates ran since Init (a diagnostic).
    std::uint32_t GetUpdateCount() const { return mUpdates; }

private:
    std::uint8_t mDistancesSet = 0;
    std::int16_t mVolume = 0;
    XB3DMixinVoice* mMixinVoice = nullptr;
    SoundPropagationParms mSource;
    KQAudioPlayParams mParameters;
    // The silenced flag as last applied to the voice.
    std::uint8_t mSilenced = 0;
    KQVector3 mLastPosition;
    std::uint8_t mPositionKnown = 0;
    std::uint32_t mUpdates = 0;
};
