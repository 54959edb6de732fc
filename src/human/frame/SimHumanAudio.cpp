// The soldier's audio controller: taken from the sound manager and given back, the sound record
// handed to it each frame, and the voice queries the motion and the AI ask of it.
#include <algorithm>

#include "human/frame/SimHumanFrameShared.h"
#include "human/soldier/SimHuman.h"
#include "sound/HumanSoundRecord.h"
#include "sound/controllers/KQAudioController.h"
#include "state/IVokSoundMgr.h"

namespace {

// Less than the quickest stride gives one foot (a run's, a third of a second).
constexpr float kSameFootInterval = 0.25f;

}  // namespace

void SimHuman::AttachAudioController() {
    IVokSoundMgr* sound = IVokSoundMgr::Get();
    if (!sound || mAudioController) return;
    mAudioController = sound->AttachAudioController(static_cast<VokSimController*>(this));
}

void SimHuman::DetachAudioController() {
    if (!mAudioController) return;
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->DetachAudioController(static_cast<VokSimController*>(this));
    mAudioController = nullptr;
}

void SimHuman::UpdateAudioController() {
    if (!mAudioController) return;
    HumanSoundRecord record;
    BuildSoundRecord(record);
    // A change of gait blends the old gait's cycle into the new one's, and both pass their
    // footfalls meanwhile, a frame or two apart: the foot that has just come down coming down
    // again so soon is the fading cycle's, not a step.
    const float now = soldier_frame::Now();
    const auto again = [&](std::int8_t foot) { return mFrame.lastFoot == foot && now - mFrame.lastFootTime < kSameFootInterval; };
    if (record.leftFootDown && again(0)) record.leftFootDown = false;
    if (record.rightFootDown && again(1)) record.rightFootDown = false;
    if (record.leftFootDown || record.rightFootDown) {
        mFrame.lastFoot = record.rightFootDown ? 1 : 0;
        mFrame.lastFootTime = now;
    }
    mAudioController->UpdateHumanState(record);
    // The foliage brushed this frame is heard once.
    mFrame.foliage = 0;
}

bool SimHuman::IsVoicePlaying() const { return mAudioController && mAudioController->IsSpeaking(); }

float SimHuman::GetVoiceLevel() const { return mAudioController ? mAudioController->GetSpeechLevel() : 0.0f; }

bool SimHuman::IsVoiceCueReady() const { return mAudioController && mAudioController->IsVoiceCueReady(); }

float SimHuman::GetSpeechLevel() const { return std::clamp(GetVoiceLevel(), 0.0f, 1.0f); }

bool SimHuman::IsTalking() const { return mAudioController && mAudioController->IsTalking(); }
