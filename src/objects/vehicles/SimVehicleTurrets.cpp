// The vehicle's turrets: their frame update (remote aim from the replicated state, turning,
// the view point), the operations by turret index the AI and the mission scripts call, and
// the hand points of a soldier manning one of the vehicle's guns.
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "frame/clock/KQClockMgr.h"
#include "objects/vehicles/SimVehicle.h"
#include "scene/node/KQNode.h"
#include "sim/IVokSimulationMgr.h"

namespace {

// Seat types of the gun seats: standing and sitting at a second gun, at the first, the turret gun.
constexpr std::int32_t kStandingGunSeat = 7;
constexpr std::int32_t kStandingGun2Seat = 8;
constexpr std::int32_t kSittingGunSeat = 9;
constexpr std::int32_t kSittingGun2Seat = 10;
constexpr std::int32_t kTurretGunSeat = 11;

// The mission scripts have a local player's vehicle turrets follow his view.
bool IsVehicleViewOn() {
    const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    return sim && sim->IsVehicleViewOn();
}

}  // namespace

void SimVehicle::UpdateTurrets() {
    // This reads the vehicle's own death, while IsDead() below also counts a dead driver, so the
    // turrets of a living vehicle whose driver died still aim with AimAt(true). The stop loop may
    // run again frame after frame, because StopFiringItem returns at once for an item that is not
    // firing.
    const bool dead = mState.IsDead();
    // A dead vehicle (or one whose driver died) runs no triggers: bursts under way end here.
    if (IsDead())
        for (std::uint8_t item = 0; item < SimVehicleState::kNumItems; ++item) StopFiringItem(item);
    const bool viewAims = mDriver && mDriver->IsLocalPlayerControlled() && IsVehicleViewOn();
    if (!viewAims) {
        if (KQNode* node = GetNode()) node->Update();
        // The flag of turret 0 stands for all the turrets, and they all get the same mAimLocation.
        // The owner's console skips this, so targets set there through SetTurretTarget are kept.
        const bool remoteAim = mState.IsTurretAiming(0) && !IsLocalOwner();
        const float frameTime = KQClockMgr::GameFrameTime();
        for (SimTurret* turret : mTurret) {
            if (remoteAim) turret->SetTarget(mState.mAimLocation);
            // A turret never given a point holds its pose.
            if (turret->HasTarget()) turret->AimAt(!dead, frameTime);
        }
    }
    if (GetNumberOfChildren() > 0) MarkPoseDirty();
    const KQBoundbox& box = GetBoundingBox();
    // A box whose maximum lies below its minimum counts as height 0, and the view point falls on
    // the vehicle's origin. A box from z 0 to 2.5 puts it 2.5 above the origin along the vehicle's
    // own up axis.
    const float height = box.GetMax().z - box.GetMin().z;
    mViewPosition = LocalToWorld(KQVector3(0.0f, 0.0f, height > 0.0f ? height : 0.0f));
}

// Takes one aiming step outside UpdateTurrets, with neither the view test nor the remote target.
// It passes a whole frame time, so a call in the same frame as UpdateTurrets asks the turrets for
// a second step. It sets no disabled flag; EnableTurret does that.
void SimVehicle::EnableTurrets() {
    const bool dead = mState.IsDead();
    if (KQNode* node = GetNode()) node->Update();
    const float frameTime = KQClockMgr::GameFrameTime();
    for (SimTurret* turret : mTurret)
        if (turret->HasTarget()) turret->AimAt(!dead, frameTime);
}

void SimVehicle::EnableTurret(std::uint32_t turret, bool enable) {
    if (turret >= mTurret.Size()) {
        KQASSERT_TEXT(false, "false && \"The turret at the given index doesn't exist.\"");
        return;
    }
    mTurret[turret]->SetDisabled(!enable);
}

bool SimVehicle::IsTurretDisabled(std::uint32_t turret) const {
    return turret < mTurret.Size() && mTurret[turret]->IsDisabled();
}

bool SimVehicle::IsTurretLocked(std::uint32_t turret) const {
    // A disabled turret counts as locked too, and StartFiringItem and ThrowSelectedItem refuse on
    // this answer. An index without a turret is not locked, so an item that has no turret is not
    // held back here.
    return turret < mTurret.Size() && (mTurret[turret]->IsLocked() || mTurret[turret]->IsDisabled());
}

bool SimVehicle::IsTurretOnTarget(std::uint32_t turret) const {
    return turret < mTurret.Size() && mTurret[turret]->IsOnTarget();
}

bool SimVehicle::IsTurretWeapon(std::uint32_t item) const {
    // This is an item index, not a turret index; for a ground vehicle the item is not even looked
    // at.
    if (IsGroundVehicle()) return true;
    return IsHelicopter() && IsFirearmAt(static_cast<std::int32_t>(item));
}

bool SimVehicle::IsTurretTargetInLimits(std::uint32_t turret) const {
    return turret < mTurret.Size() && mTurret[turret]->IsWithinLimits();
}

bool SimVehicle::IsTurretWithinTolerance(std::uint32_t turret) const {
    return turret < mTurret.Size() && mTurret[turret]->IsWithinTolerance();
}

void SimVehicle::SetTurretTolerance(float radians, std::uint32_t turret) {
    if (turret < mTurret.Size()) mTurret[turret]->SetTolerance(radians);
}

void SimVehicle::SetTurretTarget(const KQVector3& point, std::uint32_t turret) {
    // On a console that does not own the vehicle, UpdateTurrets can overwrite this point with
    // mAimLocation while turret 0 is flagged as aiming.
    if (turret < mTurret.Size()) mTurret[turret]->SetTarget(point);
}

void SimVehicle::LockTurret(std::uint32_t turret, bool locked) {
    if (turret >= mTurret.Size()) {
        KQASSERT_TEXT(false, "The turret at the given index doesn't exist.");
        return;
    }
    mTurret[turret]->SetLocked(locked);
}

bool SimVehicle::GetMannedWeaponAttachPoints(std::uint32_t riderID, KQVector3& leftPosition, KQQuat& leftRotation,
                                             KQVector3& rightPosition, KQQuat& rightRotation) const {
    // The seat type picks the turret: 8 and 10 use turret 1, while 7, 9 and 11 use turret 0. The
    // four outputs are written only at the very end, so when the answer is false the caller's
    // values are untouched.
    const SimVehicleSeat* seat = GetPassengerSlotOf(riderID);
    const std::int32_t type = seat ? seat->mType : SimVehicleSeat::kNoSeatType;
    std::uint32_t index = 0;
    if (type == kStandingGun2Seat || type == kSittingGun2Seat) {
        index = 1;
    } else if (type != kStandingGunSeat && type != kSittingGunSeat && type != kTurretGunSeat) {
        KQASSERT_TEXT(false, "Hey! calling SimVehicle::GetMannedWeaponAttachPoints with guy who isn't using a gun!");
        return false;
    }
    const SimTurret* turret = index < mTurret.Size() ? mTurret[index] : nullptr;
    KQASSERT_TEXT(turret, index == 0 ? "mTurret[0]" : "mTurret[1]");
    if (!turret) return false;
    KQNode* parent = turret->GetComponentNode(0);
    KQNode* body = turret->GetComponentNode(1);
    KQASSERT(parent && "parent");
    KQASSERT(body && "body");
    if (!parent || !body) return false;
    KQVector3 left(0.0f, 0.0f, 0.0f);
    KQVector3 right(0.0f, 0.0f, 0.0f);
    KQQuat leftTurn;
    KQQuat rightTurn;
    parent->GetHelperPointTransform(KQString("LeftHandPoint"), left, leftTurn);
    parent->GetHelperPointTransform(KQString("RightHandPoint"), right, rightTurn);
    // The hand points are read from component 0 but carried into the world by component 1, so the
    // hands move with that node. The rotations are handed out as the helper points give them,
    // without the world rotation.
    const KQTransform& world = body->GetWorldTransform();
    leftPosition = world.TransformPoint(left);
    rightPosition = world.TransformPoint(right);
    leftRotation = leftTurn;
    rightRotation = rightTurn;
    return true;
}
