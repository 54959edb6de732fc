// OpenFightBehavior: a fire team's fight in the open, on its engagement's own stack: every
// member runs for cover (one may suppress the biggest enemy when the team is spotted), then,
// once all are in cover, the team bounds: in member order one moves up toward his enemy while
// the next covers him with suppressive fire. It never ends by itself.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"

class FireTeamAI;
class IHumanAI;

class OpenFightBehavior final : public PooledBehavior<OpenFightBehavior, kOpenFightBehaviorType, 125, 2> {
public:
    static constexpr const char* kName = "OpenFightBehavior";
    enum FightState : std::int32_t { kStart = 0, kTakeCoverUnseen, kTakeCoverSpotted, kBounding };

    std::int32_t GetFightState() const { return mFightState; }
    float GetNextBoundTime() const { return mNextBoundTime; }

    // State back to the start; the next bound time stays.
    void Reset() override;
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The state (i32) and the next bound time (float).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    void StartFight(FireTeamAI& team);
    void TakeCover(FireTeamAI& team);
    bool AreMembersInCover(FireTeamAI& team) const;
    void Bound(FireTeamAI& team);
    // "telling <name><text>" about the member.
    void Tell(IHumanAI* member, const char* text) const;

    std::int32_t mFightState = kStart;
    float mNextBoundTime = 0.0f;
};
