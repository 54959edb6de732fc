// The simulated object's answers to the awareness: its place in the simulation's list, a
// soldier's noise, night vision and bones, and the soldier's hearing threshold.
#include "sim/objects/ISimHuman.h"
#include "simulation/controller/VokSimController.h"

namespace {

// A hit-location word of the bone with no offset (each offset byte holds centimetres + 128).
constexpr std::uint32_t kNoBoneOffset = (128u << 8) | (128u << 16) | (128u << 24);

}  // namespace

IAwarenessUnit* VokSimController::GetNextAwarenessUnit() const {
    // The simulation's list ends in a marker whose own next is null; it is no object.
    VokSimController* next = mNextController;
    return next && next->mNextController ? next : nullptr;
}

bool VokSimController::IsUsingNightVision() const {
    const ISimHuman* human = GetSimHumanInterfaceConst();
    return human && human->IsNightVisionOn();
}

IAwarenessUnit::NoiseMovement VokSimController::GetNoiseMovement() const {
    const ISimHuman* human = GetSimHumanInterfaceConst();
    if (!human) return kNoise_Still;
    const bool moving =
        human->IsMovingForward() || human->IsMovingBackward() || human->IsMovingLeft() || human->IsMovingRight();
    if (!moving) return kNoise_Still;
    if (human->IsMovingFast()) return kNoise_Fast;
    if (human->IsMovingSlow()) return kNoise_Slow;
    return kNoise_Normal;
}

KQVector3 VokSimController::GetAwarenessBonePosition(std::uint32_t boneType) const {
    return GetBonePosition((boneType & 0xFFu) | kNoBoneOffset);
}

void VokSimController::RaiseHearingThreshold(float level) {
    if (!IsSimHuman()) return;
    const float raised = level - kHearingOffset;
    if (raised > mHearingThreshold) mHearingThreshold = raised;
}

void VokSimController::DecayHearingThreshold(float frameTime) {
    if (!IsSimHuman() || mHearingThreshold <= kHearingFloor) return;
    mHearingThreshold -= kHearingDecayRate * frameTime;
    if (mHearingThreshold < kHearingFloor) mHearingThreshold = kHearingFloor;
}
