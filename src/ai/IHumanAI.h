// IHumanAI: one soldier's AI as its fire team and the AI manager step it and set its alert
// level; IHumanAIFactory makes the soldiers' and vehicles' AIs and the path finder (the unit
// AI's layer installs it).
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class AI;
class FireTeamAI;
class IPathFinder;
class VehicleAIBase;
class VokSimController;

// The AI item types of a soldier's inventory, as HasItemType asks about them.
enum HumanAIItemType : std::int32_t {
    kNoHumanAIItemType = 0,
    kFirearmHumanAIItemType,
    kSniperRifleHumanAIItemType,
    kGrenadeHumanAIItemType,
    kDemoChargeHumanAIItemType,
    kAT4HumanAIItemType,
    kLaserDesignatorHumanAIItemType,
};

class IHumanAI {
public:
    virtual ~IHumanAI() = default;

    // The game-object id of the soldier's body.
    virtual std::uint32_t GetControllerID() const = 0;
    // The body of this frame (null: gone); the manager hands it over before any update.
    virtual void BindBody(VokSimController* body) = 0;
    virtual VokSimController* GetBody() const = 0;
    virtual void SetFireTeam(FireTeamAI* team) = 0;
    virtual FireTeamAI* GetFireTeam() const = 0;
    // The soldier's frame.
    virtual void Update() = 0;
    // False when the body is out of action or terrified (alert level 4).
    virtual bool AcceptingOrders() const = 0;
    // Sets the body's alert level unless the level is locked.
    virtual void SetAlertLevel(std::int32_t level) = 0;
    // The soldier AI's script, name and AI-off switch.
    virtual AI& GetAI() = 0;
    // A new life of the soldier (a respawn): the script emptied, the reactions drawn again.
    virtual void ResetForNewLife() = 0;
    // The soldier's place in its team's formation: 0 the leader, then 1 ….
    virtual std::uint32_t GetFormationSlot() const { return 0; }
    virtual void SetFormationSlot(std::uint32_t index) { (void)index; }
    // The number members compare when they step around one another (lower gives way less).
    virtual void SetAvoidancePriority(std::int32_t priority) { (void)priority; }
    // The soldier leaves the stationary gun he mans (nothing when he mans none).
    virtual void UnmanStationaryGun() {}
    // A plan step holds the soldier's alert level (and its team's alert state) below combat.
    virtual bool IsAlertLocked() const { return false; }

    // What the fire team asks of and tells its members; the defaults are a soldier who
    // carries nothing special and is never suppressed.
    // Looks at the point (urgent: at once; pause: holds the look a moment).
    virtual void GlanceAt(const KQVector3& point, bool urgent, bool pause) { (void)point, (void)urgent, (void)pause; }
    // 0 none to 3 pinned.
    virtual std::int32_t GetSuppressionLevel() const { return 0; }
    virtual void AddAllClearSuppression() {}
    virtual void AddFriendDeathSuppression(std::int32_t count) { (void)count; }
    virtual bool IsOutdoors() const { return true; }
    // Clear for suppressive fire toward the point.
    virtual bool IsLineOfFireClear(const KQVector3& point) const {
        (void)point;
        return true;
    }
    // The soldier's own fixed draw in [0, 1).
    virtual float GetRandomPhase() const { return 0.0f; }
    // The weapon handling's choice to suppress.
    virtual bool GetSuppressFlag() const { return false; }
    // A loaded launcher in hand.
    virtual bool IsHoldingAT4() const { return false; }
    virtual std::int32_t CountItemsOfType1() const { return 0; }
    // The point the soldier watches, and the facing he leads the formation by: by default
    // 10 m ahead of his body and its facing ((1, 0, 0) without a body).
    virtual KQVector3 GetWatchPoint() const;
    virtual KQVector3 GetLeaderFacing() const;
    // Where a held soldier stays.
    virtual void SetProgressPoint(const KQVector3& point) { (void)point; }
    virtual void SetFocusPaused(bool on) { (void)on; }

    // What the squad orders ask of a soldier of the player's platoon; the defaults are a
    // soldier of the platoon's own who carries nothing and was never moved.
    // The fire-team slot he was in before his last change of fire team (-1: none).
    virtual std::int32_t GetLastFireTeamIndex() const { return -1; }
    // He joined the player's squad from outside the platoon.
    virtual bool HasJoinedKorrinTeam() const { return false; }
    // He waits for the player's squad to come and take him in.
    virtual bool IsKorrinJoinPending() const { return false; }
    // He may be escorted (a prisoner, a hostage).
    virtual bool IsEscortable() const { return false; }
    // He is in a fire team with an active member, or runs a medic behaviour.
    virtual bool IsInActiveTeam() const;
    // The console's peek: a look round the side (left or right) for a moment.
    virtual void Peek(bool left) { (void)left; }
    // Some item he carries is of that AI item type (1 firearm ... 6 designator).
    virtual bool HasItemType(std::int32_t type) const { (void)type; return false; }
};

class IHumanAIFactory : public KQServiceSlot<IHumanAIFactory> {
public:
    virtual ~IHumanAIFactory() = default;
    // A new AI for the soldier of that id, owned by the caller (a stream read makes it with
    // AI::kNoController and reads the id).
    virtual IHumanAI* CreateHumanAI(std::uint32_t gameObjectID) = 0;
    // A new AI for the vehicle of that id and kind (0 ground, 1 helicopter, 2 jet), owned by
    // the caller; null when the factory makes none.
    virtual VehicleAIBase* CreateVehicleAI(std::uint32_t gameObjectID, std::uint8_t kind) {
        (void)gameObjectID, (void)kind;
        return nullptr;
    }
    // The path finder, owned by the caller; null when the factory makes none.
    virtual IPathFinder* CreatePathFinder() { return nullptr; }
};
