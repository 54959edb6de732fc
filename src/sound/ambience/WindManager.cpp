/*
 * Sorts the wind zones, then gives one emitter the strength of the listener's zone and copies its
 * level back; the emitter exists only between a successful Start and the next Reset.
 */
#include "sound/ambience/WindManager.h"

void WindManager::Reset() {
    mWind.reset();
    mZones.Clear();
    mStarted = mPaused = 0;
    mLevel = 0.0f;
}

bool WindManager::Start() {
    mZones.Process();
    if (mZones.GetZoneCount() == 0) return false;
    mWind = std::make_unique<WindEmitter>();
    mStarted = 1;
    return true;
}

void WindManager::UpdatePosition(const KQVector3& listener) {
    if (mZones.GetZoneCount() == 0 || mPaused || !mWind) return;
    const std::int32_t kind = mZones.KindAt(listener);
    // Kind 25 gives strength 2; no zone stays -1 instead of becoming -24.
    const std::int32_t strength = kind == -1 ? -1 : kind - kFirstKind;
    if (strength != mWind->GetStrength()) mWind->SetStrength(strength);
}

void WindManager::Update(float dt) {
    if (!mStarted || mPaused || !mWind) return;
    mWind->Update(dt);
    mLevel = mWind->GetLevel();
}
