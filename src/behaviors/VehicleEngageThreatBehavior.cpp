/*
 * Runs one small state machine for each weapon of a vehicle, and holds the elevation search that
 * lays its shells. Engage takes the weapons in turn: it clears the firing request, settles the aim
 * point, lets a friendly in the line override the state, then runs one state's handler. Acquire
 * chooses a gun burst or a shell lay by the item's kind; Aim leads on to FireAimedShot, and both
 * that and GunBurst end in kAcquire. The handlers share the per-weapon arrays, so a target point
 * has to be set before Engage can aim at it.
 */
#include "behaviors/VehicleEngageThreatBehavior.h"

#include <cmath>

#include "behaviors/CoverStandIns.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "data/equipment/ProjectileFile.h"
#include "objects/items/ThrownItem.h"
#include "objects/projectile/SimProjectile.h"
#include "objects/vehicles/SimVehicle.h"
#include "sim/objects/IInventoryItem.h"
#include "simulation/VokSimulationMgr.h"
#include "unitai/VehicleAI.h"

using cover_behaviors::Line;
using cover_behaviors::Now;

namespace vehicle_aim {

namespace {

// The step's turn and the lowest elevation's direction, for the rotation the search walks by.
const float kStepCos = std::cos(kElevationStep);
const float kStepSin = std::sin(kElevationStep);
const float kLowestCos = std::cos(kLowestElevation);
const float kLowestSin = std::sin(kLowestElevation);

struct Elevation {
    float angle;
    float tangent;
};

// The shell's height at the range, h = v t sin a - g t^2 / 2 with t = d / (v cos a), is
// d tan a - g d^2 (1 + tan^2 a) / (2 v^2): the search walks the elevations by turning the
// barrel's direction a step at a time, one division a step.
Elevation Search(float range, float rise, float speed) {
    // Written as a negated test so that NaN, which fails every comparison, also takes the default
    // speed.
    if (!(speed > 0.0f) || !std::isfinite(speed)) speed = kMuzzleSpeed;
    // At range 100 and speed 100 the drop is 9.8 * 10000 / 20000 = 4.9. For a rise of 0, 2.5
    // degrees gives 4.37 - 4.91, too low, and 3 degrees gives 5.24 - 4.91, so the search stops
    // there.
    const float drop = kGravity * range * range / (2.0f * speed * speed);
    float c = kLowestCos;
    float s = kLowestSin;
    // Whole steps from the lowest, so that the last one lands on 45 degrees however the
    // floats round.
    for (std::int32_t k = 0;; ++k) {
        const float a = kLowestElevation + static_cast<float>(k) * kElevationStep;
        // Step 120 gives -0.2618 + 120 * 0.0087266 = 0.785392, just under the limit, so it is
        // still tried; step 121 ends the loop.
        if (a > kHighestElevation) break;
        const float t = s / c;
        if (range * t - drop * (1.0f + t * t) >= rise) return {a, t};
        // The sine's update still needs the old cosine, so the new one waits in a local.
        const float turned = c * kStepCos - s * kStepSin;
        s = s * kStepCos + c * kStepSin;
        c = turned;
    }
    // A target out of reach gets 45 degrees too, and the result does not tell the caller which
    // case it was.
    return {kHighestElevation, std::tan(kHighestElevation)};
}

}  // namespace

float SearchElevation(float range, float rise, float speed) { return Search(range, rise, speed).angle; }

KQVector3 ShellAim(const SimVehicle& vehicle, std::int32_t slot, const KQVector3& target) {
    // An item that is not a ThrownItem, or has no projectile file, goes on as a ballistic shell at
    // the default speed.
    const auto* thrown = dynamic_cast<const ThrownItem*>(vehicle.GetItem(slot));
    const ProjectileFile* file = thrown ? thrown->GetProjectile() : nullptr;
    const KQVector3 muzzle = vehicle.GetMuzzlePosition(slot);
    if (file && file->GetType() != kProjectileType_Ballistic) return target;
    float speed = file ? file->GetInitialVelocity() : 0.0f;
    if (!(speed > 0.0f) || !std::isfinite(speed)) speed = kMuzzleSpeed;
    return BallisticAim(muzzle, target, std::fmin(speed, SimProjectile::kMaxLaunchSpeed));
}

KQVector3 BallisticAim(const KQVector3& muzzle, const KQVector3& target, float speed) {
    const float dx = target.x - muzzle.x;
    const float dy = target.y - muzzle.y;
    const float range = std::sqrt(dx * dx + dy * dy);
    // Straight above or below: the barrel and the target's vertical line are parallel.
    if (!(range > 1e-3f)) return target;
    // The barrel's line meets the target's vertical line: the nearest points are one.
    return KQVector3(target.x, target.y, muzzle.z + range * Search(range, target.z - muzzle.z, speed).tangent);
}

}  // namespace vehicle_aim

namespace {

// Null when the slot's item does not offer the inventory interface; the callers test for it before
// asking the item's kind.
const IInventoryItem* ItemAt(const SimVehicle& vehicle, std::uint32_t slot) {
    return dynamic_cast<const IInventoryItem*>(vehicle.GetItem(static_cast<std::int32_t>(slot)));
}

// A horizontal unit vector at a random angle in [0, pi] from the x axis.
KQVector3 Jitter(KQRandom& random) {
    const float angle = random.FloatRange(0.0f, 3.14159265f);
    return KQVector3(std::cos(angle), std::sin(angle), 0.0f);
}

}  // namespace

// With kNoTime in the timer, the time since it is hugely negative, so no wait can count as over
// until Acquire stamps the timer.
void VehicleEngageThreatBehavior::Reset() {
    for (std::uint32_t i = 0; i < kMaxWeapons; ++i) {
        mWeaponTimer[i] = kNoTime;
        mWeaponState[i] = kAcquire;
        mScatterRadius[i] = 1.0f;
    }
    Behavior::Reset();
}

// For an index past the last weapon the getters return zero, which here equals kAcquire, and the
// setters do nothing.
std::int32_t VehicleEngageThreatBehavior::GetWeaponState(std::uint32_t weapon) const {
    return weapon < kMaxWeapons ? mWeaponState[weapon] : 0;
}
void VehicleEngageThreatBehavior::SetWeaponState(std::uint32_t weapon, std::int32_t state) {
    if (weapon < kMaxWeapons) mWeaponState[weapon] = state;
}
KQVector3 VehicleEngageThreatBehavior::GetAimPoint(std::uint32_t weapon) const {
    return weapon < kMaxWeapons ? mAimPoint[weapon] : KQVector3(0.0f, 0.0f, 0.0f);
}
void VehicleEngageThreatBehavior::SetAimPoint(std::uint32_t weapon, const KQVector3& point) {
    if (weapon < kMaxWeapons) mAimPoint[weapon] = point;
}
void VehicleEngageThreatBehavior::SetTargetPoint(std::uint32_t weapon, const KQVector3& point) {
    if (weapon < kMaxWeapons) mTargetPoint[weapon] = point;
}
KQVector3 VehicleEngageThreatBehavior::GetTargetPoint(std::uint32_t weapon) const {
    return weapon < kMaxWeapons ? mTargetPoint[weapon] : KQVector3(0.0f, 0.0f, 0.0f);
}
float VehicleEngageThreatBehavior::GetWeaponTimer(std::uint32_t weapon) const {
    return weapon < kMaxWeapons ? mWeaponTimer[weapon] : 0.0f;
}
void VehicleEngageThreatBehavior::SetWeaponTimer(std::uint32_t weapon, float time) {
    if (weapon < kMaxWeapons) mWeaponTimer[weapon] = time;
}

void VehicleEngageThreatBehavior::Engage(VehicleAI* vehicleAI) {
    KQASSERT_TEXT(vehicleAI, "vehicleAI");
    SimVehicle* vehicle = vehicleAI ? vehicleAI->GetSimVehicle() : nullptr;
    if (!vehicle) return;
    const std::int32_t counted = vehicleAI->GetInventory().GetNumWeapons();
    // The count is tested for zero or less while still signed; a negative one turned unsigned
    // would pass as a huge number and be clamped to kMaxWeapons.
    const std::uint32_t n = counted <= 0 ? 0 : counted < static_cast<std::int32_t>(kMaxWeapons) ? counted : kMaxWeapons;
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    for (std::uint32_t i = 0; i < n; ++i) {
        // Requests do not carry over: a weapon fires only in a pass whose handler asks for it
        // again, so a held weapon stays silent.
        vehicleAI->ClearTurretFlag(i);
        vehicleAI->SetTurretFiring(i, false);
        // A shell being laid keeps the point its re-aim gave (the ballistic lay above the
        // target): jittered about the target point it would be fired straight at the target
        // and fall short.
        const IInventoryItem* item = ItemAt(*vehicle, i);
        const bool laid = item && item->IsThrownItem() && (mWeaponState[i] == kAim || mWeaponState[i] == kAimedShot);
        // Jitter covers only the half circle towards +y, so the sign of the radius picks the side:
        // 0.3 scatters towards +y, -0.3 towards -y.
        if (!laid) mAimPoint[i] = mTargetPoint[i] + Jitter(vehicleAI->Random()) * mScatterRadius[i];
        const KQVector3 line = mAimPoint[i] - vehicle->GetViewPosition();
        const float length = std::sqrt(line.LengthSquared());
        // The checked spot lies 10 beyond the aim point on the line from the view position: an aim
        // point 40 away is checked at 50. The length test avoids dividing by zero.
        const KQVector3 spot = length > 1e-6f ? mAimPoint[i] + line * (kFriendlyCheckAhead / length) : mAimPoint[i];
        const VokSimController* blocker = sim ? sim->FindFriendlyInLine(*vehicle, spot, kFriendlyCheckRadius) : nullptr;
        // A friendly in the way overrides any state and its progress is lost: once the line
        // clears, the weapon acquires anew and its timer restarts.
        if (blocker && !vehicle->IsRiding(*blocker)) mWeaponState[i] = kHoldFire;
        else if (mWeaponState[i] == kHoldFire) mWeaponState[i] = kAcquire;
        switch (mWeaponState[i]) {
            case kAcquire: Acquire(*vehicleAI, *vehicle, i); break;
            case kAim: Aim(*vehicleAI, *vehicle, i); break;
            case kAimedShot: FireAimedShot(*vehicleAI, *vehicle, i); break;
            case kGunBurst: GunBurst(*vehicleAI, *vehicle, i); break;
            case kHoldFire:
                Line(static_cast<std::int32_t>(vehicleAI->GetControllerID()), vehicleAI->GetName().CStr(),
                     " sez: Guy in the way -- HOLD YOUR FIRE!!!");
                break;
            default: KQASSERT_TEXT(false, "false"); break;
        }
    }
}

void VehicleEngageThreatBehavior::Acquire(VehicleAI& ai, SimVehicle& vehicle, std::uint32_t i) {
    // Stamped on every pass spent here, even when nothing is acquired, so the aim time and the
    // gun's pause count from the last such pass.
    mWeaponTimer[i] = Now();
    const float distance = (mAimPoint[i] - vehicle.GetViewPosition()).Length();
    const IInventoryItem* item = ItemAt(vehicle, i);
    if (item && item->IsFirearm() && ai.CanEngageHumanAt(distance)) GunSolution(ai, vehicle, i);
    else if (item && item->IsThrownItem()) ShellSolution(ai, vehicle, i);
}

void VehicleEngageThreatBehavior::GunSolution(VehicleAI& ai, SimVehicle& vehicle, std::uint32_t i) {
    const KQVector3 muzzle = vehicle.GetMuzzlePosition(static_cast<std::int32_t>(i));
    const KQVector3 to = mTargetPoint[i] - muzzle;
    const KQVector3 current = vehicle.GetFireDirection(i);
    // The sign puts the aim point past the target, as seen from where the barrel points now. The
    // side vector is not normalised, so the offset grows with distance: 0.3 at a horizontal
    // distance of 20 is 6. It lasts for this pass; the next Engage jitters the point afresh.
    mScatterRadius[i] = 2.0f * kGunScatter;
    if (current.x * to.y - current.y * to.x < 0.0f) mScatterRadius[i] = -mScatterRadius[i];
    const float rise = ai.Random().FloatRange(0.1f, 0.3f);
    const KQVector3 side = KQVector3(0.0f, 0.0f, 1.0f).Cross(to);
    mAimPoint[i] = mTargetPoint[i] + side * mScatterRadius[i];
    // The rise stays in the stored target point, so the jitter of later passes starts from the
    // raised height until a new target point is set.
    mTargetPoint[i].z += rise;
    mAimPoint[i].z = mTargetPoint[i].z;
    vehicle.SetTurretTolerance(kGunTolerance, i);
    ai.SetTurretAimTarget(mAimPoint[i], i);
    mWeaponState[i] = kGunBurst;
}

void VehicleEngageThreatBehavior::ShellSolution(VehicleAI& ai, SimVehicle& vehicle, std::uint32_t i) {
    // ReAim only multiplies the radius, so a shell's scatter stays zero from here on.
    mScatterRadius[i] = 0.0f;
    ReAim(ai.Random(), vehicle, i);
    vehicle.SetTurretTolerance(kShellTolerance, i);
    ai.SetTurretAimTarget(mAimPoint[i], i);
    vehicle.SetTurretTarget(mAimPoint[i], i);
    mWeaponState[i] = kAim;
}

void VehicleEngageThreatBehavior::ReAim(KQRandom& random, SimVehicle& vehicle, std::uint32_t i) {
    // Each call narrows the scatter: a radius of 1.0 drawn twice at 0.5 becomes 0.25.
    mScatterRadius[i] *= random.FloatRange(0.2f, 0.9f);
    const IInventoryItem* item = ItemAt(vehicle, i);
    // A shell falls: it is laid by the ballistic aim; a gun's rounds fly straight at the
    // scattered point.
    if (item && item->IsThrownItem())
        mAimPoint[i] = vehicle_aim::ShellAim(vehicle, static_cast<std::int32_t>(i), mTargetPoint[i]);
    else if (item && item->IsFirearm())
        mAimPoint[i] = mTargetPoint[i] + Jitter(random) * mScatterRadius[i];
    mWeaponState[i] = kAim;
}

void VehicleEngageThreatBehavior::Aim(VehicleAI& ai, SimVehicle& vehicle, std::uint32_t i) {
    // The turret gets its target first, because the limits and tolerance tests below ask about it.
    vehicle.SetTurretTarget(mAimPoint[i], i);
    ai.SetTurretAimTarget(mAimPoint[i], i);
    const float now = Now();
    if (!vehicle.IsTurretTargetInLimits(i)) {
        // Out of the turret's limits the lay starts over: Acquire stamps the timer again, so the
        // whole 7.5 s must pass anew.
        mWeaponState[i] = kAcquire;
    } else if ((!vehicle.IsTurretWeapon(i) || vehicle.IsTurretWithinTolerance(i)) && now - mWeaponTimer[i] >= kAimTime) {
        mWeaponState[i] = kAimedShot;
        // From here the timer measures the firing window of kAimedShotTime instead of the aiming.
        mWeaponTimer[i] = now;
        Line(static_cast<std::int32_t>(ai.GetControllerID()), "vehicleAI taking aimed shot at time ", mWeaponTimer[i]);
    } else {
        // Laid again each pass, so the aim follows a moving target or vehicle; the timer is left
        // alone and the wait runs on.
        ReAim(ai.Random(), vehicle, i);
    }
}

void VehicleEngageThreatBehavior::FireAimedShot(VehicleAI& ai, SimVehicle& vehicle, std::uint32_t i) {
    vehicle.SetTurretTarget(mAimPoint[i], i);
    ai.SetTurretAimTarget(mAimPoint[i], i);
    // The request follows the tolerance pass by pass, so a turret that drifts off within the
    // window stops asking to fire.
    ai.SetTurretFiring(i, vehicle.IsTurretWithinTolerance(i));
    if (Now() - mWeaponTimer[i] < kAimedShotTime) return;
    ReAim(ai.Random(), vehicle, i);
    // Must come after ReAim, which sets kAim itself.
    mWeaponState[i] = kAcquire;
}

void VehicleEngageThreatBehavior::GunBurst(VehicleAI& ai, SimVehicle& vehicle, std::uint32_t i) {
    // Both lengths are drawn again on every pass, so the limits move: 0.6 s after acquiring, a
    // pause of 0.4 fires and one of 0.7 stays silent.
    const float pause = ai.Random().FloatRange(kGunPause, kGunPause + 0.5f);
    const float burst = ai.Random().FloatRange(0.5f, 2.0f);
    vehicle.SetTurretTarget(mAimPoint[i], i);
    ai.SetTurretAimTarget(mAimPoint[i], i);
    ai.SetTurretFiring(i, false);
    const float since = Now() - mWeaponTimer[i];
    if (since < pause) return;
    // Returns before the end test, so a turret off its target neither fires nor finishes the
    // burst, however long it has run.
    if (vehicle.IsTurretWeapon(i) && !vehicle.IsTurretWithinTolerance(i)) return;
    ai.SetTurretFiring(i, true);
    // The pass that ends the burst still fires; Acquire takes over on the next one.
    if (since >= pause + burst) mWeaponState[i] = kAcquire;
}
