// The soldier's audio controller: taken from the sound manager and given back, the sound record
// handed to it each frame, and the voice queries the motion and the AI ask of it.
#include <algorithm>

#include "human/soldier/SimHuman.h"
#include "sound/HumanSoundRecord.h"
#include "sound/controllers/KQAudioController.h"
#include "state/IVokSoundMgr.h"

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
    mAudioController->UpdateHumanState(record);
    // The foliage brushed this frame is heard once.
    mFrame.foliage = 0;
}

bool SimHuman::IsVoicePlaying() const { return mAudioController && mAudioController->IsSpeaking(); }

float SimHuman::GetVoiceLevel() const { return mAudioController ? mAudioController->GetSpeechLevel() : 0.0f; }

bool SimHuman::IsVoiceCueReady() const { return mAudioController && mAudioController->IsVoiceCueReady(); }

float SimHuman::GetSpeechLevel() const { return std::clamp(GetVoiceLevel(), 0.0f, 1.0f); }

bool SimHuman::IsTalking() const { return mAudioController && mAudioController->IsTalking(); }
