// SimGunAudioController: the audio controller of a mounted gun: the firing sounds of its one
// weapon, which follow the muzzle as the gun turns.
#pragma once

#include "sound/controllers/AudioControllerWeapon.h"
#include "sound/controllers/KQAudioController.h"

class SimGunAudioController : public KQObjectAudioController {
public:
    SimGunAudioController() { Reset(); }
    Kind GetKind() const override { return kKind_SimGun; }
    void AttachTo(IVokSimController* object) override;
    // The weapon stopped at once, then the fresh state.
    void Shutdown() override;
    void Reset() override;
    void Update(float dt) override;
    void SetPaused(bool pause) override;
    // Unsupported: an assertion.
    void StopAll() override;
    // The gun has one weapon: each call stores the muzzle and goes to it.
    void StartFiring(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                     std::uint32_t item) override;
    void StopFiring(std::uint32_t item) override;
    void SetPosition(const KQVector3& point) override;
    // A gun's sound is not faded in or out.
    void Enable(float) override {}
    void Disable(float) override {}

    const AudioControllerWeapon& GetWeapon() const { return mWeapon; }
    const KQVector3& GetMuzzle() const { return mMuzzle; }

private:
    AudioControllerWeapon mWeapon;
    KQVector3 mMuzzle{0.0f, 0.0f, 0.0f};
};
