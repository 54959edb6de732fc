/*
 * Carries out a soldier's movement orders tick by tick: walking to a goal, keeping a place in
 * formation, probing towards a target, covering an area, riding a vehicle and treating a casualty.
 * An ExecuteHuman call does one small step and reports the end of the order through completed.
 * Longer work is pushed as child behaviours, mostly LocationBehavior walks, onto the behaviour's
 * own script, which the parent runs until it is empty. The soldier's HumanAI is the shared state
 * through which goal, move mode, stance and the time of the last vehicle detour pass between them.
 * WriteFields and ReadFields must keep the same order and widths, and ReadFields assigns after the
 * whole record has been read and checked.
 */
#include "behaviors/MoveBehaviors.h"

#include <algorithm>
#include <cmath>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/FireTeamMembers.h"
#include "ai/IPathFinder.h"
#include "ai/PlatoonAI.h"
#include "ai/VehicleAIBase.h"
#include "ai/VokAIMgr.h"
#include "behaviors/HumanFiringSoldier.h"
#include "behaviors/RunForCoverBehavior.h"
#include "behaviors/TeamBehaviors.h"
#include "core/math/KQRandom.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "data/equipment/VehicleFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "human/soldier/SimHuman.h"
#include "human/state/SimHumanState.h"
#include "objects/vehicles/SimVehicle.h"
#include "sim/constants/SimConstants.h"
#include "sim/objects/ISimGun.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "state/VokConstants.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAIText.h"
#include "unitai/PathFinder.h"
#include "world/cover/CoverPointMgr.h"
#include "world/cover/KQPathFunctions.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

using fireteam::DistanceSquaredXY;

namespace {

// Size of the danger array on FindPath's stack. A platoon with more deadly areas than this has the
// later ones left out of the search.
constexpr std::uint32_t kMaxDangers = 16;

// Without a clock the time stands at zero, so deadlines of the form "now > x" with x at or above
// zero do not come due.
float Now() { return KQClockMgr::Get() ? KQClockMgr::GameTime() : 0.0f; }
float FrameTime() { return KQClockMgr::Get() ? KQClockMgr::GameFrameTime() : 0.0f; }

// Gives null for a null AI, for one that is not human and for a human AI of another class. The
// ExecuteHuman methods then return with completed still false.
HumanAI* HumanOf(AI* ai) { return ai && ai->IsHumanAI() ? dynamic_cast<HumanAI*>(ai) : nullptr; }

// The AI's name and the values, one line about its soldier to the debugging tool.
template <typename... Values>
void Say(const HumanAI& human, const Values&... values) {
    humanai_text::Line(human.GetName().CStr(), human.GetControllerID(), values...);
}
// The same without the name in front.
template <typename... Values>
void SayPlain(const HumanAI& human, const Values&... values) {
    humanai_text::Line("", human.GetControllerID(), values...);
}

// The platoon is found through the fire team's company and platoon index, so a soldier without a
// team has none, and callers must cope with null.
PlatoonAI* PlatoonOf(const HumanAI& human) {
    const FireTeamAI* team = human.GetFireTeamAI();
    const VokAIMgr* mgr = VokAIMgr::Get();
    return team && mgr ? mgr->GetPlatoonAI(team->GetCompanyIndex(), team->GetPlatoonIndex()) : nullptr;
}

// The kind is reduced to a flag: zero gives mInside false and any other kind gives true.
PathZone ZoneOf(const PathArea& area) {
    PathZone zone;
    zone.mCenter = area.mCenter;
    zone.mRadius = area.mRadius;
    zone.mInside = area.mKind != 0;
    return zone;
}

NavigationMesh* SceneMesh() {
    SimScene* scene = SimScene::Get();
    return scene ? scene->GetNavigationMesh() : nullptr;
}

// The fallback keeps path widths and the medic's standoff distance usable before the simulation
// constants exist.
float ProbeRadius() {
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetNavMeshProbeRadius() : KQPathFunctions::kProbeRadius;
}

// The vehicle's kind by name ("Truck" ...), its object name when it has no data.
const char* VehicleTypeName(const VokSimController* vehicle) {
    // A failed cast, missing data and an empty type name all end in the actor name. The vehicle
    // pointer itself must not be null, as the last fallback reads it.
    const auto* simVehicle = dynamic_cast<const SimVehicle*>(vehicle);
    const VehicleFile* data = simVehicle ? simVehicle->GetVehicleData() : nullptr;
    const char* name = data ? VehicleFile::GetTypeName(data->GetType()) : nullptr;
    return name && *name ? name : vehicle->GetActorName().CStr();
}

// The fallback compares a squared speed, so 0.01 means 0.1 units per second: a body creeping at
// 0.05 gives 0.0025 and counts as standing.
bool IsVehicleMoving(const VokSimController* vehicle) {
    const auto* simVehicle = dynamic_cast<const SimVehicle*>(vehicle);
    return simVehicle ? simVehicle->IsMoving() : vehicle->GetVelocity().LengthSquared() >= 0.01f;
}

// Height is ignored: from (0, 0, 0) to (3, 4, 50) the result is 5.
float DistanceXY(const KQVector3& a, const KQVector3& b) { return std::sqrt(DistanceSquaredXY(a, b)); }

// The treated soldier holds his fire a moment (2 s), and the fire team's do-action order is
// marked done, once the soldier's fighting and the order's body offer these calls.
template <typename Combat>
void HoldFireAfterTreatment(Combat& combat) {
    // The test depends on the template parameter, so for a type without this call the function
    // compiles to nothing instead of failing. That is why it has to stay a template.
    if constexpr (requires { combat.StartHoldFire(); }) combat.StartHoldFire();
}
template <typename Action>
void MarkActionDone(Action& action) {
    if constexpr (requires { action.SetActionDone(); }) action.SetActionDone();
}

}  // namespace

// --- LocationBehavior

void LocationBehavior::Reset() {
    mGoal = KQVector3(0.0f, 0.0f, 0.0f);
    // A unit vector even before Start has run, because HasArrived takes a dot product with it.
    mTravelDir = KQVector2(1.0f, 0.0f);
    mArrivalRadius = kDefaultArrivalRadius;
    // In effect no limit; FindPath rejects a route when its length exceeds this.
    mMaxPathLength = 1e8f;
    mUseMoveMode = false;
    // -1 means that no mode has been saved yet. ExecuteHuman saves the soldier's mode once on this
    // sign and restores it when the walk completes.
    mSavedMoveMode = -1;
    mMoveMode = -1;
    mStarted = false;
    mNeedsPath = false;
    mDirect = false;
    mApproachMode = kApproachWalk;
    mShootWhileMoving = true;
    mWaypointCount = 0;
    mLastDistance = 0.0f;
    mNextStuckCheck = 0.0f;
    mStuck = false;
    mStrafing = false;
    mStrafeLeft = false;
    mStepStraight = false;
    mAllowStanceChange = true;
    Behavior::Reset();
}

// Counts the legs still to walk, which are the children of this behaviour. The result is capped
// because it is kept in one byte: 300 legs give 255, where a plain cast would give 44.
std::uint8_t LocationBehavior::CountWaypoints() const {
    std::uint32_t count = 0;
    for (const Behavior* b = TopBehavior(); b; b = b->GetNext()) {
        KQASSERT_TEXT(b->Type() == kLocationBehaviorType, "behavior->Type() == kLocationBehaviorType");
        ++count;
    }
    return static_cast<std::uint8_t>(count > 255 ? 255 : count);
}

// Measures to the end of the current leg, not along the whole route. It therefore jumps up when a
// leg is finished, which is why CheckStuck also looks at the number of legs.
float LocationBehavior::RemainingDistance(const HumanAI& human) const {
    const Behavior* head = TopBehavior();
    if (head && head->Type() == kLocationBehaviorType)
        return DistanceXY(human.GetLocation(), static_cast<const LocationBehavior*>(head)->mGoal);
    return DistanceXY(human.GetLocation(), mGoal);
}

// Prepares the walk on its first tick. True means there is nothing to walk and the behaviour can
// complete at once.
bool LocationBehavior::Start(HumanAI& human) {
    // Two goals nearly on top of each other would make the soldier stop and turn for nothing, so
    // this one gives way to the next in the queue.
    if (const Behavior* next = GetNext(); next && next->Type() == kLocationBehaviorType) {
        if (DistanceSquaredXY(static_cast<const LocationBehavior*>(next)->mGoal, mGoal) < kMergeDistanceSquared) {
            SayPlain(human, "Immediate goal and next goal are very close - moving on to next goal");
            return true;
        }
    }
    if (NavigationMesh* mesh = SceneMesh()) {
        // Starts out equal to the goal, so a collision test that leaves it untouched is seen as no
        // move.
        KQVector3 moved = mGoal;
        if (mesh->StaticCollision2D(mGoal, moved, ProbeRadius(), true, 2, true, true, true, false) && moved != mGoal) {
            SayPlain(human, "LocationBehavior bumped from ", mGoal, " to ", moved);
            mGoal = moved;
        }
    }
    KQVector3 dir(mGoal.x - human.GetLocation().x, mGoal.y - human.GetLocation().y, 0.0f);
    // Closer than 0.1 units (0.01 squared) the direction to the goal is mostly noise, so the flat
    // facing direction is taken instead.
    if (dir.LengthSquared() < 0.01f) {
        const KQVector3& facing = human.GetFacingDirection();
        dir = KQVector3(facing.x, facing.y, 0.0f);
        KQASSERT_TEXT(dir.LengthSquared() > 0.01f, "tmpdir.LengthSquared() > 0.01f");
    }
    // For a goal 3 units along x and 4 along y the length is 5 and the travel direction becomes
    // (0.6, 0.8). The zero test guards the division when the facing direction has no flat part.
    const float length = std::sqrt(dir.LengthSquared());
    mTravelDir = length > 0.0f ? KQVector2(dir.x / length, dir.y / length) : KQVector2(1.0f, 0.0f);
    // First measure for CheckStuck. It must come after the goal has been moved, or the first
    // comparison would use a distance to the old goal.
    mLastDistance = RemainingDistance(human);
    mNextStuckCheck = Now() + AIParam(AIParams::aipStuckProgressTime);
    return false;
}

// Asks the shared path finder for a route, which arrives as child legs of this behaviour. False
// means there is no usable route, and ExecuteHuman then ends the walk.
bool LocationBehavior::FindPath(HumanAI& human) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    IPathFinder* finder = mgr ? mgr->GetPathFinder() : nullptr;
    if (!finder) return false;
    const VokSimController* body = human.GetBody();
    // The route must be as wide as the soldier, so the radius is doubled: 0.4 gives a width of
    // 0.8.
    const float width = 2.0f * (body ? body->GetCollisionRadius() : ProbeRadius());
    PathDanger dangers[kMaxDangers];
    std::uint32_t numDangers = 0;
    const PlatoonAI* platoon = PlatoonOf(human);
    KQASSERT_TEXT(platoon, "platoonAI");
    const FireTeamAI* team = human.GetFireTeamAI();
    bool zones = false;
    if (platoon) {
        // Stops at whichever runs out first, the platoon's areas or the room in the array.
        for (std::uint32_t i = 0; i < platoon->GetNumDeadlyDangerAreas() && numDangers < kMaxDangers; ++i) {
            const DangerArea& area = platoon->GetDeadlyDangerArea(i);
            dangers[numDangers++] = {area.mPosition, area.mLevel};
        }
        PathArea area;
        // The order and flank zones shape the route while the team is out of combat posture, or
        // when there is no team. In combat posture the dangers alone are passed on.
        if (!(team && team->IsInCombatPosture())) {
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
    // Passing this lets the finder hang the legs on this behaviour's script. Clear below and
    // CountWaypoints both rely on that.
    const bool found = finder->FindPath(human.GetLocation(), mGoal, width, this, dangers, numDangers, true);
    // The finder belongs to the manager and is used by other soldiers too. The zones are cleared
    // before any return, or the next search would run with this platoon's areas.
    if (zones) finder->ClearZones();
    if (!found) return false;
    const float length = finder->GetPathLength();
    if (length > mMaxPathLength) {
        // The legs are already attached when the length is known, so they must be dropped, or the
        // soldier would start on the rejected route.
        Clear();
        Say(human, ": path was too long (", length, "), skipping out");
        return false;
    }
    // New legs need a new measure. With the old count, a route of more legs than before would not
    // be seen to progress by its count.
    mWaypointCount = CountWaypoints();
    mLastDistance = RemainingDistance(human);
    return true;
}

// Notices a soldier who gains no ground and moves him sideways for a while. True means the
// sidestep has used this tick and the caller must not walk as well. The cycle is: no progress,
// sidestep, drop the path and walk again, and if that fails sidestep to the other side. Progress
// measured during a walking phase ends it.
bool LocationBehavior::CheckStuck(HumanAI& human) {
    const float now = Now();
    if (now > mNextStuckCheck) {
        const std::uint8_t count = CountWaypoints();
        const float distance = RemainingDistance(human);
        // Either a leg was finished or the current leg became shorter by more than the parameter.
        // With a last distance of 10, a present one of 9.8 and a parameter of 0.5 there is no
        // progress.
        bool progress = count < mWaypointCount || mLastDistance > distance + AIParam(AIParams::aipStuckProgressDistance);
        mWaypointCount = count;
        mLastDistance = distance;
        // Ground gained while sidestepping says nothing about the path, so the end of a sidestep
        // always goes through the stuck branch below.
        if (mStrafing) progress = false;
        if (progress) {
            mStuck = mStrafing = false;
        } else if (!mStuck) {
            // First time stuck: both flags go up together, and the side is picked from the mesh.
            mStuck = mStrafing = true;
            const KQVector3& facing = human.GetFacingDirection();
            // The facing direction turned a quarter to the left: facing (1, 0) gives left (0, 1),
            // and the probe lies at (0.5, 0.5) from the soldier.
            const KQVector3 left(-facing.y, facing.x, 0.0f);
            const KQVector3 probe = human.GetLocation() + facing * 0.5f + left * 0.5f;
            const NavigationMesh* mesh = SceneMesh();
            // Left is taken when the probe lies on the navigation mesh. Without a mesh, or off it,
            // he goes right without a test of that side.
            mStrafeLeft = mesh && mesh->GetMeshIndex(probe) != kInvalidArrayIndex16;
            human.DisableTreeAvoidance();
            human.DisableAnalogStrafe();
            human.DisableWaypointStrafe();
            Say(human, ": LocationBehavior is stuck - strafing ", mStrafeLeft ? "left" : "right");
        } else {
            // A sidestep has just run out. The old legs started from the place where he was stuck,
            // so they are dropped, and MoveStep asks for a new path if the goal is not on his
            // polygon.
            if (mStrafing) {
                Say(human, ": LocationBehavior stuck strafe complete - repathing");
                Clear();
            } else {
                // The walk after the last sidestep brought nothing either, so the other side is
                // tried this time.
                mStrafeLeft = !mStrafeLeft;
                Say(human, ": LocationBehavior still stuck - strafing ", mStrafeLeft ? "left" : "right");
            }
            mStrafing = !mStrafing;
        }
        // Uses mStrafing after the change above, so the interval fits the phase that begins now:
        // strafe time for a sidestep, progress time for a walk.
        mNextStuckCheck =
            now + AIParam(mStrafing ? AIParams::aipStuckStrafeTime : AIParams::aipStuckProgressTime);
    }
    if (mStuck && mStrafing) {
        if (mStrafeLeft)
            human.StrafeLeft();
        else
            human.StrafeRight();
        return true;
    }
    return false;
}

// Arrived means within the radius and either very close or already past the goal. The second case
// keeps a soldier who slightly overshot from turning back.
bool LocationBehavior::HasArrived(const HumanAI& human, const KQVector3& goal, float radius) const {
    const KQVector3& at = human.GetLocation();
    if (at == goal) return true;
    const float d2 = DistanceSquaredXY(at, goal);
    if (d2 > radius * radius) return false;
    const float tolerance = AIParam(AIParams::aipHumanWaypointToleranceAutomatic);
    if (d2 <= tolerance * tolerance) return true;
    const float d = std::sqrt(d2);
    // The cosine between the travel direction and the offset from the goal. Travelling along (1,
    // 0) to (10, 0), a soldier at (10.3, 0.1) gives about 0.95, past the goal, and one at (9.7,
    // 0.1) gives about -0.95, still before it. The tolerance test above has already taken the zero
    // distance, so d is above zero.
    const float dot = ((at.x - goal.x) * mTravelDir.x + (at.y - goal.y) * mTravelDir.y) / d;
    return dot > kPassedGoalDot;
}

// Decides whether the last stretch of a leg is walked or strafed. A strafe once chosen is kept
// until one of the conditions below forces walking again, so the mode does not flicker from tick
// to tick.
void LocationBehavior::UpdateApproachMode(HumanAI& human, const KQVector3& goal) {
    const FireTeamAI* team = human.GetFireTeamAI();
    if (human.IsAvoidingTree() || human.IsCurrentBehaviorRunningForCover() || !human.CanStrafeToWaypoint() ||
        !(team && team->IsScriptControlled())) {
        mApproachMode = kApproachWalk;
        return;
    }
    // A running strafe stays as it is. A new one needs alert level 3 and a known next leg, which
    // ExecuteHuman provides through SetNextLegGoal.
    if (mApproachMode != kApproachWalk || human.GetAlertLevel() != 3 || !human.HasNextLegGoal()) return;
    const KQVector3& at = human.GetLocation();
    KQVector3 v(goal.x - at.x, goal.y - at.y, 0.0f);
    const float v2 = v.LengthSquared();
    // These are squared: the choice is made between 0.5 and 3 units before the goal. Nearer than
    // that the direction is poor, and farther away he simply walks.
    if (!(v2 > 0.25f && v2 < 9.0f)) return;
    v = v * (1.0f / std::sqrt(v2));
    // up x v
    const KQVector3 left(-v.y, v.x, 0.0f);
    const KQVector3& next = human.GetNextLegGoal();
    KQVector3 w(next.x - goal.x, next.y - goal.y, 0.0f);
    const float w2 = w.LengthSquared();
    // A next leg shorter than about 0.35 units (the root of 0.125) gives no reliable direction.
    if (!(w2 > 0.125f)) return;
    w = w * (1.0f / std::sqrt(w2));
    // The cosine between the next leg and the left side of this one. Walking along (1, 0) with the
    // next leg along (0, 1) gives 1, a left turn, and so the right strafe: moving to his own right
    // he already faces the next leg. The limit of 0.7071 means within 45 degrees of a square turn.
    const float c = w.x * left.x + w.y * left.y;
    if (c > 0.7071f)
        mApproachMode = kApproachStrafeRight;
    else if (c < -0.7071f)
        mApproachMode = kApproachStrafeLeft;
}

// One step straight to the goal. It is allowed when the walk is direct or both ends lie on the
// same mesh polygon; otherwise it just flags that a path is needed, and the next tick searches for
// one.
void LocationBehavior::MoveStep(HumanAI& human, const KQVector3& goal) {
    if (!mDirect && !KQPathFunctions::IsOnSamePolygon(human.GetLocation(), goal)) {
        mNeedsPath = true;
        return;
    }
    UpdateApproachMode(human, goal);
    // The direction fixed in Start, not the one to the goal at this moment, which would swing
    // about close to the goal.
    const KQVector3 hint(mTravelDir.x, mTravelDir.y, 0.0f);
    VokSimController* vehicle = nullptr;
    switch (mApproachMode) {
        case kApproachStrafeLeft: vehicle = human.StrafeLeftToPoint(goal, &hint); break;
        case kApproachStrafeRight: vehicle = human.StrafeRightToPoint(goal, &hint); break;
        case kApproachWalk:
            // Backing up reports no vehicle, so the detour below cannot start from this case.
            if (mStepStraight)
                human.BackUpToPoint(goal, &hint);
            else
                vehicle = human.FollowPathPoint(goal, true, &hint);
            break;
        default: KQASSERT_TEXT(false, "false"); return;
    }
    const float now = Now();
    // A detour is made around a standing vehicle, as a moving one may clear the way by itself. The
    // interval stops a new detour from being added on each tick he is still close to it.
    if (vehicle && !IsVehicleMoving(vehicle) && now - human.GetLastVehicleDetourTime() > kVehicleDetourInterval) {
        Say(human, ": trying to go around ", VehicleTypeName(vehicle));
        AddPathAroundVehicle(this, human.GetLocation(), goal, vehicle);
        // Shared through the HumanAI: MoveInFormationBehavior::FormationPoint reads this time and
        // keeps to the leader's route for a while after a detour.
        human.SetLastVehicleDetourTime(now);
    }
}

// Has two phases, chosen by whether there are child legs. Without legs the soldier walks to the
// goal himself or searches for a path; with legs they are run, and the walk is complete when the
// last one is gone. The legs are LocationBehaviors too and go through this same method.
void LocationBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    // The flag is set before Start so that its tests and the moving of the goal happen once for a
    // walk.
    if (!mStarted) {
        mStarted = true;
        if (Start(*human)) {
            completed = true;
            return;
        }
    }
    human->SetFocusPaused(false);
    // A seated soldier, or one in a requested motion, cannot walk. The order stays open and goes
    // on when he is free.
    if (human->IsSeatedOrInRequestedMotion()) return;
    human->ClearCoveringArea();
    if (mUseMoveMode) {
        // Saved on the first tick alone. A later save would store mMoveMode itself, and the
        // soldier would not get his earlier mode back.
        if (mSavedMoveMode == -1) mSavedMoveMode = human->GetMoveMode();
        human->SetMoveMode(mMoveMode);
    }
    Behavior::SetLocation(mGoal);
    human->SetGoal(mGoal);
    // While he sidesteps, the rest of the tick is skipped. A direct walk has no path to repair and
    // is not watched.
    if (!mDirect && CheckStuck(*human)) return;
    if (IsScriptEmpty()) {
        if (const Behavior* next = GetNext(); next && next->Type() == kLocationBehaviorType)
            human->SetNextLegGoal(static_cast<const LocationBehavior*>(next)->mGoal);
        // The flag comes down before the search, so one request leads to one search. A path that
        // is found is first walked on the next tick.
        if (mNeedsPath) {
            mNeedsPath = false;
            if (!FindPath(*human)) {
                Say(*human, ": no path from ", human->GetLocation(), " to ", mGoal);
                // A goal that cannot be reached also completes the walk. The parent sees an
                // emptied script and cannot tell this from an arrival.
                completed = true;
            }
        } else if (human->GetLocation() == mGoal) {
            completed = true;
            Say(*human, " has reached his spot");
        } else if (HasArrived(*human, mGoal, mArrivalRadius)) {
            completed = true;
        } else {
            MoveStep(*human, mGoal);
        }
    } else {
        // The leg after the current one, or null on the last. The script is not empty here, so
        // TopBehavior gives a leg.
        const Behavior* after = TopBehavior()->GetNext();
        if (after && after->Type() == kLocationBehaviorType)
            human->SetNextLegGoal(static_cast<const LocationBehavior*>(after)->mGoal);
        KQScript::Execute(ai);
        if (IsScriptEmpty()) completed = true;
    }
    // Only a mode that was saved comes back (-1: nothing was saved).
    if (completed && mUseMoveMode && mSavedMoveMode != -1) human->SetMoveMode(mSavedMoveMode);
}

// The order and widths below are the saved format. A change here needs the same change in
// ReadFields, since the values carry no tags.
void LocationBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mGoal);
    VokPut<float>(out, mTravelDir.x);
    VokPut<float>(out, mTravelDir.y);
    VokPut<float>(out, mArrivalRadius);
    VokPut<float>(out, mMaxPathLength);
    VokPut<std::uint8_t>(out, mUseMoveMode ? 1 : 0);
    VokPut<std::int32_t>(out, mSavedMoveMode);
    VokPut<std::int32_t>(out, mMoveMode);
    // ReadFields takes these three back by position, so their order in the list matters.
    for (const bool flag : {mStarted, mNeedsPath, mDirect}) VokPut<std::uint8_t>(out, flag ? 1 : 0);
    VokPut<std::int32_t>(out, mApproachMode);
    VokPut<std::uint8_t>(out, mShootWhileMoving ? 1 : 0);
    VokPut<std::uint8_t>(out, mWaypointCount);
    VokPut<float>(out, mLastDistance);
    VokPut<float>(out, mNextStuckCheck);
    for (const bool flag : {mStuck, mStrafing, mStrafeLeft, mStepStraight, mAllowStanceChange})
        VokPut<std::uint8_t>(out, flag ? 1 : 0);
}

// Reads everything into locals first. When the stream runs short or a check fails, the behaviour
// keeps the values it had.
bool LocationBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 goal = in.Vector();
    const float dirX = in.Get<float>();
    const float dirY = in.Get<float>();
    const float arrival = in.Get<float>();
    const float maxLength = in.Get<float>();
    const bool useMode = in.Get<std::uint8_t>() != 0;
    const std::int32_t saved = in.Get<std::int32_t>();
    const std::int32_t mode = in.Get<std::int32_t>();
    bool first[3];
    for (bool& flag : first) flag = in.Get<std::uint8_t>() != 0;
    const std::int32_t approach = in.Get<std::int32_t>();
    const bool shoot = in.Get<std::uint8_t>() != 0;
    const std::uint8_t waypoints = in.Get<std::uint8_t>();
    const float lastDistance = in.Get<float>();
    const float nextCheck = in.Get<float>();
    bool last[5];
    for (bool& flag : last) flag = in.Get<std::uint8_t>() != 0;
    if (!in.Ok()) return false;
    // MoveStep's switch knows just the modes between these two and would stop on its assertion for
    // any other.
    if (approach < kApproachWalk || approach > kApproachStrafeRight) {
        in.Fail("location approach mode", static_cast<std::uint32_t>(approach));
        return false;
    }
    // Looks at the children attached by now. RemainingDistance and the next-leg code cast them to
    // LocationBehavior, so a child of another type must be refused.
    for (const Behavior* b = TopBehavior(); b; b = b->GetNext()) {
        if (b->Type() != kLocationBehaviorType) {
            in.Fail("location leg type", static_cast<std::uint32_t>(b->Type()));
            return false;
        }
    }
    mGoal = goal;
    mTravelDir = KQVector2(dirX, dirY);
    mArrivalRadius = arrival;
    mMaxPathLength = maxLength;
    mUseMoveMode = useMode;
    mSavedMoveMode = saved;
    mMoveMode = mode;
    mStarted = first[0];
    mNeedsPath = first[1];
    mDirect = first[2];
    mApproachMode = approach;
    mShootWhileMoving = shoot;
    mWaypointCount = waypoints;
    mLastDistance = lastDistance;
    mNextStuckCheck = nextCheck;
    mStuck = last[0];
    mStrafing = last[1];
    mStrafeLeft = last[2];
    mStepStraight = last[3];
    mAllowStanceChange = last[4];
    return true;
}

// --- MoveInFormationBehavior

void MoveInFormationBehavior::SetLeader(IHumanAI* leader) {
    // A null leader leaves the id at -1, and FindLeader then returns null.
    KQASSERT_TEXT(leader, "ai");
    mLeaderID = leader ? static_cast<std::int32_t>(leader->GetControllerID()) : -1;
}

void MoveInFormationBehavior::SetLeader(AI* leader) {
    KQASSERT_TEXT(leader, "ai");
    mLeaderID = leader ? static_cast<std::int32_t>(leader->GetControllerID()) : -1;
}

void MoveInFormationBehavior::Reset() {
    mLeaderID = -1;
    mSpacing = kFormationUnit;
    // Not above zero, so ExecuteHuman adds nothing to the normal tolerance.
    mExtraTolerance = -1.0f;
    mBlockedTime = 0.0f;
    mLastUpdate = 0.0f;
    mInPosition = false;
    mFollowLeaderRoute = false;
    mRepathTime = 0.0f;
    Behavior::Reset();
}

// Looks the leader up by id on each call instead of keeping a pointer, so a leader who has left
// the simulation gives null and not a stale address. He may be a soldier or a vehicle.
AI* MoveInFormationBehavior::FindLeader() const {
    if (mLeaderID < 0) return nullptr;
    const auto id = static_cast<std::uint32_t>(mLeaderID);
    const VokSimController* object = sim_lookup::GetVokSimController(id);
    const VokAIMgr* mgr = VokAIMgr::Get();
    if (!object || !mgr) return nullptr;
    if (object->IsSimVehicle()) return mgr->GetVehicleAIByID(id);
    if (object->GetSimHumanInterfaceConst()) {
        IHumanAI* human = mgr->GetHumanAIByID(id);
        return human ? &human->GetAI() : nullptr;
    }
    KQASSERT_TEXT(false, "false");
    return nullptr;
}

// Works out where this member belongs, which way the formation faces and whether he should run.
// False means that no spot can be given at present, and ExecuteHuman then lets him stay where he
// is.
bool MoveInFormationBehavior::FormationPoint(const HumanAI& human, AI& leader, KQVector3& point, KQVector3& facing,
                                             bool& run) const {
    const std::uint32_t slot = human.GetFormationSlot();
    // The leader's route point the formation point is checked against: the slot's, the
    // newest of a trail shorter than the slot (-1: no trail yet), or the vehicle's next.
    std::int32_t k = static_cast<std::int32_t>(slot);
    run = false;
    KQVector3 leaderAt(0.0f, 0.0f, 0.0f);
    if (leader.IsHumanAI()) {
        const auto* soldier = dynamic_cast<const HumanAI*>(&leader);
        if (!soldier) return false;
        leaderAt = soldier->GetLocation();
        if (mFollowLeaderRoute) {
            // With an empty trail this is -1, and the leader's own position stands in for the
            // route point.
            const std::int32_t last = static_cast<std::int32_t>(leader.GetNumRoutePoints()) - 1;
            // A member whose slot lies beyond a short trail (the leader has not walked far
            // yet) takes its oldest point rather than waiting for the trail to grow.
            k = std::min(static_cast<std::int32_t>(slot), last);
            point = k < 0 ? leaderAt : leader.GetRoutePoint(static_cast<std::uint32_t>(k));
            facing = soldier->GetHeading();
        } else {
            const FireTeamAI* team = soldier->GetFireTeamAI();
            if (!team) return false;
            // The spot comes from the team, but k remains the slot number and is tested against
            // the leader's trail below.
            point = team->GetFormationSpot(slot);
            facing = team->GetFormationFacing();
        }
        const SimHumanState* desired = soldier->GetDesiredState();
        run = desired && desired->IsMovingFast();
    } else {
        KQASSERT_TEXT(leader.IsVehicleAI(), "mLeaderAI->IsVehicleAI()");
        const auto* vehicle = dynamic_cast<const SimVehicle*>(sim_lookup::GetSimVehicle(leader.GetControllerID()));
        if (!vehicle) {
            KQChannelLine(0, human.GetName().CStr(), ": WARNING: the tank i'm following has no simvehicle");
            return false;
        }
        const KQBoundbox& box = vehicle->GetBoundingBox();
        // The files spread outwards with the slot: 0 gives 1.5 on the box's maximum y side, 1
        // gives 2.25 on the minimum side, 2 gives 3 on the maximum side and 3 gives 3.75 on the
        // minimum side, each added to the edge of the box.
        const float across = (static_cast<float>(slot) * 0.5f + 1.0f) * 1.5f;
        const float y = slot % 2 ? -across + box.GetMin().y : across + box.GetMax().y;
        // Behind the vehicle: 3 units plus the spacing beyond the box's minimum x.
        const float x = box.GetMin().x - 3.0f - mSpacing;
        const KQVector3 origin = vehicle->LocalToWorld(KQVector3(0.0f, 0.0f, 0.0f));
        // The difference of two transformed points cancels the vehicle's position and leaves its
        // forward axis, which is then flattened and brought to length 1.
        KQVector3 axis = vehicle->LocalToWorld(KQVector3(1.0f, 0.0f, 0.0f)) - origin;
        axis.z = 0.0f;
        const float length = std::sqrt(axis.LengthSquared());
        facing = length > 0.0f ? axis * (1.0f / length) : KQVector3(1.0f, 0.0f, 0.0f);
        const KQVector3 at = vehicle->GetVehiclePosition();
        leaderAt = at;
        // Turns the local offset by the vehicle's heading. Facing (0, 1) with x = -8 and y = 2
        // gives an offset of (-2, -8): 8 behind and 2 to the left.
        point = KQVector3(at.x + x * facing.x - y * facing.y, at.y + x * facing.y + y * facing.x, at.z + 5.0f);
        // One point further than for a soldier, so slot 0 needs two points in the vehicle's route
        // to pass the test below.
        k = static_cast<std::int32_t>(slot) + 1;
    }
    // The trail is too short for this slot. Slot 2 behind a soldier with two route points gives no
    // spot, unless he follows the route, where k was lowered to 1.
    if (static_cast<std::int32_t>(leader.GetNumRoutePoints()) <= k) return false;
    const KQVector3 r = k < 0 ? leaderAt : leader.GetRoutePoint(static_cast<std::uint32_t>(k));
    // Soon after a vehicle detour the route point is used, as the formation spot could lead him
    // straight back to the obstacle.
    bool keep = Now() - human.GetLastVehicleDetourTime() > kDetourMemory;
    if (keep) {
        if (const SimScene* scene = SimScene::Get()) {
            KQSimRoom* pointRoom = nullptr;
            KQSimRoom* leaderRoom = nullptr;
            scene->FindRoomAt(point, &pointRoom, nullptr, nullptr, nullptr, true);
            scene->FindRoomAt(leaderAt, &leaderRoom, nullptr, nullptr, nullptr, true);
            // A spot in another room than the leader's lies behind a wall, so it is given up. Two
            // places with no room at all compare as equal.
            keep = pointRoom == leaderRoom;
        }
    }
    // The spot must be reachable in a straight line from the leader's route, or the route point
    // takes its place.
    if (keep) keep = KQPathFunctions::IsStraightLineWalkable(r, point, nullptr);
    if (!keep) point = r;
    return true;
}

// Tells whether this member is settled in his place. Besides mInPosition it asks that the answer
// is fresh and that the leader is a soldier who is neither script controlled nor under the order
// to advance at all costs.
bool MoveInFormationBehavior::IsStationary() const {
    if (!mInPosition) return false;
    // mInPosition is refreshed by ExecuteHuman alone. If that has not run for a while, the flag
    // may describe an old place.
    if (Now() - mLastUpdate > AIParam(AIParams::aipMoveInFormationUpdateTime)) return false;
    AI* leader = FindLeader();
    if (!leader || !leader->IsHumanAI()) return false;
    const auto* soldier = dynamic_cast<const HumanAI*>(leader);
    if (!soldier || soldier->IsScriptControlled()) return false;
    const FireTeamAI* team = soldier->GetFireTeamAI();
    return !(team && team->GetMovementROE() == kMovementROEAdvanceAtAllCosts);
}

// Ends when the leader is gone or dead. Otherwise it either runs a child walk or detour already
// under way, or compares the soldier with his spot and moves him straight towards it.
void MoveInFormationBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    // Cleared first, so the early returns and the ticks spent on a child count as not in position.
    mInPosition = false;
    HumanAI* human = HumanOf(ai);
    if (!human || human->IsSeatedOrInRequestedMotion()) return;
    AI* leader = FindLeader();
    if (!leader) {
        Say(*human, ": BAH!  couldn't find my leader");
        Clear();
        completed = true;
        return;
    }
    // The AI can still be found after its body has died, so death is tested separately.
    const VokSimController* leaderBody = sim_lookup::GetVokSimController(leader->GetControllerID());
    if (!leaderBody || leaderBody->IsDead()) {
        Say(*human, ": my leader is dead, i'm going to stop following him");
        Clear();
        completed = true;
        return;
    }
    const float now = Now();
    mLastUpdate = now;
    human->SetFocusPaused(false);
    human->ClearCoveringArea();
    // A walk or detour aims at where the spot was when it began. After this time it is dropped,
    // and the same tick goes on to work out a new spot.
    if (mRepathTime > AIParam(AIParams::aipMoveInFormationRepathTime)) {
        Clear();
        mRepathTime = 0.0f;
    }
    if (!IsScriptEmpty()) {
        mRepathTime += FrameTime();
        KQScript::Execute(ai);
        return;
    }
    KQVector3 point, facing;
    bool run = false;
    if (!FormationPoint(*human, *leader, point, facing, run)) {
        // With no spot to go to he counts as being in place.
        mInPosition = true;
        return;
    }
    Behavior::SetLocation(point);
    human->SetGoal(point);
    const KQVector3& at = human->GetLocation();
    const float d2 = DistanceSquaredXY(at, point);
    const SimHumanState* desired = human->GetDesiredState();
    // Two limits prevent flicker: he starts to run when more than 3 formation units away and, once
    // moving fast, goes on until he is within 2.5.
    const float fastReach = (desired && desired->IsMovingFast() ? 2.5f : 3.0f) * kFormationUnit;
    human->SetMoveMode(run || d2 > fastReach * fastReach ? 2 : 1);
    // The same idea for walking: a standing soldier sets off beyond 2 units, and one on the move
    // stops within 1.
    float tolerance = (desired && desired->IsMovingForward() ? 1.0f : 2.0f) * kFormationUnit;
    if (mExtraTolerance > 0.0f) tolerance += mExtraTolerance;
    mInPosition = true;
    // Negative when he is behind his spot, seen along the facing. With the spot at (10, 0), facing
    // (1, 0), a soldier at (7, 0) gives -3.
    const float behind = (at.x - point.x) * facing.x + (at.y - point.y) * facing.y;
    // A soldier ahead of his spot waits for the formation to catch up, unless he is farther off
    // than the far limit.
    if (d2 > tolerance * tolerance && (behind < 0.0f || d2 > kFarDistanceSquared) && !human->IsNearAAGunTraffic()) {
        mInPosition = false;
        if (!KQPathFunctions::IsStraightLineWalkable(at, point, nullptr)) {
            // The time adds up over blocked ticks, so a short break in the straight line does not
            // start a path search.
            mBlockedTime += FrameTime();
            const float delay = AIParam(AIParams::aipMoveInFormationPathingDelay);
            if (mBlockedTime > delay) {
                // Pushed in front to be run from the next tick on. Allocate may give null, and
                // then the attempt is repeated, because mBlockedTime is still over the delay.
                if (LocationBehavior* walk = LocationBehavior::Allocate()) {
                    walk->SetLocation(point);
                    walk->SetArrivalRadius(mSpacing);
                    PushFront(walk);
                }
                Say(*human, ": MoveInFormation path blocked for ", delay, "sec, starting loc to ", point, " from ", at);
            }
            return;
        }
        VokSimController* vehicle = human->FollowPathPoint(point, true, &facing);
        if (vehicle && !IsVehicleMoving(vehicle)) {
            Say(*human, ": trying to go around ", VehicleTypeName(vehicle));
            // The old children go before the detour is added, and the repath time starts again so
            // that the detour gets its full time.
            Clear();
            mRepathTime = 0.0f;
            AddPathAroundVehicle(this, at, point, vehicle);
            human->SetLastVehicleDetourTime(now);
            mBlockedTime = 0.0f;
        }
        return;
    }
    // He is in place: the counters start from zero the next time he falls behind.
    Clear();
    mRepathTime = 0.0f;
    mBlockedTime = 0.0f;
}

// The leader is written as unsigned. -1 becomes the largest value and turns back into -1 when it
// is read.
void MoveInFormationBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mLeaderID));
    VokPut<float>(out, mSpacing);
    VokPut<float>(out, mExtraTolerance);
    VokPut<float>(out, mBlockedTime);
    VokPut<float>(out, mLastUpdate);
    VokPut<std::uint8_t>(out, mInPosition ? 1 : 0);
    VokPut<std::uint8_t>(out, mFollowLeaderRoute ? 1 : 0);
    VokPut<float>(out, mRepathTime);
}

bool MoveInFormationBehavior::ReadFields(VokStreamReader& in) {
    const auto leader = static_cast<std::int32_t>(in.Get<std::uint32_t>());
    const float spacing = in.Get<float>();
    const float extra = in.Get<float>();
    const float blocked = in.Get<float>();
    const float last = in.Get<float>();
    const bool inPosition = in.Get<std::uint8_t>() != 0;
    const bool route = in.Get<std::uint8_t>() != 0;
    const float repath = in.Get<float>();
    if (!in.Ok()) return false;
    // An id that names nothing reads as no leader.
    mLeaderID = leader >= 0 && sim_lookup::GetVokSimController(static_cast<std::uint32_t>(leader)) ? leader : -1;
    mSpacing = spacing;
    mExtraTolerance = extra;
    mBlockedTime = blocked;
    mLastUpdate = last;
    mInPosition = inPosition;
    mFollowLeaderRoute = route;
    mRepathTime = repath;
    return true;
}

// --- ProbeBehavior

void ProbeBehavior::Reset() {
    mStarted = false;
    mTarget = KQVector3(0.0f, 0.0f, 0.0f);
    mMaxDistance = 15.0f;
    mDistanceTravelled = 0.0f;
    mStopOnSighting = true;
    mCovering = false;
    mLastCoverPosition = KQVector3(0.0f, 0.0f, 0.0f);
    mNextCoverTime = 0.0f;
    mDone = false;
    Behavior::Reset();
}

// Decides whether an enemy in sight ends the probe. The combat rule below excludes it outright,
// and so does an enemy too far from the threat he is facing.
bool ProbeBehavior::StopsOnSighting(HumanAI& human) const {
    const FireTeamAI* team = human.GetFireTeamAI();
    if (team && team->GetCombatROE() == kCombatROEVale) return false;
    // A threat far from the enemy he spotted is another matter.
    const HumanAIThreat* spotted = human.GetAwareness().SawEnemy() ? human.GetAwareness().GetThreat(0) : nullptr;
    if (spotted && spotted->mThreat &&
        (human.GetThreatPosition() - spotted->mThreat->GetWorldPosition()).LengthSquared() > kSightingRangeSquared)
        return false;
    // mStopOnSighting matters just for a team told to advance at all costs. Without a team, or
    // under another movement rule, a sighting stops the probe anyway.
    return mStopOnSighting || !team || team->GetMovementROE() != kMovementROEAdvanceAtAllCosts;
}

// Turns the suppression level into a stance, where a higher number is lower to the ground, and a
// move mode. Mode 2 is given at level 0 alone.
void ProbeBehavior::StanceForSuppression(std::int32_t level, std::int32_t& stance, std::int32_t& moveMode) {
    switch (level) {
        case 0: stance = 0, moveMode = 2; break;
        case 1: stance = 0, moveMode = 1; break;
        case 2: stance = 1, moveMode = 1; break;
        case 3: stance = 2, moveMode = 1; break;
        default:
            KQASSERT_TEXT(false, "false");
            stance = 0, moveMode = 1;
            break;
    }
}

// Builds the children for the probe: runs from cover to cover towards the target, then a plain
// walk to the target itself. PushBack keeps them in the order they are walked.
void ProbeBehavior::PlanRoute(HumanAI& human) {
    KQASSERT_TEXT(IsScriptEmpty(), "IsScriptEmpty()");
    Clear();
    KQVector3 from = human.GetLocation();
    const VokAIMgr* mgr = VokAIMgr::Get();
    const SimHuman* body = human.GetSimHuman();
    const std::int32_t company = body ? body->GetTeam() : 0;
    if (mgr && DistanceXY(from, mTarget) > kHopRouteDistance) {
        float route = 0.0f;
        std::uint32_t hops = 0;
        CoverPoint* cover = nullptr;
        // Adds covers until the straight distances add up to the allowed length. With a maximum of
        // 15, hops of 6 and 7 make 13 and a third is still tried. It also ends when no cover is
        // found.
        while (route < mMaxDistance &&
               mgr->FindCoverBetween(from, mTarget, mTarget, company, false, kHopDistance, kHopDistance, cover) && cover) {
            const CoverPointMgr* covers = SimScene::Get() ? SimScene::Get()->GetCoverPointMgr() : nullptr;
            KQVector3 at = from;
            if (!covers || !covers->GetCoverPosition(cover, mTarget, at)) break;
            if (RunForCoverBehavior* run = RunForCoverBehavior::Allocate()) {
                run->SetThreatLocation(mTarget);
                run->TakeCover(human, cover);
                PushBack(run);
            }
            // Counted after the push, so exactly kMaxHops runs are queued before the loop stops.
            if (++hops == kMaxHops) {
                Say(human, ": that's a freakin' long way to probe");
                break;
            }
            route += DistanceXY(from, at);
            // The next search starts at the cover just found. The pointer is emptied so that an
            // old one cannot pass the loop's test.
            from = at;
            cover = nullptr;
        }
    }
    // Added in any case, even when no cover was found or the loop ended early.
    if (LocationBehavior* walk = LocationBehavior::Allocate()) {
        walk->SetLocation(mTarget);
        PushBack(walk);
    }
}

// Runs the planned route and ends the probe on a sighting, after the allowed distance or when the
// route is used up. Under suppression it puts short cover pauses in front of the route.
void ProbeBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    SimHuman* body = human->GetSimHuman();
    // The probe waits, neither done nor dropped, while the body is neutral.
    if (body && body->IsNeutral()) return;
    HumanAIAwareness& awareness = human->GetAwareness();
    if (StopsOnSighting(*human) && awareness.SawEnemy()) {
        Say(*human, ": probe completed, i spotted someone");
        Clear();
        mDone = true;
        completed = true;
        return;
    }
    if (body) {
        // The distance is summed from the velocity. At 3 units per second and frames of 0.02 s a
        // tick adds 0.06, so 15 units are used up after 250 ticks. Steps below 0.0001 are left out
        // as jitter.
        const KQVector3 step = body->GetHumanVelocity() * FrameTime();
        const float length = std::sqrt(step.LengthSquared());
        if (length > 1e-4f) mDistanceTravelled += length;
    }
    if (mDistanceTravelled > mMaxDistance) {
        Say(*human, ": guys, i think that is far enough.");
        mDone = true;
        // The tick goes on to the end from here. The test of completed at the bottom keeps a
        // second message from being sent.
        completed = true;
    }
    const float now = Now();
    if (!mStarted) {
        mStarted = true;
        // Planned on the first tick, not when the order is given, because the route starts at the
        // place where the soldier stands now.
        PlanRoute(*human);
        mNextCoverTime = 0.0f;
        mLastCoverPosition = human->GetLocation();
        mCovering = false;
        Say(*human, ": beginning probe");
        Behavior::SetLocation(mTarget);
    }
    std::int32_t stance = 0, moveMode = 1;
    const std::int32_t level = human->GetSuppressionLevel();
    StanceForSuppression(level, stance, moveMode);
    // With an enemy in sight he does not hurry, even when he is not suppressed.
    if (awareness.SawEnemy()) moveMode = 1;
    human->SetMoveMode(moveMode);
    const FireTeamAI* team = human->GetFireTeamAI();
    // A soldier who is not script controlled keeps stance 1 under this combat rule and makes no
    // cover pauses.
    if (!human->IsScriptControlled() && team && team->GetCombatROE() == kCombatROEVale) {
        stance = 1;
        mCovering = false;
    } else if (stance > 0 && !IsTopBehavior(kCoverAreaBehaviorType)) {
        const KQVector3& at = human->GetLocation();
        // A new pause needs the last one to be over, a level other than 3, and either the time to
        // have come or enough ground covered since then. mNextCoverTime starts at zero, so the
        // first suppression brings a pause at once.
        if (!mCovering && level != 3 &&
            (now > mNextCoverTime || DistanceSquaredXY(at, mLastCoverPosition) > kMovedSquared)) {
            Say(*human, ": let's have a look-see");
            mCovering = true;
            KQVector3 d(mTarget.x - at.x, mTarget.y - at.y, 0.0f);
            const float length = std::sqrt(d.LengthSquared());
            d = length > 1e-6f ? d * (1.0f / length) : human->GetFacingDirection();
            if (CoverAreaBehavior* cover = CoverAreaBehavior::Allocate()) {
                // The end time lets CoverAreaBehavior complete by itself. The route behind it in
                // the script then goes on where it was.
                cover->SetEndTime(now + kCoverPause);
                cover->SetArea(at + d * kCoverAhead, d, kCoverHalfAngle);
                PushFront(cover);
            }
            mNextCoverTime = now + kCoverPauseInterval;
            mLastCoverPosition = at;
            human->SetCoverPoint(nullptr, at);
            Say(*human, ": covering area (and peeking)");
        } else {
            // Reached once the cover child is no longer on top. It ends the pause, so the earliest
            // new pause is a tick later.
            mCovering = false;
        }
    }
    // During a pause he rises one step so that he can look over: stance 2 becomes 1, and 0 is the
    // lowest number.
    human->SetDesiredStance(mCovering ? std::max(stance - 1, 0) : stance, -0.01f);
    if (IsScriptEmpty()) return;
    KQScript::Execute(ai);
    if (IsScriptEmpty() && !completed) {
        Say(*human, ": probe complete, nothing to see");
        mDone = true;
        completed = true;
    }
}

// mDone is not written; ReadFields sets it to false for a restored probe.
void ProbeBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint8_t>(out, mStarted ? 1 : 0);
    VokPutVector(out, mTarget);
    VokPut<float>(out, mMaxDistance);
    VokPut<float>(out, mDistanceTravelled);
    VokPut<std::uint8_t>(out, mStopOnSighting ? 1 : 0);
    VokPut<std::uint8_t>(out, mCovering ? 1 : 0);
    VokPutVector(out, mLastCoverPosition);
    VokPut<float>(out, mNextCoverTime);
}

// Same order as WriteFields, with the members left alone until the stream has proved complete.
bool ProbeBehavior::ReadFields(VokStreamReader& in) {
    const bool started = in.Get<std::uint8_t>() != 0;
    const KQVector3 target = in.Vector();
    const float distance = in.Get<float>();
    const float travelled = in.Get<float>();
    const bool stop = in.Get<std::uint8_t>() != 0;
    const bool covering = in.Get<std::uint8_t>() != 0;
    const KQVector3 last = in.Vector();
    const float next = in.Get<float>();
    if (!in.Ok()) return false;
    mStarted = started;
    mTarget = target;
    mMaxDistance = distance;
    mDistanceTravelled = travelled;
    mStopOnSighting = stop;
    mCovering = covering;
    mLastCoverPosition = last;
    mNextCoverTime = next;
    mDone = false;
    return true;
}

// --- CoverAreaBehavior

void CoverAreaBehavior::Reset() {
    mStarted = false;
    mCoverLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mDirection = KQVector3(1.0f, 0.0f, 0.0f);
    mHalfAngle = kDefaultHalfAngle;
    // Stands for no end time. ExecuteHuman compares the time just for values above -1.
    mEndTime = -1.0f;
    mAdjustStance = true;
    mGunID = -1;
    mNextCoverToggle = kNoToggle;
    mNoLookAround = false;
    mNextGunCheck = -1.0f;
    mLookedForCover = false;
    Behavior::Reset();
}

void CoverAreaBehavior::Guard(HumanAI& human, const KQVector3& direction) const {
    human.LookAround(direction, mHalfAngle, kGlancePeriod);
}

// Turns the guarded arc and keeps the new direction as his own. The first tick of ExecuteHuman
// works mDirection out from mCoverLocation again, so a call before that tick is overridden.
void CoverAreaBehavior::SetGuardDirection(HumanAI& human, const KQVector3& direction) {
    mDirection = direction;
    Guard(human, mDirection);
}

// Gives the stance to ask for, or -1 to leave it alone. Script controlled soldiers get a fresh
// value each time and can rise again; the others can just go lower.
std::int32_t CoverAreaBehavior::ChooseStance(bool scriptControlled, bool valeRules, bool stanceLimit,
                                             std::int32_t suppression, std::int32_t desiredStance) {
    if (scriptControlled) {
        // Levels 0, 1, 2 and 3 give 0, 1, 2 and 2. The combat rule adds one up to 2, and the limit
        // flag turns 2 back into 1: level 1 with both gives 1 + 1 = 2 and then 1.
        const std::int32_t b = suppression == 1 ? 1 : (suppression == 2 || suppression == 3 ? 2 : 0);
        const std::int32_t stance = valeRules ? std::min(b + 1, 2) : b;
        return stance == 2 && stanceLimit ? 1 : stance;
    }
    // A soldier of the player's squad only ever gets lower.
    const std::int32_t b = suppression == 3 ? 2 : 1;
    // At level 0 a desired stance of 0 becomes 1, and a desired stance of 1 is left alone. At
    // level 3 both become 2.
    return desiredStance < b ? b : -1;
}

// Brings the soldier to the gun he was assigned. The early returns inside leave mNextGunCheck as
// it is, so the attempt goes on next tick; reaching the end puts the next look 10 to 20 seconds
// off.
void CoverAreaBehavior::HandleGun(HumanAI& human, float now) {
    if (mGunID == -1 || now < mNextGunCheck) return;
    SimHuman* body = human.GetSimHuman();
    if (IsScriptEmpty() && body && !body->IsManningGun()) {
        VokSimController* gun = sim_lookup::GetVokSimController(static_cast<std::uint32_t>(mGunID));
        // A disabled gun is treated like one that is gone.
        ISimGun* simGun = gun && gun->IsSimGun() && !gun->IsDisabled() ? gun->GetSimGunInterface() : nullptr;
        if (!simGun) {
            Say(human, ": shit!  this gun is missing!");
            // With the id at -1 the first line returns from now on, so the gun is given up for
            // good.
            mGunID = -1;
            return;
        }
        KQVector3 glance(0.0f, 0.0f, 0.0f);
        if (human.GetLookTarget(glance)) {
            Say(human, ": glancing, will not think about gun for a while");
        } else if (simGun->CanBeMannedBy(*body)) {
            SayPlain(human, human.GetName().CStr(), " trying to man a gun ");
            // Asked again on each tick until the body reports that it is manning the gun.
            human.RequestPerformAction();
            return;
        } else if (simGun->CanBeReachedBy(*body)) {
            SayPlain(human, human.GetName().CStr(), " looking longlingly at the gun");
            // Near enough to reach but not to man: he looks 1.5 units above the gun's origin and
            // tries again next tick.
            human.LookAtPoint(gun->GetWorldPosition() + KQVector3(0.0f, 0.0f, 1.5f), false);
            return;
        } else {
            Say(human, ": forget it, that gun is too far away!");
            mGunID = -1;
            return;
        }
    }
    mNextGunCheck = now + human.Random().FloatRange(10.0f, 20.0f);
}

// Looks once for a cover point and sends the soldier there. The flag goes up before the tests, so
// a failed search is not repeated; Reset and loading allow a new one.
void CoverAreaBehavior::LookForCover(HumanAI& human) {
    mLookedForCover = true;
    const FireTeamAI* team = human.GetFireTeamAI();
    SimHuman* body = human.GetSimHuman();
    // For soldiers who are not script controlled, in a team in combat posture, without a cover
    // point and not at a gun.
    if (human.HasCoverPoint() || !team || !team->IsInCombatPosture() || human.IsScriptControlled() ||
        (body && body->IsManningGun()))
        return;
    const VokAIMgr* mgr = VokAIMgr::Get();
    const SimScene* scene = SimScene::Get();
    const CoverPointMgr* covers = scene ? scene->GetCoverPointMgr() : nullptr;
    if (!mgr || !covers) return;
    const KQVector3 threat = human.GetThreatPosition();
    CoverPoint* found = nullptr;
    const bool wrecksOnly = !team->IsGuardingVehicle() && !team->IsEngaging();
    if (!mgr->FindCover(human.GetLocation(), threat, kCoverSearchRadius, body ? body->GetTeam() : 0, wrecksOnly, found) ||
        !found)
        return;
    KQVector3 position(0.0f, 0.0f, 0.0f);
    // A cover position depends on the side the threat is on, so it is asked for with the same
    // threat as the search.
    if (!covers->GetCoverPosition(found, threat, position)) {
        Say(human, ": Cover point not giving a valid location");
        return;
    }
    human.SetCoverPoint(found, position);
    if (LocationBehavior* walk = LocationBehavior::Allocate()) {
        walk->SetLocation(position);
        // The walk goes to the soldier's own queue, not to this script, because ExecuteHuman here
        // does not run children.
        human.PushFront(walk);
    }
}

// Guards an arc until the end time, if there is one. The first tick only fixes the direction.
// Later ticks deal with the gun, cover, contacts, stance and the switching of the covering state,
// in that order.
void CoverAreaBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    const float now = Now();
    if (mEndTime > -1.0f && now > mEndTime) {
        completed = true;
        return;
    }
    SimHuman* body = human->GetSimHuman();
    if (human->IsSeatedOrInRequestedMotion()) return;
    HandleGun(*human, now);
    // Read after HandleGun, so the rest of the tick goes by the body's state after that call.
    const bool onGun = body && body->IsManningGun();
    // Left out at a gun, where the item in his hands should not be changed.
    if (!onGun) human->GetHumanAIInventory().SetDesiredItemType(1);
    if (!mStarted) {
        mStarted = true;
        KQVector3 d(mCoverLocation.x - human->GetLocation().x, mCoverLocation.y - human->GetLocation().y, 0.0f);
        // Within 0.01 units of the covered place there is no direction to take from it, so he
        // guards the way he faces.
        if (d.LengthSquared() < 0.0001f) {
            d = human->GetFacingDirection();
        } else {
            d.Normalize();
        }
        mDirection = d;
        Say(*human, ": covering location ", mCoverLocation.x, " ", mCoverLocation.y, " ", mCoverLocation.z);
        Behavior::SetLocation(mCoverLocation);
        // The switching is scheduled for a cover without end, or one with more than kShortCover
        // left. For a shorter one mNextCoverToggle keeps its value.
        if (mEndTime < 0.0f || mEndTime - now > kShortCover) mNextCoverToggle = now + ai->Random().FloatRange(3.0f, 5.0f);
        Guard(*human, mDirection);
        return;
    }
    if (onGun) {
        HumanFiringSoldier soldier(*human);
        if (soldier.EngageVehicleFromGun()) return;
    }
    if (!mLookedForCover) LookForCover(*human);
    if (!human->IsGuardingArc()) Guard(*human, mDirection);
    HumanFiringSoldier soldier(*human);
    // A contact in his own arc comes first. Only without one does he consider what he senses
    // elsewhere.
    const std::uint32_t contact = soldier.FindContactInCone(mDirection, mHalfAngle, kContactSeconds);
    FiringTarget seen;
    if (contact != FiringSoldier::kNoID && soldier.LookUp(contact, seen)) {
        // A cosine of 0.999 is about 2.6 degrees. Beyond that his guard direction has left his own
        // arc, as the branch below can cause, and he is turned back to it.
        if (human->GetGuardDirection().Dot(mDirection) <= 0.999f) {
            Guard(*human, mDirection);
            human->LookAtPoint(seen.mPosition, true);
            SayPlain(*human, human->GetName().CStr(), "someone's in my arc, i'd better get back to that");
        }
    } else if (!mNoLookAround && (!onGun || !human->StaysOnGun())) {
        KQVector3 sensed(0.0f, 0.0f, 0.0f);
        bool has = human->GetSensedPosition(sensed);
        // Without a sensed position the nearest contact serves instead, if it is more than 2 units
        // away (4 squared).
        if (!has) {
            const std::uint32_t nearest = soldier.FindNearestContact(human->GetLocation());
            FiringTarget other;
            if (nearest != FiringSoldier::kNoID && soldier.LookUp(nearest, other) &&
                (other.mPosition - human->GetLocation()).LengthSquared() > 4.0f) {
                sensed = other.mPosition;
                has = true;
            }
        }
        KQVector3 v = has ? sensed - human->GetLocation() : KQVector3(0.0f, 0.0f, 0.0f);
        v.z = 0.0f;
        if (has && v.LengthSquared() > 0.01f) {
            v.Normalize();
            // Rounding can push the product of two unit vectors just past 1, where std::acos gives
            // no number. The clamp prevents that.
            const float c = std::clamp(v.Dot(human->GetGuardDirection()), -1.0f, 1.0f);
            if (std::acos(c) > mHalfAngle) {
                // Turns the guard without changing mDirection, so his own arc is remembered for
                // the return above.
                Guard(*human, v);
                Say(*human, ": There's nobody in my arc but i sense someone behind me, i'd better look around some");
                const ISimGun* gun = human->GetMannedGun();
                const VokConstants* constants = VokConstants::Get();
                const float limit = constants ? constants->GetGunAngleWide() : 1.5707964f;
                if (gun) {
                    const KQVector3 aim(std::cos(gun->GetAimHeading()), std::sin(gun->GetAimHeading()), 0.0f);
                    // The gun cannot follow him that far round. With it aimed along (1, 0) and the
                    // sense along (-1, 0) the angle is 3.14, over the default limit of 1.57, and
                    // he leaves the gun.
                    if (std::acos(std::clamp(aim.Dot(v), -1.0f, 1.0f)) > limit) human->UnmanStationaryGun();
                }
            }
            if (human->IsScriptControlled() || !human->IsUsingCover()) human->LookAtPoint(sensed, false);
            // Puts off HandleGun, which would otherwise send him back to the gun he has just left.
            mNextGunCheck = now + ai->Random().FloatRange(10.0f, 20.0f);
        }
    }
    // With a cover point the stance is left alone here, as it has to suit the cover.
    if (mAdjustStance && !human->HasCoverPoint()) {
        const FireTeamAI* team = human->GetFireTeamAI();
        const bool vale = team && team->GetCombatROE() == kCombatROEVale;
        const std::int32_t stance = ChooseStance(human->IsScriptControlled(), vale, human->GetStanceLimitFlag(),
                                                 human->GetSuppressionLevel(), human->GetDesiredStance());
        if (stance >= 0) human->SetDesiredStance(stance, -0.01f);
    }
    // Switches the covering state on for 3 to 5 seconds and off for 5 to 7. The random lengths
    // keep soldiers from moving in step.
    if (now > mNextCoverToggle) {
        if (human->IsCoveringArea()) {
            human->ClearCoveringArea();
            mNextCoverToggle = now + ai->Random().FloatRange(5.0f, 7.0f);
        } else {
            human->SetCoveringArea();
            mNextCoverToggle = now + ai->Random().FloatRange(3.0f, 5.0f);
        }
    }
}

// The started flag takes four bytes here, unlike the other flags. mLookedForCover is not saved.
void CoverAreaBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint32_t>(out, mStarted ? 1u : 0u);
    VokPutVector(out, mCoverLocation);
    VokPutVector(out, mDirection);
    VokPut<float>(out, mHalfAngle);
    VokPut<float>(out, mEndTime);
    VokPut<std::uint8_t>(out, mAdjustStance ? 1 : 0);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mGunID));
    VokPut<float>(out, mNextCoverToggle);
    VokPut<std::uint8_t>(out, mNoLookAround ? 1 : 0);
    VokPut<float>(out, mNextGunCheck);
}

bool CoverAreaBehavior::ReadFields(VokStreamReader& in) {
    // The flag is the first byte of its four.
    const bool started = (in.Get<std::uint32_t>() & 0xFFu) != 0;
    const KQVector3 location = in.Vector();
    const KQVector3 direction = in.Vector();
    const float half = in.Get<float>();
    const float end = in.Get<float>();
    const bool adjust = in.Get<std::uint8_t>() != 0;
    const auto gun = static_cast<std::int32_t>(in.Get<std::uint32_t>());
    const float toggle = in.Get<float>();
    const bool noLook = in.Get<std::uint8_t>() != 0;
    const float gunCheck = in.Get<float>();
    if (!in.Ok()) return false;
    mStarted = started;
    mCoverLocation = location;
    mDirection = direction;
    mHalfAngle = half;
    mEndTime = end;
    mAdjustStance = adjust;
    // An id that names nothing reads as none.
    mGunID = gun >= 0 && sim_lookup::GetVokSimController(static_cast<std::uint32_t>(gun)) ? gun : -1;
    mNextCoverToggle = toggle;
    mNoLookAround = noLook;
    mNextGunCheck = gunCheck;
    // A restored soldier may search for cover once more, since the earlier search is not part of
    // the record.
    mLookedForCover = false;
    return true;
}

// --- RideBehavior

void RideBehavior::Reset() {
    mState = kEnter;
    mVehicleName = KQString();
    mVehicleID = -1;
    mSeatFlag = false;
    mSeated = false;
    Behavior::Reset();
}

// Steps from entering to riding to having got out. The vehicle is found by id, or by name when the
// id is missing or names nothing any more.
void RideBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    const VokSimController* vehicle =
        mVehicleID >= 0 ? sim_lookup::GetSimVehicle(static_cast<std::uint32_t>(mVehicleID)) : nullptr;
    if (!vehicle) {
        const VokSimulationMgr* sim = VokSimulationMgr::Get();
        const VokSimController* named = sim ? sim->FindControllerByName(mVehicleName.CStr()) : nullptr;
        if (!named || !named->IsSimVehicle()) {
            // A vehicle gone while ridden ends the ride as well.
            KQASSERT_TEXT(mVehicleID >= 0, "false");
            KQChannelLine(0, human->GetName().CStr(), ": what moron told me to get into ", mVehicleName.CStr());
            completed = true;
            return;
        }
        vehicle = named;
        // Kept so that later ticks skip the search by name and can compare it with the vehicle the
        // body is riding.
        mVehicleID = static_cast<std::int32_t>(vehicle->GetGameObjectID());
    }
    switch (mState) {
        case kEnter: {
            human->SetDesiredStance(3, -0.01f);
            // The state changes as soon as the request goes out. Riding therefore includes the
            // time before he sits, and mSeated tells the two apart.
            mState = kRiding;
            Say(*human, ": entering vehicle: ", VehicleTypeName(vehicle));
            const auto object = static_cast<unsigned int>(mVehicleID);
            const auto soldier = static_cast<unsigned int>(human->GetControllerID());
            // Copied to a local because a lambda with [=] that names a member captures the this
            // pointer, and the message would then depend on this behaviour still existing.
            const bool seat = mSeatFlag;
            KQSendMessage(kMsgID_EnterVehicle, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [=](KQGameMessage* msg) {
                // The receiver reads the payload by position: vehicle, soldier, seat.
                msg->AddPayload(object);
                msg->AddPayload(soldier);
                msg->AddPayload(seat);
            });
            // The team may not engage while he rides; the riding state allows it again when the
            // vehicle has let him out.
            if (FireTeamAI* team = human->GetFireTeamAI()) team->SetEngagementAllowed(false);
            break;
        }
        case kRiding: {
            // Once seated, a soldier taken off by the vehicle itself (its unload step lets its
            // riders out) has ended his ride: it leaves with him, and his team may fight again.
            const SimHuman* body = human->GetSimHuman();
            // False also before he has sat down. Without the test of mSeated the ride would end on
            // the tick after the request.
            const bool seated = body && body->GetRiddenVehicleID() == mVehicleID;
            if (seated) {
                mSeated = true;
            } else if (mSeated) {
                if (FireTeamAI* team = human->GetFireTeamAI()) team->SetEngagementAllowed(true);
                mState = kGotOut;
                completed = true;
                break;
            }
            const auto* simVehicle = dynamic_cast<const SimVehicle*>(vehicle);
            // He gets out when the vehicle asks for it and has come to a stop; while it still
            // rolls he waits.
            if (simVehicle && simVehicle->ShouldRidersDismount() && !simVehicle->IsMoving()) {
                human->ExitVehicle();
                mState = kGotOut;
            }
            break;
        }
        // After getting out by himself the order is closed on the following tick.
        case kGotOut: completed = true; break;
        default: KQASSERT_TEXT(false, "false"); break;
    }
}

// Ends the ride from outside. The order itself is completed by the next ExecuteHuman call, which
// finds the state kGotOut.
void RideBehavior::Exit(HumanAI& human) {
    human.ExitVehicle();
    mState = kGotOut;
}

// The vehicle is saved by name, not by id. ReadFields sets the id to -1, and the first tick looks
// the name up again.
void RideBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::int32_t>(out, mState);
    KQString::WriteBinary(out, mVehicleName);
    VokPut<std::uint8_t>(out, mSeatFlag ? 1 : 0);
}

bool RideBehavior::ReadFields(VokStreamReader& in) {
    const std::int32_t state = in.Get<std::int32_t>();
    const KQString name = in.Text();
    const bool seat = in.Get<std::uint8_t>() != 0;
    if (!in.Ok()) return false;
    // ExecuteHuman's switch has no case outside this range and would not complete the order.
    if (state < kEnter || state > kGotOut) {
        in.Fail("ride state", static_cast<std::uint32_t>(state));
        return false;
    }
    mState = state;
    mVehicleName = name;
    mVehicleID = -1;
    mSeatFlag = seat;
    // Set again on the first tick that finds him still on board.
    mSeated = false;
    return true;
}

// --- MedicBehavior

void MedicBehavior::Reset() {
    mState = kFind;
    mMeetPoint = KQVector3(0.0f, 0.0f, 0.0f);
    mPatientID = -1;
    mPatientKnown = false;
    mTreatmentStarted = false;
    Behavior::Reset();
}

// Finds the patient, walks up to him, starts the treatment and waits until he is dead or back on
// his feet. The part before the switch follows the patient on each tick and can change the state
// the switch then acts on.
void MedicBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    Behavior::SetLocation(mMeetPoint);
    KQVector3 p(0.0f, 0.0f, 0.0f);
    SimHuman* patient = nullptr;
    if (mPatientKnown) {
        patient = dynamic_cast<SimHuman*>(sim_lookup::GetSimHuman(static_cast<std::uint32_t>(mPatientID)));
        if (!patient) {
            // The patient's id names no soldier any more: nobody to treat.
            Clear();
            completed = true;
            return;
        }
        // How far from the patient to stop: room for two probe radii and a margin.
        const float d = 2.0f * ProbeRadius() + kMeetMargin;
        p = patient->GetWorldPosition();
        const KQVector3& at = human->GetLocation();
        KQVector3 away = p - at;
        const float length = std::sqrt(away.LengthSquared());
        // Lies d short of the patient on the line between them. With the medic at (0, 0), the
        // patient at (10, 0) and d = 2 it is (8, 0).
        mMeetPoint = length > 0.0f ? p - away * (d / length) : p;
        // Tested in every state, so a treatment or a walk ends as soon as there is nothing left to
        // treat.
        if (patient->IsDead() || !patient->IsIncapacitated()) {
            mState = kFinished;
        } else if (mState != kWalking) {
            const KQVector3 gap = mMeetPoint - at;
            // The gap to the meeting point is over d when the patient is more than 2d away. With d
            // = 2, a distance of 10 leaves a gap of 8 and he walks; a distance of 4 leaves 2 and
            // he stays.
            if (gap.LengthSquared() > d * d) {
                Say(*human, ": catching up with target soldier");
                Clear();
                if (LocationBehavior* walk = LocationBehavior::Allocate()) {
                    walk->SetLocation(mMeetPoint);
                    walk->SetMoveMode(2);
                    PushBack(walk);
                }
                // In this state no new walk is planned. If the patient has moved meanwhile, the
                // test runs again after arrival and sends the medic on.
                mState = kWalking;
                return;
            }
        }
    }
    switch (mState) {
        case kFind:
            // An id of -1 means no patient has been named yet, and the order waits.
            if (mPatientKnown || mPatientID == -1) break;
            if (!sim_lookup::GetSimHuman(static_cast<std::uint32_t>(mPatientID))) {
                Clear();
                completed = true;
                return;
            }
            mPatientKnown = true;
            // The treatment begins on the next tick at the earliest, after the distance test has
            // had its turn.
            mState = kTreat;
            break;
        case kWalking:
            if (IsScriptEmpty()) {
                Say(*human, ": i must be there, eh?");
                human->LookAtPoint(p, true);
                mState = kTreat;
            } else {
                KQScript::Execute(ai);
            }
            break;
        case kTreat:
            human->LookAtPoint(p, true);
            // The state can come round again when the patient is moved and followed. The flag
            // keeps the treatment from being begun twice.
            if (!mTreatmentStarted) {
                if (SimHuman* body = human->GetSimHuman()) body->BeginTreatment(patient);
                mTreatmentStarted = true;
            }
            mState = kTreating;
            break;
        case kTreating: human->LookAtPoint(p, true); break;
        case kFinished: {
            const VokAIMgr* mgr = VokAIMgr::Get();
            IHumanAI* target = mgr ? mgr->GetHumanAIByID(static_cast<std::uint32_t>(mPatientID)) : nullptr;
            // A patient without an AI (a player's soldier) has no fire to hold.
            if (HumanAI* targetAI = HumanAI::Of(target)) HoldFireAfterTreatment(targetAI->GetHumanAICombat());
            // The type test on the top behaviour is what makes the static_cast below valid, so the
            // two must stay together.
            if (FireTeamAI* team = human->GetFireTeamAI())
                if (team->IsTopBehavior(kTeamDoActionBehaviorType))
                    MarkActionDone(*static_cast<TeamDoActionBehavior*>(team->TopBehavior()));
            Clear();
            completed = true;
            break;
        }
        default:
            KQASSERT_TEXT(false, "false");
            completed = true;
            break;
    }
}

// The state comes last here, though it is the first field in Reset. mPatientKnown is not written
// but worked out on loading.
void MedicBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mMeetPoint);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mPatientID));
    VokPut<std::uint8_t>(out, mTreatmentStarted ? 1 : 0);
    VokPut<std::int32_t>(out, mState);
}

bool MedicBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 meet = in.Vector();
    const auto patient = static_cast<std::int32_t>(in.Get<std::uint32_t>());
    const bool started = in.Get<std::uint8_t>() != 0;
    const std::int32_t state = in.Get<std::int32_t>();
    if (!in.Ok()) return false;
    // Refuses a state the switch in ExecuteHuman has no case for.
    if (state < kFind || state > kFinished) {
        in.Fail("medic state", static_cast<std::uint32_t>(state));
        return false;
    }
    mMeetPoint = meet;
    // An id that names no soldier reads as none.
    mPatientID = patient >= 0 && sim_lookup::GetSimHuman(static_cast<std::uint32_t>(patient)) ? patient : -1;
    // The patient was known in any state after kFind, provided his id still names a soldier.
    mPatientKnown = mPatientID != -1 && state != kFind;
    mTreatmentStarted = started;
    mState = state;
    return true;
}
