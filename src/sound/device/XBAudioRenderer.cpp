/*
 * Lends a fixed stock of source voices, mix-in groups and streams to emitters, and starts their
 * sounds. PlaySound plays a sound at once when the heap has it; otherwise it starts a load and
 * parks an FXRequest that already holds a voice. Update, run once a frame, finishes those requests
 * and commits the deferred 3D changes, and the emitter then picks up its voice through
 * CollectVoice. StopSound or CancelSound brings the voice back to its queue and gives up the heap
 * reference. Initialize must succeed before the frame calls have any effect.
 */
#include "sound/device/XBAudioRenderer.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/memory/KQMemoryLog.h"
#include "core/memory/KQXMemTracker.h"
#include "sound/banks/XBAsyncWaveBankStream.h"
#include "sound/device/KQAudioEmitter.h"
#include "sound/device/KQAudioPlayParams.h"
#include "sound/device/WaveBankEntry.h"
#include "sound/device/XB3DMixinVoice.h"
#include "sound/device/XBAudioVoice.h"
#include "sound/heap/KQAudioHeapManager.h"
#include "sound/SoundTrace.h"

// Room, room HF, rolloff, decay time, decay HF ratio, reflections, reflections delay,
// reverb, reverb delay, diffusion, density, HF reference.
const plat::AudioI3DL2Listener kI3DL2PresetTable[kI3DL2Presets] = {
    {-10000, -10000, 0.0f, 1.0f, 1.0f, -10000, 0.0f, -10000, 0.0f, 0.0f, 0.0f, 5000.0f},  // no reverb
    {-1000, -6000, 0.0f, 0.17f, 0.10f, -1204, 0.001f, 207, 0.002f, 100.0f, 100.0f, 5000.0f},   // padded cell
    {-1000, -454, 0.0f, 0.40f, 0.83f, -1646, 0.002f, 53, 0.003f, 100.0f, 100.0f, 5000.0f},     // room
    {-1000, -1200, 0.0f, 1.49f, 0.54f, -370, 0.007f, 1030, 0.011f, 100.0f, 60.0f, 5000.0f},    // bathroom
    {-1000, -6000, 0.0f, 0.50f, 0.10f, -1376, 0.003f, -1104, 0.004f, 100.0f, 100.0f, 5000.0f}, // living room
    {-1000, -300, 0.0f, 2.31f, 0.64f, -711, 0.012f, 83, 0.017f, 100.0f, 100.0f, 5000.0f},      // masonry room
    {-1000, -476, 0.0f, 4.32f, 0.59f, -789, 0.020f, -289, 0.030f, 100.0f, 100.0f, 5000.0f},    // auditorium
    {-1000, -500, 0.0f, 3.92f, 0.70f, -1230, 0.020f, -2, 0.029f, 100.0f, 100.0f, 5000.0f},     // concert hall
    {-1000, 0, 0.0f, 2.91f, 1.30f, -602, 0.015f, -302, 0.022f, 100.0f, 100.0f, 5000.0f},       // cave
    {-1000, -698, 0.0f, 7.24f, 0.33f, -1166, 0.020f, 16, 0.030f, 100.0f, 100.0f, 5000.0f},     // arena
    {-1000, -1000, 0.0f, 10.05f, 0.23f, -602, 0.020f, 198, 0.030f, 100.0f, 100.0f, 5000.0f},   // hangar
    {-1000, -4000, 0.0f, 0.30f, 0.10f, -1831, 0.002f, -1630, 0.030f, 100.0f, 100.0f, 5000.0f}, // carpeted hallway
    {-1000, -300, 0.0f, 1.49f, 0.59f, -1219, 0.007f, 441, 0.011f, 100.0f, 100.0f, 5000.0f},    // hallway
    {-1000, -237, 0.0f, 2.70f, 0.79f, -1214, 0.013f, 395, 0.020f, 100.0f, 100.0f, 5000.0f},    // masonry corridor
    {-1000, -270, 0.0f, 1.49f, 0.86f, -1204, 0.007f, -4, 0.011f, 100.0f, 100.0f, 5000.0f},     // alley
    {-1000, -3300, 0.0f, 1.49f, 0.54f, -2560, 0.162f, -613, 0.088f, 79.0f, 100.0f, 5000.0f},   // forest
    {-1000, -800, 0.0f, 1.49f, 0.67f, -2273, 0.007f, -2217, 0.011f, 50.0f, 100.0f, 5000.0f},   // city
    {-1000, -2500, 0.0f, 1.49f, 0.21f, -2780, 0.300f, -2014, 0.100f, 27.0f, 100.0f, 5000.0f},  // mountains
    {-1000, -1000, 0.0f, 1.49f, 0.83f, -10000, 0.061f, 500, 0.025f, 100.0f, 100.0f, 5000.0f},  // quarry
    {-1000, -2000, 0.0f, 1.49f, 0.50f, -2466, 0.179f, -2514, 0.100f, 21.0f, 100.0f, 5000.0f},  // plain
    {-1000, 0, 0.0f, 1.65f, 1.50f, -1363, 0.008f, -1153, 0.012f, 100.0f, 100.0f, 5000.0f},     // parking lot
    {-1000, -1000, 0.0f, 2.81f, 0.14f, 429, 0.014f, 648, 0.021f, 80.0f, 60.0f, 5000.0f},       // sewer pipe
    {-1000, -4000, 0.0f, 1.49f, 0.10f, -449, 0.007f, 1700, 0.011f, 100.0f, 100.0f, 5000.0f},   // underwater
    {-1000, -700, 0.0f, 1.49f, 0.86f, -1400, 0.009f, -800, 0.02f, 75.0f, 100.0f, 5000.0f},     // the game's own
};

namespace {

// DownloadEffectsImage fills this record, and other code reaches it through gDSPImageDesc.
DSEFFECTIMAGEDESC gEffectImage;

// The game's (x, y, z) in the device's axes: (-y, z, x).
plat::AudioVector DeviceAxes(const KQVector3& v) { return plat::AudioVector{0.0f - v.y, v.z, v.x}; }

void MemoryLine(const char* label) {
    if (KQIsMemoryLogOn()) KQWriteMemoryLogLine(label);
}

}  // namespace

// Null until DownloadEffectsImage succeeds, so KQGetDSPImageDesc asserts when the device has no
// effects.
DSEFFECTIMAGEDESC* gDSPImageDesc = nullptr;
bool XBAudioRenderer::sDumpAudioQueue = false;

const DSEFFECTIMAGEDESC* KQGetDSPImageDesc() {
    KQASSERT(gDSPImageDesc);
    return gDSPImageDesc;
}

XBAudioRenderer::XBAudioRenderer()
    : mActiveSourceVoices(kMax2DVoices),
      mAvailSourceVoices(16),
      mActive3DMixinVoices(kMax3DMixinVoices),
      mAvail3DMixinVoices(16),
      mActiveStreams(kMaxStreams),
      mAvailableStreams(kMaxStreams + 2),
      mFXRequests(kMaxFXRequests) {}

XBAudioRenderer::~XBAudioRenderer() {
    // The voices and streams are deleted while the device is still open; closing it comes after.
    Shutdown();
    if (mDirectSound) mDirectSound->Close();
    // The shared pointer is cleared only if it still names this file's record and no device is
    // current any more.
    if (gDSPImageDesc == &gEffectImage && !plat::AudioDevice::Get()) gDSPImageDesc = nullptr;
}

bool XBAudioRenderer::Initialize(KQAudioHeapManager* heapManager) {
    // A repeated call asserts but reports success and changes nothing.
    if (mInitialized) {
        KQASSERT(!mInitialized);
        return true;
    }
    // The start-up's allocations count as sound memory.
    MemoryTagScope tag(kSoundMemory);
    MemoryLine("XBAudioRenderer::Initialize: begin");
    // The device: the loopback mixer, its output where the options send it.
    if (!mDirectSound) mDirectSound = std::make_unique<plat::AudioDevice>();
    // Only one device may be current. If another one already is, this renderer drops its own and
    // fails.
    if (plat::AudioDevice::Get() && plat::AudioDevice::Get() != mDirectSound.get()) {
        KQASSERT(!"a second sound device");
        mDirectSound.reset();
        return false;
    }
    mDirectSound->Open(mDeviceOptions);
    MemoryLine("XBAudioRenderer::Initialize: Created DirectSound");
    MemoryLine("XBAudioRenderer::Initialize: Using Full HRTF");
    // Without a mixer the two factors are skipped and start-up goes on; with one, a refusal ends
    // it.
    if (mDirectSound->HasMixer()) {
        if (!mDirectSound->SetDistanceFactor(1.0f) || !mDirectSound->SetDopplerFactor(1.0f)) {
            KQASSERT(!"the device refused its distance or Doppler factor");
            return false;
        }
    }
    // Missing effects do not stop the start-up: sounds still play, and gDSPImageDesc is left as it
    // was.
    if (!DownloadEffectsImage()) KQASSERT(!"the effects set-up failed");
    SetEffectParameters();
    MemoryLine("XBAudioRenderer::Initialize: DownloadEffectsImage dsstdfx.bin");
    // Must be set before InitializeVoiceQs, which takes the heap's address from it and hands the
    // manager to each stream.
    mHeapManager = heapManager;
    InitializeVoiceQs();
    MemoryLine("XBAudioRenderer::Initialize: InitializeVoiceQueues");
    // Preset 0 at once; the environment stays unknown, so SetEnvironment (0) applies it again.
    mDirectSound->SetReverb(kI3DL2PresetTable[0], true);
    mFXRequestPool = std::make_unique<KQMemoryPool<FXRequest>>(5, 8, 1, "FXRequest");
    mLoadRequestPool = std::make_unique<KQMemoryPool<WaveReadRequest>>(2, 6, 1, "AudioHeapLoadPool");
    // Every mix bin's headroom is 0: the sound layer has no bin headroom of its own.
    // From here on the frame's 3D and listener changes wait for the commit in Update.
    mDirectSound->Defer();
    MemoryLine("XBAudioRenderer::Initialize: end");
    // Set last, so a start-up that returned early leaves Update, SetListener and SetEnvironment
    // doing nothing.
    mInitialized = 1;
    KQChannelLine(0, "sound: loopback ", plat::kAudioMixRate, " Hz stereo, ", mAvailSourceVoices.GetCount(),
                  " voices, ", mAvail3DMixinVoices.GetCount(), " mix-in voices, ", mAvailableStreams.GetCount(),
                  " streams, ", mDirectSound->HasEffects() ? "reverb and radio effects" : "no effects");
    return true;
}

bool XBAudioRenderer::DownloadEffectsImage() {
    if (!mDirectSound || !mDirectSound->HasEffects()) return false;
    gEffectImage.mReverbSlot = mDirectSound->GetReverbSlot();
    gEffectImage.mRadioSlot = mDirectSound->GetRadioSlot();
    gDSPImageDesc = &gEffectImage;
    return true;
}

void XBAudioRenderer::SetEffectParameters() {
    if (!mDirectSound) return;
    // The radio distortion: edge, gain and low-pass cut-off words of effect 3.
    mDirectSound->SetEffectData(3, 28, 0x199999);
    mDirectSound->SetEffectData(3, 32, 0xA00000);
    mDirectSound->SetEffectData(3, 36, 0x3FFFFF);
    mDirectSound->CommitEffectData();
}

// Builds the whole stock up front; playing a sound later moves these objects between queue and
// active array and creates none. On a failure the objects already queued stay there until
// ReleaseVoiceQs deletes them.
bool XBAudioRenderer::InitializeVoiceQs() {
    if (!mHeapManager) {
        KQASSERT(mHeapManager);
        return false;
    }
    mFXRequests.SetSize(kMaxFXRequests);
    // A null entry is what marks a free slot: FindFreeRequestSlot and the Find(nullptr) calls
    // depend on it, so the arrays are filled with nulls before use.
    for (FXRequest*& slot : mFXRequests) slot = nullptr;
    MemoryLine("XBAudioRenderer::InitializeVoiceQs: Voice Listss");
    mActiveSourceVoices.SetSize(kMax2DVoices);
    for (XBAudioVoice*& slot : mActiveSourceVoices) slot = nullptr;
    mActive3DMixinVoices.SetSize(kMax3DMixinVoices);
    for (XB3DMixinVoice*& slot : mActive3DMixinVoices) slot = nullptr;
    mActiveStreams.SetSize(kMaxStreams);
    for (XBAsyncWaveBankStream*& slot : mActiveStreams) slot = nullptr;

    void* heap = nullptr;
    std::uint32_t heapBytes = 0;
    // Each source voice is initialized with the base and size of the one sound heap, so the heap
    // has to exist by now.
    mHeapManager->GetHeap(&heap, &heapBytes);
    for (std::uint32_t i = 0; i < kMax2DVoices; ++i) {
        auto* voice = new (std::nothrow) XBAudioVoice(kqv2D);
        if (!voice || !voice->Initialize(heap, heapBytes)) {
            KQASSERT(!"a source voice could not be made");
            // The pointer may be null here when the allocation itself failed; deleting null does
            // nothing.
            delete voice;
            return false;
        }
        mAvailSourceVoices.AddTail(voice);
    }
    for (std::uint32_t i = 0; i < kMaxStreams; ++i) {
        auto* stream = new (std::nothrow) XBAsyncWaveBankStream(mHeapManager);
        if (!stream) {
            KQASSERT(stream);
            return false;
        }
        mAvailableStreams.AddTail(stream);
    }
    MemoryLine("XBAudioRenderer::InitializeVoiceQs: 3D Voices");
    for (std::uint32_t i = 0; i < kMax3DMixinVoices; ++i) {
        auto* voice = new (std::nothrow) XB3DMixinVoice();
        if (!voice || !voice->Initialize()) {
            KQASSERT(!"a mix-in voice could not be made");
            delete voice;
            return false;
        }
        mAvail3DMixinVoices.AddTail(voice);
    }
    MemoryLine("XBAudioRenderer::InitializeVoiceQs: END");
    return true;
}

void XBAudioRenderer::SetListener(const KQVector3& position, const KQVector3& front, const KQVector3& top) {
    if (!mInitialized || !mDirectSound) return;
    // All three vectors go through the same axis change as the voice positions, so listener and
    // sources stay in one space. The change is heard after the commit in Update.
    mDirectSound->SetListener(DeviceAxes(position), DeviceAxes(front), DeviceAxes(top));
}

void XBAudioRenderer::SetListenerVelocity(const KQVector3& velocity) {
    if (mDirectSound) mDirectSound->SetListenerVelocity(DeviceAxes(velocity));
}

void XBAudioRenderer::SetEnvironment(std::int32_t index) {
    // Asking again for the current room costs nothing, so callers may set it every frame.
    if (!mInitialized || index == mEnvironment) return;
    if (index < 0 || index >= kI3DL2Presets) {
        KQChannelLine(0, "sound: environment ", index, " is refused: the rooms are 0 to ", kI3DL2Presets - 1);
        return;
    }
    mEnvironment = index;
    // The second argument is true only for preset 0, the one without reverb, matching the call in
    // Initialize.
    mDirectSound->SetReverb(kI3DL2PresetTable[index], index == 0);
}

// Tells whether GetAvailableVoice could serve these parameters, without reserving anything. A
// kqv3D sound needs one voice from each queue; a targeted one brings its own group and needs just
// a source voice. With one source voice and no groups left, kqv2D is possible and kqv3D is not.
bool XBAudioRenderer::IsVoiceAvailable(const KQAudioPlayParams& parameters) {
    switch (parameters.mVoiceKind) {
        case kqv2D: return !mAvailSourceVoices.IsEmpty();
        case kqv3DMixin: return !mAvail3DMixinVoices.IsEmpty();
        case kqvTargeted3D:
            if (!parameters.mMixinVoice) {
                KQASSERT(parameters.mMixinVoice);
                KQChannelText(0, "^^XBAUDIORENDERER: NO 3D MIXIN EMITTER");
                return false;
            }
            return !mAvailSourceVoices.IsEmpty();
        case kqv3D: return !mAvailSourceVoices.IsEmpty() && !mAvail3DMixinVoices.IsEmpty();
        default: KQASSERT(!"an unknown voice kind"); return false;
    }
}

// Takes a source voice out of its queue and joins it to its group. The voice is then in neither
// the queue nor the active array, so the caller must pass it to AddActiveVoices or give it back
// with ReturnSourceVoice. Null means no voice could be had.
XBAudioVoice* XBAudioRenderer::GetAvailableVoice(std::int32_t kind, XB3DMixinVoice* mixinVoice) {
    XBAudioVoice* voice = nullptr;
    switch (kind) {
        case kqv2D: voice = mAvailSourceVoices.Pop(); break;
        case kqvTargeted3D:
            if (!mixinVoice) {
                KQASSERT(mixinVoice);
                KQChannelText(0, "^^XBAUDIORENDERER: NO 3D MIXIN IN GETAVAILABLE");
                return nullptr;
            }
            voice = mAvailSourceVoices.Pop();
            if (voice) voice->SetMixinTarget(mixinVoice);
            break;
        case kqv3D:
            // A kqv3D voice takes a group of its own from the queue, so a given group is refused
            // before anything is popped.
            if (mixinVoice) {
                KQASSERT(!mixinVoice);
                return nullptr;
            }
            voice = mAvailSourceVoices.Pop();
            if (voice) voice->SetMixinTarget(mAvail3DMixinVoices.Pop());
            break;
        default: KQASSERT(!"no source voice of this kind"); return nullptr;
    }
    // The kind must match how the voice was joined: AddActiveVoices and ReturnSourceVoice decide
    // by it what happens to the group.
    if (voice) voice->SetType(kind);
    return voice;
}

void XBAudioRenderer::AddActiveVoices(XBAudioVoice* voice, XB3DMixinVoice* mixinVoice) {
    // A kqv3D voice brings its own group into the active array with it. For a targeted voice the
    // group is left out, because GetMixinVoice has already entered it and a second entry would
    // outlive its release.
    if (voice && voice->GetType() == kqv3D) {
        KQASSERT(!mixinVoice);
        mixinVoice = voice->GetMixinTarget();
        KQASSERT(mixinVoice);
    }
    if (voice) {
        const std::int32_t slot = mActiveSourceVoices.Find(nullptr);
        if (slot < 0) {
            KQASSERT(slot >= 0);
            return;
        }
        mActiveSourceVoices[static_cast<std::uint32_t>(slot)] = voice;
    }
    if (mixinVoice) {
        const std::int32_t slot = mActive3DMixinVoices.Find(nullptr);
        if (slot < 0) {
            KQASSERT(slot >= 0);
            return;
        }
        mActive3DMixinVoices[static_cast<std::uint32_t>(slot)] = mixinVoice;
    }
}

// Undoes GetAvailableVoice and, when removeFromActive is true, AddActiveVoices too. Pass false for
// a voice that was never made active, such as one still held by a request; otherwise the search
// for its slot asserts.
void XBAudioRenderer::ReturnSourceVoice(XBAudioVoice* voice, bool removeFromActive) {
    if (!voice) return;
    switch (voice->GetType()) {
        case kqv2D: break;
        // The group belongs to whoever got it from GetMixinVoice, so the voice only lets go of it.
        case kqvTargeted3D: voice->SetMixinTarget(nullptr); break;
        case kqv3D: {
            // The group is read before the voice lets go, since the voice is the only way to find
            // it. Letting go comes before ReleaseMixinVoice, which reports a group that still has
            // references.
            XB3DMixinVoice* mixinVoice = voice->GetMixinTarget();
            KQASSERT(mixinVoice);
            voice->SetMixinTarget(nullptr);
            if (mixinVoice) ReleaseMixinVoice(mixinVoice, removeFromActive);
            break;
        }
        default: KQASSERT(!"a source voice of an unknown kind"); break;
    }
    if (removeFromActive) {
        const std::int32_t slot = mActiveSourceVoices.Find(voice);
        KQASSERT(slot >= 0);
        if (slot >= 0) mActiveSourceVoices[static_cast<std::uint32_t>(slot)] = nullptr;
    }
    mAvailSourceVoices.AddTail(voice);
    KQASSERT(mAvailSourceVoices.GetCount() <= kMax2DVoices);
}

void XBAudioRenderer::ReleaseMixinVoice(XB3DMixinVoice* mixinVoice, bool removeFromActive) {
    if (!mixinVoice) {
        KQASSERT(mixinVoice);
        return;
    }
    // A leftover reference is only logged; the group goes back to its queue all the same.
    if (mixinVoice->GetRefCount() != 0) KQChannelLine(0, "###AUDIO RENDERER: MIXIN RETURNED WITH REF COUNT");
    if (removeFromActive) {
        const std::int32_t slot = mActive3DMixinVoices.Find(mixinVoice);
        KQASSERT(slot >= 0);
        if (slot >= 0) mActive3DMixinVoices[static_cast<std::uint32_t>(slot)] = nullptr;
    }
    mAvail3DMixinVoices.AddTail(mixinVoice);
    KQASSERT(mAvail3DMixinVoices.GetCount() <= kMax3DMixinVoices);
}

// Hands out a group for targeted sounds and enters it in the active array. The holder gives it
// back through ReleaseMixinVoice with removeFromActive true.
XB3DMixinVoice* XBAudioRenderer::GetMixinVoice() {
    if (mAvail3DMixinVoices.IsEmpty()) {
        KQASSERT(!mAvail3DMixinVoices.IsEmpty());
        return nullptr;
    }
    XB3DMixinVoice* voice = mAvail3DMixinVoices.Pop();
    AddActiveVoices(nullptr, voice);
    return voice;
}

KQStreamingVoice* XBAudioRenderer::GetStream() {
    if (mAvailableStreams.IsEmpty()) {
        KQASSERT(!mAvailableStreams.IsEmpty());
        return nullptr;
    }
    XBAsyncWaveBankStream* stream = mAvailableStreams.Pop();
    const std::int32_t slot = mActiveStreams.Find(nullptr);
    if (slot < 0) {
        KQASSERT(slot >= 0);
        // The stream was popped but never entered in the active array, so it goes back with
        // removeFromActive false.
        ReturnStream(stream, false);
        return nullptr;
    }
    stream->Reset();
    mActiveStreams[static_cast<std::uint32_t>(slot)] = stream;
    return stream;
}

// The active array is searched even when removeFromActive is false, because it yields the stream
// under its own type. The stream is stopped, reset and given entry index -1, so the next GetStream
// gets it without the old entry.
void XBAudioRenderer::ReturnStream(KQStreamingVoice* stream, bool removeFromActive) {
    if (!stream) return;
    XBAsyncWaveBankStream* own = nullptr;
    for (std::uint32_t i = 0; i < mActiveStreams.Size(); ++i) {
        if (mActiveStreams[i] && static_cast<KQStreamingVoice*>(mActiveStreams[i]) == stream) {
            own = mActiveStreams[i];
            if (removeFromActive) mActiveStreams[i] = nullptr;
            break;
        }
    }
    if (!own) {
        // Not handed out (a return on the way out of GetStream): the stream is ours all the same.
        KQASSERT(!removeFromActive);
        own = static_cast<XBAsyncWaveBankStream*>(stream);
    }
    mAvailableStreams.AddTail(own);
    KQASSERT(mAvailableStreams.GetCount() <= kMaxStreams);
    own->Stop();
    own->Reset();
    own->SetEntryIndex(-1);
}

// Gives the lowest free slot, or -1 when all are taken. The slot is not reserved: it stays free
// until a request is stored in it.
std::int32_t XBAudioRenderer::FindFreeRequestSlot() const {
    for (std::uint32_t i = 0; i < mFXRequests.Size(); ++i) {
        if (!mFXRequests[i]) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// True means the sound is playing or its load is under way; false means no new sound was started.
// After a queued start the emitter has no voice yet and must ask CollectVoice for it.
bool XBAudioRenderer::PlaySound(std::int32_t soundId, const KQAudioPlayParams& parameters, KQAudioEmitter* owner) {
    if (!owner) {
        KQASSERT(owner);
        return false;
    }
    // An emitter that still has a voice replays on it. The new sound ID is not looked at and no
    // further heap reference is taken.
    if (KQAudioVoice* voice = owner->GetVoice()) return voice->Play(parameters);
    // A mix-in voice is had only through GetMixinVoice: no sound plays on one.
    if (parameters.mVoiceKind == kqv3DMixin) {
        KQASSERT(parameters.mVoiceKind != kqv3DMixin);
        return false;
    }
    if (!IsVoiceAvailable(parameters)) {
        KQChannelLine(0, "SOUND: EXCEEDED VOICE COUNT");
        return false;
    }
    if (!mHeapManager || !mFXRequestPool || !mLoadRequestPool) return false;
    if (!mHeapManager->IsSoundAvailable(soundId)) {
        // A request slot first: a load once started must be finished by a request.
        if (FindFreeRequestSlot() < 0) {
            KQASSERT(!"all sound requests are pending");
            return false;
        }
        WaveReadRequest* load = mLoadRequestPool->Allocate();
        if (!load) return false;
        *load = WaveReadRequest{};
        load->mSoundID = static_cast<std::uint32_t>(soundId);
        // Set before the heap sees the record: ProcessFXRequests passes over a request for as long
        // as its load is in this state.
        load->mState = WaveReadRequest::kStateLoading;
        if (!mHeapManager->LoadSound(load)) {
            // No request carries the record yet, so it has to go back to the pool here.
            mLoadRequestPool->Free(load);
            return false;
        }
        return QueueFXRequest(soundId, parameters, owner, load);
    }
    // The reference is taken before the entry is read, so the sound counts as used while a voice
    // is being set up. Both failing exits below give it back; after a successful start StopSound
    // does.
    mHeapManager->AddSoundReference(soundId);
    WAVEBANKENTRY playData;
    if (!mHeapManager->GetWaveEntry(soundId, playData)) {
        mHeapManager->ReleaseSound(soundId);
        KQASSERT(!"no wave entry for an available sound");
        return false;
    }
    XBAudioVoice* voice = GetAvailableVoice(parameters.mVoiceKind, parameters.mMixinVoice);
    if (!voice) {
        mHeapManager->ReleaseSound(soundId);
        KQASSERT(voice);
        KQChannelText(0, "^^^XBAUDIORENDERER: NEWVOICE WAS NULL AFTER GET AVAILABLE");
        return false;
    }
    voice->SetSoundID(soundId);
    voice->SetOwner(owner);
    // The voice needs its data bound before Play. It enters the active array, and the emitter
    // learns of it, only after that.
    voice->BindEntry(playData, parameters.mPlayOffset, parameters.mEndOffset);
    voice->Play(parameters);
    AddActiveVoices(voice, nullptr);
    owner->SetVoice(voice);
    TraceSoundPlay(soundId, parameters.mVoiceKind, parameters.mPosition, parameters.mVolume, owner->GetOwnerObjectID());
    return true;
}

bool XBAudioRenderer::QueueFXRequest(std::int32_t soundId, const KQAudioPlayParams& parameters, KQAudioEmitter* owner,
                                     WaveReadRequest* loadRequest) {
    const std::int32_t slot = FindFreeRequestSlot();
    FXRequest* request = mFXRequestPool->Allocate();
    if (slot < 0 || !request) {
        // PlaySound made sure of a slot before the load: this is the caller's fault. The
        // load is in the heap's hands and must end there; the record waits for nobody.
        KQASSERT(slot >= 0 && request);
        if (request) mFXRequestPool->Free(request);
        return false;
    }
    *request = FXRequest{};
    request->mSoundID = soundId;
    request->mVoiceKind = parameters.mVoiceKind;
    // Only the address is kept. The caller's parameters must stay alive until the load ends, and
    // the values they hold at that moment are the ones played.
    request->mParameters = &parameters;
    request->mOwner = owner;
    request->mLoadTime = GetTime();
    request->mLoad = loadRequest;
    // The voice is taken now, so sounds started during the load cannot use it up. Until the load
    // ends it is in neither the queue nor the active array. ProcessFXRequests copes with a null
    // here.
    request->mVoice = GetAvailableVoice(parameters.mVoiceKind, parameters.mMixinVoice);
    mFXRequests[static_cast<std::uint32_t>(slot)] = request;
    return true;
}

// Takes each request whose load has ended and either starts its sound or winds it up. A started
// request stays in its slot with mLoad null until its owner collects the voice.
void XBAudioRenderer::ProcessFXRequests() {
    for (std::uint32_t slot = 0; slot < mFXRequests.Size(); ++slot) {
        FXRequest* request = mFXRequests[slot];
        // Passes over free slots, started requests waiting for CollectVoice, and loads still
        // running.
        if (!request || !request->mLoad || request->mLoad->mState == WaveReadRequest::kStateLoading) continue;
        const std::uint32_t state = request->mLoad->mState;
        // Requests that joined this load learn its end here.
        for (std::uint32_t other = 0; other < mFXRequests.Size(); ++other) {
            FXRequest* joined = mFXRequests[other];
            // Loads are matched by sound ID. If slots 0 and 3 both wait for sound 12 and slot 0
            // sees the end, slot 3 is marked too and handled later in this same pass. If slot 3
            // sees it first, slot 0 waits for the next Update.
            if (other != slot && joined && joined->mLoad && joined->mLoad->mSoundID == request->mLoad->mSoundID) {
                joined->mLoad->mState = state;
            }
        }
        if (state == WaveReadRequest::kStateLoaded) {
            // CancelSound cleared the owner during the load. The finished load holds a heap
            // reference that nobody will use, so it is released along with the voice.
            if (!request->mOwner) {
                FinishFXRequest(request, slot, true);
                continue;
            }
            WAVEBANKENTRY playData;
            if (!mHeapManager->GetWaveEntry(request->mSoundID, playData)) {
                KQChannelLine(0, "***REQ PROCESS FAILED: ", request->mSoundID);
                FinishFXRequest(request, slot, true);
                continue;
            }
            XBAudioVoice* voice = request->mVoice;
            if (voice) {
                voice->SetSoundID(request->mSoundID);
                voice->BindEntry(playData, request->mParameters->mPlayOffset, request->mParameters->mEndOffset);
                voice->SetPitchScale(mFrequencyScale);
                voice->SetOwner(request->mOwner);
                voice->Play(*request->mParameters);
                AddActiveVoices(voice, nullptr);
                TraceSoundPlay(request->mSoundID, request->mVoiceKind, request->mParameters->mPosition,
                               request->mParameters->mVolume, request->mOwner->GetOwnerObjectID());
            }
            mLoadRequestPool->Free(request->mLoad);
            // A null mLoad tells CollectVoice and CancelSound that the request is settled, so it
            // must be cleared once the record is back in the pool.
            request->mLoad = nullptr;
        } else {
            // The heap gave back the reference and the block of a failed load.
            KQChannelLine(0, "**LOAD FAILED: ", request->mSoundID);
            FinishFXRequest(request, slot, false);
        }
    }
}

// Ends a request that will not play. Pass releaseReference true only when the load succeeded,
// since a failed one has no reference left to give back.
void XBAudioRenderer::FinishFXRequest(FXRequest* request, std::uint32_t slot, bool releaseReference) {
    if (!request) return;
    if (releaseReference) mHeapManager->ReleaseSound(request->mSoundID);
    if (request->mLoad) mLoadRequestPool->Free(request->mLoad);
    // False, because the voice was never put in the active array.
    if (request->mVoice) ReturnSourceVoice(request->mVoice, false);
    request->mVoice = nullptr;
    request->mLoad = nullptr;
    // The request stays in its slot with no load and no voice, so the owner's next CollectVoice
    // returns true and gives it a null voice.
    if (request->mOwner) return;  // the owner's CollectVoice frees it
    mFXRequestPool->Free(request);
    mFXRequests[slot] = nullptr;
}

// False means the owner's sound is still loading; true means nothing is pending, whether or not a
// voice was handed over. The owner must look at its own voice to learn if the sound started, as it
// is null after a failed load.
bool XBAudioRenderer::CollectVoice(KQAudioEmitter* owner) {
    for (std::uint32_t slot = 0; slot < mFXRequests.Size(); ++slot) {
        FXRequest* request = mFXRequests[slot];
        if (!request || request->mOwner != owner) continue;
        if (request->mLoad) return false;
        KQASSERT(!owner->GetVoice());
        if (request->mVoice) request->mVoice->SetOwner(owner);
        // Read before the request goes back to the pool, as the record must not be used after
        // that.
        XBAudioVoice* voice = request->mVoice;
        mFXRequestPool->Free(request);
        mFXRequests[slot] = nullptr;
        owner->SetVoice(voice);
        return true;
    }
    return true;
}

// Ends a sound its owner has not collected yet. A running load cannot be withdrawn, so its request
// is only disowned. A sound already started is stopped here, and a request whose load failed is
// simply freed.
void XBAudioRenderer::CancelSound(KQAudioEmitter* owner) {
    if (!owner) {
        KQASSERT(owner);
        return;
    }
    if (owner->GetVoice()) {
        KQASSERT(!owner->GetVoice());
        StopSound(owner);
        return;
    }
    for (std::uint32_t slot = 0; slot < mFXRequests.Size(); ++slot) {
        FXRequest* request = mFXRequests[slot];
        if (!request || request->mOwner != owner) continue;
        if (request->mLoad) {
            request->mOwner = nullptr;  // finished, and its reference released, when the load ends
            return;
        }
        if (request->mVoice) {
            request->mVoice->SetOwner(owner);
            // StopSound finds the voice through the emitter and returns at once without one, so
            // the voice is handed over first.
            owner->SetVoice(request->mVoice);
            StopSound(owner);
        }
        mFXRequestPool->Free(request);
        mFXRequests[slot] = nullptr;
        return;
    }
}

void XBAudioRenderer::StopSound(KQAudioEmitter* owner) {
    if (!owner || !owner->GetVoice()) return;
    // The cast needs a source voice here. A group obtained from GetMixinVoice goes back through
    // ReleaseMixinVoice instead.
    auto* voice = static_cast<XBAudioVoice*>(owner->GetVoice());
    voice->Stop();
    // Sets a wide default range, so that the pooled voice does not carry this sound's distances to
    // its next user. It comes before ReturnSourceVoice, while the voice is still joined to its
    // group.
    voice->SetDistances(0.1f, 5000.0f, false);
    ReturnSourceVoice(voice, true);
    // The sound ID is still needed here to release the reference, so it is reset to -1 only
    // afterwards.
    if (mHeapManager) mHeapManager->ReleaseSound(voice->GetSoundID());
    voice->SetSoundID(-1);
}

void XBAudioRenderer::Update() {
    if (!mInitialized) return;
    // Runs before the commit, so that 3D settings deferred by sounds started here take effect in
    // the same frame.
    ProcessFXRequests();
    mDirectSound->Commit();
    ++mFrameCounter;
    // The meters are read on every 6th frame and the dump is tried on every 25th; frame 150 does
    // both.
    if (mFrameCounter % 6 == 0) UpdateOutputLevel();
    if (mFrameCounter % 25 == 0) DumpAudioQueue();
}

// Averages the four levels in decibels, not in power, so silent channels pull the result down
// hard: 1.0, 0.1, 0 and 0 give 0, -20, -100 and -100, which makes -55. The cast drops the fraction
// toward zero, so -12.9 becomes -12.
std::int16_t XBAudioRenderer::LevelOfMeters(const float rms[4]) {
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        // Silence has no logarithm: it counts as -100 dB.
        const double level = rms[i] > 0.0f ? 20.0 * std::log10(static_cast<double>(rms[i])) : -100.0;
        // Very small levels are held at the same floor: 0.000001 would be -120 dB and counts as
        // -100.
        sum += level < -100.0 ? -100.0 : level;
    }
    return static_cast<std::int16_t>(sum / 4.0);
}

void XBAudioRenderer::UpdateOutputLevel() {
    if (!mDirectSound || !mDirectSound->IsOpen()) return;
    // The stereo mix's two channels are the front pair and, folded in, the back pair.
    const plat::AudioOutputLevels& levels = mDirectSound->GetOutputLevels();
    // Each channel appears twice, so the average of four equals that of the two: 0 dB left and -20
    // dB right give -10.
    const float meters[4] = {levels.rms[0], levels.rms[1], levels.rms[0], levels.rms[1]};
    mOutputLevel = LevelOfMeters(meters);
}

void XBAudioRenderer::DumpAudioQueue() {
    if (!sDumpAudioQueue) return;
    constexpr std::uint32_t kTable = 100;
    std::int32_t ids[kTable] = {};
    std::uint32_t counts[kTable] = {};
    std::uint32_t distinct = 0;
    std::uint32_t playing = 0;
    for (XBAudioVoice* voice : mActiveSourceVoices) {
        if (!voice) continue;
        // Stops once the table holds 100 different sounds, so ids is never written past its end.
        if (distinct == kTable) break;
        ++playing;
        std::uint32_t i = 0;
        while (i < distinct && ids[i] != voice->GetSoundID()) ++i;
        // If the search reached the end of the list, the sound is new and is appended; either way
        // i is its row. Active sounds 70, 12 and 70 give ids 70 and 12 with counts 2 and 1, and 3
        // playing.
        if (i == distinct) ids[distinct++] = voice->GetSoundID();
        ++counts[i];
    }
    KQChannelWrite(0, [&](KQDebugger& out) {
        out << "+++++++++++++++++++ AUDIO QUEUE DUMP ****************\n";
        out << "+++SOUNDS PLAYING: " << playing << '\n';
        for (std::uint32_t i = 0; i < distinct; ++i) {
            // IDs up to 65 are printed as they are; from 66 on they are counted from 0 again, so
            // 70 is shown as cache sound 4.
            if (ids[i] > 65) {
                out << "+++ID CACHE: " << ids[i] - 66 << "  COUNT: " << counts[i] << '\n';
            } else {
                out << "+++ID BASE: " << ids[i] << "  COUNT: " << counts[i] << '\n';
            }
        }
        out << "+++++++++++++++++++ AUDIO QUEUE DUMP ****************\n";
    });
}

// A voice held by a request that is still loading is not counted; it enters the array once it
// plays.
std::uint32_t XBAudioRenderer::GetActiveSourceVoices() const {
    std::uint32_t count = 0;
    for (const XBAudioVoice* voice : mActiveSourceVoices) count += voice ? 1 : 0;
    return count;
}

// Includes requests that have finished but whose owner has not collected them yet.
std::uint32_t XBAudioRenderer::GetPendingRequests() const {
    std::uint32_t count = 0;
    for (const FXRequest* request : mFXRequests) count += request ? 1 : 0;
    return count;
}

void XBAudioRenderer::ReleaseVoiceQs() {
    // The source voices go before the mix-in voices: each lets go of the mix-in voice it is
    // routed to, which may already be back in its queue (a hit's target handed back while
    // the hit's sound still plays).
    // A voice held by a request is in neither its queue nor the active array.
    for (FXRequest* request : mFXRequests) {
        if (request && request->mVoice) {
            XBAudioVoice* voice = request->mVoice;
            // A kqv3D voice's own group is in no queue or array either, so it is deleted here with
            // the voice. It has to be read before the voice lets go. A targeted voice's group
            // belongs to its holder and is left alone.
            XB3DMixinVoice* own = voice->GetType() == kqv3D ? voice->GetMixinTarget() : nullptr;
            voice->SetMixinTarget(nullptr);
            delete voice;
            delete own;
            request->mVoice = nullptr;
        }
    }
    while (!mAvailSourceVoices.IsEmpty()) delete mAvailSourceVoices.Pop();
    // The groups of active kqv3D voices are not deleted here: AddActiveVoices entered them in
    // mActive3DMixinVoices, which is emptied below.
    for (XBAudioVoice*& voice : mActiveSourceVoices) {
        delete voice;
        voice = nullptr;
    }
    while (!mAvail3DMixinVoices.IsEmpty()) delete mAvail3DMixinVoices.Pop();
    for (XB3DMixinVoice*& voice : mActive3DMixinVoices) {
        delete voice;
        voice = nullptr;
    }
    while (!mAvailableStreams.IsEmpty()) delete mAvailableStreams.Pop();
    for (XBAsyncWaveBankStream*& stream : mActiveStreams) {
        delete stream;
        stream = nullptr;
    }
}

void XBAudioRenderer::Shutdown() {
    // The destructor calls this as well, so after an explicit Shutdown the second call must do
    // nothing.
    if (mShutDown) return;
    mShutDown = 1;
    // Runs before the pools are destroyed, because it reads the voices out of request records that
    // live in mFXRequestPool.
    ReleaseVoiceQs();
    mFXRequestPool.reset();
    mLoadRequestPool.reset();
}
