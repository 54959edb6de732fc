// RunForCoverBehavior: one soldier finds a cover point that shields him from a threat, runs to
// it, claims it and settles there watching the threat; with none he gets lower where he is.
// Team behaviours push it on their members, and the console's "runforcover" on a soldier.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"

class CoverPoint;
class HumanAI;

class RunForCoverBehavior final : public PooledBehavior<RunForCoverBehavior, kRunForCoverBehaviorType, 82, 2> {
public:
    static constexpr const char* kName = "RunForCoverBehavior";
    static constexpr float kDefaultSearchRadius = 50.0f;
    static constexpr float kNeutralRadiusFactor = 2.0f;
    static constexpr float kPathAllowance = 1.2f;
    static constexpr float kPathExtra = 3.0f;
    static constexpr float kArrivalTolerance = 3.0f;
    static constexpr float kLookHalfAngle = 0.7853982f;
    static constexpr float kLookPeriod = 3.0f;

    void SetThreatLocation(const KQVector3& point) { mThreatLocation = point; }
    const KQVector3& GetThreatLocation() const { return mThreatLocation; }
    void SetSearchRadius(float radius) { mSearchRadius = radius; }
    float GetSearchRadius() const { return mSearchRadius; }
    const KQVector3& GetCoverLocation() const { return mCoverLocation; }
    bool IsCoverChosen() const { return mCoverChosen; }
    bool IsCrouchPoint() const { return mCrouchPoint; }
    bool IsMoving() const { return mMoving; }

    // Claims the point for the soldier against the threat: the place to stand there; false
    // (the choice still made) when the point gives none. A pusher that chose a point calls it
    // first, and the step then skips the search.
    bool TakeCover(HumanAI& human, CoverPoint* point);

    void Reset() override;
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The threat and cover locations (three floats each), the chosen, crouch-point and moving
    // flags (bytes), the search radius (float).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    // One stance lower where he stands, and he holds there.
    void GiveUp(HumanAI& human);
    // False when the behaviour ended (no cover, or a point that is no good).
    bool Search(HumanAI& human, bool& completed);
    void Arrive(HumanAI& human, bool& completed);

    KQVector3 mThreatLocation{0.0f, 0.0f, 0.0f};
    KQVector3 mCoverLocation{0.0f, 0.0f, 0.0f};
    bool mCoverChosen = false;
    bool mCrouchPoint = false;
    bool mMoving = false;
    float mSearchRadius = kDefaultSearchRadius;
};
