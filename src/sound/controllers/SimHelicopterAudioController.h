// SimHelicopterAudioController: the audio controller of a helicopter: the engine loop routed
// into the helicopter's mix-in target, a low-frequency loop and the rotor, the engine's volume
// following the rotor value, up to four door or pod weapons, first damage and destruction.
#pragma once

#include <cstdint>

#include "sound/controllers/VehicleEngineAudioController.h"
#include "sound/emitters/HeloRotorEmitter.h"

class SimHelicopterAudioController : public VehicleEngineAudioController {
public:
    static constexpr std::int32_t kEngineSound = 454;
    static constexpr std::int32_t kLowSound = 455;
    static constexpr std::int32_t kRotorSound = 456;
    // The rotor value of full engine volume, and the lowest share of it heard.
    static constexpr float kFullRotor = 0.2f;
    static constexpr float kLowestRatio = 0.9f;
    // The helicopter is heard this far below its reported position.
    static constexpr float kSoundDrop = 1.0f;
    static constexpr float kDestroyedTime = 2.0f;

    SimHelicopterAudioController() { Reset(); }
    Kind GetKind() const override { return kKind_SimHelicopter; }
    void Reset() override;
    bool IsDone() const override { return false; }
    void UpdateHelicopter(const KQVector3& position, const KQVector3& velocity, float rotor) override;
    // Sound 383 at the helicopter.
    void PlayExplosionSound() override;
    // Once: the weapons stop and sound 689 plays at the helicopter after kDestroyedSoundDelay.
    void PlayDestroyedSounds() override;

    // The engine volume of a rotor value: 1000 log2 of its ratio to kFullRotor, clamped to
    // [kLowestRatio, 1].
    static std::int16_t EngineVolume(float rotor);

    Emitter* GetEngineEmitter() const { return mEngine; }
    Emitter* GetLowEmitter() const { return mLow; }
    HeloRotorEmitter* GetRotorEmitter() const { return mRotor; }
    const KQVector3& GetSoundPosition() const { return mPosition; }
    float GetDestroyedTimer() const { return mDestroyedTimer; }

protected:
    bool IsOver() const override { return mFinished != 0; }
    const char* EnableRefusal() const override { return "^^^KQA HELICOPTER: UNABLE TO ENABLE CONTROLLER"; }
    const char* DisableRefusal() const override { return "^^^KQA HELICOPTER: UNABLE TO DISABLE CONTROLLER"; }
    void StartEngine() override;
    void FadeOutEngine() override;
    void ReleaseEngine() override;

private:
    void ApplyEngineVolume();

    std::uint8_t mFinished = 0;
    float mDestroyedTimer = -1.0f;
    float mRotorValue = 0.0f;
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mVelocity{0.0f, 0.0f, 0.0f};
    Emitter* mEngine = nullptr;
    Emitter* mLow = nullptr;
    HeloRotorEmitter* mRotor = nullptr;
    HeloRotorState mRotorState;
};
