/*
 * Keeps a vehicle halted and works its turret 0 against a target, which is either an object given
 * by id or a fixed location. Each run refreshes the target location and the aim point, then cycles
 * through acquire, aim and fire, returning to acquire after a shot. mTimer and mFireDelay space
 * the shots. The behaviour completes when the target object is out of action; a bare location
 * gives it no end of its own.
 */
#include "behaviors/VehicleDestroyTargetBehavior.h"

#include "behaviors/CoverStandIns.h"
#include "behaviors/VehicleEngageThreatBehavior.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "frame/messages/VokStreamReader.h"
#include "objects/vehicles/SimVehicle.h"
#include "simulation/SimObjectLookups.h"
#include "unitai/VehicleAI.h"

using cover_behaviors::Now;

void VehicleDestroyTargetBehavior::Reset() {
    // An id of -1 means there is no object, and the aim is at mTargetLocation itself.
    mTargetID = -1;
    mTimer = kNoTime;
    mState = kAcquire;
    mAimPoint = KQVector3(0.0f, 0.0f, 0.0f);
    mTargetLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mScatterRadius = 0.0f;
    mReserved = 0.0f;
    mFireDelay = kUndrawn;
    mReservedAfter = 0.0f;
    Behavior::Reset();
}

// Works out the aim point for the weapon chosen by the command mode. A mode past the vehicle's
// items falls back to weapon 0, which keeps the index in range.
void VehicleDestroyTargetBehavior::ReAim(VehicleAI& ai, const SimVehicle& vehicle) {
    const std::uint8_t mode = ai.GetCommandMode();
    const std::int32_t weapon = mode < SimVehicleState::kNumItems ? mode : 0;
    mAimPoint = vehicle_aim::ShellAim(vehicle, weapon, mTargetLocation);
}

void VehicleDestroyTargetBehavior::ExecuteVehicle(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    VehicleAI* vehicleAI = VehicleAI::Of(ai);
    KQASSERT_TEXT(vehicleAI, "vehicleAI");
    SimVehicle* vehicle = vehicleAI ? vehicleAI->GetSimVehicle() : nullptr;
    if (!vehicle || vehicle->IsOutOfAction()) return;
    // The halt is ordered anew on each run, before the target is looked up.
    vehicleAI->SetMoveSpeed(0.0f);
    vehicleAI->SetDesiredSpeed(0.0f);
    vehicleAI->SetUseFaceAngle(false);
    KQVector3 target = mTargetLocation;
    if (mTargetID != -1) {
        const VokSimController* object = sim_lookup::GetVokSimController(static_cast<std::uint32_t>(mTargetID));
        if (!object) return;
        if (object->IsOutOfAction()) {
            completed = true;
            return;
        }
        target = object->GetPosition();
    }
    // ReAim works from the stored location, so it has to be set first; this is how the aim follows
    // a moving object.
    SetTargetLocation(target);
    vehicleAI->ClearTurretFlag(0);
    ReAim(*vehicleAI, *vehicle);
    const float now = Now();
    switch (mState) {
        case kAcquire:
            mTimer = now;
            mScatterRadius = 0.0f;
            ReAim(*vehicleAI, *vehicle);
            vehicle->SetTurretTolerance(kTolerance, 0);
            vehicleAI->SetTurretAimTarget(mAimPoint, 0);
            vehicle->SetTurretTarget(mAimPoint, 0);
            mState = kAim;
            break;
        case kAim:
            vehicle->SetTurretTarget(mAimPoint, 0);
            vehicleAI->SetTurretAimTarget(mAimPoint, 0);
            // A negative delay means none has been drawn yet. The first shot waits an extra 0 to 2
            // seconds; after a shot the next delay is drawn from 2 to 5.
            if (mFireDelay < 0.0f) mFireDelay = vehicleAI->Random().FloatRange(0.0f, 2.0f);
            // A target outside the turret's limits goes back to acquire, which restarts the timer,
            // so the wait begins again.
            if (!vehicle->IsTurretTargetInLimits(0)) {
                mState = kAcquire;
            } else if (vehicle->IsTurretOnTarget(0) && now - mTimer >= kAimTime + mFireDelay) {
                mState = kFire;
                mTimer = now;
            } else {
                ReAim(*vehicleAI, *vehicle);
            }
            break;
        case kFire:
            vehicle->SetTurretTarget(mAimPoint, 0);
            // The shot is held back until the turret is within the tolerance set in acquire; the
            // state waits here for that without a time limit.
            if (vehicle->IsTurretWithinTolerance(0)) {
                vehicleAI->SetTurretFiring(0, true);
                mState = kAcquire;
                mFireDelay = vehicleAI->Random().FloatRange(2.0f, 5.0f);
            } else {
                vehicleAI->SetTurretFiring(0, false);
            }
            break;
        default: KQASSERT_TEXT(false, "false"); break;
    }
}

void VehicleDestroyTargetBehavior::WriteFields(std::ostream& out) const {
    // The id -1 is written as 4294967295 and turns back into -1 when read.
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mTargetID));
    VokPut<float>(out, mTimer);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mState));
    VokPutVector(out, mAimPoint);
    VokPutVector(out, mTargetLocation);
    VokPut<float>(out, mScatterRadius);
    VokPut<float>(out, 0.0f);
    VokPut<float>(out, 0.0f);
}

bool VehicleDestroyTargetBehavior::ReadFields(VokStreamReader& in) {
    const std::int32_t id = static_cast<std::int32_t>(in.Get<std::uint32_t>());
    const float timer = in.Get<float>();
    const std::uint32_t state = in.Get<std::uint32_t>();
    const KQVector3 aim = in.Vector();
    const KQVector3 location = in.Vector();
    const float scatter = in.Get<float>();
    // The two floats at the end carry no value but must be read, or whatever follows in the stream
    // would be out of place.
    in.Get<float>();
    in.Get<float>();
    if (!in.Ok()) return false;
    // A state past fire would assert every frame: the stream is refused.
    if (state > kFire) {
        in.Fail("state", state);
        return false;
    }
    mTargetID = id;
    mTimer = timer;
    mState = static_cast<std::int32_t>(state);
    mAimPoint = aim;
    mTargetLocation = location;
    mScatterRadius = scatter;
    return true;
}
