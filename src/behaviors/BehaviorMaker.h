// BehaviorMaker: the behaviours' layer's IBehaviorMaker: each behaviour from its class's pool,
// given what it is made with. Installed with the behaviour table.
#pragma once

#include "ai/IBehaviorMaker.h"

// Hands out behaviours as plain Behavior pointers, so a caller that knows only IBehaviorMaker can
// get one without including the concrete class. Settings go in with the make call, except for
// paths and zones: their points and shapes are added afterwards, one per call, to the behaviour
// that was returned. The class has no data members, so nothing is remembered in it between a make
// call and the add calls that follow.
class BehaviorMaker final : public IBehaviorMaker {
public:
    // The one maker, installed behind IBehaviorMaker::Get.
    static void Install();

    Behavior* MakeDelay(float seconds) override;
    Behavior* MakeTeamAnimation(const KQString& file) override;
    Behavior* MakeTeamVoice(const KQString& file) override;
    Behavior* MakeTeamStateChange(std::int32_t kind, std::int32_t value, bool flag,
                                  const KQString& vehicleName) override;
    Behavior* MakeTeamCover(const KQVector3& position, const KQVector3& direction, float halfAngle,
                            float time) override;
    // Takes no points: the caller keeps the returned behaviour and passes it to AddPathPoint once
    // for each point.
    Behavior* MakeTeamPath(bool repeat, bool cycle) override;
    // The parameter is the base type, so the compiler accepts any behaviour here; the caller has
    // to pass one that came from MakeTeamPath.
    void AddPathPoint(Behavior& path, const KQVector3& point) override;
    Behavior* MakeTeamZone(bool defend) override;
    // As with paths, the zone has to be one that MakeTeamZone returned, and each call hands over
    // one shape.
    void AddZoneCircle(Behavior& zone, const KQVector3& centre, float radius) override;
    void AddZoneBox(Behavior& zone, const KQVector3& corner0, const KQVector3& corner1) override;
    Behavior* MakeTeamRestartPlan(std::int32_t planID) override;
    Behavior* MakeDestroyTarget(std::int32_t gameObjectID, const KQVector3& location) override;
    Behavior* MakeEscortVehicle(const KQString& vehicleName, float range) override;
    Behavior* MakeTeamFollow(const KQString& targetName, float range) override;
    Behavior* MakeRunFromExplosion(const KQVector3& location, float radius, float minRunDistance) override;
    Behavior* MakeLocationLeg(const KQVector3& point, bool pathLeg, bool shootWhileMoving) override;
    Behavior* MakeRunForCover(const KQVector3& threat, float radius) override;
    Behavior* MakeLocation(const KQVector3& point, std::int32_t moveMode) override;
    Behavior* MakeTeamRegroup(const KQVector3& destination, std::int32_t mergeEE, std::int32_t mergeTo) override;
    Behavior* MakeTeamLocation(const KQVector3& point) override;
    Behavior* MakeTeamTakeCover(bool checkLeader) override;
    Behavior* MakeTeamDoAction(std::int32_t action, std::int32_t targetID, const KQVector3& location) override;
    // Soldier ids are unsigned in this interface, while game object, target and plan ids are
    // signed.
    Behavior* MakeTeamEscortHuman(std::uint32_t soldierID) override;
    Behavior* MakeTeamProtectFriendly(std::uint32_t soldierID, float arrivalDistance) override;
    Behavior* MakeTeamSuppress(const KQVector3& location) override;
    Behavior* MakeVehicleStateChange(std::int32_t kind, float value, bool flag) override;
    Behavior* MakeVehicleRestartPlan(std::int32_t planID) override;
    Behavior* MakeVehicleDestroyTarget(std::int32_t gameObjectID, const KQVector3& location) override;
    Behavior* MakeVehicleUnload() override;
    Behavior* MakeVehicleLocation(const VehicleRoutePoint& point) override;
};
