/*
 * Runs one vehicle's AI a frame at a time. Update copies the vehicle's state into mCommandState,
 * lets awareness, combat and the script work, and writes the copy back at the end. For movement,
 * the target setters record a leg (from, to, next), and UpdateSteering turns it into a point to
 * steer at and an arrival flag. When a path mode is set, FollowPath swaps in legs along a network
 * of nodes.
 */
#include "unitai/VehicleAI.h"

#include <cmath>
#include <cstdio>

#include "ai/VehiclePath.h"
#include "ai/VokAIMgr.h"
#include "core/console/KQConsole.h"
#include "core/math/KQQuat.h"
#include "frame/messages/VokStreamReader.h"
#include "hud/IVokDisplayMgr.h"
#include "objects/vehicles/SimVehicle.h"
#include "scene/node/KQNode.h"
#include "simulation/SimDebugShapes.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/druvo/DruvoAccess.h"
#include "simulation/VokSimulationMgr.h"
#include "state/VokConstants.h"
#include "unitai/VehicleMath.h"

// Both switches are set from the console through the variables below, which hold their addresses,
// and are read by DrawDebugDisplay. For this one, 1 marks the nearest edge, 2 the steering leg,
// and 3 or more both.
std::int32_t gGroundVehicleShowDrive = 0;
std::int32_t gGroundVehicleShowTarget = 0;

namespace {

KQConsoleVariable gSteerDisplayVariable("gvSD", &gGroundVehicleShowDrive, "int", 0);
KQConsoleVariable gTargetDisplayVariable("gvTD", &gGroundVehicleShowTarget, "int", 0);

constexpr float kMinLookAhead = 3.0f;
constexpr float kMaxLookAhead = 100.0f;
// A target this near that the vehicle has passed along the leg counts as reached.
constexpr float kPassedDistance = 30.0f;
constexpr float kFaceDistance = 10.0f;
constexpr float kNodeRaise = 0.6f;

}  // namespace

using namespace vehicle_math;

void VehicleAI::DebugText(const char* text) {
    if (IVokDisplayMgr* display = IVokDisplayMgr::Get()) display->ShowDebugText(text);
    mDebugLine += 13;
}

VehicleAI::VehicleAI(std::uint32_t gameObjectID) {
    SetControllerID(gameObjectID);
    SetOwnerID(static_cast<std::int32_t>(gameObjectID));
    // The constants' integer the vehicles read (0), kept with the saved form.
    if (const VokConstants* constants = VokConstants::Get()) mConstantsValue = static_cast<std::uint32_t>(constants->GetIntZero());
}

// ---- the frame

void VehicleAI::Update() {
    const VokAIMgr* mgr = VokAIMgr::Get();
    if (mgr && !mgr->IsAIEnabled()) return;
    // A vehicle id that names no vehicle (gone, or never one) leaves the AI idle.
    mSimVehicle = dynamic_cast<SimVehicle*>(sim_lookup::GetSimVehicle(GetControllerID()));
    if (!mSimVehicle || !mSimVehicle->IsActive()) return;
    // These two steps come before the out-of-action return, so the cached position stays current
    // for such a vehicle, but nothing is written back to it.
    UpdateMotionCache();
    ReadVehicleState();
    if (mSimVehicle->IsOutOfAction()) return;
    mAwareness.Update();
    mCombat.Update();
    mInventory.CountWeapons();
    if (IsScriptEmpty()) {
        // A repeat mode left over with no route recorded would queue nothing every frame.
        if (GetRouteRepeatMode() != kRepeatNone && !IsRecordingRoute() && GetNumRecordedRoutePoints() > 0)
            RepeatRoute();
        // Stopped: the route's last speed goes too, or the drive would take it up again.
        else if (!IsHelicopterAI()) mDesiredSpeed = mMoveSpeed = 0.0f;
    } else if (!mHalted) {
        // A halt holds back the script alone; awareness, combat and the write-back go on.
        Execute(this);
    }
    WriteVehicleState();
}

float VehicleAI::GetSpeed() const {
    return mSimVehicle ? static_cast<SimVehicleState*>(mSimVehicle->GetGameObjectState())->mSpeed : 0.0f;
}

void VehicleAI::UpdateMotionCache() {
    if (!mSimVehicle) return;
    const KQNode* node = mSimVehicle->GetNode();
    if (!node) {
        mLocation = mSimVehicle->GetWorldPosition();
        return;
    }
    const KQTransform& world = node->GetWorldTransform();
    mLocation = world.GetPosition();
    // The local +x axis is forward. When it points almost straight up or down its flat part is too
    // short to give a heading, and the last mDirection stays.
    const KQVector3 forward = Flat(world.Rotate(KQVector3(1.0f, 0.0f, 0.0f)));
    if (forward.LengthSquared() > 1e-12f) mDirection = forward.Normalized();
}

void VehicleAI::ReadVehicleState() {
    // mControl and mAIMode start each frame at 0, so an order lasts only as long as it is given
    // again. Directions, angles and the aim point are taken over from the vehicle and hold until
    // changed.
    mCommandState.Reset();
    mCommandState.mControl = 0;
    mCommandState.mAIMode = 0;
    mCommandState.mSelectedItem = SimVehicleState::kNoItem;
    const auto& state = *static_cast<const SimVehicleState*>(mSimVehicle->GetGameObjectState());
    mCommandState.mFacingDirection = state.mFacingDirection;
    mCommandState.mTurretDirection = state.mTurretDirection;
    mCommandState.mFacingAngle = state.mFacingAngle;
    mCommandState.mTurretAngle = state.mTurretAngle;
    mCommandState.mSelectedItem = state.mSelectedItem;
    mCommandState.mAimLocation = state.mAimLocation;
    mCommandState.mAIValue = state.mAIValue;
    mCommandState.mSpeed = state.mSpeed;
}

void VehicleAI::WriteVehicleState() {
    // mSelectedItem and mSpeed are read from the vehicle but not written back.
    auto& state = *static_cast<SimVehicleState*>(mSimVehicle->GetGameObjectState());
    state.mAIMode = mCommandState.mAIMode;
    state.mControl = mCommandState.mControl;
    state.mFacingDirection = mCommandState.mFacingDirection;
    state.mTurretDirection = mCommandState.mTurretDirection;
    state.mFacingAngle = mCommandState.mFacingAngle;
    state.mTurretAngle = mCommandState.mTurretAngle;
    state.mAimLocation = mCommandState.mAimLocation;
    state.mAIValue = mCommandState.mAIValue;
}

// ---- targets

bool VehicleAI::SetMoveTarget(const KQVector3& target) {
    // Setting the same target again changes nothing, mArrived included, so a caller may repeat it
    // without restarting the leg.
    if (!(target != mMoveTarget)) return false;
    // The leg starts at the old target, not at the vehicle: after targets A and then B it runs
    // from A to B.
    mMoveFrom = mMoveTarget;
    mMoveTarget = target;
    mHasMoveTarget = true;
    mHasNextTarget = mMoveTarget != mNextTarget;
    mArrived = false;
    return true;
}

bool VehicleAI::SetNextTarget(const KQVector3& target) {
    if (!(target != mNextTarget)) return false;
    mNextTarget = target;
    // A next target equal to the move target is stored, but there is then no leg to follow this
    // one. The result is false, as it is for an unchanged target.
    mHasNextTarget = mMoveTarget != mNextTarget;
    return mHasNextTarget;
}

void VehicleAI::SetSteeringLeg(const KQVector3& to, const KQVector3& next, const KQVector3& from) {
    mSteerTo = to;
    mSteerNext = next;
    mSteerFrom = from;
    mHasSteeringLeg = to != next;
}

void VehicleAI::UpdateSteering() {
    mSteerTo = mMoveTarget;
    mSteerNext = mNextTarget;
    mSteerFrom = mMoveFrom;
    if (mPathMode != 0) FollowPath();
    KQVector3 moveTarget = mSteerTo;
    KQVector3 lastTarget = mSteerFrom;
    KQVector3 nextTarget = mSteerNext;
    // Brings all three copies to the vehicle's height, so that height differences do not tilt the
    // line it steers along.
    if (mFlatArrival) moveTarget.z = lastTarget.z = nextTarget.z = mLocation.z;
    mSteerPoint = moveTarget;
    mDistanceToTarget = (mMoveTarget - mLocation).Length();
    mFlatDistanceToTarget = FlatDistance(mMoveTarget, mLocation);
    if (mMoveFrom.IsEqual(KQVector3(0.0f, 0.0f, 0.0f))) mMoveFrom = mLocation;
    mArrived = false;
    bool carry = true;
    if (mUseLookAhead && mHasNextTarget) {
        KQVector3 lineDir(0.0f, 0.0f, 0.0f);
        if (mSteerTo != mSteerFrom) {
            lineDir = Unit(moveTarget - lastTarget);
            // Drops the vehicle's position onto the leg's line, so that steering draws it back to
            // the line and not just towards the target.
            mSteerPoint = lastTarget + lineDir * (mLocation - lastTarget).Dot(lineDir);
        }
        // The speed can be negative, hence the fabs. Speed 10 with mPreTurnTime 1.5 looks 15 m
        // ahead; speed 1 would give 1.5 and is raised to 3, so a slow vehicle still has a point in
        // front of it.
        const float lookAhead = Clamp(std::fabs(GetSpeed()) * mPreTurnTime, kMinLookAhead, kMaxLookAhead);
        mSteerPoint += lineDir * lookAhead;
        if ((mSteerPoint - lastTarget).Dot(lineDir) < 0.0f) mSteerPoint = lastTarget;
        // The look-ahead has passed the end of the leg. For a turn below mReverseMovementAngle the
        // excess goes along the next leg: looking 15 m ahead from 4 m short of the target steers
        // for a point 11 m into it. A sharper turn leaves the point on the old line and clears
        // carry, so the arrival radius no longer counts and the vehicle has to pass the target.
        if ((mSteerPoint - moveTarget).Dot(lineDir) >= 0.0f) {
            const KQVector3 nextLeg = Unit(nextTarget - moveTarget);
            // On a leg without length lineDir is zero, so the turn comes out as 90 degrees.
            const float turn = std::acos(Clamp(lineDir.Dot(nextLeg), -1.0f, 1.0f)) * kRadToDeg;
            if (turn < mReverseMovementAngle) mSteerPoint = moveTarget + nextLeg * (lookAhead - mFlatDistanceToTarget);
            else carry = false;
        }
    }
    if (carry && (mArrivalRadius >= mDistanceToTarget || (mFlatArrival && mArrivalRadius >= mFlatDistanceToTarget))) {
        mArrived = true;
    } else if (mDistanceToTarget <= kPassedDistance && mSteerFrom != mSteerTo && mSteerFrom != mLocation &&
               (mSteerTo - mLocation).Dot(mSteerTo - mSteerFrom) <= 0.0f) {
        // Catches a target missed by more than the radius. On a leg from (0, 0) to (100, 0), a
        // vehicle at (102, 5) gives (-2, -5) . (100, 0) = -200 and is 5.4 m away, so the target is
        // behind it.
        mArrived = true;
    }
}

const VehiclePath* VehicleAI::GetNavigationPath() const {
    const VokAIMgr* mgr = VokAIMgr::Get();
    return mgr ? mgr->GetVehiclePath(mNavigationSet) : nullptr;
}

// Replaces the direct leg with one along the network. Only a missing path returns false, and the
// direct leg then stands.
bool VehicleAI::FollowPath() {
    const VehiclePath* path = GetNavigationPath();
    if (!path) return false;
    if (!path->FindNearestPoint(mLocation, mNearNodeA, mNearNodeB, mNearPoint, false) ||
        !path->FindNearestPoint(mMoveTarget, mTargetNodeA, mTargetNodeB, mTargetPoint, false)) {
        // An empty network: straight at the move target.
        SetSteeringLeg(mMoveTarget, mMoveTarget, mSteerFrom);
        return true;
    }
    mTargetNode = mTargetNodeA;
    const auto onTargetEdge = [this](const VehiclePathNode* n) { return n == mTargetNodeA || n == mTargetNodeB; };
    mSameEdge = onTargetEdge(mNearNodeA) && onTargetEdge(mNearNodeB);
    const KQVector3 nearA = mNearNodeA->GetPosition();
    const float toNearA = mFlatArrival ? FlatDistance(mLocation, nearA) : (mLocation - nearA).Length();
    if (IsGroundVehicleAI()) {
        // Remembers that node A was reached until another node takes its place as mNearNodeA.
        // Without this, a ground vehicle leaving the node's radius would be sent back to it.
        if (toNearA <= mNodeRadius) mReachedNode = mNearNodeA;
        if (mReachedNode != mNearNodeA) mReachedNode = nullptr;
    }
    if (mSameEdge) {
        // Mode 1 ends off the network: it heads for the network point nearest the target, then,
        // once within mNodeRadius of that point, for the target itself. Other modes end at the
        // network point.
        if (mPathMode == 1) {
            if ((mNearPoint - mTargetPoint).Length() <= mNodeRadius) SetSteeringLeg(mMoveTarget, mMoveTarget, mSteerFrom);
            else SetSteeringLeg(mTargetPoint, mMoveTarget, mSteerFrom);
        } else {
            SetSteeringLeg(mTargetPoint, mTargetPoint, mSteerFrom);
        }
        return true;
    }
    VehiclePathNode* n = path->GetNextNode(mNearNodeA, mTargetNode);
    if (!n) {
        // No route between the two ends (the networks do not join): straight this frame.
        SetSteeringLeg(mMoveTarget, mMoveTarget, mSteerFrom);
        return true;
    }
    // The route goes through B, so the vehicle is already on the right edge and need not visit A.
    // With no node after B, the target point ends the following leg.
    if (n == mNearNodeB) {
        mNextNode = path->GetNextNode(n, mTargetNode);
        SetSteeringLeg(mNearNodeB->GetPosition(), mNextNode ? mNextNode->GetPosition() : mTargetPoint, mSteerFrom);
    } else if (n == mNearNodeA) {
        if ((mLocation - nearA).Length() < mNodeRadius || mReachedNode == mNearNodeA)
            SetSteeringLeg(mTargetPoint, mTargetPoint, mSteerFrom);
        else
            SetSteeringLeg(nearA, mTargetPoint, mSteerFrom);
    } else {
        // The route leaves this edge through A, so the vehicle goes there first and, once A is
        // reached, on to the next node.
        const VehiclePathNode* after = path->GetNextNode(n, mTargetNode);
        const KQVector3 afterAt = after ? after->GetPosition() : mTargetPoint;
        if (toNearA < mNodeRadius || mReachedNode == mNearNodeA) SetSteeringLeg(n->GetPosition(), afterAt, mSteerFrom);
        else SetSteeringLeg(nearA, n->GetPosition(), mSteerFrom);
    }
    return true;
}

bool VehicleAI::GetFacePosition(KQVector3& out) const {
    // An angle of exactly 0 means that the named object is faced instead. On every false return
    // the output is left as it was.
    if (mFaceAngle == 0.0f) {
        if (mFaceObjectName.IsEmpty()) return false;
        const VokSimulationMgr* sim = VokSimulationMgr::Get();
        const VokSimController* object = sim ? sim->FindControllerByName(mFaceObjectName.CStr()) : nullptr;
        if (!object) return false;
        out = object->GetWorldPosition();
        return true;
    }
    KQVector3 leg(0.0f, 0.0f, 0.0f);
    if (mMoveTarget != mMoveFrom) leg = mMoveTarget - mMoveFrom;
    else if (mNextTarget != mMoveTarget) leg = mNextTarget - mMoveTarget;
    else return false;
    leg = Unit(Flat(leg)) * kFaceDistance;
    // The angle is in degrees and counts from the leg's direction. With a leg along +x and the
    // vehicle at (20, 0), 180 gives the point (10, 0), 10 m behind it.
    const KQQuat turn(KQVector3(0.0f, 0.0f, 1.0f), mFaceAngle / kRadToDeg);
    out = mLocation + turn.Rotate(leg);
    return true;
}

VokSimController* VehicleAI::GetHuntTarget() {
    // Three sources in turn: the remembered target, a member of the hunted unit, then the first
    // threat. A later one is tried only while there is no target or the target is out of action.
    // What is found goes into mTargetID, so later calls keep to it. If nothing replaces a target
    // that is out of action, that target is still returned, so callers must check.
    VokSimController* target = mTargetID != -1 ? sim_lookup::GetVokSimController(static_cast<std::uint32_t>(mTargetID)) : nullptr;
    if ((!target || target->IsOutOfAction()) && mHuntUnitID != -1) {
        const VokSimController* member =
            sim_lookup::GetNearestOrganizationMember(mLocation, static_cast<std::uint32_t>(mHuntUnitID), true);
        if (member) {
            target = const_cast<VokSimController*>(member);
            mTargetID = static_cast<std::int32_t>(target->GetGameObjectID());
        }
    }
    if ((!target || target->IsOutOfAction()) && mAwareness.GetNumThreats() > 0) {
        const VehicleThreat* threat = mAwareness.GetThreat(0);
        if (threat && threat->mVokSimController) {
            target = threat->mVokSimController;
            mTargetID = static_cast<std::int32_t>(target->GetGameObjectID());
        }
    }
    return target;
}

void VehicleAI::SendStatusRecord(std::uint8_t category) {
    constexpr std::uint32_t kStatusKindVehicle = 3;
    SetOwnerID(static_cast<std::int32_t>(GetControllerID()));
    const VokSimController* vehicle = sim_lookup::GetSimVehicle(GetControllerID());
    DruvoRecord record = DruvoStatusRecord(static_cast<std::int32_t>(GetControllerID()));
    record.PutU32(12, kStatusKindVehicle);
    const KQString& name = GetName();
    // At most 31 characters of the name are copied, so it ends by byte 46 of the record.
    record.Put(16, name.CStr(), name.Length() < 31 ? name.Length() : 31);
    if (vehicle) {
        record.PutFloat(60, vehicle->GetWorldPosition().x);
        record.PutFloat(64, vehicle->GetWorldPosition().y);
    }
    record.PutU32(72, GetSerialNumber());
    record.PutU8(76, category);
    DruvoAccess::Get().SendNotification(record);
}

// ---- halting and requests

void VehicleAI::Halt() {
    // The lock refuses new halts but does not lift one already in force.
    if (mHaltLocked) return;
    mHalted = true;
    DeployCoverPoints();
}

void VehicleAI::SetTurretFiring(std::uint32_t turret, bool on) {
    if (turret < kNumTurrets) mCommandState.SetTrigger(turret, on);
}

void VehicleAI::SetTurretAimTarget(const KQVector3& aim, std::uint32_t turret) {
    if (turret >= kNumTurrets) return;
    mCommandState.SetTurretAiming(turret, true);
    // One aim point serves all turrets, so the last call wins. ReadVehicleState overwrites it, so
    // a call must come between that and WriteVehicleState to reach the vehicle.
    mCommandState.mAimLocation = aim;
}

void VehicleAI::SetTurretFlag(std::uint32_t turret) {
    if (turret < kNumTurrets) mCommandState.SetEngaging(turret, true);
}

void VehicleAI::ClearTurretFlag(std::uint32_t turret) {
    if (turret < kNumTurrets) mCommandState.SetEngaging(turret, false);
}

void VehicleAI::SetAlertLevel(std::int32_t level) {
    if (VokSimController* vehicle = sim_lookup::GetSimVehicle(GetControllerID())) vehicle->SetAlertLevel(level);
}

// ---- stream form

bool VehicleAI::Read(VokStreamReader& in) {
    if (!VehicleAIBase::Read(in)) return false;
    const std::uint32_t constants = in.Get<std::uint32_t>();
    if (!in.Ok() || !mAwareness.Read(in) || !mCombat.Read(in) || !mInventory.Read(in) || !ReadRoute(in)) return false;
    const KQVector3 location = in.Vector();
    const KQVector3 direction = in.Vector();
    const float desired = in.Get<float>();
    const bool haltLocked = in.Get<bool>();
    const KQVector3 reserved = in.Vector();
    if (!in.Ok()) return false;
    // These fields are set only after the whole body has been read. The awareness, combat,
    // inventory and route parts were read in place before this, so after a failure they may
    // already have changed.
    mConstantsValue = constants;
    mLocation = location;
    mDirection = direction;
    mDesiredSpeed = desired;
    mHaltLocked = haltLocked;
    mReservedVector = reserved;
    return true;
}

void VehicleAI::Write(std::ostream& out) const {
    VehicleAIBase::Write(out);
    // Read takes the parts in this same order, so the two must be changed together.
    VokPut<std::uint32_t>(out, mConstantsValue);
    mAwareness.Write(out);
    mCombat.Write(out);
    mInventory.Write(out);
    WriteRoute(out);
    VokPutVector(out, mLocation);
    VokPutVector(out, mDirection);
    VokPut<float>(out, mDesiredSpeed);
    VokPut<std::uint8_t>(out, mHaltLocked ? 1 : 0);
    VokPutVector(out, ReservedVectorToWrite());
}

// ---- debug display

void VehicleAI::DrawDebugDisplay() {
    if (!mSimVehicle) return;
    const auto line = [this](const char* format, auto... values) { DebugLine(format, values...); };
    line("%s", "General Vehicle Display");
    line("Pos     : %.2f %.2f %.2f", mLocation.x, mLocation.y, mLocation.z);
    line("MoveFrom: %.2f %.2f %.2f", mMoveFrom.x, mMoveFrom.y, mMoveFrom.z);
    line("    To  : %.2f %.2f %.2f", mMoveTarget.x, mMoveTarget.y, mMoveTarget.z);
    line("    Next: %.2f %.2f %.2f", mNextTarget.x, mNextTarget.y, mNextTarget.z);
    line("Speed        : %.2f ", GetSpeed());
    line("Desired Speed: %.2f", mDesiredSpeed);
    line("   (Adjusted): %.2f", mAdjustedSpeed);
    SimDebugShapes& shapes = SimDebugShapes::Get();
    constexpr std::uint32_t kTarget = 0xFF00FF00u, kNext = 0xFF00FFFFu, kSteer = 0xFFFFFF00u, kNode = 0xFF0000FFu;
    shapes.AddSphere(mMoveTarget, 1.0f, kTarget);
    shapes.AddSphere(mNextTarget, 0.5f, kNext);
    // Without a path mode FollowPath does not run, so the node marks further down would have
    // nothing current to show.
    if (mPathMode == 0) {
        shapes.AddSphere(mSteerPoint, 0.3f, kSteer);
        shapes.AddSphere(mMoveFrom, 0.4f, kSteer);
        shapes.AddLine(mMoveTarget, mNextTarget, kNext);
        shapes.AddLine(mMoveFrom, mMoveTarget, kTarget);
        return;
    }
    const KQVector3 up(0.0f, 0.0f, kNodeRaise);
    if ((gGroundVehicleShowDrive == 1 || gGroundVehicleShowDrive > 2) && mNearNodeA && mNearNodeB) {
        shapes.AddSphere(mNearNodeA->GetPosition() + up, 0.5f, kNode);
        shapes.AddSphere(mNearNodeB->GetPosition() + up, 0.4f, kNode);
        shapes.AddSphere(mNearPoint + up, 0.3f, kSteer);
    }
    if (gGroundVehicleShowDrive > 1) {
        shapes.AddSphere(mSteerTo + up, 0.4f, kSteer);
        shapes.AddSphere(mSteerNext + up, 0.3f, kSteer);
        shapes.AddLine(mSteerTo + up, mSteerNext + up, kSteer);
    }
    if (gGroundVehicleShowTarget >= 1 && mTargetNodeA && mTargetNodeB) {
        // The target's marks are lowered by the height the vehicle's own are raised, so the two
        // sets stay apart when both lie on the same edge.
        shapes.AddSphere(mTargetNodeA->GetPosition() - up, 0.5f, kTarget);
        shapes.AddSphere(mTargetNodeB->GetPosition() - up, 0.4f, kTarget);
        shapes.AddSphere(mTargetPoint - up, 0.3f, kTarget);
        shapes.AddLine(mMoveTarget, mTargetPoint - up, kTarget);
    }
}
