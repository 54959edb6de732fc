// The stages of the frame that other parts of the soldier own, in their present forms: the
// shots of the frame, the sound record and the rain on the body (nothing yet), the head and
// camera inside the cylinder, perception and visibility, hiding the body, the kill at the
// end of a bleed-out, and the trigger handlers of the hand weapon and of a manned gun.
#include <cmath>

#include "core/debug/KQDebugger.h"
#include "human/frame/SimHumanFrameShared.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "scene/node/KQNode.h"

namespace {

// Visibility by stance (upright, crouched, prone), and the share it gains at full speed.
constexpr float kStanceVisibility[3] = {1.0f, 0.7f, 0.4f};
constexpr float kSpeedVisibility = 0.1f;
constexpr float kRunSpeed = 5.0f;

}  // namespace

// The shots of this frame are the weapon code's; the frame only clears their count.
void SimHuman::FireRoundsOfFrame() {}
void SimHuman::UpdateAudioController() {}
void SimHuman::UpdateRainSplash() {}
void SimHuman::CheckActorBinding() {}

void SimHuman::PlaceHeadAndCamera() {
    // The head and camera stay where the motion puts them, within the cylinder's height.
    if (GetCollisionHeight() <= 0.0f) SetCollisionHeight(kCollisionHeight);
}

void SimHuman::HideBody() {
    if (KQNode* node = GetNode()) node->SetStateFlag(true);
}

float SimHuman::ComputePerception() const {
    // Alertness sharpens and a zoomed sight narrows; movement dulls it.
    const float alert = 0.75f + 0.125f * static_cast<float>(std::min(GetAlertLevel(), 2));
    const float moving = mLastSpeed > kRunSpeed ? 0.8f : 1.0f;
    return alert * ComputeZoomFactor() * moving;
}

float SimHuman::ComputeVisibility() const {
    const float base = mStance < 3 ? kStanceVisibility[mStance] : 1.0f;
    const float speed = std::fmin(mLastSpeed / kRunSpeed, 1.0f);
    return std::fmin(1.0f, base + kSpeedVisibility * speed);
}

void SimHuman::KillFromBleedOut() {
    KQChannelLine(0, "SimHuman: ", GetName(), " bled out");
    Kill();
}

// --- The hand weapon's trigger: a press fires when the weapon may, a release stops.
void SimHuman::OnTriggerPressed() {
    mCurrentState.SetFiringWeapon(FireWeapon(mCurrentState.GetSelectedItem()));
}
void SimHuman::OnTriggerHeld() {}
void SimHuman::OnTriggerReleased() { mCurrentState.SetFiringWeapon(false); }
void SimHuman::OnTriggerIdle() {}

// --- A manned gun's trigger: the gun fires while it is held.
void SimHuman::OnGunTriggerPressed() { mCurrentState.SetFiringWeapon(mStationaryGun != nullptr); }
void SimHuman::OnGunTriggerHeld() {}
void SimHuman::OnGunTriggerReleased() { mCurrentState.SetFiringWeapon(false); }
void SimHuman::OnGunTriggerIdle() {}
