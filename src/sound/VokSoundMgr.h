// VokSoundMgr: the sound manager: positioned and interface sounds, speech, streams and
// voice chat. It makes the voice manager and the simulated objects' audio controllers. No
// sound plays yet: the menu stream is only a flag and the controllers keep what they are asked.
#pragma once

#include <cstdint>

#include "frame/input/IVoiceManager.h"
#include "frame/manager/KQManager.h"
#include "sound/controllers/KQAudioControllerMgr.h"
#include "state/IVokSoundMgr.h"

inline constexpr std::uint16_t kClassID_VokSoundMgr = 156;

class VokSoundMgr : public IVokSoundMgr, public KQManager {
public:
    // The existing manager, or a new one installed behind IVokSoundMgr::Get; the voice
    // manager is made with it (gVoiceManager).
    static VokSoundMgr* Create();
    static VokSoundMgr* Get() { return IVokSoundMgr::InstalledAs<VokSoundMgr>(); }
    ~VokSoundMgr() override;

    std::int32_t Initialize() override { return KQManager::Initialize(); }
    VokSoundMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    // Once a frame (a child of the interface manager): the audio controllers, then the children.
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

private:
    VokSoundMgr() = default;

    bool mMenuStreamPlaying = false;
    bool mMenuStreamHeld = false;
    VoiceManager mVoiceManager;
    KQAudioControllerMgr mAudioControllers;
};
