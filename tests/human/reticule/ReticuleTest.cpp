/*
 * Drives a reticule through frames of 100 ms and checks how its inaccuracy opens, recovers,
 * scatters shots and is saved. The owner supplies state, stance and turn rate; each update reads
 * them, picks a target from the table by movement and stance, scales it by the turn band and moves
 * the current inaccuracy towards it. Changes to the owner or the table therefore show in the
 * target after the next frame. The stream tests compare whole byte images, so they cover what is
 * written and not the owner pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "core/math/KQRandom.h"
#include "human/reticule/IReticuleOwner.h"
#include "human/reticule/Reticule.h"
#include "human/state/SimHumanState.h"
#include "sim/objects/GameObjectFixture.h"

namespace {

// Plain fields answer the reticule's questions, so a test can change them between frames.
class Owner : public IReticuleOwner {
public:
    const SimHumanState& GetReticuleState() const override { return mState; }
    std::uint32_t GetReticuleStance() const override { return mStance; }
    float GetReticuleTurnRate() const override { return mTurnRate; }
    SimHumanState mState;
    std::uint32_t mStance = 0;
    float mTurnRate = 0.0f;
};

// The written form doubles as a comparison of two reticules, or of one before and after a failed
// read.
std::string Bytes(const Reticule& r) {
    std::ostringstream out;
    r.Write(out);
    return out.str();
}

class ReticuleTest : public sim_test::GameObjectTest {
protected:
    void SetUp() override {
        GameObjectTest::SetUp();
        reticule_.Initialize(&owner_);
    }
    // One frame of 100 ms, then the reticule's update.
    void Frame() {
        // Time must move before the update, since recovery and turn sampling both depend on it.
        Run(100);
        reticule_.Update();
    }
    float Current() const { return reticule_.GetData().mCurAccuracy; }

    // Declared before the reticule, which keeps a pointer to it, so it is destroyed after it.
    Owner owner_;
    Reticule reticule_;
};

TEST_F(ReticuleTest, InitializeSetsTheStartingValues) {
    const Reticule::Data& d = reticule_.GetData();
    EXPECT_EQ(d.mTargetAccuracy, 1.0f);
    EXPECT_EQ(d.mCurAccuracy, 0.0f);
    EXPECT_EQ(d.mPipDecayRate, 750.0f);
    EXPECT_EQ(d.mStabilizationTime, 1.0f);
    EXPECT_EQ(reticule_.GetNextSampleTime(), 0.0f);
}

TEST_F(ReticuleTest, TableByMovementAndStance) {
    // Each cell encodes its own place: 102 is movement 1, stance 2. The movement rows are 0 fast,
    // 1 walking, 2 slow and 3 stationary.
    for (std::uint32_t m = 0; m < 4; ++m)
        for (std::uint32_t s = 0; s < 3; ++s) reticule_.SetAccuracy(m, s, 100.0f * static_cast<float>(m) + static_cast<float>(s));
    struct Case {
        std::uint16_t flags;
        std::uint32_t stance;
        float target;
    };
    using S = SimHumanState;
    const Case cases[] = {
        {0, 0, 300.0f},                                 // stationary
        {S::kAction_Forward | S::kAction_Fast, 1, 1.0f},  // running crouched
        {S::kAction_Left | S::kAction_Slow, 0, 200.0f},   // shuffling
        {S::kAction_Forward, 0, 100.0f},                 // walking
        {S::kAction_Forward | S::kAction_Fast, 2, 102.0f}, // prone: fast counts as walking
        {S::kAction_Backward, 3, 100.0f},                // riding counts as upright
    };
    for (const Case& c : cases) {
        owner_.mState.SetActionFlags(c.flags);
        owner_.mStance = c.stance;
        Frame();
        EXPECT_EQ(reticule_.GetData().mTargetAccuracy, c.target) << c.flags << " " << c.stance;
    }
}

TEST_F(ReticuleTest, OpensAtOnceAndRecoversExponentially) {
    // Row 3, stance 0 is the cell in use while the owner keeps its default state: standing still
    // and upright.
    reticule_.SetAccuracy(3, 0, 600.0f);
    Frame();
    EXPECT_EQ(Current(), 600.0f);  // the target raises it in the same update
    reticule_.SetAccuracy(3, 0, 0.0f);
    Frame();  // the recovery rate is set now: 1500 / 1
    EXPECT_EQ(reticule_.GetData().mRecoveryRate, 1500.0f);
    const float before = Current();
    Frame();
    // At a rate of 1500, one frame of 100 ms takes off a tenth of what is left, so 100 would
    // become 90.
    EXPECT_NEAR(Current(), before * (1.0f - 0.1f), 0.01f);
    for (int i = 0; i < 200; ++i) Frame();
    // Shrinking by a tenth 200 times would still leave about 4e-7 of 600, so an exact zero shows
    // that the value finally settles on its target.
    EXPECT_EQ(Current(), 0.0f);
    EXPECT_LT(Current(), 0.01f);
    EXPECT_TRUE(reticule_.IsSteady());

    owner_.mState.AddWound(17);
    Frame();
    EXPECT_EQ(reticule_.GetData().mRecoveryRate, 500.0f);  // a head wound: three times slower
    struct Wound {
        std::uint32_t bone;
        float rate;
    };
    // The bone decides the divisor of the healthy rate of 1500: 2 for bone 20, 1.75 for bone 6 and
    // 1.5 for bone 9.
    for (const Wound& w : {Wound{20, 750.0f}, Wound{6, 1500.0f / 1.75f}, Wound{9, 1000.0f}}) {
        // Drops the previous wound so that each rate belongs to one bone.
        owner_.mState.Reset();
        owner_.mState.AddWound(w.bone);
        Frame();
        EXPECT_FLOAT_EQ(reticule_.GetData().mRecoveryRate, w.rate) << w.bone;
    }
}

TEST_F(ReticuleTest, TurnBandsApplyTheFirstFasterBand) {
    reticule_.SetAccuracy(3, 0, 100.0f);
    // A band holds a turn rate and a multiplier. An average of 2 is past band 0's rate of 1 but
    // under band 1's 4, so band 1 applies and 100 becomes 300.
    reticule_.SetTurnBand(0, 1.0f, 2.0f);
    reticule_.SetTurnBand(1, 4.0f, 3.0f);
    owner_.mTurnRate = -2.0f;  // magnitude sampled
    // Five frames replace the five stored samples, so the average is exactly the owner's rate.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(reticule_.GetData().mTargetAccuracy, 300.0f);
    EXPECT_EQ(reticule_.GetData().mLastTurnBand, 1);
    EXPECT_FLOAT_EQ(reticule_.GetData().mLastTurnAverage, 2.0f);
    owner_.mTurnRate = 10.0f;  // faster than every band: no multiplier
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(reticule_.GetData().mTargetAccuracy, 100.0f);
}

TEST_F(ReticuleTest, AddInaccuracyAndStabilisationLimits) {
    // A negative amount is refused with an assert and leaves the value at zero.
    reticule_.AddInaccuracy(-5.0f);
    EXPECT_EQ(Current(), 0.0f);
    EXPECT_FALSE(asserts_.None());
    // The inaccuracy is capped at 1500, which is also where the fraction reaches 1.
    reticule_.AddInaccuracy(1e9f);
    EXPECT_EQ(Current(), 1500.0f);
    EXPECT_EQ(reticule_.GetAccuracyFraction(), 1.0f);
    // Zero is refused and the old time kept; the recovery rate is 1500 divided by this time.
    reticule_.SetStabilizationTime(0.0f);
    EXPECT_EQ(reticule_.GetData().mStabilizationTime, 1.0f);
    reticule_.SetStabilizationTime(2.0f);
    EXPECT_EQ(reticule_.GetData().mStabilizationTime, 2.0f);
}

TEST_F(ReticuleTest, ShotDirectionWalksFromTheLastShot) {
    KQVector3 out;
    reticule_.GetShotDirection(out, gRandom);
    EXPECT_EQ(out.x, 1.0f);  // no inaccuracy: exactly straight ahead
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
    EXPECT_TRUE(asserts_.None());

    // A fixed seed makes the fifty shots the same on each run.
    gRandom.Seed(7);
    // No frame runs after this, so the inaccuracy stays at 1000 and bounds the offset throughout
    // the loop.
    reticule_.AddInaccuracy(1000.0f);
    for (int i = 0; i < 50; ++i) {
        reticule_.GetShotDirection(out, gRandom);
        EXPECT_TRUE(out.IsUnit());
        EXPECT_LE(reticule_.GetData().mPipOffset, Current() + 1e-3f);
    }
    EXPECT_TRUE(asserts_.None());
}

TEST_F(ReticuleTest, StreamFormRoundTripsAndRefusesBadRecords) {
    reticule_.SetAccuracy(1, 2, 42.0f);
    reticule_.SetTurnBand(4, 3.0f, 1.5f);
    reticule_.AddInaccuracy(10.0f);
    Frame();
    const std::string bytes = Bytes(reticule_);
    ASSERT_EQ(bytes.size(), Reticule::kStreamSize);
    EXPECT_EQ(bytes.substr(0, 4), std::string(4, '\0'));

    Owner other;
    Reticule back;
    back.Initialize(&other);
    std::istringstream in(bytes);
    back.Read(in);
    ASSERT_TRUE(in);
    EXPECT_EQ(Bytes(back), bytes);
    // Reading must leave the owner given by Initialize in place.
    EXPECT_EQ(back.GetOwner(), &other);
    EXPECT_EQ(back.GetNextSampleTime(), 0.0f);

    // A sample index from a save is taken modulo 5.
    std::string index = bytes;
    // 7 modulo 5 is 2. Used as it stands, 7 would index past the five samples.
    index[84] = 7;
    std::istringstream indexIn(index);
    back.Read(indexIn);
    EXPECT_TRUE(indexIn);
    EXPECT_EQ(back.GetData().mSampleIndex, 2);

    std::string zeroStab = bytes;
    std::memset(&zeroStab[140], 0, 4);
    std::string tooWide = bytes;
    const float wide = 2000.0f;
    std::memcpy(&tooWide[8], &wide, 4);
    // A record cut short, a stabilisation time of zero and a width of 2000 above the cap of 1500
    // must each fail the stream.
    for (const std::string& bad : {bytes.substr(0, 155), zeroStab, tooWide}) {
        Reticule r;
        r.Initialize(&other);
        const std::string before = Bytes(r);
        std::istringstream badIn(bad);
        r.Read(badIn);
        EXPECT_FALSE(badIn);
        // A refused record changes nothing, so Read has to check the whole record before it stores
        // a value.
        EXPECT_EQ(Bytes(r), before);
    }
}

}  // namespace
