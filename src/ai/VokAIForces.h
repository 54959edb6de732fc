// VokAIForces: the AI manager's face to the simulation's force creation and respawn
// (ISimForceAI): each operation finds the unit by its indices or game-object id and hands it
// to the manager's own creation, plan and reset operations. The manager owns the one instance.
#pragma once

#include <cstdint>

#include "simulation/forces/ISimForceAI.h"

class VokAIMgr;

class VokAIForces final : public ISimForceAI {
public:
    explicit VokAIForces(VokAIMgr& mgr) : mMgr(mgr) {}

    bool CreateCompanyAI(std::uint32_t company, const char* name) override;
    bool CreatePlatoonAI(std::uint32_t company, std::uint32_t platoon, const char* name) override;
    void AddStation(std::uint32_t company, std::uint32_t platoon, std::int32_t stationID, const KQVector3& position,
                    const KQVector3& facing, float facingDistance, std::int32_t priority, std::uint8_t flag) override;
    bool CreateFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team, const char* name,
                          bool scriptControlled) override;
    // The plan given to the fire team of those indices (asserted to exist).
    void AssignFireTeamPlan(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                            const SetupFileData& setup, std::int32_t planID) override;
    bool CreateHumanAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team, std::uint32_t member,
                       const char* name, std::uint32_t gameObjectID) override;
    bool CreateVehicleAI(VehicleKind kind, std::uint32_t company, std::uint32_t vehicle, const char* name,
                         std::uint32_t gameObjectID) override;
    // The plan given to the vehicle AI of that vehicle (asserted to exist).
    void AssignVehiclePlan(std::uint32_t gameObjectID, const SetupFileData& setup, std::int32_t planID) override;
    bool ResetHumanAI(std::uint32_t gameObjectID) override;
    bool RestartVehicleAI(std::uint32_t gameObjectID) override;
    // The vehicle's AI reacts to the hit.
    void NotifyVehicleDamaged(std::uint32_t gameObjectID, bool destroyed) override;
    bool HasPlatoonAI(std::uint32_t company, std::uint32_t platoon) const override;
    bool HasFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const override;
    void ResetFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) override;
    void OnFireTeamRespawned(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) override;
    bool NotifyPlayerStartedShooting(std::uint32_t gameObjectID) override;
    bool NotifyPlayerThrewItem(std::uint32_t gameObjectID) override;
    // The path finder's work arrays for the map just loaded, and its memory report.
    void InitPathFinding() override;
    void LogPathFinderMemoryStats() const override;
    void BuildVehiclePaths() override;

private:
    VokAIMgr& mMgr;
};
