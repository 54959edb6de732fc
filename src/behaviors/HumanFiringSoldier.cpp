/*
 * Answers the firing behaviours' questions about one soldier from his HumanAI, his simulated body
 * and the global managers, and turns their orders into requests on those same objects. Other
 * objects come in as ids and are looked up afresh in the call that needs them, so one that has
 * vanished shows up as a failed lookup and not as a stale pointer. Firing takes two steps in a
 * fixed order: the combat part gets its target, then RequestUseItem pulls the trigger on it. Where
 * the body, the fire team or a manager is tested and found missing, the answer falls back to a
 * plain value such as false, kNoID or the soldier's own location.
 */
#include "behaviors/HumanFiringSoldier.h"

#include <cmath>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/FiringBehaviors.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/OrderBehaviors.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQLine3.h"
#include "core/math/KQRandom.h"
#include "data/equipment/GunFile.h"
#include "data/equipment/VehicleFile.h"
#include "sim/objects/ISimVehicle.h"
#include "frame/clock/KQClockMgr.h"
#include "human/soldier/SimHuman.h"
#include "human/state/SimHumanState.h"
#include "objects/vehicles/SimVehicle.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimGun.h"
#include "sim/constants/SimConstants.h"
#include "simulation/SimDebugShapes.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/druvo/DruvoAccess.h"
#include "simulation/druvo/DruvoRecords.h"
#include "world/navmesh/NavPointSearch.h"
#include "world/navmesh/NavigationMesh.h"
#include "state/IVokDataMgr.h"
#include "state/VokConstants.h"
#include "unitai/HumanAI.h"
#include "world/awareness/AwarenessEntry.h"
#include "world/scene/SimScene.h"

namespace {

// The debugging tool's record of a predicted grenade landing, and its kind.
constexpr std::uint32_t kDruvoType_TestThrowLanding = 15;
constexpr std::int32_t kTestThrowLandingKind = 2;
// Facing within this of the look counts as facing it.
constexpr float kFacingLookTolerance = 0.2f;
// How far a soldier looks for a gun to fire from.
constexpr float kGunSearchRange = 10.0f;
// A soldier's circle on the ground for the airspace test.
constexpr float kSoldierRadius = 0.5f;

// Without a clock the time is 0, so the cutoff in FindContactInCone becomes minus its seconds.
float Now() { return KQClockMgr::Get() ? KQClockMgr::GameTime() : 0.0f; }

// The unsigned angle in radians, from 0 to pi; it does not tell left from right. A vector of
// almost no length has no direction and gives 0, which the callers read as already aligned.
float AngleBetween(const KQVector3& a, const KQVector3& b) {
    const float la = a.Length(), lb = b.Length();
    if (la < 1e-6f || lb < 1e-6f) return 0.0f;
    float c = a.Dot(b) / (la * lb);
    // Rounding can carry the cosine of two parallel vectors slightly past 1, where acos returns
    // NaN; every tolerance test on that would then fail.
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    return std::acos(c);
}

constexpr std::uint32_t kChestBone = 10;

// A soldier's chest bone, else the object's place.
KQVector3 AimPoint(const VokSimController& object) {
    // Only a human has the chest bone; a vehicle or a gun answers with its world position.
    if (!object.IsSimHuman()) return object.GetWorldPosition();
    std::uint32_t word = 0;
    // The word carries both the bone's number and an offset from it; the zero offset asks for the
    // bone's own place.
    SimHuman::SetBoneIndex(kChestBone, word);
    SimHuman::PackBoneOffset(KQVector3(0.0f, 0.0f, 0.0f), word);
    return object.GetBonePosition(word);
}

}  // namespace

// The body pointer is fetched once, here, and may be null, which is why the methods below test it.
// The AI is held by reference and must outlive this object.
HumanFiringSoldier::HumanFiringSoldier(HumanAI& human) : mHuman(human), mBody(human.GetSimHuman()) {}

std::uint32_t HumanFiringSoldier::GetID() const { return mHuman.GetControllerID(); }
KQVector3 HumanFiringSoldier::GetLocation() const { return mHuman.GetLocation(); }
bool HumanFiringSoldier::IsIncapacitated() const { return mBody && mBody->IsIncapacitated(); }
bool HumanFiringSoldier::IsChangingStance() const { return mHuman.IsChangingStance(); }
bool HumanFiringSoldier::IsPlayingRequestedMotion() const { return mBody && mBody->IsPlayingRequestedMotion(); }
bool HumanFiringSoldier::IsCeaseFireActive() { return mHuman.GetHumanAICombat().IsHoldingFire(); }

// The full angle in space, so a difference in pitch counts here, unlike in IsFacingLookDirection,
// which flattens both directions. Without a body the answer is 0, as if he were perfectly aimed.
float HumanFiringSoldier::GetAimAngle() const {
    if (!mBody) return 0.0f;
    // The way the soldier means to face (his desired look) against where his body aims now.
    return AngleBetween(mHuman.GetDesiredLook(), mBody->GetLookDirection());
}

// On false, out is left untouched, so the result must be checked before it is read. On true every
// field is written, so a struct reused from an earlier call keeps nothing old.
bool HumanFiringSoldier::LookUp(std::uint32_t id, FiringTarget& out) const {
    const VokSimController* object = id != kNoID ? sim_lookup::GetVokSimController(id) : nullptr;
    if (!object) return false;
    out.mPosition = AimPoint(*object);
    out.mDead = object->IsDead();
    out.mDisabled = object->IsDisabled();
    out.mHuman = object->IsSimHuman();
    out.mVehicle = object->IsSimVehicle();
    out.mGroundVehicle = object->IsGroundVehicle();
    out.mVelocity = object->GetVelocity();
    // The limit is on the squared speed: 0.01 stands for a speed of 0.1. An object drifting at
    // 0.05 gives 0.0025 and counts as still.
    out.mMoving = out.mVelocity.LengthSquared() >= 0.01f;
    const auto* simVehicle = out.mVehicle ? dynamic_cast<const SimVehicle*>(object) : nullptr;
    out.mNeutralized = simVehicle && simVehicle->IsNeutralized();
    // The class needs both the vehicle interface and its data file; if either is missing it stays
    // -1, the same as for an object that is no vehicle.
    const ISimVehicle* vehicle = out.mVehicle ? object->GetSimVehicleInterfaceConst() : nullptr;
    const VehicleFile* file = vehicle ? vehicle->GetVehicleData() : nullptr;
    out.mVehicleClass = file ? file->GetType() : -1;
    return true;
}

// Walks his threat list and lets the first entry with that id decide. A threat he has no entry
// for, or one without an awareness record, counts as unseen.
bool HumanFiringSoldier::SeesThreat(std::uint32_t id) const {
    HumanAIAwareness& awareness = mHuman.GetAwareness();
    for (std::uint32_t i = 0; i < awareness.GetThreatCount(); ++i) {
        const HumanAIThreat* entry = awareness.GetThreat(i);
        if (entry && entry->mThreat && entry->mThreat->GetGameObjectID() == id)
            return entry->mAwareness && entry->mAwareness->GetState() == kAwareState_Seen;
    }
    return false;
}

void HumanFiringSoldier::SetEngagedThreat(std::uint32_t id) { mHuman.SetEngagedThreat(id); }
void HumanFiringSoldier::SetFocusPaused(bool on) { mHuman.SetFocusPaused(on); }
void HumanFiringSoldier::LookAt(const KQVector3& point) { mHuman.LookAtPoint(point, true); }
void HumanFiringSoldier::SetAlertLevel(std::int32_t level) { mHuman.SetAlertLevel(level); }
void HumanFiringSoldier::SetSuppressing(bool on) { mHuman.SetSuppressing(on); }
void HumanFiringSoldier::Say(const char* text) { mHuman.Say(text); }

void HumanFiringSoldier::ShowDebugText(const char* text) {
    // Stand-in until the soldiers carry debug text of their own: a line about him.
    const VokAIMgr* mgr = VokAIMgr::Get();
    if (mgr && mgr->IsAIInfoDisplayed()) mHuman.Say(text);
}

float HumanFiringSoldier::Random(float low, float high) { return mHuman.Random().FloatRange(low, high); }

// Stand-ins until cover use comes: cover hides nothing, a peek is always ready, and a soldier
// in cover fires once he stands out of it.
bool HumanFiringSoldier::IsCoverBlocking(const KQVector3& point) const {
    (void)point;
    return false;
}
void HumanFiringSoldier::ForcePeek(float seconds) { (void)seconds; }
bool HumanFiringSoldier::IsPeekReady() const { return true; }
bool HumanFiringSoldier::IsInCover() const { return mHuman.IsUsingCover(); }
bool HumanFiringSoldier::IsStandingOutOfCover() const { return mHuman.IsStandingOutOfCover(); }
void HumanFiringSoldier::SetStandingOutOfCover(bool on) { mHuman.SetStandingOutOfCover(on); }
bool HumanFiringSoldier::CanFireFromCover() const { return mHuman.CanFireFromCover(); }

// Asks the AI for the gun, whereas GetMannedGunID and GetShooterPosition ask the body.
bool HumanFiringSoldier::IsManningGun() const { return mHuman.GetMannedGun() != nullptr; }
bool HumanFiringSoldier::HasPrimaryFirearm() const { return mHuman.HasUsableFirearm(); }
std::int32_t HumanFiringSoldier::GetRequestedItemType() const { return mHuman.GetHumanAIInventory().GetDesiredItemType(); }
void HumanFiringSoldier::RequestItemType(std::int32_t type) { mHuman.GetHumanAIInventory().SetDesiredItemType(type); }
bool HumanFiringSoldier::IsRequestedItemReady() const { return mHuman.GetHumanAIInventory().IsWeaponReady(); }
void HumanFiringSoldier::SetSuppressionFire(bool on) { mHuman.GetHumanAIInventory().SetSuppressionFire(on); }
void HumanFiringSoldier::SetPreferFastestFire(bool on) { mHuman.GetHumanAIInventory().SetPreferFastestFire(on); }

void HumanFiringSoldier::FireAimed(std::uint32_t threatID) {
    mHuman.GetHumanAICombat().SetAimedThreat(sim_lookup::GetVokSimController(threatID));
    mHuman.RequestUseItem();
}

// An id that no longer resolves is treated like kNoID: the fire goes to the point. The caller
// should therefore pass a usable point even when it names a threat.
void HumanFiringSoldier::FireSuppress(std::uint32_t threatID, const KQVector3& point) {
    HumanAICombat& combat = mHuman.GetHumanAICombat();
    VokSimController* threat = threatID != kNoID ? sim_lookup::GetVokSimController(threatID) : nullptr;
    if (threat) {
        combat.SetSuppressThreat(threat);
    } else {
        combat.SetTargetLocation(point);
    }
    mHuman.RequestUseItem();
}

bool HumanFiringSoldier::EngageVehicleFromGun() { return mHuman.GetHumanAICombat().FindVehicleTarget(true) != nullptr; }

// Without a simulation or a body the line counts as clear.
bool HumanFiringSoldier::IsTeammateInLine(const KQVector3& point, float radius) const {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    return sim && mBody && sim->FindTeammateInLineOfFire(mBody, point, radius) != nullptr;
}

void HumanFiringSoldier::ClearLineOfFire() { mHuman.SidestepByName(); }

float HumanFiringSoldier::GroundHeight(const KQVector3& point) const {
    const SimScene* scene = SimScene::Get();
    // Starting from the point's own height gives a usable answer when there is no scene.
    float height = point.z;
    // The height is set back on failure, so the result does not depend on what the search left in
    // it.
    if (scene && !scene->FindHeight(point, &height, false)) height = point.z;
    const SimConstants* constants = SimConstants::Get();
    // The probe height is added in both cases, so the result lies above the ground by that much:
    // ground at 3.0 with a probe height of 0.5 gives 3.5. FindGroundHeight returns the bare ground
    // instead.
    return height + (constants ? constants->GetGroundProbeHeight() : 0.0f);
}

std::uint32_t HumanFiringSoldier::GetGrenadeCount() const { return mHuman.GetGrenadeCount(); }
bool HumanFiringSoldier::ThrewGrenadeRecently() const { return mHuman.ThrewGrenadeRecently(); }
bool HumanFiringSoldier::HasGrenadeLauncherRounds() const { return mHuman.HasGrenadeLauncherRounds(); }

// A soldier without a fire team is refused, since nobody can grant him the frag.
bool HumanFiringSoldier::CanFragLocation(const KQVector3& point) {
    FireTeamAI* team = mHuman.GetFireTeamAI();
    return team && team->CanThrowFrag(point, &mHuman);
}

void HumanFiringSoldier::CountEvent(std::uint32_t decision) {
    DruvoAccess& link = DruvoAccess::Get();
    // The decision indexes a fixed array, so a number beyond its end is dropped and not counted.
    if (decision < kDruvoNumCannotFragStats) ++link.mCannotFragStats[decision];
}

namespace {

// Looks only at the top of the team's stack; a suppression buried under another behaviour is not
// found. The type test must come before the static_cast, which checks nothing itself. Null means
// no team, an empty stack or a different behaviour on top.
TeamSuppressBehavior* TeamSuppressAtHead(HumanAI& human) {
    FireTeamAI* team = human.GetFireTeamAI();
    Behavior* head = team ? team->TopBehavior() : nullptr;
    return head && head->Type() == kTeamSuppressBehaviorType ? static_cast<TeamSuppressBehavior*>(head) : nullptr;
}

}  // namespace

bool HumanFiringSoldier::IsTeamGrenadeUsed() const {
    const TeamSuppressBehavior* suppress = TeamSuppressAtHead(mHuman);
    return suppress && suppress->IsGrenadeUsed();
}

// Does nothing when no team suppression is on top, so IsTeamGrenadeUsed can still say false right
// after this call.
void HumanFiringSoldier::SetTeamGrenadeUsed() {
    if (TeamSuppressBehavior* suppress = TeamSuppressAtHead(mHuman)) suppress->SetGrenadeUsed(true);
}

bool HumanFiringSoldier::IsTeamHoldingFire() const {
    const FireTeamAI* team = mHuman.GetFireTeamAI();
    return team && team->IsHoldFire();
}

std::uint32_t HumanFiringSoldier::FindNearestContact(const KQVector3& point) const {
    const FireTeamAI* team = mHuman.GetFireTeamAI();
    const FireTeamEnemy* enemy = team ? team->FindClosestEnemy(point, false) : nullptr;
    // The team keeps signed ids. A negative one is turned into kNoID explicitly, because a plain
    // cast would make any value but -1 look like a real object's id.
    return enemy && enemy->mID >= 0 ? static_cast<std::uint32_t>(enemy->mID) : kNoID;
}

// The cone starts at the soldier's own location. The span of seconds becomes an absolute cutoff:
// at time 100 with 5 seconds, the team is asked about contacts since 95.
std::uint32_t HumanFiringSoldier::FindContactInCone(const KQVector3& direction, float halfAngle, float seconds) const {
    const FireTeamAI* team = mHuman.GetFireTeamAI();
    const FireTeamEnemy* enemy =
        team ? team->FindEnemyInArc(mHuman.GetLocation(), direction, halfAngle, Now() - seconds) : nullptr;
    return enemy && enemy->mID >= 0 ? static_cast<std::uint32_t>(enemy->mID) : kNoID;
}

// gunID and stand are written only on success. The gun's interface is needed for the manning
// point, so a search result without one counts as no gun.
bool HumanFiringSoldier::FindGunFor(const KQVector3& point, bool mountedOnly, std::uint32_t& gunID, KQVector3& stand) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    VokSimController* gun = mgr ? mgr->FindGunForTarget(&mHuman, point, kGunSearchRange, mountedOnly) : nullptr;
    const ISimGun* simGun = gun ? gun->GetSimGunInterface() : nullptr;
    if (!simGun) return false;
    gunID = gun->GetGameObjectID();
    stand = simGun->GetManningPoint();
    return true;
}

std::uint32_t HumanFiringSoldier::GetMannedGunID() const {
    const VokSimController* gun = mBody ? mBody->GetStationaryGun() : nullptr;
    return gun ? gun->GetGameObjectID() : kNoID;
}

// With a manned gun this is always its muzzle 0; otherwise it is the muzzle of the item he holds.
KQVector3 HumanFiringSoldier::GetShooterPosition() const {
    const VokSimController* gun = mBody ? mBody->GetStationaryGun() : nullptr;
    return gun ? gun->GetMuzzlePosition(0) : GetMuzzlePosition();
}

void HumanFiringSoldier::GetVehicleWeakPoints(std::uint32_t vehicleID, bool& gasTanks, bool& engines) const {
    const VokSimController* object = vehicleID != kNoID ? sim_lookup::GetVokSimController(vehicleID) : nullptr;
    // The cast gives null for a null object as well as for anything that is not a SimVehicle, so
    // both flags come out false in either case.
    const auto* vehicle = dynamic_cast<const SimVehicle*>(object);
    gasTanks = vehicle && vehicle->HasGasTanks();
    engines = vehicle && vehicle->HasEngines();
}

// If the vehicle or the AI manager is gone, aimPoint keeps what the caller put in it, so it should
// hold a sensible point beforehand. The gas tank choice, its index and the next pick time are
// passed through by reference and must be kept between calls.
void HumanFiringSoldier::ChooseVehicleAimPoint(std::uint32_t vehicleID, const KQVector3& attacker, bool useWeakPoints,
                                               bool& keepGasTank, std::int32_t& gasTankIndex, float& nextPickTime,
                                               KQVector3& aimPoint) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    const VokSimController* vehicle = vehicleID != kNoID ? sim_lookup::GetVokSimController(vehicleID) : nullptr;
    if (mgr && vehicle)
        mgr->GetVehicleAimPoint(vehicle, attacker, useWeakPoints, keepGasTank, gasTankIndex, nextPickTime, aimPoint);
}

bool HumanFiringSoldier::IsReadyToMount() {
    const SimHumanState* desired = mHuman.GetDesiredState();
    // FaceLookDirection stands first on purpose: it also asks for the turn, which would be skipped
    // if a failed stance or movement test came before it.
    return FaceLookDirection() && mBody && mBody->GetStance() == 0 && !(desired && desired->IsMoving());
}

void HumanFiringSoldier::PressUse() { mHuman.RequestPerformAction(); }

// Only creates and aims the behaviour; the caller has to push it. Null is passed on when none can
// be allocated, and PushFront accepts that.
Behavior* HumanFiringSoldier::MakeFragLocation(const KQVector3& point) {
    FragLocationBehavior* frag = FragLocationBehavior::Allocate();
    if (frag) frag->SetTargetLocation(point);
    return frag;
}


bool HumanFiringSoldier::IsGrenadeSelected() const {
    const auto* item = mBody ? dynamic_cast<const IInventoryItem*>(mBody->GetSelectedItem()) : nullptr;
    return HumanAIInventory::Matches(item, kGrenadeHumanAIItemType);
}

KQVector3 HumanFiringSoldier::ComputeThrowDirection(const KQVector3& point) const { return mHuman.AimLauncher(point); }

// Sets the look that IsFacingLookDirection and GetAimAngle measure against; the body still has to
// come round to it.
void HumanFiringSoldier::SetLookDirection(const KQVector3& direction) {
    mHuman.SetDesiredLook(direction);
    mHuman.SetTurnSmoothly(true);
}

bool HumanFiringSoldier::IsFacingLookDirection() const {
    // A gunner's body stays square to his gun's mount: he faces wherever he has turned the gun.
    const KQVector3& facing = mBody && IsManningGun() ? mBody->GetLookDirection() : mHuman.GetFacingDirection();
    const KQVector3& look = mHuman.GetDesiredLook();
    // Both directions are flattened onto the ground, so aiming up or down does not count as facing
    // away. The tolerance of 0.2 radians is about 11.5 degrees. A look straight up flattens to
    // nothing, gives an angle of 0 and passes.
    return AngleBetween(KQVector3(facing.x, facing.y, 0.0f), KQVector3(look.x, look.y, 0.0f)) < kFacingLookTolerance;
}

// Meant to be asked again until it says true; each call that finds him not yet facing repeats the
// turn request.
bool HumanFiringSoldier::FaceLookDirection() {
    if (IsFacingLookDirection()) return true;
    // Within the cone a standing body keeps, it would never come round by itself.
    if (mBody) mBody->RequestTurnInPlace();
    return false;
}

bool HumanFiringSoldier::IsDirectionBlocked(const KQVector3& direction, float distance, float radius) const {
    return mHuman.CheckLOSAlong(direction, distance, radius);
}

// First step of the test throw: ask here, launch with ThrowTestGrenade, then poll
// TakeTestThrowLanding until it delivers the point.
bool HumanFiringSoldier::CanTestThrow() const {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    return sim && mBody && sim->CanFakeThrow(mBody, mBody->GetCurrentState().GetSelectedItem());
}

void HumanFiringSoldier::ThrowTestGrenade(const KQVector3& direction) {
    VokSimulationMgr* sim = VokSimulationMgr::Get();
    if (!sim || !mBody) return;
    const VokConstants* constants = VokConstants::Get();
    const float speed = constants ? constants->GetThrowingValue(0) : 25.0f;
    // The direction must have unit length, since it is scaled by the throwing speed. The
    // projectile is filed under the soldier's id, the same key TakeTestThrowLanding asks with.
    sim->CreateFakeProjectile(mBody->GetViewPosition(), direction * speed, GetID());
}

// False means no result yet, or no simulation, so a caller that waits on it needs its own way to
// give up.
bool HumanFiringSoldier::TakeTestThrowLanding(KQVector3& point) {
    VokSimulationMgr* sim = VokSimulationMgr::Get();
    return sim && sim->GetFakeProjectileResult(GetID(), point);
}

void HumanFiringSoldier::ReportTestThrowLanding(const KQVector3& point) {
    DruvoRecord record(kDruvoType_TestThrowLanding, static_cast<std::int32_t>(GetID()));
    // The numbers in the Put calls are byte offsets of four-byte fields: id at 12, kind at 16, x
    // at 20 and y at 24. The landing height is not sent.
    record.PutU32(12, GetID());
    record.PutS32(16, kTestThrowLandingKind);
    record.PutFloat(20, point.x);
    record.PutFloat(24, point.y);
    DruvoAccess::Get().SendNotification(record);
}

// Uses the combat part's launcher target, where FireAtLocation uses the plain target location.
void HumanFiringSoldier::FireAtThrowLocation(const KQVector3& point) {
    mHuman.GetHumanAICombat().SetLauncherTarget(point);
    mHuman.RequestUseItem();
}

void HumanFiringSoldier::MarkGrenadeThrown() { mHuman.MarkGrenadeThrown(); }

// Tells the fire team only; the soldier's own record of the throw is made by MarkGrenadeThrown.
void HumanFiringSoldier::MarkTeamGrenadeThrown() {
    if (FireTeamAI* team = mHuman.GetFireTeamAI()) team->OnFragThrown();
}

void HumanFiringSoldier::SetDesiredStance(std::int32_t stance, float delay) { mHuman.SetDesiredStance(stance, delay); }

// Has no fallback, unlike GroundHeight: on false the height must not be used.
bool HumanFiringSoldier::FindGroundHeight(const KQVector3& point, float& height) const {
    const SimScene* scene = SimScene::Get();
    return scene && scene->FindHeight(point, &height, false);
}

bool HumanFiringSoldier::IsDead() const { return mBody && mBody->IsDead(); }
std::int32_t HumanFiringSoldier::GetDesiredStance() const { return mHuman.GetDesiredStance(); }
// Without a body the stance he asked for stands in for the one he is in.
std::int32_t HumanFiringSoldier::GetStance() const { return mBody ? mBody->GetStance() : mHuman.GetDesiredStance(); }
void HumanFiringSoldier::ReportLine(const char* text) { KQChannelLine(0, text); }

void HumanFiringSoldier::FireAtLocation(const KQVector3& point) {
    mHuman.GetHumanAICombat().SetTargetLocation(point);
    mHuman.RequestUseItem();
}

bool HumanFiringSoldier::HasAT4Rounds() const { return mHuman.HasAT4Rounds(); }

KQVector3 HumanFiringSoldier::GetMuzzlePosition() const {
    return mBody ? mBody->GetMuzzlePosition(mBody->GetCurrentState().GetSelectedItem()) : mHuman.GetLocation();
}

KQVector3 HumanFiringSoldier::GetViewPosition() const { return mBody ? mBody->GetViewPosition() : mHuman.GetLocation(); }
KQVector3 HumanFiringSoldier::GetHeading() const { return mHuman.GetHeading(); }
bool HumanFiringSoldier::IsMoving() const { return mBody && mBody->GetCurrentState().IsMoving(); }
std::int32_t HumanFiringSoldier::GetSuppressionLevel() const { return mHuman.GetSuppressionLevel(); }

bool HumanFiringSoldier::HasLineOfSight(const KQVector3& from, const KQVector3& to, float radius, std::uint32_t mode,
                                        std::uint32_t targetID, bool ignoreGun, KQVector3& hit) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    // Without the manager no line can be tested, and the answer is the cautious one: no line of
    // sight.
    if (!mgr) return false;
    const VokSimController* target = targetID != kNoID ? sim_lookup::GetVokSimController(targetID) : nullptr;
    // A target that is gone is hit by nothing.
    if (targetID != kNoID && !target) return false;
    // The cast can pass over one object only. Normally that is his own body, so that a line
    // starting at him does not end on him; with ignoreGun and a manned gun, the gun takes the
    // body's place.
    const VokSimController* ignore = mBody;
    if (VokSimController* gun = ignoreGun && mBody ? mBody->GetStationaryGun() : nullptr) ignore = gun;
    return mgr->HasLineOfFire(from, to, radius, mode, target, ignore, hit);
}

void HumanFiringSoldier::DrawLineOfFire(const KQVector3& from, const KQVector3& to, float radius) {
    constexpr std::uint32_t kTestColour = 0xFF00FF00u;
    SimDebugShapes::Get().AddCylinderBetween(from, to, radius, kTestColour);
}

// Both ranges come back squared, so a caller can compare them with a squared distance and save the
// root. On false neither is written.
bool HumanFiringSoldier::GetItemRanges(float& minSquared, float& maxSquared) const {
    const auto* item = mBody ? dynamic_cast<const IInventoryItem*>(mBody->GetSelectedItem()) : nullptr;
    if (!item) return false;
    if (item->IsThrownItem() || HumanAIInventory::Matches(item, kGrenadeHumanAIItemType)) {
        // Having launcher rounds switches the whole pair of limits, so the near and far values
        // always belong to the same way of delivering the grenade.
        const bool launcher = mHuman.HasGrenadeLauncherRounds();
        const float low = AIParam(launcher ? AIParams::aipFragDistanceLaunchMin : AIParams::aipFragDistanceThrowMin);
        const float high = AIParam(launcher ? AIParams::aipFragDistanceLaunchMax : AIParams::aipFragDistanceThrowMax);
        minSquared = low * low;
        maxSquared = high * high;
        return true;
    }
    IVokDataMgr* data = IVokDataMgr::Get();
    const GunFile* gun = item->IsFirearm() && data ? data->GetGun(item->GetDataIndex()) : nullptr;
    if (!gun) return false;
    // The near value is where the gun's short range ends, not a distance below which it cannot
    // fire. Ranges of 50 and 300 would come back as 2500 and 90000.
    const float low = gun->GetRangeMaxDistance(GunFile::kShortRange);
    const float high = gun->GetRangeMaxDistance(GunFile::kLongRange);
    minSquared = low * low;
    maxSquared = high * high;
    return true;
}

bool HumanFiringSoldier::IsNavigationPoint(const KQVector3& point) const {
    const SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    // The room is the one he stands in now, so a valid point in a neighbouring room is refused,
    // and the answer can change as he moves.
    return mesh && IsNavPointOfRoom(*mesh, point, mesh->GetRoomIndex(GetLocation()));
}

// The walk is fully set up before it is pushed. If none can be allocated, the move mode and his
// stack stay as they were.
bool HumanFiringSoldier::WalkTo(const KQVector3& point) {
    LocationBehavior* walk = LocationBehavior::Allocate();
    if (!walk) return false;
    walk->SetLocation(point);
    walk->SetShootWhileMoving(false);
    mHuman.SetMoveMode(2);
    mHuman.PushFront(walk);
    return true;
}

void HumanFiringSoldier::StepTowards(const KQVector3& point) { mHuman.MoveTowards(point, true, nullptr); }
bool HumanFiringSoldier::IsTopBehavior(std::int32_t type) const { return mHuman.IsTopBehavior(type); }

// Runs the same search as IsTeammateInLine but also reports where the teammate is; at and moving
// are written only when one is found.
bool HumanFiringSoldier::FindTeammateInLine(const KQVector3& point, float radius, KQVector3& at, bool& moving) const {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    const VokSimController* mate = sim && mBody ? sim->FindTeammateInLineOfFire(mBody, point, radius) : nullptr;
    if (!mate) return false;
    at = mate->GetWorldPosition();
    moving = mate->GetVelocity().LengthSquared() > 0.01f;
    return true;
}

float HumanFiringSoldier::GetNavProbeRadius() const {
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetNavMeshProbeRadius() : 0.3f;
}

void HumanFiringSoldier::SayForTeam(const char* text) {
    const FireTeamAI* team = mHuman.GetFireTeamAI();
    // Text from a soldier without a team goes out under owner -1.
    const std::int32_t owner = team ? static_cast<std::int32_t>(team->GetOwnerID()) : -1;
    // Leaves before the stream is touched, so no text piles up while nobody is listening.
    if (!DruvoAccess::IsListening()) return;
    DruvoAccess& link = DruvoAccess::Get();
    link.GetTextStream() << text;
    link.FlushText(owner);
}

void HumanFiringSoldier::PushFront(Behavior* behavior) {
    // Null is dropped, so the result of MakeFragLocation can be handed over without a test.
    if (behavior) mHuman.PushFront(behavior);
}

void HumanFiringSoldier::BecomeFormationLeader() {
    if (FireTeamAI* team = mHuman.GetFireTeamAI()) team->SetFormationLeader(&mHuman);
}

void HumanFiringSoldier::UnmanGun() { mHuman.UnmanGun(); }

bool HumanFiringSoldier::CanMannedGunAimAt(const KQVector3& point) const {
    // Stand-in until guns answer for their arcs: a manned gun aims anywhere.
    (void)point;
    return IsManningGun();
}

// Compares circles on the ground and ignores height, so a soldier on another floor still counts.
// Nothing here leaves out the asking soldier, who counts too if the list holds him.
bool HumanFiringSoldier::IsFriendlyUnder(const KQVector3& point, float radius) const {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    if (!sim || !mBody) return false;
    for (const VokSimController* other : sim->GetSoldiers()) {
        if (!other || other->GetTeam() != mBody->GetTeam() || other->IsDead()) continue;
        const KQVector3 at = other->GetWorldPosition();
        const float dx = at.x - point.x, dy = at.y - point.y;
        const float reach = radius + kSoldierRadius;
        // Squared distances avoid the root. With a radius of 5 the reach is 5.5: a soldier 5.4
        // away gives 29.16 against 30.25 and is under the circle. One exactly at the reach is not.
        if (dx * dx + dy * dy < reach * reach) return true;
    }
    return false;
}
