/*
 * Runs a helicopter's engine, low-frequency and rotor loops. UpdateHelicopter stores position,
 * velocity and rotor value and passes them to whatever is playing; StartEngine acquires the target
 * and emitters when there is no target yet, then starts the loops from those stored values.
 * ReleaseEngine gives the emitters back. The destruction sound also silences the weapons.
 */
#include "sound/controllers/SimHelicopterAudioController.h"

#include <algorithm>

#include "sound/VokSoundMgr.h"
#include "sound/device/XBMixin3DTarget.h"
#include "sound/emitters/Emitter.h"
#include "sound/emitters/EmitterParams.h"

namespace {

constexpr float kSpread = 0.1f;
constexpr std::uint32_t kMixinVoice = 2;
constexpr std::uint32_t kLowFrequencyBin = 0x02;

}  // namespace

void SimHelicopterAudioController::Reset() {
    ResetEngineState();
    mFinished = 0;
    mDestroyedTimer = -1.0f;
    mRotorValue = 0.0f;
    mPosition.Set(0.0f, 0.0f, 0.0f);
    mVelocity.Set(0.0f, 0.0f, 0.0f);
    mRotorState = HeloRotorState{};
    ReleaseEngine();
    KQAudioController::Reset();
}

void SimHelicopterAudioController::ReleaseEngine() {
    Give(mEngine);
    Give(mLow);
    // Give takes the rotor through a plain Emitter pointer, so mRotor itself must be cleared by
    // hand or it would still point at an emitter already given back.
    Emitter* rotor = mRotor;
    Give(rotor);
    mRotor = nullptr;
    VehicleEngineAudioController::ReleaseEngine();
}

// The clamp leaves a narrow range: a rotor value of 0.2 or more gives 0, 0.19 gives a ratio of
// 0.95 and about -74, and 0.18 or less stays at 0.9, about -152. A stopped rotor therefore does
// not mute the engine.
std::int16_t SimHelicopterAudioController::EngineVolume(float rotor) {
    const float ratio = std::clamp(rotor / kFullRotor, kLowestRatio, 1.0f);
    return VokSoundMgr::VolumeToAttenuation(ratio);
}

void SimHelicopterAudioController::ApplyEngineVolume() {
    if (IsBusy() || mStartPending) return;
    const std::int16_t volume = EngineVolume(mRotorValue);
    if (mEngine) mEngine->SetVolume(volume, true);
    if (mLow) mLow->SetVolume(volume, true);
}

void SimHelicopterAudioController::StartEngine() {
    // Cleared first, because ApplyEngineVolume below does nothing while a start is pending.
    mStartPending = 0;
    VokSoundMgr* sound = VokSoundMgr::Get();
    if (!sound) return;
    // The target marks the emitters as already acquired, so a later start reuses them. If it
    // cannot be created, no emitter is taken. Each emitter may still be null, hence the separate
    // tests below.
    if (!mTarget) {
        if (!CreateTarget(mPosition, mVelocity, kEngineSound)) return;
        mEngine = sound->GetPersistentEmitter(kEngineSound);
        mLow = sound->GetPersistentEmitter(kLowSound);
        mRotor = sound->AcquireRotorEmitter();
    }
    if (mEngine) {
        mEngine->SetOwnerObjectID(GetGameObjectID());
        mEngine->Setup(EmitterParams(kEngineSound, kMixinVoice, 0, 0, 0, 0));
        mEngine->SetMixinTarget(mTarget->GetMixinVoice());
        mEngine->SetPosition(mPosition);
    }
    ApplyEngineVolume();
    if (mLow) {
        mLow->SetOwnerObjectID(GetGameObjectID());
        mLow->Setup(EmitterParams(kLowSound, 0, kLowFrequencyBin, 1, 0, 0));
        mLow->SetPosition(mPosition);
        if (mFadingIn) FadeIn(mLow, mFadeTime);
        mLow->Play(true, 0.0f);
    }
    if (mEngine) {
        if (mFadingIn) FadeIn(mEngine, mFadeTime);
        mEngine->Play(true, 0.0f);
    }
    if (mRotor) {
        mRotor->SetOwnerObjectID(GetGameObjectID());
        mRotor->Start(kRotorSound, mRotorState);
        if (mFadingIn) FadeIn(mRotor, mFadeTime);
        mRotor->Play(true, 0.0f);
    }
}

// Only starts the fades; the emitters stay held until ReleaseEngine.
void SimHelicopterAudioController::FadeOutEngine() {
    if (mEngine) mEngine->FadeOut(mFadeTime);
    if (mLow) mLow->FadeOut(mFadeTime);
    if (mRotor) mRotor->FadeOut(mFadeTime);
}

void SimHelicopterAudioController::UpdateHelicopter(const KQVector3& position, const KQVector3& velocity, float rotor) {
    mPosition = position - KQVector3(0.0f, 0.0f, kSoundDrop);
    mVelocity = velocity;
    // While busy, only the first position gets through, so the sounds have a place to start from;
    // later ones are stored but not sent.
    if (!(IsBusy() && mHasPosition)) {
        mHasPosition = 1;
        // The engine loop is routed into the target and moves with it; the low loop is not, so it
        // is moved directly.
        if (mTarget) {
            mTarget->SetPosition(mPosition);
            mTarget->SetVelocity(mVelocity);
        }
        if (mLow) mLow->SetPosition(mPosition);
    }
    mRotorValue = rotor;
    // The rotor gets the reported position, not the lowered one: at a height of 50 the rotor is at
    // 50 and the other loops at 49.
    mRotorState.mPosition = position;
    mRotorState.mVelocity = velocity;
    mRotorState.mRotorSpeed = rotor;
    if (mRotor && !IsBusy()) {
        ApplyEngineVolume();
        mRotor->SetRotorState(mRotorState);
    }
}

void SimHelicopterAudioController::PlayExplosionSound() { PlayPanned(kExplosionSound, mPosition, kSpread, 0.0f); }

void SimHelicopterAudioController::PlayDestroyedSounds() {
    // A timer above 0 marks the destruction as already sounded; Reset puts it back to -1.
    if (mDestroyedTimer > 0.0f) return;
    mDestroyedTimer = kDestroyedTime;
    for (AudioControllerWeapon& weapon : mWeapons) weapon.ForceStop();
    PlayPanned(kDestroyedSound, mPosition, kSpread, kDestroyedSoundDelay);
}
