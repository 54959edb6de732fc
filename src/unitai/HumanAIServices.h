// HumanAIServices: what the soldiers' bodies and the simulation ask of and tell the soldier
// AIs by game-object id: the aim of each round, the AI fields of a reported shot, wounds,
// kills and deaths, riding, the suppression level, and a vehicle's destruction. Installed
// with the AI factory.
#pragma once

#include "human/damage/ISoldierAIEvents.h"
#include "objects/vehicles/IVehicleDamageEvents.h"
#include "sim/objects/IHumanAIShots.h"

class HumanAI;

class HumanAIServices final : public IHumanAIShots, public ISoldierAIEvents, public IVehicleDamageEvents {
public:
    static void Install();

    bool GetShotDirection(const IVokSimController& soldier, const KQVector3& muzzle, const KQVector3& facing,
                          KQVector3& out, bool& hit) override;
    bool GetShotReport(const IVokSimController& soldier, AIShotReport& report) override;

    bool HasHumanAI(std::uint32_t soldierID) const override;
    bool IsScriptControlled(std::uint32_t soldierID) const override;
    void NotifyWounded(std::uint32_t soldierID, bool byTeammate) override;
    void NotifyKilledEnemy(std::uint32_t killerID, std::uint32_t victimID) override;
    void NotifyDied(std::uint32_t soldierID, bool byTeammate, std::int32_t attackerID) override;
    void SetRiding(std::uint32_t soldierID, bool riding) override;
    std::int32_t GetSuppressionLevel(std::uint32_t soldierID) const override;
    // Every fire team that knew the vehicle forgets it, the destroyer's fire team hears of
    // his kill, and the teams of the riders it carried may fight on foot.
    void NotifyVehicleDestroyed(std::uint32_t soldierID, std::uint32_t vehicleID) override;

private:
    static HumanAI* Find(std::uint32_t soldierID);
};
