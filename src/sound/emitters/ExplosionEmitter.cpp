/*
 * Plays an explosion as a manually panned sound that starts after the time sound needs to reach
 * the listener. Start binds the sound, derives the spread tables from its range and plays it
 * delayed; Update then runs the envelope clock and launches the tail once; PrepareManualPan turns
 * distance and clock into the pan focus before each pan. Start leaves the clock alone, so a reused
 * emitter needs Reset first.
 */
#include "sound/emitters/ExplosionEmitter.h"

#include <algorithm>

#include "core/math/KQRandom.h"
#include "sound/VokSoundMgr.h"

namespace {

constexpr float kSpeedOfSound = 342.0f;
constexpr float kDefaultSpread = 0.2f;
constexpr float kClosestSpread = 0.01f;
constexpr std::int16_t kTailVolume = -400;

}  // namespace

bool ExplosionEmitter::Start(std::int32_t soundID, std::int32_t tailSoundID, const KQVector3& position) {
    Setup(EmitterParams(soundID, 0, 0x104, 8, 0, 0));
    VokSoundMgr* sound = VokSoundMgr::Get();
    mSoundDuration = sound ? sound->GetSoundDuration(soundID) : 0.0f;
    mTailSoundID = tailSoundID;
    // Read after Setup, which fills in the range of this sound.
    const float d = mPropagation.mRange.mMaximumDistance;
    const float thresholds[kSpreadSteps] = {d, 0.5f * d, 0.25f * d, 0.125f * d, 0.065f * d};
    const float spreads[kSpreadSteps] = {0.2f, 0.16f, 0.08f, 0.04f, 0.02f};
    std::copy(thresholds, thresholds + kSpreadSteps, mThresholds);
    std::copy(spreads, spreads + kSpreadSteps, mSpreads);
    KQVector3 listener;
    if (!sound || !sound->GetListener(listener)) return false;
    // At a distance of 684 the sound starts after 2 seconds.
    const float delay = position.Distance(listener) / kSpeedOfSound;
    // Set before Play, because with no delay Play pans at once and PrepareManualPan ignores an
    // explosion that has not started.
    mExplosionStarted = 1;
    SetPosition(position);
    Play(false, delay);
    return true;
}

void ExplosionEmitter::Reset() {
    mExplosionStarted = 0;
    mSoundDuration = 0.0f;
    mEnvelopeTimer = -1.0f;
    mTailSoundID = -1;
    Emitter::Reset();
}

// With thresholds 100, 50, 25, 12.5 and 6.5 and Start's spreads, a distance of 75 lies halfway
// between 0.16 and 0.2 and gives 0.18.
float ExplosionEmitter::DistanceSpread(float d, const float (&thresholds)[kSpreadSteps],
                                       const float (&values)[kSpreadSteps]) {
    if (!(d < thresholds[0])) return kDefaultSpread;
    for (std::uint32_t i = 0; i < kSpreadSteps; ++i) {
        if (!(d > thresholds[i])) continue;
        const std::uint32_t h = i == 0 ? 0 : i - 1;
        if (thresholds[h] == thresholds[i]) return values[i];
        return values[i] + (values[h] - values[i]) * (d - thresholds[i]) / (thresholds[h] - thresholds[i]);
    }
    return kClosestSpread;
}

float ExplosionEmitter::EnvelopeSpread(float t) {
    if (t <= 0.1f) return 0.3f - t;
    if (t <= 0.9f) return 0.2f - (t - 0.1f) / 0.8f * 0.1f;
    return t - 0.8f;
}

void ExplosionEmitter::PrepareManualPan() {
    if (!mExplosionStarted) return;
    VokSoundMgr* sound = VokSoundMgr::Get();
    KQVector3 listener;
    if (!sound || !sound->GetListener(listener)) {
        SetPanFocus(kDefaultSpread);
        return;
    }
    mDistanceSpread = DistanceSpread(GetPosition().Distance(listener), mThresholds, mSpreads);
    // An unknown duration counts as the end of the envelope. Before the clock starts t is negative
    // and the result exceeds 0.3, so the distance spread wins the minimum.
    mEnvelopeSpread = EnvelopeSpread(mSoundDuration > 0.0f ? mEnvelopeTimer / mSoundDuration : 1.0f);
    SetPanFocus(std::min(mDistanceSpread, mEnvelopeSpread));
}

void ExplosionEmitter::Update(float dt) {
    Emitter::Update(dt);
    // The envelope and the tail begin when the sound itself does.
    if (!mExplosionStarted || mDelayed || mVoicePending) return;
    if (mEnvelopeTimer > 0.0f) {
        mEnvelopeTimer += dt;
        return;
    }
    // The positive start value marks the envelope as begun, so the tail is tried once, even when
    // no emitter is available for it.
    mEnvelopeTimer = 0.016f;
    if (mTailSoundID == -1) return;
    VokSoundMgr* sound = VokSoundMgr::Get();
    Emitter* tail = sound ? sound->GetEmitter(mTailSoundID) : nullptr;
    if (!tail) return;
    // Without propagation flags the tail needs no position and is not attenuated by distance.
    tail->Setup(EmitterParams(mTailSoundID, 0, 0x02, 0, 0, 0));
    tail->SetVolume(kTailVolume, false);
    tail->Play(false, sound->GetRandom().FloatRange(0.05f, 0.15f));
}
