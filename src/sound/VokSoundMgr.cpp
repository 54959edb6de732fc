#include "sound/VokSoundMgr.h"

#include "data/equipment/GunFile.h"

VokSoundMgr* VokSoundMgr::sInstance = nullptr;

VokSoundMgr* VokSoundMgr::Create() {
    if (sInstance) return sInstance;
    sInstance = new VokSoundMgr();
    IVokSoundMgr::Set(sInstance);
    gVoiceManager = &sInstance->mVoiceManager;
    return sInstance;
}

VokSoundMgr::~VokSoundMgr() {
    if (gVoiceManager == &mVoiceManager) gVoiceManager = nullptr;
    if (IVokSoundMgr::Get() == this) IVokSoundMgr::Set(nullptr);
    if (sInstance == this) sInstance = nullptr;
}

void VokSoundMgr::StopMenuStream() {
    if (mMenuStreamPlaying && !mMenuStreamHeld) mMenuStreamPlaying = false;
}

void VokSoundMgr::ResolveWeaponSounds(SelectiveOption& option) {
    option.mStartSound.ToUpper();
    option.mEndSound.ToUpper();
}
