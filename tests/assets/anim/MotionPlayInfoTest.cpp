// Motion play info: the blend of two motions in one entry, the frame advance, the list's
// ends and its last playing entry, the combination of a list into one pose, and the stream form.
#include <gtest/gtest.h>

#include <sstream>

#include "assets/anim/MotionBank.h"
#include "assets/anim/MotionPlayInfo.h"

namespace {

// A one-bone motion whose translation x equals the frame times step, turning about z by
// angle per frame, with the given velocity.
void MakeMotion(MotionData& motion, std::uint16_t frames, float step, float angle, const KQVector3& velocity) {
    // Space for frames and bones comes first, then each key count, then the keys themselves. Two
    // keys are enough, since interpolating between the first and last frame gives a straight line:
    // with a step of 2, frame 10 lies at x = 20.
    motion.Allocate(frames, 1);
    motion.SetNumTranslationKeys(0, 2);
    motion.SetTranslationKey(0, 0, 0, KQVector3(0.0f, 0.0f, 0.0f));
    // Frames count from 0, so the last key sits at frames - 1 and its x and angle use the same
    // factor.
    motion.SetTranslationKey(0, 1, static_cast<std::uint16_t>(frames - 1), KQVector3(step * (frames - 1), 1.0f, 0.0f));
    motion.SetNumRotationKeys(0, 2);
    motion.SetRotationKey(0, 0, 0, KQQuat());
    motion.SetRotationKey(0, 1, static_cast<std::uint16_t>(frames - 1), KQQuat(KQVector3(0.0f, 0.0f, 1.0f), angle * (frames - 1)));
    motion.SetVelocity(velocity);
}

// Gives each test a bank of eight motions, of which only 3 and 7 have keys. They differ in length,
// step, turn and velocity, so a blend shows how much of each went in.
class MotionPlayInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        bank.SetNumMotions(8);
        // The IDs equal the bank positions, so an entry read from a stream can be traced back to
        // the same motion.
        for (std::uint16_t id = 0; id < 8; ++id) bank.GetMotionData(id)->SetMotionID(static_cast<std::int16_t>(id));
        MakeMotion(*bank.GetMotionData(3), 30, 1.0f, 0.01f, KQVector3(1.0f, 0.0f, 0.0f));
        MakeMotion(*bank.GetMotionData(7), 20, 2.0f, 0.03f, KQVector3(0.0f, 2.0f, 0.0f));
    }
    MotionData& Motion(std::uint16_t id) { return *bank.GetMotionData(id); }
    MotionBank bank;
};

}  // namespace

TEST_F(MotionPlayInfoTest, BlendsTwoMotionsAtTheSamePhase) {
    MotionPlayInfoList list;
    MotionPlayInfo& info = *list.Append();
    info.SetMotionData(0, &Motion(3));
    EXPECT_EQ(info.GetNumFrames(), 30.0f);
    info.SetMotionData(1, &Motion(7));
    // The weight is the share of motion 0, here motion 3. The entry's length is blended too: 0.25
    // * 30 + 0.75 * 20 = 22.5 frames.
    info.SetWeightOn1(0.25f);
    EXPECT_EQ(info.GetNumFrames(), 22.5f);
    // Frame 11.25 of the entry is frame 15 of motion 3 and frame 10 of motion 7.
    KQVector3 location, a, b;
    info.GetLocation(11.25f, 0, location);
    Motion(3).GetTranslation(15.0f, 0, a);
    Motion(7).GetTranslation(10.0f, 0, b);
    // Motion 3 gives x = 15 and motion 7 gives x = 20, so the blend is 20 + (15 - 20) * 0.25 =
    // 18.75.
    EXPECT_NEAR(location.x, b.x + (a.x - b.x) * 0.25f, 1e-5f);
    KQQuat rotation, ra, rb, expected;
    info.GetRotation(11.25f, 0, rotation);
    Motion(3).GetRotation(15.0f, 0, ra);
    Motion(7).GetRotation(10.0f, 0, rb);
    // The slerp starts at motion 7 and goes a quarter of the way to motion 3; swapping the
    // arguments would reverse the weights.
    KQQuat::FastSlerp(expected, rb, ra, 0.25f);
    EXPECT_NEAR(rotation.z, expected.z, 1e-6f);

    struct Case {
        float weight;
        KQVector3 velocity;
    };
    // At equal weights the result keeps the direction of the plain average (0.5, 1) but is longer:
    // 1.58 instead of 1.12. Its squared length, 2.5, is the average of the two squared speeds, 1
    // and 4.
    const Case cases[] = {{1.0f, {1.0f, 0.0f, 0.0f}}, {0.0f, {0.0f, 2.0f, 0.0f}}, {0.5f, {0.70710677f, 1.4142135f, 0.0f}}};
    for (const Case& c : cases) {
        info.SetWeightOn1(c.weight);
        KQVector3 velocity;
        info.GetVelocity(velocity);
        EXPECT_NEAR(velocity.x, c.velocity.x, 1e-5f) << c.weight;
        EXPECT_NEAR(velocity.y, c.velocity.y, 1e-5f) << c.weight;
    }
    // At full weight the entry is as long as motion 3, so frame 10 is used unchanged and x is 10.
    // At weight 0 the entry has the 20 frames of motion 7, and the same frame gives x = 20.
    info.SetWeightOn1(1.0f);
    info.GetLocation(10.0f, 0, location);
    Motion(3).GetTranslation(10.0f, 0, a);
    EXPECT_NEAR(location.x, a.x, 1e-5f);
    info.SetWeightOn1(0.0f);
    info.GetLocation(10.0f, 0, location);
    Motion(7).GetTranslation(10.0f, 0, b);
    EXPECT_NEAR(location.x, b.x, 1e-5f);

    // UsesMotion looks at which motions are set, not at their weight: motion 3 still counts
    // although its weight is now 0.
    EXPECT_TRUE(info.UsesMotion(7));
    EXPECT_TRUE(info.UsesMotion(3));
    info.SetMotionData(1, nullptr);
    EXPECT_FALSE(info.UsesMotion(7));
    EXPECT_TRUE(info.IsMotionData(1, nullptr));
}

TEST_F(MotionPlayInfoTest, AdvancesUpToTheFrameCountAndBlendsWithoutLimit) {
    MotionPlayInfoList list;
    MotionPlayInfo& info = *list.Append();
    info.SetMotionData(0, &Motion(3));
    info.SetFrameNumber(28.0f);
    // 28 + 5 would be 33, but the frame stops at 30, the frame count itself and not the last frame
    // index, 29. The blend frame has no such limit and reaches 100.
    info.AdvanceFrame(5.0f);
    EXPECT_EQ(info.GetFrameNumber(), 30.0f);
    info.AdvanceBlendFrame(50.0f);
    info.AdvanceBlendFrame(50.0f);
    EXPECT_EQ(info.GetBlendFrame(), 100.0f);
}

TEST_F(MotionPlayInfoTest, KeepsItsEndsAndFindsTheLastPlayingEntry) {
    MotionPlayInfoList list;
    EXPECT_EQ(list.GetLastPlaying(), nullptr);
    // Removing from either end of an empty list must do nothing and leave it fit for the appends
    // that follow.
    list.RemoveHead();
    list.RemoveTail();
    MotionPlayInfo* head = list.Append();
    MotionPlayInfo* middle = list.Append();
    MotionPlayInfo* tail = list.Append();
    EXPECT_EQ(list.First(), head);
    EXPECT_EQ(list.Last(), tail);
    EXPECT_EQ(head->GetPrev(), nullptr);
    EXPECT_EQ(tail->GetNext(), nullptr);
    // GetLastPlaying begins at the head and moves on while the next entry interrupts the current
    // one. Only the head needs to be marked as playing, but without that the interrupt flags count
    // for nothing.
    middle->SetInterruptCurrentMotion(true);
    tail->SetInterruptCurrentMotion(true);
    EXPECT_EQ(list.GetLastPlaying(), nullptr);  // the head has not started
    head->SetCurrentlyPlaying(true);
    EXPECT_EQ(list.GetLastPlaying(), tail);
    tail->SetInterruptCurrentMotion(false);
    // The chain breaks at the tail, which no longer interrupts, so the middle entry is the last
    // one reached.
    EXPECT_EQ(list.GetLastPlaying(), middle);
    list.RemoveTail();
    EXPECT_EQ(list.Last(), middle);
    // Removing an end must also clear the neighbour's link to it, or a walk through the list would
    // follow a pointer to a removed entry.
    EXPECT_EQ(middle->GetNext(), nullptr);
    list.RemoveHead();
    EXPECT_EQ(list.First(), middle);
    EXPECT_EQ(middle->GetPrev(), nullptr);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Last(), nullptr);
}

TEST_F(MotionPlayInfoTest, PoolHasItsNameAndSizes) {
    KQMemoryPool<MotionPlayInfo>& pool = GetMotionPlayInfoPool();
    EXPECT_STREQ(pool.GetName(), "Motion Play Info Data");
    EXPECT_EQ(pool.GetBlockSize(), 256);
    // This is a lower bound because the pool is shared and may have grown through other lists.
    EXPECT_GE(pool.GetNumberAllocatedBlocks(), 4u);
    EXPECT_EQ(pool.GetGrowBlockCount(), 1);
    // A reset entry weighs motion 0 fully and keeps its blend-out frames.
    MotionPlayInfoList list;
    MotionPlayInfo& info = *list.Append();
    info.SetNumBlendOutFrames(6.0f);
    // The values set here differ from those expected after Reset, so the checks show that it
    // really changed them.
    info.SetWeightOn1(0.3f);
    info.SetLoop(true);
    info.Reset();
    EXPECT_EQ(info.GetWeightOn1(), 1.0f);
    EXPECT_EQ(info.GetNumBlendOutFrames(), 6.0f);
    EXPECT_FALSE(info.GetLoop());
}

TEST_F(MotionPlayInfoTest, CombinesStartedEntriesNewestOverOldest) {
    MotionPlayInfoList list;
    const KQVector3 current(9.0f, 9.0f, 9.0f);
    KQVector3 location;
    KQQuat rotation;
    // With no started entry there is no pose to give, and the caller learns this from the return
    // value.
    EXPECT_FALSE(list.GetLocation(0, current, location));
    EXPECT_FALSE(list.GetRotation(0, rotation));

    MotionPlayInfo& older = *list.Append();
    older.SetMotionData(0, &Motion(3));
    older.SetCurrentlyPlaying(true);
    older.SetFrameNumber(10.0f);
    older.SetLerpFactor(1.0f);
    MotionPlayInfo& newer = *list.Append();
    newer.SetMotionData(0, &Motion(7));
    newer.SetCurrentlyPlaying(true);
    newer.SetFrameNumber(5.0f);
    newer.SetLerpFactor(0.25f);
    // This entry is never marked as playing, so neither its location nor its rotation may enter
    // the result, even though it is the newest in the list.
    MotionPlayInfo& queued = *list.Append();
    queued.SetMotionData(0, &Motion(7));
    queued.SetFrameNumber(19.0f);

    ASSERT_TRUE(list.GetLocation(0, current, location));
    KQVector3 a, b;
    Motion(3).GetTranslation(10.0f, 0, a);
    Motion(7).GetTranslation(5.0f, 0, b);
    EXPECT_NEAR(location.x, a.x + (b.x - a.x) * 0.25f, 1e-5f);
    ASSERT_TRUE(list.GetRotation(0, rotation));
    KQQuat ra, rb, expected;
    Motion(3).GetRotation(10.0f, 0, ra);
    Motion(7).GetRotation(5.0f, 0, rb);
    // The newer entry's lerp factor sets how far the pose moves from the older one: from a turn of
    // 0.10 towards 0.15, a quarter of the way, or about 0.1125.
    KQQuat::Nlerp(expected, ra, rb, 0.25f);
    EXPECT_NEAR(rotation.z, expected.z, 1e-5f);
    EXPECT_NEAR(rotation.w, expected.w, 1e-5f);

    // A bone the motions give no keys: the current location and the identity stand in.
    Motion(4).Allocate(10, 1);
    MotionPlayInfoList bare;
    MotionPlayInfo& empty = *bare.Append();
    empty.SetMotionData(0, &Motion(4));
    empty.SetCurrentlyPlaying(true);
    // The call succeeds even without keys, because the return value tells whether an entry is
    // playing, not whether its motion has data for the bone.
    ASSERT_TRUE(bare.GetLocation(0, current, location));
    EXPECT_TRUE(location.IsEqual(current));
    ASSERT_TRUE(bare.GetRotation(0, rotation));
    EXPECT_EQ(rotation.w, 1.0f);
}

TEST_F(MotionPlayInfoTest, StreamsEntriesWithMotionZeroAlone) {
    MotionPlayInfoList list;
    MotionPlayInfo& first = *list.Append();
    first.SetMotionData(0, &Motion(3));
    // The second motion and the weight of 0.4 are set to show that they are not carried over:
    // after reading, motion 1 is null and the weight is back at 1.
    first.SetMotionData(1, &Motion(7));
    first.SetWeightOn1(0.4f);
    first.SetLoop(true);
    first.SetCurrentlyPlaying(true);
    first.SetReserved(true);
    first.SetStartFrame(2.0f);
    first.SetFrameNumber(12.5f);
    first.SetNumBlendFrames(8.0f);
    first.SetBlendFrame(3.0f);
    first.SetNumBlendOutFrames(4.0f);
    first.SetLerpFactor(0.375f);
    MotionPlayInfo& second = *list.Append();
    second.SetMotionData(0, &Motion(7));
    second.SetInterruptCurrentMotion(true);
    second.SetReturnToParent(true);
    std::ostringstream out;
    list.Write(out);
    // The stream is a two-byte count followed by one fixed-size record per entry.
    EXPECT_EQ(out.str().size(), 2 + 2 * MotionPlayInfo::kStreamSize);

    MotionPlayInfoList back;
    std::istringstream in(out.str());
    // The bank is needed to turn saved motions back into pointers, so the entries refer to the
    // bank's own MotionData objects.
    ASSERT_TRUE(back.Read(in, &bank));
    ASSERT_EQ(back.Count(), 2u);
    const MotionPlayInfo& a = *back.First();
    const MotionPlayInfo& b = *back.Last();
    EXPECT_EQ(a.GetMotionData(0), &Motion(3));
    EXPECT_EQ(a.GetMotionData(1), nullptr);
    EXPECT_EQ(a.GetWeightOn1(), 1.0f);
    EXPECT_TRUE(a.GetLoop() && a.IsCurrentlyPlaying() && a.GetReserved());
    // The two entries set opposite groups of flags, so a flag read from the wrong place would show
    // up in one of them.
    EXPECT_FALSE(a.GetInterruptCurrentMotion() || a.GetReturnToParent());
    EXPECT_EQ(a.GetStartFrame(), 2.0f);
    EXPECT_EQ(a.GetFrameNumber(), 12.5f);
    EXPECT_EQ(a.GetNumBlendFrames(), 8.0f);
    EXPECT_EQ(a.GetBlendFrame(), 3.0f);
    EXPECT_EQ(a.GetNumBlendOutFrames(), 4.0f);
    EXPECT_EQ(a.GetLerpFactor(), 0.375f);
    EXPECT_EQ(b.GetMotionData(0), &Motion(7));
    EXPECT_TRUE(b.GetInterruptCurrentMotion() && b.GetReturnToParent());

    // A saved entry whose motion the bank lacks is dropped; a short list fails.
    MotionBank small;
    // Four motions cover IDs 0 to 3: the entry with motion 3 is kept and the one with motion 7 is
    // dropped, yet the read as a whole still succeeds.
    small.SetNumMotions(4);
    MotionPlayInfoList dropped;
    std::istringstream again(out.str());
    ASSERT_TRUE(dropped.Read(again, &small));
    EXPECT_EQ(dropped.Count(), 1u);
    EXPECT_EQ(dropped.First()->GetMotionData(0), small.GetMotionData(3));
    MotionPlayInfoList cut;
    // Forty bytes end before the second record is complete. A failed read must leave the list
    // empty instead of keeping whatever was read up to the cut.
    std::istringstream shortIn(out.str().substr(0, 40));
    EXPECT_FALSE(cut.Read(shortIn, &bank));
    EXPECT_TRUE(cut.IsEmpty());
}
