// DefendVehicleBehavior: the fight of a fire team that escorts a vehicle, on its engagement's
// own stack: the vehicle (the escort's, behind the engagement) is halted, and every member
// runs for cover against his nearest enemy and covers that way, some of them suppressing it,
// until the engagement ends and drives the vehicle on again.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"

class FireTeamAI;
class VehicleAI;

class DefendVehicleBehavior final
    : public PooledBehavior<DefendVehicleBehavior, kDefendVehicleBehaviorType, 132, 1> {
public:
    static constexpr const char* kName = "DefendVehicleBehavior";
    static constexpr float kLookAhead = 10.0f;

    bool IsStarted() const { return mStarted; }
    VehicleAI* GetVehicleAI() const { return mVehicleAI; }

    // Not started, no vehicle; then the base.
    void Reset() override;
    // The vehicle found on the first run (a missing one ends the fight), then, once, the
    // vehicle halted and the members deployed; a fight read back started halts it again once.
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;
    // The halted vehicle drives on (its AI missing is asserted).
    void ResumeVehicle();
    // Every available member: his script cleared, cover against his nearest enemy (else the
    // member's before him, else 10 ahead of the leader), a run for cover there, and with a
    // chance of a half, halving on each one told, suppression of it.
    void DeployAroundVehicle(FireTeamAI& team);

protected:
    // The started byte; the vehicle is found again.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    // The escort's vehicle AI behind the engagement; null (with the line) when it is missing.
    VehicleAI* FindVehicle(FireTeamAI& team) const;
    void Start(FireTeamAI& team);

    bool mStarted = false;
    VehicleAI* mVehicleAI = nullptr;
    // Read started: the vehicle AI keeps no halt in its saved form.
    bool mHaltAgain = false;
};
