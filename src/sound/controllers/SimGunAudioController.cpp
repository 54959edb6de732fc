#include "sound/controllers/SimGunAudioController.h"

void SimGunAudioController::Reset() {
    KQAudioController::Reset();
    mWeapon.Reset();
}

void SimGunAudioController::StartFiring(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                                        std::uint32_t item) {
    mWeapon.Start(option, point, localPlayer, item);
}

void SimGunAudioController::StopFiring(std::uint32_t) { mWeapon.Stop(); }
