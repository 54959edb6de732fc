/*
 * Exercises the scene-graph node: placing and bounding a subtree, drawing it with culling and
 * lights, searching it by name or helper point, attaching items, and reading and writing placement
 * records. Small fakes stand in for models, placed objects, lights and decals and count what
 * reaches them. A parent deletes its children, so nodes made with new are handed over and only
 * deleted by a test that took them out again. World positions and spheres are read after an Update
 * on the root. The node-light list and the model source are global, so a test that swaps one puts
 * the previous one back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/math/KQQuat.h"
#include "scene/camera/KQCamera.h"
#include "scene/light/KQLight.h"
#include "scene/model/FakeModel.h"
#include "scene/node/KQItemNode.h"
#include "scene/node/KQNode.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

constexpr float kQuarter = 1.5707963f;

// The shared fake as a unit model at the origin, counting its draws; no holder yet.
class TestModel : public tavrin::test::FakeModel {
public:
    TestModel() : FakeModel("test", KQBoundingSphere(KQVector3(0.0f, 0.0f, 0.0f), 1.0f)) {
        // The base fake starts with one reference; clearing it lets the tests count holders from
        // 0.
        refs = 0;
        box = KQBoundbox(KQVector3(-1.0f, -1.0f, -1.0f), KQVector3(1.0f, 1.0f, 1.0f));
    }
    void Draw(KQCamera*, KQCamera*, const KQTransform&, const KQMatrix&, std::uint32_t, const KQMatrix*) override {
        ++draws;
    }
    int draws = 0;
};

// A node drawing a model, as model nodes do.
class TestModelNode : public KQNode {
public:
    // The pointer is stored without taking a reference, so the model must outlive the node and its
    // count is not affected by it.
    explicit TestModelNode(IKQModel* model, const char* name = "") : mModel(model) {
        SetType(kObjectType_ModelNode);
        SetName(name);
    }
    IKQModel* GetModel() const override { return mModel; }
    IKQModel* GetModelInterface() const override { return mModel; }

private:
    IKQModel* mModel;
};

// A placed object that is no node: a unit sphere at its position, counting its draws.
class Probe : public KQInstanceObject {
public:
    // Built from the world position alone, so a scale on the probe or its parents does not change
    // the radius of 1.
    void UpdateBoundingSphere() override { mWorldSphere = KQBoundingSphere(mWorldTransform.GetPosition(), 1.0f); }
    void Draw(KQCamera*) override { ++draws; }
    int draws = 0;
};

// The caller owns the node until it is added to a parent. The position is relative to that parent.
KQNode* Named(const char* name, const KQVector3& position = KQVector3(0.0f, 0.0f, 0.0f)) {
    KQNode* node = new KQNode();
    node->SetName(name);
    node->GetLocalTransform().SetTranslation(position);
    return node;
}

Probe* ProbeAt(const KQVector3& position) {
    Probe* probe = new Probe();
    probe->GetLocalTransform().SetTranslation(position);
    return probe;
}

TEST(Node, UpdatePlacesChildrenAndMergesTheirSpheres) {
    KQNode root;
    EXPECT_EQ(root.GetType(), kObjectType_Node);
    root.Update();
    // With neither children nor a model there is nothing to bound.
    EXPECT_EQ(root.GetBoundingSphere().GetRadius(), 0.0f);

    KQNode* arm = Named("arm", KQVector3(10.0f, 0.0f, 0.0f));
    Probe* hand = ProbeAt(KQVector3(0.0f, 2.0f, 0.0f));
    arm->AddChild(hand);
    root.AddChild(arm);
    root.GetLocalTransform().SetTranslation(KQVector3(0.0f, 0.0f, 5.0f));
    // One call on the root places every level below it: 10 along x from the arm, 2 along y from
    // the hand and 5 along z from the root put the hand at (10, 2, 5).
    root.Update();
    EXPECT_NEAR(hand->GetWorldTransform().GetPosition().x, 10.0f, 1e-6f);
    EXPECT_NEAR(hand->GetWorldTransform().GetPosition().z, 5.0f, 1e-6f);
    // The sphere is the hand's alone. If the arm's own position counted, the centre would be
    // pulled from y = 2 towards 0.
    EXPECT_NEAR(root.GetBoundingSphere().GetCenter().y, 2.0f, 1e-6f);
    EXPECT_NEAR(root.GetBoundingSphere().GetRadius(), 1.0f, 1e-6f);
    EXPECT_EQ(root.GetChild(0), arm);
    EXPECT_EQ(arm->GetChild(0), nullptr) << "a child that is no node has no node interface";
    EXPECT_EQ(arm->GetParent(), &root);
}

TEST(Node, ChildrenAreListedOnceAndUnderOneParent) {
    KQNode first, second;
    KQNode* child = Named("child");
    // The result is the child's index, so adding it a second time gives 0 again instead of a new
    // slot.
    EXPECT_EQ(first.AddChild(static_cast<IKQNode*>(child)), 0u);
    EXPECT_EQ(first.AddChild(static_cast<IKQNode*>(child)), 0u);
    EXPECT_EQ(first.GetNumberOfChildren(), 1u);
    // Moving it to another parent takes it out of the first list: it is deleted once.
    EXPECT_EQ(second.AddChild(static_cast<IKQNode*>(child)), 0u);
    EXPECT_EQ(first.GetNumberOfChildren(), 0u);
    EXPECT_EQ(child->GetParent(), &second);
    // Asking the former parent gives null and leaves the child where it is.
    EXPECT_EQ(first.RemoveChild(static_cast<IKQNode*>(child)), nullptr);
    EXPECT_EQ(first.AddChild(static_cast<IKQNode*>(nullptr)), kKQInvalidIndex);
    // RemoveChild hands the child back to the caller, which must delete it; leaving it in the list
    // would have the parent delete it as well.
    EXPECT_EQ(second.RemoveChild(static_cast<IKQNode*>(child)), child);
    EXPECT_EQ(child->GetParent(), nullptr);
    delete child;

    KQArray<KQInstanceObject*> given;
    given.Add(Named("a"));
    given.Add(Named("b"));
    KQTransform placement;
    placement.SetScale(3.0f);
    KQNode built("built", "built.kqm", placement, given);
    // The constructor empties the array it is given, so each child has one owner.
    EXPECT_EQ(given.Size(), 0u);
    EXPECT_EQ(built.GetNumberOfChildren(), 2u);
    EXPECT_EQ(built.GetChild(1)->GetParent(), &built);
    EXPECT_EQ(built.GetLocalTransformConst().GetScale(), 3.0f);
}

TEST(Node, BoundingBoxesHoldTheOriginAndTurnWithAllEightCorners) {
    KQNode empty;
    empty.GetLocalTransform().SetTranslation(KQVector3(1.0f, 2.0f, 3.0f));
    KQBoundbox box;
    // The first flag applies the node's own placement to the box, the second takes in the
    // children. An empty node still yields a box, a single point at its origin.
    empty.GetBoundingBox(box, false, true);
    EXPECT_EQ(box.GetMin(), KQVector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(box.GetMax(), KQVector3(0.0f, 0.0f, 0.0f));
    empty.GetBoundingBox(box, true, true);
    EXPECT_EQ(box.GetMin(), KQVector3(1.0f, 2.0f, 3.0f));

    // A 2 x 2 model box turned an eighth about z reaches sqrt(2) along x and y.
    TestModel model;
    model.box = KQBoundbox(KQVector3(-1.0f, -1.0f, 0.0f), KQVector3(1.0f, 1.0f, 0.0f));
    TestModelNode turned(&model);
    // The corner (1, 1) turns to (0, 1.41) and (1, -1) to (1.41, 0). Turning only the minimum and
    // maximum corners would give a box with no width along x.
    turned.GetLocalTransform().SetRotation(KQMatrix33(KQQuat(KQVector3(0.0f, 0.0f, 1.0f), kQuarter * 0.5f)));
    turned.GetBoundingBox(box, true, false);
    EXPECT_NEAR(box.GetMax().x, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(box.GetMin().x, -std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(box.GetMax().y, std::sqrt(2.0f), 1e-5f);

    // Children add their own boxes in this node's space.
    KQNode parent;
    TestModelNode* child = new TestModelNode(&model);
    child->GetLocalTransform().SetTranslation(KQVector3(5.0f, 0.0f, 0.0f));
    parent.AddChild(child);
    parent.GetBoundingBox(box, false, true);
    // The child's box reaches 1 past its position at x = 5.
    EXPECT_NEAR(box.GetMax().x, 6.0f, 1e-5f);
    parent.GetBoundingBox(box, false, false);
    // Without the children only the parent's own origin is left.
    EXPECT_EQ(box.GetMax().x, 0.0f);
}

TEST(Node, FindNodeIgnoresCaseBelowButNeverMatchesItself) {
    KQNode* root = Named("barrel");
    KQNode* crate = Named("crate");
    KQNode* barrel = Named("BARREL");
    root->AddChild(crate);
    crate->AddChild(ProbeAt(KQVector3(0.0f, 0.0f, 0.0f)));  // no node: skipped
    crate->AddChild(barrel);
    root->AddChild(Named("Barrel_top"));
    // The root bears the same name but is passed over; the match two levels down is returned.
    EXPECT_EQ(root->FindNode("barrel"), barrel);
    EXPECT_EQ(barrel->FindNode("barrel"), nullptr);
    EXPECT_EQ(root->FindNodeContaining("_top")->GetName(), "Barrel_top");
    // The search for part of a name minds case, unlike the search for a whole name.
    EXPECT_EQ(root->FindNodeContaining("_TOP"), nullptr);
    KQArray<IKQNode*> children;
    // Lists direct children only, and of those only the nodes: the probe beside the barrel is left
    // out.
    crate->GetChildNodes(children);
    ASSERT_EQ(children.Size(), 1u);
    EXPECT_EQ(children[0], barrel);
    // Takes the whole tree with it, the probe included.
    delete root;
}

class RecordingNodeLights : public IKQNodeLights {
public:
    std::uint32_t AddNodeLight(IKQLight* light) override {
        lights.push_back(light);
        return static_cast<std::uint32_t>(lights.size() - 1);
    }
    void RemoveNodeLight(IKQLight* light) override {
        // Removes the first match and returns at once, since erasing invalidates the iterator. A
        // light that is not listed changes nothing.
        for (auto it = lights.begin(); it != lights.end(); ++it) {
            if (*it == light) {
                lights.erase(it);
                return;
            }
        }
    }
    std::vector<IKQLight*> lights;
};

// Records which lights were on while it was drawn.
class LitProbe : public Probe {
public:
    explicit LitProbe(RecordingNodeLights* list) : mList(list) {}
    void Draw(KQCamera* camera) override {
        Probe::Draw(camera);
        // Sampled during the draw, because the node takes its lights off the list again before its
        // own Draw returns.
        seen = mList->lights.size();
    }
    std::size_t seen = 0;

private:
    RecordingNodeLights* mList;
};

TEST(Node, DrawCullsHidesAndLightsTheSubtree) {
    KQCamera camera;
    camera.UpdateMatrices();
    RecordingNodeLights list;
    // The list lives on the stack, so the previous one has to be restored before this test ends or
    // the global pointer would dangle.
    IKQNodeLights* previous = IKQNodeLights::Set(&list);

    KQNode root;
    KQLight lamp, torch;
    root.AddLight(&lamp);
    root.AddLight(&torch);
    LitProbe* ahead = new LitProbe(&list);
    ahead->GetLocalTransform().SetTranslation(KQVector3(10.0f, 0.0f, 0.0f));
    KQNode* behindNode = Named("behind");
    Probe* behind = ProbeAt(KQVector3(-10.0f, 0.0f, 0.0f));
    behindNode->AddChild(behind);
    root.AddChild(ahead);
    root.AddChild(behindNode);
    // The merged sphere runs from -11 to 11 along x, so the root itself passes the camera and each
    // child is culled on its own.
    root.Update();

    root.Draw(&camera);
    EXPECT_EQ(ahead->draws, 1);
    // Both lights of the root are listed while its child is drawn.
    EXPECT_EQ(ahead->seen, 2u);
    EXPECT_EQ(behind->draws, 0) << "outside the camera";
    EXPECT_TRUE(list.lights.empty()) << "the lights go off after the subtree";
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(camera.IsPlaneEnabled(i)) << i;

    // Hidden: the whole subtree is skipped for drawing.
    root.SetStateFlag(true);
    root.Draw(&camera);
    // Still the one draw from before the node was hidden.
    EXPECT_EQ(ahead->draws, 1);
    root.SetStateFlag(false);

    root.RemoveLight(&torch);
    root.RemoveLight(&torch);  // absent: nothing
    EXPECT_EQ(root.GetNumberOfLights(), 1u);
    IKQNodeLights::Set(previous);
}

TEST(Node, HelperPointSearches) {
    TestModel gun, hat, own;
    // The names differ in case on purpose, Grip here and grip on the hat, so that each search
    // shows whether it minds case.
    gun.AddPoint("muzzle", KQVector3(0.0f, 1.0f, 0.0f));
    gun.AddPoint("Grip", KQVector3(0.0f, -1.0f, 0.0f));
    hat.AddPoint("grip", KQVector3(0.0f, 0.0f, 2.0f));
    own.AddPoint("only_own", KQVector3(1.0f, 1.0f, 1.0f));

    TestModelNode soldier(&own, "soldier");
    KQNode* hand = Named("hand", KQVector3(0.0f, 0.0f, 0.0f));
    soldier.AddChild(hand);
    hand->AttachItem(&gun);
    TestModelNode* hatNode = new TestModelNode(&hat, "hat");
    hatNode->GetLocalTransform().SetTranslation(KQVector3(0.0f, 0.0f, 1.0f));
    soldier.AddChild(hatNode);
    // Placements: the soldier at (100, 0, 0), the hand 5 along y and turned a quarter about z.
    soldier.GetLocalTransform().SetTranslation(KQVector3(100.0f, 0.0f, 0.0f));
    // AttachItem created this node below the hand. The item's own placement carries the offset and
    // the turn, while the hand stays at the origin.
    KQNode* item = static_cast<KQNode*>(hand->GetChildAt(0));
    item->GetLocalTransform().SetTranslation(KQVector3(0.0f, 5.0f, 0.0f));
    item->GetLocalTransform().SetRotation(KQMatrix33(KQQuat(KQVector3(0.0f, 0.0f, 1.0f), kQuarter)));
    soldier.Update();

    IKQNode* holder = nullptr;
    const KQHelperPoint* muzzle = soldier.FindHelperPoint("muzzle", &holder);
    ASSERT_NE(muzzle, nullptr);
    // The holder is the node whose model has the point, here the item and not the hand.
    EXPECT_EQ(holder, item);
    // This search covers the node's own model as well, unlike the list searches further down.
    EXPECT_EQ(soldier.FindHelperPoint("only_own", &holder), &own.points[0]);
    EXPECT_EQ(holder, &soldier);

    KQArray<const KQHelperPoint*> found;
    // Case is ignored here, so both the gun's Grip and the hat's grip are found.
    soldier.FindHelperPointsByName("GRIP", found);
    EXPECT_EQ(found.Size(), 2u);
    // Emptied so that the next size counts only the matches of its own search.
    found.RemoveAll();
    soldier.FindHelperPointsByName("only_own", found);
    EXPECT_EQ(found.Size(), 0u) << "a node's own model is not searched";
    soldier.FindHelperPointsContaining("rip", found);
    EXPECT_EQ(found.Size(), 2u);

    KQVector3 position;
    KQQuat orientation;
    ASSERT_TRUE(soldier.GetHelperPointPosition("muzzle", position));
    // Given in the model's own space, untouched by any placement.
    EXPECT_EQ(position, KQVector3(0.0f, 1.0f, 0.0f));
    // In the world the point rides on the item's placement: (0, 1, 0) turned to (-1, 0, 0),
    // then moved by the item (0, 5, 0) and the soldier (100, 0, 0).
    ASSERT_TRUE(soldier.GetHelperPointWorldPosition("muzzle", position));
    EXPECT_NEAR(position.x, 99.0f, 1e-4f);
    EXPECT_NEAR(position.y, 5.0f, 1e-4f);
    ASSERT_TRUE(soldier.GetHelperPointWorldPosition("grip", position));
    // The hat's node at z = 1 plus the point at z = 2. The gun's Grip lies at z = 0, so this
    // lookup minds case and skips it, although the hand was added before the hat.
    EXPECT_NEAR(position.z, 3.0f, 1e-4f);
    ASSERT_TRUE(soldier.GetHelperPointWorldOrientation("muzzle", orientation));
    // The item's quarter turn about z takes the x axis to the y axis.
    const KQVector3 turned = orientation.Rotate(KQVector3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(turned.y, 1.0f, 1e-4f);
    ASSERT_TRUE(soldier.GetHelperPointTransform("only_own", position, orientation));
    EXPECT_FALSE(soldier.GetHelperPointPosition("nothing", position));

    KQString name;
    IKQNode* where = nullptr;
    // The last argument allows a partial match: without it the whole name is needed, with it uzz
    // finds muzzle.
    EXPECT_FALSE(soldier.FindHelperPointByName("uzz", name, position, orientation, where, false));
    ASSERT_TRUE(soldier.FindHelperPointByName("uzz", name, position, orientation, where, true));
    EXPECT_EQ(name, "muzzle");
    // This search reports the parent of the item node, where FindHelperPoint gave the item itself.
    EXPECT_EQ(where, hand);

    KQArray<IKQModel*> models;
    KQArray<IKQNode*> nodes;
    soldier.CollectModelNodes(models, nodes);
    // Models and nodes are gathered from the starting node downwards, its own model first.
    EXPECT_EQ(models.Size(), 2u);  // the soldier and the hat; the item node is no model node
    EXPECT_EQ(models[1], &hat);
}

class TestSource : public IKQModelSource {
public:
    IKQModel* GetModel(const char* name, std::uint32_t block) override {
        // Kept signed so that -1 can mean that no model has been asked for yet.
        lastBlock = static_cast<std::int32_t>(block);
        if (std::strcmp(name, "rifle") != 0) return nullptr;
        // The caller receives a reference of its own and has to give it back.
        model.IncRefCount();
        return &model;
    }
    std::int32_t ReleaseModel(IKQModel* released) override {
        released->DecRefCount();
        return -1;
    }
    TestModel model;
    std::int32_t lastBlock = -1;
};

TEST(Node, AttachedItemsHoldOneModelReference) {
    TestModel model;
    {
        KQNode hand;
        EXPECT_EQ(hand.AttachItem(&model), 0u);
        EXPECT_EQ(model.refs, 1);
        EXPECT_EQ(hand.GetChild(0)->GetModelInterface(), &model);
        // A null model adds no child and answers with the invalid index.
        EXPECT_EQ(hand.AttachItem(nullptr), kKQInvalidIndex);
        hand.Update();
        EXPECT_NEAR(hand.GetBoundingSphere().GetRadius(), 1.0f, 1e-6f) << "the item adds its model's sphere";
        // Detaching deletes the item's node, which gives up its reference. The model is attached
        // again below so that the parent's destructor is tested as well.
        hand.DetachItem();
        EXPECT_EQ(model.refs, 0);
        hand.AttachItem(&model);
    }
    EXPECT_EQ(model.refs, 0) << "destroying the parent gives the reference back once";

    TestSource source;
    // Must be undone before the source goes out of scope.
    IKQModelSource* previous = IKQModelSource::Set(&source);
    {
        tavrin::test::ChannelCapture artists(2);
        KQNode hand;
        EXPECT_TRUE(hand.AttachModel("rifle"));
        EXPECT_EQ(source.lastBlock, kMemoryBlock_Inventory);
        EXPECT_EQ(source.model.refs, 1);
        // A failed load leaves the children as they were: the count below is still 1, the rifle.
        EXPECT_FALSE(hand.AttachModel("cannon"));
        EXPECT_EQ(artists.Text(), "ARTIST_OUT: KQNode: Could not load model cannon\n");
        EXPECT_EQ(hand.GetNumberOfChildren(), 1u);

        tavrin::test::AssertRecorder asserts;
        // Now there are two children, the rifle first. DetachItem expects exactly one, so its
        // assert fires, yet it still deletes child 0 and releases the rifle. The other item keeps
        // its reference until the hand is destroyed.
        hand.AttachItem(&model);
        hand.DetachItem();
        EXPECT_TRUE(asserts.Fired("GetNumberOfChildren() == 1"));
        EXPECT_EQ(hand.GetNumberOfChildren(), 1u) << "child 0 only is deleted";
        EXPECT_EQ(source.model.refs, 0);
    }
    IKQModelSource::Set(previous);
    EXPECT_EQ(model.refs, 0);
}

// The lit model sits two levels down, below a node whose own model is dark, so the search has to
// go on past it. The same root is asked before and after, so the answer must follow changes to the
// tree.
TEST(Node, StaticLightingIsFoundInModelNodesBelow) {
    TestModel lit, dark;
    lit.staticLighting = true;
    KQNode root;
    TestModelNode* plain = new TestModelNode(&dark);
    root.AddChild(plain);
    EXPECT_FALSE(root.HasStaticLighting());
    plain->AddChild(new TestModelNode(&lit));
    EXPECT_TRUE(root.HasStaticLighting());
}

class CountedDecal : public IKQNodeDecal {
public:
    explicit CountedDecal(KQNode* node) : mNode(node) {}
    void Release() override {
        ++releases;
        // Takes itself off the node's list while the node is being destroyed, so the destructor
        // must cope with a list that shrinks as it releases.
        mNode->RemoveDecal(this);
    }
    int releases = 0;

private:
    KQNode* mNode;
};

TEST(Node, DestructionReleasesDecalsAndLeavesLights) {
    KQLight lamp;
    KQNode* node = new KQNode();
    // Two decals, because a walk thrown off by the shrinking list could release the first and miss
    // the second.
    CountedDecal a(node), b(node);
    node->AddDecal(&a);
    node->AddDecal(&b);
    // The lamp is on the stack: the node refers to it but must not delete it.
    node->AddLight(&lamp);
    // Read while the node still exists. The equal value after the delete shows that the counter
    // holds nodes made, not nodes alive.
    const std::uint32_t count = KQNode::GetNodeCount();
    delete node;
    EXPECT_EQ(a.releases, 1);
    EXPECT_EQ(b.releases, 1);
    EXPECT_EQ(KQNode::GetNodeCount(), count) << "the count never goes down";
    EXPECT_EQ(KQNode::GetNodeCountBytes(), count * sizeof(KQNode));
}

// The record of a node: name, then rows 0-2 (axes, scaled) and row 3 (translation).
std::string Record(const std::string& name, const float m[12]) {
    // Four bytes of length in the machine's byte order, the name without a terminator, then twelve
    // floats. For door01 that makes 4 + 6 + 48 = 58 bytes.
    std::string bytes(4, '\0');
    const std::uint32_t length = static_cast<std::uint32_t>(name.size());
    std::memcpy(&bytes[0], &length, 4);
    bytes += name;
    bytes.append(reinterpret_cast<const char*>(m), 48);
    return bytes;
}

TEST(Node, ReadTakesScaleAndAxesFromTheMatrix) {
    // Rows of length 2: a quarter turn about z, scaled by 2, moved to (1, 2, 3).
    const float m[12] = {0.0f, 2.0f, 0.0f, -2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 1.0f, 2.0f, 3.0f};
    std::istringstream in(Record("door01", m));
    KQNode node;
    ASSERT_TRUE(node.Read(in));
    // The stored name becomes the file name; the node's own name stays empty.
    EXPECT_EQ(node.GetFileName(), "door01");
    EXPECT_TRUE(node.GetName().IsEmpty());
    const KQTransform& t = node.GetLocalTransformConst();
    // The scale is the length of a row: (0, 2, 0) gives 2, and dividing by it leaves the unit axis
    // (0, 1, 0).
    EXPECT_FLOAT_EQ(t.GetScale(), 2.0f);
    EXPECT_EQ(t.GetPosition(), KQVector3(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(t.Rotate(KQVector3(1.0f, 0.0f, 0.0f)).y, 1.0f, 1e-6f);
    EXPECT_NEAR(t.Rotate(KQVector3(0.0f, 1.0f, 0.0f)).x, -1.0f, 1e-6f);

    // A node that has a file name keeps it.
    std::istringstream again(Record("other", m));
    // The read still succeeds and consumes the record even though the name is not taken.
    ASSERT_TRUE(node.Read(again));
    EXPECT_EQ(node.GetFileName(), "door01");
}

TEST(Node, ATreeRoundTripsThroughItsRecords) {
    KQNode root;
    root.SetName("root");
    KQNode* child = Named("child", KQVector3(4.0f, 5.0f, 6.0f));
    child->GetLocalTransform().SetRotation(KQMatrix33(KQQuat(KQVector3(0.0f, 1.0f, 0.0f), 0.7f)));
    child->GetLocalTransform().SetScale(0.5f);
    root.AddChild(child);
    KQNode* grandchild = Named("grandchild", KQVector3(-1.0f, 0.0f, 2.0f));
    child->AddChild(grandchild);

    std::ostringstream out;
    const KQNode* order[] = {&root, child, grandchild};
    // Write puts out a single node without its children, so the test sets the order of the records
    // itself.
    for (const KQNode* node : order) ASSERT_TRUE(node->Write(out));
    std::istringstream in(out.str());
    KQNode copies[3];
    // All three read from one stream, so each Read must stop exactly at the end of its record or
    // the next would start in the wrong place.
    for (KQNode& copy : copies) ASSERT_TRUE(copy.Read(in));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copies[i].GetFileName(), order[i]->GetName()) << i;
        const KQTransform& a = copies[i].GetLocalTransformConst();
        const KQTransform& b = order[i]->GetLocalTransformConst();
        // Compared with a tolerance because the scale is worked out again from row lengths, while
        // the position is stored as it is and must match exactly.
        EXPECT_NEAR(a.GetScale(), b.GetScale(), 1e-5f) << i;
        EXPECT_EQ(a.GetPosition(), b.GetPosition()) << i;
        const KQVector3 p(0.3f, -0.2f, 0.9f);
        EXPECT_NEAR(a.Rotate(p).x, b.Rotate(p).x, 1e-5f) << i;
        EXPECT_NEAR(a.Rotate(p).z, b.Rotate(p).z, 1e-5f) << i;
    }
    // Nothing is left over: three nodes make three records with no trailer.
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
}

// Axes a hair from parallel: the rotation read is still a rotation (unit, square axes),
// so the node writes back a record that reads again to the same placement.
TEST(Node, NearlyParallelAxesReadAsARotationThatRoundTrips) {
    // The three rows are almost the same vector; in the first case they differ by less than 3e-7.
    // What separates them is close to float precision, so simply dividing each by its length would
    // leave axes that are far from square.
    const float a = -0.0230392143f;
    const float cases[][12] = {
        {a, a, a, a, -0.0230392069f, a, -0.0230389293f, a, a, 0.0f, 0.0f, 0.0f},
        {-0.000354243355f, -0.000354243239f, -0.000354243239f, -0.00035424321f, -0.000354243239f, -0.000354243006f,
         -0.000354243239f, -0.00035423931f, -0.000354243239f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& m : cases) {
        std::istringstream in(Record("axes", m));
        KQNode node;
        if (!node.Read(in)) continue;  // refusing such a record is sound too
        const KQMatrix33& r = node.GetLocalTransformConst().GetRotation();
        for (int i = 0; i < 3; ++i) {
            const KQVector3 axis(r.At(0, i), r.At(1, i), r.At(2, i));
            EXPECT_NEAR(axis.LengthSquared(), 1.0f, 1e-5f) << i;
            // Wraps from axis 2 back to axis 0, so the three pairs are all tested.
            const KQVector3 next(r.At(0, (i + 1) % 3), r.At(1, (i + 1) % 3), r.At(2, (i + 1) % 3));
            EXPECT_NEAR(axis.Dot(next), 0.0f, 1e-5f) << i;
        }
        std::ostringstream out;
        ASSERT_TRUE(node.Write(out));
        std::istringstream back(out.str());
        KQNode again;
        ASSERT_TRUE(again.Read(back));
        const KQMatrix33& u = again.GetLocalTransformConst().GetRotation();
        // Looser than the checks above, since the second rotation is recovered from rows that were
        // scaled and written out.
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(r.m[i], u.m[i], 1e-4f) << i;
    }
}

TEST(Node, BrokenRecordsAreRefusedAndLeaveTheNode) {
    tavrin::test::ChannelCapture log(0);
    const float good[12] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    // The third row has no length, so neither a scale nor an axis can be taken from it.
    const float flat[12] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float notANumber[12] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, nan, 0.0f, 0.0f};
    std::string longName = Record("x", good);
    const std::uint32_t huge = 0x7FFFFFFF;
    // Overwrites the length field, so the record claims a name of about 2 GiB while only a few
    // dozen bytes follow.
    std::memcpy(&longName[0], &huge, 4);
    // The first entry ends inside the length field. The second keeps 20 of 55 bytes and so ends
    // inside the matrix.
    const std::string cases[] = {
        std::string("\x03\x00", 2),
        Record("abc", good).substr(0, 20),
        longName,
        Record("flat", flat),
        Record("nan", notANumber),
    };
    for (const std::string& bytes : cases) {
        KQNode node;
        // A marker: a read that fails halfway must not have touched the placement.
        node.GetLocalTransform().SetScale(7.0f);
        std::istringstream in(bytes);
        EXPECT_FALSE(node.Read(in)) << bytes.size();
        EXPECT_TRUE(node.GetFileName().IsEmpty());
        EXPECT_EQ(node.GetLocalTransformConst().GetScale(), 7.0f);
    }
    // Asks for at least one message over all the cases, not for one from each.
    EXPECT_NE(log.Text().find("KQNode: "), std::string::npos);
}

}  // namespace

namespace {

TEST(Node, MemoryUsageCountsEachNodeInItsOwnBlock) {
    KQNode root;
    root.SetMemoryBlock(kMemoryBlock_Level);
    KQNode* child = new KQNode();
    child->SetMemoryBlock(kMemoryBlock_Tree);
    root.AddChild(child);
    KQMemoryStats stats[kMemoryStatsBuckets];
    root.AddMemoryUsage(stats);
    // One child already reserves four slots, which are counted at four bytes each and charged to
    // the block of the parent.
    EXPECT_EQ(stats[0].mBytes, sizeof(KQNode) + 4 * 4) << "the node and its four child slots";
    EXPECT_EQ(stats[5].mBytes, sizeof(KQNode)) << "blocks 5 and up share the last record";
    // The records in between stay empty, so neither node is charged to a block it does not belong
    // to.
    EXPECT_EQ(stats[1].mBytes, 0u);
}

}  // namespace
