/*
 * Owns the parts that make the game audible (renderer, sample heap, streams, speech, ambience,
 * emitter pools and lists) and drives them once a frame. Camera messages give the listener's
 * place, mark sound as active and, in the action phase, load the mission's zones; Update then
 * advances emitters, speech and streams before the services render the frame. Emitters are taken
 * from pools, and RecycleEmitter puts each back where its kind belongs. Initialize has to run
 * before voices can be requested, since mRendererReady gates them; Reset stops the emitters and
 * waits for the next camera message.
 */
#include "sound/VokSoundMgr.h"

#include <cmath>
#include <cstdlib>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandomStreams.h"
#include "core/memory/KQMemoryLog.h"
#include "core/memory/KQXMemTracker.h"
#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/startup/VokHostOptions.h"
#include "platform/audio/AudioDevice.h"
#include "platform/voice/VoiceEngine.h"
#include "data/map/SoundFileReader.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "data/surfaces/VokSurfacePropertiesMgr.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokSimController.h"
#include "sound/ISoundPropagation.h"
#include "sound/SoundTrace.h"
#include "sound/device/WaveBankEntry.h"
#include "sound/device/XBAudioRenderer.h"
#include "sound/device/XBMixin3DTarget.h"
#include "sound/heap/XBAudioHeapMgr.h"
#include "sound/streams/XBStreamManager.h"
#include "sound/voice/VoiceManager.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

using Handler = KQGameMessageHandler<VokSoundMgr>;

// UnregisterMessageHandlers walks this table, so it has to name the same ids as
// RegisterMessageHandlers; a handler registered there and left out here would stay installed after
// the manager is gone.
constexpr std::uint16_t kHandledMessages[] = {
    kMsgID_NewCameraPosition,      kMsgID_FollowHuman,        kMsgID_GameStateChanged,   kMsgID_PlaySound,
    kMsgID_EndGameAll,             kMsgID_GunshotHitWorld,    kMsgID_GunshotHitController, kMsgID_GunshotMissed,
    kMsgID_DisplaySceneExplosionEffect, kMsgID_TriggerScriptEffect, kMsgID_SetWeather, kMsgID_OpenScreen,
};

// Marks a listener that has no place yet. It is copied unchanged into the position arrays, which
// is why GetListener can compare it for exact equality.
const KQVector3 kNoListener(-1000.0f, -1000.0f, -1000.0f);
// A quarter of a unit squared (0.25 * 0.25), compared with DistanceSquared so that no root is
// needed.
constexpr float kListenerMoveSquared = 0.0625f;
// Restarting at 1000 and not at 0 keeps the count above the thresholds of 2 and 4 in Update, so
// rain and wind do not pause when it wraps.
constexpr std::uint32_t kFrameCountWrap = 100000;
constexpr std::uint32_t kFrameCountRestart = 1000;
constexpr float kStreamFadeIn = 2.0f;
constexpr float kStreamFadeOut = 1.0f;

// The range includes both ends; TakeEmitter uses it to choose between the streaming and the
// ordinary pool.
bool IsStreamedSound(std::int32_t soundID) {
    return soundID >= SoundCatalogue::kFirstStreamedID && soundID <= 749;
}

void MemoryLine(const char* label) {
    if (KQIsMemoryLogOn()) KQWriteMemoryLogLine(label);
}

}  // namespace

// The interface sounds are taken over just when nobody provides them yet, so an implementation
// installed earlier keeps its place.
VokSoundMgr* VokSoundMgr::Create() {
    VokSoundMgr* mgr = IVokSoundMgr::Fill<VokSoundMgr>([] { return new VokSoundMgr(); });
    gVoiceManager = VoiceManager::Create();
    if (!IKQUISounds::Installed()) IKQUISounds::Set(mgr);
    return mgr;
}

// Makes the pools, the lists and a renderer object that cannot play yet: InitRenderer gives it its
// device options and heap. The heap, the streams, the settings and speech follow in Initialize.
VokSoundMgr::VokSoundMgr()
    : mMovingPool(24, 4, 4, "Moving_Ems"),
      mExplosionPool(24, 2, 2, "Explo_Ems"),
      mRotorPool(4, 1, 1, "Rotor_Ems"),
      mEmitterPool(22, 16, 2, "Emitters"),
      mStreamingPool(6, 1, 1, "Streaming_Emitters") {
    MemoryTagScope tag(kSoundMemory);
    MemoryLine("VokSoundMgr::VokSoundMgr: begin");
    for (std::uint32_t i = 0; i < kMaxListeners; ++i) {
        mListenerPositions[i] = kNoListener;
        mListenerForwards[i] = KQVector3(1.0f, 0.0f, 0.0f);
        mHeardPositions[i] = kNoListener;
    }
    mRenderer = std::make_unique<XBAudioRenderer>();
    MemoryLine("VokSoundMgr::VokSoundMgr: created XBAudioRenderer");
    mSoundCatalogue = std::make_unique<SoundCatalogue>();
    mAppAudioEffectsData = std::make_unique<AppAudioEffectsData>();
    MemoryLine("VokSoundMgr::VokSoundMgr: created AppAudioEffectsData");
    mMixinTargetPool = std::make_unique<KQMemoryPool<XBMixin3DTarget>>(40, 4, 4, "Mixin_Targets");
    mOneShotEmitters = std::make_unique<AudioEmitterList>(96);
    mPersistentEmitters = std::make_unique<AudioEmitterList>(300);
    mMissionEmitters = std::make_unique<AudioEmitterList>(80);
    mMovingEmitters = std::make_unique<AudioEmitterList>(60);
    mManualPanEmitters = std::make_unique<Manual3DPanEmitterList>(40);
}

// Tears down in order of dependence: the handlers first, so that none of their messages reaches a
// half-destroyed manager, then the users of emitters, the emitters, the heap and the renderer,
// with the installed interfaces vacated last.
VokSoundMgr::~VokSoundMgr() {
    UnregisterMessageHandlers();
    if (plat::AudioDevice* device = GetDirectSound(); device && device->IsOpen()) {
        // Has to be read while the renderer still holds the device. At 48 frames a millisecond,
        // 96000 frames are reported as 2000 ms.
        const std::uint64_t frames = device->GetRenderedFrames();
        KQChannelLine(0, "sound: ", frames, " sample frames rendered (", frames / 48, " ms)");
    }
    // The emitters give their voices back while the renderer exists; the lists hand them to
    // their pools while this manager is still the installed one. The stream worker ends first.
    mStreamManager.reset();
    mAudioControllers.RemoveEventControllers();
    // The soldiers hand their lines back to the speech manager before it goes.
    mAudioControllers.RemoveAll();
    mSpeech.reset();
    mRain.Reset();
    mWind.Reset();
    mManualPanEmitters->ReleaseAll();
    mOneShotEmitters->ReleaseAll();
    mPersistentEmitters->ReleaseAll();
    mMissionEmitters->ReleaseAll();
    mMovingEmitters->ReleaseAll();
    mSettings.reset();
    // The heap first: its loads in flight end while the renderer's load records exist. The
    // voices hold copies of their data; the device finishes the capture file as it closes.
    mHeapManager.reset();
    mMixinTargetPool.reset();
    mRenderer.reset();
    mSoundCatalogue.reset();
    mAppAudioEffectsData.reset();
    // The voice manager outlives the sound manager; its engine plays on this one's device.
    if (VoiceManager* voice = VoiceManager::GetInstance()) {
        voice->Shutdown();
        // Cleared only if it still names this instance, so that another voice manager set
        // meanwhile stays reachable.
        if (gVoiceManager == voice) gVoiceManager = nullptr;
    }
    IKQUISounds::Vacate(this);
    IVokSoundMgr::Vacate(this);
}

// May be called again: the heap, streams, settings and speech are made only when missing, while
// the random stream is reseeded and the listeners are cleared. The heap must exist before
// InitRenderer, which passes it to the renderer. A nonzero status of the base class is handed to
// the caller.
std::int32_t VokSoundMgr::Initialize() {
    MemoryTagScope tag(kSoundMemory);
    MemoryLine("VokSoundMgr::Initialize: begin");
    mMissionSoundsLoaded = 0;
    mRandom.Seed(KQRandomStreams::OwnerSeed(KQRandomStreams::GetRunSeed(), "sound", "sound"));
    if (!mHeapManager) {
        auto heap = std::make_unique<XBAudioHeapMgr>();
        // The heap, the streaming emitters and the stream manager all get the same fixed-step
        // option; changing one alone would leave a run that waits for its loads but not for its
        // streams, or the reverse.
        heap->SetWaitForLoads(VokGetHostOptions().fixedStep);
        mHeapManager = std::move(heap);
        mHeapManager->Initialize();
    }
    if (!mFootsteps.IsLoaded()) mFootsteps.Load();
    StreamingEmitter::SetFillBeforeRender(VokGetHostOptions().fixedStep);
    if (!mStreamManager) {
        mStreamManager = std::make_unique<XBStreamManager>(VokGetHostOptions().fixedStep);
        mStreamManager->Start();
    }
    CreateSettings();
    InitRenderer();
    ResetListeners();
    mEnvironment = 0;
    mManual3DPanner.Reset();
    if (!mSpeech) {
        mSpeech = std::make_unique<KQSpeechManager>(this, mRandom);
        mSpeech->Initialize();
    }
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) return status;
    MemoryLine("VokSoundMgr::Initialize: end");
    return 0;
}

void VokSoundMgr::CreateSettings() {
    if (mSettings) return;
    VokStateMgr* state = VokStateMgr::Get();
    // Without a state manager there are no platform options to read, and headphones are taken as
    // in use.
    mSettings = std::make_unique<VokSoundSettings>(state ? state->GetPlatformOptions().mUseHeadphones : 1);
}

// mRendererReady records whether Initialize succeeded, and the voice methods test it. Calling
// again is harmless: a ready renderer ends the method at once, and one that is initialized already
// is merely marked as ready.
void VokSoundMgr::InitRenderer() {
    if (mRendererReady || !mRenderer) return;
    if (mRenderer->IsInitialized()) {
        mRendererReady = 1;
        return;
    }
    const VokHostOptions& options = VokGetHostOptions();
    plat::AudioDeviceOptions device;
    // The host's audio device serves a window run: a run without a display (headless, or
    // drawn off screen) is heard by no one.
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    device.tryHostDevice = !options.headless && !options.nullSound && display;
    // The constructor stored an XBAudioRenderer, which makes this downcast valid. The options go
    // in before Initialize, so they are in place when it runs.
    static_cast<XBAudioRenderer*>(mRenderer.get())->SetDeviceOptions(device);
    mRendererReady = mRenderer->Initialize(mHeapManager.get()) ? 1 : 0;
    if (plat::AudioDevice* output = GetDirectSound()) {
        if (output->GetOutput() == plat::AudioOutput::Null) KQChannelLine(0, "sound: no audio device, null output");
        if (!output->HasMixer()) KQChannelLine(0, "sound: the mixer could not start; the mix is silence");
    }
    // The script microphones: a port whose file is refused has no headset; the run goes on.
    for (std::uint32_t port = 0; port < VokHostOptions::kVoicePorts; ++port) {
        const char* input = options.voiceInputs[port];
        if (!input) continue;
        if (plat::SetVoiceInput(port, input)) {
            KQChannelLine(0, "sound: port ", port, " hears ", input, " as its headset microphone");
        } else {
            KQChannelLine(0, "sound: the voice input of port ", port, " is refused: ", input,
                          " is no readable 16 kHz mono 16-bit WAV");
        }
    }
}

// The argument has no effect. After the game's end the renderer is kept until Reset clears
// mGameEnded. Once released, requests for voices and streams are refused until InitRenderer
// succeeds again.
void VokSoundMgr::ReleaseRenderer(bool value) {
    (void)value;
    if (!mRendererReady || mGameEnded) return;
    mRenderer->Shutdown();
    mRendererReady = 0;
}

// The flag makes a second call return at once, so no handler is entered twice.
std::int32_t VokSoundMgr::RegisterMessageHandlers() {
    if (mHandlersRegistered) return 0;
    mHandlersRegistered = true;
    // The camera and the local player's view are this console's; the game's events come
    // from the simulation's master.
    Handler::Register(this, kMsgID_NewCameraPosition, &VokSoundMgr::HandleNewCameraPosition);
    Handler::Register(this, kMsgID_FollowHuman, &VokSoundMgr::HandleFollowHuman);
    Handler::Register(this, kMsgID_GameStateChanged, &VokSoundMgr::HandleIgnored);
    Handler::Register(this, kMsgID_PlaySound, &VokSoundMgr::HandlePlaySound);
    Handler::Register(this, kMsgID_EndGameAll, &VokSoundMgr::HandleEndGameAll, KQSenderRights::Host());
    Handler::Register(this, kMsgID_OpenScreen, &VokSoundMgr::HandleOpenScreen);
    Handler::Register(this, kMsgID_SetWeather, &VokSoundMgr::HandleSetWeather, KQSenderRights::Host());
    // The shots come from the firer's console (the host or the shooter's owner), as the
    // simulation takes them; the explosions and scripted effects from the master.
    Handler::Register(this, kMsgID_GunshotHitWorld, &VokSoundMgr::HandleGunshotHitWorld, KQSenderRights::HostOrOwner());
    Handler::Register(this, kMsgID_GunshotHitController, &VokSoundMgr::HandleGunshotHitController,
                      KQSenderRights::HostOrOwner());
    Handler::Register(this, kMsgID_GunshotMissed, &VokSoundMgr::HandleGunshotMissed, KQSenderRights::HostOrOwner());
    Handler::Register(this, kMsgID_DisplaySceneExplosionEffect, &VokSoundMgr::HandleExplosionEffect,
                      KQSenderRights::Host());
    Handler::Register(this, kMsgID_TriggerScriptEffect, &VokSoundMgr::HandleScriptEffect, KQSenderRights::Host());
    mAudioControllers.Initialize();
    return 0;
}

// The flag is cleared before the lookup, because the message manager may be gone at shutdown: the
// call then ends quietly, and a later registration is still possible.
void VokSoundMgr::UnregisterMessageHandlers() {
    if (!mHandlersRegistered) return;
    mHandlersRegistered = false;
    IKQGameMessageMgr* messages = IKQGameMessageMgr::Get();
    if (!messages) return;
    for (std::uint16_t id : kHandledMessages) messages->UnregisterProcessor(id, this);
}

// Registered for kMsgID_GameStateChanged, which needs no action: Update and the camera handler ask
// the state manager for the phase when they need it.
void VokSoundMgr::HandleIgnored(KQGameMessage*) {}

// No sound is started by this message; its arrival is reported as a programming error.
void VokSoundMgr::HandlePlaySound(KQGameMessage*) { KQASSERT(false); }

void VokSoundMgr::HandleOpenScreen(KQGameMessage*) {
    // A screen of the front end keeps the menu music going; the game's own screens (a pause
    // menu in a mission) leave the mission's sound alone.
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (state && IVokStateMgr::IsGameStatePhase(state->GetGameState(), kGameStatePhase_Action)) return;
    StartMenuStream();
}

// A first payload other than 1 is ignored. The intensity picks rain level 0, 1 or 2: 0.2 gives 0,
// 0.5 gives 1 and 0.9 gives 2. The float is widened to double before the comparison, so 0.67f,
// stored as about 0.67000002, is already above the limit and gives 2.
void VokSoundMgr::HandleSetWeather(KQGameMessage* msg) {
    if (!msg || !KQHasPayloads(msg, {kClassID_KQInt, kClassID_KQFloat}, "VokSoundMgr::HandleSetWeather")) return;
    if (msg->GetPayloadInt(0) != 1) return;
    const double intensity = msg->GetPayloadFloat(1);
    mRain.SetLevel(intensity < 0.33 ? 0 : (intensity > 0.67 ? 2 : 1));
}

// Called by HandleNewCameraPosition while mMissionSoundsLoaded is 0. The flag is set first, so a
// mission whose data is missing is not tried again at each move of the listener.
void VokSoundMgr::LoadMissionZones() {
    mMissionSoundsLoaded = 1;
    // The mission's sounds (impacts, explosions) are in the cached banks: a mission started
    // without the front end has not begun caching them.
    // Data without the build's banks (a run on the plain source data) has none to cache.
    WAVEBANKENTRY music;
    // The menu music's entry serves as the test of whether the banks can be read at all. Setting
    // mBanksCaching afterwards keeps StartMenuStream from beginning the caching a second time.
    if (mHeapManager && mHeapManager->GetWaveEntry(SoundCatalogue::kMenuStreamID, music)) {
        mHeapManager->FinishBankCaching();
        mBanksCaching = true;
    }
    // Anew (after the game's end stopped every sound); the weather's level stays.
    const std::int32_t level = mRain.GetLevel();
    mRain.Reset();
    mWind.Reset();
    // HandleSetWeather may have chosen the level before any zone existed, so it has to be in place
    // again before Start.
    mRain.SetLevel(level);
    IVokDataMgr* data = IVokDataMgr::Get();
    if (!data) return;
    // The mission names its map's sound file; the data manager loads it on a change of name.
    if (const MissionFile* mission = data->GetMission(); mission && !mission->GetSoundFile().IsEmpty()) {
        data->LoadSoundFile(mission->GetSoundFile());
    }
    // Asked for after the load above, so that a changed map name yields the new file; if the
    // mission names none, it is whatever the data manager holds.
    LoadMissionSounds(data->GetSoundFile());
    // Two separate calls on purpose of order: a single expression with || would skip the wind's
    // start whenever rain had started.
    const bool rain = mRain.Start();
    const bool wind = mWind.Start();
    if (rain || wind) {
        KQChannelLine(0, "sound: ", mRain.GetZones().GetZoneCount(), " rain zones, ", wind ? "wind zones" : "no wind zones");
    }
}

// Another human is followed from now on. With the stored places forgotten, the next camera message
// counts as a move and refreshes zones and propagation, even if the new view is close to the old
// one.
void VokSoundMgr::HandleFollowHuman(KQGameMessage*) { ResetListeners(); }

// mGameEnded stays set until Reset; meanwhile it blocks Suspend, ReleaseRenderer and the resuming
// part of Unsuspend. Passing false skips the demand that no persistent emitter be left.
void VokSoundMgr::HandleEndGameAll(KQGameMessage*) {
    if (!mRendererReady) return;
    mGameEnded = 1;
    StopAllSounds(false);
}

// The heard positions and forwards keep old values, but with mHeard at 0 TraceListeners does not
// report them.
void VokSoundMgr::ResetListeners() {
    for (KQVector3& position : mListenerPositions) position = kNoListener;
    for (std::uint8_t& heard : mHeard) heard = 0;
    mCurrentListener = 0;
}

// Without a state manager one player is assumed. Callers compare with 1, so a count of 0 also
// takes the single-listener path.
std::uint32_t VokSoundMgr::CountLocalPlayers() const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!state) return 1;
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < kMaxListeners; ++i) count += state->IsPlayerActive(i) ? 1 : 0;
    return count;
}

// Places the listener for a single player; with more players the message is merely the trigger,
// and the places come from the simulation. A malformed or non-finite message is dropped before it
// changes anything: a NaN in the stored position would make each later distance test false, and
// the listener would seem to stand still.
void VokSoundMgr::HandleNewCameraPosition(KQGameMessage* msg) {
    if (!mRendererReady || IsSuspended() || !msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQFloat3, kClassID_KQFloat3}, "VokSoundMgr::HandleNewCameraPosition")) return;
    const KQVector3 position = msg->GetPayloadFloat3(0);
    const KQVector3 forward = msg->GetPayloadFloat3(1);
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !std::isfinite(forward.x) || !std::isfinite(forward.y) || !std::isfinite(forward.z)) {
        return;
    }
    // From here until Reset, Update also advances the ambience and the persistent, moving and
    // mission emitters.
    mSoundActive = 1;
    if (CountLocalPlayers() > 1) {
        UpdateSplitScreenListeners();
        return;
    }
    // Starts from the world's z axis and derives an up vector at right angles to the view: forward
    // (1, 0, 0) gives left (0, -1, 0) and up (0, 0, 1), while a tilted view tilts up with it.
    KQVector3 up(0.0f, 0.0f, 1.0f);
    const KQVector3 left = forward.Cross(up);
    up = left.Cross(forward);
    mManual3DPanner.SetListener(position, forward);
    mRenderer->SetListener(position, forward, up);
    const std::uint8_t primary = IVokStateMgr::Get() ? IVokStateMgr::Get()->GetFirstActivePlayerNdx() : 0;
    if (const IVokSimulationMgr* sim = IVokSimulationMgr::Get()) {
        if (IVokSimController* human = sim->GetObservedHuman(primary)) {
            // Without an observed human or its body, the renderer keeps the velocity it was given
            // last.
            if (const ISimHuman* body = human->GetSimHumanInterfaceConst()) {
                mRenderer->SetListenerVelocity(body->GetHumanVelocity());
            }
        }
    }
    const std::uint32_t current = static_cast<std::uint32_t>(mCurrentListener);
    mListenerForwards[current] = forward;
    mHeardPositions[current] = position;
    mHeard[current] = 1;
    // The stored position changes just when this test passes, so small steps add up: a move of 0.2
    // is skipped (0.04), but a second 0.2 in the same direction is still measured from the old
    // place and passes (0.16). This spares a full refresh of propagation for each tiny movement.
    if (position.DistanceSquared(mListenerPositions[current]) > kListenerMoveSquared) {
        mListenerPositions[current] = position;
        const IVokStateMgr* state = IVokStateMgr::Get();
        if (!mMissionSoundsLoaded && state && IVokStateMgr::IsGameStatePhase(state->GetGameState(), kGameStatePhase_Action)) {
            LoadMissionZones();
        }
        // Comes after LoadMissionZones, so the first position of a mission is already checked
        // against that mission's zones.
        UpdateSoundZones(position);
        mRain.UpdatePosition(position);
        mWind.UpdatePosition(position);
        RefreshAllPropagation();
    }
    // Stands outside the distance test because turning on the spot changes the pans as well.
    mManualPanEmitters->UpdatePans();
}

// Reads the view of each active player from the simulation instead of the camera message; a player
// without an observed human keeps the previous entry. Each player's position passes the same
// quarter-unit test as a single listener's, and a move of the current listener starts the refresh.
void VokSoundMgr::UpdateSplitScreenListeners() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    if (!state || !sim) return;
    bool moved = false;
    for (std::uint32_t i = 0; i < kMaxListeners; ++i) {
        if (!state->IsPlayerActive(i)) continue;
        IVokSimController* controller = sim->GetObservedHuman(i);
        if (!controller) continue;
        if (static_cast<std::int32_t>(i) < mCurrentListener) mCurrentListener = static_cast<std::int8_t>(i);
        const KQVector3 position = controller->GetViewPosition();
        mHeardPositions[i] = position;
        mListenerForwards[i] = controller->GetLookDirection();
        mHeard[i] = 1;
        if (position.DistanceSquared(mListenerPositions[i]) > kListenerMoveSquared) {
            mListenerPositions[i] = position;
            if (static_cast<std::int32_t>(i) == mCurrentListener) moved = true;
        }
    }
    if (moved) RefreshAllPropagation();
    mManualPanEmitters->UpdatePans();
}

// Makes the listed emitters and speech work out anew how they reach the listener. The manual pan
// list is left out, as both callers run its UpdatePans themselves.
void VokSoundMgr::RefreshAllPropagation() {
    mOneShotEmitters->RefreshPropagation(true);
    mPersistentEmitters->RefreshPropagation(true);
    mMovingEmitters->RefreshPropagation(true);
    mMissionEmitters->RefreshPropagation(true);
    if (mSpeech) mSpeech->RefreshPropagation();
}

// Advances sound by one frame. While suspended, emitters, ambience and speech stand still, yet
// finished one-shots are released and the streams and audio services go on. Persistent, moving and
// mission emitters also wait for mSoundActive, which means for a first camera message.
void VokSoundMgr::Update() {
    const KQClockMgr* clock = KQClockMgr::Get();
    const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    float dt = 0.0f;
    // Game time counts while the simulation runs and real time otherwise, so fades and emitters
    // still advance outside a running game. Without a clock dt stays 0.
    if (clock) dt = sim && sim->IsSimulationRunning() ? clock->GetFrameTime() : clock->GetRealFrameTime();
    const bool suspended = IsSuspended();
    mOneShotEmitters->ReleaseFinished();
    if (!suspended) mOneShotEmitters->UpdateAll(dt);
    const IVokStateMgr* state = IVokStateMgr::Get();
    const bool action = state && IVokStateMgr::IsGameStatePhase(state->GetGameState(), kGameStatePhase_Action);
    if (action && !suspended) {
        // Counts unsuspended action frames, even those before sound is active. If it is active
        // from the start, the first rain update comes on the third frame after a Reset and the
        // first wind update on the fifth.
        if (++mFrameCount > kFrameCountWrap) mFrameCount = kFrameCountRestart;
        if (mSoundActive) {
            if (mFrameCount > 4) {
                ++mWindUpdates;
                mWind.Update(dt);
            }
            if (mFrameCount > 2) {
                ++mRainUpdates;
                mRain.Update(dt);
            }
        }
    }
    if (!suspended && mSoundActive) {
        mPersistentEmitters->UpdateAll(dt);
        mMovingEmitters->UpdateAll(dt);
        // Comes after the update, so a moving emitter that finishes now goes back in the same
        // frame; a one-shot waits for the ReleaseFinished at the start of the next Update.
        mMovingEmitters->ReleaseFinished();
        mMissionEmitters->UpdateAll(dt);
        mAudioControllers.Update();
    }
    if (mSpeech && !suspended) mSpeech->Update();
    // Before the services: its fades reach the voices at this frame's commit.
    if (mStreamManager) mStreamManager->Update(dt);
    UpdateAudioServices();
    KQManager::Update();
    if (IsSoundTraceOn() && mSoundActive) {
        mTraceClock += clock ? clock->GetRealFrameTime() : 0.0f;
        // Subtracting keeps the remainder: 1.02 leaves 0.02, so the lines average one set a
        // second. After a long frame the surplus is worked off with one set per Update. Real time
        // is used, so tracing goes on while the game is paused.
        if (mTraceClock >= 1.0f) {
            mTraceClock -= 1.0f;
            TraceListeners();
        }
    }
    // Once an update, so that a hit on mixed rubble looks and sounds like another material.
    if (VokSurfacePropertiesMgr* surfaces = VokSurfacePropertiesMgr::Get()) surfaces->UpdateMixedRubble();
}

void VokSoundMgr::TraceListeners() {
    for (std::uint32_t i = 0; i < kMaxListeners; ++i) {
        if (mHeard[i]) TraceListener(static_cast<std::int32_t>(i), mHeardPositions[i], mListenerForwards[i]);
    }
}

// The device renders last, so that the changes made by the heap, the renderer and the earlier
// steps of Update can be heard in this frame. It is given real clock ticks, which keeps its output
// independent of game time, or 0 without a clock.
void VokSoundMgr::UpdateAudioServices() {
    if (mHeapManager) mHeapManager->Update();
    if (mRendererReady) mRenderer->Update();
    if (plat::AudioDevice* device = GetDirectSound()) {
        const KQClockMgr* clock = KQClockMgr::Get();
        device->RenderFrame(clock ? clock->GetRealClock().GetFrameTicks() : 0);
    }
}

// Moves just the heap on; it can be called between two Updates without mixing an additional frame.
void VokSoundMgr::ServiceAudio() {
    if (mHeapManager) mHeapManager->Update();
}

// Does nothing after the game's end or when suspended already, so the paused state is not applied
// twice.
void VokSoundMgr::Suspend() {
    if (mGameEnded || IsSuspended()) return;
    KQRunnable::Suspend();
    if (mStreamManager) mStreamManager->SetPaused(true);
    mRain.SetPaused(true);
    mWind.SetPaused(true);
    mOneShotEmitters->SetPaused(true);
    mPersistentEmitters->SetPaused(true);
    mMovingEmitters->SetPaused(true);
    mMissionEmitters->SetPaused(true);
    if (mSpeech) mSpeech->SetSuspended(true);
}

void VokSoundMgr::Unsuspend() {
    if (!IsSuspended()) return;
    KQRunnable::Unsuspend();
    if (mGameEnded) return;
    if (mStreamManager) mStreamManager->SetPaused(false);
    mRain.SetPaused(false);
    mWind.SetPaused(false);
    mOneShotEmitters->SetPaused(false);
    mPersistentEmitters->SetPaused(false);
    mMovingEmitters->SetPaused(false);
    mMissionEmitters->SetPaused(false);
    if (mSpeech) mSpeech->SetSuspended(false);
}

// A missing heap means that Initialize has not run, so there is nothing to put back.
void VokSoundMgr::Reset() {
    if (!mHeapManager) return;
    KQRunnable::Unsuspend();
    mManual3DPanner.Reset();
    mFrameCount = 0;
    ResetListeners();
    // The ambience gives its emitters back before the lists are checked.
    mRain.Reset();
    mWind.Reset();
    StopAllSounds(true);
    // Comes after the stopping is done. With mSoundActive at 0, Update leaves most lists alone
    // until a camera message arrives; with mGameEnded at 0, Suspend and ReleaseRenderer work
    // again.
    mSoundActive = mListenerInZone32 = mFootstepAlternate = mGameEnded = 0;
}

// Shared by the game's end and Reset. The audio controllers go first, because soldiers hand their
// lines back to the speech manager, which is reset next; the emitter lists follow. The streams are
// not touched here: StopStreams ends those.
void VokSoundMgr::StopAllSounds(bool atEnd) {
    mAudioControllers.RemoveAll();
    if (mSpeech) mSpeech->Reset();
    mOneShotEmitters->ReleaseAll();
    mMovingEmitters->ReleaseAll();
    mManualPanEmitters->ReleaseAll();
    ClearMissionSounds();
    SetEnvironment(0);
    mPersistentEmitters->ResetOrRelease(false);
    // Reset demands an empty list: an emitter still on it after ResetOrRelease has an owner that
    // did not give it back, so the list is dumped and reported.
    if (atEnd && mPersistentEmitters->GetCount() > 0) {
        mPersistentEmitters->Dump();
        KQASSERT(false);
        KQChannelLine(0, "AUDIO: PERSIST EMITTERS REMAIN AT END");
    }
    // Checked last, since the emitters have to be released before leftover heap entries mean
    // anything.
    if (mHeapManager && !mHeapManager->CheckHeap()) {
        KQASSERT(false);
        KQChannelLine(0, "AUDIO: HEAP WITH EXCESS ENTRIES");
    }
}

// An unchanged index ends here, so the choice can be repeated at each move without disturbing the
// renderer.
void VokSoundMgr::SetEnvironment(std::int32_t index) {
    if (index == mEnvironment) return;
    mEnvironment = index;
    if (mRenderer) mRenderer->SetEnvironment(index);
}

// Asks for the menu music and, the first time, starts caching the banks. mBanksCaching is shared
// with LoadMissionZones, so whichever runs first settles the caching. mMenuMusicMissing limits the
// message to one, however many screens open.
void VokSoundMgr::StartMenuStream() {
    mMenuStreamPlaying = true;
    // Data without the music bank (a run on the plain source data) has no menu music: said
    // once, and the banks are not copied either.
    WAVEBANKENTRY music;
    if (!mHeapManager || !mHeapManager->GetWaveEntry(SoundCatalogue::kMenuStreamID, music)) {
        if (!mMenuMusicMissing) KQChannelLine(0, "sound: no menu music: the music bank cannot be read");
        mMenuMusicMissing = true;
        return;
    }
    if (mStreamManager) mStreamManager->PlayStream(SoundCatalogue::kMenuStreamID, true, kStreamFadeIn, 0.0f);
    if (!mBanksCaching && mHeapManager) {
        mBanksCaching = true;
        mHeapManager->StartBankCaching();
    }
}

void VokSoundMgr::StopStreams() {
    mMenuStreamPlaying = false;
    if (mStreamManager) mStreamManager->StopAll();
}

// The id -1 stands for the menu music. Other streams take over with a fade-out of kStreamFadeOut,
// where the menu stream passes 0.
void VokSoundMgr::PlayStream(std::int32_t soundID) {
    if (soundID == -1) {
        StartMenuStream();
        return;
    }
    mMenuStreamPlaying = false;
    if (mStreamManager) mStreamManager->PlayStream(soundID, false, kStreamFadeIn, kStreamFadeOut);
}

// Takes the headphone choice from the platform options, stores it and tells the renderer. Missing
// settings are asserted but also created, so that the assignment below has a target. Without a
// state manager the present choice is kept.
void VokSoundMgr::ApplySoundSettings() {
    if (!mSettings) {
        KQASSERT(false);
        CreateSettings();
    }
    VokStateMgr* state = VokStateMgr::Get();
    const VokSoundSettings settings(state ? state->GetPlatformOptions().mUseHeadphones : mSettings->GetUseHeadphones());
    *mSettings = settings;
    if (mRenderer) mRenderer->SetUseHeadphones(settings.GetUseHeadphones());
}

void VokSoundMgr::SetupSelectiveSounds(SelectiveOption& option) {
    if (!mAppAudioEffectsData) {
        KQASSERT(false);
        return;
    }
    mAppAudioEffectsData->SetupSelectiveSounds(option);
}

// Takes an emitter from the pool that fits the sound and puts it on the given list. Reset clears
// what the last user left in it. The result is null when the pool is exhausted, which asserts, and
// when the list refuses the emitter, which does not, so callers have to test it.
Emitter* VokSoundMgr::TakeEmitter(AudioEmitterList& list, std::int32_t soundID) {
    // The streamed ids play from their bank file.
    Emitter* emitter = IsStreamedSound(soundID) ? static_cast<Emitter*>(mStreamingPool.Allocate()) : mEmitterPool.Allocate();
    if (!emitter) {
        KQASSERT(false);
        return nullptr;
    }
    emitter->Reset();
    if (!list.Add(emitter)) {
        RecycleEmitter(emitter);
        return nullptr;
    }
    return emitter;
}

// Follows the steps of TakeEmitter with the moving pool and list. An emitter the list refuses is
// recycled, as otherwise the pool would lose it.
MovingEmitter* VokSoundMgr::GetMovingEmitter() {
    MovingEmitter* emitter = mMovingPool.Allocate();
    if (!emitter) {
        KQASSERT(false);
        return nullptr;
    }
    emitter->Reset();
    if (!mMovingEmitters->Add(emitter)) {
        RecycleEmitter(emitter);
        return nullptr;
    }
    return emitter;
}

// Goes on the one-shot list, so Update releases it once it has finished and the caller need not
// give it back.
ExplosionEmitter* VokSoundMgr::AcquireExplosionEmitter() {
    ExplosionEmitter* emitter = mExplosionPool.Allocate();
    if (!emitter) {
        KQASSERT(false);
        return nullptr;
    }
    emitter->Reset();
    if (!mOneShotEmitters->Add(emitter)) {
        RecycleEmitter(emitter);
        return nullptr;
    }
    return emitter;
}

// Goes on the persistent list, where it does not end by itself in Update: its user hands it to
// ReleaseEmitter.
HeloRotorEmitter* VokSoundMgr::AcquireRotorEmitter() {
    HeloRotorEmitter* emitter = mRotorPool.Allocate();
    if (!emitter) {
        KQASSERT(false);
        return nullptr;
    }
    emitter->Reset();
    if (!mPersistentEmitters->Add(emitter)) {
        RecycleEmitter(emitter);
        return nullptr;
    }
    return emitter;
}

// Unlike the emitters above, this one is put on no list, so neither Update nor StopAllSounds
// reaches it through one; the caller has to keep track of it and give it to RecycleEmitter.
StreamingEmitter* VokSoundMgr::CreateStreamingEmitter() {
    StreamingEmitter* emitter = mStreamingPool.Allocate();
    if (!emitter) {
        KQASSERT(false);
        return nullptr;
    }
    emitter->Reset();
    return emitter;
}

KQStreamingVoice* VokSoundMgr::AcquireStream() { return mRendererReady ? mRenderer->GetStream() : nullptr; }

// Tests the renderer itself and not mRendererReady, so a stream can still be handed back after
// that flag has been cleared.
void VokSoundMgr::ReturnStream(KQStreamingVoice* stream) {
    if (stream && mRenderer) mRenderer->ReturnStream(stream, true);
}

// Suits a sound that ends by itself: the one-shot list gives the emitter up in an Update after it
// finishes, so a caller should not hold the pointer beyond that.
Emitter* VokSoundMgr::GetEmitter(std::int32_t soundID) { return TakeEmitter(*mOneShotEmitters, soundID); }

// Suits a sound whose end the caller decides; ReleaseEmitter takes it off the list again.
Emitter* VokSoundMgr::GetPersistentEmitter(std::int32_t soundID) { return TakeEmitter(*mPersistentEmitters, soundID); }

// Accepts speech and persistent emitters. A speech emitter that the speech manager does not know
// falls through to the persistent list, and an emitter found on neither, such as a one-shot,
// asserts.
void VokSoundMgr::ReleaseEmitter(Emitter* emitter) {
    if (!emitter) return;
    // A soldier's line goes off the speech list and back to its pool.
    if (emitter->IsSpeechEmitter() && mSpeech && mSpeech->RemoveSpeechEmitter(emitter)) return;
    if (!mPersistentEmitters->Remove(emitter)) KQASSERT(false);
}

void VokSoundMgr::Speak(std::int32_t speakerID, const KQString& cue) {
    if (mSpeech) mSpeech->SpeakNamedCue(speakerID, cue);
}

// Release comes first, because a pooled emitter may be handed out again by the next Allocate and
// must not carry its old voice along. Each kind has to return to the pool that allocated it. No
// pointer to the emitter may be used afterwards, since some kinds are deleted.
void VokSoundMgr::RecycleEmitter(Emitter* emitter) {
    if (!emitter) return;
    emitter->Release();
    // Back to the pool of its kind; the kinds the mission makes for itself are deleted.
    if (emitter->IsStreamingEmitter()) {
        mStreamingPool.Free(static_cast<StreamingEmitter*>(emitter));
    } else if (emitter->IsExplosionEmitter()) {
        mExplosionPool.Free(static_cast<ExplosionEmitter*>(emitter));
    } else if (emitter->IsHeloRotorEmitter()) {
        mRotorPool.Free(static_cast<HeloRotorEmitter*>(emitter));
    } else if (emitter->IsMovingEmitter()) {
        mMovingPool.Free(static_cast<MovingEmitter*>(emitter));
    } else if (emitter->IsBasicEmitter() && !emitter->IsSpeechEmitter()) {
        // Speech emitters are excluded by the condition in case they also count as basic; here
        // they would enter a pool that did not allocate them.
        mEmitterPool.Free(emitter);
    } else if (emitter->IsSpeechEmitter()) {
        // The speech manager's pool owns its emitters (and frees them with itself).
        if (mSpeech) mSpeech->FreeSpeechEmitter(emitter);
    } else {
        delete emitter;
    }
}

// An empty or missing pool asserts and gives null. Init prepares the target for its new user, as
// the counterpart of Reset in ReleaseMixinTarget.
XBMixin3DTarget* VokSoundMgr::AcquireMixinTarget() {
    XBMixin3DTarget* target = mMixinTargetPool ? mMixinTargetPool->Allocate() : nullptr;
    if (!target) {
        KQASSERT(false);
        return nullptr;
    }
    target->Init();
    return target;
}

// Null is accepted, and so is a call after the destructor has dropped the pool; both do nothing.
void VokSoundMgr::ReleaseMixinTarget(XBMixin3DTarget* target) {
    if (!target || !mMixinTargetPool) return;
    target->Reset();
    mMixinTargetPool->Free(target);
}

void VokSoundMgr::AddManualPanEmitter(Emitter* emitter) {
    // Once: an emitter set up again with the flag is in the list already.
    if (emitter && !mManualPanEmitters->Contains(emitter)) mManualPanEmitters->Add(emitter);
}

void VokSoundMgr::RemoveManualPanEmitter(Emitter* emitter) {
    if (emitter) mManualPanEmitters->Remove(emitter);
}

// The -1 returned without a catalogue is the id for which GetSoundDuration and GetSoundSampleRate
// answer 0.
std::int32_t VokSoundMgr::FindSoundID(const char* name) const {
    if (!mSoundCatalogue) {
        KQASSERT(false);
        return -1;
    }
    return mSoundCatalogue->FindSoundID(name);
}

const SoundDistances* VokSoundMgr::FindSoundDistances(std::int32_t soundID) const {
    return mSoundCatalogue ? mSoundCatalogue->FindSoundDistances(soundID) : nullptr;
}

// Divides the play length in bytes by the bytes played in a second: 88200 bytes at 44100 a second
// last 2.0 seconds. An entry with a rate of 0 gives 0.0, which avoids a division by zero.
float VokSoundMgr::GetSoundDuration(std::int32_t soundID) const {
    if (soundID == -1) return 0.0f;
    // A sound of a bank the data lacks (named at the start) lasts nothing.
    WAVEBANKENTRY entry;
    if (!mHeapManager || !mHeapManager->GetWaveEntry(soundID, entry)) return 0.0f;
    const std::uint32_t perSecond = entry.GetBytesPerSecond();
    return perSecond ? static_cast<float>(entry.mPlayLength) / static_cast<float>(perSecond) : 0.0f;
}

// Stricter than GetSoundDuration: an id whose entry cannot be read asserts here, while -1 still
// quietly gives 0.
std::uint32_t VokSoundMgr::GetSoundSampleRate(std::int32_t soundID) const {
    if (soundID == -1) return 0;
    WAVEBANKENTRY entry;
    if (!mHeapManager || !mHeapManager->GetWaveEntry(soundID, entry)) {
        KQASSERT(false);
        return 0;
    }
    return entry.GetRate();
}

std::int16_t VokSoundMgr::VolumeToAttenuation(float volume) {
    if (!(volume > 0.01f)) return -6400;
    if (volume >= 1.0f) return 0;
    return static_cast<std::int16_t>(std::log10(static_cast<double>(volume)) * static_cast<double>(3321.928f));
}

// An index out of range is treated like kCurrentListener, so the read stays inside the array. The
// reference follows the stored position as it changes and may show kNoListener; GetListener tells
// the two apart.
const KQVector3& VokSoundMgr::GetListenerPosition(std::uint8_t index) const {
    if (index == kCurrentListener || index >= kMaxListeners) return mListenerPositions[mCurrentListener];
    return mListenerPositions[index];
}

// Returns false and leaves out untouched until a position has replaced kNoListener.
bool VokSoundMgr::GetListener(KQVector3& out) const {
    const KQVector3& position = mListenerPositions[mCurrentListener];
    if (position.x == kNoListener.x && position.y == kNoListener.y && position.z == kNoListener.z) return false;
    out = position;
    return true;
}

const KQVector3& VokSoundMgr::GetListenerForward(std::uint8_t index) const {
    if (index == kCurrentListener || index >= kMaxListeners) return mListenerForwards[mCurrentListener];
    return mListenerForwards[index];
}

// Compares the observed humans of the active players by squared distance, which puts them in the
// same order as the distance itself. The first candidate is taken through !nearest, so the
// starting 0 in best is not compared; at equal distances the lower index stays.
IVokSimController* VokSoundMgr::GetNearestListener(const KQVector3& position) const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    if (!state || !sim) return nullptr;
    IVokSimController* nearest = nullptr;
    float best = 0.0f;
    std::uint32_t present = 0;
    for (std::uint32_t i = 0; i < kMaxListeners; ++i) {
        if (!state->IsPlayerActive(i)) continue;
        ++present;
        IVokSimController* controller = sim->GetObservedHuman(i);
        if (!controller) continue;
        const float distance = controller->GetViewPosition().DistanceSquared(position);
        if (!nearest || distance < best) {
            nearest = controller;
            best = distance;
        }
    }
    // With one active player there is nothing to choose: that player's observed human is the
    // answer, or null if there is none.
    if (present == 1) return sim->GetObservedHuman(state->GetFirstActivePlayerNdx());
    return nearest;
}

bool VokSoundMgr::FindNearestListenerPosition(KQVector3 position, KQVector3& out) const {
    const IVokSimController* listener = GetNearestListener(position);
    if (!listener) return false;
    out = listener->GetViewPosition();
    return true;
}

// With one player or none the search is skipped. This path also works without a state manager, by
// using player 0, where GetNearestListener would return null. On failure out keeps its value.
bool VokSoundMgr::GetNearestListenerPosition(const KQVector3& position, KQVector3& out) const {
    if (CountLocalPlayers() <= 1) {
        const IVokStateMgr* state = IVokStateMgr::Get();
        const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
        const IVokSimController* primary = sim ? sim->GetObservedHuman(state ? state->GetFirstActivePlayerNdx() : 0) : nullptr;
        if (!primary) return false;
        out = primary->GetViewPosition();
        return true;
    }
    return FindNearestListenerPosition(position, out);
}

// Also false when the nearest listener has no human body; out then keeps its value.
bool VokSoundMgr::GetNearestListenerVelocity(const KQVector3& position, KQVector3& out) const {
    IVokSimController* listener = GetNearestListener(position);
    const ISimHuman* human = listener ? listener->GetSimHumanInterfaceConst() : nullptr;
    if (!human) return false;
    out = human->GetHumanVelocity();
    return true;
}

// Without an installed propagation service the record stays as the caller filled it.
void VokSoundMgr::ComputePropagation(SoundPropagationParms& record) const {
    if (const ISoundPropagation* propagation = ISoundPropagation::Get()) propagation->UpdateSoundPropagation(record);
}

// Without a ready renderer the request is refused, and the caller sees the same false as for a
// sound the renderer turns down.
bool VokSoundMgr::RequestVoice(std::int32_t soundID, const KQAudioPlayParams& params, KQAudioEmitter* emitter) {
    return mRendererReady && mRenderer->PlaySound(soundID, params, emitter);
}

// A renderer that is not ready counts as complete, so that an emitter does not go on waiting for a
// voice that cannot come.
bool VokSoundMgr::CompletePendingVoice(KQAudioEmitter* emitter) {
    return !mRendererReady || mRenderer->CollectVoice(emitter);
}

void VokSoundMgr::CancelPendingVoice(KQAudioEmitter* emitter) {
    if (mRendererReady) mRenderer->CancelSound(emitter);
}

void VokSoundMgr::ReleaseVoice(KQAudioEmitter* emitter) {
    if (mRendererReady) mRenderer->StopSound(emitter);
}

XB3DMixinVoice* VokSoundMgr::GetMixinVoice() { return mRenderer ? mRenderer->GetMixinVoice() : nullptr; }

void VokSoundMgr::ReturnMixinVoice(XB3DMixinVoice* mixinVoice) {
    if (mRenderer) mRenderer->ReturnMixinVoice(mixinVoice);
}

std::uint64_t VokSoundMgr::GetTime() const { return mRenderer ? mRenderer->GetTime() : 0; }

std::int16_t VokSoundMgr::GetOutputLevel() const { return mRenderer ? mRenderer->GetOutputLevel() : 0; }

// Null without a renderer, which is why the destructor, InitRenderer and UpdateAudioServices test
// the result.
plat::AudioDevice* VokSoundMgr::GetDirectSound() const { return mRenderer ? mRenderer->GetDirectSound() : nullptr; }

// Handle 0 means that there is no block: it is returned here when the heap is missing, with
// address left unwritten, and FreeHeapBlock rejects it.
std::int32_t VokSoundMgr::AllocateHeapBlock(std::uint32_t size, void** address) {
    if (!mHeapManager) {
        KQASSERT(mHeapManager);
        return 0;
    }
    return mHeapManager->AllocateBlock(size, address);
}

void VokSoundMgr::FreeHeapBlock(std::int32_t handle) {
    if (!mHeapManager || handle == 0) {
        KQASSERT(mHeapManager && handle != 0);
        return;
    }
    mHeapManager->FreeBlock(handle);
}
