#include "behaviors/FiringBehaviors.h"

#include <cmath>

#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "human/soldier/SimHuman.h"
#include "sim/objects/IInventoryItem.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/controller/VokSimController.h"
#include "unitai/HumanAI.h"

namespace {

constexpr std::uint32_t kNoID = 0xFFFFFFFFu;
constexpr std::uint32_t kChestBone = 10;
// How far off the threat the soldier may face and still pull the trigger.
constexpr float kFacingTolerance = 0.3926991f;
// Two frames at the least between trigger pulls, so that every pull is a new one.
constexpr float kMinPullInterval = 0.034f;

FiringBehaviorMaker gMaker;

float Now() { return KQClockMgr::Get() ? KQClockMgr::GameTime() : 0.0f; }

HumanAI* HumanOf(AI* ai) { return ai && ai->IsHumanAI() ? dynamic_cast<HumanAI*>(ai) : nullptr; }

std::uint32_t IDOf(const VokSimController* c) { return c ? c->GetGameObjectID() : kNoID; }

// The threat as it stands now: looked up again by id after a read; null once gone.
VokSimController* Resolve(VokSimController*& threat, std::uint32_t id) {
    if (!threat && id != kNoID) threat = sim_lookup::GetSimHuman(id);
    return threat;
}

bool IsOnThreatList(HumanAI& human, const VokSimController* threat) {
    HumanAIAwareness& awareness = human.GetAwareness();
    for (std::uint32_t i = 0; i < awareness.GetThreatCount(); ++i) {
        const HumanAIThreat* entry = awareness.GetThreat(i);
        if (entry && entry->mThreat == threat) return true;
    }
    return false;
}

// A soldier's chest bone, else the object's place.
KQVector3 AimPoint(const VokSimController& threat) {
    if (!threat.IsSimHuman()) return threat.GetWorldPosition();
    std::uint32_t word = 0;
    SimHuman::SetBoneIndex(kChestBone, word);
    SimHuman::PackBoneOffset(KQVector3(0.0f, 0.0f, 0.0f), word);
    return threat.GetBonePosition(word);
}

// Seconds between trigger pulls of the selected firearm's fire mode.
float PullInterval(const HumanAI& human) {
    const SimHuman* body = human.GetSimHuman();
    const auto* item = body ? dynamic_cast<const IInventoryItem*>(body->GetSelectedItem()) : nullptr;
    const IFirearm* firearm = item ? item->GetFirearmConst() : nullptr;
    const SelectiveOption* option = firearm ? firearm->GetSelectiveOption() : nullptr;
    const float interval = option && option->mRateOfFire > 0 ? 60.0f / static_cast<float>(option->mRateOfFire) : 0.1f;
    return interval < kMinPullInterval ? kMinPullInterval : interval;
}

// The body looks (and so aims) that way: its look turns ahead of its facing.
bool Faces(const HumanAI& human, const KQVector3& point) {
    const SimHuman* body = human.GetSimHuman();
    const KQVector3 facing = body ? body->GetLookDirection() : human.GetFacingDirection();
    KQVector3 to = point - human.GetLocation();
    to.z = 0.0f;
    KQVector3 flat(facing.x, facing.y, 0.0f);
    if (to.LengthSquared() < 1e-6f || flat.LengthSquared() < 1e-6f) return true;
    float c = to.Normalized().Dot(flat.Normalized());
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    return std::acos(c) < kFacingTolerance;
}

// Looks at the point and pulls the trigger when it is due, the weapon is ready and the
// soldier faces it.
void AimAndPull(HumanAI& human, const KQVector3& point, float& lastPull) {
    human.LookAtPoint(point, true);
    const float now = Now();
    if (!human.GetHumanAIInventory().IsWeaponReady() || !Faces(human, point)) return;
    if (now - lastPull < PullInterval(human)) return;
    lastPull = now;
    human.RequestUseItem();
}

}  // namespace

// --- Aimed fire

void EngageThreatBehavior::SetThreat(VokSimController* threat) {
    mThreat = threat;
    mThreatID = IDOf(threat);
}

void EngageThreatBehavior::Reset() {
    mThreat = nullptr;
    mThreatID = kNoID;
    mLastPullTime = -1000.0f;
    Behavior::Reset();
}

void EngageThreatBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    VokSimController* threat = Resolve(mThreat, mThreatID);
    // A soldier running to catch up with his player does not stop to fire.
    if (!threat || threat->IsOutOfAction() || !IsOnThreatList(*human, threat) || human->IsInCatchUpMode()) {
        completed = true;
        return;
    }
    HumanAICombat& combat = human->GetHumanAICombat();
    combat.SetAimedThreat(threat);
    human->SetEngagedThreat(threat->GetGameObjectID());
    if (combat.IsHoldingFire()) {
        human->LookAtPoint(AimPoint(*threat), true);
        human->Say(": Trying to shoot too soon after medical attention!");
        return;
    }
    AimAndPull(*human, AimPoint(*threat), mLastPullTime);
}

void EngageThreatBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint32_t>(out, IDOf(mThreat) != kNoID ? IDOf(mThreat) : mThreatID);
    VokPut<float>(out, mLastPullTime);
}

bool EngageThreatBehavior::ReadFields(VokStreamReader& in) {
    const auto id = in.Get<std::uint32_t>();
    const float last = in.Get<float>();
    if (!in.Ok()) return false;
    mThreat = nullptr;
    mThreatID = id;
    mLastPullTime = last;
    return true;
}

// --- Suppressive fire

void SuppressBehavior::SetTargetLocation(const KQVector3& point) {
    mPoint = point;
    mPointGiven = true;
}

void SuppressBehavior::SetDirection(const KQVector3& direction) {
    mDirection = direction;
    mPointGiven = false;
}

void SuppressBehavior::SetThreat(VokSimController* threat) {
    mThreat = threat;
    mThreatID = IDOf(threat);
}

void SuppressBehavior::Reset() {
    mThreat = nullptr;
    mThreatID = kNoID;
    mPoint = KQVector3(0.0f, 0.0f, 0.0f);
    mDirection = KQVector3(1.0f, 0.0f, 0.0f);
    mPointGiven = false;
    mEndTime = 0.0f;
    mLastPullTime = -1000.0f;
    Behavior::Reset();
}

void SuppressBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    HumanAICombat& combat = human->GetHumanAICombat();
    VokSimController* threat = Resolve(mThreat, mThreatID);
    const bool hadThreat = mThreatID != kNoID;
    if (Now() >= mEndTime || combat.IsHoldingFire() || human->IsInCatchUpMode() ||
        (hadThreat && (!threat || threat->IsOutOfAction()))) {
        completed = true;
        return;
    }
    KQVector3 point;
    if (threat) {
        combat.SetSuppressThreat(threat);
        human->SetEngagedThreat(threat->GetGameObjectID());
        point = AimPoint(*threat);
    } else {
        point = mPointGiven ? mPoint : human->GetLocation() + mDirection * 50.0f;
        combat.SetTargetLocation(point);
    }
    AimAndPull(*human, point, mLastPullTime);
}

void SuppressBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint32_t>(out, IDOf(mThreat) != kNoID ? IDOf(mThreat) : mThreatID);
    VokPutVector(out, mPoint);
    VokPutVector(out, mDirection);
    VokPut<std::uint8_t>(out, mPointGiven);
    VokPut<float>(out, mEndTime);
    VokPut<float>(out, mLastPullTime);
}

bool SuppressBehavior::ReadFields(VokStreamReader& in) {
    const auto id = in.Get<std::uint32_t>();
    const KQVector3 point = in.Vector();
    const KQVector3 direction = in.Vector();
    const bool given = in.Get<bool>();
    const float end = in.Get<float>();
    const float last = in.Get<float>();
    if (!in.Ok()) return false;
    mThreat = nullptr;
    mThreatID = id;
    mPoint = point;
    mDirection = direction;
    mPointGiven = given;
    mEndTime = end;
    mLastPullTime = last;
    return true;
}

// --- Attack on a vehicle

void AttackVehicleBehavior::Reset() {
    mVehicleID = kNoID;
    mStartPosition = KQVector3(0.0f, 0.0f, 0.0f);
    mStance = 0;
    mCanLeaveGun = false;
    Behavior::Reset();
}

void AttackVehicleBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    (void)ai;
    addElement = nullptr;
    completed = true;
}

void AttackVehicleBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint32_t>(out, mVehicleID);
    VokPutVector(out, mStartPosition);
    VokPut<std::int32_t>(out, mStance);
    VokPut<std::uint8_t>(out, mCanLeaveGun);
}

bool AttackVehicleBehavior::ReadFields(VokStreamReader& in) {
    const auto id = in.Get<std::uint32_t>();
    const KQVector3 position = in.Vector();
    const auto stance = in.Get<std::int32_t>();
    const bool leave = in.Get<bool>();
    if (!in.Ok()) return false;
    mVehicleID = id;
    mStartPosition = position;
    mStance = stance;
    mCanLeaveGun = leave;
    return true;
}

// --- The maker

void FiringBehaviorMaker::Install() { IFiringBehaviors::Set(&gMaker); }

Behavior* FiringBehaviorMaker::MakeEngageThreat(VokSimController* threat) {
    EngageThreatBehavior* engage = EngageThreatBehavior::Allocate();
    if (engage) engage->SetThreat(threat);
    return engage;
}

Behavior* FiringBehaviorMaker::MakeSuppress(VokSimController* threat, float endTime) {
    SuppressBehavior* suppress = SuppressBehavior::Allocate();
    if (!suppress) return nullptr;
    suppress->SetThreat(threat);
    suppress->SetEndTime(endTime);
    return suppress;
}

Behavior* FiringBehaviorMaker::MakeAttackVehicle(std::uint32_t vehicleID, const KQVector3& startPosition,
                                                 std::int32_t stance, bool canLeaveGun) {
    AttackVehicleBehavior* attack = AttackVehicleBehavior::Allocate();
    if (!attack) return nullptr;
    attack->SetVehicleID(vehicleID);
    attack->SetIdealStartPosition(startPosition);
    attack->SetPreferredStance(stance);
    attack->SetCanLeaveGun(canLeaveGun);
    return attack;
}
