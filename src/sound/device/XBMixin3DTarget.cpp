/*
 * Drives one borrowed mix-in voice for a moving sound source. AcquireMixinVoice must succeed
 * before distances or positions are accepted, and the first position starts the updates. Each full
 * update lets the sound propagation world refresh mSource, then sends its I3DL2 settings and the
 * volume on to the voice, or silences the voice while the source is culled.
 */
#include "sound/device/XBMixin3DTarget.h"

#include "core/debug/KQAssert.h"
#include "sound/ISoundPropagation.h"
#include "sound/VokSoundMgr.h"
#include "sound/device/XB3DMixinVoice.h"

// Forgets the voice without returning it, so Reset is the call to use while one is held.
void XBMixin3DTarget::Init() {
    mPositionKnown = 0;
    mVolume = 0;
    mMixinVoice = nullptr;
    mSource.Reset();
    mParameters = KQAudioPlayParams{};
    mSilenced = 0;
    mLastPosition = mSource.mPosition;
    mParameters.mVoiceKind = kqv3DMixin;
    mDistancesSet = 0;
    mUpdates = 0;
}

void XBMixin3DTarget::Reset() {
    ReleaseMixinVoice();
    Init();
}

void XBMixin3DTarget::AcquireMixinVoice() {
    VokSoundMgr* sound = VokSoundMgr::Get();
    mMixinVoice = sound ? sound->GetMixinVoice() : nullptr;
    KQASSERT(mMixinVoice);
}

void XBMixin3DTarget::ReleaseMixinVoice() {
    if (mMixinVoice) {
        if (VokSoundMgr* sound = VokSoundMgr::Get()) sound->ReturnMixinVoice(mMixinVoice);
    }
    mMixinVoice = nullptr;
}

void XBMixin3DTarget::SetPosition(const KQVector3& position) {
    if (!mMixinVoice) {
        KQASSERT(mMixinVoice);
        return;
    }
    if (mPositionKnown) {
        // Distance is measured from the last fully updated position, not the last call, so many
        // small steps in one direction add up until they pass the thresholds.
        const float moved = position.DistanceSquared(mLastPosition);
        mSource.mPosition = position;
        if (moved > kMoveSquared) mMixinVoice->SetPosition(position, false);
        if (moved < kFullUpdateSquared) return;
    } else {
        mSource.mPosition = position;
        mMixinVoice->SetPosition(position, false);
        mPositionKnown = 1;
    }
    mLastPosition = position;
    Update();
}

void XBMixin3DTarget::SetVelocity(const KQVector3& velocity) {
    if (mMixinVoice) mMixinVoice->SetVelocity(velocity.x, velocity.y, velocity.z, false);
}

void XBMixin3DTarget::SetVolume(std::int16_t volume) {
    mVolume = volume;
    if (!mSource.mCulled) ApplyVolume();
}

void XBMixin3DTarget::SetDistances(const SoundPropagationRange& range) {
    if (!mMixinVoice) {
        KQASSERT(mMixinVoice);
        return;
    }
    // Only the first range counts; later ones are ignored until Init clears the flag.
    if (mDistancesSet) return;
    mDistancesSet = 1;
    mMixinVoice->SetDistances(range.mMinimumDistance, range.mMaximumDistance, false);
    mParameters.mMinDistance = range.mMinimumDistance;
    mParameters.mMaxDistance = range.mMaximumDistance;
    mSource.SetRange(range);
}

void XBMixin3DTarget::SetDistancesFrom(const KQAudioPlayParams& parameters) {
    SoundPropagationRange range = mSource.mRange;
    range.mMinimumDistance = parameters.mMinDistance;
    range.mMaximumDistance = parameters.mMaxDistance;
    SetDistances(range);
}

void XBMixin3DTarget::Update() {
    if (!mPositionKnown) return;
    ++mUpdates;
    // Runs first because it can change mCulled, on which both following steps depend.
    ApplySourceParameters();
    if (!mSource.mCulled) ApplyVolume();
    UpdateAudibility();
}

void XBMixin3DTarget::ApplySourceParameters() {
    if (const ISoundPropagation* world = ISoundPropagation::Get()) world->UpdateSoundPropagation(mSource);
    if (!mSource.HasFlag(SoundPropagationParms::kFlag_TakeI3DL2)) return;
    // Kept even while culled or without a voice; only the sending is skipped.
    mParameters.mI3DL2 = mSource.mSource;
    mParameters.mI3DL2Set = 1;
    if (mSource.mCulled || !mMixinVoice) return;
    mMixinVoice->SetI3DL2Source(mParameters.mI3DL2);
}

void XBMixin3DTarget::ApplyVolume() {
    if (mParameters.mVolume != mVolume) mParameters.mVolume = mVolume;
    if (mMixinVoice) mMixinVoice->SetVolume(mVolume);
}

void XBMixin3DTarget::UpdateAudibility() {
    // Acts on changes only. mVolume is untouched while silenced, so a volume set meanwhile is
    // applied when the source is heard again.
    if (mSource.mCulled == mSilenced) return;
    mSilenced = mSource.mCulled;
    if (!mSilenced) {
        ApplyVolume();
    } else if (mMixinVoice) {
        mMixinVoice->SetVolume(kSilentVolume);
    }
}
