// The motion controller's body detail: eye blinks, the mouth and head of a talking soldier,
// the animation's frame speed on slopes, the root motion's flags, and the head camera's eye
// point, with the two console settings of that camera.
#include <algorithm>
#include <cstdlib>

#include "assets/character/IMotionManager.h"
#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "human/motion/HumanMotion.h"
#include "human/state/SimHumanState.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr std::uint16_t kRootChannel = 0;
constexpr std::uint16_t kHeadBone = 17;
constexpr std::uint16_t kEyesBone = 23;
constexpr std::uint16_t kMouthBone = 24;
constexpr std::uint16_t kForeheadBone = 25;
// Root-motion flags that move the head camera onto the head bone.
constexpr std::uint32_t kRootFlag_CameraZFromHead = 0x8;
constexpr std::uint32_t kRootFlag_CameraXZFromHead = 0x10;
constexpr std::uint32_t kRootFlag_CameraAtHead = 0x20;
constexpr std::uint32_t kRootFlag_View0Head = 0x100;
constexpr std::uint32_t kRootFlag_NoStanceXZ = 0x2000;
constexpr std::uint32_t kRootFlag_SideFromHead = 0x10000;

// The eye point by stance (x forward, y left, z up).
const KQVector3 kUprightEyes(0.237f, -0.137f, 1.44f);
// Crouching puts the eyes 0.4 below the upright 1.44 with nearly the same x and y.
const KQVector3 kCrouchedEyes(0.242f, -0.121f, 1.04f);
// The prone height equals kLowestCameraHeight, so the floor in ComputeHeadCamera leaves this point
// as it is.
const KQVector3 kProneEyes(0.581f, -0.1f, 0.4f);

KQVector3 TurnAboutVertical(const KQVector3& v, float angle) { return KQQuat(KQVector3(0.0f, 0.0f, 1.0f), angle).Rotate(v); }

// The third-person eye point leans toward `up` when looking up and toward `down` when
// looking down (x and z of each), by the look's vertical part.
void LeanWithLook(KQVector3& d, const KQVector3& rest, float pz, float upX, float upZ, float downX, float downZ) {
    // d comes in equal to rest, so a pz of 1 would land exactly on the up point. Upright with pz
    // 0.5, x goes from 0.237 to 0.0285 and z from 1.44 to 1.495.
    if (pz > 0.0f) {
        d.x += (upX - rest.x) * pz;
        d.z += (upZ - rest.z) * pz;
    } else {
        d.x += -pz * (downX - rest.x);
        d.z += -pz * (downZ - rest.z);
    }
}

void Print(const char* format, const char* label, float value) {
    // Without a console instance the text is dropped.
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print(format, label, value);
}

void SetCameraPositionFilter(KQConsoleVariable*, std::int32_t argc, char** argv) {
    if (argc > 1) {
        char* end = nullptr;
        // The end pointer shows whether the entire argument was read: "0.5" is taken, "0.5s" stops
        // at the s and is ignored. A NaN fails the comparison. The value in force is printed in
        // either case.
        const float seconds = std::strtof(argv[1], &end);
        // Only a whole number that is not negative is taken.
        if (end != argv[1] && *end == '\0' && seconds >= 0.0f) HumanMotion::CameraPositionFilterTime() = seconds;
    }
    Print("%s %f", "Camera Position Filter Time", HumanMotion::CameraPositionFilterTime());
}

void ToggleCameraHead(KQConsoleVariable*, std::int32_t, char**) {
    bool& attached = HumanMotion::CameraAttachedToHead();
    attached = !attached;
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("%s", attached ? "Camera Attached To Head" : "Camera Detached From Head");
}

KQConsoleFunction gSetCameraPositionFilterFunction("setcamerapositionfilter", SetCameraPositionFilter, 0, false);
KQConsoleFunction gCameraHeadFunction("camerahead", ToggleCameraHead, 0, false);

}  // namespace

// One value serves all soldiers' controllers. As a function-local static it is initialized on
// first use, so no other static object can reach it too early.
float& HumanMotion::CameraPositionFilterTime() {
    static float seconds = 0.25f;
    return seconds;
}

bool& HumanMotion::CameraAttachedToHead() {
    static bool attached = false;
    return attached;
}

bool HumanMotion::TestRootMotionFlag(std::uint32_t mask) const {
    return (mMotion->GetFirstMotionFlags(kRootChannel) & mask) != 0;
}

// Needs an owner. The speed is computed from the default on each call, so a slope's effect does
// not build up or outlast the movement.
void HumanMotion::UpdateFrameSpeed() {
    float seconds = mMotion->GetDefaultFrameSpeed();
    const float slope = mOwner->GetMotionSlopeSpeedFactor();
    // A factor of 0.5 doubles the value passed on. The test for a positive factor also keeps a
    // zero out of the division.
    if (mOwner->GetMotionState().IsMoving() && slope > 0.0f) seconds /= slope;
    mMotion->SetFrameSpeed(seconds, kRootChannel);
}

namespace {

// The face bones' rotations before the face moves them, taken once.
void TakeFaceRest(IMotionManager& motion, bool& taken, KQQuat& eyes, KQQuat& mouth) {
    // Eyes and mouth are taken together by whichever of blink or mouth runs first, before either
    // has turned a bone. Taking them again later would store a moved face as the rest pose.
    if (taken) return;
    taken = true;
    eyes = motion.GetBoneRotation(kEyesBone);
    mouth = motion.GetBoneRotation(kMouthBone);
}

}  // namespace

void HumanMotion::UpdateBlink() {
    const float now = mOwner->GetMotionTime();
    if (now > mNextBlinkTime) {
        const float r = mOwner->GetMotionRandom().UnitFloat(__FILE__, __LINE__);
        // mEyesOpen still holds the old state here: open eyes are about to shut for 0.1 to 0.4
        // seconds, shut eyes to open for 0.3 to 3.3.
        mNextBlinkTime = mEyesOpen ? now + 0.1f + r * 0.3f : now + 0.3f + r * 3.0f;
        mEyesOpen = !mEyesOpen;
    }
    if (mEyesOpen) return;
    TakeFaceRest(*mMotion, mFaceRestTaken, mEyesRest, mMouthRest);
    // The turn of 36 degrees starts from the stored rest rotation, so repeating it on each call
    // while the eyes are shut does not add up.
    mMotion->SetBoneRotation(kEyesBone, mEyesRest * KQQuat(KQVector3(0.0f, 1.0f, 0.0f), -kPi / 5.0f));
}

void HumanMotion::SetMouthOpenness(float openness) {
    KQASSERT_TEXT(openness >= 0.0f && openness <= 1.0f, "openness >= 0.0f && openness <= 1.0f");
    // Keeps the mouth in range where the assert does not stop the program. An openness of 0.5
    // turns the bone 9 degrees.
    openness = std::clamp(openness, 0.0f, 1.0f);
    TakeFaceRest(*mMotion, mFaceRestTaken, mEyesRest, mMouthRest);
    mMotion->SetBoneRotation(kMouthBone, mMouthRest * KQQuat(KQVector3(0.0f, -1.0f, 0.0f), openness * kPi / 10.0f));
}

void HumanMotion::UpdateTalking() {
    if (!mOwner->IsMotionTalking()) return;
    UpdateHeadTurn();
    SetMouthOpenness(mOwner->GetMotionSpeechLevel());
}

void HumanMotion::UpdateHeadTurn() {
    const float now = mOwner->GetMotionTime();
    // A new turn waits until the last one has ended and the pause after it, up to a second, is
    // over.
    if (now > mHeadTurnEnd && now > 0.0f && now > mNextHeadTurn) {
        mHeadTurnStart = now;
        mHeadPrevious = mHeadTarget;
        if (mOwner->IsMotionTalking()) {
            // The sign picks the direction of the turn about y: up to 39.75 degrees one way or 33
            // the other, scaled by r2. The turn about x stays within 11.25 degrees either way.
            const float k = mOwner->GetMotionRandom().Bool(__FILE__, __LINE__) ? -0.693768f : 0.575959f;
            const float r1 = mOwner->GetMotionRandom().UnitFloat(__FILE__, __LINE__);
            const float r2 = mOwner->GetMotionRandom().UnitFloat(__FILE__, __LINE__);
            const float r3 = mOwner->GetMotionRandom().UnitFloat(__FILE__, __LINE__);
            mHeadTarget = KQQuat(KQVector3(0.0f, 1.0f, 0.0f), r2 * k) *
                          KQQuat(KQVector3(1.0f, 0.0f, 0.0f), (r1 - 0.5f) * kPi / 8.0f);
            mHeadTurnEnd = now + 0.1f + r3 * 0.3f;
        } else {
            const KQQuat identity;
            // The first pass in silence heads back to identity over 0.3 seconds; the next finds
            // the previous target already there and leaves without drawing a random number.
            if (mHeadPrevious.Dot(identity) >= 1.0f) return;
            mHeadTarget = identity;
            mHeadTurnEnd = now + 0.3f;
        }
        mNextHeadTurn = mHeadTurnEnd + mOwner->GetMotionRandom().UnitFloat(__FILE__, __LINE__);
    }
    const float duration = mHeadTurnEnd - mHeadTurnStart;
    // Both times are zero until the first turn, which would divide by zero below.
    if (!(duration > 0.0f)) return;
    // A turn from 10.0 to 10.3 is half done at 10.15. Past its end the fraction stays 1, which
    // holds the head on its target through the pause.
    const float f = std::min((now - mHeadTurnStart) / duration, 1.0f);
    KQQuat q;
    KQQuat::FastSlerp(q, mHeadPrevious, mHeadTarget, std::max(f, 0.0f));
    if (mMotion->GetNumBones() > 23) mMotion->RotateBoneInLocalSpace(kForeheadBone, q);
}

KQVector3 HumanMotion::ComputeHeadCamera(const HeadCameraInput& in) {
    KQVector3 d = kUprightEyes;
    switch (in.stance) {
    case 0:
        if (in.thirdPerson) {
            LeanWithLook(d, kUprightEyes, in.lookZ, -0.18f, 1.55f, 0.47f, 1.19f);
            // The turn comes after the lean because the lean's points are given for a soldier
            // looking straight ahead.
            d = TurnAboutVertical(d, in.lookHoriz * 0.75f);
        }
        break;
    case 1:
        d = kCrouchedEyes;
        if (in.thirdPerson) {
            LeanWithLook(d, kCrouchedEyes, in.lookZ, -0.15f, 1.05f, 0.38f, 0.71f);
            d = TurnAboutVertical(d, in.lookHoriz * 0.75f);
        }
        break;
    case 2:
        d = kProneEyes;
        if (in.thirdPerson) d = TurnAboutVertical(d, in.lookHoriz * 0.7f);
        break;
    default:
        // A stance other than 0, 1 or 2 keeps the upright point unless this flag is set.
        if (in.rootFlags & kRootFlag_NoStanceXZ) {
            d.x = in.head.x;
            d.z = in.head.z;
        }
        break;
    }
    // The order is the priority, and one branch at most applies. With 0x10000 and 0x20 both set,
    // only y comes from the head. A stance change comes first, so the height follows the head
    // between the fixed stance heights.
    if (in.changingStance) {
        d.z = in.head.z;
    } else if (in.rootFlags & kRootFlag_SideFromHead) {
        d.y = in.head.y;
    } else if ((in.rootFlags & kRootFlag_CameraAtHead) || in.view0Head) {
        d = in.head;
    } else if (in.rootFlags & kRootFlag_CameraZFromHead) {
        d.z = in.head.z;
    } else if ((in.rootFlags & kRootFlag_CameraXZFromHead) || in.headLocked) {
        d.x = in.head.x;
        d.z = in.head.z;
    }
    // Runs after the head overrides, since a head bone near the ground could put the eye lower: a
    // z of 0.25 becomes 0.4.
    if (d.z < kLowestCameraHeight) d.z = kLowestCameraHeight;
    return d;
}

void HumanMotion::UpdateHeadCamera() {
    if (!mOwner) return;
    HeadCameraInput in;
    const std::int32_t view = mOwner->GetMotionCameraView();
    in.rootFlags = mMotion->GetFirstMotionFlags(kRootChannel);
    in.thirdPerson = view == 1;
    in.view0Head = view == 0 && (in.rootFlags & kRootFlag_View0Head) != 0;
    // The console setting counts in view 1 only.
    in.headLocked = CameraAttachedToHead() && in.thirdPerson;
    in.stance = mOwner->GetMotionStance();
    in.changingStance = mCurrentState == kState_ChangeStance;
    in.lookZ = mOwner->GetMotionLookDirection().z;
    in.lookHoriz = mLookHoriz;
    KQQuat headRotation;
    mMotion->GetBoneTransform(kHeadBone, in.head, headRotation);
    // The reset must precede the update, so that this frame's point is the first in the fresh
    // filter.
    if (mOwner->IsMotionCameraResetPending()) mCameraFilter.Reset();
    // Set on each update, so a console change takes effect at the next one.
    mCameraFilter.SetWindow(CameraPositionFilterTime());
    mCameraFilter.Update(ComputeHeadCamera(in), mOwner->GetMotionTime());
    mCameraPosition = mCameraFilter.GetValue();
    // Applies the floor to the smoothed value too, whatever the filter returns.
    if (mCameraPosition.z < kLowestCameraHeight) mCameraPosition.z = kLowestCameraHeight;
}
