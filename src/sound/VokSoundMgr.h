// VokSoundMgr: the sound manager: positioned and interface sounds, speech, streams and
// voice chat. It makes the voice manager, the simulated objects' audio controllers and the
// audio renderer, and at its initialisation the sound heap, then starts the renderer (which
// owns the sound device) on it; it renders the device's mix each frame by the clock. No
// emitter plays yet: the menu stream is only a flag and the controllers keep what they are
// asked.
#pragma once

#include <cstdint>
#include <memory>

#include "frame/input/IVoiceManager.h"
#include "frame/manager/KQManager.h"
#include "sound/controllers/KQAudioControllerMgr.h"
#include "state/IVokSoundMgr.h"

inline constexpr std::uint16_t kClassID_VokSoundMgr = 156;

namespace plat {
class AudioDevice;
}
class KQAudioHeapManager;
class KQAudioRenderer;
class XB3DMixinVoice;

class VokSoundMgr : public IVokSoundMgr, public KQManager {
public:
    // The existing manager, or a new one installed behind IVokSoundMgr::Get; the voice
    // manager is made with it (gVoiceManager).
    static VokSoundMgr* Create();
    static VokSoundMgr* Get() { return IVokSoundMgr::InstalledAs<VokSoundMgr>(); }
    ~VokSoundMgr() override;

    // Creates and initialises the heap manager (its result is not looked at: a heap without
    // its base bank plays nothing), starts the renderer on it (opening the sound device),
    // then the manager's own phases.
    std::int32_t Initialize() override;
    VokSoundMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    // Once a frame (a child of the interface manager): the heap manager, the renderer, the
    // audio controllers, the children, then the frame's mix (the real clock's milliseconds
    // x 48 sample frames).
    void Update() override;
    const char* GetName() const override { return "Sound"; }
    std::uint16_t GetClassID() const override { return kClassID_VokSoundMgr; }

    void StopMenuStream() override;
    // No weapon sounds are loaded yet: the names are upper-cased, the fields stay -1.
    void ResolveWeaponSounds(SelectiveOption& option) override;
    KQAudioController* AttachAudioController(IVokSimController* object) override {
        return mAudioControllers.Attach(object);
    }
    void DetachAudioController(IVokSimController* object) override { mAudioControllers.Detach(object); }
    KQAudioControllerMgr& GetAudioControllerMgr() { return mAudioControllers; }
    void StartMenuStream() { mMenuStreamPlaying = true; }
    bool IsMenuStreamPlaying() const { return mMenuStreamPlaying; }
    void SetMenuStreamHeld(bool held) { mMenuStreamHeld = held; }
    KQAudioHeapManager* GetHeapManager() const { return mHeapManager.get(); }
    KQAudioRenderer* GetRenderer() const { return mRenderer.get(); }
    bool IsRendererInitialized() const { return mRendererInitialized; }
    // The renderer's, null-safe: nothing (null, 0) without a renderer.
    XB3DMixinVoice* GetMixinVoice();
    void ReturnMixinVoice(XB3DMixinVoice* mixinVoice);
    std::uint64_t GetTime() const;
    std::int16_t GetOutputLevel() const;
    plat::AudioDevice* GetDirectSound() const;
    // A heap block for the movie player's audio or a streaming voice: its handle (0: none).
    std::int32_t AllocateHeapBlock(std::uint32_t size, void** address);
    void FreeHeapBlock(std::int32_t handle);

private:
    VokSoundMgr();

    std::unique_ptr<KQAudioHeapManager> mHeapManager;
    std::unique_ptr<KQAudioRenderer> mRenderer;
    bool mRendererInitialized = false;
    bool mMenuStreamPlaying = false;
    bool mMenuStreamHeld = false;
    VoiceManager mVoiceManager;
    KQAudioControllerMgr mAudioControllers;
};
