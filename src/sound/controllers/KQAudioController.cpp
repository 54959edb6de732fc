/*
 * Supplies the defaults shared by all controller kinds: the done, paused and enable state, and an
 * assertion with a neutral return value for each operation a kind doesn't serve. PlaySound writes
 * requests into a small ring, which GetPlayedSound and CountPlayed read back. The object
 * controllers add the binding to one simulated object, checked against the manager's
 * classification.
 */
#include "sound/controllers/KQAudioController.h"

#include "core/debug/KQAssert.h"
#include "sim/objects/IVokSimController.h"
#include "sound/controllers/KQAudioControllerMgr.h"

// Leaves the record of played sounds alone, so it can still be read until Reset.
void KQAudioController::Shutdown() {
    mAttachedObject = nullptr;
    mDone = 1;
}

void KQAudioController::Reset() {
    mDone = 0;
    mPaused = 0;
    mEnableState = kNeither;
    mAttachedObject = nullptr;
    // The old slots needn't be wiped: GetPlayedSound returns nothing beyond this count.
    mPlayedCount = 0;
}

// A kind that doesn't override this can't be bound to an object.
void KQAudioController::AttachTo(IVokSimController*) { KQASSERT(false); }

// The kinds that do not serve an operation leave it here.
void KQAudioController::StopAll() { KQASSERT(false); }
void KQAudioController::Speak(Emitter*, float) { KQASSERT(false); }
void KQAudioController::StopSpeaking(std::int32_t) { KQASSERT(false); }
std::int32_t KQAudioController::GetVoiceSet() const {
    KQASSERT(false);
    return kNoVoiceSet;
}
bool KQAudioController::CanSpeak(std::int32_t) const {
    KQASSERT(false);
    return false;
}
float KQAudioController::GetLastSpeechTime() const {
    KQASSERT(false);
    return -1.0f;
}
void KQAudioController::NotifyCombatEvent(std::int32_t) { KQASSERT(false); }
void KQAudioController::StartFiring(const SelectiveOption*, const KQVector3&, bool, std::uint32_t) { KQASSERT(false); }
void KQAudioController::StopFiring(std::uint32_t) { KQASSERT(false); }
void KQAudioController::SetPosition(const KQVector3&) { KQASSERT(false); }
void KQAudioController::Enable(float) { KQASSERT(false); }
void KQAudioController::Disable(float) { KQASSERT(false); }
void KQAudioController::UpdateEngineSound(const KQVector3&, const KQVector3&, const KQVector3&, float) {
    KQASSERT(false);
}
void KQAudioController::PlayExplosionSound() { KQASSERT(false); }
void KQAudioController::PlayDestroyedSounds() { KQASSERT(false); }
void KQAudioController::UpdateHelicopter(const KQVector3&, const KQVector3&, float) { KQASSERT(false); }
void KQAudioController::UpdateJet(const KQVector3&) { KQASSERT(false); }
void KQAudioController::OnKilled(bool, std::int32_t) { KQASSERT(false); }
void KQAudioController::UpdateHumanState(const HumanSoundRecord&) { KQASSERT(false); }
bool KQAudioController::IsSpeaking() const {
    KQASSERT(false);
    return false;
}
float KQAudioController::GetSpeechLevel() const {
    KQASSERT(false);
    return 0.0f;
}
bool KQAudioController::IsVoiceCueReady() const {
    KQASSERT(false);
    return false;
}
bool KQAudioController::IsTalking() const {
    KQASSERT(false);
    return false;
}

// Index 0 is the oldest sound kept. After 10 sounds 8 are kept, so index 0 reads slot (10 - 8 + 0)
// % 8 = 2 and index 7 reads slot 1, the newest. The result is a reference into the ring, so a
// later PlaySound may overwrite what it shows; an index past the kept sounds gives a static empty
// record.
const KQAudioController::PlayedSound& KQAudioController::GetPlayedSound(std::uint32_t index) const {
    static const PlayedSound kNone;
    const std::uint32_t kept = mPlayedCount < kPlayedSoundRecord ? mPlayedCount : kPlayedSoundRecord;
    if (index >= kept) return kNone;
    return mPlayed[(mPlayedCount - kept + index) % kPlayedSoundRecord];
}

// Counts only within the ring, so a sound followed by eight others is no longer found.
std::uint32_t KQAudioController::CountPlayed(std::int32_t soundID) const {
    const std::uint32_t kept = mPlayedCount < kPlayedSoundRecord ? mPlayedCount : kPlayedSoundRecord;
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < kept; ++i) n += GetPlayedSound(i).mSoundID == soundID ? 1u : 0u;
    return n;
}

// Records the request and nothing more. The ninth sound lands in slot 8 % 8 = 0 and replaces the
// first.
void KQAudioController::PlaySound(std::int32_t soundID, const KQVector3& position, float delay) {
    PlayedSound& slot = mPlayed[mPlayedCount % kPlayedSoundRecord];
    slot.mSoundID = soundID;
    slot.mPosition = position;
    slot.mDelay = delay;
    ++mPlayedCount;
}

void KQObjectAudioController::AttachTo(IVokSimController* object) {
    // The null test must come before ClassifyObject, which asserts on null. A bound controller
    // keeps its object until Shutdown or Reset clears it; a refused call changes nothing.
    if (mAttachedObject || !object ||
        KQAudioControllerMgr::ClassifyObject(object) != static_cast<std::int32_t>(GetKind())) {
        KQASSERT(false);
        return;
    }
    mAttachedObject = object;
}

std::int32_t KQObjectAudioController::GetGameObjectID() const {
    return mAttachedObject ? static_cast<std::int32_t>(mAttachedObject->GetGameObjectID()) : -1;
}
