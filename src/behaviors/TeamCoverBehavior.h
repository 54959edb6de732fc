// TeamCoverBehavior: a fire team holds a place and covers a direction: it first moves as a
// team to its point (when given one farther than 6 m), then every available member watches a
// spot 20 m out, one of them from a stationary gun that stands right there facing the threat;
// for a set time, or until its owner pops it.
#pragma once

#include <cstdint>

#include "ai/AIParams.h"
#include "ai/ITeamBehaviors.h"
#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"

class FireTeamAI;
class VokSimController;

class TeamCoverBehavior final : public PooledBehavior<TeamCoverBehavior, kTeamCoverBehaviorType, 93, 2>,
                                public ITeamCover {
public:
    static constexpr const char* kName = "TeamCoverBehavior";
    static constexpr float kMoveFirstDistance = 6.0f;
    static constexpr float kGunReach = 3.0f;
    static constexpr float kSpotDistance = 20.0f;

    void SetCoverLocation(const KQVector3& point) {
        mCoverLocation = point;
        mHasCoverLocation = true;
    }
    const KQVector3& GetCoverLocation() const { return mCoverLocation; }
    bool HasCoverLocation() const { return mHasCoverLocation; }
    void SetThreatDirection(const KQVector3& direction) override { mThreatDirection = direction; }
    const KQVector3& GetThreatDirection() const { return mThreatDirection; }
    void SetCoverHalfAngle(float radians) { mCoverHalfAngle = radians; }
    float GetCoverHalfAngle() const { return mCoverHalfAngle; }
    // Seconds; 0 holds until the behaviour is popped.
    void SetDuration(float seconds) { mDuration = seconds; }
    float GetDuration() const { return mDuration; }
    bool IsPosted() const { return mPosted; }

    // The cover location (0, 0, 0) and the threat direction (1, 0, 0) as well: a pooled object
    // keeps nothing of its last user.
    void Reset() override;
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The cover location (three floats), its flag (a byte), the threat direction (three
    // floats), the half angle, duration and start time (floats), posted and ignore-rear (bytes).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    // The first free-standing gun within 3 m of the cover location facing away from it; null
    // when none.
    VokSimController* FindGun() const;
    void Post(FireTeamAI& team);

    KQVector3 mCoverLocation{0.0f, 0.0f, 0.0f};
    KQVector3 mThreatDirection{1.0f, 0.0f, 0.0f};
    float mCoverHalfAngle = AIParam(AIParams::aipStandardCoverHalfAngle);
    float mDuration = 0.0f;
    float mStartTime = 0.0f;
    bool mPosted = false;
    bool mHasCoverLocation = false;
    bool mIgnoreRear = false;
};
