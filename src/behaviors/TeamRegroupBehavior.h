// TeamRegroupBehavior: the end of a regroup order for the fire team that merges into another
// of the player's platoon: the point it regroups at and the two fire-team slots (the team that
// merges, the team it merges into). Streamed with its state and its data.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"

class TeamRegroupBehavior final : public PooledBehavior<TeamRegroupBehavior, kTeamRegroupBehaviorType, 211, 2> {
public:
    static constexpr const char* kName = "TeamRegroupBehavior";

    void SetDestination(const KQVector3& point) { mDestination = point; }
    void SetMergeEE(std::int32_t slot) { mMergeEE = slot; }
    void SetMergeTo(std::int32_t slot) { mMergeTo = slot; }
    const KQVector3& GetDestination() const { return mDestination; }
    std::int32_t GetMergeEE() const { return mMergeEE; }
    std::int32_t GetMergeTo() const { return mMergeTo; }
    std::int32_t GetRegroupState() const { return mRegroupState; }

    void Reset() override;
    // Lets its own script run out, then merges its team into the other (on the third run
    // with nothing of its own to run).
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The state (i32), the destination (three floats), mergeEE and mergeTo (i32 each).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    std::int32_t mRegroupState = 0;
    KQVector3 mDestination{0.0f, 0.0f, 0.0f};
    std::int32_t mMergeEE = 0;
    std::int32_t mMergeTo = 0;
};
