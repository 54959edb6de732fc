// SimEnemyRespawnHost: what enemy respawn asks of the running game, answered by the rules
// manager's force set-up, the game objects, the current mission's zones, the main clock and
// the simulation's random generator. The simulation manager installs it.
#pragma once

#include <cstdint>

#include "sim/respawn/IEnemyRespawnHost.h"

class VokSimController;

class SimEnemyRespawnHost final : public IEnemyRespawnHost {
public:
    // Brings one soldier back at the point found for it; the simulation manager's respawn
    // of a soldier installs it. Without one every soldier's respawn fails (and is logged).
    using RespawnFunction = bool (*)(const EnemyRespawnSoldier& soldier);
    // Random points tried inside a zone before the search gives up.
    static constexpr int kZoneTries = 10;

    // The one host, which the simulation manager hands to enemy respawn while it lives.
    static SimEnemyRespawnHost& Instance();

    void SetRespawnFunction(RespawnFunction respawn) { mRespawn = respawn; }

    float GetCurrentTime() override;
    const SetupFileData* GetSetupData() override;
    std::int32_t GetNumFireTeams(std::int32_t company, std::int32_t platoon) override;
    std::int32_t GetNumMembers(std::int32_t company, std::int32_t platoon, std::int32_t team) override;
    std::int32_t GetMemberID(std::int32_t company, std::int32_t platoon, std::int32_t team, std::int32_t k) override;
    std::int32_t GetAllegiance(std::int32_t company) override;
    // The units' AI, through the AI manager's ISimForceAI; without one a unit whose set-up
    // exists is taken to have one, and the AI's own steps (reset, plan, respawned) do nothing.
    bool HasPlatoonAI(std::int32_t company, std::int32_t platoon) override;
    bool HasFireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team) override;
    // Members whose soldier exists and is not out of action.
    std::int32_t GetPlatoonActiveMembers(std::int32_t company, std::int32_t platoon) override;
    std::int32_t GetFireTeamActiveMembers(std::int32_t company, std::int32_t platoon, std::int32_t team) override;
    // No soldier behind the id; down when disabled and out of action.
    EnemyRespawnMember GetMemberState(std::int32_t objectID) override;
    void ResetFireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team) override;
    // Up to kZoneTries random points in the zone's bounds, the first the zone contains, at
    // the height of the zone's first corner.
    bool FindPointInZone(const SetupFileZoneEntry& zone, KQVector3& point) override;
    bool RespawnHuman(const EnemyRespawnSoldier& soldier) override;
    const char* GetTypeName(std::int32_t objectID) override;
    void AssignFireTeamPlan(std::int32_t company, std::int32_t platoon, std::int32_t team,
                            std::int32_t planVeskID) override;
    void OnFireTeamRespawned(std::int32_t company, std::int32_t platoon, std::int32_t team) override;
    bool AreObjectUpdatesActive() override;
    std::int32_t RandomIntRange(std::int32_t a, std::int32_t b) override;

private:
    static VokSimController* FindSoldier(std::int32_t objectID);

    RespawnFunction mRespawn = nullptr;
};
