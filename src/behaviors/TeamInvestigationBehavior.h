// TeamInvestigationBehavior: a fire team goes fast to where something suspicious was noticed
// and ends as soon as it gains contact or arrives; a hold order interrupts it.
#pragma once

#include "ai/ITeamBehaviors.h"
#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"

class TeamInvestigationBehavior final
    : public PooledBehavior<TeamInvestigationBehavior, kTeamInvestigationBehaviorType, 91, 1>,
      public ITeamInvestigation {
public:
    static constexpr const char* kName = "TeamInvestigationBehavior";

    // A new location restarts the move on the next step.
    void SetLocation(const KQVector3& point) override {
        mLocation = point;
        mStarted = false;
    }
    const KQVector3& GetSpot() const override { return mLocation; }
    bool IsStarted() const { return mStarted; }

    void Reset() override;
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The location (three floats) and the started flag (a byte).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    void SetMemberMoveModes(FireTeamAI& team, std::int32_t mode, bool clear) const;

    KQVector3 mLocation{0.0f, 0.0f, 0.0f};
    bool mStarted = false;
};
