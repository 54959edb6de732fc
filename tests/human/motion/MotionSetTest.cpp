// The motion record: which motion-manager call plays it on which channels, when it counts as
// finished, the motion stand-ins, its duration and its 32-byte stream form.
#include <gtest/gtest.h>

#include <sstream>

#include "human/motion/MotionSet.h"
#include "human/motion/RecordingMotionManager.h"
#include "support/AssertRecorder.h"

namespace {

TEST(MotionSet, AResetSetOrAnEmptyMaskPlaysNothing) {
    RecordingMotionManager manager;
    MotionSet set;
    set.Play(manager);
    set.SetInterruptMotion(10);
    // SetChannel replaces the mask, so a channel beyond its 32 bits leaves it empty and not on the
    // earlier channel.
    set.SetChannel(40);  // no such channel: the mask is empty
    EXPECT_EQ(set.GetChannelMask(), 0u);
    set.Play(manager);
    EXPECT_TRUE(manager.plays.empty());
    // An empty mask watches channel 0.
    manager.playing[0] = 10;
    manager.currentFrame[0] = 2.0f;
    manager.lastFrame[0] = 30.0f;
    // The query also takes note: seeing its motion on the watched channel marks the set as
    // started, which is why IsStarted is asked afterwards. Frame 2 of 30 is not the end.
    EXPECT_FALSE(set.IsFinished(manager));
    EXPECT_TRUE(set.IsStarted());
}

TEST(MotionSet, ArmChannelsPlayInAscendingOrderAndTheHighestIsWatched) {
    RecordingMotionManager manager;
    MotionSet set;
    set.SetInterruptMotion(264);
    // Added in falling order, so the rising order of the calls comes from the mask and not from
    // the order of adding.
    set.SetChannel(18);
    set.AddChannel(11);
    set.Play(manager);
    ASSERT_EQ(manager.plays.size(), 2u);
    EXPECT_EQ(manager.plays[0].channel, 11);
    EXPECT_EQ(manager.plays[1].channel, 18);
    // Playing on channel 11 only does not start it: channel 18 is watched.
    manager.playing[11] = 264;
    EXPECT_FALSE(set.IsFinished(manager));
    EXPECT_FALSE(set.IsStarted());
    manager.playing[18] = 264;
    manager.currentFrame[18] = 10.0f;
    manager.lastFrame[18] = 30.0f;
    EXPECT_FALSE(set.IsFinished(manager));
    // Frame 29 of 30 already counts as the end; the last frame itself need not be reached.
    manager.currentFrame[18] = 29.0f;
    EXPECT_TRUE(set.IsFinished(manager));
    // Once started, another motion replacing it finishes it too.
    manager.currentFrame[18] = 0.0f;
    manager.playing[18] = 7;
    EXPECT_TRUE(set.IsFinished(manager));
}

TEST(MotionSet, TheFlagsChooseTheMotionManagerCall) {
    struct Case {
        bool queued, interrupt, blended;
        const char* op;
    };
    // The flags have a rank: queued wins over the other two, then interrupt, and blended only
    // picks the variant of what is left.
    const Case cases[] = {
        {true, true, true, "queue"},        {false, true, true, "blendedInterrupt"},
        {false, true, false, "interrupt"},  {false, false, true, "blended"},
        {false, false, false, "next"},
    };
    for (const Case& c : cases) {
        RecordingMotionManager manager;
        MotionSet set;
        if (c.blended) set.SetInterruptBlendedMotion(76, 98, 0.25f);
        else set.SetInterruptMotion(76);
        // Comes after the motion setter, whose name already implies an interrupt, so that the
        // row's own value is the one that holds.
        set.SetInterrupt(c.interrupt);
        set.SetQueued(c.queued);
        set.SetLooping(true);
        set.Play(manager);
        ASSERT_EQ(manager.plays.size(), 1u) << c.op;
        EXPECT_EQ(manager.plays[0].op, c.op);
        EXPECT_EQ(manager.plays[0].motion1, 76);
        EXPECT_TRUE(manager.plays[0].loop);
        EXPECT_FLOAT_EQ(manager.plays[0].blendFrames, 20.0f);
    }
}

TEST(MotionSet, StandInsPlayInPlaceOfTheRequestedMotion) {
    struct Case {
        std::uint32_t requested, played;
    };
    // Neighbours of replaced numbers are included because the replaced ranges have gaps: 446 and
    // 452 become 404, but 447 stays itself. Motion 0, meaning none, stays 0.
    const Case cases[] = {{405, 404}, {446, 404}, {447, 447}, {452, 404}, {5, 3}, {87, 84},
                          {134, 544}, {485, 483}, {486, 486}, {76, 76}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(MotionSet::Substitute(c.requested), c.played) << c.requested;

    RecordingMotionManager manager;
    manager.framesForMotion[404] = 90.0f;
    manager.framesForMotion[405] = 12.0f;
    MotionSet set;
    set.SetInterruptMotion(405);
    set.Play(manager);
    ASSERT_EQ(manager.plays.size(), 1u);
    EXPECT_EQ(manager.plays[0].motion1, 404);
    EXPECT_FLOAT_EQ(set.GetDuration(&manager), 1.5f);
    tavrin::test::AssertRecorder asserts;
    // Without a manager the length is 0 and an assertion is reported, which the recorder takes in.
    EXPECT_FLOAT_EQ(set.GetDuration(nullptr), 0.0f);
    EXPECT_TRUE(asserts.Fired("motion"));
}

TEST(MotionSet, StreamFormIs32BytesAndReadsBack) {
    MotionSet set;
    // Motion 487 does not fit in one byte, and 0.625 is exact in binary, so a field cut short or
    // rounded would show.
    set.SetInterruptBlendedMotion(487, 76, 0.625f);
    set.SetLooping(true);
    set.SetInterruptChildren(true);
    set.SetSameDirection(true);
    set.SetQueued(true);
    set.SetBlendIn(false);
    set.SetBlendFrames(7.0f);
    set.SetStartFrame(3.0f);
    set.SetChannel(11);
    set.AddChannel(18);
    std::stringstream stream;
    set.Write(stream);
    EXPECT_EQ(stream.str().size(), MotionSet::kStreamSize);
    MotionSet back;
    back.Read(stream);
    std::stringstream again;
    back.Write(again);
    // Comparing the bytes of a second write also covers fields not read back one by one below,
    // such as the blend frames and the start frame.
    EXPECT_EQ(again.str(), stream.str());
    EXPECT_EQ(back.GetMotion1(), 487u);
    EXPECT_EQ(back.GetMotion2(), 76u);
    EXPECT_EQ(back.GetChannelMask(), (1u << 11) | (1u << 18));
    EXPECT_TRUE(back.IsBlendedMotion());
    EXPECT_FLOAT_EQ(back.GetBlendRatio(), 0.625f);
}

}  // namespace
