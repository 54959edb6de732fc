// ExplosionEmitter: the sound of one explosion: its start delayed by the distance the sound
// travels, a pan spread that widens as the blast comes nearer and with its envelope, and a
// low tail played beside it on a one-shot emitter.
#pragma once

#include <cstdint>

#include "sound/emitters/Emitter.h"

class ExplosionEmitter : public Emitter {
public:
    static constexpr std::uint32_t kSpreadSteps = 5;

    bool IsBasicEmitter() const override { return false; }
    bool IsExplosionEmitter() const override { return true; }
    // The sound at the position, heard after distance / 342 s, with the tail (-1: none).
    // False without a listener.
    bool Start(std::int32_t soundID, std::int32_t tailSoundID, const KQVector3& position);
    void Reset() override;
    // The pan spread, before each pan.
    void PrepareManualPan() override;
    void Update(float dt) override;

    float GetDistanceSpread() const { return mDistanceSpread; }
    float GetEnvelopeSpread() const { return mEnvelopeSpread; }
    bool IsExplosionStarted() const { return mExplosionStarted != 0; }

    // The spread at distance d between thresholds (descending) and their values: 0.2 at
    // the first threshold and beyond, interpolated between two, 0.01 inside the last.
    static float DistanceSpread(float d, const float (&thresholds)[kSpreadSteps], const float (&values)[kSpreadSteps]);
    // The spread over the sound's envelope at t = elapsed / duration.
    static float EnvelopeSpread(float t);

private:
    std::uint8_t mExplosionStarted = 0;
    std::int32_t mTailSoundID = -1;
    float mSoundDuration = 0.0f;
    float mEnvelopeTimer = -1.0f;
    float mDistanceSpread = 0.2f;
    float mEnvelopeSpread = 0.2f;
    float mThresholds[kSpreadSteps] = {};
    float mSpreads[kSpreadSteps] = {};
};
