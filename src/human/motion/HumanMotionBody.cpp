// The motion controller's body work around the hands: the grip commands that the arm
// motions' tags carry, and whether a weapon in hand is aimed rather than left to the motion.
#include "assets/character/IMotionManager.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/IHumanHandsOwner.h"
#include "human/motion/MotionState.h"
#include "human/state/SimHumanState.h"

namespace {

constexpr std::uint16_t kLeftArmChannel = 11;
constexpr std::uint16_t kRightArmChannel = 18;

}  // namespace

void HumanMotion::UpdateGripCommands() {
    const std::int16_t motion = mMotion->GetNextMotionID(kLeftArmChannel, 0);
    if (motion != mLastGripMotion) {
        // A new arm motion: its own flags, the default grips, and this frame's tags unread.
        mGrip = GripCommands{};
        mGrip.flags = mMotion->GetNextMotionFlags(kRightArmChannel);
        mLastGripMotion = motion;
        return;
    }
    const std::uint32_t count = mMotion->GetNumTagsFromLastUpdate();
    for (std::uint32_t i = 0; i < count; ++i)
        if (const KQString* tag = mMotion->GetTagFromLastUpdate(i)) mGrip.ApplyTag(tag->CStr());
}

bool HumanMotion::WantsAimPose() const {
    if (IsGunOnShoulderForCurrentMotion()) return true;
    if (!mOwner) return false;
    if (const IHumanHandsOwner* hands = mOwner->GetHandsOwner(); hands && hands->IsLetterBoxMode()) return false;
    const IHumanMotionOwner::HandItem item = mOwner->GetHandItem(-1);
    const std::int32_t type = item.kind == IHumanMotionOwner::HandItem::kFirearm ? item.type : -1;
    if (type == 0) return false;
    if (type == 4 && mOwner->GetMotionState().IsMoving()) return false;
    if (mOwner->GetMotionAlertLevel() != 3) return false;
    const MotionState* state = mMotionStates[mCurrentState];
    return state && state->AllowsWeaponUse();
}
