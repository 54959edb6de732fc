/*
 * Drives one sound through its life: Setup binds it to its distances, SetPosition places it, Play
 * works out how it is heard and asks the sound manager for a voice, and the per-frame Update
 * counts down delays and fades and gives the voice back. A voice may come at once, later or not at
 * all, so the state lives in the flags and mPlayParams and is passed on to the voice when there is
 * one. A propagated sound needs its position before Play. Propagation feeds volume, panning and
 * audibility, and a loop that comes back into hearing is restarted from there.
 */
#include "sound/emitters/Emitter.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokSimController.h"
#include "sound/VokSoundMgr.h"
#include "sound/device/KQAudioVoice.h"
#include "sound/effects/SoundCatalogue.h"
#include "sound/emitters/Manual3DPanner.h"

namespace {

// Both are measured from the place of the last propagation refresh: from 0.16 on propagation is
// worked out again, while anything over 0.0001 is enough to send the voice its new position.
constexpr float kSignificantMove = 0.16f;
constexpr float kVoiceMove = 0.0001f;
constexpr float kSpeedOfSound = 342.0f;

float Distance(const KQVector3& a, const KQVector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

Emitter::Emitter() { Reset(); }

Emitter::~Emitter() { StopAndReleaseVoice(); }

void Emitter::ReceiveWaveData(const void* samples, float duration, std::uint32_t byteCount) {
    (void)samples;
    (void)duration;
    (void)byteCount;
    KQASSERT(false);
}

// The voice and the place on the manual-pan list go back before Reset, because Reset clears the
// pointers that show they are held.
void Emitter::Release() {
    StopAndReleaseVoice();
    if (mManualPanner) {
        if (VokSoundMgr* sound = VokSoundMgr::Get()) sound->RemoveManualPanEmitter(this);
    }
    Reset();
}

// mEmitterParams keeps its old values. Setup can still bind the same sound again, since mSoundID
// is -1 by then and no longer matches.
void Emitter::Reset() {
    mStarted = mPaused = mHeld = mPropagationDone = mPositionSet = 0;
    mInPlay = mDelayed = mAutoStop = mFadingIn = mFadingOut = mStopped = mVoicePending = 0;
    mVolume = mBaseVolume = 0;
    mDelayTimer = mAutoStopTimer = mFadeDuration = mFadeRemaining = mEndTime = 0.0f;
    mPreviousSoundID = mSoundID;
    mSoundID = -1;
    SetVoice(nullptr);
    mManualPanner = nullptr;
    mOwnerObjectID = -1;
    mPropagation.Reset();
    mPlayParams = KQAudioPlayParams{};
    mPropagationOrigin = mPropagation.mPosition;
}

void Emitter::Setup(const EmitterParams& params, const SoundDistances* distances) {
    if (params.mStartOffset == mEmitterParams.mStartOffset && params.mSoundID == mSoundID) return;
    StopAndReleaseVoice();
    mSoundID = params.mSoundID;
    if (!distances) {
        VokSoundMgr* sound = VokSoundMgr::Get();
        distances = sound ? sound->FindSoundDistances(mSoundID) : nullptr;
    }
    // Without distances the sound is refused. The old voice is already gone, the refused ID
    // survives only as the previous one, and a later Play does no more than mark the emitter
    // started.
    if (!distances) {
        KQASSERT(false);
        mPreviousSoundID = mSoundID;
        mSoundID = -1;
        return;
    }
    mEmitterParams = params;
    mPlayParams.mVoiceKind = static_cast<std::int32_t>(params.mVoiceType);
    mPropagation.mFlags = params.mPropagationFlags;
    SetPlayFlags(params.mFlags);
    mPropagation.mRange.mMinimumDistance = distances->mMinDistance;
    mPropagation.mRange.mRolloffLimit = distances->mMaxDistance;
    mPropagation.mRange.mMaximumDistance = distances->mRange;
    mPropagation.mRange.mFlag = distances->mFlag;
    mPlayParams.mMinDistance = distances->mMinDistance;
    mPlayParams.mMaxDistance = distances->mMaxDistance;
    mPlayParams.mRange = distances->mRange;
    mPlayParams.mDistanceFlag = distances->mFlag;
    mPlayParams.mPlayOffset = params.mStartOffset;
    mPlayParams.mEndOffset = params.mEndOffset;
    mPlayParams.mNotifyOwner = static_cast<std::uint8_t>(params.mWantsWaveData & 0xFF);
    mStarted = 0;
}

void Emitter::Play(bool looping, float delay) {
    if (mPaused || mHeld) return;
    mPlayParams.mLooping = looping ? 1 : 0;
    mStopped = 0;
    // A voice is already on its way, so no second one is requested; only the looping flag and the
    // cleared stop take effect.
    if (mVoicePending) {
        KQChannelLine(0, "^^REPLAY ON EMITTER");
        return;
    }
    // Marking an emitter without a sound as started lets IsDone report a one-shot as finished, so
    // it does not linger.
    if (mSoundID == -1) {
        mStarted = 1;
        return;
    }
    // Update calls Play again with no delay when the timer runs out; propagation and the voice
    // request wait until then.
    if (delay > 0.0f) {
        mDelayed = 1;
        mDelayTimer = delay;
        return;
    }
    mDelayed = 0;
    if (mFadingOut) {
        mFadingOut = 0;
        mFadeRemaining = 0.0f;
    }
    // While mInPlay is set, UpdateAudibility records the result without starting or stopping
    // anything, so propagation worked out here cannot call Play again. The decision to start is
    // taken below, once mInaudible is fresh.
    mInPlay = 1;
    if (IsPropagated() && !mPositionSet) {
        KQASSERT(false);
    } else if (!(mPropagationDone && mPlayParams.mInaudible)) {
        UpdatePropagation();
        if (!mPropagationDone) UpdateVolume();
        if (!mPlayParams.mInaudible) StartVoice();
    }
    mInPlay = 0;
}

void Emitter::PlayAt(const KQVector3& position, bool looping, float delay) {
    SetPosition(position);
    Play(looping, delay);
}

void Emitter::StartVoice() {
    mStarted = 1;
    VokSoundMgr* sound = VokSoundMgr::Get();
    // There are three outcomes: a voice now, a grant whose voice comes later (pending), or a
    // refusal. After a refusal mStarted is still set, so a one-shot counts as done.
    const bool granted = sound && sound->RequestVoice(mSoundID, mPlayParams, this);
    if (granted && HasVoice()) {
        RefreshEndTime();
    } else {
        mVoicePending = granted ? 1 : 0;
    }
}

// False means the voice is still awaited and Update must go no further this frame. A wait that
// ends without a voice stops the emitter.
bool Emitter::CheckPendingVoice() {
    if (!mVoicePending) return true;
    VokSoundMgr* sound = VokSoundMgr::Get();
    if (sound && !sound->CompletePendingVoice(this)) return false;
    mVoicePending = 0;
    if (!HasVoice()) {
        Stop();
        return true;
    }
    mStarted = 1;
    // A pause that came during the wait had no voice to act on, so it is applied now.
    if (mPaused) PauseVoice(true);
    // Stop drops a hold but leaves mSuppressPlayback set, so a sound played afterwards can reach
    // this point with the flag still up. It is cleared and the parameters are sent again.
    if (mPlayParams.mSuppressPlayback && !mHeld) {
        mPlayParams.mSuppressPlayback = 0;
        ApplyAllParams();
    }
    RefreshEndTime();
    return true;
}

void Emitter::Update(float dt) {
    // An idle emitter (no voice had or asked for, nothing counting down) has nothing to do:
    // most of a list's emitters on most frames.
    if (!mDelayed && !mVoicePending && !HasVoice() && !mAutoStop && !mFadingIn && !mFadingOut) return;
    if (mDelayed && !mPaused) {
        mDelayTimer -= dt;
        if (mDelayTimer <= 0.0f) {
            // Cleared before IsActive is asked, because a delayed emitter counts as active; the
            // line is then logged only if something else keeps it active.
            mDelayed = 0;
            if (IsActive()) KQChannelLine(0, "Timer Sound playing on restart");
            Play(mPlayParams.mLooping != 0, 0.0f);
        }
        // Auto-stop and fades do not advance during the delay.
        return;
    }
    if (!CheckPendingVoice()) return;
    if (mPaused) return;
    if (mAutoStop) {
        mAutoStopTimer -= dt;
        if (mAutoStopTimer <= 0.0f) {
            Stop();
            mAutoStop = 0;
        }
    }
    if (mFadingIn || mFadingOut) UpdateFade(dt);
    CheckFinished();
}

// The end time keeps a voice that is not playing yet from being taken for a finished one: started
// at 10 with a duration of 2, it is not released for silence before 12 unless the emitter was
// stopped or is inaudible.
void Emitter::CheckFinished() {
    if (mPaused || mHeld) return;
    const bool ended = mStopped || mPlayParams.mInaudible || KQClockMgr::GameTime() >= mEndTime;
    if (ended && !IsVoicePlaying()) StopAndReleaseVoice();
}

bool Emitter::IsActive() {
    if (mStopped) return false;
    if (mPaused || mHeld || mVoicePending || mDelayed) return true;
    return IsVoicePlaying();
}

// While mLooping is set the answer is false, even after Stop. A one-shot out of hearing is done
// even if it never asked for a voice.
bool Emitter::IsDone() {
    if (mPlayParams.mLooping || mAutoStop || mHeld || mPaused || mVoicePending) return false;
    if (mPlayParams.mInaudible) return true;
    return mStarted && !IsActive();
}

// The sound stays bound, so Play can start it again. mStopped also keeps UpdateAudibility from
// reviving a loop.
void Emitter::Stop() {
    StopAndReleaseVoice();
    mStopped = 1;
    mFadingIn = mFadingOut = mPaused = mHeld = 0;
}

void Emitter::StopAndReleaseVoice() {
    if (!HasVoice() && !mVoicePending) return;
    if (VokSoundMgr* sound = VokSoundMgr::Get()) {
        if (mVoicePending) {
            sound->CancelPendingVoice(this);
        } else {
            sound->ReleaseVoice(this);
        }
    }
    SetVoice(nullptr);
    mVoicePending = 0;
}

// The attenuation is added to a copy, so repeated refreshes do not pile up: mVolume -600 with
// attenuation -1000 sends -1600 each time.
void Emitter::UpdateVolume() {
    std::int16_t volume = mVolume;
    if (IsPropagated() && !mPlayParams.mI3DL2Set) {
        volume = static_cast<std::int16_t>(volume + mPropagation.mAttenuation);
    }
    if (volume != mPlayParams.mVolume) mPlayParams.mVolume = volume;
    if (IsActive()) SetVoiceVolume(volume);
}

void Emitter::SetVolume(std::int16_t volume, bool alsoBase) {
    mVolume = volume;
    if (alsoBase) mBaseVolume = volume;
    UpdateVolume();
}

void Emitter::SetFrequency(std::uint32_t frequency, bool apply) {
    mPlayParams.mFrequency = frequency;
    if (apply) ApplyFrequency();
}

// The low cut-off keeps log10 away from zero and is a step: just above 0.01 the formula gives
// about -4252, at 0.01 the result is -6400. A gain of 0.5 gives -640.
std::int16_t Emitter::GainToVolume(float gain) {
    if (gain <= 0.01f) return -6400;
    if (gain >= 1.0f) return 0;
    return static_cast<std::int16_t>(std::log10(static_cast<double>(gain)) * 2126.034656);
}

void Emitter::FadeInFromSilence(float seconds) {
    SetVolume(-6400, false);
    mFadingIn = 1;
    mFadeRemaining = mFadeDuration = seconds;
}

void Emitter::FadeIn(float seconds) {
    if (mFadingIn) return;
    if (mFadingOut) {
        // Taking over a fade-out continues from its level: with 0.5 of 2 seconds left the gain was
        // 0.25, and 1.5 seconds remaining gives 1 - 1.5 / 2 = 0.25 again. The seconds argument is
        // not used then.
        mFadeRemaining = mFadeDuration - mFadeRemaining;
    } else {
        mFadeRemaining = mFadeDuration = seconds;
    }
    mFadingIn = 1;
}

void Emitter::FadeOut(float seconds) {
    if (mFadingOut) return;
    if (mFadingIn) {
        // Taking over a fade-in: down from the level it reached, over the time it ran.
        mFadeRemaining = mFadeDuration - mFadeRemaining;
        mFadingIn = 0;
    } else {
        mFadeRemaining = mFadeDuration = seconds;
    }
    mFadingOut = 1;
}

void Emitter::FinishFade() {
    mFadingIn = mFadingOut = 0;
    mFadeRemaining = 0.0f;
    SetVolume(mBaseVolume, false);
}

void Emitter::UpdateFade(float dt) {
    mFadeRemaining -= dt;
    // Fading in is tested first because FadeIn leaves mFadingOut set when it takes over a
    // fade-out; FinishFade clears both. In either direction the end of the time is checked before
    // dividing, so a fade of zero seconds never divides by zero.
    if (mFadingIn) {
        if (mFadeRemaining <= 0.0f) {
            FinishFade();
            return;
        }
        float gain = 1.0f - mFadeRemaining / mFadeDuration;
        if (gain < 0.0f) gain = 0.0f;
        const std::int16_t volume = GainToVolume(gain);
        // The fade-in ends when the curve meets the base volume: with a base of -640, a two-second
        // fade is over after about one second.
        if (volume < mBaseVolume) {
            SetVolume(volume, false);
        } else {
            FinishFade();
        }
        return;
    }
    if (mPlayParams.mInaudible || !IsActive() || mFadeRemaining <= 0.0f) {
        // Stop comes before FinishFade, which restores the base volume for the next Play. The
        // other way round the voice would jump back to full level just before it ends.
        Stop();
        FinishFade();
        return;
    }
    // The base shifts the whole curve: at half time a base of -640 gives -1280.
    const std::int32_t volume = GainToVolume(mFadeRemaining / mFadeDuration) + mBaseVolume;
    if (volume > -6400) {
        SetVolume(static_cast<std::int16_t>(volume), false);
    } else {
        Stop();
        FinishFade();
    }
}

void Emitter::SetPosition(const KQVector3& position) {
    if (!IsPropagated() || (!mPositionSet && !(mStarted && mSoundID != -1))) {
        mPropagation.mPosition = position;
        mPlayParams.mPosition = position;
        mPropagationOrigin = position;
        mPositionSet = 1;
        return;
    }
    // Measured from the last refresh, not the last position, so slow movement adds up: in steps of
    // 0.05 along a line, the fourth one triggers a refresh.
    const float moved = Distance(mPropagationOrigin, position);
    const bool significant = mSoundID != -1 && moved >= kSignificantMove;
    mPropagation.mPosition = position;
    mPlayParams.mPosition = position;
    mPositionSet = 1;
    if (IsActive() && moved > kVoiceMove && (mPropagation.mFlags & SoundPropagationParms::kFlag_TakeI3DL2)) {
        ApplyPosition(position);
    }
    if (significant) {
        mPropagationOrigin = position;
        UpdatePropagation();
    }
}

void Emitter::SetVelocity(const KQVector3& velocity) {
    mPlayParams.mVelocity = velocity;
    if (mPlayParams.mVoiceKind != kqv2D) {
        ApplyVelocity(velocity);
        return;
    }
    // A 2D voice has no Doppler of its own: the pitch follows the speed relative to the
    // nearest listener's soldier. Without one the pitch stays.
    VokSoundMgr* sound = VokSoundMgr::Get();
    KQVector3 listener;
    if (!sound || !sound->GetNearestListenerVelocity(mPropagation.mPosition, listener)) return;
    SetPitchScale(DopplerPitch(Distance(velocity, listener)));
    ApplyPitch();
}

// Takes the size of the velocity difference, whatever its direction, so the scale does not exceed
// 1: a speed of 34.2 gives 0.9.
float Emitter::DopplerPitch(float relativeSpeed) {
    if (relativeSpeed <= 0.0f) return 1.0f;
    if (relativeSpeed >= kSpeedOfSound) return 0.01f;
    return 1.0f - relativeSpeed / kSpeedOfSound;
}

void Emitter::ComputePropagation() {
    if (!IsPropagated() || mPropagationDone) return;
    if (VokSoundMgr* sound = VokSoundMgr::Get()) sound->ComputePropagation(mPropagation);
    if (mPropagation.mFlags & SoundPropagationParms::kFlag_TakeI3DL2) {
        // Stored even when culled, so that a voice started later gets the source.
        mPlayParams.SetI3DL2Source(mPropagation.mSource);
        if (!mPropagation.mCulled) ApplyI3DL2Source();
    }
    mPropagationDone = 1;
}

void Emitter::UpdatePropagation() {
    if (!mPositionSet || mSoundID == -1) return;
    // A forced refresh recomputes.
    mPropagationDone = 0;
    ComputePropagation();
    if (!mPropagation.mCulled) {
        if (mInPlay && mManualPanner) UpdateManualPan();
        UpdateVolume();
    }
    // Last, because it may stop the voice or call Play on the result just computed.
    UpdateAudibility();
}

void Emitter::UpdateAudibility() {
    if (mPropagation.mCulled == mPlayParams.mInaudible) return;
    mPlayParams.mInaudible = mPropagation.mCulled;
    if (mInPlay) return;
    if (mPlayParams.mInaudible) {
        // The voice is only stopped here; CheckFinished releases it once it no longer plays. A
        // loop is played again when audible, a one-shot is not.
        if (IsActive()) StopVoice();
    } else if (mPlayParams.mLooping && !mStopped) {
        Play(true, 0.0f);
    }
}

void Emitter::UpdateManualPan() {
    if (!mManualPanner || !mPlayParams.IsManualPan()) {
        KQASSERT(false);
        return;
    }
    // Lets a derived emitter set its pan values before the panner reads them. During Play the mix
    // bins are not sent separately, as the voice request carries mPlayParams.
    PrepareManualPan();
    mManualPanner->Pan(mPlayParams);
    if (!mInPlay && IsActive()) ApplyMixBins();
}

void Emitter::SetPlayFlags(std::uint32_t flags) {
    mPlayParams.mRoutingFlags = flags;
    VokSoundMgr* sound = VokSoundMgr::Get();
    if (flags & kAudioRoute_ManualPanning) {
        // A set mManualPanner also serves as the sign that the emitter is on the manager's list;
        // Release relies on it.
        if (sound) {
            mManualPanner = sound->GetManual3DPanner();
            sound->AddManualPanEmitter(this);
        }
    } else if (mManualPanner) {
        if (sound) sound->RemoveManualPanEmitter(this);
        mManualPanner = nullptr;
    }
}

void Emitter::SetMixBinLevel(std::uint32_t index, std::int32_t level) {
    std::uint32_t bin = 0;
    switch (index) {
        case 4: bin = 2; break;
        case 5: bin = 3; break;
        case 6: bin = 25; break;
        default: KQASSERT(false); return;
    }
    mPlayParams.SetMixBin(index, bin, level);
    if (IsActive()) ApplyMixBins();
}

void Emitter::SetPaused(bool pause) {
    if ((pause ? 1 : 0) == mPaused) return;
    mPaused = pause ? 1 : 0;
    if (mHeld) return;
    PauseVoice(mPaused != 0);
    // The pause may have outlasted the old end time, so a full duration is counted from now. An
    // end time that is too late only delays the release.
    if (!mPaused && HasVoice()) RefreshEndTime();
}

void Emitter::SetHeld(bool hold, bool looping) {
    if ((hold ? 1 : 0) == mHeld) return;
    mPlayParams.mSuppressPlayback = hold ? 1 : 0;
    if (mPaused) {
        mHeld = hold ? 1 : 0;
        return;
    }
    if (hold) {
        // Play must come before mHeld is set, since it returns at once on a held emitter.
        // mSuppressPlayback is already up, so the voice is requested with it.
        Play(looping, 0.0f);
        mHeld = 1;
    } else {
        mHeld = 0;
        if (HasVoice()) {
            ApplyAllParams();
            RefreshEndTime();
        }
    }
}

// The countdown stands still while the emitter is paused, delayed or waiting for its voice, and
// IsDone stays false until it ends.
void Emitter::SetAutoStop(float seconds) {
    if (seconds <= 0.2f) {
        KQASSERT(false);
        return;
    }
    mAutoStop = 1;
    mAutoStopTimer = seconds;
}

void Emitter::RefreshEndTime() { mEndTime = KQClockMgr::GameTime() + GetDuration(); }

// Like the other voice calls below, this does nothing without a voice, so parameters may be
// changed before one is granted; they stay in mPlayParams for the next request.
void Emitter::ApplyAllParams() {
    if (KQAudioVoice* voice = GetVoice()) voice->Play(mPlayParams);
}

void Emitter::StopVoice() {
    if (KQAudioVoice* voice = GetVoice()) voice->Stop();
}

void Emitter::PauseVoice(bool pause) {
    if (KQAudioVoice* voice = GetVoice()) voice->Pause(pause);
}

void Emitter::SetVoiceVolume(std::int16_t volume) {
    if (KQAudioVoice* voice = GetVoice()) voice->SetVolume(volume);
}

void Emitter::ApplyMixBins() {
    if (KQAudioVoice* voice = GetVoice()) voice->UpdateMixBins(mPlayParams);
}

void Emitter::ApplyI3DL2Source() {
    if (KQAudioVoice* voice = GetVoice()) voice->SetI3DL2Source(mPlayParams.mI3DL2);
}

float Emitter::GetDuration() {
    KQAudioVoice* voice = GetVoice();
    return voice ? voice->GetDuration() : 0.0f;
}

void Emitter::ApplyPosition(const KQVector3& position) {
    if (KQAudioVoice* voice = GetVoice()) voice->SetPosition(position, true);
}

void Emitter::ApplyVelocity(const KQVector3& velocity) {
    if (KQAudioVoice* voice = GetVoice()) voice->SetVelocity(velocity.x, velocity.y, velocity.z, true);
}

void Emitter::ApplyFrequency() {
    if (KQAudioVoice* voice = GetVoice()) voice->SetFrequency(mPlayParams.mFrequency);
}

void Emitter::ApplyPitch() {
    if (KQAudioVoice* voice = GetVoice()) voice->SetPitch(mPlayParams.mPitchScale, mPlayParams.mFrequency);
}

bool Emitter::IsVoicePlaying() {
    KQAudioVoice* voice = GetVoice();
    return voice && voice->IsPlaying();
}
