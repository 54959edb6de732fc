// Bones: model transforms, rotations in model and local space, frame speed, motion queries
// through the nearest root, bounds, and the state and hierarchy stream forms and copies.
#include <gtest/gtest.h>

#include <sstream>

#include "assets/anim/Bone.h"
#include "assets/anim/MotionBank.h"

namespace {

constexpr float kQuarterTurn = 1.5707964f;

// Compares each component with a non-fatal check, so a failure on one axis still reports the
// others. A tolerance of 0.0f makes the comparison exact.
void ExpectNear(const KQVector3& a, const KQVector3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// root -> child -> grandchild, with a second child of the root after the first.
struct Skeleton {
    // Links are set in both directions: down through left child and right sibling, up through
    // SetParent. The second child hangs from its sibling, yet its parent is the root.
    Skeleton() {
        child = new Bone;
        grandchild = new Bone;
        second = new Bone;
        root.SetLeftChild(child);
        child->SetParent(&root);
        child->SetRightSibling(second);
        second->SetParent(&root);
        child->SetLeftChild(grandchild);
        grandchild->SetParent(child);
        root.SetBoneIndex(0);
        child->SetBoneIndex(1);
        grandchild->SetBoneIndex(2);
        second->SetBoneIndex(3);
        root.SetLocalLocation(KQVector3(5.0f, 0.0f, 0.0f));
        child->SetLocalLocation(KQVector3(0.0f, 1.0f, 0.0f));
        grandchild->SetLocalLocation(KQVector3(0.0f, 2.0f, 0.0f));
        second->SetLocalLocation(KQVector3(0.0f, 0.0f, 3.0f));
        // Has to follow the local locations it combines. With no rotations the offsets add up:
        // child (5, 1, 0), grandchild (5, 3, 0), second (5, 0, 3).
        root.UpdateModelTransforms();
    }
    // The children keep this member's address as their parent, so a Skeleton has to be used where
    // it was built.
    Bone root;
    Bone* child;
    Bone* grandchild;
    Bone* second;
};

}  // namespace

TEST(Bone, DerivesModelTransformsFromTheParent) {
    Skeleton s;
    // A quarter turn about +z carries +y to -x. The child's offset (0, 1, 0) becomes (-1, 0, 0)
    // and lands at x = 5 - 1 = 4; the grandchild, 3 units out, lands at 5 - 3 = 2.
    s.root.SetLocalRotation(KQQuat(KQVector3(0.0f, 0.0f, 1.0f), kQuarterTurn));
    s.root.UpdateModelTransforms();
    ExpectNear(s.root.GetModelPosition(), KQVector3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(s.root.GetModelRotation().z, s.root.GetLocalRotation().z);
    ExpectNear(s.child->GetModelPosition(), KQVector3(4.0f, 0.0f, 0.0f));
    ExpectNear(s.grandchild->GetModelPosition(), KQVector3(2.0f, 0.0f, 0.0f));

    // A turn in model space about the child's own position moves what hangs below it.
    s.child->RotateInModelSpace(KQQuat(KQVector3(0.0f, 0.0f, 1.0f), kQuarterTurn));
    // The offset from child to grandchild, (-2, 0, 0), turns to (0, -2, 0) around the child at (4,
    // 0, 0). No update is called in between, so the rotate call itself has to refresh the bones
    // below.
    ExpectNear(s.grandchild->GetModelPosition(), KQVector3(4.0f, -2.0f, 0.0f));
    // All turns here are about z, so the opposite turn in local space cancels the one just made in
    // model space.
    s.child->RotateInLocalSpace(KQQuat(KQVector3(0.0f, 0.0f, 1.0f), -kQuarterTurn));
    ExpectNear(s.grandchild->GetModelPosition(), KQVector3(2.0f, 0.0f, 0.0f));
    // The top of the tree turns against the identity above it.
    s.root.RotateInModelSpace(KQQuat(KQVector3(0.0f, 0.0f, 1.0f), -kQuarterTurn));
    ExpectNear(s.child->GetModelPosition(), KQVector3(5.0f, 1.0f, 0.0f));
    EXPECT_TRUE(s.root.GetModelRotation().IsValid());

    KQBoundbox box;
    s.root.AddToBoundingBox(box);
    // The maximum mixes bones: y comes from the grandchild at (5, 3, 0), z from the second child
    // at (5, 0, 3).
    ExpectNear(box.GetMax(), KQVector3(5.0f, 3.0f, 3.0f));
    float radius = 0.0f;
    KQVector3 centre;
    s.root.GetMaxDistance(radius, centre);
    // The grandchild and the second child both lie 3 units from the root.
    EXPECT_NEAR(radius, 3.0f, 1e-5f);
}

TEST(Bone, FrameSpeedReachesTheSubtreeAndFreezingStopsABone) {
    Skeleton s;
    EXPECT_NEAR(s.grandchild->GetOneOverFrameSpeed(), 1.0f / 0.01666666f, 1e-4f);
    s.root.SetFrameSpeed(0.0f);
    // A frame speed of zero has to give exactly 0, not the infinity of a plain division.
    EXPECT_EQ(s.grandchild->GetOneOverFrameSpeed(), 0.0f);
    EXPECT_EQ(s.second->GetOneOverFrameSpeed(), 0.0f);
    s.root.SetFrameSpeed(0.05f);
    EXPECT_FLOAT_EQ(s.second->GetOneOverFrameSpeed(), 20.0f);
    s.child->SetFrozen(true);
    // The child received 0.05 along with the rest of the subtree, but being frozen takes
    // precedence over its speed.
    EXPECT_EQ(s.child->GetOneOverFrameSpeed(), 0.0f);
}

TEST(Bone, AnswersMotionQueriesThroughTheNearestRoot) {
    // Declared before the skeleton and so destroyed after it, because the play infos point at
    // motions held here.
    MotionBank bank;
    bank.SetNumMotions(6);
    for (std::uint16_t id = 0; id < 6; ++id) {
        // The frame count, 10 + id, identifies the motion a query reached: 12 for id 2, 15 for id
        // 5.
        bank.GetMotionData(id)->Allocate(static_cast<std::uint16_t>(10 + id), 3);
        bank.GetMotionData(id)->SetMotionID(static_cast<std::int16_t>(id));
    }
    Skeleton s;
    EXPECT_EQ(s.grandchild->GetLastCurrentlyPlayingMotionInfo(), nullptr);
    EXPECT_FALSE(s.grandchild->IsBlendingMotion());
    // With no bone marked as root, the search ends at the top of the tree.
    EXPECT_EQ(s.grandchild->GetRootBone(), &s.root);

    s.root.SetAsRoot(true);
    MotionPlayInfo& playing = *s.root.GetOwnMotionPlayInfoList().Append();
    playing.SetMotionData(0, bank.GetMotionData(2));
    playing.SetCurrentlyPlaying(true);
    playing.SetFrameNumber(4.0f);
    MotionPlayInfo& next = *s.root.GetOwnMotionPlayInfoList().Append();
    next.SetMotionData(0, bank.GetMotionData(5));
    // This entry is marked to interrupt but is not playing yet. GetNextCurrentlyPlayingMotionInfo
    // finds it with true and not with false, and blending is reported only once it plays as well.
    next.SetInterruptCurrentMotion(true);
    next.SetFrameNumber(1.0f);
    EXPECT_EQ(&s.grandchild->GetMotionPlayInfoList(), &s.root.GetOwnMotionPlayInfoList());
    EXPECT_EQ(s.grandchild->GetLastCurrentlyPlayingMotionFrameNumber(), 4.0f);
    EXPECT_EQ(s.grandchild->GetNextCurrentlyPlayingMotionInfo(true), &next);
    EXPECT_EQ(s.grandchild->GetNextCurrentlyPlayingMotionInfo(false), nullptr);
    EXPECT_EQ(s.grandchild->GetNextCurrentlyPlayingMotionFrameNumber(), 1.0f);
    EXPECT_EQ(s.grandchild->GetNextMotionID(0), 5);
    EXPECT_EQ(s.grandchild->GetNextMotionNumFrames(), 15.0f);
    EXPECT_EQ(s.grandchild->GetLastMotionInfo(true), &next);
    EXPECT_FALSE(s.grandchild->IsBlendingMotion());
    next.SetCurrentlyPlaying(true);
    EXPECT_TRUE(s.grandchild->IsBlendingMotion());
    EXPECT_TRUE(s.root.IsPlayingMotion(5));
    // IsPlayingMotion answers from the bone's own list, which is empty here, and does not go up to
    // the root.
    EXPECT_FALSE(s.child->IsPlayingMotion(5));
    EXPECT_EQ(s.root.GetFirstMotionNumFrames(), 12.0f);

    // A branch of its own: the child plays its motion, the grandchild follows it.
    s.child->SetAsRoot(true);
    s.child->SetMotionPlayInfoLerpFactor(0.5f);
    MotionPlayInfo& own = *s.child->GetOwnMotionPlayInfoList().Append();
    own.SetMotionData(0, bank.GetMotionData(1));
    own.SetCurrentlyPlaying(true);
    EXPECT_EQ(s.grandchild->GetLastCurrentlyPlayingMotionInfo(), &own);
    EXPECT_EQ(s.grandchild->GetMotionPlayInfoLerpFactor(), 0.5f);
    // The root still has two playing entries, but the search stops at the child, whose list holds
    // one.
    EXPECT_FALSE(s.grandchild->IsBlendingMotion());

    // Empties the lists of the whole branch and takes the root mark off the child. The references
    // taken from Append above must not be used after this.
    s.root.ResetMotion();
    EXPECT_FALSE(s.child->IsSetAsRoot());
    EXPECT_TRUE(s.child->GetOwnMotionPlayInfoList().IsEmpty());
    EXPECT_TRUE(s.root.GetOwnMotionPlayInfoList().IsEmpty());
}

TEST(Bone, WritesAndReadsItsHierarchyAndState) {
    Skeleton s;
    s.root.SetName("root_pelvis");
    s.grandchild->SetFrozen(true);
    s.root.SetLocalRotation(KQQuat(KQVector3(1.0f, 0.0f, 0.0f), 0.5f));
    s.root.UpdateModelTransforms();
    std::ostringstream out;
    s.root.WriteHierarchy(out);
    Bone copy;
    std::istringstream in(out.str());
    ASSERT_TRUE(copy.ReadHierarchy(in));
    const Bone* child = copy.GetLeftChild();
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->GetLeftChild(), nullptr);
    ASSERT_NE(child->GetRightSibling(), nullptr);
    // Parents have to be the newly read bones, so the reader rebuilds the upward links itself.
    EXPECT_EQ(child->GetParent(), &copy);
    EXPECT_EQ(child->GetRightSibling()->GetParent(), &copy);
    EXPECT_EQ(child->GetLeftChild()->GetParent(), child);
    // The name set on the source root is not carried by the hierarchy stream.
    EXPECT_TRUE(copy.GetName().IsEmpty());
    EXPECT_EQ(child->GetLeftChild()->GetBoneIndex(), 2);
    EXPECT_TRUE(child->GetLeftChild()->IsFrozen());
    EXPECT_FALSE(child->IsFrozen());
    // No update is called on the copy: its model transforms are usable straight after reading, and
    // match exactly.
    ExpectNear(child->GetLeftChild()->GetModelPosition(), s.grandchild->GetModelPosition(), 0.0f);
    ExpectNear(child->GetRightSibling()->GetLocalLocation(), s.second->GetLocalLocation(), 0.0f);
    EXPECT_EQ(copy.GetModelRotation().x, s.root.GetModelRotation().x);

    // Short streams, and trees of more than 32 bones, are refused.
    Bone shortTree;
    std::istringstream cut(out.str().substr(0, out.str().size() - 1));
    EXPECT_FALSE(shortTree.ReadHierarchy(cut));
    std::string chain;
    // The one-character strings are built with an explicit length because a literal "\0" would
    // count as empty and add nothing. Forty repeats take the chain past the limit of 32.
    for (int i = 0; i < 40; ++i) chain += std::string(1, '\0') + std::string(1, '\1');
    Bone deep;
    std::istringstream deepIn(chain);
    EXPECT_FALSE(deep.ReadHierarchy(deepIn));

    // State: transforms, flags, frame speed, blend values, motions and anchors.
    MotionBank bank;
    bank.SetNumMotions(2);
    bank.GetMotionData(1)->SetMotionID(1);
    bank.GetMotionData(1)->Allocate(5, 1);
    s.root.SetAsRoot(true);
    s.root.SetReturningToParent(true);
    s.root.SetFrameSpeed(0.1f);
    s.root.SetMotionPlayInfoNumBlendFrames(6.0f);
    s.root.SetMotionPlayInfoLerpFactor(0.25f);
    s.root.GetOwnMotionPlayInfoList().Append()->SetMotionData(0, bank.GetMotionData(1));
    s.root.AddLimbAnchor(KQVector3(1.0f, 2.0f, 3.0f), 4.0f, s.child, s.grandchild);
    std::ostringstream state;
    s.root.WriteState(state);
    // Each list holds one entry, so one record of each kind is counted. A further entry, or a
    // change to what a bone writes, changes this sum.
    EXPECT_EQ(state.str().size(), 42 + 2 + MotionPlayInfo::kStreamSize + 2 + LimbAnchor::kStreamSize);
    Bone restored;
    std::istringstream stateIn(state.str());
    // The bank is needed to turn the stored motion back into a pointer, which is checked below
    // against the bank's own motion 1.
    ASSERT_TRUE(restored.ReadState(stateIn, &bank));
    EXPECT_TRUE(restored.IsSetAsRoot());
    EXPECT_TRUE(restored.IsReturningToParent());
    EXPECT_FLOAT_EQ(restored.GetOneOverFrameSpeed(), 10.0f);
    EXPECT_EQ(restored.GetMotionPlayInfoNumBlendFrames(), 6.0f);
    EXPECT_EQ(restored.GetMotionPlayInfoLerpFactor(), 0.25f);
    ExpectNear(restored.GetModelPosition(), s.root.GetModelPosition(), 0.0f);
    ASSERT_EQ(restored.GetOwnMotionPlayInfoList().Count(), 1u);
    EXPECT_EQ(restored.GetOwnMotionPlayInfoList().First()->GetMotionData(0), bank.GetMotionData(1));
    ASSERT_EQ(restored.GetLimbAnchorList().Count(), 1u);
    // The restored bone has no tree around it, so the anchor comes back without the bones it was
    // added with.
    EXPECT_EQ(restored.GetLimbAnchorList().First()->fixedBone, nullptr);
    EXPECT_EQ(restored.GetLimbAnchorList().First()->mNumBlendFrames, 4.0f);
}

TEST(Bone, CopiesTheShapeOfATree) {
    Skeleton s;
    KQMatrix offset;
    // A single distinctive entry in an otherwise default matrix shows that the offset matrix
    // travels with its bone.
    offset(3, 0) = 7.0f;
    s.second->SetOffsetMatrix(offset);
    Bone target;
    s.root.CopyHierarchy(target);
    const Bone* first = target.GetLeftChild();
    ASSERT_NE(first, nullptr);
    const Bone* second = first->GetRightSibling();
    ASSERT_NE(second, nullptr);
    // The copied sibling chain has to end here; the second child must keep its place after the
    // first.
    EXPECT_EQ(second->GetRightSibling(), nullptr);
    EXPECT_EQ(first->GetParent(), &target);
    EXPECT_EQ(second->GetParent(), &target);
    EXPECT_EQ(first->GetBoneIndex(), 1);
    EXPECT_EQ(second->GetBoneIndex(), 3);
    ExpectNear(first->GetLocalLocation(), KQVector3(0.0f, 1.0f, 0.0f), 0.0f);
    ExpectNear(second->GetLocalLocation(), KQVector3(0.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(second->GetOffsetMatrix()(3, 0), 7.0f);
    ASSERT_NE(first->GetLeftChild(), nullptr);
    EXPECT_EQ(first->GetLeftChild()->GetBoneIndex(), 2);
}
