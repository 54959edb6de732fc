// The stages of the frame that other parts of the soldier own, in their present forms: the
// actor binding, perception and visibility, hiding the body, and the kill at
// the end of a bleed-out.
#include "core/debug/KQDebugger.h"
#include "human/frame/SimHumanFrameShared.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "scene/node/KQNode.h"

void SimHuman::CheckActorBinding() {}

void SimHuman::HideBody() {
    if (KQNode* node = GetNode()) node->SetStateFlag(true);
}

// The soldier's own sight and visibility factors for its alertness, zoom, stance and speed.
float SimHuman::ComputePerception() const { return ComputeSightFactor(GetAlertLevel(), ComputeZoomFactor(), mLastSpeed); }

float SimHuman::ComputeVisibility() const { return ComputeVisibilityFactor(mStance, mLastSpeed); }

void SimHuman::KillFromBleedOut() {
    KQChannelLine(0, "SimHuman: ", GetName(), " bled out");
    Kill();
}
