/*
 * Drives an AI-controlled ground vehicle frame by frame. Update puts the inputs to rest, then
 * Drive chooses a steering angle and a speed, which UpdateSteeringInput and UpdateSpeedControl
 * turn into steering, gas, brake and hand brake. After the base class's update it records a trail
 * of past positions and sends the controls when they have changed enough. Separately,
 * WarnHumansInPath alerts people ahead of a moving vehicle and keeps eight cover points placed
 * around a standing one. The console-tuned settings in gGroundVehicle are shared by all these
 * vehicles.
 */
#include "unitai/GroundVehicleAI.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "ai/AIParams.h"
#include "ai/KQScript.h"
#include "ai/VokAIMgr.h"
#include "core/console/KQConsole.h"
#include "core/math/KQGeometry3.h"
#include "core/math/KQQuat.h"
#include "frame/clock/KQClockMgr.h"
#include "objects/vehicles/SimGroundVehicle.h"
#include "objects/vehicles/SimTurret.h"
#include "scene/node/KQNode.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/druvo/DruvoAccess.h"
#include "unitai/HumanAI.h"
#include "unitai/VehicleMath.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

// Read anew by each drive, so a console change takes effect on every ground vehicle AI at its next
// update.
GroundVehicleSettings gGroundVehicle;

namespace {

KQConsoleVariable gDisplayVariable("gvDisplay", &gGroundVehicle.mDisplay, "int", 0);
KQConsoleVariable gSpeedVariable("gvSpeed", &gGroundVehicle.mSpeed, "float", 0);
KQConsoleVariable gManualVariable("gvManual", &gGroundVehicle.mManual, "bool", 0);
KQConsoleVariable gGasVariable("gvGas", &gGroundVehicle.mGas, "float", 0);
KQConsoleVariable gReverseVariable("gvReverse", &gGroundVehicle.mReverse, "float", 0);
KQConsoleVariable gBrakeVariable("gvBrake", &gGroundVehicle.mBrake, "bool", 0);
KQConsoleVariable gSteeringVariable("gvSteering", &gGroundVehicle.mSteering, "float", 0);
KQConsoleVariable gSteerRateVariable("gvSteerRate", &gGroundVehicle.mSteerRate, "float", 0);
KQConsoleVariable gMaxSpeedDiffVariable("gvMaxSpeedDiff", &gGroundVehicle.mMaxSpeedDiff, "float", 0);
KQConsoleVariable gStopTimeVariable("gvStopTime", &gGroundVehicle.mStopTime, "float", 0);
KQConsoleVariable gTrackPlayerVariable("gvTrackPlayer", &gGroundVehicle.mTrackPlayer, "bool", 0);
KQConsoleVariable gAccelUpVariable("gvAccelUp", &gGroundVehicle.mAccelUp, "float", 0);
KQConsoleVariable gAccelDownVariable("gvAccelDown", &gGroundVehicle.mAccelDown, "float", 0);
KQConsoleVariable gSmartTurnVariable("gvSmartTurn", &gGroundVehicle.mSmartTurn, "float", 0);
// A stopping distance the console keeps; the driving reads none.
float gStopDist = 10.0f;
KQConsoleVariable gStopDistVariable("gvStopDist", &gStopDist, "float", 0);

// "gvHunt [0|1]": the last updated ground vehicle AI hunts (toggled without a number).
void HuntCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    GroundVehicleAI* ai = GroundVehicleAI::GetLastUpdated();
    if (!ai) return;
    // Any argument whose number reads as 0, including plain text, switches the hunt off.
    ai->SetHuntMode(argc > 1 ? std::atoi(argv[1]) != 0 : !ai->IsHuntingPlayer());
}
// "gvPreTurnTime <seconds>": its look-ahead per unit of speed.
void PreTurnTimeCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    GroundVehicleAI* ai = GroundVehicleAI::GetLastUpdated();
    if (ai && argc > 1) ai->SetTurnAnticipationTime(static_cast<float>(std::atof(argv[1])));
}
KQConsoleFunction gHuntCommand("gvHunt", &HuntCommand, 0, false);
KQConsoleFunction gPreTurnTimeCommand("gvPreTurnTime", &PreTurnTimeCommand, 0, false);

// In a path mode, the ground distance to the target point or move target at which the wanted speed
// drops to 0.
constexpr float kPathStopDistance = 8.0f;
// Without a local player at the controls the armed turrets 0 and 1 turn at 80 degrees a second.
constexpr float kTurretAxisRate = 1.3962634f;
constexpr std::uint32_t kRatedTurrets = 2;
// The smart turn slows towards this speed and leaves slower driving alone.
constexpr float kSmartTurnSpeed = 5.0f;
// Rolling faster than this against the chosen direction, the vehicle is steered for the way it
// still moves.
constexpr float kSignFlipSpeed = 1.5f;
// A multiple of the bounding box's reach along x, so larger vehicles leave their trail points
// farther apart.
constexpr float kTrailSpacing = 1.1f;
constexpr float kHumanEngageRange = 50.0f;
constexpr float kTargetEngageRange = 100.0f;
// How far above a cover point the search for the ground begins.
constexpr float kCoverRaise = 5.0f;

float FrameTime() {
    const KQClockMgr* clock = KQClockMgr::Get();
    // Without a clock the time is 0, so the rates multiplied by it add nothing.
    return clock ? clock->GetFrameTime() : 0.0f;
}
// A setting that divides: at or below 0 its default.
float Divisor(float value, float fallback) { return value > 0.0f ? value : fallback; }
// "gvStopTime": at or below 0 (or no number) the smallest positive time, so that the slow-down
// starts as late as it can.
float StopTime() {
    return gGroundVehicle.mStopTime > 0.0f ? gGroundVehicle.mStopTime : std::numeric_limits<float>::min();
}
// A rate or a distance of the console: below 0 (or no number) it is 0.
float NotBelowZero(float value) { return value > 0.0f ? value : 0.0f; }

}  // namespace

using namespace vehicle_math;

GroundVehicleAI::GroundVehicleAI(std::uint32_t gameObjectID) : VehicleAI(gameObjectID) {
    mFlatArrival = true;
    for (KQVector3& point : mTrail) point = KQVector3(0.0f, 0.0f, 0.0f);
    for (KQVector3& offset : mCoverOffsets) offset = KQVector3(0.0f, 0.0f, 0.0f);
}

GroundVehicleAI::~GroundVehicleAI() {
    for (CoverPoint*& point : mCoverPoints) {
        // The points are made by DeployCoverPoints and owned here; if it never ran they are null,
        // which delete accepts.
        delete point;
        point = nullptr;
    }
    // Otherwise the console commands would reach a destroyed AI through GetLastUpdated.
    if (sLastUpdated == this) sLastUpdated = nullptr;
}

// Null when there is no vehicle or it is of another kind, so callers have to test the result or
// rely on a test made earlier.
SimGroundVehicle* GroundVehicleAI::Vehicle() const { return dynamic_cast<SimGroundVehicle*>(mSimVehicle); }

float GroundVehicleAI::GetSpeed() const {
    const SimGroundVehicle* vehicle = Vehicle();
    // The sign matters: negative means rolling backwards, and both Drive and UpdateSpeedControl
    // compare it with the wanted direction.
    return vehicle ? vehicle->GetSignedSpeed() : VehicleAI::GetSpeed();
}

const KQVector3& GroundVehicleAI::GetRoutePoint(std::uint32_t index) const {
    // Point 0 is the newest trail position; indices beyond the recorded trail fall back to the
    // base class.
    return index < mTrailCount ? mTrail[index] : VehicleAIBase::GetRoutePoint(index);
}

float GroundVehicleAI::GetHumanEngageRange() const { return kHumanEngageRange; }
float GroundVehicleAI::GetTargetEngageRange() const { return kTargetEngageRange; }

bool GroundVehicleAI::CanEngageTargetAt(const VokSimController* target, float distance) const {
    // A vehicle may be engaged at any distance; anything else, a null target included, up to and
    // including 100.
    return (target && target->IsSimVehicle()) || GetTargetEngageRange() >= distance;
}

void GroundVehicleAI::Update() {
    // The vehicle of this frame (the base looks it up again).
    mSimVehicle = dynamic_cast<SimVehicle*>(sim_lookup::GetSimVehicle(GetControllerID()));
    // A vehicle a local player drives keeps his inputs: the AI's reset and drive are for the
    // vehicles it drives.
    if (SimGroundVehicle* vehicle = Vehicle(); vehicle && !vehicle->IsDrivenByLocalPlayer()) {
        // Drive may return early without touching the inputs; the vehicle then stands with its
        // hand brake on rather than keeping last frame's gas.
        vehicle->SetBrake(0.0f);
        vehicle->SetGas(0.0f);
        vehicle->SetSteering(0.0f);
        vehicle->SetHandBrake(true);
        Drive();
    }
    VehicleAI::Update();
    // The base update looked the vehicle up again, so it is tested anew; SendControlsIfChanged
    // uses it without a test of its own.
    if (!Vehicle()) return;
    RecordTrail();
    SendControlsIfChanged();
    sLastUpdated = this;
    if (gGroundVehicle.mDisplay >= 1) DrawDebugDisplay();
}

void GroundVehicleAI::SendControlsIfChanged() {
    const SimGroundVehicle* vehicle = Vehicle();
    const float gas = vehicle->GetGas();
    // The brake input doubles as reverse drive: UpdateSpeedControl puts its negative throttle
    // there.
    const float reverse = vehicle->GetBrake();
    const float steering = vehicle->GetSteering();
    const float speed = vehicle->GetSignedSpeed();
    // Measured against the last values kept, not the last frame's, so slow drift adds up: gas
    // going 0.00, 0.06, 0.12 passes the limit at 0.12.
    if (std::fabs(gas - mSentGas) <= 0.1f && std::fabs(reverse - mSentReverse) <= 0.1f &&
        std::fabs(steering - mSentSteering) <= 0.1f && std::fabs(speed - mSentValue) <= 0.5f)
        return;
    mSentGas = gas;
    mSentReverse = reverse;
    mSentSteering = steering;
    mSentValue = speed;
    if (!DruvoAccess::IsListening()) return;
    DruvoRecord record(kControlsRecordType, static_cast<std::int32_t>(GetControllerID()));
    // Four floats of four bytes each, one after the other; a reader of this record depends on
    // these offsets.
    record.PutFloat(12, gas);
    record.PutFloat(16, reverse);
    record.PutFloat(20, steering);
    record.PutFloat(24, speed);
    DruvoAccess::Get().SendNotification(record);
}

void GroundVehicleAI::Reset() { SendStatusRecord(kStatusCategoryGround); }

void GroundVehicleAI::Drive() {
    // With no goal the resting inputs set by Update stay in force.
    if (!mHasMoveTarget && !mHuntPlayer) return;
    SimGroundVehicle* vehicle = Vehicle();
    if (!vehicle) return;
    const VokSimController* driver = vehicle->GetDriver();
    // The rates are set when there is no driver or the driver is not a local player; a player's
    // turrets keep theirs.
    if (!driver || !driver->IsLocalPlayerControlled()) {
        for (std::uint32_t i = 0; i < kRatedTurrets; ++i) {
            auto* turret = const_cast<SimTurret*>(vehicle->GetTurret(i));
            if (!turret || !vehicle->IsFirearmAt(static_cast<std::int32_t>(i))) continue;
            turret->SetComponentSpeed(0, kTurretAxisRate);
            turret->SetComponentSpeed(1, kTurretAxisRate);
        }
    }
    UpdateMotionCache();
    if (mPathMode != 0) {
        mMayReverse = mAllowAutoNavReverse;
        mUseLookAhead = false;
        // Either point being near is enough. Height is left out, so a target on a slope or ledge
        // above still counts as reached.
        const bool near = Flat(mTargetPoint - mLocation).Length() <= kPathStopDistance ||
                          Flat(mMoveTarget - mLocation).Length() <= kPathStopDistance;
        mMoveSpeed = near ? 0.0f : mDefaultAutoNavSpeed;
    } else {
        mMayReverse = true;
        mUseLookAhead = true;
    }
    // Halted, it stops where the halt found it: its script, which holds the route, is not run,
    // but the move target and speed its route point gave stay, and the drive would take the
    // vehicle on to that point and circle there. The point and speed are kept for the resume.
    if (IsHalted()) mMoveSpeed = mDesiredSpeed = 0.0f;
    // Come to the last point of its route with the rest of its plan (a wait) to run, it slows
    // to a stop on the point and stands there: the point's speed it keeps would take it on
    // past the point and back, to and fro about it, until a route point gives it somewhere
    // to go again.
    if (!mHuntPlayer && !gGroundVehicle.mTrackPlayer && HasArrived() && !HasNextTarget() &&
        !IsTopBehavior(kVehicleLocationBehaviorType))
        mMoveSpeed = 0.0f;
    if (gGroundVehicle.mTrackPlayer) {
        // Without a local player the earlier target stays in place.
        if (const VokSimController* player = sim_lookup::GetLocalPlayerSimHuman(0)) {
            SetMoveTarget(player->GetWorldPosition());
            SetNextTarget(player->GetWorldPosition());
        }
    } else if (mHuntPlayer) {
        FollowTarget();
    }
    UpdateSteering();
    const KQVector3 toSteer = Flat(mSteerPoint - mLocation);
    float angle = 0.0f;
    // Standing on the steering point there is no direction to normalise, and the angle stays 0,
    // straight ahead.
    if (toSteer.LengthSquared() > 1e-12f) {
        const KQVector3 to = toSteer.Normalized();
        // Rounding can push the dot product just past 1, for which acos gives no number; hence the
        // clamp.
        angle = std::acos(Clamp(to.Dot(mDirection), -1.0f, 1.0f)) * kRadToDeg;
        // acos gives 0 to 180 without a side, so the cross product supplies the sign. Facing (0,
        // 1), a point towards (1, 0) gives +90 and one towards (-1, 0) gives -90.
        if (to.x * mDirection.y - to.y * mDirection.x < 0.0f) angle = -angle;
    }
    // Two limits keep it from flickering between gears: beyond the reverse angle it backs up,
    // below the forward angle it drives ahead, and in between it keeps what it was doing.
    if (!mMayReverse) {
        mReversing = false;
    } else if (std::fabs(angle) > mReverseMovementAngle) {
        mReversing = true;
        // The angle is now taken from the tail: 150 becomes 30 and -150 becomes -30, so a point
        // straight behind needs no steering.
        angle = angle > 0.0f ? 180.0f - angle : -180.0f - angle;
    } else if (std::fabs(angle) < mForwardMovementAngle) {
        mReversing = false;
    }
    const float speed = GetSpeed();
    // Until it has slowed and changed direction, the same wheel angle swings the heading the
    // opposite way, so the sign is turned for that time.
    if ((mReversing && speed > kSignFlipSpeed) || (!mReversing && speed < -kSignFlipSpeed)) angle = -angle;
    SetSteering(angle);
    mSteeringAngle = angle;
    // A console speed of 0 or more overrides the route's speed; a negative one leaves the choice
    // to the code below.
    if (gGroundVehicle.mSpeed >= 0.0f) {
        mDesiredSpeed = gGroundVehicle.mSpeed;
    } else if (mMoveSpeed > mDesiredSpeed) {
        mDesiredSpeed = mMoveSpeed;
    } else {
        const float stopTime = StopTime();
        // Seconds to the target at the present speed; the 100 stands in for a standing vehicle and
        // avoids dividing by 0. Rolling backwards gives a negative time, which the clamp below
        // turns into the full step.
        const float t = speed != 0.0f ? mFlatDistanceToTarget / speed : 100.0f;
        // A higher speed is taken at once, a lower one only near the target. With a stop time of 2
        // and 0.5 seconds left the share is 0.75, so a desired 10 with a move speed of 2 becomes 4
        // in this frame, and closer still in the next.
        if (t < stopTime) mDesiredSpeed += (mMoveSpeed - mDesiredSpeed) * Clamp(1.0f - t / stopTime, 0.0f, 1.0f);
    }
    // A copy, so the slowing for turns below does not feed back into the desired speed from frame
    // to frame.
    mAdjustedSpeed = mDesiredSpeed;
    if (gGroundVehicle.mSmartTurn > 0.0f && mAdjustedSpeed > kSmartTurnSpeed) {
        const float straight = 1.0f - Clamp(std::fabs(angle) / kMaxSteering, 0.0f, 1.0f);
        const float u = straight * straight;
        // Speed above 5 is scaled by the square of straightness, then blended in by the setting.
        // At half of full steering u is 0.25, so 15 aims for 0.25 * 10 + 5 = 7.5; a setting of 1
        // gives 7.5 and 0.5 gives 11.25.
        mAdjustedSpeed += (u * (mAdjustedSpeed - kSmartTurnSpeed) + kSmartTurnSpeed - mAdjustedSpeed) *
                          gGroundVehicle.mSmartTurn;
    }
    // The sign is applied after the smart turn, whose test expects a forward speed.
    if (mReversing && mAdjustedSpeed > 0.0f) mAdjustedSpeed = -mAdjustedSpeed;
    // Placed before UpdateSteeringInput, so the manual angle passes through the same limit and
    // steering rate as the AI's.
    if (gGroundVehicle.mManual) SetSteering(gGroundVehicle.mSteering);
    UpdateSteeringInput();
    UpdateSpeedControl();
    // Placed after UpdateSpeedControl, whose gas, brake and hand brake it replaces.
    if (gGroundVehicle.mManual) {
        vehicle->SetGas(Clamp(gGroundVehicle.mGas, 0.0f, 1.0f));
        vehicle->SetBrake(Clamp(gGroundVehicle.mReverse, 0.0f, 1.0f));
        vehicle->SetHandBrake(gGroundVehicle.mBrake);
    }
}

void GroundVehicleAI::SetSteering(float degrees) { mWantedSteering = Clamp(degrees, -kMaxSteering, kMaxSteering); }

void GroundVehicleAI::UpdateSteeringInput() {
    const float step = NotBelowZero(gGroundVehicle.mSteerRate) * FrameTime();
    const float gap = mWantedSteering - mAppliedSteering;
    // Moves by at most one step and lands exactly when the gap is smaller, so it does not swing
    // about the wanted angle. At a rate of 60 and a frame of 0.05 seconds, a gap of 10 shrinks by
    // 3.
    mAppliedSteering += std::fabs(gap) <= step ? gap : (gap > 0.0f ? step : -step);
    // The sine maps the angle to -1..1 and answers strongly near the centre: half of full steering
    // already gives about 0.71.
    const float value = std::sin(mAppliedSteering / kMaxSteering * (kPi / 2.0f));
    if (SimGroundVehicle* vehicle = Vehicle()) vehicle->SetSteering(Clamp(value, -1.0f, 1.0f));
}

void GroundVehicleAI::UpdateSpeedControl() {
    const float speed = GetSpeed();
    // Negative means too slow, positive too fast, in signed speeds; when reversing, "too fast"
    // means not yet fast enough backwards.
    const float diff = speed - mAdjustedSpeed;
    // Size of the error from 0 to 1, full at the set difference: with 7, an error of 3.5 gives
    // 0.5. It scales both the jump and the steady change below.
    const float k = Clamp(std::fabs(diff) / Divisor(gGroundVehicle.mMaxSpeedDiff, 7.0f), 0.0f, 1.0f);
    const float dt = FrameTime();
    if (diff <= 0.0f) {
        // Closes part of the gap at once, more for a larger error: throttle 0 with k 0.5 goes to
        // 0.25. The timed rate then adds to it; the other branch mirrors this downwards.
        if (k > mThrottle) mThrottle += (k - mThrottle) * k;
        mThrottle += NotBelowZero(gGroundVehicle.mAccelUp) * dt * k;
    } else {
        if (mThrottle > -k) mThrottle += (-k - mThrottle) * k;
        mThrottle -= NotBelowZero(gGroundVehicle.mAccelDown) * dt * k;
    }
    // Negative throttle goes to the reverse input, so a leftover from backing up would push it
    // farther back when it should go forward or stop.
    if (mAdjustedSpeed >= 0.0f && mThrottle < 0.0f && speed < 0.0f) mThrottle = 0.0f;
    mThrottle = Clamp(mThrottle, -1.0f, 1.0f);
    SimGroundVehicle* vehicle = Vehicle();
    if (!vehicle) return;
    // One signed throttle feeds two inputs, so gas and reverse are not applied together.
    vehicle->SetGas(mThrottle > 0.0f ? mThrottle : 0.0f);
    vehicle->SetBrake(mThrottle < 0.0f ? -mThrottle : 0.0f);
    const bool hidden = vehicle->GetNode() && vehicle->GetNode()->GetStateFlag();
    // Besides the node's flag, the hand brake holds a vehicle that should stand and nearly does,
    // and helps when it is far too fast in either direction: rolling at 12 with 3 wanted differs
    // by 9, more than 8.
    vehicle->SetHandBrake(hidden || (std::fabs(mAdjustedSpeed) <= 0.1f && std::fabs(speed) < 0.5f) ||
                          (speed > 3.0f && diff > 8.0f) || (speed < -3.0f && diff < -8.0f));
}

void GroundVehicleAI::RecordTrail() {
    const SimVehicle* vehicle = mSimVehicle;
    if (!vehicle) return;
    const float spacing = kTrailSpacing * std::fabs(vehicle->GetBoundingBox().GetMin().x);
    // A new point is added only after moving far enough from the newest, so a standing vehicle
    // does not fill the trail with one place. With a box minimum of -2 in x the spacing is 2.2.
    if (mTrailCount > 0 && Flat(mTrail[0] - mLocation).Length() <= spacing) return;
    // Copied from the old end forward, so each point is moved before it is overwritten; once the
    // trail is full the oldest drops out.
    for (std::uint32_t i = kTrailLength - 1; i > 0; --i) mTrail[i] = mTrail[i - 1];
    mTrail[0] = mLocation;
    if (mTrailCount < kTrailLength) ++mTrailCount;
}

void GroundVehicleAI::FollowTarget() {
    const VokSimController* target = GetHuntTarget();
    // When the target is gone or out of action the last position remains the goal.
    if (!target || target->IsOutOfAction()) return;
    SetMoveTarget(target->GetWorldPosition());
    SetNextTarget(target->GetWorldPosition());
    // Drive has already tested the path mode in this frame, so the change shows from its next run.
    mPathMode = 2;
}

void GroundVehicleAI::WarnHumansInPath() {
    SimVehicle* vehicle = dynamic_cast<SimVehicle*>(sim_lookup::GetSimVehicle(GetControllerID()));
    const KQSimRoom* room = vehicle ? vehicle->GetRoom() : nullptr;
    if (!room) return;
    // Stored because RefreshCoverPoints reads the member, and this method does not rely on Update
    // having run before.
    mSimVehicle = vehicle;
    // Ahead of the speed test below, so that a standing vehicle, the one that offers cover, still
    // has its points placed.
    RefreshCoverPoints();
    const KQVector3 velocity = static_cast<const SimVehicleState*>(vehicle->GetGameObjectState())->mVelocity;
    if (velocity.LengthSquared() < 0.0001f) return;
    // The warned distance grows with speed: a look-ahead of 2 seconds at speed 10 reaches 20.
    const float reach = AIParam(AIParams::aipVehicleLookAheadTime) * velocity.Length();
    const float radius = AIParam(AIParams::aipVehicleWarningRadius);
    const KQVector3 from = vehicle->GetNode() ? Flat(vehicle->GetNode()->GetWorldTransform().GetPosition())
                                              : Flat(vehicle->GetWorldPosition());
    // Taken from the motion, not the heading, so a reversing vehicle warns the people behind it.
    const KQVector3 direction = velocity.Normalized();
    VokAIMgr* mgr = VokAIMgr::Get();
    for (std::uint32_t i = 0; mgr && i < room->GetNumControllers(); ++i) {
        IVokSimController* any = room->GetController(i);
        VokSimController* c = any ? any->GetVokSimController() : nullptr;
        if (!c || !c->IsActive() || !c->IsSimHuman() || c->IsOutOfAction()) continue;
        const KQVector3 p = Flat(c->GetPosition());
        // Leaves out people behind the motion or beyond the reach before the costlier ray test;
        // squared lengths avoid a root.
        if ((p - from).Dot(direction) <= 0.0f || (p - from).LengthSquared() >= reach * reach) continue;
        float t1 = 0.0f, t2 = 0.0f;
        // The warning radius is put around the person, so the ray hits when the line of travel
        // passes within that distance of them.
        if (!KQGeometry3::IntersectRaySphere(from, direction, p, radius, t1, t2)) continue;
        HumanAI* human = HumanAI::Of(mgr->GetHumanAIByID(c->GetGameObjectID()));
        if (human) human->SetWarningVehicleID(GetControllerID());
    }
}

void GroundVehicleAI::RefreshCoverPoints() {
    if (mSimVehicle && !mSimVehicle->IsDead() && IsTopBehavior(kVehicleLocationBehaviorType) && !mHalted) {
        // While it drives a route leg the points are merely marked as outdated; moving them each
        // frame would be work for cover nobody can hold.
        mCoverPointsDirty = true;
        return;
    }
    // Once it is dead, halted or done with the leg, the points are placed one time and the mark is
    // cleared. A placement that could not finish keeps the mark and is tried again.
    if (mCoverPointsDirty) DeployCoverPoints();
}

void GroundVehicleAI::DeployCoverPoints() {
    if (!mSimVehicle) return;
    // The offsets depend on the bounding box alone and all eight points are made together, so the
    // first pointer tells whether this has been done.
    if (!mCoverPoints[0]) {
        const KQBoundbox& box = mSimVehicle->GetBoundingBox();
        const KQVector3 lo = box.GetMin(), hi = box.GetMax();
        const KQVector3 px(1.0f, 0.0f, 0.0f), py(0.0f, 1.0f, 0.0f);
        const KQQuat minus45(KQVector3(0.0f, 0.0f, 1.0f), -kPi / 4.0f), plus45(KQVector3(0.0f, 0.0f, 1.0f), kPi / 4.0f);
        // Per point: offset, the direction given, whether it is A (else B), the other one
        // turned from it.
        struct Layout {
            float x, y;
            KQVector3 given;
            bool givenIsA;
        };
        // Two points per side, 1 outside the box and 0.5 in from its corners: with a lowest x of
        // -2 and lowest y of -4 the first lies at (-3, -3.5).
        const Layout layout[kNumCoverPoints] = {
            {lo.x - 1.0f, lo.y + 0.5f, px, true},        {lo.x - 1.0f, hi.y - 0.5f, px, false},
            {hi.x + 1.0f, hi.y - 0.5f, px * -1.0f, true}, {hi.x + 1.0f, lo.y + 0.5f, px * -1.0f, false},
            {lo.x + 0.5f, lo.y - 1.0f, py, false},       {lo.x + 0.5f, hi.y + 1.0f, py * -1.0f, true},
            {hi.x - 0.5f, hi.y + 1.0f, py * -1.0f, false}, {hi.x - 0.5f, lo.y - 1.0f, py, true},
        };
        for (std::uint32_t i = 0; i < kNumCoverPoints; ++i) {
            const Layout& l = layout[i];
            // Three vectors per point, in vehicle space: the position, then directions A and B.
            mCoverOffsets[i * 3] = KQVector3(l.x, l.y, lo.z);
            // A given: B is A turned by -45°; B given: A is B turned by +45°.
            mCoverOffsets[i * 3 + 1] = l.givenIsA ? l.given : plus45.Rotate(l.given);
            mCoverOffsets[i * 3 + 2] = l.givenIsA ? minus45.Rotate(l.given) : l.given;
            mCoverPoints[i] = new CoverPoint();
        }
    }
    const KQNode* node = mSimVehicle->GetNode();
    const SimScene* scene = SimScene::Get();
    // The outdated mark stays set on this return, so the next refresh comes back here.
    if (!node || !scene) return;
    const KQTransform& world = node->GetWorldTransform();
    for (std::uint32_t i = 0; i < kNumCoverPoints; ++i) {
        KQVector3 at = world.TransformPoint(mCoverOffsets[i * 3]);
        // Begins the search above the point, so that ground rising beside a tilted vehicle is
        // still found below it.
        at.z += kCoverRaise;
        float height = 0.0f;
        if (!scene->FindHeight(at, &height, false)) {
            // No ground below: kept out of every cover search.
            mCoverPoints[i]->SetTaken(true);
            continue;
        }
        at.z = height;
        // Directions are rotated but not moved, unlike the position above; their height is dropped
        // because a cover point holds them in two dimensions.
        const KQVector3 a = Flat(world.Rotate(mCoverOffsets[i * 3 + 1]));
        const KQVector3 b = Flat(world.Rotate(mCoverOffsets[i * 3 + 2]));
        *mCoverPoints[i] = CoverPoint(at, 0.0f, KQVector2(a.x, a.y), KQVector2(b.x, b.y), true);
    }
    mCoverPointsDirty = false;
}

void GroundVehicleAI::DrawDebugDisplay() {
    SimGroundVehicle* vehicle = Vehicle();
    if (!vehicle) return;
    mDebugLine = 35;
    VehicleAI::DrawDebugDisplay();
    // Passes any number of values on to DebugLine; fixed text goes through "%s" so that it is not
    // read as a format.
    const auto line = [this](const char* format, auto... values) { DebugLine(format, values...); };
    line("%s", "Ground Vehicle Debug Display");
    line("Gas     : %.2f", vehicle->GetGas());
    // Shows the brake input, which carries the reverse drive.
    line("Reverse : %.2f", vehicle->GetBrake());
    line("Steer   : %.2f", vehicle->GetSteering());
    line("  Angle : %.2f", mAppliedSteering);
    line("  Wanted: %.2f", mWantedSteering);
    line("Move target speed: %.2f", mMoveSpeed);
    line("%s", vehicle->GetHandBrake() ? "Hand brake is ON" : "Hand brake is OFF");
}
