// IEnemyRespawnHost: what enemy respawn asks of the rules manager's platoon set-up, the AI
// and the simulation manager, which implement it. Units are (company, platoon, team);
// soldiers are game object ids.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class SetupFileData;
class SetupFileZoneEntry;

// One soldier to bring back.
struct EnemyRespawnSoldier {
    std::int32_t mObjectID = -1;
    std::int32_t mCompany = 0;
    std::int32_t mPlatoon = 0;
    std::int32_t mTeam = 0;
    std::int32_t mMember = 0;
    std::int32_t mAllegiance = 0;
    KQVector3 mPosition;
    float mFacing = 0.0f;
};

enum class EnemyRespawnMember { NoSoldier, Up, Down };

class IEnemyRespawnHost {
public:
    virtual ~IEnemyRespawnHost() = default;

    virtual float GetCurrentTime() = 0;
    // The current mission's setup data; null when none is loaded.
    virtual const SetupFileData* GetSetupData() = 0;
    // Fire teams of the platoon's set-up; -1 when the platoon has none.
    virtual std::int32_t GetNumFireTeams(std::int32_t company, std::int32_t platoon) = 0;
    virtual std::int32_t GetNumMembers(std::int32_t company, std::int32_t platoon, std::int32_t team) = 0;
    virtual std::int32_t GetMemberID(std::int32_t company, std::int32_t platoon, std::int32_t team, std::int32_t k) = 0;
    virtual std::int32_t GetAllegiance(std::int32_t company) = 0;
    // Whether the platoon and the fire team have an AI.
    virtual bool HasPlatoonAI(std::int32_t company, std::int32_t platoon) = 0;
    virtual bool HasFireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team) = 0;
    // Members not out of action, over the platoon AI's fire teams, and of one team.
    virtual std::int32_t GetPlatoonActiveMembers(std::int32_t company, std::int32_t platoon) = 0;
    virtual std::int32_t GetFireTeamActiveMembers(std::int32_t company, std::int32_t platoon, std::int32_t team) = 0;
    // Down: ready to be respawned, or disabled and out of action.
    virtual EnemyRespawnMember GetMemberState(std::int32_t objectID) = 0;
    // The fire team's script cleared and its state back to a new team's.
    virtual void ResetFireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team) = 0;
    // A start point inside the zone (a few random tries); false when none was found.
    virtual bool FindPointInZone(const SetupFileZoneEntry& zone, KQVector3& point) = 0;
    virtual bool RespawnHuman(const EnemyRespawnSoldier& soldier) = 0;
    virtual const char* GetTypeName(std::int32_t objectID) = 0;
    // Hands the plan entry (by its VeskId) to the fire team's AI.
    virtual void AssignFireTeamPlan(std::int32_t company, std::int32_t platoon, std::int32_t team,
                                    std::int32_t planVeskID) = 0;
    // Tells the platoon AI's head behaviour, if any, that the fire team came back.
    virtual void OnFireTeamRespawned(std::int32_t company, std::int32_t platoon, std::int32_t team) = 0;
    virtual bool AreObjectUpdatesActive() = 0;
    // From a to b, both included, from the simulation's generator.
    virtual std::int32_t RandomIntRange(std::int32_t a, std::int32_t b) = 0;
};
