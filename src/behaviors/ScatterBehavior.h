// ScatterBehavior: a fire team scatters from a grenade or other explosive: every available
// AI member drops what he was doing, runs (from the explosion, or for cover) and then covers
// the place the danger came from; the team's behaviour itself ends at a fixed time.
#pragma once

#include "ai/ITeamBehaviors.h"
#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"

class ScatterBehavior final : public PooledBehavior<ScatterBehavior, kScatterBehaviorType, 126, 1>, public IScatter {
public:
    static constexpr const char* kName = "ScatterBehavior";
    static constexpr float kBlastRadius = 10.0f;
    static constexpr float kMinCoverDistance = 5.0f;

    void SetScatter(const KQVector3& explosive, const KQVector3& coverFrom, float endTime) override {
        mExplosiveLocation = explosive;
        mCoverFromLocation = coverFrom;
        mEndTime = endTime;
    }
    // True: the members run from the explosion; false: they run for cover.
    void SetRunFromExplosion(bool on) override { mRunFromExplosion = on; }
    const KQVector3& GetExplosiveLocation() const { return mExplosiveLocation; }
    const KQVector3& GetCoverFromLocation() const { return mCoverFromLocation; }
    float GetEndTime() const { return mEndTime; }
    bool IsStarted() const { return mStarted; }
    bool RunsFromExplosion() const { return mRunFromExplosion; }

    // Clears the run-from-explosion choice as well: a pooled object keeps nothing of its last user.
    void Reset() override;
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The explosive and cover-from locations (three floats each), the end time (float), the
    // started flag (a byte); the run-from-explosion choice is not stored.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    KQVector3 mExplosiveLocation{0.0f, 0.0f, 0.0f};
    KQVector3 mCoverFromLocation{0.0f, 0.0f, 0.0f};
    float mEndTime = 0.0f;
    bool mStarted = false;
    bool mRunFromExplosion = false;
};
