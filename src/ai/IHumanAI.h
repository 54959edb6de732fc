// IHumanAI: one soldier's AI as its fire team and the AI manager step it and set its alert
// level; IHumanAIFactory makes the soldiers' and vehicles' AIs and the path finder (the unit
// AI's layer installs it).
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class AI;
class FireTeamAI;
class IPathFinder;
class VehicleAIBase;
class VokSimController;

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
    virtual bool IsAvailable() const = 0;
    // Sets the body's alert level unless the level is locked.
    virtual void SetAlertLevel(std::int32_t level) = 0;
    // The soldier AI's script, name and AI-off switch.
    virtual AI& GetAI() = 0;
    // A new life of the soldier (a respawn): the script emptied, the reactions drawn again.
    virtual void ResetForNewLife() = 0;
    // The soldier's place in its team's formation: 0 the leader, then 1 ….
    virtual std::uint32_t GetFormationIndex() const { return 0; }
    virtual void SetFormationIndex(std::uint32_t index) { (void)index; }
    // The number members compare when they step around one another (lower gives way less).
    virtual void SetAvoidancePriority(std::int32_t priority) { (void)priority; }
    // The soldier leaves the stationary gun he mans (nothing when he mans none).
    virtual void UnmanStationaryGun() {}
    // A plan step holds the soldier's alert level (and its team's alert state) below combat.
    virtual bool IsAlertLocked() const { return false; }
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
