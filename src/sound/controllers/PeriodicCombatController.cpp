/*
 * Plays distant gunfire in bursts, driven by two countdowns that do not run together. Once
 * Configure has made the controller active, Update draws a pause, counts it down and calls
 * StartBurst, which picks the shot count, the sounds and one source point. FireNextShot then plays
 * the shots one at a time, each setting the shot timer for the next. When the burst is over that
 * timer returns to -1 and Update draws a new pause.
 */
#include "sound/controllers/PeriodicCombatController.h"

#include "core/debug/KQAssert.h"
#include "core/math/KQRandom.h"
#include "data/mission/SetupFileMapEntries.h"
#include "sound/VokSoundMgr.h"
#include "sound/emitters/Emitter.h"
#include "sound/emitters/EmitterParams.h"

namespace {

struct SoundSet {
    std::int32_t mFirst;
    std::int32_t mLast;
};
// First and last sound of each set, both included; the row number is the set number that PickSound
// takes.
constexpr SoundSet kSets[PeriodicCombatController::kNumSets] = {{66, 73}, {74, 79}, {80, 88}, {388, 405}, {89, 92}};
// Repeats the bounds of set 3 above for VolumeFor. Change both together, or the volume drop falls
// on the wrong sounds.
constexpr std::int32_t kHeavyFirst = 388;
constexpr std::int32_t kHeavyLast = 405;

}  // namespace

void PeriodicCombatController::Reset() {
    mDone = 0;
    mPaused = 0;
    mEnableState = kNeither;
    mAttachedObject = nullptr;
    mActive = 0;
    m3D = 0;
    mNoPropagation = 0;
    mVolume = 0;
    mMinPause = 0.0f;
    mMaxPause = 0.0f;
    // Negative means not running; for the pause it also tells Update to draw a new one.
    mPauseTimer = -1.0f;
    mShotTimer = -1.0f;
    mSource.Set(0.0f, 0.0f, 0.0f);
    mPositions.RemoveAll();
    mShotCount = 0;
    mNextShot = 0;
    for (std::int32_t& shot : mShots) shot = -1;
}

void PeriodicCombatController::StopAll() { KQASSERT(false); }

void PeriodicCombatController::Configure(const SetupFileSoundEntry& entry, std::int16_t volume) {
    Configure(entry.mMinPeriod, entry.mMaxPeriod, nullptr, 0, volume);
    m3D = entry.m3D ? 1 : 0;
    mNoPropagation = entry.mPropagationDisabled ? 1 : 0;
    for (std::uint32_t i = 0; i < entry.mPoints.Size(); ++i) mPositions.Add(entry.mPoints[i].mPosition);
}

void PeriodicCombatController::Configure(float minPause, float maxPause, const KQVector3* points, std::uint32_t count,
                                         std::int16_t volume) {
    mMinPause = minPause;
    mMaxPause = maxPause;
    mVolume = volume;
    mActive = 1;
    // Points are appended, so configuring again without a Reset keeps the earlier ones. Null
    // points add nothing, whatever the count.
    for (std::uint32_t i = 0; points && i < count; ++i) mPositions.Add(points[i]);
}

// Of the 100 values of r, 15 give a single shot of set 0, 15 a single shot of another set, 40 two
// shots, 25 three and 5 four. The count must not exceed kMaxShots, as StartBurst fills mShots
// without a check.
PeriodicCombatController::Burst PeriodicCombatController::BurstFor(std::int32_t r) {
    if (r <= 14) return {1, true};
    if (r <= 29) return {1, false};
    if (r <= 69) return {2, false};
    if (r <= 94) return {3, false};
    return {4, false};
}

std::int32_t PeriodicCombatController::PickSound(std::int32_t set, KQRandom& random) {
    if (set < 0 || set >= kNumSets) {
        KQASSERT(false);
        return -1;
    }
    return random.IntRange(kSets[set].mFirst, kSets[set].mLast);
}

std::int16_t PeriodicCombatController::VolumeFor(std::int32_t soundID) const {
    if (soundID >= kHeavyFirst && soundID <= kHeavyLast) return static_cast<std::int16_t>(mVolume - kHeavyDrop);
    return mVolume;
}

void PeriodicCombatController::Update(float dt) {
    if (!mActive || mPaused) return;
    // A running burst holds back the pause, which is drawn only after the burst has ended.
    if (mShotTimer > 0.0f) {
        mShotTimer -= dt;
        if (mShotTimer <= 0.0f) FireNextShot();
        return;
    }
    VokSoundMgr* sound = VokSoundMgr::Get();
    if (mPauseTimer < 0.0f) {
        mPauseTimer = sound ? sound->GetRandom().FloatRange(mMinPause, mMaxPause) : mMinPause;
        return;
    }
    mPauseTimer -= dt;
    if (mPauseTimer <= 0.0f) {
        StartBurst();
        // Cleared even when StartBurst fired nothing, so the next update draws a fresh pause.
        mPauseTimer = -1.0f;
    }
}

void PeriodicCombatController::StartBurst() {
    mNextShot = 0;
    mShotCount = 0;
    // An entry without points has nowhere to fire from: no burst.
    VokSoundMgr* sound = VokSoundMgr::Get();
    if (!sound || mPositions.Size() == 0) return;
    KQRandom& random = sound->GetRandom();
    const Burst burst = BurstFor(random.IntRange(0, 99));
    mShotCount = burst.mShots;
    // Every shot draws its own set from 1-4, so one burst can mix sets; set 0 is heard only as a
    // single shot.
    for (std::int32_t i = 0; i < mShotCount; ++i)
        mShots[i] = PickSound(burst.mFirstSet ? 0 : random.IntRange(1, 4), random);
    mSource = mPositions[static_cast<std::uint32_t>(random.IntRange(0, static_cast<std::int32_t>(mPositions.Size()) - 1))];
    FireNextShot();
}

void PeriodicCombatController::FireNextShot() {
    // Reached when the last shot's time has run out: in a burst of two, the third call finds 2 >=
    // 2 and ends it.
    if (mNextShot >= mShotCount) {
        mShotTimer = -1.0f;
        return;
    }
    VokSoundMgr* sound = VokSoundMgr::Get();
    const std::int32_t id = mShots[mNextShot++];
    if (!sound) {
        mNextShot = mShotCount;
        return;
    }
    // A sound of 1.2 s puts the next shot 1.21 to 1.7 s away. The gap of at least 0.01 keeps the
    // timer above 0 even for a zero duration; at 0 Update would take the burst as ended.
    mShotTimer = sound->GetSoundDuration(id) + sound->GetRandom().FloatRange(0.01f, 0.5f);
    Emitter* emitter = id >= 0 ? sound->GetEmitter(id) : nullptr;
    if (!emitter) {
        // Drops the remaining shots, but the timer set above still runs out before a new pause is
        // drawn.
        mNextShot = mShotCount;
        return;
    }
    emitter->Setup(EmitterParams(id, 0, kPlayFlags, 1, 0, 0));
    emitter->SetPosition(mSource);
    emitter->SetVolume(VolumeFor(id), true);
    emitter->Play(false, 0.0f);
}
