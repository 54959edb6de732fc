/*
 * Keeps the on and off state of a vehicle's engine and its four weapons, while a subclass supplies
 * the engine's own emitters. Enable and Disable record the state and the fade, StartEngine and
 * FadeOutEngine act on the emitters, and Update counts the fade down and releases the engine after
 * a fade-out. The weapons sound through mTarget, so StartFiring does nothing while it is null.
 */
#include "sound/controllers/VehicleEngineAudioController.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "sound/SoundPropagation.h"
#include "sound/VokSoundMgr.h"
#include "sound/device/XBMixin3DTarget.h"
#include "sound/emitters/Emitter.h"
#include "sound/emitters/EmitterParams.h"

namespace {

constexpr std::uint32_t kPannedFlags = 0x104;
constexpr std::uint32_t kPannedPropagation = 8;

}  // namespace

// Clears the caller's pointer through the reference, so giving the same emitter twice is harmless.
// Without a manager the pointer is just dropped.
void VehicleEngineAudioController::Give(Emitter*& emitter) {
    if (!emitter) return;
    if (VokSoundMgr* sound = VokSoundMgr::Get()) sound->ReleaseEmitter(emitter);
    emitter = nullptr;
}

void VehicleEngineAudioController::FadeIn(Emitter* emitter, float seconds) {
    if (emitter) emitter->FadeInFromSilence(seconds);
}

void VehicleEngineAudioController::AttachTo(IVokSimController* object) {
    KQObjectAudioController::AttachTo(object);
    for (AudioControllerWeapon& weapon : mWeapons) weapon.SetOwnerObjectID(GetGameObjectID());
}

void VehicleEngineAudioController::Shutdown() {
    mAttachedObject = nullptr;
    for (AudioControllerWeapon& weapon : mWeapons) weapon.ForceStop();
    Reset();
    // Set after Reset, since ResetEngineState clears mDone and the controller would otherwise not
    // report itself finished.
    mDone = 1;
}

void VehicleEngineAudioController::ResetEngineState() {
    mPaused = 0;
    mDone = 0;
    mEnableState = kNeither;
    mCrashing = 0;
    mFadingIn = 0;
    mFadingOut = 0;
    mStartPending = 0;
    mHasPosition = 0;
    mFadeTime = -1.0f;
}

void VehicleEngineAudioController::ReleaseEngine() {
    // The weapons were handed mTarget by CreateTarget, so they stop before it is given back.
    for (AudioControllerWeapon& weapon : mWeapons) weapon.ForceStop();
    if (mTarget)
        if (VokSoundMgr* sound = VokSoundMgr::Get()) sound->ReleaseMixinTarget(mTarget);
    mTarget = nullptr;
}

bool VehicleEngineAudioController::CreateTarget(const KQVector3& position, const KQVector3& velocity,
                                                std::int32_t distancesOf) {
    VokSoundMgr* sound = VokSoundMgr::Get();
    mTarget = sound ? sound->AcquireMixinTarget() : nullptr;
    // On failure mTarget stays null, so the next StartEngine tries again.
    if (!mTarget) {
        KQASSERT(false);
        return false;
    }
    mTarget->AcquireMixinVoice();
    mTarget->GetSource().mFlags = SoundPropagationParms::kFlag_TakeI3DL2;
    mTarget->SetVolume(0);
    mTarget->SetPosition(position);
    mTarget->SetVelocity(velocity);
    if (const SoundDistances* distances = sound->FindSoundDistances(distancesOf)) {
        // Working on a copy of the current range changes just the two distances. A sound with no
        // distance record leaves the target's range as it was.
        SoundPropagationRange range = mTarget->GetSource().mRange;
        range.mMinimumDistance = distances->mMinDistance;
        range.mMaximumDistance = distances->mMaxDistance;
        mTarget->SetDistances(range);
    }
    for (AudioControllerWeapon& weapon : mWeapons) weapon.SetMixinTarget(mTarget);
    return true;
}

void VehicleEngineAudioController::Enable(float fadeTime) {
    if (IsOver() || IsBusy()) {
        KQChannelLine(0, EnableRefusal());
        return;
    }
    // The comparison is strict: 0.1 starts at full level, 0.5 fades. An engine that is already on
    // is not refused, so StartEngine runs again.
    mFadingIn = fadeTime > kShortestFade ? 1 : 0;
    mFadeTime = fadeTime;
    // The engine can be switched off again (the state the refusal of Disable reads).
    SetEnableState(kEnabled);
    if (mHasPosition) StartEngine();
    else mStartPending = 1;
}

void VehicleEngineAudioController::Disable(float fadeTime) {
    if (IsDisabled() || IsOver() || IsBusy()) {
        KQChannelLine(0, DisableRefusal());
        return;
    }
    mFadingOut = fadeTime > kShortestFade ? 1 : 0;
    mFadeTime = fadeTime;
    SetEnableState(kDisabled);
    // Cancels a start still waiting for its update; otherwise Update would start the engine just
    // switched off.
    mStartPending = 0;
    if (mFadingOut) FadeOutEngine();
    else ReleaseEngine();
}

void VehicleEngineAudioController::Update(float dt) {
    if (mPaused || IsOver()) return;
    for (AudioControllerWeapon& weapon : mWeapons) weapon.Update();
    // Runs before the countdown below, so that the emitter's fade-in gets the whole fade time, not
    // one already shortened by dt.
    if (mStartPending) StartEngine();
    if (mFadingIn || mFadingOut) {
        mFadeTime -= dt;
        // A fade of 0.5 with updates of 0.2 goes to 0.3, 0.1 and -0.1 and ends on the third.
        // Pausing holds the count, as Update returns early.
        if (mFadeTime < 0.0f) {
            if (mFadingOut) {
                mFadingOut = 0;
                ReleaseEngine();
            }
            mFadingIn = 0;
        }
    }
}

void VehicleEngineAudioController::SetPaused(bool pause) {
    mPaused = pause ? 1 : 0;
    for (AudioControllerWeapon& weapon : mWeapons) weapon.SetPaused(pause);
}

void VehicleEngineAudioController::RefreshSpatial() {
    if (mTarget) mTarget->Update();
}

void VehicleEngineAudioController::StopAll() { KQASSERT(false); }

// The first slot that has the key or is free wins. With keys 7 and 9 in the first two slots, 9
// finds the second and 12 takes the third; a fifth key with all four taken asserts and gives null.
AudioControllerWeapon* VehicleEngineAudioController::FindWeapon(std::uint32_t item) {
    for (AudioControllerWeapon& weapon : mWeapons)
        if (weapon.GetItem() == item || weapon.GetItem() == AudioControllerWeapon::kNoItem) return &weapon;
    KQASSERT(false);
    return nullptr;
}

void VehicleEngineAudioController::StartFiring(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                                               std::uint32_t item) {
    if (!mTarget || IsOver()) return;
    if (AudioControllerWeapon* weapon = FindWeapon(item)) weapon->Start(option, point, localPlayer, item);
}

void VehicleEngineAudioController::StopFiring(std::uint32_t item) {
    if (AudioControllerWeapon* weapon = FindWeapon(item)) weapon->Stop();
}

void VehicleEngineAudioController::SetPosition(const KQVector3& point) {
    // The mounted weapons report their muzzle through their own key only when firing.
    for (AudioControllerWeapon& weapon : mWeapons)
        if (weapon.IsFiring()) weapon.SetPosition(point);
}

// An index past the last weapon answers weapon 0, so the reference is valid for any input.
const AudioControllerWeapon& VehicleEngineAudioController::GetWeapon(std::uint32_t index) const {
    return mWeapons[index < kNumWeapons ? index : 0];
}

// Unlike FindWeapon, this never falls back to a free slot and does not assert when the key is
// absent.
const AudioControllerWeapon* VehicleEngineAudioController::FindFiringWeapon(std::uint32_t item) const {
    for (const AudioControllerWeapon& weapon : mWeapons)
        if (weapon.IsFiring() && weapon.GetItem() == item) return &weapon;
    return nullptr;
}

// Uses an emitter of its own instead of mTarget, so it also works when no engine was started. The
// pointer is not kept, and ReleaseEngine does not touch it.
void VehicleEngineAudioController::PlayPanned(std::int32_t soundID, const KQVector3& position, float spread,
                                              float delay) {
    PlaySound(soundID, position, delay);
    VokSoundMgr* sound = VokSoundMgr::Get();
    Emitter* emitter = sound ? sound->GetEmitter(soundID) : nullptr;
    if (!emitter) return;
    emitter->SetOwnerObjectID(GetGameObjectID());
    emitter->Setup(EmitterParams(soundID, 0, kPannedFlags, kPannedPropagation, 0, 0));
    emitter->SetPanFocus(spread);
    emitter->SetPosition(position);
    emitter->Play(false, delay);
}
