// TeamHoldBehavior: a fire team holds its ground while its move rule is hold: on its first
// run each available member gets his hold orders (run for cover near where he is, maybe cover
// an arc and probe a little forward, one member suppressing) and remembers his place; then it
// waits at the head of the script until the move rule changes.
#pragma once

#include "ai/ITeamBehaviors.h"
#include "behaviors/PooledBehavior.h"

class FireTeamAI;
class IHumanAI;

class TeamHoldBehavior final : public PooledBehavior<TeamHoldBehavior, kTeamHoldBehaviorType, 107, 1>,
                               public ITeamHold {
public:
    static constexpr const char* kName = "TeamHoldBehavior";
    static constexpr float kProbeDistance = 2.0f;

    // False: the members only keep their places (a hold around the player).
    void SetTakeCover(bool on) override { mTakeCover = on; }
    bool IsTakingCover() const { return mTakeCover; }
    bool IsStarted() const { return mStarted; }

    void Reset() override;
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The started and take-cover flags, a byte each.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    IHumanAI* ChooseSuppressor(FireTeamAI& team, KQVector3& contact) const;
    bool ShouldProbe(FireTeamAI& team) const;
    KQVector3 HoldPoint(FireTeamAI& team, IHumanAI* member, bool suppressor, const KQVector3& contact) const;

    bool mStarted = false;
    bool mTakeCover = false;
};
