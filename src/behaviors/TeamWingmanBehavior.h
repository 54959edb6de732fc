// TeamWingmanBehavior: the AI members of the player's own fire team as his wingmen: they
// follow him in formation and copy his stance, spread into cover round him when he stands
// still, move up level with him or cover his line of fire when he shoots, and step out of his
// aim; with no player left on the team it hands the team to a cover or a hold and ends.
#pragma once

#include <cstdint>

#include "ai/ITeamBehaviors.h"
#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"

class FireTeamAI;
class IHumanAI;
class VokSimController;

class TeamWingmanBehavior final : public PooledBehavior<TeamWingmanBehavior, kTeamWingmanBehaviorType, 106, 1>,
                                  public ITeamWingman {
public:
    static constexpr const char* kName = "TeamWingmanBehavior";
    enum WingmanState : std::int32_t { kStart = 0, kFollowing = 1, kSettled = 2, kSupporting = 3 };
    // Seconds the player stands still with everyone near before they spread into cover.
    static constexpr float kSettleTime = 5.0f;
    // Squared: a member this near the player is with him; a player who moved less stood still.
    static constexpr float kNearDistanceSquared = 56.25f;
    static constexpr float kStillDistanceSquared = 0.0025f;
    // Squared: the player stays settled within this of where he settled.
    static constexpr float kSettledReachSquared = 4.0f;
    // Seconds of the player's aim on a teammate before he steps aside, and the step.
    static constexpr float kInTheWayTime = 2.0f;
    static constexpr float kStepAside = 0.3f;
    // The support of the player's shots: at most once in this many seconds, and in formation
    // only once he has stood still this long.
    static constexpr float kSupportInterval = 1.0f;
    static constexpr float kSupportSettle = 0.5f;
    static constexpr float kSupportReach = 10.0f;
    static constexpr float kCoverHalfAngle = 0.7853982f;
    // A fresh object's last support lies this far back.
    static constexpr float kNoSupportTime = -100.0f;

    std::int32_t GetWingmanState() const { return mState; }
    float GetSettleTime() const { return mSettleTime; }
    const KQVector3& GetSettledPosition() const { return mSettledPosition; }
    std::int32_t GetPlayerID() const { return mPlayerID; }
    float GetLastSupportTime() const { return mLastSupportTime; }
    // The teammate in the player's way by game-object id (-1: none), and for how long.
    std::int32_t GetInTheWayID() const { return mInTheWayID; }
    float GetTimeInTheWay() const { return mTimeInTheWay; }

    // The fire team's reactions while this is its head: a scatter, a member's shots (the
    // player's bring the support).
    void OnScatter(FireTeamAI& team) override { OnScattered(team); }
    void OnMemberFired(FireTeamAI& team, IHumanAI* member) override;
    // The members probe level with the player or cover his aim.
    void SupportPlayer(FireTeamAI& team, IHumanAI* player);
    void OnScattered(FireTeamAI& team);

    void Reset() override;
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // Settle time (float), state (i32), settled position (three floats), player id (i32),
    // last support time (float), the teammate in the way (i32 id, -1 none), time in the way.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    // No player on the team: a cover or a hold for it, or null.
    Behavior* HandOver(FireTeamAI& team);
    void StartWingman(FireTeamAI& team, IHumanAI* player);
    void MatchPlayerStance(IHumanAI* player, FireTeamAI& team) const;
    bool AreMembersNearPlayer(IHumanAI* player, FireTeamAI& team) const;
    void AssembleAroundPlayer(FireTeamAI& team, IHumanAI* player) const;
    void UpdateInTheWay(FireTeamAI& team, IHumanAI* player);
    void GetOuttaTheWay(FireTeamAI& team);

    float mSettleTime = 0.0f;
    std::int32_t mState = kStart;
    KQVector3 mSettledPosition{0.0f, 0.0f, 0.0f};
    std::int32_t mPlayerID = -1;
    float mLastSupportTime = kNoSupportTime;
    std::int32_t mInTheWayID = -1;
    float mTimeInTheWay = 0.0f;
};
