// Team behaviours of the tests' own: a class per type the fire team makes, each remembering
// what the team set on it and told it, installed as the behaviour class table.
#pragma once

#include <cstdint>
#include <utility>

#include "ai/BehaviorClasses.h"
#include "ai/ITeamBehaviors.h"
#include "ai/KQScript.h"

namespace ai_test {

// Stands in for the behaviours a fire team or platoon makes, and keeps what it was told in public
// members that a test reads, or presets to steer its answers. FakeBehaviorTable fills one row per
// behaviour type and installs the rows as the class table, with MakeFake<Type> as each row's
// creator, so the behaviour made from a row is a fake that knows its type. Head() then gives a
// script's top behaviour back as a fake. The installed rows are a member of the table object,
// which therefore has to live as long as teams create behaviours from them.
class FakeBehavior : public Behavior,
                     public ITeamInvestigation,
                     public ITeamLocation,
                     public ITeamHold,
                     public IScatter,
                     public ICoverArea,
                     public ITeamCover,
                     public ITeamWingman,
                     public ITeamPatrolZone,
                     public ITeamStateChange,
                     public ITeamEngagement {
public:
    // An engagement, as the real one, lets no other engagement start over it.
    explicit FakeBehavior(std::int32_t type) : mType(type), mAllowsEngagement(type != kTeamEngagementBehaviorType) {}
    const char* GetName() const override { return "FakeBehavior"; }
    std::int32_t Type() const override { return mType; }
    // The same sum as in FakeBehaviorTable::Fill, so type 5 answers 905 here and in its row; the
    // two have to change together.
    std::uint16_t GetClassID() const override { return static_cast<std::uint16_t>(900 + mType); }
    // The fake deletes itself, so it has to come from new, and no pointer to it may be used after
    // this call.
    void Release() override {
        Reset();
        delete this;
    }
    void ExecuteFireTeam(AI*, bool&, Behavior*&) override { ++mRuns; }
    void ExecuteHuman(AI*, bool&, Behavior*&) override {}
    // Shares mRuns with ExecuteFireTeam, so a test can't tell a team's run from a platoon's by the
    // count; a human's run isn't counted.
    void ExecutePlatoon(PlatoonAI*) override { ++mRuns; }
    bool IsPatrolling() const override { return mPatrolling; }
    bool AllowsEngagement() const override { return mAllowsEngagement; }

    const KQVector3& GetSpot() const override { return mSpot; }
    void SetLocation(const KQVector3& spot) override { mSpot = spot; }
    void ReissueOrders() override { ++mReissued; }
    void SetTakeCover(bool on) override { mTakeCover = on; }
    void SetScatter(const KQVector3& landing, const KQVector3& cover, float endTime) override {
        // SetLocation and SetArea write mSpot as well, so the last of the three calls wins.
        // SetArea and SetThreatDirection share mDirection in the same way.
        mSpot = landing;
        mCover = cover;
        mEndTime = endTime;
    }
    void SetRunFromExplosion(bool) override {}
    void SetArea(const KQVector3& center, const KQVector3& direction, float halfAngle) override {
        mSpot = center;
        mDirection = direction;
        mHalfAngle = halfAngle;
    }
    void SetAdjustStance(bool) override {}
    void SetNoLookAround(bool on) override { mNoLookAround = on ? 1 : 0; }
    void SetThreatDirection(const KQVector3& direction) override { mDirection = direction; }
    void OnScatter(FireTeamAI&) override { ++mScatters; }
    void OnMemberFired(FireTeamAI&, IHumanAI*) override { ++mMemberShots; }
    bool IsInResponseRange(const KQVector3&) const override { return mInResponseRange; }
    bool IsMoveROEChangeTo2() const override { return mROE == 2; }
    bool GetMoveROE(std::int32_t& roe) const override {
        // Written even when the answer is false: with the initial mROE of -1 the caller gets -1
        // and false.
        roe = mROE;
        return mROE >= 0;
    }
    void ReleaseDefendedVehicle() override { ++mReleases; }

    std::int32_t mType;
    int mRuns = 0;
    bool mPatrolling = false;
    bool mAllowsEngagement;
    KQVector3 mSpot{0.0f, 0.0f, 0.0f};
    KQVector3 mCover{0.0f, 0.0f, 0.0f};
    KQVector3 mDirection{0.0f, 0.0f, 0.0f};
    float mEndTime = 0.0f;
    float mHalfAngle = 0.0f;
    bool mTakeCover = false;
    std::int32_t mNoLookAround = -1;  // -1: never set
    int mReissued = 0, mScatters = 0, mMemberShots = 0, mReleases = 0;
    bool mInResponseRange = true;
    std::int32_t mROE = -1;
};

template <std::int32_t Type>
KQStreamable* MakeFake() {
    // The type is a template argument because a creator is called with none, so each row needs a
    // function of its own.
    return new FakeBehavior(Type);
}

// Every behaviour type as a fake while it lives.
class FakeBehaviorTable {
public:
    FakeBehaviorTable() {
        // The sequence runs from 0 to kNumBehaviorTypes - 1, so a row's index equals its type.
        Fill<0>(std::make_integer_sequence<std::int32_t, kNumBehaviorTypes>());
        BehaviorClassTable::Install(mRows, kNumBehaviorTypes);
    }
    // Takes the rows out of use before the array they lie in is destroyed.
    ~FakeBehaviorTable() { BehaviorClassTable::Install(nullptr, 0); }
    // A copy's destructor would empty the installed table while the first object still lived.
    FakeBehaviorTable(const FakeBehaviorTable&) = delete;
    FakeBehaviorTable& operator=(const FakeBehaviorTable&) = delete;

    // The behaviour at the head of a script, as a fake; null for none.
    static FakeBehavior* Head(const KQScript& script) { return dynamic_cast<FakeBehavior*>(script.TopBehavior()); }

private:
    template <std::int32_t First, std::int32_t... Types>
    void Fill(std::integer_sequence<std::int32_t, Types...>) {
        ((mRows[Types] = BehaviorClass{"FakeBehavior", Types, static_cast<std::uint16_t>(900 + Types), 0,
                                       static_cast<std::uint32_t>(Types), nullptr, &MakeFake<Types>}),
         ...);
    }
    BehaviorClass mRows[kNumBehaviorTypes];
};

}  // namespace ai_test
