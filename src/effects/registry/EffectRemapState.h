// EffectRemapState: one local player's colour-remap state as the registry hands it its
// requests: the base remap preset, the last triggered preset with its weight, and the
// time of its last update. What the remap then shows is the full-screen effects' work.
#pragma once

#include <cstdint>

struct EffectRemapParameters {
    std::int32_t mBasePreset = 0;
    std::int32_t mTriggeredPreset = -1;  // -1: none since the last reset
    float mWeight = 0.0f;
    float mUpdateTime = 0.0f;
};

class EffectRemapState {
public:
    void Reset() { mParameters = EffectRemapParameters{}; }
    void SetBase(std::int32_t preset) { mParameters.mBasePreset = preset; }
    // A trigger seen with that weight (0 to 1); the strongest of a frame stays.
    void Trigger(std::int32_t preset, float weight) {
        if (mParameters.mTriggeredPreset >= 0 && weight < mParameters.mWeight) return;
        mParameters.mTriggeredPreset = preset;
        mParameters.mWeight = weight;
    }
    void Update(float now) { mParameters.mUpdateTime = now; }
    const EffectRemapParameters& GetParameters() const { return mParameters; }

private:
    EffectRemapParameters mParameters;
};
