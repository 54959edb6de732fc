/*
 * Answers the motion controller's questions about one soldier. Plain state comes straight from
 * SimHuman; the item in hand is condensed into a HandItem; time comes from the clock; and view
 * questions go through the simulation manager to a camera. FollowingCamera ties that camera to
 * this soldier, so the view and reset queries have a neutral answer when it follows something
 * else. GetMotionState hands out the live state, so the motion states write to the soldier
 * directly.
 */
#include "human/soldier/SimHumanMotionOwner.h"

#include "core/object/KQObject.h"
#include "frame/clock/KQClockMgr.h"
#include "human/soldier/SimHuman.h"
#include "state/IVokStateMgr.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/camera/SimCamera.h"
#include "scene/portal/IActor.h"
#include "sim/objects/IInventoryItem.h"

namespace {

// The class id of a firearm in an inventory slot.
constexpr std::uint16_t kClassID_Firearm = 34;

}  // namespace

SimHumanState& SimHumanMotionOwner::GetMotionState() { return mSoldier.GetCurrentState(); }
const SimHumanState& SimHumanMotionOwner::GetPreviousMotionState() const { return mSoldier.GetLastState(); }

IHumanMotionOwner::HandItem SimHumanMotionOwner::GetHandItem(std::int32_t slot) const {
    HandItem item;
    // A negative slot asks for the item now selected. If that is negative too, or the slot is
    // empty, a default HandItem goes back.
    const std::int32_t at = slot < 0 ? mSoldier.GetCurrentState().GetSelectedItem() : slot;
    if (at < 0) return item;
    const KQObject* object = mSoldier.GetItem(at);
    if (!object) return item;
    const auto* inventoryItem = dynamic_cast<const IInventoryItem*>(object);
    // The order of the tests matters: an object that offers a firearm is reported as one before
    // the thrown and hand-held tests are tried.
    const IFirearm* firearm = inventoryItem ? inventoryItem->GetFirearmConst() : nullptr;
    if (firearm) {
        item.kind = HandItem::kFirearm;
        // Types 0 to 4 are kept and others become 1: 3 stays 3, while 7 and -1 give 1.
        const std::int32_t type = firearm->GetWeaponMotionType();
        // A firearm of no known motion type carries a rifle's motions.
        item.type = type >= 0 && type <= 4 ? type : 1;
        item.loadedMagazines = firearm->CountNonEmptyMagazines();
        item.count = firearm->RoundsInWeapon();
        item.fumbleChance = firearm->GetFumbleChance();
        item.reloadType = firearm->GetReloadMotionType();
    } else if (inventoryItem && inventoryItem->IsThrownItem()) {
        item.kind = HandItem::kThrown;
        item.count = inventoryItem->GetCount();
        item.alternateThrow = inventoryItem->IsAlternateThrow();
    } else if (inventoryItem && inventoryItem->IsHandHeldItem()) {
        item.kind = HandItem::kHandHeld;
        item.count = inventoryItem->GetCount();
        item.type = inventoryItem->GetItemType();
    } else if (object->GetClassID() == kClassID_Firearm) {
        // The object has the firearm class id but gave no IFirearm, so its real type and rounds
        // can't be read; type 1 and one loaded magazine are reported, and count keeps its default.
        item.kind = HandItem::kFirearm;
        item.type = 1;
        item.loadedMagazines = 1;
    } else {
        item.kind = HandItem::kOther;
    }
    return item;
}

std::int32_t SimHumanMotionOwner::GetMotionStance() const { return mSoldier.GetStance(); }
std::int32_t SimHumanMotionOwner::GetMotionAlertLevel() const { return mSoldier.GetAlertLevel(); }
std::uint8_t SimHumanMotionOwner::GetMotionAllegiance() const { return mSoldier.GetCompanyAllegiance(); }
bool SimHumanMotionOwner::IsMotionDead() const { return mSoldier.IsDead(); }
bool SimHumanMotionOwner::IsMotionIncapacitated() const { return mSoldier.IsIncapacitated(); }
bool SimHumanMotionOwner::IsMotionAttachedToVehicle() const { return mSoldier.IsAttachedToVehicle(); }
bool SimHumanMotionOwner::IsMotionChangingItem() const { return mSoldier.GetPendingSlot() >= 0; }
bool SimHumanMotionOwner::IsMotionPlayingDoctor() const { return mSoldier.IsTreatingPatient(); }
bool SimHumanMotionOwner::IsMotionSwappingWeapons() const { return mSoldier.IsSwappingWeapons(); }
bool SimHumanMotionOwner::IsMotionManningGun() const { return mSoldier.IsManningGun(); }
bool SimHumanMotionOwner::IsMotionUsingGunCamera() const { return mSoldier.IsGunCameraOn(); }
bool SimHumanMotionOwner::IsMotionUsingSupplyPoint() const { return mSoldier.IsUsingSupplyPoint(); }
bool SimHumanMotionOwner::IsMotionLocalPlayer() const { return mSoldier.IsLocalPlayerControlled(); }
bool SimHumanMotionOwner::IsMotionObserved() const { return mSoldier.IsObserver(); }
bool SimHumanMotionOwner::IsMotionZoomed() const { return mSoldier.IsZoomed(); }

bool SimHumanMotionOwner::IsMotionTalking() const { return mSoldier.IsTalking(); }

float SimHumanMotionOwner::GetMotionSpeechLevel() const { return mSoldier.GetSpeechLevel(); }
std::uint8_t SimHumanMotionOwner::GetMotionControlFlags() const { return mSoldier.GetControlFlags(); }
KQQuat SimHumanMotionOwner::GetMotionWorldRotation() const { return mSoldier.GetWorldPose().mRotation; }
KQVector3 SimHumanMotionOwner::GetMotionViewPosition() const { return mSoldier.GetViewPosition(); }
KQVector3 SimHumanMotionOwner::GetMotionLookDirection() const { return mSoldier.GetLookDirection(); }

// The generator is the soldier's own, passed by reference, so each number drawn through it
// advances his sequence.
KQRandom& SimHumanMotionOwner::GetMotionRandom() { return mSoldier.Random(); }

float SimHumanMotionOwner::GetMotionTime() const {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

float SimHumanMotionOwner::GetMotionFrameTime() const {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetFrameTime() : 0.0f;
}

// What the frame keeps of the soldier: the in-place turn, the detail level, the limp, and
// whether the body was drawn and how large it shows.
bool SimHumanMotionOwner::IsMotionWounded() const { return mSoldier.GetFrameRecord().wounded; }
// Both flags must hold: a side alone, without a turn in place having been made, doesn't count.
bool SimHumanMotionOwner::IsMotionTurningLeft() const { return mSoldier.HasTurnedInPlace() && mSoldier.IsTurningInPlaceLeft(); }
bool SimHumanMotionOwner::IsMotionTurningRight() const {
    return mSoldier.HasTurnedInPlace() && mSoldier.IsTurningInPlaceRight();
}
bool SimHumanMotionOwner::IsMotionLowDetail() const { return mSoldier.IsInLowDetailState(); }
bool SimHumanMotionOwner::WasMotionDrawn() const {
    const IActor* actor = mSoldier.GetActor();
    // A soldier without an actor counts as not drawn.
    return actor && actor->IsVisible();
}
float SimHumanMotionOwner::GetMotionScreenSize() const { return mSoldier.GetScreenSize(); }

const SimCamera* SimHumanMotionOwner::FollowingCamera() const {
    const std::uint8_t player = mSoldier.GetPlayerNdx();
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    // The player index is tested first, so GetSimCamera is asked only for one of the split-screen
    // views; a soldier without such a player has no camera.
    const SimCamera* camera = sim && player < kMaxSplitScreenViews ? sim->GetSimCamera(player) : nullptr;
    // The pointer is taken up to IVokSimController by way of VokSimController, so it compares with
    // the camera's target as the same base; the addresses of different bases of one object can
    // differ.
    const auto* self = static_cast<const IVokSimController*>(static_cast<const VokSimController*>(&mSoldier));
    return camera && camera->GetTarget() == self ? camera : nullptr;
}

std::int32_t SimHumanMotionOwner::GetMotionCameraView() const {
    const SimCamera* camera = FollowingCamera();
    return camera ? camera->GetCameraMode() : -1;
}

// Asks the first active player's camera, not the one following this soldier, so the answer doesn't
// depend on which soldier is asked.
std::uint32_t SimHumanMotionOwner::GetMotionAimedAtSoldierID() const {
    const IVokStateMgr* states = IVokStateMgr::Get();
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    const SimCamera* camera = states && sim ? sim->GetSimCamera(states->GetFirstActivePlayerNdx()) : nullptr;
    // Negative ids are caught before the cast: -2 would otherwise become 0xFFFFFFFE and pass for
    // an object, while the caller gets 0xFFFFFFFF for none.
    if (!camera || !camera->HasAimTarget() || camera->GetAimTargetID() < 0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(camera->GetAimTargetID());
}

bool SimHumanMotionOwner::IsMotionCameraResetPending() const {
    const SimCamera* camera = FollowingCamera();
    return camera && camera->IsResetPending();
}

void SimHumanMotionOwner::UpdateMotionAimBlocked() { mSoldier.UpdateWeaponBlocked(); }

void SimHumanMotionOwner::ApplyMotionRootMotion() { mSoldier.UpdateMotionVelocity(); }
