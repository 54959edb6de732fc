// ISimForceAI: what force creation, respawn and the shot handlers ask of the AI manager: the
// AI of each new company, platoon, fire team, soldier and vehicle, their stations and plans,
// the reset of a soldier's or vehicle's AI for a new life, a respawned fire team's AI, what a player's fire team hears of
// the player, a soldier's script control and behavior text, and a vehicle's damage. The AI
// manager implements it; while none is installed the forces are made without AI.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"

class SetupFileData;

class ISimForceAI : public KQServiceSlot<ISimForceAI> {
public:
    enum class VehicleKind : std::uint8_t { kGround, kHelicopter, kJet };

    virtual ~ISimForceAI() = default;

    // Each answers false when the AI could not be made.
    virtual bool CreateCompanyAI(std::uint32_t company, const char* name) = 0;
    virtual bool CreatePlatoonAI(std::uint32_t company, std::uint32_t platoon, const char* name) = 0;
    virtual void AddStation(std::uint32_t company, std::uint32_t platoon, std::int32_t stationID,
                            const KQVector3& position, const KQVector3& facing, float arc, std::int32_t setting,
                            std::uint8_t flag) = 0;
    virtual bool CreateFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team, const char* name,
                                  bool scriptControlled) = 0;
    virtual void AssignFireTeamPlan(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                    const SetupFileData& setup, std::int32_t planID) = 0;
    // Made and started on its soldier.
    virtual bool CreateHumanAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team, std::uint32_t member,
                               const char* name, std::uint32_t gameObjectID) = 0;
    // Made and reset.
    virtual bool CreateVehicleAI(VehicleKind kind, std::uint32_t company, std::uint32_t vehicle, const char* name,
                                 std::uint32_t gameObjectID) = 0;
    virtual void AssignVehiclePlan(std::uint32_t gameObjectID, const SetupFileData& setup, std::int32_t planID) = 0;
    // The existing AI of a soldier (reset for a new life) or vehicle (restarted); false when
    // it has none.
    virtual bool ResetHumanAI(std::uint32_t gameObjectID) = 0;
    virtual bool RestartVehicleAI(std::uint32_t gameObjectID) = 0;
    // What enemy respawn asks of a managed platoon's AIs: whether they exist, a fire team's
    // AI emptied before its members come back, and told when they have.
    virtual bool HasPlatoonAI(std::uint32_t company, std::uint32_t platoon) const {
        (void)company, (void)platoon;
        return false;
    }
    virtual bool HasFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const {
        (void)company, (void)platoon, (void)team;
        return false;
    }
    virtual void ResetFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) {
        (void)company, (void)platoon, (void)team;
    }
    virtual void OnFireTeamRespawned(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) {
        (void)company, (void)platoon, (void)team;
    }
    // The path finder of the loaded map.
    virtual void InitPathFinding() {}
    // The mission's vehicle grid is read (or it has none): the vehicles' path networks anew.
    virtual void BuildVehiclePaths() {}
    // The behavior script of the fire team of a player's soldier hears that the player
    // started shooting, or threw an item; false when the soldier has no AI.
    virtual bool NotifyPlayerStartedShooting(std::uint32_t gameObjectID) {
        (void)gameObjectID;
        return false;
    }
    virtual bool NotifyPlayerThrewItem(std::uint32_t gameObjectID) {
        (void)gameObjectID;
        return false;
    }
    // The soldier's AI follows the mission script; false when it has none.
    virtual bool IsHumanAIScriptControlled(std::uint32_t gameObjectID) const {
        (void)gameObjectID;
        return false;
    }
    // The soldier's AI appends the text of its behaviors (nothing without an AI).
    virtual void DescribeHumanAIBehavior(std::uint32_t gameObjectID, KQString& text) const {
        (void)gameObjectID, (void)text;
    }
    // The path finder's memory report on channel 0 (nothing without a path finder).
    virtual void LogPathFinderMemoryStats() const {}
    // A vehicle's AI learns that its vehicle was damaged (destroyed with the flag).
    virtual void NotifyVehicleDamaged(std::uint32_t gameObjectID, bool destroyed) {
        (void)gameObjectID, (void)destroyed;
    }
};
