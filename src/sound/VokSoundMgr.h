// VokSoundMgr: the sound manager: owns the audio renderer (and through it the sound device),
// the audio heap, the sound catalogue and weapon sound table, the emitter pools and lists,
// the manual 3D panner, the voice manager and the audio controllers; follows the listeners of
// up to four local players and runs every sound's frame. Its play operations reach the
// emitters; the stream manager plays the music.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/containers/KQMemoryPool.h"
#include "core/math/KQRandom.h"
#include "core/math/KQVector.h"
#include "frame/input/IVoiceManager.h"
#include "frame/manager/KQManager.h"
#include "sound/ambience/FootstepManager.h"
#include "sound/ambience/RainManger.h"
#include "sound/ambience/SoundZoneList.h"
#include "sound/ambience/WindManager.h"
#include "sound/controllers/KQAudioControllerMgr.h"
#include "sound/effects/AppAudioEffectsData.h"
#include "sound/effects/SoundCatalogue.h"
#include "sound/emitters/AudioEmitterList.h"
#include "sound/emitters/Emitter.h"
#include "sound/emitters/ExplosionEmitter.h"
#include "sound/emitters/HeloRotorEmitter.h"
#include "sound/emitters/LineEmitter.h"
#include "sound/emitters/Manual3DPanner.h"
#include "sound/emitters/MovingEmitter.h"
#include "sound/emitters/StreamingEmitter.h"
#include "sound/speech/KQSpeechManager.h"
#include "state/IVokSoundMgr.h"
#include "ui/IKQUISounds.h"

inline constexpr std::uint16_t kClassID_VokSoundMgr = 156;

namespace plat {
class AudioDevice;
}
class KQAudioHeapManager;
class KQAudioRenderer;
class KQStreamManager;
class KQStreamingVoice;
class KQGameMessage;
class SetupFileSoundEntry;
class SetupFileZoneEntry;
class SoundFileReader;
class XB3DMixinVoice;
class XBMixin3DTarget;
struct SoundPropagationParms;

// The player's sound options as applied: the headphones choice.
class VokSoundSettings {
public:
    VokSoundSettings() = default;
    explicit VokSoundSettings(std::uint8_t useHeadphones) : mUseHeadphones(useHeadphones) {}
    virtual ~VokSoundSettings() = default;
    VokSoundSettings(const VokSoundSettings&) = default;
    VokSoundSettings& operator=(const VokSoundSettings&) = default;
    std::uint8_t GetUseHeadphones() const { return mUseHeadphones; }

private:
    std::uint8_t mUseHeadphones = 1;
};

class VokSoundMgr : public IVokSoundMgr, public IKQUISounds, public KQManager {
public:
    static constexpr std::uint32_t kMaxListeners = 4;
    static constexpr std::uint8_t kCurrentListener = 255;

    // The existing manager, or a new one installed behind IVokSoundMgr::Get; the voice
    // manager is made with it (gVoiceManager).
    static VokSoundMgr* Create();
    static VokSoundMgr* Get() { return IVokSoundMgr::InstalledAs<VokSoundMgr>(); }
    ~VokSoundMgr() override;

    // The heap, the settings, the renderer on the heap (opening the sound device), the
    // listeners, then the manager's own phases.
    std::int32_t Initialize() override;
    VokSoundMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override;
    // Once a frame (a child of the interface manager): the one-shots, and once the camera
    // has spoken the world's lists and the controllers, then the heap and the renderer.
    void Update() override;
    void Suspend() override;
    void Unsuspend() override;
    void Reset() override;
    void Shutdown() override {}
    const char* GetName() const override { return "Sound"; }
    std::uint16_t GetClassID() const override { return kClassID_VokSoundMgr; }
    std::uint16_t GetTypeID() const { return kClassID_VokSoundMgr; }

    void SetupSelectiveSounds(SelectiveOption& option) override;

    // --- Playing (each takes an emitter, sets it up and starts it; nothing without one).
    // Positioned at the point, after the delay.
    void PlaySoundAt(std::int32_t soundID, const KQVector3& position, float delay);
    // At the source emitter's position, from the start offset (-1: the wave's start).
    void PlaySoundAtEmitter(std::int32_t soundID, const Emitter& source, std::int32_t startOffset);
    // The given parameters at the volume (hundredths of a decibel).
    void PlayWithParams(const EmitterParams& params, std::int16_t volume);
    // Without a place: a volume of 0-1 is (volume x 6400) - 6400 hundredths of a decibel.
    void PlaySound2D(std::int32_t soundID, float volume, float delay) override;
    // The interface's sound of the type (0-11; another plays nothing, an assertion).
    void PlayUISound(std::uint32_t type) override;
    // 47 and 46 in turn at 0.7 (the name and volume are not used).
    void PlayAlternatingSound(const char* file, float volume, float delay) override;
    void PlayAlternatingSound(const char* name, float volume, bool flag) override;
    // Kinds 6-12: the launch heard after the distance from the listener / 342 s.
    void PlayBarrageLaunchSound(std::int32_t kind, const KQVector3& launch) override;
    // Kinds 6-12: an incoming shell timed to end near the impact time.
    void PlayBarrageIncomingSound(std::int32_t kind, const KQVector3& impact, const KQVector3& direction,
                                  float impactTime) override;
    // The interface sound of a type, its id and volume (-1 for a type without one).
    static void GetUISound(std::uint32_t type, std::int32_t& soundID, float& volume);
    // The console's "testfire": sound 206 from the start offset.
    void TestFire(std::int32_t startOffset);

    // --- The shots' near-miss test: the squared distance from the listener L to the closest
    // point P of the line from the weapon W along F, or a negative value when the test does not
    // run (the listener is the firer, within 2.3 of W, behind, or P at most 12 from W).
    enum NearMiss : std::int32_t { kNearMiss_None = 0, kNearMiss_Whiz = 1, kNearMiss_Crack = 2 };
    static float NearMissDistance(const KQVector3& weapon, const KQVector3& fire, const KQVector3& listener,
                                  bool strictlyAhead, KQVector3& closest);
    static NearMiss ClassifyNearMiss(float distanceSquared);
    // The explosion's main and tail sounds by visual type, airborne flag and surface kind
    // (-1, -1 for none).
    void ChooseExplosionSounds(std::uint32_t visualType, bool airborne, std::int32_t kind, std::int32_t& mainID,
                               std::int32_t& tailID);
    // A scripted effect's sound by its name (-1: none).
    std::int32_t ChooseEffectSound(const char* name);
    // The menu music (2977, looping, a 2 s fade-in); the heap starts caching its banks on
    // the first. Again while it plays changes nothing.
    void StartMenuStream() override;
    void StopStreams() override;
    // The heap's pending bank reads.
    void ServiceAudio() override;
    // Another stream by id (2 s in, 1 s out); -1 is the menu music.
    void PlayStream(std::int32_t soundID);
    void ApplySoundSettings() override;
    KQAudioController* AttachAudioController(IVokSimController* object) override {
        return mAudioControllers.Attach(object);
    }
    void DetachAudioController(IVokSimController* object) override { mAudioControllers.Detach(object); }
    // The speaker (-1: none) says the named cue or spot callout through the speech manager.
    void Speak(std::int32_t speakerID, const KQString& cue) override;

    // The renderer's shutdown at a state change, unless the game has ended.
    void ReleaseRenderer(bool value);
    void StopAllSounds(bool atEnd);
    void SetEnvironment(std::int32_t index);
    void RefreshAllPropagation();
    // Voice manager, heap and renderer: the end of the frame (also the movie screen's).
    void UpdateAudioServices();

    // A moving emitter from its pool into the moving list, reset; null (an assertion) when
    // none can be had.
    MovingEmitter* GetMovingEmitter();
    ExplosionEmitter* GetExplosionEmitter() { return AcquireExplosionEmitter(); }
    // Emitters: from the pool into the one-shots or the persistent list, reset; null (an
    // assertion) when the pool is dry.
    Emitter* GetEmitter(std::int32_t soundID);
    Emitter* GetPersistentEmitter(std::int32_t soundID);
    // An explosion's emitter in the one-shots (released once it and its tail have played),
    // a rotor's in the persistent list; null (an assertion) when the pool is dry.
    ExplosionEmitter* AcquireExplosionEmitter();
    HeloRotorEmitter* AcquireRotorEmitter();
    // A streaming emitter in no list (the stream manager's), reset; null when none is free.
    StreamingEmitter* CreateStreamingEmitter();
    // The renderer's streams (null, nothing without a renderer).
    KQStreamingVoice* AcquireStream();
    void ReturnStream(KQStreamingVoice* stream);
    // Off the persistent list, through recycling; null ignored.
    void ReleaseEmitter(Emitter* emitter);
    // The lists' hand-back: released, then back to its pool.
    void RecycleEmitter(Emitter* emitter);
    XBMixin3DTarget* AcquireMixinTarget();
    void ReleaseMixinTarget(XBMixin3DTarget* target);
    // Adds the emitter unless it is there already; null ignored.
    void AddManualPanEmitter(Emitter* emitter);
    void RemoveManualPanEmitter(Emitter* emitter);
    Manual3DPanner* GetManual3DPanner() { return &mManual3DPanner; }

    // The catalogue's: the id of a named sound (-1 and a line when none), its distances.
    std::int32_t FindSoundID(const char* name) const;
    const SoundDistances* FindSoundDistances(std::int32_t soundID) const;
    // Seconds of the sound's play region (0 for -1 or a sound the heap does not know).
    float GetSoundDuration(std::int32_t soundID) const;
    std::uint32_t GetSoundSampleRate(std::int32_t soundID) const;
    // A linear volume as hundredths of a decibel: -6400 at or below 0.01, 0 at or above 1.
    static std::int16_t VolumeToAttenuation(float volume);

    // --- The mission's placed sounds and zones (the sound file of its map)
    // The zones sorted and an emitter for every placed sound; the voice engine with speech
    // recognition in a single-player game.
    void LoadMissionSounds(const SoundFileReader* file);
    void ClearMissionSounds();
    void BuildZoneLists(const SoundFileReader& file);
    // At the listener: the environment zone's reverb, the type-32 flag, the trigger zones.
    void UpdateSoundZones(const KQVector3& listener);
    void ApplyStopZones(const KQVector3& listener);
    void CreateMissionSoundEmitter(const SetupFileSoundEntry* entry);
    std::uint32_t GetLineEmitterCount() const { return static_cast<std::uint32_t>(mLineEmitters.size()); }
    LineEmitter* GetLineEmitter(std::uint32_t i) const { return i < mLineEmitters.size() ? mLineEmitters[i].get() : nullptr; }

    // Listeners: the stored position of a view (255: the current listener's).
    const KQVector3& GetListenerPosition(std::uint8_t index) const;
    const KQVector3& GetListenerForward(std::uint8_t index) const;
    // The current listener's position; false before the first camera has placed it.
    bool GetListener(KQVector3& out) const;
    // What the sounds draw (waits, variations, the wind's layers): their own stream, so that
    // nothing heard moves what the game draws.
    KQRandom& GetRandom() { return mRandom; }
    // The soldier of the local player nearest the position (null when none), his view
    // position, and his velocity.
    IVokSimController* GetNearestListener(const KQVector3& position) const;
    bool FindNearestListenerPosition(KQVector3 position, KQVector3& out) const;
    bool GetNearestListenerPosition(const KQVector3& position, KQVector3& out) const;
    bool GetNearestListenerVelocity(const KQVector3& position, KQVector3& out) const;
    // The local players playing (1 without a state manager).
    std::uint32_t CountLocalPlayers() const;
    void ComputePropagation(SoundPropagationParms& record) const;

    // The renderer's voices for the emitters (false or nothing without a renderer).
    bool RequestVoice(std::int32_t soundID, const KQAudioPlayParams& params, KQAudioEmitter* emitter);
    bool CompletePendingVoice(KQAudioEmitter* emitter);
    void CancelPendingVoice(KQAudioEmitter* emitter);
    void ReleaseVoice(KQAudioEmitter* emitter);

    KQMemoryPool<MovingEmitter>& GetMovingPool() { return mMovingPool; }
    KQAudioControllerMgr& GetAudioControllerMgr() { return mAudioControllers; }
    // The squad's speech (null before Initialize).
    KQSpeechManager* GetSpeechManager() const { return mSpeech.get(); }
    FootstepManager& GetFootstepManager() { return mFootsteps; }
    RainManger& GetRainManager() { return mRain; }
    WindManager& GetWindManager() { return mWind; }
    bool IsMenuStreamPlaying() const { return mMenuStreamPlaying; }
    KQStreamManager* GetStreamManager() const { return mStreamManager.get(); }
    KQAudioHeapManager* GetHeapManager() const { return mHeapManager.get(); }
    KQAudioHeapManager* GetAudioHeapMgr() const { return mHeapManager.get(); }
    KQAudioRenderer* GetRenderer() const { return mRenderer.get(); }
    bool IsRendererInitialized() const { return mRendererReady != 0; }
    SoundCatalogue* GetSoundCatalogue() const { return mSoundCatalogue.get(); }
    AppAudioEffectsData* GetAppAudioEffectsData() const { return mAppAudioEffectsData.get(); }
    AudioEmitterList& GetOneShotEmitters() { return *mOneShotEmitters; }
    AudioEmitterList& GetPersistentEmitters() { return *mPersistentEmitters; }
    AudioEmitterList& GetMissionEmitters() { return *mMissionEmitters; }
    AudioEmitterList& GetMovingEmitters() { return *mMovingEmitters; }
    Manual3DPanEmitterList& GetManualPanEmitters() { return *mManualPanEmitters; }
    const VokSoundSettings* GetSettings() const { return mSettings.get(); }
    bool IsSoundActive() const { return mSoundActive != 0; }
    bool IsGameEnded() const { return mGameEnded != 0; }
    bool IsListenerInZone32() const { return mListenerInZone32 != 0; }
    bool IsFootstepAlternate() const { return mFootstepAlternate != 0; }
    std::uint32_t GetFrameCount() const { return mFrameCount; }
    std::int32_t GetEnvironment() const { return mEnvironment; }
    // Frames in which the wind and the rain were updated (they are from frame 5 and 3).
    std::uint32_t GetWindUpdates() const { return mWindUpdates; }
    std::uint32_t GetRainUpdates() const { return mRainUpdates; }

    // The renderer's, null-safe: nothing (null, 0) without a renderer.
    XB3DMixinVoice* GetMixinVoice();
    void ReturnMixinVoice(XB3DMixinVoice* mixinVoice);
    std::uint64_t GetTime() const;
    std::uint64_t GetAudioTime() const { return GetTime(); }
    std::int16_t GetOutputLevel() const;
    plat::AudioDevice* GetDirectSound() const;
    // A heap block for the movie player's audio or a streaming voice: its handle (0: none).
    std::int32_t AllocateHeapBlock(std::uint32_t size, void** address);
    void FreeHeapBlock(std::int32_t handle);

private:
    VokSoundMgr();

    void ResetListeners();
    void CreateSettings();
    void InitRenderer();
    void UpdateSplitScreenListeners();
    void TraceListeners();
    Emitter* TakeEmitter(AudioEmitterList& list, std::int32_t soundID);
    void UnregisterMessageHandlers();

    void HandleNewCameraPosition(KQGameMessage* msg);
    void HandleFollowHuman(KQGameMessage* msg);
    void HandleIgnored(KQGameMessage* msg);
    void HandlePlaySound(KQGameMessage* msg);
    void HandleEndGameAll(KQGameMessage* msg);
    void HandleOpenScreen(KQGameMessage* msg);
    void HandleSetWeather(KQGameMessage* msg);
    void HandleGunshotHitWorld(KQGameMessage* msg);
    void HandleGunshotHitController(KQGameMessage* msg);
    void HandleGunshotMissed(KQGameMessage* msg);
    void HandleExplosionEffect(KQGameMessage* msg);
    void HandleScriptEffect(KQGameMessage* msg);
    // The shots' sound outlets.
    void PlayWhiz(const KQVector3& point, const KQVector3& direction);
    void PlayCrack(const KQVector3& point);
    void PlayLocalPlayerHit();
    void PlayGunshotHit(const KQVector3& weapon, const KQVector3& hit, std::int32_t surface, float angle, bool heavy,
                        bool whiz);
    void PlayNearMiss(NearMiss found, const KQVector3& point, const KQVector3& direction);
    // The level's rain and wind zones from its sound file, at the first listener of a mission.
    void LoadMissionZones();

    std::uint8_t mRendererReady = 0;
    KQVector3 mListenerPositions[kMaxListeners];
    KQVector3 mListenerForwards[kMaxListeners];
    // Where each listener was last placed (the renderer's, every camera message), for the trace.
    KQVector3 mHeardPositions[kMaxListeners];
    std::uint8_t mHeard[kMaxListeners] = {};
    std::int8_t mCurrentListener = 0;
    std::uint8_t mSoundActive = 0;
    std::uint8_t mMissionSoundsLoaded = 0;
    // The mission sound file's zones by kind, and its line sounds.
    struct ArmedZone {
        const SetupFileZoneEntry* mZone;
        bool mArmed;
    };
    SoundZoneList mEnvironmentZones;
    SoundZoneList mZone32List;
    std::vector<ArmedZone> mTriggerZones;
    std::vector<ArmedZone> mStopZones;
    std::vector<std::unique_ptr<LineEmitter>> mLineEmitters;
    std::uint8_t mGameEnded = 0;
    std::uint8_t mListenerInZone32 = 0;
    std::uint8_t mFootstepAlternate = 0;
    std::uint32_t mFrameCount = 0;
    std::int32_t mEnvironment = 0;
    std::unique_ptr<VokSoundSettings> mSettings;
    std::unique_ptr<KQAudioRenderer> mRenderer;
    std::unique_ptr<SoundCatalogue> mSoundCatalogue;
    std::unique_ptr<AppAudioEffectsData> mAppAudioEffectsData;
    // The pools in the order they are made.
    KQMemoryPool<MovingEmitter> mMovingPool;
    KQMemoryPool<ExplosionEmitter> mExplosionPool;
    KQMemoryPool<HeloRotorEmitter> mRotorPool;
    KQMemoryPool<Emitter> mEmitterPool;
    KQRandom mRandom;
    std::unique_ptr<KQMemoryPool<XBMixin3DTarget>> mMixinTargetPool;
    KQMemoryPool<StreamingEmitter> mStreamingPool;
    std::uint32_t mUISoundCalls = 0;
    std::uint32_t mAlternatingCalls = 0;
    std::unique_ptr<AudioEmitterList> mOneShotEmitters;
    std::unique_ptr<AudioEmitterList> mPersistentEmitters;
    std::unique_ptr<AudioEmitterList> mMissionEmitters;
    std::unique_ptr<AudioEmitterList> mMovingEmitters;
    std::unique_ptr<Manual3DPanEmitterList> mManualPanEmitters;
    Manual3DPanner mManual3DPanner;
    std::unique_ptr<KQAudioHeapManager> mHeapManager;
    std::unique_ptr<KQStreamManager> mStreamManager;
    bool mMenuStreamPlaying = false;
    bool mBanksCaching = false;
    bool mMenuMusicMissing = false;
    bool mHandlersRegistered = false;
    std::uint32_t mWindUpdates = 0;
    std::uint32_t mRainUpdates = 0;
    float mTraceClock = 0.0f;
    FootstepManager mFootsteps;
    RainManger mRain;
    WindManager mWind;
    KQAudioControllerMgr mAudioControllers;
    std::unique_ptr<KQSpeechManager> mSpeech;
};
