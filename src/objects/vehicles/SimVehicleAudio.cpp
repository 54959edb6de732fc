// The vehicle's audio controller: taken from the sound manager and given back to it.
#include "objects/vehicles/SimVehicle.h"
#include "state/IVokSoundMgr.h"

void SimVehicle::AttachAudioController() {
    IVokSoundMgr* sound = IVokSoundMgr::Get();
    if (!sound || mAudioController) return;
    mAudioController = sound->AttachAudioController(static_cast<VokSimController*>(this));
}

void SimVehicle::DetachAudioController() {
    if (!mAudioController) return;
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->DetachAudioController(static_cast<VokSimController*>(this));
    mAudioController = nullptr;
}
