// TeamEngagementBehavior: a fire team's fight, pushed by the fire team on contact: the team
// goes on alert, leaves Vale for Assault, and fights the way its interrupted behaviour asks
// (defending its escorted vehicle, its zone, or in the open); it calls the platoon when the
// fight drags on with someone pinned, and stands the team down once contact is lost.
#pragma once

#include <cstdint>

#include "ai/ITeamBehaviors.h"
#include "behaviors/PooledBehavior.h"

class FireTeamAI;
class PlatoonAI;

class TeamEngagementBehavior final
    : public PooledBehavior<TeamEngagementBehavior, kTeamEngagementBehaviorType, 90, 2>,
      public ITeamEngagement {
public:
    static constexpr const char* kName = "TeamEngagementBehavior";

    bool IsStarted() const { return mStarted; }
    float GetStartTime() const { return mStartTime; }
    // The fight on the own stack defends a vehicle.
    bool IsDefendingVehicle() const;
    // A vehicle the fight defends drives on.
    void ReleaseDefendedVehicle() override;
    // "i declare this engagement over": the vehicle released, every available member's
    // script cleared and he stands.
    void EndEngagement(FireTeamAI& team);

    void Reset() override;
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The started flag (a byte) and the start time (float).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    void Begin(FireTeamAI& team);
    // The fight for the behaviour the engagement interrupted (the one behind it).
    Behavior* ChooseFight(FireTeamAI& team) const;
    void CallForHelp(FireTeamAI& team) const;

    bool mStarted = false;
    float mStartTime = 0.0f;
};

// The platoon of the soldier's body (its company and platoon), else the team's own; null when
// neither exists.
PlatoonAI* PlatoonOfLeader(const FireTeamAI& team);
