// XB3DMixinVoice: the 3D mix-in voice: one positioned group that source voices are routed
// into. It has no data of its own; each routed source plays as its own positioned source
// at the group's position with the group's volume and filter multiplied in.
#pragma once

#include <cstdint>

#include "platform/audio/AudioTypes.h"
#include "sound/device/KQAudioPlayParams.h"
#include "sound/device/KQAudioVoice.h"

class XBAudioVoice;

class XB3DMixinVoice : public KQAudioVoice {
public:
    static constexpr std::uint32_t kMaxRouted = 128;

    XB3DMixinVoice() : KQAudioVoice(kqv3DMixin) {}
    ~XB3DMixinVoice() override;

    // Bins 6, 8, 7, 9 and 10 (the four positioned speakers and the reverb send) at volume 0,
    // volume 0, headroom 0.
    bool Initialize();
    bool IsInitialized() const { return mInitialized; }
    // The number of source voices routed into it; a release below 0 stays at 0.
    void AddRef() { ++mRefCount; }
    void Release();
    std::int32_t GetRefCount() const { return mRefCount; }
    // The group as the output of routed voices (null before Initialize).
    XB3DMixinVoice* GetBuffer() { return mInitialized ? this : nullptr; }
    void ClearFilter();
    // The group's own speaker bins: a list with bin 10 feeds its sources into the reverb.
    void SetMixBins(const plat::AudioMixBin* bins, std::uint32_t count);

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

    // What the routed sources take from the group (the sound code's left-handed axes).
    const plat::AudioVector& GetPlacement() const { return mPosition; }
    const plat::AudioVector& GetMotion() const { return mVelocity; }
    float GetMinDistance() const { return mMinDistance; }
    float GetMaxDistance() const { return mMaxDistance; }
    float GetGain() const;
    float GetLowPass() const { return mLowPass; }
    bool FeedsReverb() const { return mReverbSend; }
    const DSI3DL2BUFFER& GetI3DL2Source() const { return mI3DL2; }

    // The source voices whose output is this group (SetMixinTarget and BindEntry).
    void Route(XBAudioVoice* voice);
    void Unroute(XBAudioVoice* voice);
    std::uint32_t GetRoutedCount() const { return mRoutedCount; }

private:
    void ApplyToRouted();

    bool mInitialized = false;
    std::int32_t mRefCount = 0;
    std::int32_t mVolume = 0;
    plat::AudioVector mPosition;
    plat::AudioVector mVelocity;
    float mMinDistance = 1.0f;
    float mMaxDistance = 5000.0f;
    float mLowPass = 1.0f;
    bool mReverbSend = false;
    DSI3DL2BUFFER mI3DL2;
    XBAudioVoice* mRouted[kMaxRouted] = {};
    std::uint32_t mRoutedCount = 0;
};
