// Emitter: one sound of the game as it plays: the sound and how it is to be played, at most
// one voice of the renderer (asked for when it must sound, given back when it ends or goes
// out of hearing), a delayed start, fades, pause and hold, the software Doppler of a 2D
// voice, manual panning and the propagation record through which the world says how the
// listener hears it. The base of every emitter kind; owners update it once a frame.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "sound/SoundPropagation.h"
#include "sound/device/KQAudioEmitter.h"
#include "sound/device/KQAudioPlayParams.h"
#include "sound/emitters/EmitterParams.h"

class Manual3DPanner;
struct SoundDistances;

class Emitter : public KQAudioEmitter {
public:
    Emitter();
    ~Emitter() override;
    Emitter(const Emitter&) = delete;
    Emitter& operator=(const Emitter&) = delete;

    // The wave data a voice hands over when it starts (only the speech emitter takes it).
    virtual void ReceiveWaveData(const void* samples, float duration, std::uint32_t byteCount);
    virtual bool IsBasicEmitter() const { return true; }
    virtual bool IsSpeechEmitter() const { return false; }
    virtual bool IsMovingEmitter() const { return false; }
    virtual bool IsPeriodicEmitter() const { return false; }
    virtual bool IsExplosionEmitter() const { return false; }
    virtual bool IsHeloRotorEmitter() const { return false; }
    virtual bool IsMultitrackEmitter() const { return false; }
    virtual bool IsStreamingEmitter() const { return false; }
    // The voice back, off the manual panner, then Reset.
    virtual void Release();
    // Every member to its initial state (the voice is forgotten, not given back).
    virtual void Reset();
    virtual void Play(bool looping, float delay);
    virtual void PrepareManualPan() {}
    virtual void UpdateManualPan();
    virtual void UpdatePropagation();
    virtual void OnNotify(std::int32_t a, std::int32_t b) {
        (void)a;
        (void)b;
    }
    virtual void Update(float dt);
    virtual bool HasVoice() const { return GetVoice() != nullptr; }
    virtual void StartVoice();
    // The only places the emitter touches its voice.
    virtual void ApplyAllParams();
    virtual void StopVoice();
    virtual void PauseVoice(bool pause);
    virtual void SetVoiceVolume(std::int16_t volume);
    virtual void ApplyMixBins();
    virtual void ApplyI3DL2Source();
    virtual float GetDuration();
    virtual void ApplyPosition(const KQVector3& position);
    virtual void ApplyVelocity(const KQVector3& velocity);
    virtual void ApplyFrequency();
    virtual void ApplyPitch();
    virtual bool IsVoicePlaying();

    // Binds the sound (distances from the catalogue unless given). The same sound and start
    // offset again leave a running sound alone.
    void Setup(const EmitterParams& params, const SoundDistances* distances = nullptr);
    void PlayAt(const KQVector3& position, bool looping, float delay);
    // The voice back; stopped until the next Play (a delayed start still runs).
    void Stop();
    virtual void StopAndReleaseVoice();
    bool IsActive();
    bool IsDone();
    bool IsDelayed() const { return mDelayed != 0; }
    bool IsFadingOut() const { return mFadingOut != 0; }
    bool IsFadingIn() const { return mFadingIn != 0; }
    bool IsPaused() const { return mPaused != 0; }
    bool IsHeld() const { return mHeld != 0; }
    bool IsStopped() const { return mStopped != 0; }
    bool IsStarted() const { return mStarted != 0; }
    bool IsVoicePending() const { return mVoicePending != 0; }
    std::int32_t GetSoundID() const { return mSoundID; }
    std::int32_t GetPreviousSoundID() const { return mPreviousSoundID; }
    const KQAudioPlayParams& GetPlayParams() const { return mPlayParams; }
    const EmitterParams& GetEmitterParams() const { return mEmitterParams; }
    SoundPropagationParms& GetPropagation() { return mPropagation; }
    const KQVector3& GetPosition() const { return mPropagation.mPosition; }
    bool IsPropagated() const { return mPropagation.mFlags != 0; }
    bool IsLooping() const { return mPlayParams.mLooping != 0; }
    bool IsInaudible() const { return mPlayParams.mInaudible != 0; }
    bool WantsWaveData() const { return mPlayParams.mNotifyOwner != 0; }
    std::int16_t GetVolume() const { return mVolume; }
    std::int16_t GetBaseVolume() const { return mBaseVolume; }
    float GetFadeRemaining() const { return mFadeRemaining; }
    float GetDelayTimer() const { return mDelayTimer; }

    // The game object whose sound this is (-1: none), as the trace names it.
    std::int32_t GetOwnerObjectID() const override { return mOwnerObjectID; }
    void SetOwnerObjectID(std::int32_t id) { mOwnerObjectID = id; }
    void SetPosition(const KQVector3& position);
    void SetVelocity(const KQVector3& velocity);
    void SetVolume(std::int16_t volume, bool alsoBase);
    void SetFrequency(std::uint32_t frequency, bool apply);
    void SetPitchScale(float scale) { mPlayParams.mPitchScale = scale; }
    void SetPropagationFlags(std::uint32_t flags) { mPropagation.mFlags = flags; }
    // Bit 0x100 registers the emitter with the manual panner, its absence takes it off.
    void SetPlayFlags(std::uint32_t flags);
    // Index 4 sets bin 2, 5 bin 3, 6 bin 25; another index is refused.
    void SetMixBinLevel(std::uint32_t index, std::int32_t level);
    void SetMixinTarget(class XB3DMixinVoice* target) { mPlayParams.mMixinVoice = target; }
    void SetPanFocus(float focus) { mPlayParams.mPanSpread = focus; }
    void SetNoHeadroom(bool noHeadroom) { mPlayParams.mNoHeadroom = noHeadroom ? 1 : 0; }
    void SetPaused(bool pause);
    void SetHeld(bool hold, bool looping);
    void FadeInFromSilence(float seconds);
    void FadeIn(float seconds);
    void FadeOut(float seconds);
    // Above 0.2 s; a shorter one is refused.
    void SetAutoStop(float seconds);
    void RefreshEndTime();

    // Hundredths of a decibel for a linear gain: 640 for each halving, -6400 at 0.01 or less.
    static std::int16_t GainToVolume(float gain);
    // The pitch scale of a 2D voice moving at the speed relative to the listener: 1 at rest,
    // 0.01 at the speed of sound (342) and beyond.
    static float DopplerPitch(float relativeSpeed);

protected:
    void ComputePropagation();
    void UpdateAudibility();
    void UpdateVolume();
    void UpdateFade(float dt);
    bool CheckPendingVoice();
    void CheckFinished();
    void FinishFade();

    std::uint8_t mInPlay = 0;
    std::uint8_t mDelayed = 0;
    // What the frame's update looks at first sits beside the voice, so that an idle
    // emitter's update reads one cache line.
    std::uint8_t mVoicePending = 0;
    std::uint8_t mAutoStop = 0;
    std::uint8_t mFadingIn = 0;
    std::uint8_t mFadingOut = 0;
    std::uint8_t mPaused = 0;
    std::uint8_t mHeld = 0;
    SoundPropagationParms mPropagation;
    KQAudioPlayParams mPlayParams;
    EmitterParams mEmitterParams;
    std::int32_t mSoundID = -1;
    std::int32_t mPreviousSoundID = -1;
    Manual3DPanner* mManualPanner = nullptr;
    KQVector3 mPropagationOrigin{-1000.0f, -1000.0f, -1000.0f};
    std::uint8_t mStarted = 0;
    std::uint8_t mStopped = 0;
    std::uint8_t mPropagationDone = 0;
    std::uint8_t mPositionSet = 0;
    std::int16_t mVolume = 0;
    std::int16_t mBaseVolume = 0;
    float mDelayTimer = 0.0f;
    float mAutoStopTimer = 0.0f;
    float mFadeDuration = 0.0f;
    float mFadeRemaining = 0.0f;
    float mEndTime = 0.0f;
    std::int32_t mOwnerObjectID = -1;
};
