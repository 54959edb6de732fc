// TeamEscortHumanBehavior: the player's escort order for a fire team: it goes to a soldier
// who is to join the player's squad (a freed hostage), keeps catching up with him while he
// waits to join, and once he has joined (or the walk is over) its members go back to their
// home fire teams. The team moves through a team location on this behaviour's own script.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"

class FireTeamAI;
class IHumanAI;

class TeamEscortHumanBehavior final
    : public PooledBehavior<TeamEscortHumanBehavior, kTeamEscortHumanBehaviorType, 203, 1> {
public:
    static constexpr const char* kName = "TeamEscortHumanBehavior";
    enum EscortState : std::int32_t { kCatchUp = 0, kWalk = 1, kWatch = 2, kWalkBack = 3, kRelease = 4 };
    // The catch-up point lies this many probe radii short of the soldier.
    static constexpr float kCatchUpProbeRadii = 2.25f;

    void SetTargetID(std::uint32_t id) { mTargetID = id; }
    std::uint32_t GetTargetID() const { return mTargetID; }
    std::int32_t GetEscortState() const { return mEscortState; }
    const KQVector3& GetCatchUpPoint() const { return mCatchUpPoint; }

    void Reset() override;
    // Done (every member sent home) after the walk back, or at once when the soldier is not
    // found or is dead. The soldier is looked up by his id on every run.
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The target id (u32), distance (float), state (i32), catch-up point (three floats).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    // A team location to a point just short of the soldier, once he is more than the follow
    // distance from the last one.
    void CatchUp(FireTeamAI& team, const IHumanAI& target);
    static void ReleaseMembers(FireTeamAI& team);

    std::uint32_t mTargetID = 0xFFFFFFFFu;
    float mDistance = 1.0f;
    std::int32_t mEscortState = kCatchUp;
    KQVector3 mCatchUpPoint{0.0f, 0.0f, 0.0f};
};
