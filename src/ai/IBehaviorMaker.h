// IBehaviorMaker: the pooled behaviours that the AI levels below the behaviours' layer put in
// scripts (a mission plan's steps, an order's completion marker, a run from an explosion),
// each taken from its pool and configured. The behaviours' layer installs it with its table;
// every operation answers null while the pools are not built.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"

class Behavior;
struct VehicleRoutePoint;

// What the one soldier of a team's special action does (3 and 6 are no action).
enum TeamActionKind : std::int32_t {
    kTeamActionPlantDemo = 0,
    kTeamActionMedic = 1,
    kTeamActionLaze = 2,
    kTeamActionUseObject = 4,
    kTeamActionAttackVehicle = 5,
    kTeamActionNone = 7,
};

class IBehaviorMaker : public KQServiceSlot<IBehaviorMaker> {
public:
    virtual ~IBehaviorMaker() = default;

    // ---- fire teams (and soldiers, for the delay)
    virtual Behavior* MakeDelay(float seconds) = 0;
    virtual Behavior* MakeTeamAnimation(const KQString& file) = 0;
    virtual Behavior* MakeTeamVoice(const KQString& file) = 0;
    // A TeamStateChange of (kind, value, flag); kind 9 also takes the vehicle's name.
    virtual Behavior* MakeTeamStateChange(std::int32_t kind, std::int32_t value, bool flag,
                                          const KQString& vehicleName) = 0;
    virtual Behavior* MakeTeamCover(const KQVector3& position, const KQVector3& direction, float halfAngle,
                                    float time) = 0;
    virtual Behavior* MakeTeamPath(bool repeat, bool cycle) = 0;
    virtual void AddPathPoint(Behavior& path, const KQVector3& point) = 0;
    // The zone behaviours: patrol (defend false) or defend, and their zones.
    virtual Behavior* MakeTeamZone(bool defend) = 0;
    virtual void AddZoneCircle(Behavior& zone, const KQVector3& centre, float radius) = 0;
    virtual void AddZoneBox(Behavior& zone, const KQVector3& corner0, const KQVector3& corner1) = 0;
    virtual Behavior* MakeTeamRestartPlan(std::int32_t planID) = 0;
    virtual Behavior* MakeDestroyTarget(std::int32_t gameObjectID, const KQVector3& location) = 0;
    virtual Behavior* MakeEscortVehicle(const KQString& vehicleName, float range) = 0;
    virtual Behavior* MakeTeamFollow(const KQString& targetName, float range) = 0;
    virtual Behavior* MakeRunFromExplosion(const KQVector3& location, float radius, float minRunDistance) = 0;
    // ---- soldiers
    // One leg of a walk to the point (pathLeg: a leg of a found route, walked straight).
    virtual Behavior* MakeLocationLeg(const KQVector3& point, bool pathLeg, bool shootWhileMoving) {
        (void)point, (void)pathLeg, (void)shootWhileMoving;
        return nullptr;
    }
    // A soldier's run for cover from the threat point within the radius.
    virtual Behavior* MakeRunForCover(const KQVector3& threat, float radius) = 0;
    // A soldier's walk to a point in a movement mode (2: to his new fire team).
    virtual Behavior* MakeLocation(const KQVector3& point, std::int32_t moveMode) = 0;
    // The end of a regroup order: the point, the slot that merges and the slot it merges into.
    virtual Behavior* MakeTeamRegroup(const KQVector3& destination, std::int32_t mergeEE, std::int32_t mergeTo) = 0;
    // ---- the squad orders' fire-team behaviours
    // The team's move to the point.
    virtual Behavior* MakeTeamLocation(const KQVector3& point) = 0;
    // The team's run for cover; with the leader check it first asks whether anyone is alert.
    virtual Behavior* MakeTeamTakeCover(bool checkLeader) = 0;
    // One soldier's action (TeamActionKind) on a game object (-1: none) or at a point.
    virtual Behavior* MakeTeamDoAction(std::int32_t action, std::int32_t targetID, const KQVector3& location) = 0;
    virtual Behavior* MakeTeamEscortHuman(std::uint32_t soldierID) = 0;
    virtual Behavior* MakeTeamProtectFriendly(std::uint32_t soldierID, float arrivalDistance) = 0;
    // Every member that can fire suppresses the location.
    virtual Behavior* MakeTeamSuppress(const KQVector3& location) = 0;

    // ---- vehicles
    virtual Behavior* MakeVehicleStateChange(std::int32_t kind, float value, bool flag) = 0;
    virtual Behavior* MakeVehicleRestartPlan(std::int32_t planID) = 0;
    virtual Behavior* MakeVehicleDestroyTarget(std::int32_t gameObjectID, const KQVector3& location) = 0;
    virtual Behavior* MakeVehicleUnload() = 0;
    virtual Behavior* MakeVehicleLocation(const VehicleRoutePoint& point) = 0;
};
