/*
 * Turns one weapon's start and stop calls into sounds on held emitters. Start picks the sounds
 * from the fire mode and plays them, Stop fades a full-auto loop and plays its release cue, and
 * Update gives the emitters back once the weapon has been quiet long enough. The mix-in target,
 * the local player and everyone else take different routes, with the target deciding first. The
 * weapon stays tied to the item of its first Start until Reset.
 */
#include "sound/controllers/AudioControllerWeapon.h"

#include "core/debug/KQAssert.h"
#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "sound/VokSoundMgr.h"
#include "sound/device/XBMixin3DTarget.h"
#include "sound/emitters/Emitter.h"
#include "sound/emitters/EmitterParams.h"

namespace {

constexpr std::uint32_t kMixinVoice = 2;
constexpr std::uint32_t kLowFrequencyBin = 0x02;

float Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    // Without a clock the time is 0, which the test in Update treats as no stop at all.
    return clock ? clock->GetCurrentTime() : 0.0f;
}

}  // namespace

// Clears the caller's pointer as well, so giving the same member back twice does nothing.
void AudioControllerWeapon::Give(Emitter*& emitter) {
    if (!emitter) return;
    if (VokSoundMgr* sound = VokSoundMgr::Get()) sound->ReleaseEmitter(emitter);
    emitter = nullptr;
}

void AudioControllerWeapon::Release() {
    KQASSERT(!mShooting);
    Give(mFire);
    Give(mTail);
    Give(mMechanism);
    // The target goes with the emitters, so after the idle release the owner has to set it again.
    mTarget = nullptr;
    mShooting = 0;
}

// The position and the owner's object ID survive a reset.
void AudioControllerWeapon::Reset() {
    KQASSERT(!mShooting);
    mPaused = 0;
    mHasMechanism = 0;
    mLocal = 0;
    mLooping = 0;
    mStopTime = -1.0f;
    mItem = kNoItem;
    mOption = nullptr;
    mFireSound = -1;
    mReloadSound = -1;
    mCue = kNoOffset;
    mStarts = 0;
    mStops = 0;
    Release();
}

void AudioControllerWeapon::ForceStop() {
    // Cleared first to satisfy the assertion in Reset; no release cue plays.
    mShooting = 0;
    Reset();
}

void AudioControllerWeapon::SetMixinTarget(XBMixin3DTarget* target) {
    KQASSERT(!mShooting && !mTarget);
    if (mShooting) return;
    // Held emitters must go first: AcquireEmitters returns early while mFire is held, and only a
    // newly acquired one is routed to the target. Release also clears mTarget, so the assignment
    // follows it.
    Release();
    mTarget = target;
}

void AudioControllerWeapon::AcquireEmitters() {
    if (mFire) return;
    VokSoundMgr* sound = VokSoundMgr::Get();
    if (!sound) return;
    mFire = sound->GetPersistentEmitter(mFireSound);
    if (!mFire) return;
    if (mTarget) mFire->SetMixinTarget(mTarget->GetMixinVoice());
    if (mHasMechanism) mMechanism = sound->GetPersistentEmitter(kMechanismSound);
}

void AudioControllerWeapon::Start(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                                  std::uint32_t item) {
    if (mShooting || (mItem != kNoItem && mItem != item)) {
        KQASSERT(false);
        return;
    }
    mItem = item;
    mShooting = 1;
    // Cancels a pending release, so that Update does not take the emitters away in the middle of
    // the new burst.
    mStopTime = -1.0f;
    mPosition = point;
    mLocal = localPlayer ? 1 : 0;
    mOption = option;
    ++mStarts;
    // Without a fire mode the weapon still counts as firing, silently, and Stop ends it as usual.
    if (!option) return;
    mFireSound = localPlayer ? option->mCompanionSoundID : option->mSoundID;
    const std::uint32_t start = localPlayer ? option->mCompanionStartOffset : option->mStartOffset;
    mCue = localPlayer ? option->mCompanionEndOffset : option->mEndOffset;
    mReloadSound = option->mTailSoundID;
    mLooping = option->mIsFullAuto ? 1 : 0;
    // A mechanism held from a burst of another sound goes back.
    const bool mechanism = mFireSound == kMechanismFire;
    if (!mechanism) Give(mMechanism);
    mHasMechanism = mechanism ? 1 : 0;
    if (mFireSound < 0) return;
    AcquireEmitters();
    if (!mFire) return;

    EmitterParams params(mFireSound, localPlayer);
    params.SetOffsets(start, 0);
    // A target overrides the local player's treatment: with both, the local routing flags are left
    // out and the volume is 0 instead of -400.
    if (mTarget) {
        params.mVoiceType = kMixinVoice;
        params.mFlags = 0;
        params.mPropagationFlags = 0;
    } else if (localPlayer) {
        params.mFlags = kLocalRouting;
    }
    mFire->SetOwnerObjectID(mOwnerObjectID);
    mFire->Setup(params);
    mFire->SetPosition(point);
    mFire->SetNoHeadroom(localPlayer && !mTarget);
    mFire->SetVolume(localPlayer && !mTarget ? kLocalVolume : 0, true);
    mFire->Play(mLooping != 0, 0.0f);
    if (mMechanism) {
        mMechanism->SetOwnerObjectID(mOwnerObjectID);
        mMechanism->Setup(EmitterParams(kMechanismSound, 0, kLowFrequencyBin, localPlayer ? 0u : 1u, 0, 0));
        mMechanism->SetPosition(point);
        mMechanism->Play(mLooping != 0, 0.0f);
    }
}

void AudioControllerWeapon::Stop() {
    if (!mShooting) return;
    ++mStops;
    VokSoundMgr* sound = VokSoundMgr::Get();
    // The release cue is the fire sound itself, started at offset mCue. A single shot skips this
    // block and plays to its end.
    if (mLooping && mCue != kNoOffset && mFire && sound) {
        mFire->FadeOut(kCueFade);
        if (mMechanism) mMechanism->FadeOut(kCueFade);
        const std::int32_t fireSound = mFire->GetSoundID();
        if (mTarget) {
            // The cue needs an emitter of its own, because mFire is still fading. A tail left from
            // the previous burst goes back first.
            Give(mTail);
            mTail = sound->GetPersistentEmitter(fireSound);
            if (mTail) {
                mTail->SetOwnerObjectID(mOwnerObjectID);
                mTail->Setup(EmitterParams(fireSound, kMixinVoice, 0, 0, mCue, 0));
                mTail->SetMixinTarget(mTarget->GetMixinVoice());
                mTail->SetPosition(mPosition);
                mTail->Play(false, 0.0f);
            }
        } else if (mLocal) {
            // The flags are copied from the running fire sound, so the cue is routed the same way.
            const EmitterParams& fire = mFire->GetEmitterParams();
            sound->PlayWithParams(EmitterParams(fireSound, 0, fire.mFlags, fire.mPropagationFlags, mCue, 0),
                                  kLocalCueVolume);
        } else {
            sound->PlaySoundAtEmitter(fireSound, *mFire, static_cast<std::int32_t>(mCue));
        }
    }
    // Starts the 5 s wait: a stop at 12.0 releases at the first Update from 17.0 on, unless a
    // Start sets the time back to -1.
    mStopTime = Now();
    mShooting = 0;
}

void AudioControllerWeapon::SetPosition(const KQVector3& point) {
    // Stored even when routed, since Stop places the tail at this position.
    mPosition = point;
    if (mTarget) return;
    if (mFire) mFire->SetPosition(point);
    if (mMechanism) mMechanism->SetPosition(point);
}

void AudioControllerWeapon::Update() {
    // A paused weapon releases nothing, but the wait is measured on the clock, so a release that
    // fell due meanwhile can happen at the first update after the pause.
    if (mPaused) return;
    if (mStopTime > 0.0f && Now() - mStopTime >= kReleaseAfter) {
        Release();
        mStopTime = -1.0f;
    }
    if (mTail && !mTail->IsActive()) Give(mTail);
}
