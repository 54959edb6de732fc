// Limb anchors: blending in and out over frames, repeated and newer anchors, the two-bone
// solve and its degenerate cases, and location overrides.
#include <gtest/gtest.h>

#include <cmath>

#include "assets/anim/Bone.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// fixed (0,0,0) -> variable (1,0,0) -> end (2,0,0), all under a top bone at the origin.
struct Limb {
    Limb() {
        fixed = new Bone;
        variable = new Bone;
        end = new Bone;
        top.SetLeftChild(fixed);
        fixed->SetParent(&top);
        fixed->SetLeftChild(variable);
        variable->SetParent(fixed);
        variable->SetLeftChild(end);
        end->SetParent(variable);
        variable->SetLocalLocation(KQVector3(1.0f, 0.0f, 0.0f));
        end->SetLocalLocation(KQVector3(1.0f, 0.0f, 0.0f));
        top.UpdateModelTransforms();
    }
    // One frame of the motion manager: the animated pose (a straight limb), anchors, overrides.
    void Step(float dt) {
        fixed->SetLocalRotation(KQQuat());
        variable->SetLocalRotation(KQQuat());
        top.UpdateModelTransforms();
        top.UpdateLimbAnchors(dt);
        top.ApplyLocationOverrides();
    }
    Bone top;
    Bone* fixed;
    Bone* variable;
    Bone* end;
};

}  // namespace

TEST(LimbAnchor, BlendsInOverItsFramesAndHolds) {
    struct Case {
        float blendFrames;
        int frames;
        float expectedY;
    };
    // Anchor at (2, 1, 0): the end bone moves from (2, 0, 0) towards it by t.
    const Case cases[] = {{10.0f, 5, 0.5f}, {10.0f, 10, 1.0f}, {10.0f, 30, 1.0f}, {0.0f, 1, 1.0f}};
    for (const Case& c : cases) {
        Limb limb;
        limb.end->AddLimbAnchor(KQVector3(1.5f, 1.0f, 0.0f), c.blendFrames, limb.fixed, limb.variable);
        for (int i = 0; i < c.frames; ++i) limb.Step(kFrame);
        const LimbAnchor* anchor = limb.end->GetLimbAnchorList().Last();
        ASSERT_NE(anchor, nullptr);
        EXPECT_NEAR(anchor->mTime / (c.blendFrames ? c.blendFrames : 1.0f), c.blendFrames ? std::fmin(c.frames / 10.0f, 1.0f) : 0.0f, 1e-3f);
        // The solve keeps both segments at length 1, so the end reaches the target.
        const KQVector3 target = KQVector3(2.0f, 0.0f, 0.0f) + (KQVector3(1.5f, 1.0f, 0.0f) - KQVector3(2.0f, 0.0f, 0.0f)) * (c.expectedY);
        EXPECT_NEAR(limb.end->GetModelPosition().y, target.y, 2e-3f) << c.blendFrames << " " << c.frames;
        EXPECT_NEAR(limb.variable->GetModelPosition().Distance(limb.fixed->GetModelPosition()), 1.0f, 1e-3f);
        EXPECT_NEAR(limb.end->GetModelPosition().Distance(limb.variable->GetModelPosition()), 1.0f, 1e-3f);
    }
}

TEST(LimbAnchor, KeepsOneAnchorForRepeatsAndHandsOverToANewerOne) {
    Limb limb;
    limb.end->AddLimbAnchor(KQVector3(1.5f, 1.0f, 0.0f), 10.0f, limb.fixed, limb.variable);
    limb.end->AddLimbAnchor(KQVector3(1.5f, 1.0f, 0.0000001f), 10.0f, limb.fixed, limb.variable);
    EXPECT_EQ(limb.end->GetLimbAnchorList().Count(), 1u);
    limb.end->AddLimbAnchor(KQVector3(1.5f, 1.0f, 0.0f), 5.0f, limb.fixed, limb.variable);
    EXPECT_EQ(limb.end->GetLimbAnchorList().Count(), 2u);
    limb.end->AddLimbAnchor(KQVector3(1.0f, 1.0f, 0.0f), 10.0f, limb.fixed, limb.variable);
    EXPECT_EQ(limb.end->GetLimbAnchorList().Count(), 3u);
    for (int i = 0; i < 12; ++i) limb.Step(kFrame);
    // The newest is fully in: the older ones are gone.
    EXPECT_EQ(limb.end->GetLimbAnchorList().Count(), 1u);
    EXPECT_EQ(limb.end->GetLimbAnchorList().First()->mLocation.x, 1.0f);
}

TEST(LimbAnchor, ReleasesBackToTheAnimatedPose) {
    struct Case {
        float releaseFrames;
        float firstT;
    };
    const Case cases[] = {{10.0f, 0.9f}, {5.0f, 1.8f}};
    for (const Case& c : cases) {
        Limb limb;
        limb.end->AddLimbAnchor(KQVector3(1.5f, 1.0f, 0.0f), 10.0f, limb.fixed, limb.variable);
        for (int i = 0; i < 12; ++i) limb.Step(kFrame);
        limb.end->ReleaseLimbAnchor(c.releaseFrames);
        EXPECT_FALSE(limb.end->GetLimbAnchorList().Last()->mAttached);
        limb.Step(kFrame);
        const LimbAnchor* anchor = limb.end->GetLimbAnchorList().Last();
        ASSERT_NE(anchor, nullptr);
        EXPECT_NEAR(anchor->mTime / anchor->mNumBlendFrames, c.firstT, 1e-3f);
        for (int i = 0; i < 8; ++i) limb.Step(kFrame);
        EXPECT_FALSE(limb.end->GetLimbAnchorList().IsEmpty()) << c.releaseFrames;
        limb.Step(kFrame);
        limb.Step(kFrame);
        EXPECT_TRUE(limb.end->GetLimbAnchorList().IsEmpty()) << c.releaseFrames;
    }
}

TEST(LimbAnchor, SolvesTheTwoBoneLimb) {
    Limb limb;
    KQVector3 middle;
    limb.end->SolveLimb(KQVector3(1.0f, 1.0f, 0.0f), middle, limb.fixed, limb.variable);
    EXPECT_NEAR(middle.x, 1.0f, 1e-5f);
    EXPECT_NEAR(middle.y, 0.0f, 1e-5f);
    EXPECT_NEAR(middle.z, 0.0f, 1e-5f);

    // The target on the fixed bone, and the middle joint on the line to the target: the
    // middle joint stays where it is, never NaN.
    limb.end->SolveLimb(KQVector3(0.0f, 0.0f, 0.0f), middle, limb.fixed, limb.variable);
    EXPECT_TRUE(middle.IsEqual(limb.variable->GetModelPosition()));
    limb.end->SolveLimb(KQVector3(1.5f, 0.0f, 0.0f), middle, limb.fixed, limb.variable);
    EXPECT_TRUE(middle.IsValid());
    EXPECT_TRUE(middle.IsEqual(limb.variable->GetModelPosition()));
}

TEST(LimbAnchor, OverridesNeedABoneWithAChild) {
    Limb limb;
    // The end bone has no child: an override that would rotate it does nothing.
    limb.variable->SetLocationOverride(KQVector3(0.0f, 5.0f, 0.0f), limb.end);
    limb.top.ApplyLocationOverrides();
    EXPECT_FALSE(limb.variable->IsOverridePending());
    EXPECT_TRUE(limb.end->GetLocalRotation().w == 1.0f);
    // A bone at the top of the tree turns against the identity.
    Bone top;
    Bone* child = new Bone;
    top.SetLeftChild(child);
    child->SetParent(&top);
    child->SetLocalLocation(KQVector3(1.0f, 0.0f, 0.0f));
    top.UpdateModelTransforms();
    child->SetLocationOverride(KQVector3(0.0f, 1.0f, 0.0f), &top);
    top.ApplyLocationOverrides();
    EXPECT_NEAR(child->GetModelPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(child->GetModelPosition().y, 1.0f, 1e-5f);
}

TEST(LimbAnchor, PoolHasItsNameAndSizes) {
    KQMemoryPool<LimbAnchor>& pool = GetLimbAnchorPool();
    EXPECT_STREQ(pool.GetName(), "Limb Anchor Data");
    EXPECT_EQ(pool.GetBlockSize(), 16);
    EXPECT_GE(pool.GetNumberAllocatedBlocks(), 8u);
    EXPECT_EQ(pool.GetGrowBlockCount(), 8);
}
