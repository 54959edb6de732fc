/*
 * Passes a mounted gun's calls on to its single weapon and keeps a copy of the muzzle point. The
 * weapon carries the attached object's id from AttachTo until Reset sets it to -1.
 */
#include "sound/controllers/SimGunAudioController.h"

#include "core/debug/KQAssert.h"

void SimGunAudioController::AttachTo(IVokSimController* object) {
    KQObjectAudioController::AttachTo(object);
    // The base call comes first, so the id read here is that of the object just attached.
    mWeapon.SetOwnerObjectID(GetGameObjectID());
}

void SimGunAudioController::Shutdown() {
    mWeapon.ForceStop();
    Reset();
    // Set last, so that nothing Reset does to the flag can undo it.
    mDone = 1;
}

void SimGunAudioController::Reset() {
    KQAudioController::Reset();
    mWeapon.ForceStop();
    mWeapon.SetOwnerObjectID(-1);
    mMuzzle.Set(0.0f, 0.0f, 0.0f);
}

void SimGunAudioController::Update(float) {
    if (!mPaused) mWeapon.Update();
}

void SimGunAudioController::SetPaused(bool pause) {
    mPaused = pause ? 1 : 0;
    mWeapon.SetPaused(pause);
}

void SimGunAudioController::StopAll() { KQASSERT(false); }

void SimGunAudioController::StartFiring(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                                        std::uint32_t item) {
    mMuzzle = point;
    mWeapon.Start(option, point, localPlayer, item);
}

void SimGunAudioController::StopFiring(std::uint32_t) { mWeapon.Stop(); }

void SimGunAudioController::SetPosition(const KQVector3& point) {
    mMuzzle = point;
    mWeapon.SetPosition(point);
}
