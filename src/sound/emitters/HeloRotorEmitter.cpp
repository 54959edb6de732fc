/*
 * Plays a rotor loop whose pitch and pan spread follow the helicopter. Start sets up the sound and
 * keeps its sample rate and distance table, SetRotorState then moves and retunes the voice, and
 * PrepareManualPan reads the table, so it does nothing until Start has run.
 */
#include "sound/emitters/HeloRotorEmitter.h"

#include <algorithm>

#include "sound/VokSoundMgr.h"

void HeloRotorEmitter::Start(std::int32_t soundID, const HeloRotorState& state) {
    mState = state;
    Setup(EmitterParams(soundID, 0, 0x104, 8, 0, 0));
    VokSoundMgr* sound = VokSoundMgr::Get();
    mBaseFrequency = sound ? sound->GetSoundSampleRate(soundID) : 0;
    // The table scales with the sound's maximum distance: at 100 the steps lie at 200, 150, 100,
    // 50 and 25, paired by index with spreads 0.2 down to 0.02.
    const float d = mPropagation.mRange.mMaximumDistance;
    const float thresholds[ExplosionEmitter::kSpreadSteps] = {2.0f * d, 1.5f * d, d, 0.5f * d, 0.25f * d};
    const float spreads[ExplosionEmitter::kSpreadSteps] = {0.2f, 0.16f, 0.08f, 0.04f, 0.02f};
    std::copy(thresholds, thresholds + ExplosionEmitter::kSpreadSteps, mThresholds);
    std::copy(spreads, spreads + ExplosionEmitter::kSpreadSteps, mSpreads);
    mRotorStarted = 1;
    SetPosition(state.mPosition);
}

// With a base of 44100, a speed of 0.1 gives 0.5, is clamped to 0.8 and yields 35280; speeds from
// 0.2 up yield the full base. The floor comes last, so a base of 0 still returns 188.
std::uint32_t HeloRotorEmitter::RotorFrequency(float rotorSpeed, std::uint32_t baseFrequency) {
    const float a = std::clamp(rotorSpeed / 0.2f, 0.8f, 1.0f);
    std::uint32_t frequency = static_cast<std::uint32_t>(a * static_cast<float>(baseFrequency));
    if (frequency > baseFrequency) frequency = baseFrequency;
    if (frequency < kLowestFrequency) frequency = kLowestFrequency;
    return frequency;
}

void HeloRotorEmitter::SetRotorState(const HeloRotorState& state) {
    mState = state;
    SetPosition(state.mPosition);
    SetVolume(0, false);
    SetFrequency(RotorFrequency(state.mRotorSpeed, mBaseFrequency), true);
    // The 2D voice's own Doppler, from the velocity.
    SetVelocity(state.mVelocity);
}

// The distance table keeps its old values; clearing mRotorStarted stops PrepareManualPan from
// using them until Start refills it.
void HeloRotorEmitter::Reset() {
    mRotorStarted = 0;
    mBaseFrequency = 0;
    mState = HeloRotorState{};
    mSpread = 0.2f;
    Emitter::Reset();
}

void HeloRotorEmitter::PrepareManualPan() {
    if (!mRotorStarted) return;
    VokSoundMgr* sound = VokSoundMgr::Get();
    KQVector3 listener;
    if (!sound || !sound->GetListener(listener)) {
        SetPanFocus(0.2f);
        return;
    }
    mSpread = ExplosionEmitter::DistanceSpread(GetPosition().Distance(listener), mThresholds, mSpreads);
    SetPanFocus(mSpread);
}
