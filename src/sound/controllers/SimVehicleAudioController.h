// SimVehicleAudioController: the audio controllers of the ground vehicles, wheeled and tracked:
// an engine loop chosen by the vehicle's type and panned by hand, up to four turret weapons
// heard through the vehicle's mix-in target, the explosion of its first damage and the sound of
// its destruction, after which it takes no more calls. The wheeled one starts its engine when
// it is attached; the tracked one waits for the enable message.
#pragma once

#include <cstdint>

#include "sound/controllers/VehicleEngineAudioController.h"

class SimVehicleAudioController : public VehicleEngineAudioController {
public:
    // The engine's mix-in position is this far above the vehicle's position.
    static constexpr float kEngineSoundLift = 1.0f;
    static constexpr std::int32_t kNoSet = -1;
    static constexpr std::int32_t kDistancesSound = 510;
    static constexpr std::uint32_t kMainFlags = 0x100;

    // The main engine and mix-in sounds of a sound set.
    struct SoundSet {
        std::int32_t mMain;
        std::int32_t mMixin;
    };

    // The vehicle type at attach chooses the sound set; another type is an assertion and no
    // engine sound.
    void AttachTo(IVokSimController* object) override;
    void Reset() override;
    bool IsDone() const override { return mDone != 0; }
    // Nothing once destroyed.
    void UpdateEngineSound(const KQVector3& vehiclePosition, const KQVector3& enginePosition, const KQVector3& velocity,
                           float gas) override;
    // Sound 383 at the mix-in position.
    void PlayExplosionSound() override;
    // Once only: the weapons stop and sound 689 plays at the mix-in position after
    // kDestroyedSoundDelay.
    void PlayDestroyedSounds() override;

    // The sound set of a vehicle type (kNoSet: none for this class).
    virtual std::int32_t SetForType(std::int32_t type) const = 0;
    virtual SoundSet GetSoundSet(std::int32_t set) const = 0;

    bool IsDestroyed() const { return mDestroyed != 0; }
    std::int32_t GetSoundSetIndex() const { return mSoundSet; }
    std::int32_t GetMainSound() const { return mMainSound; }
    std::int32_t GetMixinSound() const { return mMixinSound; }
    Emitter* GetMainEmitter() const { return mMain; }
    Emitter* GetMixinEmitter() const { return mMixin; }
    // The vehicle's position raised by kEngineSoundLift, and the engine block's.
    const KQVector3& GetSoundPosition() const { return mMixinPosition; }
    const KQVector3& GetEnginePosition() const { return mEmitterPosition; }
    const KQVector3& GetVelocity() const { return mVelocity; }
    float GetGas() const { return mSpeed; }
    std::uint32_t GetEngineUpdateCount() const { return mEngineUpdates; }

protected:
    bool IsOver() const override { return mDestroyed != 0; }
    const char* EnableRefusal() const override { return "^^^KQA WHEELED VEH: UNABLE TO ENABLE CONTROLLER"; }
    const char* DisableRefusal() const override { return "^^^KQA GROUND VEH UNABLE TO DISABLE CONTROLLER"; }
    void StartEngine() override;
    void FadeOutEngine() override;
    void ReleaseEngine() override;

    std::uint8_t mDestroyed = 0;
    std::int32_t mSoundSet = kNoSet;
    KQVector3 mEmitterPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mMixinPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mVelocity{0.0f, 0.0f, 0.0f};
    float mSpeed = 0.0f;
    std::uint32_t mEngineUpdates = 0;
    std::int32_t mMainSound = -1;
    std::int32_t mMixinSound = -1;
    Emitter* mMain = nullptr;
    Emitter* mMixin = nullptr;
};

class SimWhVehicleAudioController : public SimVehicleAudioController {
public:
    SimWhVehicleAudioController() { Reset(); }
    Kind GetKind() const override { return kKind_SimWhVehicle; }
    // The engine runs from the attach.
    void AttachTo(IVokSimController* object) override;
    // 0 → 0, 1 (Truck) → 1, 3 (APC) and 4 (AA) → 2.
    std::int32_t SetForType(std::int32_t type) const override;
    SoundSet GetSoundSet(std::int32_t set) const override;
};

class SimTrVehicleAudioController : public SimVehicleAudioController {
public:
    SimTrVehicleAudioController() { Reset(); }
    Kind GetKind() const override { return kKind_SimTrVehicle; }
    // 2 (Tank) → 0, 3 (APC) → 1, 4 (AA) → 2.
    std::int32_t SetForType(std::int32_t type) const override;
    SoundSet GetSoundSet(std::int32_t set) const override;
};
