#include "sound/controllers/KQAudioController.h"

#include "core/debug/KQAssert.h"

void KQAudioController::AttachTo(IVokSimController* object) {
    Reset();
    mAttachedObject = object;
}

void KQAudioController::Reset() {
    mAttachedObject = nullptr;
    mPlayedCount = 0;
}

// The kinds that do not serve an operation leave it here.
void KQAudioController::StartFiring(const SelectiveOption*, const KQVector3&, bool, std::uint32_t) { KQASSERT(false); }
void KQAudioController::StopFiring(std::uint32_t) { KQASSERT(false); }
void KQAudioController::SetPosition(const KQVector3&) { KQASSERT(false); }
void KQAudioController::UpdateEngineSound(const KQVector3&, const KQVector3&, const KQVector3&, float) {
    KQASSERT(false);
}
void KQAudioController::PlayExplosionSound() { KQASSERT(false); }
void KQAudioController::PlayDestroyedSounds() { KQASSERT(false); }
void KQAudioController::OnKilled(bool, std::int32_t) { KQASSERT(false); }
void KQAudioController::UpdateHumanState(const HumanSoundRecord&) { KQASSERT(false); }
bool KQAudioController::IsVoicePlaying() const {
    KQASSERT(false);
    return false;
}
float KQAudioController::GetVoiceLevel() const {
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

const KQAudioController::PlayedSound& KQAudioController::GetPlayedSound(std::uint32_t index) const {
    static const PlayedSound kNone;
    const std::uint32_t kept = mPlayedCount < kPlayedSoundRecord ? mPlayedCount : kPlayedSoundRecord;
    if (index >= kept) return kNone;
    return mPlayed[(mPlayedCount - kept + index) % kPlayedSoundRecord];
}

std::uint32_t KQAudioController::CountPlayed(std::int32_t soundID) const {
    const std::uint32_t kept = mPlayedCount < kPlayedSoundRecord ? mPlayedCount : kPlayedSoundRecord;
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < kept; ++i) n += GetPlayedSound(i).mSoundID == soundID ? 1u : 0u;
    return n;
}

void KQAudioController::PlaySound(std::int32_t soundID, const KQVector3& position, float delay) {
    PlayedSound& slot = mPlayed[mPlayedCount % kPlayedSoundRecord];
    slot.mSoundID = soundID;
    slot.mPosition = position;
    slot.mDelay = delay;
    ++mPlayedCount;
}
