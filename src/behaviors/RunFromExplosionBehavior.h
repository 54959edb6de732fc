// RunFromExplosionBehavior: one soldier gets away from an explosive about to go off: within
// its reach he runs to a cover point at a safe distance (or straight away to just beyond its
// radius), goes down for two seconds, stands, walks back to where he was and finishes.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"

class CoverPoint;
class HumanAI;

class RunFromExplosionBehavior final
    : public PooledBehavior<RunFromExplosionBehavior, kRunFromExplosionBehaviorType, 209, 2> {
public:
    static constexpr const char* kName = "RunFromExplosionBehavior";
    static constexpr float kRangeMargin = 5.0f;
    static constexpr float kEscapeMargin = 2.0f;
    static constexpr float kTimeDown = 2.0f;
    static constexpr float kDefaultBlastRadius = 10.0f;
    static constexpr float kDefaultMinCoverDistance = 10.0f;

    enum State : std::int32_t { kChoose = 0, kRunning = 1, kDown = 2, kReturn = 3, kFinish = 4 };

    // The zero vector is no location: the behaviour then finishes at once.
    void SetExplosionLocation(const KQVector3& point) { mExplosionLocation = point; }
    const KQVector3& GetExplosionLocation() const { return mExplosionLocation; }
    void SetBlastRadius(float radius) { mBlastRadius = radius; }
    float GetBlastRadius() const { return mBlastRadius; }
    // A cover point nearer the soldier than this is not taken.
    void SetMinCoverDistance(float distance) { mMinCoverDistance = distance; }
    float GetMinCoverDistance() const { return mMinCoverDistance; }
    std::int32_t GetState() const { return mState; }
    const CoverPoint* GetCoverPoint() const { return mCoverPoint; }
    float GetWaitUntil() const { return mWaitUntil; }
    bool HasReturnLocation() const { return mHasReturnLocation; }

    void Reset() override;
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The explosion (three floats), blast radius (float), state (int), the cover point's
    // location (three floats, zeros for none: found again by it on reading), the wait (float).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    void Choose(HumanAI& human);

    KQVector3 mExplosionLocation{0.0f, 0.0f, 0.0f};
    KQVector3 mReturnLocation{0.0f, 0.0f, 0.0f};
    float mBlastRadius = kDefaultBlastRadius;
    float mMinCoverDistance = kDefaultMinCoverDistance;
    std::int32_t mState = kChoose;
    CoverPoint* mCoverPoint = nullptr;
    float mWaitUntil = 0.0f;
    // A behaviour read from a save has no return location (it is not stored): no walk back.
    bool mHasReturnLocation = false;
};
