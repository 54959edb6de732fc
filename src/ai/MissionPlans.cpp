/*
 * Turns a mission plan into behaviours queued on an AI's script. The two assign functions empty
 * the script, look the plan up by id and walk its steps in order, passing over those that fail the
 * world check and appending what the behaviour maker returns. A fire team's steps go through a
 * builder on the stack, because zone steps only shape pending behaviours that a later patrol or
 * defend step puts into the script. Vehicle steps are handled directly, and a route goes to the
 * vehicle AI itself instead of its script. The restart functions run the same assignment again on
 * the current mission's data, and destroy steps of both kinds share one target lookup.
 */
#include "ai/MissionPlans.h"

#include <cmath>

#include "ai/FireTeamAI.h"
#include "ai/IBehaviorMaker.h"
#include "ai/KQScript.h"
#include "ai/PlatoonAI.h"
#include "ai/VehicleAIBase.h"
#include "ai/VokAIMgr.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/shots/SimCombatChecks.h"

namespace {

using Plan = SetupFilePlanEntry;

// A file value in the AI's numbering by its table; outside it asserts "0" and gives the default.
std::int32_t Translate(std::int32_t value, const std::int32_t* table, std::int32_t count, std::int32_t fallback) {
    // The range test comes before the read, so no file value can index past the table. A pace of 0
    // reads kPace[0] and gives 1; a pace of 3 fails 3 < 3 and gives the caller's fallback.
    if (value >= 0 && value < count) return table[value];
    KQASSERT_TEXT(false, "0");
    return fallback;
}

// Used with a count of 3 for the two ROE steps and 4 for stance, so a 3 passes through as a stance
// but falls back to 0 as a ROE. The count passed must not exceed the table's length.
constexpr std::int32_t kIdentity[] = {0, 1, 2, 3};
constexpr std::int32_t kPace[] = {1, 0, 2};
// Shifts the file value up by one, so the fallback 0 is a result no valid file value gives.
constexpr std::int32_t kAlertness[] = {1, 2, 3, 4};
// Reorders rather than shifts: 0 gives 2, 1 gives 0, 2 gives 4. The fallback 2 is the same as file
// value 0.
constexpr std::int32_t kFormation[] = {2, 0, 4};

// The state-change kinds a plan produces.
enum StateChangeKind : std::int32_t {
    // Counts up from 1, so kChangeManGun is 11. The numbers go to the behaviour maker as plain
    // integers; a name inserted in the middle would renumber those after it.
    kChangeCombatROE = 1, kChangeMoveROE, kChangePace, kChangeStance, kChangeAlertness, kChangeFormation,
    kChangeAI, kChangeGrenades, kChangeEnterVehicle, kChangeExitVehicle, kChangeManGun
};

// Linear search; with duplicate ids the first plan wins. The result points into the setup data and
// is good only as long as that data is.
const Plan* FindPlan(const SetupFileData& data, std::int32_t planID) {
    for (std::uint32_t i = 0; i < data.GetNumPlans(); ++i)
        if (data.GetPlan(i).mVeskId == planID) return &data.GetPlan(i);
    return nullptr;
}

// The count must belong to the same list as the getter, since nothing else bounds the index.
// Entries match on mVeskId here, whereas destroy targets are matched on mScriptId.
template <typename Entry>
const Entry* FindByID(std::uint32_t count, const Entry& (SetupFileData::*get)(std::uint32_t) const,
                      const SetupFileData& data, std::int32_t id) {
    for (std::uint32_t i = 0; i < count; ++i)
        if ((data.*get)(i).mVeskId == id) return &(data.*get)(i);
    return nullptr;
}

const SetupFileVehicleEntry* FindVehicle(const SetupFileData& data, std::int32_t id) {
    return FindByID(data.GetNumVehicles(), &SetupFileData::GetVehicle, data, id);
}

const SetupFileActorEntry* FindActor(const SetupFileData& data, std::int32_t id) {
    return FindByID(data.GetNumActors(), &SetupFileData::GetActor, data, id);
}

// The step as its kind; GetType is the kind's own number.
template <typename Kind>
const Kind& As(const Plan::Step& step) {
    // An unchecked cast: the caller must have switched on GetType() first, or the fields of
    // another kind are read.
    return static_cast<const Kind&>(step);
}

// The cover arc narrows as the arrow from Pos0 to Pos1 grows: 6.158 rad at 0.1 or shorter,
// 0.0628 rad at 9 or longer.
float CoverArcAngle(const KQVector3& direction) {
    float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // Without the upper clamp the arc would widen again past 10: a length of 12 would give (10 -
    // 12)² * 0.0628 = 0.25 rad. In between, a length of 5 gives 25 * 0.0628 = 1.57 rad, a quarter
    // circle.
    length = length < 0.1f ? 0.1f : (length > 9.0f ? 9.0f : length);
    return (10.0f - length) * (10.0f - length) * 0.02f * 3.14159265f;
}

// The world a plan's points must lie in: x and y within its 1,024 m square, edge included
// (the shot checks' bounds), the height within 10 km.
constexpr float kWorldHeight = 10000.0f;
// A NaN coordinate fails its comparison and so counts as outside.
bool InWorld(const KQVector3& p) {
    return std::fabs(p.x) <= sim_combat::kWorldHalfSize && std::fabs(p.y) <= sim_combat::kWorldHalfSize &&
           std::fabs(p.z) <= kWorldHeight;
}

// False, with a line naming the plan, the step and the point, when a point the step gives
// lies outside the world: the step is skipped (a zone or route there could never be reached,
// and the behaviours' grids and distances are not made for it).
bool StepInWorld(const Plan& plan, const Plan::Step& step) {
    // Gives false in each case, so a caller can report the point and return the step's answer in
    // one expression.
    const auto refuse = [&](const char* what, const KQVector3& p) {
        KQChannelLine(0, "Plan ", plan.mVeskId, " (", plan.mName.CStr(), "): ",
                      Plan::GetStepElementName(step.GetType()), " step ", step.mVeskId, " ", what, " (", p.x, ", ",
                      p.y, ", ", p.z, ") lies outside the world; the step is skipped");
        return false;
    };
    switch (step.GetType()) {
    case Plan::kAddZone: {
        const auto& s = As<Plan::AddZoneStep>(step);
        // Both points are tested whatever the zone's shape, so a circle is skipped too when its
        // Pos1 lies outside.
        if (!InWorld(s.mPos0)) return refuse("Pos0", s.mPos0);
        if (!InWorld(s.mPos1)) return refuse("Pos1", s.mPos1);
        return true;
    }
    case Plan::kCover: {
        const auto& s = As<Plan::CoverStep>(step);
        if (!InWorld(s.mPos0)) return refuse("Pos0", s.mPos0);
        if (!InWorld(s.mPos1)) return refuse("Pos1", s.mPos1);
        return true;
    }
    case Plan::kOrientation: {
        const auto& s = As<Plan::OrientationStep>(step);
        // The report runs only when the test fails, and its false then becomes the result.
        return InWorld(s.mPos) || refuse("Pos", s.mPos);
    }
    case Plan::kPath:
        // One bad point drops the whole route, not just that point, and only the first one is
        // named. A route without points passes.
        for (auto it = As<Plan::PathStep>(step).mPoints.Begin(); !it.AtEnd(); ++it)
            if (!InWorld((*it).mPos)) return refuse("point", (*it).mPos);
        return true;
    // Kinds without a case pass untested; a new kind that carries points needs its own case to be
    // held to the bounds.
    default: return true;
    }
}

// What one fire-team plan translation holds while it runs: the zone behaviours taken but not
// yet in the script.
class TeamPlanBuilder {
public:
    TeamPlanBuilder(FireTeamAI& team, const SetupFileData& data, std::int32_t planID, IBehaviorMaker& maker)
        : mTeam(team), mData(data), mPlanID(planID), mMaker(maker) {}
    // Zones that no patrol or defend step took up are in no script, so they must go back to the
    // pool here. A plan that ends right after an AddZone step gives both warnings.
    ~TeamPlanBuilder() {
        if (mPatrol) {
            KQChannelLine(0, "WARNING:  unreferenced patrol zone");
            mPatrol->Release();
        }
        if (mDefend) {
            KQChannelLine(0, "WARNING:  unreferenced defend zone");
            mDefend->Release();
        }
    }
    // A copy would hold the same pending zones and release them a second time.
    TeamPlanBuilder(const TeamPlanBuilder&) = delete;
    TeamPlanBuilder& operator=(const TeamPlanBuilder&) = delete;

    void Add(const Plan::Step& step);

private:
    void Append(Behavior* behavior) { mTeam.PushBack(behavior); }
    // What value and flag carry depends on the kind: steps with an mChange field pass mChange == 1
    // as the flag, and the enter, exit and man-gun kinds pass -1 as the value. Only the enter step
    // gives a vehicle name.
    void Change(std::int32_t kind, std::int32_t value, bool flag, const KQString& vehicle = KQString()) {
        Append(mMaker.MakeTeamStateChange(kind, value, flag, vehicle));
    }
    void AddCover(const Plan::CoverStep& step);
    void AddZone(const Plan::AddZoneStep& step);
    // The pending zone behaviour of that kind goes in; the other goes back to its pool.
    void UseZone(bool defend);
    void AddDestroyTarget(std::int32_t target);
    // The vehicle entry a step names; null after "VehicleID <id> not found for <kind> plan step".
    const SetupFileVehicleEntry* FindVehicleFor(std::int32_t id, const char* kind) const {
        const SetupFileVehicleEntry* vehicle = FindVehicle(mData, id);
        if (vehicle) return vehicle;
        KQChannelLine(0, "VehicleID ", id, " not found for ", kind, " plan step");
        KQASSERT(false);
        // Both callers test for null and add nothing, and the plan goes on with its next step.
        return nullptr;
    }

    FireTeamAI& mTeam;
    const SetupFileData& mData;
    std::int32_t mPlanID;
    IBehaviorMaker& mMaker;
    // While non-null, these two are owned by the builder. UseZone nulls the pointer it hands over,
    // which keeps the destructor from releasing a behaviour the script now holds.
    Behavior* mPatrol = nullptr;
    Behavior* mDefend = nullptr;
};

// A step adds at most one behaviour to the script, and an AddZone step adds none, as it only
// alters the pending zones. The steps must therefore come in plan order, zones before the step
// that uses them.
void TeamPlanBuilder::Add(const Plan::Step& step) {
    const std::int32_t code = step.GetType();
    switch (code) {
    case Plan::kAnimation:
        // A step without a file adds nothing and reports nothing; the voice step does the same.
        if (!As<Plan::AnimationStep>(step).mFile.IsEmpty())
            Append(mMaker.MakeTeamAnimation(As<Plan::AnimationStep>(step).mFile));
        break;
    case Plan::kVoice:
        if (!As<Plan::VoiceStep>(step).mFile.IsEmpty()) Append(mMaker.MakeTeamVoice(As<Plan::VoiceStep>(step).mFile));
        break;
    case Plan::kAlertness: {
        const auto& s = As<Plan::AlertnessStep>(step);
        Change(kChangeAlertness, Translate(s.mState, kAlertness, 4, 0), s.mChange == 1);
        break;
    }
    case Plan::kCombatROE:
        Change(kChangeCombatROE, Translate(As<Plan::CombatROEStep>(step).mState, kIdentity, 3, 0), false);
        break;
    case Plan::kMoveROE:
        Change(kChangeMoveROE, Translate(As<Plan::MoveROEStep>(step).mState, kIdentity, 3, 0), false);
        break;
    case Plan::kStance: {
        const auto& s = As<Plan::StanceStep>(step);
        Change(kChangeStance, Translate(s.mType, kIdentity, 4, 0), s.mChange == 1);
        break;
    }
    case Plan::kPace: {
        const auto& s = As<Plan::PaceStep>(step);
        // The fallback 1 is what file value 0 translates to, so a bad pace acts like the first
        // one.
        Change(kChangePace, Translate(s.mType, kPace, 3, 1), s.mChange == 1);
        break;
    }
    case Plan::kFormation: {
        const auto& s = As<Plan::FormationStep>(step);
        Change(kChangeFormation, Translate(s.mType, kFormation, 3, 2), s.mChange == 1);
        break;
    }
    // The value is inverted: a step with mEnabled set sends 0, one without it sends 1.
    case Plan::kToggleAI: Change(kChangeAI, As<Plan::ToggleAIStep>(step).mEnabled ? 0 : 1, false); break;
    case Plan::kGrenades: Change(kChangeGrenades, As<Plan::GrenadesStep>(step).mFragUsage, false); break;
    case Plan::kExitVehicle: Change(kChangeExitVehicle, -1, false); break;
    case Plan::kManGun: Change(kChangeManGun, -1, As<Plan::ManGunStep>(step).mLocked); break;
    case Plan::kCover: AddCover(As<Plan::CoverStep>(step)); break;
    case Plan::kPath: {
        const auto& s = As<Plan::PathStep>(step);
        // Action 0 gives (false, false), 1 gives (true, false) and 2 gives (true, true); other
        // values act like 0.
        Behavior* path = mMaker.MakeTeamPath(s.mAction == 1 || s.mAction == 2, s.mAction == 2);
        // Without a path there is nothing to add the points to, so the step is dropped before the
        // dereference below.
        if (!path) break;
        for (auto it = s.mPoints.Begin(); !it.AtEnd(); ++it) mMaker.AddPathPoint(*path, (*it).mPos);
        Append(path);
        break;
    }
    case Plan::kAddZone: AddZone(As<Plan::AddZoneStep>(step)); break;
    case Plan::kPatrol: UseZone(false); break;
    case Plan::kDefendZone: UseZone(true); break;
    case Plan::kWait:
        // A wait of zero or less adds no delay, so the next step follows directly.
        if (As<Plan::WaitStep>(step).mTime > 0.0f) Append(mMaker.MakeDelay(As<Plan::WaitStep>(step).mTime));
        break;
    // Only the plan's id goes along, and RestartFireTeamPlan looks the plan up anew by it.
    case Plan::kRestart: Append(mMaker.MakeTeamRestartPlan(mPlanID)); break;
    case Plan::kDestroyTarget: AddDestroyTarget(As<Plan::DestroyTargetStep>(step).mTarget); break;
    case Plan::kEnterVehicle: {
        const auto& s = As<Plan::EnterVehicleStep>(step);
        // The step gives an id, but the behaviour gets the vehicle's name, so the id must be
        // resolved while the plan is translated.
        if (const SetupFileVehicleEntry* vehicle = FindVehicleFor(s.mTargetID, "EnterVehicle"))
            Change(kChangeEnterVehicle, -1, s.mDriver, vehicle->mName);
        break;
    }
    case Plan::kEscortVehicle: {
        const auto& s = As<Plan::EscortVehicleStep>(step);
        if (const SetupFileVehicleEntry* vehicle = FindVehicleFor(s.mTargetID, "EscortVehicle"))
            Append(mMaker.MakeEscortVehicle(vehicle->mName, s.mRange));
        break;
    }
    case Plan::kFollow: {
        const auto& s = As<Plan::FollowStep>(step);
        // A target id of 0 names nobody and is valid: the behaviour is made with an empty name.
        // Only a non-zero id that no actor has drops the step.
        const SetupFileActorEntry* actor = s.mTargetID != 0 ? FindActor(mData, s.mTargetID) : nullptr;
        if (s.mTargetID != 0 && !actor) {
            KQChannelLine(0, "TargetID ", s.mTargetID, " not found for Follow plan step");
            KQASSERT(false);
            break;
        }
        Append(mMaker.MakeTeamFollow(actor ? actor->mName : KQString(), s.mRange));
        break;
    }
    case Plan::kUnloadVehicle:
        // In a fire team's plan this adds nothing; AssignVehiclePlan is where an unload step makes
        // a behaviour.
        KQChannelLine(0, "Use exit vehicle for humans.  Unload vehicle for vehicles.");
        KQASSERT(false);
        break;
    default:
        KQChannelLine(0, "Plan step type ", code, " not implemented for FireTeamAI");
        KQASSERT(false);
        break;
    }
}

void TeamPlanBuilder::AddCover(const Plan::CoverStep& step) {
    KQVector3 direction(step.mPos1.x - step.mPos0.x, step.mPos1.y - step.mPos0.y, 0.0f);
    // Taken before the direction may be replaced below. For coincident points the length clamps to
    // 0.1 and the half angle is 3.08 rad; measured on the random unit vector it would be 0.5 * 81
    // * 0.0628 = 2.54.
    const float halfAngle = 0.5f * CoverArcAngle(direction);
    // Compares the squared length, so the limit is a distance of 0.01.
    if (direction.x * direction.x + direction.y * direction.y < 0.0001f) {
        // Two points on top of one another name no direction: any horizontal one will do.
        const float angle = mTeam.Random().FloatRange(0.0f, 6.2831855f, __FILE__, __LINE__);
        direction = KQVector3(std::cos(angle), std::sin(angle), 0.0f);
    }
    // The direction is not normalised: a random one has unit length, a given one is as long as the
    // arrow between the two points.
    Append(mMaker.MakeTeamCover(step.mPos0, direction, halfAngle, step.mTime));
}

void TeamPlanBuilder::AddZone(const Plan::AddZoneStep& step) {
    // Whether the zone will be patrolled or defended is not known until a later step, so both
    // behaviours are built side by side. Further AddZone steps add their shapes to the same pair
    // until UseZone empties it.
    if (!mPatrol) {
        mPatrol = mMaker.MakeTeamZone(false);
        KQASSERT_TEXT(mPatrol, "patrolZone");
    }
    if (!mDefend) {
        mDefend = mMaker.MakeTeamZone(true);
        KQASSERT_TEXT(mDefend, "defendZone");
    }
    for (Behavior* zone : {mPatrol, mDefend}) {
        // The maker may have given no behaviour for one kind; the other still gets the shape.
        if (!zone) continue;
        // Every type but a box is taken as a circle around Pos0.
        if (step.mType != Plan::ztBox) mMaker.AddZoneCircle(*zone, step.mPos0, step.GetRadius());
        else mMaker.AddZoneBox(*zone, step.mPos0, step.mPos1);
    }
}

void TeamPlanBuilder::UseZone(bool defend) {
    // References to the members themselves, so that setting them to null below changes the
    // builder's own pointers.
    Behavior*& used = defend ? mDefend : mPatrol;
    Behavior*& other = defend ? mPatrol : mDefend;
    if (used) {
        Append(used);
        used = nullptr;
    } else {
        KQChannelLine(0, "ERROR: there are no zones defined, this ", defend ? "defendzone" : "patrolzone",
                      " will be skipped");
    }
    // Done even when the wanted zone was missing. Afterwards nothing is pending, so a second
    // patrol or defend step needs new AddZone steps before it.
    if (other) {
        other->Release();
        other = nullptr;
    }
}

void TeamPlanBuilder::AddDestroyTarget(std::int32_t target) {
    // The lookup fills only one of the two, and the maker gets both: an object comes with the
    // origin as location, a place with gameID -1.
    std::int32_t gameID = -1;
    KQVector3 location(0.0f, 0.0f, 0.0f);
    if (ResolveDestroyTarget(target, mData, gameID, location)) Append(mMaker.MakeDestroyTarget(gameID, location));
}

void AddVehicleRoute(VehicleAIBase& vehicle, const Plan::PathStep& step) {
    // Action 1 passes false and 2 passes true; any other action clears the old route first. The
    // points and the closing EndRouteRecording follow in both branches.
    if (step.mAction == 1 || step.mAction == 2) vehicle.BeginRouteRecording(step.mAction == 2);
    else vehicle.ClearRoute();
    // A negative speed keeps the speed the vehicle has from the point before (0 at the start).
    float speed = 0.0f;
    for (auto it = step.mPoints.Begin(); !it.AtEnd(); ++it) {
        const Plan::PathPoint& point = *it;
        // Point speeds of -1, 8, -1, 5 are recorded as 0, 8, 8, 5.
        if (point.mSpeed >= 0.0f) speed = point.mSpeed;
        vehicle.AddRoutePoint(point.mPos, speed, point.mOffsetAngle, point.mOffsetTarget, point.mMoveType);
    }
    vehicle.EndRouteRecording();
}

// Null when there is no data manager or no mission loaded. The pointer leads into the mission, so
// it is fetched anew for each restart and not kept.
const SetupFileData* CurrentSetup() {
    IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission = data ? data->GetMission() : nullptr;
    return mission ? &mission->GetSetupFileData() : nullptr;
}

}  // namespace

void AssignFireTeamPlan(FireTeamAI& team, const SetupFileData& data, std::int32_t planID) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    const PlatoonAI* platoon = mgr ? mgr->GetPlatoonAI(team.GetCompanyIndex(), team.GetPlatoonIndex()) : nullptr;
    // Plans go only to fire teams whose platoon runs no platoon behaviour; a missing platoon
    // is reported the same way and not looked at.
    KQASSERT_TEXT(platoon && platoon->IsScriptEmpty(),
                  "VokAIMgr::Get()->GetPlatoonAI(teamAI->GetCompanyIndex(), teamAI->GetPlatoonIndex())->IsScriptEmpty()");
    // Emptied before the lookup, so an unknown plan id cannot leave the team working through its
    // former plan.
    team.Clear();
    team.ClearMemberScripts();
    const Plan* plan = FindPlan(data, planID);
    KQASSERT_TEXT(plan, "planentry");
    IBehaviorMaker* maker = IBehaviorMaker::Get();
    if (!plan || !maker) return;
    // Set only once both the plan and the maker are known to exist.
    team.SetPlanID(planID);
    // Must span the whole loop, since zones carry over from step to step; its destructor releases
    // the unused ones on return.
    TeamPlanBuilder builder(team, data, planID, *maker);
    // Null entries are passed over, and the null test must come first because the world check
    // dereferences the step.
    for (auto it = plan->mSteps.Begin(); !it.AtEnd(); ++it)
        if (*it && StepInWorld(*plan, **it)) builder.Add(**it);
}

void AssignVehiclePlan(AI& vehicle, const SetupFileData& data, std::int32_t planID) {
    vehicle.Clear();
    const Plan* plan = FindPlan(data, planID);
    KQASSERT_TEXT(plan, "planentry");
    IBehaviorMaker* maker = IBehaviorMaker::Get();
    if (!plan || !maker) return;
    // Null for an AI that is not a VehicleAIBase. Such an AI gets no route, but the other steps of
    // the plan still work.
    auto* driven = dynamic_cast<VehicleAIBase*>(&vehicle);
    for (auto it = plan->mSteps.Begin(); !it.AtEnd(); ++it) {
        if (!*it || !StepInWorld(*plan, **it)) continue;
        const Plan::Step& step = **it;
        const std::int32_t code = step.GetType();
        switch (code) {
        case Plan::kPath:
            // The route is recorded now, while the plan is being assigned, and puts nothing into
            // the script.
            if (driven) AddVehicleRoute(*driven, As<Plan::PathStep>(step));
            break;
        case Plan::kHelicopterBladesOn:
            vehicle.PushBack(
                maker->MakeVehicleStateChange(3, As<Plan::HelicopterBladesOnStep>(step).mEnabled ? 1.0f : 0.0f, false));
            break;
        case Plan::kWait:
            if (As<Plan::WaitStep>(step).mTime > 0.0f) vehicle.PushBack(maker->MakeDelay(As<Plan::WaitStep>(step).mTime));
            break;
        case Plan::kRestart: vehicle.PushBack(maker->MakeVehicleRestartPlan(planID)); break;
        case Plan::kDestroyTarget: {
            std::int32_t gameID = -1;
            KQVector3 location(0.0f, 0.0f, 0.0f);
            if (ResolveDestroyTarget(As<Plan::DestroyTargetStep>(step).mTarget, data, gameID, location))
                vehicle.PushBack(maker->MakeVehicleDestroyTarget(gameID, location));
            break;
        }
        case Plan::kUnloadVehicle: vehicle.PushBack(maker->MakeVehicleUnload()); break;
        // Steps meant for soldiers, such as stance or cover, end here: they are reported and the
        // loop goes on.
        default:
            KQChannelLine(0, "Plan step type ", code, " not implemented for VehicleAI");
            KQASSERT(false);
            break;
        }
    }
}

// The id is taken by value, so it outlasts the clearing of the script whose Restart step asked for
// it.
void RestartFireTeamPlan(FireTeamAI& team, std::int32_t planID) {
    if (const SetupFileData* setup = CurrentSetup()) {
        AssignFireTeamPlan(team, *setup, planID);
        return;
    }
    KQASSERT_TEXT(false, "planentry");
    // Only the team's own script is emptied on this path; the members' scripts are left as they
    // are.
    team.Clear();
}

void RestartVehiclePlan(AI& vehicle, std::int32_t planID) {
    if (const SetupFileData* setup = CurrentSetup()) {
        AssignVehiclePlan(vehicle, *setup, planID);
        return;
    }
    KQASSERT_TEXT(false, "planentry");
    vehicle.Clear();
}

bool ResolveDestroyTarget(std::int32_t targetID, const SetupFileData& data, std::int32_t& gameID, KQVector3& location) {
    // Tested before the lists, so an entry whose script id is -1 can never be chosen.
    if (targetID == -1) {
        KQChannelLine(0, "DestroyTarget set to target avatar");
        const IVokStateMgr* state = IVokStateMgr::Get();
        gameID = state ? static_cast<std::int32_t>(state->GetAvatarID(state->GetFirstActivePlayerNdx())) : -1;
        KQASSERT_TEXT(gameID != -1, "(gameID != kGameObjectID_Invalid) && \"No player exists yet in Resolve Destroy Target!\"");
        return gameID != -1;
    }
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    // An actor or vehicle entry names its controller; the first entry of the id decides.
    auto byName = [&](const KQString& name, const char* kind) {
        // Without a simulation or with an empty name the lookup is not tried, and the target
        // counts as not found. gameID then keeps the caller's value.
        VokSimController* found = sim && !name.IsEmpty() ? sim->FindControllerByName(name.CStr()) : nullptr;
        if (!found) {
            KQChannelLine(0, "DestroyTarget cannot find ", kind, " ", name.CStr());
            return false;
        }
        gameID = static_cast<std::int32_t>(found->GetGameObjectID());
        return true;
    };
    // A match ends the search even when its controller is not found: a vehicle with the same
    // script id is not tried after the actor has failed.
    for (std::uint32_t i = 0; i < data.GetNumActors(); ++i)
        if (data.GetActor(i).mScriptId == targetID) return byName(data.GetActor(i).mName, "actor");
    for (std::uint32_t i = 0; i < data.GetNumVehicles(); ++i)
        if (data.GetVehicle(i).mScriptId == targetID) return byName(data.GetVehicle(i).mName, "vehicle");
    // Effects and reference points are places, not objects: the position is copied now and gameID
    // is left untouched.
    for (std::uint32_t i = 0; i < data.GetNumEffects(); ++i)
        if (data.GetEffect(i).mScriptId == targetID) {
            location = data.GetEffect(i).mPosition;
            return true;
        }
    for (std::uint32_t i = 0; i < data.GetNumReferencePoints(); ++i)
        if (data.GetReferencePoint(i).mScriptId == targetID) {
            location = data.GetReferencePoint(i).mPosition;
            return true;
        }
    KQChannelLine(0, "DestroyTarget has an unknown target, ScriptId = ", targetID);
    return false;
}
