#include "sound/VokSoundMgr.h"

#include <cstdlib>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/startup/VokHostOptions.h"
#include "platform/audio/AudioDevice.h"
#include "sound/heap/XBAudioHeapMgr.h"

VokSoundMgr* VokSoundMgr::Create() {
    VokSoundMgr* mgr = IVokSoundMgr::Fill<VokSoundMgr>([] { return new VokSoundMgr(); });
    gVoiceManager = &mgr->mVoiceManager;
    return mgr;
}

VokSoundMgr::~VokSoundMgr() {
    if (mDevice) {
        const std::uint64_t frames = mDevice->GetRenderedFrames();
        KQChannelLine(0, "sound: ", frames, " sample frames rendered (", frames / 48, " ms)");
        mDevice->Close();  // finishes the capture file
    }
    mHeapManager.reset();
    if (gVoiceManager == &mVoiceManager) gVoiceManager = nullptr;
    IVokSoundMgr::Vacate(this);
}

std::int32_t VokSoundMgr::Initialize() {
    if (!mHeapManager) {
        mHeapManager = std::make_unique<XBAudioHeapMgr>();
        mHeapManager->Initialize();
    }
    if (!mDevice) {
        const VokHostOptions& options = VokGetHostOptions();
        plat::AudioDeviceOptions device;
        // The host's audio device serves a window run: a run without a display (headless,
        // or drawn off screen) is heard by no one.
        const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
        device.tryHostDevice = !options.headless && !options.nullSound && display;
        mDevice = std::make_unique<plat::AudioDevice>();
        const plat::AudioOutput output = mDevice->Open(device);
        if (output == plat::AudioOutput::Null) KQChannelLine(0, "sound: no audio device, null output");
        if (!mDevice->HasMixer()) KQChannelLine(0, "sound: the mixer could not start; the mix is silence");
    }
    return KQManager::Initialize();
}

void VokSoundMgr::Update() {
    if (mHeapManager) mHeapManager->Update();
    mAudioControllers.Update();
    KQManager::Update();
    if (mDevice) {
        const KQClockMgr* clock = KQClockMgr::Get();
        mDevice->RenderFrame(clock ? clock->GetRealClock().GetFrameTicks() : 0);
    }
}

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
