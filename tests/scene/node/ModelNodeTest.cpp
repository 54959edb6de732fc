/*
 * Checks what model, character and item nodes draw, show in the collision view, bound and cull,
 * and how they count model references. Nothing is rendered: CountingModel counts the calls and
 * keeps their last arguments, and TestMotionManager fills the bone palette a character draws with.
 * Crate and Soldier bundle a node with the fakes it points to, which must outlive it. After moving
 * a node or changing its shown group, the tests update it before drawing, so that bounds and
 * culling match the new state.
 */
#include <gtest/gtest.h>


#include "render/shader/KQShaderConstants.h"
#include "scene/IKQMotionManager.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/FakeModel.h"
#include "scene/node/KQCharacterNode.h"
#include "scene/node/KQItemNode.h"
#include "scene/node/KQModelNode.h"
#include "support/AssertRecorder.h"

namespace {

// A model with a unit sphere at its origin that counts what is asked of it.
class CountingModel : public tavrin::test::FakeModel {
public:
    explicit CountingModel(float radius = 1.0f)
        : FakeModel("counting", KQBoundingSphere(KQVector3(0.0f, 0.0f, 0.0f), radius)) {}
    void Draw(KQCamera* cull, KQCamera*, const KQTransform& world, const KQMatrix&, std::uint32_t boneCount,
              const KQMatrix* boneMatrices) override {
        ++draws;
        lastCull = cull;
        lastBoneCount = boneCount;
        // Only the pointer is kept, so it may be read only while the node's palette stays as it
        // was at the draw.
        lastBones = boneMatrices;
        lastPosition = world.GetPosition();
    }
    void DrawCollision(KQCamera*, const KQCollisionDrawFlags& flags, const KQTransform&) override {
        ++collisionDraws;
        lastFlags = flags;
    }

    int draws = 0;
    int collisionDraws = 0;
    // A marker that must never be followed. Together with the bone count of 99 it keeps a check
    // for null or 0 from passing when no draw took place.
    KQCamera* lastCull = reinterpret_cast<KQCamera*>(1);
    std::uint32_t lastBoneCount = 99;
    const KQMatrix* lastBones = nullptr;
    KQVector3 lastPosition{0.0f, 0.0f, 0.0f};
    KQCollisionDrawFlags lastFlags;
};

KQTransform At(float x, float y, float z) {
    KQTransform placement;
    placement.SetTranslation(KQVector3(x, y, z));
    return placement;
}

// The default camera looks along +x: what lies at negative x is outside it.
struct ReadyCamera : KQCamera {
    // Without this call a test could cull against matrices that were never built for the camera.
    ReadyCamera() { UpdateMatrices(); }
};

// A draw has to leave all six planes switched on; one left off would not be tested for whatever is
// drawn next.
void ExpectPlanesEnabled(KQCamera& camera) {
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(camera.IsPlaneEnabled(i)) << "plane " << i;
}

// A breakable crate at (20, 0, 0): its whole model, then two groups of parts placed in
// the world (group 0: one part beside it; group 1: two parts 4 apart along y).
struct Crate {
    // The models are members and the node is deleted in the destructor body, which runs before
    // members are destroyed, so the node can still give its references back.
    CountingModel whole{2.0f};
    CountingModel pieces[3];
    KQModelNode* node = nullptr;

    Crate() {
        KQModelNode::PartGroups groups;
        groups.SetSize(2);
        groups[0].SetSize(1);
        // The parts are allocated here but never deleted here: they go to the node along with the
        // groups.
        groups[0][0] = new KQDestructNode(&pieces[0], At(21.0f, 0.0f, 0.0f));
        groups[1].SetSize(2);
        groups[1][0] = new KQDestructNode(&pieces[1], At(20.0f, 3.0f, 0.0f));
        groups[1][1] = new KQDestructNode(&pieces[2], At(20.0f, 7.0f, 0.0f));
        KQArray<KQInstanceObject*> children;
        node = new KQModelNode("crate", "crate.kqm", At(20.0f, 0.0f, 0.0f), children, &whole, groups);
        EXPECT_EQ(groups.Size(), 0u) << "the node takes the groups over";
        // Brings the world bounds up to date, so that a test can draw or read the sphere at once.
        node->Update();
    }
    ~Crate() { delete node; }
};

TEST(ModelNode, PartGroupsAreCountedAndOutOfRangeIndicesGiveNothing) {
    Crate crate;
    KQModelNode& node = *crate.node;
    EXPECT_EQ(node.GetType(), kObjectType_ModelNode);
    EXPECT_TRUE(node.IsModelNode());
    EXPECT_EQ(node.GetModelInterface(), &crate.whole);
    EXPECT_EQ(node.GetNumberOfPartGroups(), 2u);

    struct Case {
        std::uint16_t group, index;
        CountingModel* part;  // null: no part there
        std::uint16_t groupSize;
    };
    // Covers the last part of each group, one past the end of each, the first missing group, and
    // the largest 16-bit value, where adding 1 in a range check would wrap to 0.
    const Case cases[] = {
        {0, 0, &crate.pieces[0], 1}, {1, 1, &crate.pieces[2], 2}, {0, 1, nullptr, 1},
        {1, 2, nullptr, 2},          {2, 0, nullptr, 0},          {65535, 65535, nullptr, 0},
    };
    tavrin::test::AssertRecorder asserts;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " part " << c.index);
        // Asked for bad groups too, for which the size is 0.
        EXPECT_EQ(node.GetPartGroupSize(c.group), c.groupSize);
        IKQDestructNode* part = node.GetPart(c.group, c.index);
        if (c.part) {
            // Fatal, because the part is used on the next line.
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->GetModelInterface(), c.part);
            EXPECT_EQ(part->GetDestructNode()->GetType(), kObjectType_DestructNode);
        } else {
            EXPECT_EQ(part, nullptr);
        }
    }
    EXPECT_TRUE(asserts.None()) << "a bad index is an answer, not a fault";
}

TEST(ModelNode, TheShownGroupIsDrawnBoundedAndCollisionDrawnInPlaceOfTheModel) {
    Crate crate;
    KQModelNode& node = *crate.node;
    ReadyCamera camera;

    node.Draw(&camera);
    EXPECT_EQ(crate.whole.draws, 1);
    // The model starts with a bone count of 99, so 0 proves that the draw passed it.
    EXPECT_EQ(crate.whole.lastBoneCount, 0u);
    EXPECT_NEAR(node.GetBoundingSphere().GetRadius(), 2.0f, 1e-5f);

    // Group 1, after the bounds update: its two parts and nothing of the whole model.
    node.SetPartGroupState(1, 1);
    node.UpdateAndPropagate();
    EXPECT_TRUE(node.IsUsingPartGroups());
    const KQBoundingSphere& sphere = node.GetBoundingSphere();
    // The parts sit at y = 3 and y = 7 with radius 1, so together they span 2 to 8: centre 5,
    // radius 3. Merging in the whole model, with radius 2 around y = 0, would move both numbers.
    EXPECT_NEAR(sphere.GetCenter().y, 5.0f, 1e-4f);
    EXPECT_NEAR(sphere.GetRadius(), 3.0f, 1e-4f) << "both parts, not the whole model";
    node.Draw(&camera);
    // Still the one draw from before the switch.
    EXPECT_EQ(crate.whole.draws, 1);
    EXPECT_EQ(crate.pieces[0].draws, 0);
    EXPECT_EQ(crate.pieces[1].draws, 1);
    EXPECT_EQ(crate.pieces[2].draws, 1);

    // A hidden part is skipped by the draw but still shown in the collision view.
    node.GetPart(1, 0)->SetStateFlag(true);
    node.Draw(&camera);
    EXPECT_EQ(crate.pieces[1].draws, 1);
    EXPECT_EQ(crate.pieces[2].draws, 2);
    // The fourth bool arrives as boxes: it is off here, and the later call that sets it alone
    // turns boxes on.
    node.DrawCollision(&camera, true, false, true, false, true);
    EXPECT_EQ(crate.pieces[1].collisionDraws, 1);
    EXPECT_EQ(crate.pieces[2].collisionDraws, 1);
    EXPECT_TRUE(crate.pieces[1].lastFlags.chunks);
    EXPECT_TRUE(crate.pieces[1].lastFlags.spheres);
    EXPECT_FALSE(crate.pieces[1].lastFlags.boxes);
    EXPECT_EQ(crate.whole.collisionDraws, 0);
    ExpectPlanesEnabled(camera);

    // Back to the whole model.
    node.SetPartGroupState(1, 0);
    // The whole model's radius of 2 has to replace the group's 3, so the bounds are worked out
    // again before they are read.
    node.UpdateAndPropagate();
    node.DrawCollision(&camera, false, false, false, true, false);
    EXPECT_EQ(crate.whole.collisionDraws, 1);
    EXPECT_TRUE(crate.whole.lastFlags.boxes);
    EXPECT_NEAR(node.GetBoundingSphere().GetRadius(), 2.0f, 1e-5f);
}

TEST(ModelNode, AGroupPastTheCountShowsOnlyTheChildren) {
    CountingModel whole, lamp;
    KQModelNode::PartGroups none;
    KQArray<KQInstanceObject*> children;
    KQModelNode node("post", "", At(20.0f, 0.0f, 0.0f), children, &whole, none);
    // Handed to the node by AddChild, which is why nothing here deletes it. The two models are
    // declared before the node and so outlive it.
    KQModelNode* child = new KQModelNode();
    child->SetModel(&lamp);
    child->GetLocalTransform().SetTranslation(KQVector3(0.0f, 0.0f, 3.0f));
    node.AddChild(child);
    node.SetPartGroupState(0, 1);  // no groups at all
    node.Update();
    // The node's own model would add a sphere around z = 0; merged with the child's around z = 3,
    // the centre would be at 1.5.
    EXPECT_NEAR(node.GetBoundingSphere().GetCenter().z, 3.0f, 1e-5f) << "the child's sphere alone";

    ReadyCamera camera;
    node.Draw(&camera);
    node.DrawCollision(&camera, true, true, true, true, true);
    EXPECT_EQ(whole.draws, 0);
    EXPECT_EQ(whole.collisionDraws, 0);
    EXPECT_EQ(lamp.draws, 1);
    EXPECT_EQ(lamp.collisionDraws, 1);
}

TEST(ModelNode, HiddenOrOutsideNodesDrawNothingAndLeaveThePlanesEnabled) {
    Crate crate;
    ReadyCamera camera;
    crate.node->SetStateFlag(true);
    crate.node->Draw(&camera);
    EXPECT_EQ(crate.whole.draws, 0);
    crate.node->SetStateFlag(false);
    // The flag is cleared first, so from here on only the position behind the camera can keep the
    // node from drawing.
    crate.node->GetLocalTransform().SetTranslation(KQVector3(-20.0f, 0.0f, 0.0f));
    crate.node->Update();
    crate.node->Draw(&camera);
    crate.node->DrawCollision(&camera, true, true, true, true, true);
    EXPECT_EQ(crate.whole.draws, 0);
    EXPECT_EQ(crate.whole.collisionDraws, 0);
    ExpectPlanesEnabled(camera);
}

// A CountingModel starts with one reference, and SetModel and the constructor take that one over
// without adding to it. That is why the replaced model drops to 0 while the new one still stands
// at 1.
TEST(ModelNode, DestructionGivesEveryModelReferenceBackOnce) {
    CountingModel replaced;
    {
        Crate crate;
        crate.node->SetModel(&replaced);
        EXPECT_EQ(crate.whole.refs, 0) << "a replaced model is given back at once";
        EXPECT_EQ(replaced.refs, 1);
        KQMemoryStats stats[kMemoryStatsBuckets];
        crate.node->AddMemoryUsage(stats);
        // Strictly greater, because the arrays that hold the groups come on top of the node and
        // its three parts.
        EXPECT_GT(stats[KQMemoryStatsBucket(crate.node->GetMemoryBlock())].mBytes, static_cast<std::uint32_t>(sizeof(KQModelNode) + 3 * sizeof(KQDestructNode)));
        // Deleted early so that the pieces, which are members of the crate, can still be
        // inspected. Setting the pointer to null makes the crate's own delete do nothing.
        delete crate.node;
        crate.node = nullptr;
        for (const CountingModel& piece : crate.pieces) EXPECT_EQ(piece.refs, 0);
    }
    EXPECT_EQ(replaced.refs, 0);
}

// Writes a palette of `bones` matrices, each translated by its index, at every update.
class TestMotionManager : public IKQMotionManager {
public:
    void UpdateForDraw(KQCharacterNode& node) override {
        ++updates;
        // The node's own array is resized and refilled, so with zero bones it ends up empty.
        KQArray<KQMatrix>& matrices = node.GetBoneMatrices();
        matrices.SetSize(bones);
        for (std::uint32_t i = 0; i < bones; ++i) {
            matrices[i] = KQMatrix();
            // Row 3 holds the translation, so bone i is moved by i along x and each matrix can be
            // told apart.
            matrices[i](3, 0) = static_cast<float>(i);
        }
    }
    std::uint32_t bones = 3;
    int updates = 0;
};

// The node comes last and is therefore destroyed first, while the body and the motion manager it
// points to still exist.
struct Soldier {
    CountingModel body;
    TestMotionManager motion;
    KQCharacterNode node;

    Soldier() {
        node.SetModel(&body);
        node.SetMotionManager(&motion);
        // Given in the node's own space: with the node at x = 20 the world centre becomes (20, 0,
        // 1).
        node.SetLocalSphere(KQBoundingSphere(KQVector3(0.0f, 0.0f, 1.0f), 1.0f));
        node.GetLocalTransform().SetTranslation(KQVector3(20.0f, 0.0f, 0.0f));
        node.Update();
    }
};

TEST(CharacterNode, DrawsTheModelSkinnedWithTheFreshPalette) {
    Soldier soldier;
    KQCharacterNode& node = soldier.node;
    EXPECT_EQ(node.GetType(), kObjectType_CharacterNode);
    EXPECT_EQ(node.GetModelInterface(), &soldier.body);
    EXPECT_NEAR(node.GetBoundingSphere().GetCenter().x, 20.0f, 1e-5f);
    EXPECT_NEAR(node.GetBoundingSphere().GetCenter().z, 1.0f, 1e-5f);

    ReadyCamera camera;
    node.Draw(&camera);
    EXPECT_EQ(soldier.motion.updates, 1);
    EXPECT_EQ(soldier.body.draws, 1);
    EXPECT_EQ(soldier.body.lastCull, nullptr) << "the model is not culled again";
    EXPECT_EQ(soldier.body.lastBoneCount, 3u);
    // The palette is passed on by pointer and not copied, so the model sees the node's own
    // matrices.
    EXPECT_EQ(soldier.body.lastBones, node.GetBoneMatrices().Ptr());
    EXPECT_EQ(soldier.body.lastBones[2](3, 0), 2.0f);

    // No bones: a palette of none.
    soldier.motion.bones = 0;
    // The earlier three matrices must not be passed again; an empty palette goes out as null with
    // a count of 0.
    node.Draw(&camera);
    EXPECT_EQ(soldier.body.lastBoneCount, 0u);
    EXPECT_EQ(soldier.body.lastBones, nullptr);
}

// Fixes the order inside Draw: the hidden flag is tested first, then the motion update runs, and
// only then does culling decide about the model.
TEST(CharacterNode, AnimatesOutsideTheCameraButNotWhenHidden) {
    Soldier soldier;
    ReadyCamera camera;
    soldier.node.SetStateFlag(true);
    soldier.node.Draw(&camera);
    EXPECT_EQ(soldier.motion.updates, 0);
    EXPECT_EQ(soldier.body.draws, 0);

    soldier.node.SetStateFlag(false);
    soldier.node.GetLocalTransform().SetTranslation(KQVector3(-20.0f, 0.0f, 0.0f));
    soldier.node.Update();
    soldier.node.Draw(&camera);
    EXPECT_EQ(soldier.motion.updates, 1);
    EXPECT_EQ(soldier.body.draws, 0);
    ExpectPlanesEnabled(camera);
}

TEST(CharacterNode, WithoutAMotionManagerItDrawsWithItsLastPalette) {
    Soldier soldier;
    ReadyCamera camera;
    // This draw fills the palette while there is still a manager to do it.
    soldier.node.Draw(&camera);
    soldier.node.SetMotionManager(nullptr);
    tavrin::test::AssertRecorder asserts;
    soldier.node.Draw(&camera);
    EXPECT_TRUE(asserts.None());
    EXPECT_EQ(soldier.body.draws, 2);
    EXPECT_EQ(soldier.body.lastBoneCount, 3u);
    // Matrix 1 still holds its translation of 1, so the second draw neither cleared nor rebuilt
    // the palette.
    EXPECT_EQ(soldier.body.lastBones[1](3, 0), 1.0f);

    KQMemoryStats stats[kMemoryStatsBuckets];
    soldier.node.AddMemoryUsage(stats);
    EXPECT_GE(stats[KQMemoryStatsBucket(soldier.node.GetMemoryBlock())].mBytes, static_cast<std::uint32_t>(sizeof(KQCharacterNode) + 3 * sizeof(KQMatrix)));
}

TEST(ItemNode, HiddenOrOutsideItemsDrawNothingAndTheCollisionViewReachesTheModel) {
    CountingModel gun;
    KQNode hand;
    hand.GetLocalTransform().SetTranslation(KQVector3(20.0f, 0.0f, 0.0f));
    hand.AttachItem(&gun);
    // The model starts with one reference and the item adds its own, whereas SetModel takes the
    // existing one over.
    EXPECT_EQ(gun.refs, 2);
    hand.Update();
    ReadyCamera camera;

    // GetChildAt returns the plain object; the cast holds because AttachItem put a node there.
    KQNode* item = static_cast<KQNode*>(hand.GetChildAt(0));
    EXPECT_TRUE(item->IsItemNode());
    item->SetStateFlag(true);
    hand.Draw(&camera);
    EXPECT_EQ(gun.draws, 0);
    // The second bool arrives as lowChunks. The item is still hidden at this point.
    hand.DrawCollision(&camera, false, true, false, false, false);
    EXPECT_EQ(gun.collisionDraws, 1) << "the collision view ignores the hidden flag";
    EXPECT_TRUE(gun.lastFlags.lowChunks);

    item->SetStateFlag(false);
    hand.GetLocalTransform().SetTranslation(KQVector3(-20.0f, 0.0f, 0.0f));
    hand.Update();
    hand.Draw(&camera);
    hand.DrawCollision(&camera, true, true, true, true, true);
    EXPECT_EQ(gun.draws, 0);
    // Still the count from the hidden case: the collision view ignores the flag but not the
    // camera.
    EXPECT_EQ(gun.collisionDraws, 1);
    ExpectPlanesEnabled(camera);
}

}  // namespace
