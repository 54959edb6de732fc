// The soldier's sound record: his stance, life and movement, the tags of the last motion
// update (footfalls and the reload), the ground under him and what his motion is doing, for
// his audio controller.
#include <cstring>

#include "assets/character/IMotionManager.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "scene/portal/Room.h"
#include "sound/HumanSoundRecord.h"

namespace {

// ClamberClass compares against these from the highest down, and each limit belongs to the class
// above it: 1.1 gives 2, 1.0 gives 1, 0.6 gives 0 and 0.4 gives -1.
constexpr float kClamberHeightHigh = 1.1f;
constexpr float kClamberHeightMedium = 0.9f;
constexpr float kStepHeight = 0.5f;

// Looks only at the tags of the last motion update, so a footfall is seen only by a record built
// before the next update.
bool WasTagPassed(const IMotionManager& motion, const char* name) {
    for (std::uint32_t i = 0; i < motion.GetNumTagsFromLastUpdate(); ++i) {
        const KQString* tag = motion.GetTagFromLastUpdate(i);
        if (tag && std::strcmp(tag->CStr(), name) == 0) return true;
    }
    return false;
}

std::int32_t ClamberClass(float height) {
    if (height >= kClamberHeightHigh) return 2;
    if (height >= kClamberHeightMedium) return 1;
    if (height >= kStepHeight) return 0;
    return -1;
}

}  // namespace

void SimHuman::BuildSoundRecord(HumanSoundRecord& record) const {
    // Starting from a fresh record lets each early return leave the remaining fields at their
    // defaults: a dead soldier reports nothing but his death, and one without a motion controller
    // only what his own state tells.
    record = HumanSoundRecord{};
    if (IsDead()) {
        record.dead = true;
        return;
    }
    record.stance = static_cast<std::int32_t>(mStance);
    record.bleeding = mIsIncapacitated;
    record.location = mCurrentState.GetLocation();
    record.inFoliage = mFrame.foliage != 0;
    record.groundSurface = mSurfaceProp;
    record.stanceRestricted = mFrame.stanceRestricted;
    // The grass and brush of the room's ground cover under him (no room: none).
    if (const Room* room = GetSceneRoom())
        room->GetNearFieldCover(record.location, record.groundCoverHeightClass, record.groundCoverDensityClass);
    if (!mHumanMotion) return;
    const HumanMotion& motion = *mHumanMotion;
    const std::int32_t state = motion.GetCurrentStateID();
    record.rootFlag80000 = motion.TestRootMotionFlag(0x80000);
    record.rootFlag40000 = motion.TestRootMotionFlag(0x40000);
    record.rootFlag10000 = motion.TestRootMotionFlag(0x10000);
    // Speed class 1 stands in when the motion controller has no owner to measure.
    record.speedClass = motion.GetOwner() ? motion.GetMotionSpeedClass() : 1;
    record.clambering = state == HumanMotion::kState_Clamber;
    // Without a recorded height the class keeps its default, although clambering is still
    // reported.
    if (record.clambering && mFrame.clamberHeight > 0.0f) record.clamberClass = ClamberClass(mFrame.clamberHeight);
    record.changingStance = state == HumanMotion::kState_ChangeStance;
    record.dismounting = state == HumanMotion::kState_DismountVehicle;
    record.changingInventory = state == HumanMotion::kState_ChangeInventory;
    record.itemChangeDone = motion.IsChangingItemDone();
    record.reloading = state == HumanMotion::kState_Reload;
    record.incapacitatedAndStill = motion.IsIncapacitatedAndStill();
    // The strength is filled in only once the throw is released; until then the record keeps its
    // default.
    if (motion.IsThrowReleased()) record.throwStrength = motion.GetThrowStrength();
    if (const IMotionManager* manager = motion.GetMotion()) {
        // The names must match the motion's tags letter for letter, because they are compared as
        // plain strings.
        record.leftFootDown = WasTagPassed(*manager, "lfdown");
        record.rightFootDown = WasTagPassed(*manager, "rfdown");
        record.reloadTag = WasTagPassed(*manager, "reload");
    }
}
