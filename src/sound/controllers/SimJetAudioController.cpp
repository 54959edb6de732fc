/*
 * Follows a jet's position and gives its two emitters back when a flyby ends. Update ends a
 * running flyby once the first emitter is null or inactive. Shutdown clears mMoving before Reset,
 * because Reset asserts that nothing is moving, and sets mDone last.
 */
#include "sound/controllers/SimJetAudioController.h"

#include "core/debug/KQAssert.h"
#include "sound/VokSoundMgr.h"
#include "sound/emitters/Emitter.h"

void SimJetAudioController::GiveEmitters() {
    VokSoundMgr* sound = VokSoundMgr::Get();
    for (Emitter*& emitter : mEmitters) {
        if (emitter && sound) sound->ReleaseEmitter(emitter);
        emitter = nullptr;
    }
}

void SimJetAudioController::AttachTo(IVokSimController* object) {
    KQObjectAudioController::AttachTo(object);
    if (!mAttachedObject) return;
    const VokSoundMgr* sound = VokSoundMgr::Get();
    mSplitScreen = sound && sound->CountLocalPlayers() > 1 ? 1 : 0;
}

void SimJetAudioController::Shutdown() {
    mMoving = 0;
    Reset();
    mDone = 1;
}

void SimJetAudioController::Reset() {
    KQASSERT(!mMoving);
    KQAudioController::Reset();
    mTwoEmitters = 0;
    mSplitScreen = 0;
    mPosition.Set(0.0f, 0.0f, 0.0f);
    GiveEmitters();
}

void SimJetAudioController::StopAll() { KQASSERT(false); }

void SimJetAudioController::Update(float) {
    if (mPaused || !mMoving) return;
    // Only the first emitter is asked: when it has stopped, the second is given back with it, even
    // if it still plays.
    if (mEmitters[0] && mEmitters[0]->IsActive()) return;
    mMoving = 0;
    mDone = 1;
    GiveEmitters();
}

void SimJetAudioController::UpdateJet(const KQVector3& position) {
    if (!mMoving) return;
    mPosition = position;
    for (Emitter* emitter : mEmitters)
        if (emitter) emitter->SetPosition(position);
}
