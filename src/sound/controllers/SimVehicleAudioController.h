// SimVehicleAudioController: the audio controllers of the ground vehicles, wheeled and tracked:
// the engine sound that follows the vehicle, the firing sounds of up to four of its weapons, the
// explosion of its first heavy damage and the sounds of its destruction, after which the engine
// takes no more updates.
#pragma once

#include <cstdint>

#include "sound/SoundPropagation.h"
#include "sound/controllers/AudioControllerWeapon.h"
#include "sound/controllers/KQAudioController.h"

class SimVehicleAudioController : public KQObjectAudioController {
public:
    static constexpr std::uint32_t kNumWeapons = 4;
    static constexpr std::int32_t kExplosionSound = 383;
    static constexpr std::int32_t kDestroyedSound = 689;
    static constexpr float kDestroyedSoundDelay = 1.75f;
    // The engine is heard this far above the vehicle's position.
    static constexpr float kEngineSoundLift = 1.0f;

    // The engine's sound is attenuated by distance, obstruction and occlusion.
    SimVehicleAudioController() { mEnginePropagation.mFlags = SoundPropagationParms::kFlag_Full; }

    void Reset() override;
    // The enable state moves to enabled or disabled; the same state again is refused.
    void Enable(float fadeTime) override;
    void Disable(float fadeTime) override;
    // The engine, from its first update until the vehicle is destroyed, and the firing weapons.
    void UpdatePropagation(const ISoundPropagation& world) override;
    // The item's weapon, or the first silent one; with all four firing other items, nothing
    // (an assertion).
    void StartFiring(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                     std::uint32_t item) override;
    // Nothing when no weapon fires the item.
    void StopFiring(std::uint32_t item) override;
    // Nothing once destroyed.
    void UpdateEngineSound(const KQVector3& vehiclePosition, const KQVector3& enginePosition, const KQVector3& velocity,
                           float gas) override;
    // Sound 383 at the engine sound's position.
    void PlayExplosionSound() override;
    // Once only: the four weapons stop and sound 689 plays at the engine sound's position after
    // kDestroyedSoundDelay.
    void PlayDestroyedSounds() override;

    const AudioControllerWeapon& GetWeapon(std::uint32_t index) const;
    // The item's firing weapon, or null.
    const AudioControllerWeapon* FindFiringWeapon(std::uint32_t item) const;
    bool IsDestroyed() const { return mDestroyed; }
    // The vehicle's position raised by kEngineSoundLift, and the engine block's.
    const KQVector3& GetSoundPosition() const { return mSoundPosition; }
    const KQVector3& GetEnginePosition() const { return mEnginePosition; }
    const KQVector3& GetVelocity() const { return mVelocity; }
    float GetGas() const { return mGas; }
    std::uint32_t GetEngineUpdateCount() const { return mEngineUpdates; }
    const SoundPropagationParms& GetEnginePropagation() const { return mEnginePropagation; }

private:
    AudioControllerWeapon mWeapons[kNumWeapons];
    KQVector3 mSoundPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mEnginePosition{0.0f, 0.0f, 0.0f};
    KQVector3 mVelocity{0.0f, 0.0f, 0.0f};
    float mGas = 0.0f;
    SoundPropagationParms mEnginePropagation;
    std::uint32_t mEngineUpdates = 0;
    bool mDestroyed = false;
};

class SimWhVehicleAudioController : public SimVehicleAudioController {
public:
    Kind GetKind() const override { return kKind_SimWhVehicle; }
};

class SimTrVehicleAudioController : public SimVehicleAudioController {
public:
    Kind GetKind() const override { return kKind_SimTrVehicle; }
};
