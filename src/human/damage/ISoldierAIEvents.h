// ISoldierAIEvents: what the soldiers tell the AI of a soldier (wounds, kills, deaths,
// riding) and ask of it, by game-object id. The AI manager, above the soldiers, fills the
// slot; without it the soldiers have no AI to tell.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class ISoldierAIEvents : public KQServiceSlot<ISoldierAIEvents> {
public:
    virtual ~ISoldierAIEvents() = default;

    // The soldier has an AI of its own.
    virtual bool HasHumanAI(std::uint32_t soldierID) const = 0;
    // Its AI follows the mission script (team-superman then does not shield it from blasts).
    virtual bool IsScriptControlled(std::uint32_t soldierID) const = 0;
    virtual void NotifyWounded(std::uint32_t soldierID, bool byTeammate) = 0;
    // The killer's AI learns of its kill.
    virtual void NotifyKilledEnemy(std::uint32_t killerID, std::uint32_t victimID) = 0;
    // attackerID -1 without an attacker.
    virtual void NotifyDied(std::uint32_t soldierID, bool byTeammate, std::int32_t attackerID) = 0;
    virtual void SetRiding(std::uint32_t soldierID, bool riding) = 0;
    // 0-3; 0 without an AI.
    virtual std::int32_t GetSuppressionLevel(std::uint32_t soldierID) const = 0;
};
