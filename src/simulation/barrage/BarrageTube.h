// BarrageTube: one launch tube of a barrage with its four rounds in flight: it fires at the
// rate of its ordnance, sends each round's launch, and at impact the explosion's display
// message and the explosion itself. The barrage chooses the aim point and spares soldiers.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/math/KQVector.h"

class BarrageEffect;
class VokStreamReader;

struct BarrageRound {
    static constexpr float kFree = -10000.0f;

    bool IsInFlight() const { return mTimeToImpact >= 0.0f; }
    void Clear();

    float mTimeToImpact = kFree;
    bool mLaunchShown = false;
    bool mAirburst = false;
    bool mWater = false;
    KQVector3 mTargetPoint{0.0f, 0.0f, 0.0f};
    float mRange = 0.0f;
    std::int16_t mRoomID = -1;
    KQVector3 mFlightStart{0.0f, 0.0f, 0.0f};
    KQVector3 mFlightVelocity{0.0f, 0.0f, 0.0f};
    float mImpactTime = 0.0f;
};

class BarrageTube {
public:
    static constexpr std::uint32_t kNumRounds = 4;
    // Firing and stopping, the next shot, then per round 53 bytes.
    static constexpr std::uint32_t kStreamBytes = 2 + 4 + kNumRounds * 53;

    // Gives the tube its owner; clearFlags also clears firing and stopping.
    void Attach(BarrageEffect* owner, bool clearFlags);
    // The first round after delay seconds; asserts "false" without an owner.
    void Start(float delay);
    // Immediately: every round is dropped (firing stays as it was). Otherwise no new
    // rounds; the tube stops once those in flight have landed.
    void Stop(bool immediately);
    // True while the tube fires or has rounds in flight.
    bool Update(float dt);
    // One round that bursts at once at the point's x and y (no flight, no launch message);
    // asserts "false" when no round is free.
    void FireAt(const KQVector3& point);

    bool IsInitialized() const { return mInitialized; }
    bool IsFiring() const { return mFiring; }
    bool IsStopping() const { return mStopping; }
    bool HasRoundsInFlight() const;
    float GetNextShot() const { return mNextShot; }
    const BarrageRound& GetRound(std::uint32_t i) const { return mRounds[i % kNumRounds]; }

    void Write(std::ostream& out) const;
    // False (the reader failed) when the tube's form does not fit.
    bool Read(VokStreamReader& in);

private:
    BarrageRound* TakeFreeRound();
    void Fire();
    void Impact(BarrageRound& round);

    bool mInitialized = false;
    bool mFiring = false;
    bool mStopping = false;
    float mNextShot = 0.0f;
    BarrageEffect* mOwner = nullptr;
    BarrageRound mRounds[kNumRounds];
};
