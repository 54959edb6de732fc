/*
 * Plays a sound at a random one of its points, then waits a random time before the next. Update
 * runs the countdown and calls the virtual PlayAt when it expires; PlayAt asks the virtual
 * GetSoundIndex what to play. The multitrack kind overrides GetSoundIndex to walk a table, and the
 * thunder kind overrides PlayAt to use a separate emitter for the strike. GetSoundIndex may
 * advance the track, so call it once per play and keep the result.
 */
#include "sound/emitters/PeriodicEmitter.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/math/KQRandom.h"
#include "data/mission/SetupFileMapEntries.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "sound/VokSoundMgr.h"

namespace {

constexpr float kSpeedOfSound = 342.0f;
constexpr std::int32_t kThunderNear[] = {701, 702, 703, 704, 705, 707, 708};
constexpr std::int32_t kThunderFar[] = {709, 710, 711, 712, 713, 714, 715, 716, 717, 718, 719, 720, 721, 722};
constexpr std::int32_t kOtherTracks[] = {93, 94, 95, 96, 97, 98, 99};

// Falls back to the global stream when there is no sound manager, so callers need no null check.
KQRandom& Random() {
    VokSoundMgr* sound = VokSoundMgr::Get();
    return sound ? sound->GetRandom() : gRandom;
}

}  // namespace

// Reset comes first because it clears mActive, which StartCycle sets again; StartCycle in turn
// needs the periods copied from the entry.
PeriodicEmitter::PeriodicEmitter(const SetupFileSoundEntry& entry, std::int16_t volume, std::int32_t soundIndex) {
    Reset();
    m3D = entry.m3D ? 1 : 0;
    mNoPropagation = entry.mPropagationDisabled ? 1 : 0;
    mMinPeriod = entry.mMinPeriod;
    mMaxPeriod = entry.mMaxPeriod;
    mPeriodicSound = soundIndex;
    mVolumeOffset = volume;
    StartCycle();
    for (std::uint32_t i = 0; i < entry.mPoints.Size(); ++i) mPositions.Add(entry.mPoints[i].mPosition);
}

void PeriodicEmitter::Reset() {
    mActive = 0;
    mCountdown = 0.0f;
    Emitter::Reset();
}

// A countdown of 0 makes the next Update draw a wait first, so the sound does not play at once.
void PeriodicEmitter::StartCycle() {
    mActive = 1;
    mCountdown = 0.0f;
    mCurrentMin = mMinPeriod;
    mCurrentMax = mMaxPeriod;
    AdjustPeriods();
}

// Keeps a play from starting before the last one has ended, while preserving the width of the
// period. Periods of 2 to 6 with a sound of 4 seconds become 4.25 to 8.25. The test is on
// mCurrentMin, so a raised minimum stays for shorter sounds until StartCycle restores it.
void PeriodicEmitter::AdjustPeriods() {
    if (mSoundID == -1) {
        mCurrentMin = mMinPeriod;
        mCurrentMax = mMaxPeriod;
        return;
    }
    VokSoundMgr* sound = VokSoundMgr::Get();
    const float length = sound ? sound->GetSoundDuration(mSoundID) : 0.0f;
    if (mCurrentMin <= length) {
        mCurrentMin = length + 0.25f;
        mCurrentMax = (mMaxPeriod - mMinPeriod) + mCurrentMin;
    }
}

void PeriodicEmitter::ApplySound() {
    const std::int32_t s = GetSoundIndex();
    if (s == mSoundID) return;
    if (m3D) {
        Setup(EmitterParams(s, 3, 0x14, mNoPropagation ? 1 : 2, 0, 0));
    } else {
        Setup(EmitterParams(s, 0, 0x104, 1, 0, 0));
    }
    SetVolume(mVolumeOffset, true);
}

void PeriodicEmitter::PlayAt(const KQVector3& position) {
    ApplySound();
    SetPosition(position);
    Play(false, 0.0f);
}

// A play leaves the countdown at or below 0, which makes the next Update draw a new wait from
// periods adjusted to the sound just set up.
void PeriodicEmitter::Update(float dt) {
    if (!CheckPendingVoice() || mPaused || !mActive) return;
    if (mCountdown <= 0.0f) {
        AdjustPeriods();
        mCountdown = Random().FloatRange(mCurrentMin, mCurrentMax);
    }
    // A dormant wait is not counted down, so it lasts until Reset or StartCycle zeroes the
    // countdown.
    if (mCountdown >= kDormant) return;
    mCountdown -= dt;
    if (mCountdown > 0.0f) {
        if (mFadingIn || mFadingOut) UpdateFade(dt);
        if (HasVoice()) CheckFinished();
        return;
    }
    // With no points the wait simply starts over; the check also keeps IntRange from being given
    // an upper bound of -1.
    if (mPositions.Size() == 0) return;
    const std::int32_t at = Random().IntRange(0, static_cast<std::int32_t>(mPositions.Size()) - 1);
    PlayAt(mPositions[static_cast<std::uint32_t>(at)]);
}

// The base gets -1 as its sound because the index comes from the table chosen here.
MultitrackEmitter::MultitrackEmitter(const SetupFileSoundEntry& entry, std::int16_t volume, std::int32_t soundID)
    : PeriodicEmitter(entry, volume, -1) {
    if (soundID == 60) {
        mTracks = kThunderNear;
        mTrackCount = static_cast<std::int32_t>(std::size(kThunderNear));
    } else if (soundID == 61) {
        mTracks = kThunderFar;
        mTrackCount = static_cast<std::int32_t>(std::size(kThunderFar));
    } else {
        mTracks = kOtherTracks;
        mTrackCount = static_cast<std::int32_t>(std::size(kOtherTracks));
    }
    // Marks the run as finished, so the first GetSoundIndex draws a random track and direction.
    mPlayed = mTrackCount;
}

// A run visits each track of the table once, wrapping at both ends. With 7 tracks, a start at 5
// and direction 1 it gives 5, 6, 0, 1, 2, 3, 4 and then draws anew; mPlayed starts at 1 because
// the drawn track counts.
std::int32_t MultitrackEmitter::GetSoundIndex() {
    if (mPlayed < mTrackCount) {
        mCurrentTrack += mDirection;
        if (mCurrentTrack < 0) mCurrentTrack = mTrackCount - 1;
        if (mCurrentTrack >= mTrackCount) mCurrentTrack = 0;
        ++mPlayed;
    } else {
        KQRandom& random = Random();
        mDirection = random.Bool() ? 1 : -1;
        mCurrentTrack = random.IntRange(0, mTrackCount - 1);
        mPlayed = 1;
    }
    return mTracks[mCurrentTrack];
}

KQVector3 ThunderEmitter::StrikeDirection(const KQVector3& strike, const KQVector3& listener) {
    KQVector3 direction(strike.x - listener.x, strike.y - listener.y, strike.z - listener.z);
    // Avoids dividing by a length of zero when the strike is at the listener.
    if (std::fabs(direction.x) < 1e-6f && std::fabs(direction.y) < 1e-6f && std::fabs(direction.z) < 1e-6f) {
        return KQVector3(0.0f, 0.0f, 1.0f);
    }
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    return KQVector3(direction.x / length, direction.y / length, direction.z / length);
}

// Sets the sound up on an emitter taken from the manager, not on this one, so this object's
// mSoundID is left alone and successive strikes do not share its voice. Without a free emitter
// both the sound and the lightning are skipped, though the track has already advanced.
void ThunderEmitter::PlayAt(const KQVector3& position) {
    const std::int32_t s = GetSoundIndex();
    VokSoundMgr* sound = VokSoundMgr::Get();
    Emitter* strike = sound ? sound->GetEmitter(s) : nullptr;
    if (!strike) {
        KQASSERT(!"no emitter is free for a thunder strike");
        return;
    }
    if (m3D) {
        strike->Setup(EmitterParams(s, 3, 0x14, 1, 0, 0));
    } else {
        strike->Setup(EmitterParams(s, 0, 0x106, 1, 0, 0));
    }
    strike->SetVolume(mVolumeOffset, false);
    strike->SetPosition(position);
    strike->SetPanFocus(0.1f);
    strike->SetNoHeadroom(true);
    KQVector3 listener(0.0f, 0.0f, 0.0f);
    sound->GetListener(listener);
    // A strike 684 units away gives 684 / 342 = 2 seconds, plus the random part: 2.75 to 3.5 in
    // all.
    const float delay = position.Distance(listener) / kSpeedOfSound + sound->GetRandom().FloatRange(0.75f, 1.5f);
    strike->Play(false, delay);
    const KQVector3 direction = StrikeDirection(position, listener);
    // Sent without the delay given to Play, so the flash comes ahead of the thunder.
    KQSendMessage(kMsgID_TriggerLightning, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned char>(1));
        msg->AddPayload(static_cast<unsigned char>(0));
        msg->AddPayload(direction);
    });
}
