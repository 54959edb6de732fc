/*
 * Checks the bookkeeping of placed objects: type and memory block numbers, parent chains, bounds,
 * memory statistics, assignment and attached effects. TestObject counts sphere refits, which tells
 * a full Update apart from a bounds-only pass up the parents. LoggingEffect records the order in
 * which a dying object notifies its effects. Update reads the parent's world transform as it
 * stands, so chains have to be updated from the root down. Objects and effects point at each
 * other, which makes the order of declaration in these tests matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/math/KQQuat.h"
#include "scene/objects/IKQAttachedEffect.h"
#include "scene/objects/KQInstanceObject.h"
#include "support/AssertRecorder.h"
#include "tests/core/math/MathTestSupport.h"

namespace {

// A placed object whose sphere is a unit sphere (scaled) at its world position; it
// counts how often its sphere was refitted.
class TestObject : public KQInstanceObject {
public:
    void UpdateBoundingSphere() override {
        ++mSphereUpdates;
        // The scale serves as the radius because the unscaled sphere has radius 1. The world
        // transform has to be current before this runs.
        mWorldSphere = KQBoundingSphere(mWorldTransform.GetPosition(), mWorldTransform.GetScale());
    }
    int mSphereUpdates = 0;
};

// Builds a transform from an axis, an angle in radians, a position and a uniform scale. Scale and
// rotation act about the object's own origin, before the translation.
KQTransform Make(const KQVector3& axis, float angle, const KQVector3& position, float scale) {
    KQTransform t;
    t.SetRotation(KQMatrix33(KQQuat(axis, angle)));
    t.SetTranslation(position);
    t.SetScale(scale);
    return t;
}

// An effect that writes its name into a shared log when told, and takes itself off the
// object unless it is stubborn.
class LoggingEffect : public IKQAttachedEffect {
public:
    // The log is held by reference, so it must be declared before the effect and outlive it.
    LoggingEffect(std::string name, std::vector<std::string>& log, bool detaches)
        : mName(std::move(name)), mLog(log), mDetaches(detaches) {}
    void OnObjectChanged(KQInstanceObject* object) override {
        mLog.push_back(mName);
        // This changes the object's effect list while the object is still working through it, so
        // the notifying code cannot rely on a plain index or iterator staying valid.
        if (mDetaches) object->RemoveAttachedEffect(this);
    }

private:
    std::string mName;
    std::vector<std::string>& mLog;
    bool mDetaches;
};

TEST(BaseObjectTest, TypeAndMemoryBlockNumbers) {
    const KQBaseObject none;
    EXPECT_EQ(none.GetType(), kObjectType_None);
    EXPECT_EQ(none.GetMemoryBlock(), kMemoryBlock_None);
    // Memory block first, type second.
    KQBaseObject item(kMemoryBlock_Inventory, kObjectType_ItemNode);
    EXPECT_EQ(item.GetMemoryBlock(), 3);
    EXPECT_EQ(item.GetType(), 14);
    KQBaseObject copy;
    // Plain assignment carries both numbers over, replacing the defaults of the target.
    copy = item;
    EXPECT_EQ(copy.GetType(), 14);
    EXPECT_EQ(copy.GetMemoryBlock(), 3);

    // The node range is 11..17 exactly; only 14 is the item node.
    for (int type = 9; type <= 19; ++type) {
        // The loop runs two values past each end of the range, so 10 and 18 catch a bound that is
        // off by one.
        KQBaseObject object(0, type);
        EXPECT_EQ(object.IsNode(), type >= 11 && type <= 17) << type;
        EXPECT_EQ(object.IsItemNode(), type == 14) << type;
    }
}

TEST(BaseObjectTest, MemoryBlockNames) {
    const struct {
        int block;
        const char* name;
    } cases[] = {{0, "Level"}, {1, "Character"}, {2, "Vehicle"}, {3, "Inventory"}, {4, "Grass"},     {5, "Tree"},
                 {6, "Effects"}, {7, "Interface"}, {8, "Dynamic"}, {9, "INVALID"}, {-1, "INVALID"}, {1000, "INVALID"}};
    // Values below zero and past the last name must give the fallback text instead of reading
    // outside a table.
    for (const auto& c : cases) EXPECT_STREQ(KQGetMemoryBlockName(c.block), c.name) << c.block;
}

TEST(InstanceObjectTest, ConstructedAtRest) {
    TestObject object;
    EXPECT_EQ(object.GetType(), kObjectType_None);
    EXPECT_EQ(object.GetMemoryBlock(), kMemoryBlock_None);
    EXPECT_EQ(object.GetParent(), nullptr);
    EXPECT_FALSE(object.GetStateFlag());
    EXPECT_EQ(object.GetEffectsIndex(), -1);
    EXPECT_EQ(object.GetNumAttachedEffects(), 0u);
    EXPECT_EQ(object.GetWorldSphere().GetRadius(), 0.0f);
    for (int i = 0; i < KQInstanceObject::kPlaneFlagBytes; ++i) EXPECT_EQ(object.GetPlaneFlags()[i], 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(object.GetWorldMatrix().m[i], KQMatrix().m[i]);
}

TEST(InstanceObjectTest, ChainUpdatedTopDownAppliesTheLeafFirst) {
    TestObject root, middle, leaf;
    middle.SetParent(&root);
    leaf.SetParent(&middle);
    // The three transforms use different axes, offsets and scales, so that combining them in the
    // wrong order gives a visibly different point.
    const KQTransform r = Make(KQVector3(0, 0, 1), kKQHalfPi, KQVector3(10, 0, 0), 2.0f);
    const KQTransform m = Make(KQVector3(1, 0, 0), 0.3f, KQVector3(0, 5, 0), 3.0f);
    const KQTransform l = Make(KQVector3(0, 1, 0), -0.8f, KQVector3(1, 2, 3), 0.5f);
    root.SetLocalTransform(r);
    middle.SetLocalTransform(m);
    leaf.SetLocalTransform(l);
    // The order matters: each Update combines the local transform with the parent's current world
    // transform. Updating the leaf first would build it on a parent that is still at rest.
    root.Update();
    middle.Update();
    leaf.Update();

    // Without a parent the world transform is the local one.
    const KQVector3 p(0.5f, -1.0f, 2.0f);
    const KQVector3 rootWorld = root.GetWorldTransform().TransformPoint(p), rootLocal = r.TransformPoint(p);
    mathtest::ExpectNear(rootWorld, rootLocal.x, rootLocal.y, rootLocal.z, 0.0);

    // The point goes through the leaf's transform first, then the middle's, then the root's.
    const KQVector3 expected = r.TransformPoint(m.TransformPoint(l.TransformPoint(p)));
    mathtest::ExpectNear(leaf.GetWorldTransform().TransformPoint(p), expected.x, expected.y, expected.z, 1e-4);
    // Scales multiply along the chain: 2 * 3 * 0.5 = 3.
    EXPECT_FLOAT_EQ(leaf.GetWorldTransform().GetScale(), 3.0f);
    // The world matrix follows the world transform.
    mathtest::ExpectNear(leaf.GetWorldMatrix().TransformPoint(p), expected.x, expected.y, expected.z, 1e-4);
    mathtest::ExpectNear(leaf.GetWorldSphere().GetCenter(), leaf.GetWorldTransform().GetPosition().x,
                         leaf.GetWorldTransform().GetPosition().y, leaf.GetWorldTransform().GetPosition().z, 0.0);
}

TEST(InstanceObjectTest, BoundsRefitAncestorsWithoutTouchingTransforms) {
    TestObject root, middle, leaf;
    middle.SetParent(&root);
    leaf.SetParent(&middle);
    root.Update();
    middle.Update();
    leaf.Update();
    // A local change that no UpdateTransform has seen yet.
    root.SetLocalTransform(Make(KQVector3(0, 0, 1), 0.0f, KQVector3(7, 7, 7), 1.0f));
    // The updates above refitted the spheres too, so the counters restart from zero here.
    root.mSphereUpdates = middle.mSphereUpdates = leaf.mSphereUpdates = 0;

    // Refits this object and then each parent up to the root, one time each, without recomputing a
    // transform.
    leaf.UpdateBounds();
    EXPECT_EQ(leaf.mSphereUpdates, 1);
    EXPECT_EQ(middle.mSphereUpdates, 1);
    EXPECT_EQ(root.mSphereUpdates, 1);
    // The root is still at the origin and not at (7, 7, 7): the pending local change waits for a
    // transform update.
    mathtest::ExpectNear(root.GetWorldTransform().GetPosition(), 0, 0, 0, 0.0);

    // UpdateAndPropagate updates the object itself, then refits upwards only.
    middle.UpdateAndPropagate();
    // Middle and root go from 1 to 2. The leaf stays at 1 because children are not visited, so a
    // caller that moves a parent has to update the children itself.
    EXPECT_EQ(middle.mSphereUpdates, 2);
    EXPECT_EQ(root.mSphereUpdates, 2);
    EXPECT_EQ(leaf.mSphereUpdates, 1);
    mathtest::ExpectNear(root.GetWorldTransform().GetPosition(), 0, 0, 0, 0.0);
}

TEST(InstanceObjectTest, MemoryUsageGoesToTheBucketOfItsBlock) {
    const struct {
        int block;
        int bucket;
    } cases[] = {{0, 0}, {3, 3}, {4, 4}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {-1, 5}};
    // Blocks 0, 3, 4 and 5 have buckets of their own. The others tested, including 9 and -1, are
    // collected in bucket 5, so an unknown block cannot index outside the array.
    for (const auto& c : cases) {
        TestObject object;
        object.SetMemoryBlock(c.block);
        KQMemoryStats stats[kMemoryStatsBuckets];
        object.AddMemoryUsage(stats);
        // The object has no effects attached, so its own size is the whole amount, and the
        // remaining buckets must stay at zero.
        for (int i = 0; i < kMemoryStatsBuckets; ++i)
            EXPECT_EQ(stats[i].mBytes, i == c.bucket ? sizeof(KQInstanceObject) : 0u) << c.block << " bucket " << i;
    }
    // Reserved slots of the effects list count, not only the used ones.
    std::vector<std::string> log;
    LoggingEffect effect("a", log, true);
    TestObject object;
    object.AddAttachedEffect(&effect);
    // After this the list is empty but keeps its storage, which is what makes the total larger
    // than the bare object.
    object.RemoveAttachedEffect(&effect);
    KQMemoryStats stats[kMemoryStatsBuckets];
    object.AddMemoryUsage(stats);
    // A new object has no memory block set, so its bytes land in bucket 5.
    EXPECT_GT(stats[5].mBytes, sizeof(KQInstanceObject));
}

TEST(InstanceObjectTest, AssignmentKeepsTheTargetsLinks) {
    // The effect outlives the objects: the target tells it when it goes.
    std::vector<std::string> log;
    LoggingEffect effect("kept", log, true);
    TestObject parent, source, target;
    source.SetType(kObjectType_ModelNode);
    source.SetMemoryBlock(kMemoryBlock_Vehicle);
    source.SetLocalTransform(Make(KQVector3(0, 0, 1), 1.0f, KQVector3(1, 2, 3), 2.0f));
    source.Update();
    source.SetStateFlag(true);
    source.SetEffectsIndex(5);

    target.SetParent(&parent);
    // Source and target are given different effects indices, 5 and 9, so the check below shows
    // which one survived.
    target.SetEffectsIndex(9);
    target.AddAttachedEffect(&effect);
    target.GetPlaneFlags()[2] = 1;

    // Type, block, state flag, transforms and sphere come from the source. Parent, effects index,
    // attached effects and plane flags describe the target's own place in the scene and stay.
    // Copying the effects would leave the target with links the effects know nothing of.
    target = source;
    EXPECT_EQ(target.GetType(), kObjectType_ModelNode);
    EXPECT_EQ(target.GetMemoryBlock(), kMemoryBlock_Vehicle);
    EXPECT_TRUE(target.GetStateFlag());
    EXPECT_EQ(target.GetWorldSphere(), source.GetWorldSphere());
    EXPECT_FLOAT_EQ(target.GetLocalTransform().GetScale(), 2.0f);
    EXPECT_FLOAT_EQ(target.GetWorldMatrix()(3, 2), 3.0f);
    EXPECT_EQ(target.GetParent(), &parent);
    EXPECT_EQ(target.GetEffectsIndex(), 9);
    ASSERT_EQ(target.GetNumAttachedEffects(), 1u);
    EXPECT_EQ(target.GetAttachedEffect(0), &effect);
    EXPECT_EQ(target.GetPlaneFlags()[2], 1);
}

TEST(InstanceObjectTest, DestructionTellsEveryEffectOnceInOrder) {
    // Effects that detach themselves, and ones that do not: the destructor takes those
    // off itself rather than telling them again for ever.
    const struct {
        // One flag for each of the three effects; the last case mixes both kinds, so the list
        // shrinks during only some of the calls.
        bool detaches[3];
    } cases[] = {{{true, true, true}}, {{false, false, false}}, {{true, false, true}}};
    for (const auto& c : cases) {
        std::vector<std::string> log;
        // The third effect is the variable d but logs as "c", because c is already the loop
        // variable.
        LoggingEffect a("a", log, c.detaches[0]), b("b", log, c.detaches[1]), d("c", log, c.detaches[2]);
        {
            // The inner block ends the object's life before the log is read, while the effects and
            // the log are still alive.
            TestObject object;
            object.AddAttachedEffect(&a);
            object.AddAttachedEffect(&b);
            object.AddAttachedEffect(&d);
        }
        // The log is the same in all three cases: an effect that detaches itself must not make the
        // next one be skipped, and one that stays must not be told twice.
        EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    }
}

TEST(InstanceObjectTest, EffectsAttachAndDetach) {
    std::vector<std::string> log;
    LoggingEffect a("a", log, true), b("b", log, true);
    TestObject object;
    object.AddAttachedEffect(&a);
    object.AddAttachedEffect(&b);
    EXPECT_TRUE(object.RemoveAttachedEffect(&a));
    // Removing an effect that is no longer attached returns false and leaves the list as it is.
    EXPECT_FALSE(object.RemoveAttachedEffect(&a));
    ASSERT_EQ(object.GetNumAttachedEffects(), 1u);
    EXPECT_EQ(object.GetAttachedEffect(0), &b);
}

TEST(InstanceObjectTest, NotImplementedAsserts) {
    tavrin::test::AssertRecorder asserts;
    TestObject object;
    // The call only has to report an assertion, whose recorded text is "false"; the test continues
    // after it.
    object.NotImplemented();
    EXPECT_TRUE(asserts.Fired("false"));
}

}  // namespace
