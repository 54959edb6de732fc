#include "behaviors/MoveBehaviors.h"

#include <cmath>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/FireTeamMembers.h"
#include "ai/IPathFinder.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "unitai/HumanAI.h"
#include "unitai/PathFinder.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

using fireteam::DistanceSquaredXY;

namespace {

constexpr std::uint32_t kMaxDangers = 16;

float Now() { return KQClockMgr::Get() ? KQClockMgr::GameTime() : 0.0f; }

HumanAI* HumanOf(AI* ai) { return ai && ai->IsHumanAI() ? dynamic_cast<HumanAI*>(ai) : nullptr; }

bool IsGone(const IHumanAI* human) {
    const VokSimController* body = human ? human->GetBody() : nullptr;
    return !body || body->IsOutOfAction();
}

PlatoonAI* PlatoonOf(const HumanAI& human) {
    const FireTeamAI* team = human.GetFireTeamAI();
    const VokAIMgr* mgr = VokAIMgr::Get();
    return team && mgr ? mgr->GetPlatoonAI(team->GetCompanyIndex(), team->GetPlatoonIndex()) : nullptr;
}

PathZone ZoneOf(const PathArea& area) {
    PathZone zone;
    zone.mCenter = area.mCenter;
    zone.mRadius = area.mRadius;
    zone.mInside = area.mKind != 0;
    return zone;
}

}  // namespace

// --- LocationBehavior

void LocationBehavior::Reset() {
    mGoal = KQVector3(0.0f, 0.0f, 0.0f);
    mArrivalRadius = kDefaultArrivalRadius;
    mMaxPathLength = 1e8f;
    mMoveMode = -1;
    mSavedMoveMode = -1;
    mDirect = false;
    mShootWhileMoving = true;
    mStepStraight = false;
    mAllowStanceChange = true;
    mStarted = false;
    mPlanned = false;
    Behavior::Reset();
}

void LocationBehavior::Finish(HumanAI& human, bool& completed) {
    completed = true;
    if (mSavedMoveMode >= 0) human.SetMoveMode(mSavedMoveMode);
    mSavedMoveMode = -1;
}

bool LocationBehavior::Plan(HumanAI& human) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    IPathFinder* finder = mgr ? mgr->GetPathFinder() : nullptr;
    if (!finder) return false;
    const VokSimController* body = human.GetBody();
    const float clearance = 2.0f * (body ? body->GetCollisionRadius() : 0.35f);
    PathDanger dangers[kMaxDangers];
    std::uint32_t numDangers = 0;
    const PlatoonAI* platoon = PlatoonOf(human);
    const FireTeamAI* team = human.GetFireTeamAI();
    bool zones = false;
    if (platoon) {
        for (std::uint32_t i = 0; i < platoon->GetNumDeadlyDangerAreas() && numDangers < kMaxDangers; ++i) {
            const DangerArea& area = platoon->GetDeadlyDangerArea(i);
            dangers[numDangers++] = {area.mPosition, area.mLevel};
        }
        PathArea area;
        if (team && !team->GetPlayerAI()) {
            if (platoon->GetOrderArea(area)) {
                finder->SetRedZone(ZoneOf(area));
                zones = true;
            }
            if (platoon->GetFlankArea(area)) {
                finder->SetYellowZone(ZoneOf(area));
                zones = true;
            }
        }
    }
    const bool found = finder->FindPath(human.GetLocation(), mGoal, clearance, this, dangers, numDangers, true);
    if (zones) finder->ClearZones();
    if (!found) return false;
    if (finder->GetPathLength() > mMaxPathLength) {
        Clear();
        return false;
    }
    return true;
}

void LocationBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    if (!mStarted) {
        mStarted = true;
        Behavior::SetLocation(mGoal);
        if (mMoveMode >= 0) {
            mSavedMoveMode = human->GetMoveMode();
            human->SetMoveMode(mMoveMode);
        }
    }
    if (DistanceSquaredXY(human->GetLocation(), mGoal) <= mArrivalRadius * mArrivalRadius) {
        Clear();
        Finish(*human, completed);
        return;
    }
    if (!mDirect && !mPlanned) {
        mPlanned = true;
        if (!Plan(*human)) {
            Finish(*human, completed);
            return;
        }
    }
    // The legs of the route (or of a detour) walk first.
    if (!IsScriptEmpty()) {
        KQScript::Execute(ai);
        return;
    }
    if (const Behavior* next = GetNext(); next && next->Type() == kLocationBehaviorType)
        human->SetNextLegGoal(static_cast<const LocationBehavior*>(next)->GetGoal());
    VokSimController* vehicle =
        mStepStraight ? human->BackUpToPoint(mGoal, nullptr) : human->FollowPathPoint(mGoal, true, nullptr);
    if (vehicle && Now() - human->GetLastVehicleDetourTime() >= kVehicleDetourInterval) {
        human->SetLastVehicleDetourTime(Now());
        AddPathAroundVehicle(this, human->GetLocation(), mGoal, vehicle);
    }
}

void LocationBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mGoal);
    VokPut<float>(out, mArrivalRadius);
    VokPut<float>(out, mMaxPathLength);
    VokPut<std::int32_t>(out, mMoveMode);
    VokPut<std::int32_t>(out, mSavedMoveMode);
    for (const bool flag : {mDirect, mShootWhileMoving, mStepStraight, mAllowStanceChange, mStarted, mPlanned})
        VokPut<std::uint8_t>(out, flag ? 1 : 0);
}

bool LocationBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 goal = in.Vector();
    const float arrival = in.Get<float>();
    const float maxLength = in.Get<float>();
    const std::int32_t mode = in.Get<std::int32_t>();
    const std::int32_t saved = in.Get<std::int32_t>();
    bool flags[6];
    for (bool& flag : flags) flag = in.Get<std::uint8_t>() != 0;
    if (!in.Ok()) return false;
    mGoal = goal;
    mArrivalRadius = arrival;
    mMaxPathLength = maxLength;
    mMoveMode = mode;
    mSavedMoveMode = saved;
    mDirect = flags[0];
    mShootWhileMoving = flags[1];
    mStepStraight = flags[2];
    mAllowStanceChange = flags[3];
    mStarted = flags[4];
    mPlanned = flags[5];
    return true;
}

// --- MoveInFormationBehavior

void MoveInFormationBehavior::SetLeader(IHumanAI* leader) {
    mLeader = leader;
    mLeaderID = leader ? static_cast<std::int32_t>(leader->GetControllerID()) : -1;
}

void MoveInFormationBehavior::Reset() {
    mLeader = nullptr;
    mLeaderID = -1;
    mSpacing = LocationBehavior::kDefaultArrivalRadius;
    mExtraTolerance = -1.0f;
    mNextMoveTime = 0.0f;
    mFollowLeaderRoute = false;
    mMovingToSlot = true;
    Behavior::Reset();
}

void MoveInFormationBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    if (!mLeader && mLeaderID >= 0)
        if (const VokAIMgr* mgr = VokAIMgr::Get()) mLeader = mgr->GetHumanAIByID(static_cast<std::uint32_t>(mLeaderID));
    if (IsGone(mLeader)) {
        Clear();
        completed = true;
        return;
    }
    const FireTeamAI* team = human->GetFireTeamAI();
    const std::uint32_t slot = human->GetFormationSlot();
    const AI& leader = mLeader->GetAI();
    const KQVector3 onRoute =
        slot < leader.GetNumRoutePoints() ? leader.GetRoutePoint(slot) : mLeader->GetBody()->GetWorldPosition();
    KQVector3 place = team && !mFollowLeaderRoute ? team->GetFormationSpot(slot) : onRoute;
    // A formation spot off the walkable ground (beyond a wall, past the map's edge) is taken
    // by the leader's route point of the slot.
    const SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    if (mesh && mesh->GetMeshIndex(place) == kInvalidArrayIndex16) place = onRoute;
    const float reach = mSpacing + (mExtraTolerance > 0.0f ? mExtraTolerance : 0.0f);
    const bool away = DistanceSquaredXY(human->GetLocation(), place) > reach * reach;
    if (away && Now() >= mNextMoveTime) {
        mNextMoveTime = Now() + AIParam(AIParams::aipMoveInFormationUpdateTime);
        Clear();
        if (LocationBehavior* walk = LocationBehavior::Allocate()) {
            walk->SetGoal(place);
            walk->SetArrivalRadius(mSpacing);
            PushFront(walk);
        }
        mMovingToSlot = true;
    }
    if (!IsScriptEmpty()) {
        KQScript::Execute(ai);
        return;
    }
    mMovingToSlot = away;
}

void MoveInFormationBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::int32_t>(out, mLeaderID);
    VokPut<float>(out, mSpacing);
    VokPut<float>(out, mExtraTolerance);
    VokPut<float>(out, mNextMoveTime);
    VokPut<std::uint8_t>(out, mFollowLeaderRoute ? 1 : 0);
    VokPut<std::uint8_t>(out, mMovingToSlot ? 1 : 0);
}

bool MoveInFormationBehavior::ReadFields(VokStreamReader& in) {
    const std::int32_t leader = in.Get<std::int32_t>();
    const float spacing = in.Get<float>();
    const float extra = in.Get<float>();
    const float next = in.Get<float>();
    const bool route = in.Get<std::uint8_t>() != 0;
    const bool moving = in.Get<std::uint8_t>() != 0;
    if (!in.Ok()) return false;
    mLeader = nullptr;
    mLeaderID = leader;
    mSpacing = spacing;
    mExtraTolerance = extra;
    mNextMoveTime = next;
    mFollowLeaderRoute = route;
    mMovingToSlot = moving;
    return true;
}

// --- ProbeBehavior

void ProbeBehavior::Reset() {
    mTarget = KQVector3(0.0f, 0.0f, 0.0f);
    mMaxDistance = 20.0f;
    mStopOnSighting = true;
    mStarted = false;
    mDone = false;
    Behavior::Reset();
}

void ProbeBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    if (!mStarted) {
        mStarted = true;
        // Toward the target, no farther than the probe's distance.
        const KQVector3& from = human->GetLocation();
        KQVector3 goal = mTarget;
        const float distance = std::sqrt(DistanceSquaredXY(from, mTarget));
        if (distance > mMaxDistance && distance > 0.0f) {
            const float t = mMaxDistance / distance;
            goal = KQVector3(from.x + (mTarget.x - from.x) * t, from.y + (mTarget.y - from.y) * t, mTarget.z);
        }
        if (LocationBehavior* walk = LocationBehavior::Allocate()) {
            walk->SetGoal(goal);
            PushFront(walk);
        }
    }
    if (!IsScriptEmpty()) {
        KQScript::Execute(ai);
        if (!IsScriptEmpty()) return;
    }
    mDone = true;
    completed = true;
}

void ProbeBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mTarget);
    VokPut<float>(out, mMaxDistance);
    for (const bool flag : {mStopOnSighting, mStarted, mDone}) VokPut<std::uint8_t>(out, flag ? 1 : 0);
}

bool ProbeBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 target = in.Vector();
    const float distance = in.Get<float>();
    bool flags[3];
    for (bool& flag : flags) flag = in.Get<std::uint8_t>() != 0;
    if (!in.Ok()) return false;
    mTarget = target;
    mMaxDistance = distance;
    mStopOnSighting = flags[0];
    mStarted = flags[1];
    mDone = flags[2];
    return true;
}

// --- CoverAreaBehavior

void CoverAreaBehavior::Reset() {
    mCoverLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mDirection = KQVector3(1.0f, 0.0f, 0.0f);
    mHalfAngle = 0.0f;
    mEndTime = -1.0f;
    mNextLookTime = 0.0f;
    mLookStep = 0;
    mGunID = -1;
    mNoLookAround = false;
    Behavior::Reset();
}

void CoverAreaBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    const float now = Now();
    if (mEndTime >= 0.0f && now >= mEndTime) {
        completed = true;
        return;
    }
    if (now < mNextLookTime) return;
    mNextLookTime = now + kLookAroundPeriod;
    // Across the arc in turn: its middle, one edge, the middle, the other edge.
    static constexpr float kSweep[4] = {0.0f, -1.0f, 0.0f, 1.0f};
    const float angle = mNoLookAround ? 0.0f : kSweep[mLookStep++ & 3] * mHalfAngle;
    const float c = std::cos(angle), s = std::sin(angle);
    const KQVector3 look(mDirection.x * c - mDirection.y * s, mDirection.x * s + mDirection.y * c, 0.0f);
    human->LookAtPoint(human->GetLocation() + look * 10.0f, true);
}

void CoverAreaBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mCoverLocation);
    VokPutVector(out, mDirection);
    VokPut<float>(out, mHalfAngle);
    VokPut<float>(out, mEndTime);
    VokPut<std::int32_t>(out, mGunID);
    VokPut<std::uint8_t>(out, mNoLookAround ? 1 : 0);
}

bool CoverAreaBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 location = in.Vector();
    const KQVector3 direction = in.Vector();
    const float half = in.Get<float>();
    const float end = in.Get<float>();
    const std::int32_t gun = in.Get<std::int32_t>();
    const bool noLook = in.Get<std::uint8_t>() != 0;
    if (!in.Ok()) return false;
    mCoverLocation = location;
    mDirection = direction;
    mHalfAngle = half;
    mEndTime = end;
    mGunID = gun;
    mNoLookAround = noLook;
    return true;
}

// --- RideBehavior

void RideBehavior::Reset() {
    mVehicleName = KQString();
    mVehicleID = -1;
    mRideState = kBoarding;
    mDriver = false;
    Behavior::Reset();
}

void RideBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    if (mRideState == kLeaving) {
        completed = true;
        return;
    }
    if (mRideState != kBoarding) return;
    mRideState = kRiding;
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    const VokSimController* vehicle = sim ? sim->FindControllerByName(mVehicleName.CStr()) : nullptr;
    if (!vehicle) return;
    mVehicleID = static_cast<std::int32_t>(vehicle->GetGameObjectID());
    const auto object = static_cast<unsigned int>(mVehicleID);
    const auto soldier = static_cast<unsigned int>(human->GetControllerID());
    const bool driver = mDriver;
    KQSendMessage(kMsgID_EnterVehicle, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [=](KQGameMessage* msg) {
        msg->AddPayload(object);
        msg->AddPayload(soldier);
        msg->AddPayload(driver);
    });
}

void RideBehavior::Exit(HumanAI& human) {
    if (mRideState == kRiding && mVehicleID >= 0) {
        const auto object = static_cast<unsigned int>(mVehicleID);
        const auto soldier = static_cast<unsigned int>(human.GetControllerID());
        KQSendMessage(kMsgID_ExitVehicle, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [=](KQGameMessage* msg) {
            msg->AddPayload(object);
            msg->AddPayload(soldier);
        });
    }
    mRideState = kLeaving;
}

void RideBehavior::WriteFields(std::ostream& out) const {
    KQString::WriteBinary(out, mVehicleName);
    VokPut<std::int32_t>(out, mVehicleID);
    VokPut<std::int32_t>(out, mRideState);
    VokPut<std::uint8_t>(out, mDriver ? 1 : 0);
}

bool RideBehavior::ReadFields(VokStreamReader& in) {
    const KQString name = in.Text();
    const std::int32_t vehicle = in.Get<std::int32_t>();
    const std::int32_t state = in.Get<std::int32_t>();
    const bool driver = in.Get<std::uint8_t>() != 0;
    if (!in.Ok() || state < kBoarding || state > kLeaving) return false;
    mVehicleName = name;
    mVehicleID = vehicle;
    mRideState = static_cast<RideState>(state);
    mDriver = driver;
    return true;
}
