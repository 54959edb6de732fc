#include "sound/controllers/SimVehicleAudioController.h"

#include "core/debug/KQAssert.h"
#include "sound/ISoundPropagation.h"

void SimVehicleAudioController::Reset() {
    KQAudioController::Reset();
    for (AudioControllerWeapon& weapon : mWeapons) weapon.Reset();
    mSoundPosition.Set(0.0f, 0.0f, 0.0f);
    mEnginePosition.Set(0.0f, 0.0f, 0.0f);
    mVelocity.Set(0.0f, 0.0f, 0.0f);
    mGas = 0.0f;
    mEnginePropagation.Reset();
    mEnginePropagation.mFlags = SoundPropagationParms::kFlag_Full;
    mEngineUpdates = 0;
    mDestroyed = false;
}

void SimVehicleAudioController::UpdatePropagation(const ISoundPropagation& world) {
    if (mEngineUpdates > 0 && !mDestroyed) {
        mEnginePropagation.mPosition = mSoundPosition;
        world.UpdateSoundPropagation(mEnginePropagation);
    }
    for (AudioControllerWeapon& weapon : mWeapons) weapon.UpdatePropagation(world);
}

void SimVehicleAudioController::StartFiring(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                                            std::uint32_t item) {
    AudioControllerWeapon* weapon = nullptr;
    for (AudioControllerWeapon& w : mWeapons) {
        if (w.IsFiring() && w.GetItem() == item) {
            weapon = &w;
            break;
        }
        if (!weapon && !w.IsFiring()) weapon = &w;
    }
    KQASSERT(weapon != nullptr && "a silent weapon");
    if (weapon) weapon->Start(option, point, localPlayer, item);
}

void SimVehicleAudioController::StopFiring(std::uint32_t item) {
    for (AudioControllerWeapon& weapon : mWeapons)
        if (weapon.IsFiring() && weapon.GetItem() == item) weapon.Stop();
}

void SimVehicleAudioController::UpdateEngineSound(const KQVector3& vehiclePosition, const KQVector3& enginePosition,
                                                  const KQVector3& velocity, float gas) {
    if (mDestroyed) return;
    mSoundPosition = vehiclePosition + KQVector3(0.0f, 0.0f, kEngineSoundLift);
    mEnginePosition = enginePosition;
    mVelocity = velocity;
    mGas = gas;
    ++mEngineUpdates;
}

void SimVehicleAudioController::PlayExplosionSound() { PlaySound(kExplosionSound, mSoundPosition); }

void SimVehicleAudioController::PlayDestroyedSounds() {
    if (mDestroyed) return;
    mDestroyed = true;
    for (AudioControllerWeapon& weapon : mWeapons) weapon.Stop();
    PlaySound(kDestroyedSound, mSoundPosition, kDestroyedSoundDelay);
}

const AudioControllerWeapon& SimVehicleAudioController::GetWeapon(std::uint32_t index) const {
    static const AudioControllerWeapon kNone;
    return index < kNumWeapons ? mWeapons[index] : kNone;
}

const AudioControllerWeapon* SimVehicleAudioController::FindFiringWeapon(std::uint32_t item) const {
    for (const AudioControllerWeapon& weapon : mWeapons)
        if (weapon.IsFiring() && weapon.GetItem() == item) return &weapon;
    return nullptr;
}

void SimVehicleAudioController::Enable(float) {
    if (IsEnabled()) return;
    SetEnableState(kEnabled);
}

void SimVehicleAudioController::Disable(float) {
    if (IsDisabled()) return;
    SetEnableState(kDisabled);
}
