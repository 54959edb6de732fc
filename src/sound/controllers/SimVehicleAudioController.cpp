/*
 * Gives a ground vehicle its engine loop, mix-in sound and damage sounds. The type read at attach
 * selects a sound set, StartEngine turns that set into two emitters beside a mix-in target, and
 * UpdateEngineSound stores each reported position and passes it on. The wheeled and tracked
 * classes supply the type tables. Once mDestroyed is set, IsOver makes the base class turn down
 * enabling, disabling, updating and firing until Reset clears it.
 */
#include "sound/controllers/SimVehicleAudioController.h"

#include "core/debug/KQAssert.h"
#include "sim/objects/ISimVehicle.h"
#include "sim/objects/IVokSimController.h"
#include "sound/VokSoundMgr.h"
#include "sound/device/XBMixin3DTarget.h"
#include "sound/emitters/Emitter.h"
#include "sound/emitters/EmitterParams.h"

namespace {

constexpr float kFirstDamageSpread = 0.15f;
constexpr float kDestroyedSpread = 0.2f;
constexpr std::uint32_t kMixinVoice = 2;

}  // namespace

void SimVehicleAudioController::AttachTo(IVokSimController* object) {
    VehicleEngineAudioController::AttachTo(object);
    if (!mAttachedObject) return;
    const ISimVehicle* vehicle = mAttachedObject->GetSimVehicleInterfaceConst();
    mSoundSet = vehicle ? SetForType(vehicle->GetVehicleType()) : kNoSet;
    KQASSERT(mSoundSet != kNoSet);
}

void SimVehicleAudioController::Reset() {
    ResetEngineState();
    mDestroyed = 0;
    mSpeed = 0.0f;
    mEmitterPosition.Set(0.0f, 0.0f, 0.0f);
    mMixinPosition.Set(0.0f, 0.0f, 0.0f);
    mVelocity.Set(0.0f, 0.0f, 0.0f);
    mEngineUpdates = 0;
    mSoundSet = kNoSet;
    ReleaseEngine();
    KQAudioController::Reset();
}

// The mix-in emitter plays into mTarget, so both emitters go back before the base class releases
// the target.
void SimVehicleAudioController::ReleaseEngine() {
    Give(mMain);
    Give(mMixin);
    mMainSound = -1;
    mMixinSound = -1;
    VehicleEngineAudioController::ReleaseEngine();
}

void SimVehicleAudioController::StartEngine() {
    mStartPending = 0;
    VokSoundMgr* sound = VokSoundMgr::Get();
    if (!sound) return;
    // A non-null mTarget marks an engine already built: a repeated start keeps its emitters and
    // only places and plays the main loop again. The target is created before the set is tested,
    // so a vehicle with kNoSet still gets one for its weapons, but no engine loop.
    if (!mTarget && CreateTarget(mMixinPosition, mVelocity, kDistancesSound) && mSoundSet != kNoSet) {
        const SoundSet set = GetSoundSet(mSoundSet);
        mMainSound = set.mMain;
        mMixinSound = set.mMixin;
        mMain = sound->GetPersistentEmitter(mMainSound);
        if (mMain) {
            mMain->SetOwnerObjectID(GetGameObjectID());
            mMain->Setup(EmitterParams(mMainSound, 0, kMainFlags, 1, 0, 0));
        }
        // The mix-in engine sound is made ready in the target; only the main loop plays.
        mMixin = sound->GetPersistentEmitter(mMixinSound);
        if (mMixin) {
            mMixin->SetOwnerObjectID(GetGameObjectID());
            mMixin->Setup(EmitterParams(mMixinSound, kMixinVoice, 0, 0, 0, 0));
            mMixin->SetMixinTarget(mTarget->GetMixinVoice());
        }
    }
    // Null here covers a missing set, a failed target and a manager with no emitter to give.
    if (!mMain) return;
    // The fade is set up before Play, so that the loop begins silent.
    if (mFadingIn) FadeIn(mMain, mFadeTime);
    mMain->SetPosition(mEmitterPosition);
    mMain->SetVelocity(mVelocity);
    mMain->Play(true, 0.0f);
}

// The emitters are kept while they fade; the base Update calls ReleaseEngine when mFadeTime has
// run out.
void SimVehicleAudioController::FadeOutEngine() {
    if (mMain) mMain->FadeOut(mFadeTime);
    if (mMixin) mMixin->FadeOut(mFadeTime);
}

void SimVehicleAudioController::UpdateEngineSound(const KQVector3& vehiclePosition, const KQVector3& enginePosition,
                                                  const KQVector3& velocity, float gas) {
    if (mDestroyed) return;
    mMixinPosition = vehiclePosition + KQVector3(0.0f, 0.0f, kEngineSoundLift);
    mEmitterPosition = enginePosition;
    mVelocity = velocity;
    mSpeed = gas;
    ++mEngineUpdates;
    // During a fade the new values are only stored, and the target and main loop stay where they
    // are. The first report passes even then, because mHasPosition is still 0.
    if (IsBusy() && mHasPosition) return;
    mHasPosition = 1;
    if (mTarget) {
        mTarget->SetPosition(mMixinPosition);
        mTarget->SetVelocity(mVelocity);
    }
    if (mMain) {
        mMain->SetPosition(mEmitterPosition);
        mMain->SetVelocity(mVelocity);
    }
}

void SimVehicleAudioController::PlayExplosionSound() {
    PlayPanned(kExplosionSound, mMixinPosition, kFirstDamageSpread, 0.0f);
}

void SimVehicleAudioController::PlayDestroyedSounds() {
    if (mDestroyed) return;
    mDestroyed = 1;
    // The weapons must be stopped here: with mDestroyed set, Update returns before it reaches
    // them.
    for (AudioControllerWeapon& weapon : mWeapons) weapon.ForceStop();
    PlayPanned(kDestroyedSound, mMixinPosition, kDestroyedSpread, kDestroyedSoundDelay);
}

void SimWhVehicleAudioController::AttachTo(IVokSimController* object) {
    SimVehicleAudioController::AttachTo(object);
    // The base attach has to come first, as it chooses the sound set StartEngine needs. A fade
    // time of 0 means no fade, and without a position yet the start stays pending until an update.
    if (mAttachedObject) Enable(0.0f);
}

std::int32_t SimWhVehicleAudioController::SetForType(std::int32_t type) const {
    switch (type) {
        case 0: return 0;
        case 1: return 1;
        case 3:
        case 4: return 2;
        default: return kNoSet;
    }
}

// Type 4 maps to set 2 and so to main sound 510 with mix-in 509. An index outside 0 to 2, kNoSet
// included, gives -1 for both.
SimVehicleAudioController::SoundSet SimWhVehicleAudioController::GetSoundSet(std::int32_t set) const {
    static constexpr SoundSet kSets[] = {{518, 520}, {513, 509}, {510, 509}};
    return set >= 0 && set < 3 ? kSets[set] : SoundSet{-1, -1};
}

std::int32_t SimTrVehicleAudioController::SetForType(std::int32_t type) const {
    switch (type) {
        case 2: return 0;
        case 3: return 1;
        case 4: return 2;
        default: return kNoSet;
    }
}

// Types shared with the wheeled class need not sound the same: type 4 is set 2 here too, but pairs
// 510 with mix-in 511.
SimVehicleAudioController::SoundSet SimTrVehicleAudioController::GetSoundSet(std::int32_t set) const {
    static constexpr SoundSet kSets[] = {{521, 523}, {510, 509}, {510, 511}};
    return set >= 0 && set < 3 ? kSets[set] : SoundSet{-1, -1};
}
