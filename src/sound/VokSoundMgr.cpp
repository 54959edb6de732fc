#include "sound/VokSoundMgr.h"

#include "data/equipment/GunFile.h"

VokSoundMgr* VokSoundMgr::Create() {
    VokSoundMgr* mgr = IVokSoundMgr::Fill<VokSoundMgr>([] { return new VokSoundMgr(); });
    gVoiceManager = &mgr->mVoiceManager;
    return mgr;
}

VokSoundMgr::~VokSoundMgr() {
    if (gVoiceManager == &mVoiceManager) gVoiceManager = nullptr;
    IVokSoundMgr::Vacate(this);
}

void VokSoundMgr::Update() {
    mAudioControllers.Update();
    KQManager::Update();
}

void VokSoundMgr::StopMenuStream() {
    if (mMenuStreamPlaying && !mMenuStreamHeld) mMenuStreamPlaying = false;
}

void VokSoundMgr::ResolveWeaponSounds(SelectiveOption& option) {
    option.mStartSound.ToUpper();
    option.mEndSound.ToUpper();
}
