// The soldier's turning and looking within its limits (prone, manning a gun, which follows
// the look), its placement and heading, the look taken from the head, the velocity of the
// frame, the stance changes the navigation mesh allows and the camera's room.
#include <cmath>

#include "assets/character/MotionManager.h"
#include "core/debug/KQAssert.h"
#include "core/math/KQMathhelp.h"
#include "frame/clock/KQClockMgr.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "sim/constants/SimConstants.h"
#include "sim/objects/ISimGun.h"
#include "simulation/VokSimulationMgr.h"
#include "state/IVokStateMgr.h"
#include "state/VokConstants.h"
#include "state/records/VokGameInfo.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
// MoveTo looks for the room this far above the location.
constexpr float kRoomProbeHeight = 1.8f;
// The mesh index that AllowedStances takes as being off the mesh.
constexpr std::uint16_t kNoPolygon = 0xFFFF;

KQVector3 XAxis() {
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetXAxis() : KQVector3(1.0f, 0.0f, 0.0f);
}

// The look turned by amount, held within limit of the facing on either side.
float TurnWithin(float look, float amount, float facing, float limit) {
    // The tests read t as an angle from 0 to two pi, where values above pi lie on the other side
    // of the facing. With facing 1.0 and limit 0.5, look 1.4 plus 0.3 gives t 0.7 and is held at
    // 1.5; look 0.6 minus 0.3 gives t about 5.58, below 5.78, and is held at 0.5.
    const float t = SimHumanState::NormalizeAngle(look + amount - facing);
    if (limit < t && t < kPi) return facing + limit;
    if (kPi < t && t < kTwoPi - limit) return facing - limit;
    return look + amount;
}

}  // namespace

float SimHuman::ComputeZoomFactor() const {
    const VokConstants* constants = VokConstants::Get();
    // Without the constants the standard view is a right angle, 90 degrees in radians.
    const float standard = constants ? constants->GetDefaultFieldOfView() : 1.5707964f;
    // The leading :: is needed: the member of the same name hides the free function.
    return ::ComputeZoomFactor(mCurrentState.GetFieldOfView(), standard);
}

void SimHuman::Turn(float amount, float second) {
    KQASSERT(IsLocalOwner());
    // No turning at all while clambering; the amount is dropped.
    if (IsClambering()) return;
    if (IsLocalPlayerControlled()) {
        AimResponse& aim = mCurrentState.GetAimResponse();
        // The zoom factor is refreshed before the update so that the response works with this
        // frame's view. Its output replaces the raw amount; soldiers not controlled by the local
        // player turn by the amount as given.
        aim.mZoomFactor = ComputeZoomFactor();
        aim.UpdateTurn(amount, KQClockMgr::GameFrameTime());
        amount = aim.mTurnOutput;
    }
    // The gun is tested before the prone stance, so a gunner lying down is held by the gun's limit
    // and not by the prone one.
    if (mStationaryGun) {
        TurnManningGun(amount, second);
    } else if (IsProne()) {
        mCurrentState.SetLookHorizAngle(
            TurnWithin(mCurrentState.GetLookHorizAngle(), amount, mCurrentState.GetFacingAngle(), kProneTurnLimit));
    } else {
        mCurrentState.SetLookHorizAngle(mCurrentState.GetLookHorizAngle() + amount);
    }
    KQASSERT(std::isfinite(mCurrentState.GetLookHorizAngle()));
    // The look is kept both as angles and as a vector; after a change of angle the vector must be
    // worked out again or it goes on pointing the old way.
    mCurrentState.UpdateLookDirection();
}

void SimHuman::TurnManningGun(float amount, float second) {
    (void)second;
    KQASSERT(mStationaryGun);
    if (!mStationaryGun) return;
    ISimGun* gun = mStationaryGun->GetSimGunInterface();
    // A gun on a carrier (a vehicle) is the carrier's child.
    if (gun && mStationaryGun->GetParent()) {
        // A gun on a carrier turns all the way; the gunner goes where its gun puts him.
        mCurrentState.SetLookHorizAngle(mCurrentState.GetLookHorizAngle() + amount);
        gun->SetHorizontalAngle(mCurrentState.GetLookHorizAngle());
        // Asked for after the gun has its new angle, so that he is put where the turned gun wants
        // him.
        KQVector3 at = gun->GetManningPoint();
        if (SimScene* scene = SimScene::Get()) scene->FixupLocation(at, true);
        PlaceAt(at);
    } else {
        // A gun of its own stand turns within its traverse; the gun follows the look.
        mCurrentState.SetLookHorizAngle(
            TurnWithin(mCurrentState.GetLookHorizAngle(), amount, mCurrentState.GetFacingAngle(), kGunTraverseLimit));
        // The gun gets the look read back after limiting, not the raw amount, so gun and gunner
        // stop together at the end of the traverse.
        if (gun) gun->SetHorizontalAngle(mCurrentState.GetLookHorizAngle());
    }
    mCurrentState.UpdateLookDirection();
}

void SimHuman::Look(float amount, float second) {
    (void)second;
    KQASSERT(IsLocalOwner());
    if (IsLocalPlayerControlled()) {
        AimResponse& aim = mCurrentState.GetAimResponse();
        aim.mZoomFactor = ComputeZoomFactor();
        aim.UpdateLook(amount, KQClockMgr::GameFrameTime());
        amount = aim.mLookOutput;
    }
    // The same limit holds up and down, and is a different one when prone. With a limit of 1.0, a
    // look of 0.9 raised by 0.3 stops at 1.0.
    const float limit = IsProne() ? kProneVertAngleMax : SimHumanState::kVertAngleMax;
    float vertical = mCurrentState.GetLookVertAngle() + amount;
    if (vertical > limit) vertical = limit;
    if (vertical < -limit) vertical = -limit;
    mCurrentState.SetLookVertAngle(vertical);
    mCurrentState.UpdateLookDirection();
    // A manned gun tilts with the look (its tilt is positive downwards).
    if (ISimGun* gun = mStationaryGun ? mStationaryGun->GetSimGunInterface() : nullptr)
        gun->SetVerticalAngle(-mCurrentState.GetLookVertAngle());
}

void SimHuman::MoveTo(const KQVector3& location) {
    mCurrentState.SetLocation(location);
    SetPosition(location);
    const SimScene* scene = SimScene::Get();
    KQSimRoom* room = scene ? scene->FindRoomAt(location + KQVector3(0.0f, 0.0f, kRoomProbeHeight)) : nullptr;
    KQASSERT(room && "room");
    // When no room is found the soldier keeps the one he had.
    if (room) SetRoom(room);
}

// Moves him and then puts him in the outdoor room, which replaces the room MoveTo has just found.
// Leaving a vehicle and following a gun on a carrier both end here. The result is true in each
// case.
bool SimHuman::PlaceAt(const KQVector3& location) {
    MoveTo(location);
    if (const SimScene* scene = SimScene::Get()) SetRoom(scene->GetOutdoorRoom());
    mIsPlaced = true;
    return true;
}

// Turns body and look together and levels the look, so no earlier turn of the head against the
// body remains.
void SimHuman::SetHeading(float angle) {
    mCurrentState.SetFacingAngle(angle);
    mCurrentState.SetLookHorizAngle(angle);
    mCurrentState.SetLookVertAngle(0.0f);
    // At angle zero the exact axis is used in place of one worked out from the angle, which keeps
    // rounding out of the vectors.
    if (IsZero(angle)) {
        mCurrentState.SetFacing(XAxis());
        mCurrentState.SetLookDirection(XAxis());
    } else {
        mCurrentState.UpdateFacingFromAngle();
        mCurrentState.UpdateLookDirection();
    }
    Update();
}

namespace {

// The head bone's x axis in the world; false without a body.
bool HeadDirection(const SimHuman& soldier, KQVector3& direction) {
    const HumanMotion* motion = soldier.GetHumanMotion();
    const MotionManager* manager = motion ? motion->GetMotionManager() : nullptr;
    // Fails when there is no body to read from; both callers then keep the direction they had.
    if (!manager || !motion->HasCharacter() || !soldier.GetActor()) return false;
    KQQuat head;
    if (!manager->GetBoneRotation(static_cast<std::uint16_t>(SimHuman::kHeadBoneType), head)) return false;
    // The head's own rotation is applied first, then that of the whole body in the world.
    direction = soldier.GetWorldPose().mRotation.Rotate(head.Rotate(XAxis()));
    return true;
}

}  // namespace

void SimHuman::SetLookFromHead() {
    KQVector3 direction;
    if (!HeadDirection(*this, direction)) return;
    // Here the vector comes first and the angles are derived from it, the reverse of Turn and
    // Look.
    mCurrentState.SetLookDirection(direction);
    mCurrentState.UpdateLookAngles();
}

void SimHuman::CalculateHeadLookDirection() {
    KQVector3 direction;
    // Stores the head's direction on its own and leaves the look he aims with untouched.
    if (HeadDirection(*this, direction)) mHeadLookDirection = direction;
}

void SimHuman::CalculateCurrentVelocity() {
    // The facing turns the velocity into the world below, so it must be of length 1.
    KQASSERT(mCurrentState.GetFacing().IsUnit() == true);
    mCurrentState.StopMotion();
    KQVector3 v = mMotionVelocity;
    if (!IsAIControlled()) {
        const VokSimulationMgr* sim = VokSimulationMgr::Get();
        // The player's run speed scales soldiers that no AI controls; the AI's own multiplier is
        // applied further down.
        if (sim) v *= sim->GetPlayerRunSpeed();
    }
    const IVokStateMgr* state = IVokStateMgr::Get();
    const VokGameInfo* game = state ? state->GetGameDescription() : nullptr;
    // In an arcade game one factor applies to everybody, and the multiplier of AI soldiers is left
    // out.
    if (game && game->IsFlagSet(kGameInfoFlag_Arcade)) {
        v *= kOptionSpeedFactor;
    } else if (IsAIControlled()) {
        v *= mHumanSpeedMultiplier;
    }
    KQVector3 f = mCurrentState.GetFacing();
    // Flattened and brought back to length 1, so a tilted facing does not slow him. A facing
    // straight up has no length left and gives no horizontal velocity.
    f.z = 0.0f;
    const float length = f.Length();
    if (length > 0.0f) f *= 1.0f / length;
    // Turns forward and left into the world: facing (0, 1) with 2 forward and 1 left gives (-1,
    // 2). The height passes through unchanged.
    mCurrentState.SetVelocity(KQVector3(f.x * v.x - f.y * v.y, f.y * v.x + f.x * v.y, v.z));
}

namespace {

// The stances the mesh allows under the soldier's cylinder centre; false off the mesh.
bool AllowedStances(const SimHuman& soldier, bool& stand, bool& crouch, bool& prone) {
    const SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    if (!mesh) return false;
    const std::uint16_t poly = mesh->GetMeshIndex(soldier.GetLocation() + soldier.GetCollisionOffset());
    if (poly == kNoPolygon) return false;
    mesh->GetAllowedStances(poly, stand, crouch, prone);
    return true;
}

}  // namespace

// Looks one step up: from prone the mesh must allow crouching, from crouching standing. Off the
// mesh, or in another stance, nothing forbids it.
bool SimHuman::CanRaiseStance() const {
    bool stand = true;
    bool crouch = true;
    bool prone = true;
    if (!AllowedStances(*this, stand, crouch, prone)) return true;
    if (mStance == kProneStanceType) return crouch;
    if (mStance == kCrouchStanceType) return stand;
    return true;
}

// The same one step down: from upright to crouching, from crouching to prone.
bool SimHuman::CanLowerStance() const {
    bool stand = true;
    bool crouch = true;
    bool prone = true;
    if (!AllowedStances(*this, stand, crouch, prone)) return true;
    if (mStance == kCrouchStanceType) return prone;
    if (mStance == kUprightStanceType) return crouch;
    return true;
}

KQSimRoom* SimHuman::GetCameraRoom() const {
    // An eye point with x and y exactly 0 is taken as not yet set, and the soldier's own room is
    // used.
    if (mEyePoint.x == 0.0f && mEyePoint.y == 0.0f) return GetRoom();
    const SimScene* scene = SimScene::Get();
    return scene ? scene->GetRoom(0) : GetRoom();
}
