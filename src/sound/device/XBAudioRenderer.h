// XBAudioRenderer: the audio renderer: owns the sound device, the listener, the room's reverb
// and the radio effect, and every voice (128 source voices, 64 mix-in voices, 6 streams, all
// made at start-up); plays an emitter's sound at once when the heap holds it, else through
// one of 32 requests completed when its load ends.
#pragma once

#include <cstdint>
#include <memory>

#include "core/containers/KQArray.h"
#include "core/containers/KQMemoryPool.h"
#include "core/containers/KQPoolQueue.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioTypes.h"
#include "sound/banks/WaveReadRequest.h"
#include "sound/device/KQAudioRenderer.h"

class XBAudioVoice;
class XBAsyncWaveBankStream;

// One pending play request: the sound being loaded, the emitter waiting for it and the voice
// kept for it.
struct FXRequest {
    std::int32_t mSoundID = -1;
    std::int32_t mVoiceKind = -1;
    const KQAudioPlayParams* mParameters = nullptr;
    KQAudioEmitter* mOwner = nullptr;  // null once cancelled
    XBAudioVoice* mVoice = nullptr;
    WaveReadRequest* mLoad = nullptr;  // null once completed
    std::uint64_t mLoadTime = 0;
};

// The effects set-up: the two effect slots the sources' sends feed (0 without effects).
struct DSEFFECTIMAGEDESC {
    std::uint32_t mReverbSlot = 0;
    std::uint32_t mRadioSlot = 0;
};
extern DSEFFECTIMAGEDESC* gDSPImageDesc;
// The descriptor, asserting that the effects were set up (null when they were not).
const DSEFFECTIMAGEDESC* KQGetDSPImageDesc();

// The 24 rooms SetEnvironment takes: 0 no reverb, 1 to 22 the I3DL2 guideline's presets in
// its order, 23 a room of the game's own.
inline constexpr std::int32_t kI3DL2Presets = 24;
extern const plat::AudioI3DL2Listener kI3DL2PresetTable[kI3DL2Presets];

class XBAudioRenderer : public KQAudioRenderer {
public:
    static constexpr std::uint32_t kMax2DVoices = 128;
    static constexpr std::uint32_t kMax3DMixinVoices = 64;
    static constexpr std::uint32_t kMaxStreams = 6;
    static constexpr std::uint32_t kMaxFXRequests = 32;
    static constexpr std::uint32_t kMixBins = 32;

    XBAudioRenderer();
    ~XBAudioRenderer() override;
    XBAudioRenderer(const XBAudioRenderer&) = delete;
    XBAudioRenderer& operator=(const XBAudioRenderer&) = delete;

    // Where the device sends its mix (before Initialize): a window run tries the host's.
    void SetDeviceOptions(const plat::AudioDeviceOptions& options) { mDeviceOptions = options; }

    bool Initialize(KQAudioHeapManager* heapManager) override;
    void Shutdown() override;
    void Update() override;
    bool IsInitialized() override { return mInitialized != 0; }
    void SetListener(const KQVector3& position, const KQVector3& front, const KQVector3& top) override;
    void SetListenerVelocity(const KQVector3& velocity) override;
    // 0 to 23; another index is refused.
    void SetEnvironment(std::int32_t index) override;
    void SetUseHeadphones(std::uint8_t) override {}
    bool PlaySound(std::int32_t soundId, const KQAudioPlayParams& parameters, KQAudioEmitter* owner) override;
    bool CollectVoice(KQAudioEmitter* owner) override;
    void CancelSound(KQAudioEmitter* owner) override;
    void StopSound(KQAudioEmitter* owner) override;
    XB3DMixinVoice* GetMixinVoice() override;
    void ReturnMixinVoice(XB3DMixinVoice* mixinVoice) override { ReleaseMixinVoice(mixinVoice, true); }
    KQStreamingVoice* GetStream() override;
    void ReturnStream(KQStreamingVoice* stream, bool removeFromActive) override;
    void BeginExplosionEffect(std::int32_t, std::int32_t) override {}
    void EndExplosionEffect() override {}
    void SetExplosionEffectLevel(float) override {}
    void ClearExplosionEffectLevel() override {}
    void SetStoredValue(std::uint32_t value) override { mStoredValue = value; }
    std::int16_t GetOutputLevel() override { return mOutputLevel; }
    plat::AudioDevice* GetDirectSound() override { return mDirectSound.get(); }
    std::uint64_t GetTime() override { return mDirectSound ? mDirectSound->GetTime() : 0; }

    bool InitializeVoiceQs();
    bool DownloadEffectsImage();
    void SetEffectParameters();
    bool IsVoiceAvailable(const KQAudioPlayParams& parameters);
    XBAudioVoice* GetAvailableVoice(std::int32_t kind, XB3DMixinVoice* mixinVoice);
    void AddActiveVoices(XBAudioVoice* voice, XB3DMixinVoice* mixinVoice);
    void ReturnSourceVoice(XBAudioVoice* voice, bool removeFromActive);
    void ReleaseMixinVoice(XB3DMixinVoice* mixinVoice, bool removeFromActive);
    bool QueueFXRequest(std::int32_t soundId, const KQAudioPlayParams& parameters, KQAudioEmitter* owner,
                        WaveReadRequest* loadRequest);
    void ProcessFXRequests();
    void FinishFXRequest(FXRequest* request, std::uint32_t slot, bool releaseReference);
    void ReleaseVoiceQs();
    void UpdateOutputLevel();
    void DumpAudioQueue();
    // The level the four meters give (each RMS a fraction of full scale): the mean of their
    // decibels, each at least -100, truncated toward zero.
    static std::int16_t LevelOfMeters(const float rms[4]);

    // The audio-queue dump switch (off; a diagnostic).
    static bool sDumpAudioQueue;

    // What the renderer holds, for diagnostics and the tests.
    std::uint32_t GetFreeSourceVoices() const { return mAvailSourceVoices.GetCount(); }
    std::uint32_t GetFreeMixinVoices() const { return mAvail3DMixinVoices.GetCount(); }
    std::uint32_t GetFreeStreams() const { return mAvailableStreams.GetCount(); }
    std::uint32_t GetActiveSourceVoices() const;
    std::uint32_t GetPendingRequests() const;
    std::int32_t GetEnvironment() const { return mEnvironment; }
    std::uint32_t GetFrameCounter() const { return mFrameCounter; }

private:
    std::int32_t FindFreeRequestSlot() const;

    std::unique_ptr<plat::AudioDevice> mDirectSound;
    KQAudioHeapManager* mHeapManager = nullptr;
    std::uint8_t mInitialized = 0;
    std::uint8_t mShutDown = 0;
    std::int16_t mOutputLevel = 0;
    std::int32_t mEnvironment = -1;
    float mFrequencyScale = 1.0f;
    std::uint32_t mStoredValue = 0;
    KQArray<XBAudioVoice*> mActiveSourceVoices;
    KQPoolQueue<XBAudioVoice*> mAvailSourceVoices;
    KQArray<XB3DMixinVoice*> mActive3DMixinVoices;
    KQPoolQueue<XB3DMixinVoice*> mAvail3DMixinVoices;
    KQArray<XBAsyncWaveBankStream*> mActiveStreams;
    KQPoolQueue<XBAsyncWaveBankStream*> mAvailableStreams;
    std::unique_ptr<KQMemoryPool<FXRequest>> mFXRequestPool;
    KQArray<FXRequest*> mFXRequests;
    std::unique_ptr<KQMemoryPool<WaveReadRequest>> mLoadRequestPool;
    plat::AudioDeviceOptions mDeviceOptions;
    std::uint32_t mFrameCounter = 0;
};
