// TeamRestartPlan: a plan's Restart step on a fire team's script: when the team reaches it,
// the team takes the same plan again from its first step (the plan's editor id, kept as its
// plan index). Streamed with that index.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"

class TeamRestartPlan final : public PooledBehavior<TeamRestartPlan, kTeamRestartPlanType, 105, 1> {
public:
    static constexpr const char* kName = "TeamRestartPlan";

    void SetPlanIndex(std::int32_t index) { mPlanIndex = index; }
    std::int32_t GetPlanIndex() const { return mPlanIndex; }

    void Reset() override;
    // "<team>: looping this plan back to start" to the debugging tool, then the plan again:
    // the team's script is replaced, this step released with it. It never completes.
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The plan index (u32).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    std::int32_t mPlanIndex = 0;
};
