#include "sound/VokSoundMgr.h"

#include <cstdlib>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/startup/VokHostOptions.h"
#include "platform/audio/AudioDevice.h"
#include "platform/voice/VoiceEngine.h"
#include "sound/device/XBAudioRenderer.h"
#include "sound/heap/XBAudioHeapMgr.h"

VokSoundMgr* VokSoundMgr::Create() {
    VokSoundMgr* mgr = IVokSoundMgr::Fill<VokSoundMgr>([] { return new VokSoundMgr(); });
    gVoiceManager = &mgr->mVoiceManager;
    return mgr;
}

VokSoundMgr::VokSoundMgr() : mRenderer(std::make_unique<XBAudioRenderer>()) {}

VokSoundMgr::~VokSoundMgr() {
    if (plat::AudioDevice* device = GetDirectSound(); device && device->IsOpen()) {
        const std::uint64_t frames = device->GetRenderedFrames();
        KQChannelLine(0, "sound: ", frames, " sample frames rendered (", frames / 48, " ms)");
    }
    // The heap first: its loads in flight end while the renderer's load records exist. The
    // voices hold copies of their data; the device finishes the capture file as it closes.
    mHeapManager.reset();
    mRenderer.reset();
    if (gVoiceManager == &mVoiceManager) gVoiceManager = nullptr;
    IVokSoundMgr::Vacate(this);
}

std::int32_t VokSoundMgr::Initialize() {
    if (!mHeapManager) {
        mHeapManager = std::make_unique<XBAudioHeapMgr>();
        mHeapManager->Initialize();
    }
    if (mRenderer && !mRenderer->IsInitialized()) {
        const VokHostOptions& options = VokGetHostOptions();
        plat::AudioDeviceOptions device;
        // The host's audio device serves a window run: a run without a display (headless,
        // or drawn off screen) is heard by no one.
        const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
        device.tryHostDevice = !options.headless && !options.nullSound && display;
        static_cast<XBAudioRenderer*>(mRenderer.get())->SetDeviceOptions(device);
        mRendererInitialized = mRenderer->Initialize(mHeapManager.get());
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
    return KQManager::Initialize();
}

void VokSoundMgr::Update() {
    if (mHeapManager) mHeapManager->Update();
    if (mRenderer) mRenderer->Update();
    mAudioControllers.Update();
    KQManager::Update();
    if (plat::AudioDevice* device = GetDirectSound()) {
        const KQClockMgr* clock = KQClockMgr::Get();
        device->RenderFrame(clock ? clock->GetRealClock().GetFrameTicks() : 0);
    }
}

XB3DMixinVoice* VokSoundMgr::GetMixinVoice() { return mRenderer ? mRenderer->GetMixinVoice() : nullptr; }

void VokSoundMgr::ReturnMixinVoice(XB3DMixinVoice* mixinVoice) {
    if (mRenderer) mRenderer->ReturnMixinVoice(mixinVoice);
}

std::uint64_t VokSoundMgr::GetTime() const { return mRenderer ? mRenderer->GetTime() : 0; }

std::int16_t VokSoundMgr::GetOutputLevel() const { return mRenderer ? mRenderer->GetOutputLevel() : 0; }

plat::AudioDevice* VokSoundMgr::GetDirectSound() const { return mRenderer ? mRenderer->GetDirectSound() : nullptr; }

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

void VokSoundMgr::StopMenuStream() {
    if (mMenuStreamPlaying && !mMenuStreamHeld) mMenuStreamPlaying = false;
}

void VokSoundMgr::ResolveWeaponSounds(SelectiveOption& option) {
    option.mStartSound.ToUpper();
    option.mEndSound.ToUpper();
}
