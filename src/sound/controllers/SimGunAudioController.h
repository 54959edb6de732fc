// SimGunAudioController: the audio controller of a mounted gun: the firing sounds of its one
// weapon, which follow the muzzle as the gun turns.
#pragma once

#include "sound/controllers/AudioControllerWeapon.h"
#include "sound/controllers/KQAudioController.h"

class SimGunAudioController : public KQObjectAudioController {
public:
    Kind GetKind() const override { return kKind_SimGun; }
    void Reset() override;
    // The gun has one weapon: the item is not used.
    void StartFiring(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                     std::uint32_t item) override;
    void StopFiring(std::uint32_t item) override;
    void SetPosition(const KQVector3& point) override { mWeapon.SetPosition(point); }
    // A gun's sound is not faded in or out.
    void Enable(float) override {}
    void Disable(float) override {}
    void UpdatePropagation(const ISoundPropagation& world) override { mWeapon.UpdatePropagation(world); }

    const AudioControllerWeapon& GetWeapon() const { return mWeapon; }

private:
    AudioControllerWeapon mWeapon;
};
