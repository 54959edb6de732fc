// Bone playback: queuing and interrupting motions, the frames an update advances, the
// advance of root bones (starts, blends, loops, tags, hand-back) and the application to bones.
#include <gtest/gtest.h>

#include <cmath>

#include "assets/anim/Bone.h"
#include "assets/anim/MotionData.h"
#include "assets/anim/TestSkeleton.h"

namespace {

constexpr float kQuarterTurn = 1.5707964f;

// The test tree with motions at one frame per second unless a test sets another speed,
// updated as the motion manager does it, with room for the tags an update passes.
struct Skeleton : tavrin::test::TestSkeleton {
    Skeleton() {
        root.SetFrameSpeed(1.0f);
        tags.SetSize(8);
    }
    void Update(float dt, bool stepMode = false, bool forward = true) {
        root.UpdateMotion(dt, root.GetOneOverFrameSpeed(), nullptr, nullptr, stepMode, forward, tagCount, tags);
    }
    std::uint32_t tagCount = 0;
    KQArray16<const KQString*> tags;
};

struct Motion {
    explicit Motion(std::uint16_t frames, std::int16_t id = 1) : data(id) { data.Allocate(frames, 4); }
    // One rotation key for a bone: the whole motion holds it.
    Motion& Rotate(std::uint16_t bone, const KQQuat& q) {
        data.SetNumRotationKeys(bone, 1);
        data.SetRotationKey(bone, 0, 0, q);
        return *this;
    }
    MotionData data;
};

KQQuat TurnZ(float angle) { return KQQuat(KQVector3(0.0f, 0.0f, 1.0f), angle); }

// Queue on a bone the way the motion manager's plain request does.
void Queue(Bone& bone, MotionData& motion, bool loop, float blend = 0.0f, float start = 0.0f, float blendOut = 0.0f) {
    bone.SetNextMotion(&motion, nullptr, 1.0f, loop, false, blend, start, blendOut, true);
}

void Interrupt(Bone& bone, MotionData& motion, bool loop, float blend = 0.0f, bool returnToParent = false,
               float blendOut = 0.0f) {
    bone.SetNextMotionInterrupt(&motion, nullptr, 1.0f, loop, blend, returnToParent, 0.0f, false, blendOut, false);
}

}  // namespace

TEST(BonePlayback, QueuingReusesAnEqualUnstartedTailAndForceNewAppends) {
    Skeleton s;
    Motion walk(30), run(40, 2);
    s.root.SetNextMotion(&walk.data, nullptr, 1.0f, true, false, 4.0f, 0.0f, 0.0f, true);
    EXPECT_TRUE(s.root.IsSetAsRoot());
    s.root.SetNextMotion(&walk.data, nullptr, 0.25f, true, false, 4.0f, 0.0f, 0.0f, true);
    ASSERT_EQ(s.root.GetOwnMotionPlayInfoList().Count(), 1u);
    EXPECT_EQ(s.root.GetOwnMotionPlayInfoList().Last()->GetWeightOn1(), 0.25f);

    // A different request replaces the unstarted tail when reuse is allowed...
    Queue(s.root, run.data, true, 4.0f);
    ASSERT_EQ(s.root.GetOwnMotionPlayInfoList().Count(), 1u);
    EXPECT_TRUE(s.root.GetOwnMotionPlayInfoList().Last()->IsMotionData(0, &run.data));
    EXPECT_EQ(s.root.GetOwnMotionPlayInfoList().Last()->GetWeightOn1(), 1.0f);
    // ...and is appended when forced or when reuse is off.
    s.root.SetNextMotion(&walk.data, nullptr, 1.0f, true, true, 4.0f, 0.0f, 0.0f, false);
    s.root.SetNextMotion(&walk.data, nullptr, 1.0f, true, true, 4.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(s.root.GetOwnMotionPlayInfoList().Count(), 3u);

    // A bone that becomes a root copies what its root ancestors play, blending out over
    // the new motion's blend-in, and starts with the inherited motions fully on.
    s.Update(1.0f);
    Queue(*s.child, walk.data, true, 6.0f);
    const MotionPlayInfoList& own = s.child->GetOwnMotionPlayInfoList();
    ASSERT_EQ(own.Count(), 4u);
    EXPECT_TRUE(own.First()->IsMotionData(0, &run.data));
    EXPECT_TRUE(own.First()->IsCurrentlyPlaying());
    EXPECT_EQ(own.First()->GetNumBlendFrames(), 6.0f);
    EXPECT_EQ(s.child->GetMotionPlayInfoLerpFactor(), 1.0f);
}

TEST(BonePlayback, ANonLoopingBlendInEndsBeforeTheLastFrame) {
    struct Case {
        bool loop;
        float start;
        float expected;
    };
    const Case cases[] = {{false, 0.0f, 29.0f}, {false, 10.5f, 18.0f}, {true, 10.5f, 40.0f}, {false, 29.5f, 0.0f}};
    Motion motion(30);
    for (const Case& c : cases) {
        Bone queued, interrupted;
        queued.SetNextMotion(&motion.data, nullptr, 1.0f, c.loop, false, 40.0f, c.start, 0.0f, true);
        interrupted.SetNextMotionInterrupt(&motion.data, nullptr, 1.0f, c.loop, 40.0f, false, c.start, false, 0.0f, false);
        EXPECT_EQ(queued.GetOwnMotionPlayInfoList().Last()->GetNumBlendFrames(), c.expected) << c.start;
        EXPECT_EQ(interrupted.GetOwnMotionPlayInfoList().Last()->GetNumBlendFrames(), c.expected) << c.start;
    }
}

TEST(BonePlayback, InterruptStartsAtTheNextUpdateKeepingPhaseOrRetuning) {
    Skeleton s;
    Motion walk(21), run(41, 2), sprint(11, 3);
    Queue(s.root, walk.data, true);
    for (int i = 0; i < 5; ++i) s.Update(1.0f);
    ASSERT_EQ(s.root.GetOwnMotionPlayInfoList().First()->GetFrameNumber(), 5.0f);

    // A quarter through the walk: a quarter through both run and sprint, averaged.
    s.root.SetNextMotionInterrupt(&run.data, &sprint.data, 0.5f, true, 3.0f, true, 0.0f, false, 0.0f, true);
    MotionPlayInfo* started = s.root.GetOwnMotionPlayInfoList().Last();
    const float phase = 5.0f / 21.0f;
    EXPECT_FLOAT_EQ(started->GetStartFrame(), (41.0f * phase + 11.0f * phase) / 2.0f);
    EXPECT_TRUE(started->GetInterruptCurrentMotion());
    EXPECT_TRUE(started->GetReturnToParent());
    s.Update(1.0f);
    EXPECT_TRUE(started->IsCurrentlyPlaying());
    EXPECT_EQ(s.root.GetOwnMotionPlayInfoList().Count(), 2u);
    // A started entry drops its one-update flags.
    s.Update(1.0f);
    EXPECT_FALSE(started->GetInterruptCurrentMotion());
    EXPECT_FALSE(started->GetReturnToParent());

    // Asking again for the motions that play only retunes them.
    s.root.SetNextMotionInterrupt(&run.data, &sprint.data, 0.75f, false, 3.0f, false, 0.0f, true, 0.0f, false);
    EXPECT_EQ(s.root.GetOwnMotionPlayInfoList().Last(), started);
    EXPECT_EQ(started->GetWeightOn1(), 0.75f);
    EXPECT_FALSE(started->GetLoop());
}

TEST(BonePlayback, DeltaFramesFollowTheFrameRateOrStepToWholeFrames) {
    Bone bone;
    MotionPlayInfo info;
    // The default rate is 1 / 0.01666666 = 60.000023 frames per second.
    EXPECT_NEAR(bone.GetDeltaFrames(info, 1.0f / 30.0f, false, true), 2.0000008f, 1e-6f);
    EXPECT_NEAR(bone.GetDeltaFrames(info, 1.0f / 30.0f, false, false), -2.0000008f, 1e-6f);
    EXPECT_FLOAT_EQ(bone.GetDeltaFrames(info, 1000.0f, false, true), 600.0f * (1.0f / 0.01666666f));

    struct Step {
        float frame;
        bool forward;
        float to;
    };
    const Step steps[] = {{3.0f, true, 4.0f}, {3.05f, true, 4.0f}, {3.2f, true, 5.0f}, {3.0f, false, 2.0f}, {3.2f, false, 3.0f}};
    for (const Step& step : steps) {
        info.SetFrameNumber(step.frame);
        EXPECT_FLOAT_EQ(step.frame + bone.GetDeltaFrames(info, 0.5f, true, step.forward), step.to) << step.frame;
    }
    bone.SetFrozen(true);
    EXPECT_EQ(bone.GetDeltaFrames(info, 0.5f, true, true), 0.0f);
    EXPECT_EQ(bone.GetDeltaFrames(info, 0.5f, false, true), 0.0f);
}

TEST(BonePlayback, QueuedEntriesStartWhenThePreviousOneNearsItsEnd) {
    Skeleton s;
    Motion walk(20), turn(30, 2);
    Queue(s.root, walk.data, false);
    s.root.SetNextMotion(&turn.data, nullptr, 1.0f, false, true, 5.0f, 0.0f, 0.0f, false);
    MotionPlayInfo* queued = s.root.GetOwnMotionPlayInfoList().First()->GetNext();
    for (int i = 0; i < 13; ++i) s.Update(1.0f);
    // Walk at 13: six frames left, more than the blend-in.
    EXPECT_FALSE(queued->IsCurrentlyPlaying());
    s.Update(1.0f);
    ASSERT_TRUE(queued->IsCurrentlyPlaying());
    // It advanced in the update it started in.
    EXPECT_EQ(queued->GetFrameNumber(), 1.0f);
    EXPECT_FLOAT_EQ(queued->GetLerpFactor(), 0.2f);
    for (int i = 0; i < 3; ++i) s.Update(1.0f);
    EXPECT_EQ(s.root.GetOwnMotionPlayInfoList().Count(), 2u);
    // Fully in: the walk is dropped.
    s.Update(1.0f);
    EXPECT_EQ(s.root.GetOwnMotionPlayInfoList().Count(), 1u);
    EXPECT_EQ(s.root.GetOwnMotionPlayInfoList().First(), queued);
    EXPECT_EQ(queued->GetLerpFactor(), 1.0f);

    // Backwards nothing moves, but an interrupting entry still starts.
    Interrupt(s.root, walk.data, true, 4.0f);
    s.Update(1.0f, false, false);
    EXPECT_EQ(queued->GetFrameNumber(), 5.0f);
    EXPECT_TRUE(s.root.GetOwnMotionPlayInfoList().Last()->IsCurrentlyPlaying());
}

TEST(BonePlayback, LoopsWrapByOneFrameLessThanTheirLengthAndOthersHold) {
    Motion motion(31);
    for (const bool loop : {true, false}) {
        Skeleton s;
        s.root.SetFrameSpeed(0.5f);
        Queue(s.root, motion.data, loop, 0.0f, 27.5f);
        s.Update(1.0f);
        ASSERT_EQ(s.root.GetOwnMotionPlayInfoList().First()->GetFrameNumber(), 29.5f);
        s.Update(1.0f);
        EXPECT_EQ(s.root.GetOwnMotionPlayInfoList().First()->GetFrameNumber(), loop ? 1.0f : 30.0f);
    }
}

TEST(BonePlayback, CollectsEachPassedTagOnceAndAcrossTheWrap) {
    Motion motion(31);
    motion.data.SetNumKeyFrameTags(5);
    motion.data.SetKeyFrameTag(0, 4, "step");
    motion.data.SetKeyFrameTag(1, 5, "step");
    motion.data.SetKeyFrameTag(2, 6, "six");
    motion.data.SetKeyFrameTag(3, 30, "end");
    motion.data.SetKeyFrameTag(4, 0, "begin");

    Skeleton s;
    s.root.SetFrameSpeed(0.5f);
    Queue(s.root, motion.data, true, 0.0f, 4.0f);
    s.Update(1.0f);
    // [4, 6): the "step" tags once, not the one at 6.
    ASSERT_EQ(s.tagCount, 1u);
    EXPECT_TRUE(*s.tags[0] == "step");
    s.tagCount = 0;
    s.Update(1.0f);
    ASSERT_EQ(s.tagCount, 1u);
    EXPECT_TRUE(*s.tags[0] == "six");

    s.root.ResetMotion();
    Queue(s.root, motion.data, true, 0.0f, 27.5f);
    s.tagCount = 0;
    s.Update(1.0f);
    EXPECT_EQ(s.tagCount, 0u);
    s.Update(1.0f);
    // 29.5 to 1.0 passes [29.5, 31) and [0, 1).
    ASSERT_EQ(s.tagCount, 2u);
    EXPECT_TRUE(*s.tags[0] == "end");
    EXPECT_TRUE(*s.tags[1] == "begin");

    // A full array keeps what it has and is never written past.
    KQArray16<const KQString*> one(1, 1);
    std::uint32_t count = 0;
    Bone::CollectKeyFrameTags(0.0f, 31.0f, &motion.data, count, one);
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(*one[0] == "step");
}

TEST(BonePlayback, ARootHandsBackToItsParentOverItsBlendOut) {
    Motion idle(100), wave(30, 2);
    for (const float parentBlend : {5.0f, 0.0f}) {
        Skeleton s;
        Queue(s.root, idle.data, true, parentBlend);
        s.Update(1.0f);
        Interrupt(*s.child, wave.data, false, 0.0f, false, 8.0f);
        int updates = 0;
        while (s.child->IsSetAsRoot() && updates < 40) {
            s.Update(1.0f);
            ++updates;
            // At 21 the wave has 8 frames left: the hand-back starts.
            if (updates == 20) {
                EXPECT_FALSE(s.child->IsReturningToParent());
            }
            if (updates == 21 && parentBlend != 0.0f) {
                EXPECT_TRUE(s.child->IsReturningToParent());
                EXPECT_EQ(s.child->GetMotionPlayInfoLerpFactor(), 0.125f);
            }
        }
        // d / 8 per update reaches 1 after 8 updates; at once when the parent does not blend.
        EXPECT_EQ(updates, parentBlend != 0.0f ? 28 : 21);
        EXPECT_TRUE(s.child->GetOwnMotionPlayInfoList().IsEmpty());
        EXPECT_FALSE(s.child->IsReturningToParent());
        EXPECT_EQ(&s.grandchild->GetMotionPlayInfoList(), &s.root.GetOwnMotionPlayInfoList());
    }

    // With no playing parent entry to return to, the hand-back completes.
    Skeleton s;
    Interrupt(*s.child, wave.data, false);
    s.Update(1.0f);
    ASSERT_TRUE(s.child->IsSetAsRoot());
    s.child->SetReturningToParent(true);
    s.Update(1.0f);
    EXPECT_FALSE(s.child->IsSetAsRoot());
    EXPECT_TRUE(s.child->GetOwnMotionPlayInfoList().IsEmpty());
}

TEST(BonePlayback, AppliesEachBoneItsListBlendingARootWithTheInheritedOne) {
    Motion idle(10), wave(10, 2);
    idle.Rotate(1, TurnZ(kQuarterTurn)).Rotate(3, TurnZ(kQuarterTurn));
    wave.Rotate(1, KQQuat()).Rotate(2, TurnZ(-kQuarterTurn));
    Skeleton s;
    Queue(s.root, idle.data, true);
    Interrupt(*s.child, wave.data, true);
    s.Update(1.0f);
    s.root.ApplyAnimationToBones(nullptr, nullptr, 1.0f);
    // The child plays its own motion; the sibling follows the parent's.
    EXPECT_NEAR(s.child->GetLocalRotation().z, 0.0f, 1e-3f);
    EXPECT_NEAR(s.second->GetLocalRotation().z, std::sin(kQuarterTurn / 2.0f), 1e-3f);
    EXPECT_NEAR(s.grandchild->GetLocalRotation().z, std::sin(-kQuarterTurn / 2.0f), 1e-3f);
    // Entries without translation keys keep the location the bone had.
    EXPECT_EQ(s.second->GetLocalLocation().z, 3.0f);

    // Halfway back to the parent's motion: halfway between the two rotations.
    s.child->SetMotionPlayInfoLerpFactor(0.5f);
    s.root.ApplyAnimationToBones(nullptr, nullptr, 1.0f);
    EXPECT_NEAR(s.child->GetLocalRotation().z, std::sin(kQuarterTurn / 4.0f), 1e-3f);

    // A bone that follows nothing is left as it is.
    Bone still;
    still.SetLocalRotation(TurnZ(1.0f));
    still.ApplyAnimationToBones(nullptr, nullptr, 1.0f);
    EXPECT_NEAR(still.GetLocalRotation().z, std::sin(0.5f), 1e-6f);
}

TEST(BonePlayback, VelocityIsPerSecondAndABoneWithoutEntriesGivesItsParents) {
    Motion walk(40), run(40, 2);
    walk.data.SetVelocity(KQVector3(1.0f, 0.0f, 0.0f));
    run.data.SetVelocity(KQVector3(0.0f, 0.0f, 2.0f));
    Skeleton s;
    s.root.SetFrameSpeed(0.5f);
    Queue(s.root, walk.data, true);
    s.Update(1.0f);
    KQVector3 v;
    s.root.GetVelocity(v);
    EXPECT_EQ(v.x, 2.0f);

    // Halfway through a blend to the run: half of each.
    Interrupt(s.root, run.data, true, 4.0f);
    s.Update(1.0f);
    s.root.GetVelocity(v);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.z, 2.0f);

    // The sibling runs at another rate; the parent's value is not scaled again.
    s.second->SetFrameSpeed(0.25f);
    KQVector3 inherited;
    s.second->GetVelocity(inherited);
    EXPECT_FLOAT_EQ(inherited.x, v.x);
    EXPECT_FLOAT_EQ(inherited.z, v.z);
}
