/*
 * Builds configured behaviours for callers that hold only the IBehaviorMaker interface, and also
 * holds the timing and streaming of DelayBehavior. Install has to run before the interface can
 * hand out this maker. A Make function takes an object from its type's pool, fills it through its
 * setters and returns it as a plain Behavior, or null when the pool gives none. Paths and zones
 * are made empty and filled afterwards by the Add functions, which recognise the concrete type by
 * its type tag.
 */
#include "behaviors/BehaviorMaker.h"

#include "ai/MissionPlans.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/OrderBehaviors.h"
#include "behaviors/PlanStepBehaviors.h"
#include "behaviors/SoldierBehaviors.h"
#include "behaviors/TeamEscortHumanBehavior.h"
#include "behaviors/TeamRegroupBehavior.h"
#include "behaviors/TeamCoverBehavior.h"
#include "behaviors/TeamMoves.h"
#include "behaviors/TeamRestartPlan.h"
#include "behaviors/TeamStateChange.h"
#include "behaviors/VehicleBehaviors.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"

namespace {

// The maker has static storage, so the pointer that Install hands over stays valid while the
// program runs and nobody has to free it.
BehaviorMaker gMaker;

// The behaviour from its pool, configured by set; null while the pools are not built.
template <typename T, typename Set>
Behavior* Make(Set set) {
    T* made = T::Allocate();
    // The setters run only on a real object, so the lambdas can take a reference without testing
    // it. They capture by reference, which is sound because set is called before Make returns.
    if (made) set(*made);
    return made;
}

}  // namespace

void BehaviorMaker::Install() { IBehaviorMaker::Set(&gMaker); }

Behavior* BehaviorMaker::MakeDelay(float seconds) {
    return Make<DelayBehavior>([&](DelayBehavior& b) { b.SetDelay(seconds); });
}

Behavior* BehaviorMaker::MakeTeamAnimation(const KQString& file) {
    return Make<TeamAnimationBehavior>([&](TeamAnimationBehavior& b) { b.SetMotionName(file); });
}

Behavior* BehaviorMaker::MakeTeamVoice(const KQString& file) {
    return Make<TeamVoiceBehavior>([&](TeamVoiceBehavior& b) { b.SetVoiceFile(file); });
}

Behavior* BehaviorMaker::MakeTeamStateChange(std::int32_t kind, std::int32_t value, bool flag,
                                             const KQString& vehicleName) {
    return Make<TeamStateChange>([&](TeamStateChange& b) {
        b.SetChange(kind, value, flag ? 1 : 0);
        // The name is passed on only for the enter-vehicle kind; for other kinds the argument is
        // ignored.
        if (kind == TeamStateChange::kKind_EnterVehicle) b.SetVehicleName(vehicleName);
    });
}

Behavior* BehaviorMaker::MakeTeamCover(const KQVector3& position, const KQVector3& direction, float halfAngle,
                                       float time) {
    return Make<TeamCoverBehavior>([&](TeamCoverBehavior& b) {
        b.SetCoverLocation(position);
        b.SetThreatDirection(direction);
        b.SetCoverHalfAngle(halfAngle);
        b.SetDuration(time);
    });
}

// The path starts without points from here; the caller adds them with AddPathPoint, after checking
// for null, since that function takes a reference.
Behavior* BehaviorMaker::MakeTeamPath(bool repeat, bool cycle) {
    return Make<TeamPathBehavior>([&](TeamPathBehavior& b) { b.SetRepeatMode(repeat, cycle); });
}

void BehaviorMaker::AddPathPoint(Behavior& path, const KQVector3& point) {
    // The tag is compared before the static_cast, which checks nothing itself. A behaviour of
    // another type is left untouched, without an error.
    if (path.Type() == kTeamPathBehaviorType) static_cast<TeamPathBehavior&>(path).AddPoint(point);
}

// Only the type is chosen here. The area comes afterwards through AddZoneCircle and AddZoneBox,
// which accept either zone type.
Behavior* BehaviorMaker::MakeTeamZone(bool defend) {
    if (defend) return TeamDefendZoneBehavior::Allocate();
    return TeamPatrolZoneBehavior::Allocate();
}

// Patrol and defend zones are separate classes, each with its own AddCircle, so the tag picks the
// cast. Any other behaviour is ignored.
void BehaviorMaker::AddZoneCircle(Behavior& zone, const KQVector3& centre, float radius) {
    if (zone.Type() == kTeamPatrolZoneBehaviorType) static_cast<TeamPatrolZoneBehavior&>(zone).AddCircle(centre, radius);
    if (zone.Type() == kTeamDefendZoneBehaviorType) static_cast<TeamDefendZoneBehavior&>(zone).AddCircle(centre, radius);
}

// Works like AddZoneCircle. The two corners are passed on in the order given, without sorting them
// into minimum and maximum here.
void BehaviorMaker::AddZoneBox(Behavior& zone, const KQVector3& corner0, const KQVector3& corner1) {
    if (zone.Type() == kTeamPatrolZoneBehaviorType) static_cast<TeamPatrolZoneBehavior&>(zone).AddRect(corner0, corner1);
    if (zone.Type() == kTeamDefendZoneBehaviorType) static_cast<TeamDefendZoneBehavior&>(zone).AddRect(corner0, corner1);
}

Behavior* BehaviorMaker::MakeTeamRestartPlan(std::int32_t planID) {
    return Make<TeamRestartPlan>([&](TeamRestartPlan& b) { b.SetPlanIndex(planID); });
}

Behavior* BehaviorMaker::MakeDestroyTarget(std::int32_t gameObjectID, const KQVector3& location) {
    return Make<DestroyTargetBehavior>([&](DestroyTargetBehavior& b) {
        b.SetTargetID(gameObjectID);
        b.SetTargetLocation(location);
    });
}

// The vehicle is given by name, not by id, and range becomes the arrival distance. MakeTeamFollow
// takes the same kind of arguments but sets a follow distance.
Behavior* BehaviorMaker::MakeEscortVehicle(const KQString& vehicleName, float range) {
    return Make<EscortVehicleBehavior>([&](EscortVehicleBehavior& b) {
        b.SetTargetName(vehicleName);
        b.SetArrivalDistance(range);
    });
}

Behavior* BehaviorMaker::MakeTeamFollow(const KQString& targetName, float range) {
    return Make<TeamFollowBehavior>([&](TeamFollowBehavior& b) {
        b.SetTargetName(targetName);
        b.SetFollowDistance(range);
    });
}

// The minimum run distance is stored as the behaviour's minimum cover distance, separately from
// the blast radius.
Behavior* BehaviorMaker::MakeRunFromExplosion(const KQVector3& location, float radius, float minRunDistance) {
    return Make<RunFromExplosionBehavior>([&](RunFromExplosionBehavior& b) {
        b.SetExplosionLocation(location);
        b.SetBlastRadius(radius);
        b.SetMinCoverDistance(minRunDistance);
    });
}

// Sets the direct and shooting flags but leaves the move mode as the pool delivers it.
// MakeLocation does the reverse, so the two are not interchangeable.
Behavior* BehaviorMaker::MakeLocationLeg(const KQVector3& point, bool pathLeg, bool shootWhileMoving) {
    return Make<LocationBehavior>([&](LocationBehavior& b) {
        b.SetLocation(point);
        b.SetDirect(pathLeg);
        b.SetShootWhileMoving(shootWhileMoving);
    });
}

// A negative mStartTime means that the wait has not begun; the first call only notes the time.
// Later calls compare strictly: a delay of 2 begun at 10.0 is still waiting at 12.0 and done at
// 12.1. Even a delay of 0 needs a second call at a later time. Without a clock the time stays 0,
// so a delay of 0 or more does not complete.
void DelayBehavior::Wait(bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    const float now = KQClockMgr::Get() ? KQClockMgr::GameTime() : 0.0f;
    if (mStartTime < 0.0f) {
        mStartTime = now;
        completed = false;
        return;
    }
    completed = now - mStartTime > mDelay;
}

// The start time is streamed as well, so a restored delay carries on from its old start. A
// negative value restores a wait that has not begun.
void DelayBehavior::WriteFields(std::ostream& out) const {
    VokPut<float>(out, mDelay);
    VokPut<float>(out, mStartTime);
}

bool DelayBehavior::ReadFields(VokStreamReader& in) {
    const float delay = in.Get<float>();
    const float start = in.Get<float>();
    // Both values must have been read before either is stored, so a short record leaves the delay
    // unchanged.
    if (!in.Ok()) return false;
    mDelay = delay;
    mStartTime = start;
    return true;
}

// The value is a float here, whereas MakeTeamStateChange takes an integer.
Behavior* BehaviorMaker::MakeVehicleStateChange(std::int32_t kind, float value, bool flag) {
    return Make<VehicleStateChange>([&](VehicleStateChange& b) { b.Set(kind, value, flag); });
}

Behavior* BehaviorMaker::MakeVehicleRestartPlan(std::int32_t planID) {
    return Make<VehicleRestartPlan>([&](VehicleRestartPlan& b) { b.SetPlanIndex(planID); });
}

Behavior* BehaviorMaker::MakeVehicleDestroyTarget(std::int32_t gameObjectID, const KQVector3& location) {
    return Make<VehicleDestroyTargetBehavior>([&](VehicleDestroyTargetBehavior& b) {
        b.SetTargetID(gameObjectID);
        b.SetTargetLocation(location);
    });
}

Behavior* BehaviorMaker::MakeVehicleUnload() { return VehicleUnloadBehavior::Allocate(); }

// The position is set as the destination, and the whole route point is stored beside it.
Behavior* BehaviorMaker::MakeVehicleLocation(const VehicleRoutePoint& point) {
    return Make<VehicleLocationBehavior>([&](VehicleLocationBehavior& b) {
        b.SetDestination(point.mPosition);
        b.SetRoutePoint(point);
    });
}

Behavior* BehaviorMaker::MakeTeamRegroup(const KQVector3& destination, std::int32_t mergeEE, std::int32_t mergeTo) {
    return Make<TeamRegroupBehavior>([&](TeamRegroupBehavior& b) {
        b.SetDestination(destination);
        b.SetMergeEE(mergeEE);
        b.SetMergeTo(mergeTo);
    });
}

// The move mode is set whatever its value; a negative one is not treated as "leave as it is".
Behavior* BehaviorMaker::MakeLocation(const KQVector3& point, std::int32_t moveMode) {
    return Make<LocationBehavior>([&](LocationBehavior& b) {
        b.SetLocation(point);
        b.SetMoveMode(moveMode);
    });
}

Behavior* BehaviorMaker::MakeRunForCover(const KQVector3& threat, float radius) {
    return Make<RunForCoverBehavior>([&](RunForCoverBehavior& b) {
        b.SetThreatLocation(threat);
        b.SetSearchRadius(radius);
    });
}

Behavior* BehaviorMaker::MakeTeamLocation(const KQVector3& point) {
    return Make<TeamLocationBehavior>([&](TeamLocationBehavior& b) { b.SetLocation(point); });
}

Behavior* BehaviorMaker::MakeTeamTakeCover(bool checkLeader) {
    return Make<TeamTakeCoverBehavior>([&](TeamTakeCoverBehavior& b) { b.SetCheckLeader(checkLeader); });
}

// The action, the target id and the location are all stored, whichever action it is. The order is
// closed later through TeamDoActionBehavior::MarkDoneFor, which the soldier's own action calls
// when it finishes.
Behavior* BehaviorMaker::MakeTeamDoAction(std::int32_t action, std::int32_t targetID, const KQVector3& location) {
    return Make<TeamDoActionBehavior>([&](TeamDoActionBehavior& b) {
        b.SetAction(action);
        b.SetTargetID(targetID);
        b.SetLocation(location);
    });
}

Behavior* BehaviorMaker::MakeTeamEscortHuman(std::uint32_t soldierID) {
    return Make<TeamEscortHumanBehavior>([&](TeamEscortHumanBehavior& b) { b.SetTargetID(soldierID); });
}

// Takes a soldier id as MakeTeamEscortHuman does, but also sets the arrival distance, which the
// escort leaves as the pool delivers it.
Behavior* BehaviorMaker::MakeTeamProtectFriendly(std::uint32_t soldierID, float arrivalDistance) {
    return Make<TeamProtectFriendlyBehavior>([&](TeamProtectFriendlyBehavior& b) {
        b.SetTargetID(soldierID);
        b.SetArrivalDistance(arrivalDistance);
    });
}

Behavior* BehaviorMaker::MakeTeamSuppress(const KQVector3& location) {
    return Make<TeamSuppressBehavior>([&](TeamSuppressBehavior& b) { b.SetTargetLocation(location); });
}
