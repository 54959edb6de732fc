// XBAudioVoice: the source voice: a region of the one sound heap played on a source of the
// sound layer. Binding an entry gives the voice the entry's format, play region and loop;
// playing routes it to speaker bins (2D) or into a 3D mix-in voice.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioTypes.h"
#include "sound/device/KQAudioPlayParams.h"
#include "sound/device/KQAudioVoice.h"
#include "sound/device/WaveBankEntry.h"

namespace plat {
class AudioBuffer;
class AudioSource;
}  // namespace plat
class XB3DMixinVoice;

class XBAudioVoice : public KQAudioVoice {
public:
    static constexpr std::uint32_t kMaxMixBins = 8;
    static constexpr std::uint32_t kHeadroom2D = 600;

    explicit XBAudioVoice(std::int32_t type = kqv2D);
    ~XBAudioVoice() override;

    // The voice plays regions of the heap (its base and size).
    bool Initialize(const void* heapData, std::uint32_t heapBytes);
    bool IsInitialized() const { return mSource != nullptr; }
    // Routes the voice into the target (it takes a reference), or unroutes it (null).
    void SetMixinTarget(XB3DMixinVoice* target);
    XB3DMixinVoice* GetMixinTarget() const { return mMixinTarget; }
    // The entry's bytes [start, end) of its play region (end 0: to the entry's end).
    void BindEntry(const WAVEBANKENTRY& entry, std::uint32_t start, std::uint32_t end);
    // Clamped to 0.1 .. 2.0.
    void SetPitchScale(float scale);
    // A low-pass at the cutoff (Hz) with the resonance (dB).
    void SetFilter(std::int32_t cutoff, std::int32_t resonance);
    void ClearFilter();
    void SetHeadroom2D(bool raised);

    float GetDuration() override;
    void SetVolume(std::int32_t volume) override;
    void SetFrequency(std::uint32_t hz) override;
    void SetPitch(float scale, std::uint32_t hz) override;
    void SetVelocity(float x, float y, float z, bool applyNow) override;
    void SetDistances(float minimum, float maximum, bool applyNow) override;
    void SetPosition(const KQVector3& position, bool applyNow) override;
    void SetI3DL2Source(const DSI3DL2BUFFER& source) override;
    void UpdateMixBins(const KQAudioPlayParams& params) override;
    bool Play(const KQAudioPlayParams& params) override;
    void Pause(bool pause) override;
    void Stop() override;
    bool IsPlaying() override;

    // The sound id the renderer bound (-1: none).
    std::int32_t GetSoundID() const { return mSoundID; }
    void SetSoundID(std::int32_t id) { mSoundID = id; }

    // What the voice set, for the renderer's diagnostics and the tests.
    std::uint32_t GetPlayOffset() const { return mPlayOffset; }
    std::uint32_t GetPlayLength() const { return mPlayLength; }
    std::uint32_t GetLoopStart() const { return mLoopStart; }
    std::uint32_t GetLoopLength() const { return mLoopLength; }
    std::uint32_t GetChannelCount() const { return mChannelCount; }
    std::uint32_t GetBaseFrequency() const { return mBaseFrequency; }
    std::uint32_t GetFrequencyRequested() const { return mFrequency; }
    std::uint32_t GetAppliedFrequency() const { return mAppliedFrequency; }
    std::uint32_t GetHeadroom() const { return mHeadroom; }
    const plat::AudioMixBin* GetMixBins(std::uint32_t& count) const {
        count = mMixBinCount;
        return mMixBins;
    }
    const std::uint16_t* GetFilterCoefficients() const { return mFilterCoefficients; }
    plat::AudioSource* GetSource() const { return mSource.get(); }

    // The filter's coefficient words.
    static std::uint16_t CutoffCoefficient(std::int32_t hz);
    static std::uint16_t ResonanceCoefficient(std::int32_t decibels);

    // The mix-in target moved or changed: the voice's source takes its placement.
    void ApplyTarget();

private:
    void AssignMixBins(const KQAudioPlayParams& params);
    void SetMixBins(const plat::AudioMixBin* bins, std::uint32_t count);
    void SetHeadroom(std::uint32_t headroom);
    void ApplyLowPass();

    XB3DMixinVoice* mMixinTarget = nullptr;
    std::unique_ptr<plat::AudioSource> mSource;
    std::unique_ptr<plat::AudioBuffer> mBuffer;
    const std::uint8_t* mHeap = nullptr;
    std::uint32_t mHeapBytes = 0;
    float mDuration = 0.0f;
    std::uint32_t mPlayLength = 0;
    std::uint32_t mPlayOffset = 0;
    std::uint32_t mLoopStart = 0;
    std::uint32_t mLoopLength = 0;
    std::uint32_t mChannelCount = 1;
    std::uint32_t mBaseFrequency = 22050;
    std::uint32_t mFrequency = 22050;
    std::uint32_t mAppliedFrequency = 22050;
    float mPitchScale = 1.0f;
    float mPitchScale2 = 1.0f;
    std::int32_t mSoundID = -1;
    std::uint32_t mHeadroom = 0;
    float mLowPass = 1.0f;
    float mRadioSend = 0.0f;
    plat::AudioMixBin mMixBins[kMaxMixBins];
    std::uint32_t mMixBinCount = 0;
    std::uint16_t mFilterCoefficients[4] = {};
    DSI3DL2BUFFER mI3DL2;
};
