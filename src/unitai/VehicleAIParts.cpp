/*
 * Gives a vehicle AI its item count, its current threat and its gunnery, in three parts that each
 * reach the vehicle through their owner. Awareness rebuilds its threat on each update from the
 * enemies the vehicle has seen, keeping just the highest-priority one. Combat then reads that
 * threat, or the mission's target location when there is none, turns it into a target point per
 * turret and runs the engage behaviour on it. Combat therefore acts on whatever the last awareness
 * update left behind. Random reaction delays hold back newly noticed enemies and sounds.
 */
#include "unitai/VehicleAIParts.h"

#include <cmath>

#include "ai/KQScript.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "objects/vehicles/SimVehicle.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimHuman.h"
#include "sim/respawn/EnemyRespawn.h"
#include "simulation/SimObjectLookups.h"
#include "unitai/HumanAIText.h"
#include "unitai/IFiringBehaviors.h"
#include "unitai/VehicleAI.h"
#include "world/awareness/AwarenessEntry.h"
#include "world/awareness/AwarenessMgr.h"

namespace {

// Without a clock, time stands at zero.
float Now() { return KQClockMgr::Get() ? KQClockMgr::GameTime() : 0.0f; }

// Null both for an empty slot and for an item without the inventory interface, since dynamic_cast
// passes null through.
const IInventoryItem* ItemAt(const VokSimController& vehicle, std::uint32_t slot) {
    return dynamic_cast<const IInventoryItem*>(vehicle.GetItem(static_cast<std::int32_t>(slot)));
}

}  // namespace

// ---- inventory

void VehicleAIInventory::CountWeapons() {
    // The flag is cleared only after a count succeeds, so a call made before the vehicle is found
    // leaves the count pending for a later one.
    if (!mNeedsCount) return;
    const SimVehicle* vehicle = mOwner.GetSimVehicle();
    if (!vehicle) return;
    std::int32_t count = 0;
    for (std::uint32_t slot = 0; slot < kCountedSlots; ++slot)
        if (vehicle->GetItem(static_cast<std::int32_t>(slot))) ++count;
    mNumWeapons = count;
    mNeedsCount = false;
}

bool VehicleAIInventory::HasWeaponOfKind(std::int32_t kind) const {
    const SimVehicle* vehicle = mOwner.GetSimVehicle();
    if (!vehicle || (kind != kFirearm && kind != kThrown)) return false;
    for (std::int32_t slot = 0; slot < mNumWeapons && slot < static_cast<std::int32_t>(kCountedSlots); ++slot) {
        const IInventoryItem* item = ItemAt(*vehicle, static_cast<std::uint32_t>(slot));
        if (item && (kind == kFirearm ? item->IsFirearm() : item->IsThrownItem())) return true;
    }
    return false;
}

bool VehicleAIInventory::Read(VokStreamReader& in) {
    const std::int32_t count = in.Get<std::int32_t>();
    if (!in.Ok()) return false;
    // The count later bounds a loop over the slots, so a negative or oversized one fails the
    // stream and leaves mNumWeapons as it was.
    if (count < 0 || count > static_cast<std::int32_t>(kCountedSlots)) {
        in.Fail("weapon count", static_cast<std::uint32_t>(count));
        return false;
    }
    mNumWeapons = count;
    return true;
}

void VehicleAIInventory::Write(std::ostream& out) const { VokPut<std::int32_t>(out, mNumWeapons); }

// ---- awareness

void VehicleAIAwareness::ClearThreats() {
    // Dropping the entries also drops their raw controller and awareness pointers, so none is
    // carried into the next scan. The best priority goes back to zero, which lets the first threat
    // with a nonzero priority in.
    for (VehicleThreat& threat : mThreats) threat = VehicleThreat{};
    mNumThreats = 0;
    mBestPriority = 0;
}

const VehicleThreat* VehicleAIAwareness::GetThreat(std::uint32_t index) const {
    KQASSERT_TEXT(index < mNumThreats, "index < mNumThreats");
    KQASSERT_TEXT(index < kThreatListSize, "index < kThreatListSize");
    // The range is tested again after the asserts, so a bad index gives null wherever an assert
    // doesn't stop the program.
    return index < mNumThreats && index < kThreatListSize ? &mThreats[index] : nullptr;
}

// Holds one threat at most, in slot 0. A newcomer must beat the best priority outright: a soldier
// at 1 gives way to a vehicle at 2, but a second vehicle at 2 doesn't displace the first. Priority
// 0 never gets in.
void VehicleAIAwareness::AddThreat(AwarenessEntry* entry, VokSimController* controller) {
    KQASSERT_TEXT(entry, "controllerAwareness");
    KQASSERT_TEXT(controller, "controller");
    if (!entry || !controller) return;
    const std::uint32_t priority = GetThreatPriority(*entry, *controller);
    if (priority <= mBestPriority) return;
    mThreats[0] = VehicleThreat{controller, entry};
    mBestPriority = priority;
    mNumThreats = 1;
}

// The hunted object scores 8. Others start at 1 for a soldier or 2 for a vehicle, and belonging to
// the hunted unit adds 4, giving 5 or 6. So the hunted object outranks its unit, and the unit
// outranks everyone else.
std::uint32_t VehicleAIAwareness::GetThreatPriority(const AwarenessEntry& entry,
                                                    const VokSimController& controller) const {
    const std::int32_t hunted = mOwner.GetTargetObject();
    if (hunted != -1 && static_cast<std::uint32_t>(hunted) == controller.GetGameObjectID()) return 8;
    std::uint32_t priority = controller.IsSimHuman() ? 1 : 2;
    const std::int32_t huntedUnit = mOwner.GetTargetUnit();
    if (huntedUnit != -1) {
        // A vehicle is of no platoon or team.
        const ISimHuman* human = controller.IsSimHuman() ? controller.GetSimHumanInterfaceConst() : nullptr;
        const std::int32_t platoon = human ? human->GetPlatoonID() : 0xFF;
        const std::int32_t team = human ? human->GetFireTeamID() : 0xFF;
        if (UnitIDMatches(huntedUnit, MakeUnitID(controller.GetTeam(), platoon, team))) priority |= 4;
    }
    // Only targets nobody ordered are filtered here. A set target location or forbidden free
    // engagement rules them out, while scores of 4 and up skip the test.
    if (priority < 4) {
        const float radius = mOwner.GetFreeEngagementRange();
        if (mOwner.HasTargetLocation() || !mOwner.GetAllowFreeEngagement() ||
            (entry.GetLocation() - controller.GetWorldPosition()).LengthSquared() > radius * radius)
            return 0;
    }
    return priority;
}

// Walks the enemies the vehicle has seen and hands each usable one to the visitor with its squared
// distance. A vehicle without turrets visits nothing. Own team members, those out of action and
// invalid targets are passed over.
template <typename Visit>
void VehicleAIAwareness::ForEachEnemy(float leastDelay, float mostDelay, Visit visit) {
    const SimVehicle* vehicle = mOwner.GetSimVehicle();
    const AwarenessMgr* awareness = AwarenessMgr::GetActive();
    if (!vehicle || !awareness || !vehicle->HasTurrets()) return;
    AwarenessEntry* first = awareness->GetFirstSeen(vehicle);
    // Drawn only when there is something to weigh it against: the shared generator's other
    // draws stay as they were for vehicles that see nothing.
    if (!first) return;
    // One delay is drawn per walk and shared by all its entries.
    const float reactionDelay = mOwner.Random().FloatRange(leastDelay, mostDelay);
    const float now = Now();
    for (AwarenessEntry* e = first; e; e = e->GetNext(kALTSeen)) {
        if (e->GetTargetID() == -1) continue;
        VokSimController* other = sim_lookup::GetVokSimController(static_cast<std::uint32_t>(e->GetTargetID()));
        if (!other || other->GetTeam() == vehicle->GetTeam() || other->IsOutOfAction() || other->IsInvalidTarget())
            continue;
        // An acknowledged enemy passes at once; a new one must have been known longer than the
        // delay. With a delay of 0.5, an enemy first seen at 10.0 is skipped at 10.4 and visited
        // at 10.6.
        if (!e->IsAcknowledged() && !(now - e->GetFirstTime() > reactionDelay)) continue;
        visit(*e, *other, (e->GetLocation() - mOwner.GetLocation()).LengthSquared());
    }
}

// Used while not yet alert, with slower reactions than the threat scan. It raises the alert level
// but adds no threat, so the list stays empty for this update.
void VehicleAIAwareness::CheckForAlarm() {
    ForEachEnemy(0.25f, 0.75f, [this](AwarenessEntry& entry, VokSimController&, float distance2) {
        if (distance2 > kAlarmRangeSquared) return;
        humanai_text::Line(mOwner.GetName().CStr(), mOwner.GetControllerID(),
                           " sez 'aieeee!  the infidel!  he is within my range!'");
        mOwner.SetAlertLevel(3);
        entry.SetAcknowledged(true);
    });
}

void VehicleAIAwareness::ScanForThreats() {
    ForEachEnemy(0.1f, 0.25f, [this](AwarenessEntry& entry, VokSimController& other, float distance2) {
        // Both limits are exclusive, and an enemy outside the band isn't acknowledged. One inside
        // it is acknowledged even when AddThreat turns it down.
        if (!(distance2 < kAlarmRangeSquared && distance2 > kNearestThreatSquared)) return;
        AddThreat(&entry, &other);
        entry.SetAcknowledged(true);
    });
}

// Returns the first match in list order, not the loudest: a shot or passing bullet, not yet
// acknowledged, older than the delay and above the intensity threshold.
AwarenessEntry* VehicleAIAwareness::FindHeardSound(float delay) const {
    const SimVehicle* vehicle = mOwner.GetSimVehicle();
    const AwarenessMgr* awareness = AwarenessMgr::GetActive();
    if (!vehicle || !awareness) return nullptr;
    const float now = Now();
    for (AwarenessEntry* e = awareness->GetFirstHeard(vehicle); e; e = e->GetNext(kALTHeard)) {
        const std::uint32_t kind = e->GetKind();
        if (!e->IsAcknowledged() && now - e->GetTimeStamp() > delay && e->GetValue() > kHeardIntensity &&
            (kind == kAwareKind_WeaponFire || kind == kAwareKind_BulletPass))
            return e;
    }
    return nullptr;
}

void VehicleAIAwareness::Update() {
    ClearThreats();
    const SimVehicle* vehicle = mOwner.GetSimVehicle();
    if (!vehicle) return;
    // Read once before the scan, so an alarm raised below doesn't shorten this update's sound
    // delay.
    const bool alert = vehicle->GetAlertLevel() == 3;
    if (alert) ScanForThreats();
    else CheckForAlarm();
    // The heard-sound delay is drawn only when something was heard.
    const AwarenessMgr* awareness = AwarenessMgr::GetActive();
    if (!awareness || !awareness->GetFirstHeard(vehicle)) return;
    const float delay = alert ? mOwner.Random().FloatRange(0.1f, 0.25f) : mOwner.Random().FloatRange(0.25f, 0.75f);
    // At most one sound is acknowledged per update, and it creates no threat.
    if (AwarenessEntry* heard = FindHeardSound(delay)) heard->SetAcknowledged(true);
}

// ---- combat

VehicleAICombat::VehicleAICombat(VehicleAI& owner) : mOwner(owner) {
    // May leave mEngage null when no maker is registered yet; EngageThreats tries again.
    if (IFiringBehaviors* makers = IFiringBehaviors::Get()) mEngage = makers->MakeVehicleEngageThreat();
}

VehicleAICombat::~VehicleAICombat() {
    if (mEngage) mEngage->ReleaseEngage();
}

void VehicleAICombat::Update() {
    const SimVehicle* vehicle = mOwner.GetSimVehicle();
    if (!vehicle) return;
    // Comes before the behaviour check, so the flag is raised even while a behaviour controls the
    // firing.
    if (vehicle->HasTurrets() && mOwner.GetCommandMotionValue() > 0.0f) mOwner.SetTurretFlag(0);
    if (const Behavior* head = mOwner.TopBehavior(); head && head->ControlsFiring()) return;
    if (vehicle->HasTurrets()) EngageThreats();
}

void VehicleAICombat::EngageThreats() {
    SimVehicle* vehicle = mOwner.GetSimVehicle();
    if (!vehicle) return;
    const std::uint32_t turrets = vehicle->GetNumTurrets();
    // The per-turret arrays are indexed only below this bound, whatever number of turrets the
    // vehicle reports.
    const std::uint32_t n = turrets < kMaxWeapons ? turrets : kMaxWeapons;
    SimTurret* first = vehicle->GetTurret(0);
    const VokSimController* driver = vehicle->GetDriver();
    // A local player driving a one-turret vehicle has the turret to himself: its fixed angles are
    // released and the AI doesn't engage.
    if (driver && driver->IsLocalPlayerControlled() && turrets == 1) {
        if (first) {
            first->ClearFixedAngle(0);
            first->ClearFixedAngle(1);
        }
        return;
    }
    const VehicleAIAwareness& awareness = mOwner.GetAwareness();
    const VehicleThreat* threat = awareness.GetNumThreats() > 0 ? awareness.GetThreat(0) : nullptr;
    // With nothing to shoot at, the first turret rests at the face angle, converted to radians (90
    // degrees becomes about 1.571), with its other angle at zero.
    if (!threat && !mOwner.HasTargetLocation()) {
        if (mOwner.UsesFaceAngle() && first) {
            first->SetFixedAngle(0, mOwner.GetFaceAngle() * kDegreesToRadians);
            first->SetFixedAngle(1, 0.0f);
        }
        return;
    }
    if (!mEngage) {
        IFiringBehaviors* makers = IFiringBehaviors::Get();
        mEngage = makers ? makers->MakeVehicleEngageThreat() : nullptr;
        if (!mEngage) return;
    }
    if (threat) {
        KQASSERT_TEXT(threat->mVokSimController, "threat->mVokSimController != NULL");
        if (!threat->mVokSimController) return;
        // A vehicle is aimed at by its body: its eye point is the top of its hull.
        const VokSimController* target = threat->mVokSimController;
        const KQVector3 eye = target->IsSimVehicle() ? target->GetTorsoPosition() : target->GetAimEyePosition();
        for (std::uint32_t i = 0; i < n; ++i) {
            mTargetPoint[i] = eye;
            mEngage->SetTargetPoint(i, eye);
        }
        // A threat without an awareness entry counts as state none. The target points above are
        // already updated by then, but nothing is engaged.
        const std::uint32_t state = threat->mAwareness ? threat->mAwareness->GetState() : kAwareState_None;
        if (state != kAwareState_Remembered && state != kAwareState_Noticed && state != kAwareState_Seen) return;
    } else {
        for (std::uint32_t i = 0; i < n; ++i) {
            mTargetPoint[i] = mOwner.GetTargetLocation();
            mEngage->SetTargetPoint(i, mTargetPoint[i]);
        }
    }
    // The aim offset: along the line of sight, sideways and up. A target on the vehicle's own
    // spot gives no line, and keeps the point as it is.
    const KQVector3 line = mTargetPoint[0] - mOwner.GetLocation();
    const float length = std::sqrt(line.LengthSquared());
    if (length > 1e-6f) {
        const KQVector3 d = line * (1.0f / length);
        const KQVector3 up(0.0f, 0.0f, 1.0f);
        const KQVector3 side = d.Cross(up);
        const KQVector3& offset = mOwner.GetTargetAimingOffset();
        // For a line along +x, side is (0, -1, 0), so an offset of (2, 3, 1) adds (2, -3, 1). The
        // point was set afresh above, so offsets don't build up from call to call. Only turret 0
        // gets the offset.
        mTargetPoint[0] += d * offset.x + (side * offset.y + up * offset.z);
    }
    mEngage->SetTargetPoint(0, mTargetPoint[0]);
    // Aim points, states and timers are kept here between calls: they go into the behaviour before
    // Engage and are copied back afterwards. Skipping either half would lose a turret's progress.
    for (std::uint32_t i = 0; i < n; ++i) {
        mEngage->SetAimPoint(i, mAimPoint[i]);
        mEngage->SetWeaponState(i, mWeaponState[i]);
        mEngage->SetWeaponTimer(i, mWeaponTimer[i]);
    }
    mEngage->Engage(&mOwner);
    for (std::uint32_t i = 0; i < n; ++i) {
        mWeaponState[i] = mEngage->GetWeaponState(i);
        mAimPoint[i] = mEngage->GetAimPoint(i);
        mWeaponTimer[i] = mEngage->GetWeaponTimer(i);
    }
    // Lifts the resting angles set while there was no target.
    if (first) {
        first->ClearFixedAngle(0);
        first->ClearFixedAngle(1);
    }
}
