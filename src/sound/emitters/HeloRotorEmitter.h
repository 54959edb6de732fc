// HeloRotorEmitter: a helicopter's rotor: the pitch follows the rotor's speed (down to 0.8
// of the sound's rate at rest) and the pan spread widens as the helicopter comes near.
#pragma once

#include <cstdint>

#include "sound/emitters/ExplosionEmitter.h"

struct HeloRotorState {
    KQVector3 mPosition;
    KQVector3 mVelocity;
    float mRotorSpeed = 0.0f;
};
static_assert(sizeof(HeloRotorState) == 28);

class HeloRotorEmitter : public Emitter {
public:
    static constexpr std::uint32_t kLowestFrequency = 188;

    bool IsBasicEmitter() const override { return false; }
    bool IsHeloRotorEmitter() const override { return true; }
    void Start(std::int32_t soundID, const HeloRotorState& state);
    // Every frame from the helicopter's controller.
    void SetRotorState(const HeloRotorState& state);
    void Reset() override;
    void PrepareManualPan() override;

    std::uint32_t GetBaseFrequency() const { return mBaseFrequency; }
    // The rate for a rotor speed: clamp(speed / 0.2, 0.8, 1) of the base, at least 188 Hz.
    static std::uint32_t RotorFrequency(float rotorSpeed, std::uint32_t baseFrequency);

private:
    std::uint8_t mRotorStarted = 0;
    std::uint32_t mBaseFrequency = 0;
    HeloRotorState mState;
    float mSpread = 0.2f;
    float mThresholds[ExplosionEmitter::kSpreadSteps] = {};
    float mSpreads[ExplosionEmitter::kSpreadSteps] = {};
};
