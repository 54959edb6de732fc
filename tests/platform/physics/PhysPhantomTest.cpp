#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysPhantom.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"

using namespace plat::phys;

namespace {

RigidBody* Ball(float x, float y, float z, MotionType motion, std::uint32_t filter) {
    SphereShape* shape = new SphereShape(0.5f);
    BodyDesc desc;
    desc.shape = shape;
    desc.motion = motion;
    desc.mass = motion == kMotion_Fixed ? 0.0f : 1.0f;
    desc.position[0] = x;
    desc.position[1] = y;
    desc.position[2] = z;
    desc.filterWord = filter;
    auto* body = new RigidBody(desc);
    shape->RemoveReference();
    return body;
}

Phantom* Upright(std::uint32_t filter) {
    const float a[3] = {0, 0, 0.35f}, b[3] = {0, 0, 1.35f};
    CapsuleShape* capsule = new CapsuleShape(a, b, 0.35f);
    PhantomDesc desc;
    desc.shape = capsule;
    desc.filterWord = filter;
    auto* phantom = new Phantom(desc);
    capsule->RemoveReference();
    return phantom;
}

bool Lists(const std::vector<RigidBody*>& bodies, const RigidBody* body) {
    return std::find(bodies.begin(), bodies.end(), body) != bodies.end();
}

}  // namespace

TEST(PhysPhantom, ReportsWhatItOverlapsAndPushesNothing) {
    WorldDesc desc;
    desc.gravity[2] = 0.0f;
    World world{desc};
    // Apart from one another, each half a metre across.
    RigidBody* touching = Ball(0.0f, -0.6f, 1.0f, kMotion_Dynamic, 1u);
    RigidBody* boxOnly = Ball(0.75f, 0.75f, 1.0f, kMotion_Fixed, 1u);  // boxes overlap, shapes do not
    RigidBody* far = Ball(5.0f, 0.0f, 1.0f, kMotion_Fixed, 1u);
    RigidBody* sameGroup = Ball(-0.6f, 0.3f, 1.0f, kMotion_Fixed, 3u << 20);
    for (RigidBody* body : {touching, boxOnly, far, sameGroup}) world.AddBody(body);

    Phantom* phantom = Upright(0x4007u | (3u << 20));
    EXPECT_TRUE(world.AddPhantom(phantom));
    EXPECT_FALSE(world.AddPhantom(phantom));
    EXPECT_EQ(phantom->GetReferenceCount(), 2);
    EXPECT_EQ(world.GetNumPhantoms(), 1);
    for (int i = 0; i < 10; ++i) world.Step(0.016f);

    std::vector<RigidBody*> overlaps;
    phantom->GetOverlappingBodies(overlaps);
    EXPECT_EQ(overlaps.size(), 1u);
    EXPECT_TRUE(Lists(overlaps, touching));
    float p[3];
    touching->GetPosition(p);
    EXPECT_FLOAT_EQ(p[1], -0.6f);  // not pushed out

    // Moved away, it overlaps nothing; ray casts never meet it.
    const float away[3] = {20.0f, 0.0f, 0.0f};
    phantom->SetPosition(away);
    world.Step(0.016f);
    phantom->GetOverlappingBodies(overlaps);
    EXPECT_TRUE(overlaps.empty());
    const float from[3] = {20.0f, 0.0f, 5.0f}, to[3] = {20.0f, 0.0f, -5.0f};
    RayHit hit;
    EXPECT_FALSE(world.CastRay(from, to, 0, hit));

    EXPECT_TRUE(world.RemovePhantom(phantom));
    EXPECT_FALSE(world.RemovePhantom(phantom));
    EXPECT_EQ(phantom->GetReferenceCount(), 1);
    phantom->RemoveReference();
    for (RigidBody* body : {touching, boxOnly, far, sameGroup}) {
        world.RemoveBody(body);
        delete body;
    }
}

TEST(PhysPhantom, TheWorldLetsGoOfItsPhantomsWhenItEnds) {
    Phantom* phantom = Upright(0x4007u);
    phantom->AddReference();  // the test's second hold
    {
        World world{WorldDesc()};
        world.AddPhantom(phantom);
        EXPECT_EQ(phantom->GetReferenceCount(), 3);
    }
    EXPECT_EQ(phantom->GetWorld(), nullptr);
    EXPECT_EQ(phantom->GetReferenceCount(), 2);
    phantom->RemoveReference();
    phantom->RemoveReference();
}

// A phantom marked as a ray target (a soldier's limb) is met by rays as a body is: with its
// owner's number, through the mask and the ignored owner, and behind a nearer body.
TEST(PhysPhantom, RaysMeetAPhantomMarkedForThemAsTheyMeetABody) {
    WorldDesc desc;
    desc.gravity[2] = 0.0f;
    World world{desc};
    int owner = 0;
    Phantom* limb = Upright(0x800u);
    limb->SetOwner(&owner);
    limb->SetNumber(10);
    world.AddPhantom(limb);
    const float from[3] = {-5.0f, 0.0f, 1.0f}, to[3] = {5.0f, 0.0f, 1.0f};
    RayHit hit;
    EXPECT_FALSE(world.CastRay(from, to, 0, hit)) << "an unmarked phantom is for overlaps alone";

    limb->SetRayTarget(true);
    ASSERT_TRUE(world.CastRay(from, to, 0, hit));
    EXPECT_EQ(hit.phantom, limb);
    EXPECT_EQ(hit.body, nullptr);
    EXPECT_NEAR(hit.fraction, (5.0f - 0.35f) / 10.0f, 1e-3f);
    EXPECT_NEAR(hit.normal[0], -1.0f, 1e-3f);
    EXPECT_EQ(limb->GetNumber(), 10u);
    EXPECT_FALSE(world.CastRay(from, to, 0x800u, hit)) << "its filter word and the mask share a bit";
    EXPECT_FALSE(world.CastRay(from, to, 0, hit, &owner)) << "its owner is ignored";

    RigidBody* nearer = Ball(-2.0f, 0.0f, 1.0f, kMotion_Fixed, 1u);
    world.AddBody(nearer);
    ASSERT_TRUE(world.CastRay(from, to, 0, hit));
    EXPECT_EQ(hit.body, nearer);
    EXPECT_EQ(hit.phantom, nullptr);
    world.RemoveBody(nearer);
    delete nearer;
    world.RemovePhantom(limb);
    limb->RemoveReference();
}

// A posed phantom (a living soldier's limb, placed every frame) pairs with the bodies that
// move and not with the fixed ones, where a plain phantom meets both; rays find it wherever
// it was last placed, and its pairs follow each placing through the steps.
TEST(PhysPhantom, APosedPhantomPairsOnlyWithMovingBodiesAndFollowsItsPose) {
    WorldDesc desc;
    desc.gravity[2] = 0.0f;
    World world{desc};
    RigidBody* ground = Ball(0.0f, -0.6f, 1.0f, kMotion_Fixed, 1u);
    RigidBody* item = Ball(0.0f, 0.6f, 1.0f, kMotion_Dynamic, 1u);
    RigidBody* farItem = Ball(10.0f, 0.6f, 1.0f, kMotion_Dynamic, 1u);
    for (RigidBody* body : {ground, item, farItem}) world.AddBody(body);

    Phantom* plain = Upright(0x4007u);
    PhantomDesc posedDesc;
    const float a[3] = {0, 0, 0.35f}, b[3] = {0, 0, 1.35f};
    posedDesc.shape = new CapsuleShape(a, b, 0.35f);
    posedDesc.filterWord = 0x800u;
    posedDesc.posed = true;
    Phantom* limb = new Phantom(posedDesc);
    posedDesc.shape->RemoveReference();
    limb->SetRayTarget(true);
    EXPECT_TRUE(limb->IsPosed());
    EXPECT_FALSE(plain->IsPosed());
    world.AddPhantom(plain);
    world.AddPhantom(limb);
    for (int i = 0; i < 3; ++i) world.Step(0.016f);

    std::vector<RigidBody*> overlaps;
    plain->GetOverlappingBodies(overlaps);
    EXPECT_TRUE(Lists(overlaps, ground));
    EXPECT_TRUE(Lists(overlaps, item));
    limb->GetOverlappingBodies(overlaps);
    EXPECT_FALSE(Lists(overlaps, ground)) << "no pair with a fixed body";
    EXPECT_TRUE(Lists(overlaps, item));

    // Placed beside the far item: a ray meets it there before any step, and after the steps
    // its pair is with the far item alone.
    const float there[3] = {10.0f, 0.0f, 0.0f};
    const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    limb->SetPose(there, still);
    const float from[3] = {10.0f, -5.0f, 0.5f}, to[3] = {10.0f, 5.0f, 0.5f};
    RayHit hit;
    ASSERT_TRUE(world.CastRay(from, to, 0, hit));
    EXPECT_EQ(hit.phantom, limb);
    for (int i = 0; i < 3; ++i) world.Step(0.016f);
    limb->GetOverlappingBodies(overlaps);
    EXPECT_EQ(overlaps.size(), 1u);
    EXPECT_TRUE(Lists(overlaps, farItem));

    for (Phantom* phantom : {plain, limb}) {
        world.RemovePhantom(phantom);
        phantom->RemoveReference();
    }
    for (RigidBody* body : {ground, item, farItem}) {
        world.RemoveBody(body);
        delete body;
    }
}

namespace {

// The bodies a penetration query hands over, with the two filter words of each pair.
struct Collected : PenetrationCollector {
    void AddPair(std::uint32_t phantomWord, RigidBody* body, std::uint32_t bodyWord) override {
        bodies.push_back(body);
        words.push_back(bodyWord);
        phantomWords.push_back(phantomWord);
    }
    std::vector<RigidBody*> bodies;
    std::vector<std::uint32_t> words, phantomWords;
};

}  // namespace

TEST(PhysPhantom, APenetrationQueryTakesThePoseAtOnceAndOnlyTheBodiesOfInterest) {
    WorldDesc desc;
    desc.gravity[2] = 0.0f;
    World world{desc};
    RigidBody* bush = Ball(10.0f, 0.0f, 1.0f, kMotion_Fixed, 0x8u);
    RigidBody* rock = Ball(10.0f, 0.75f, 1.0f, kMotion_Fixed, 0x1u);
    RigidBody* farBush = Ball(30.0f, 0.0f, 1.0f, kMotion_Fixed, 0x8u);
    for (RigidBody* body : {bush, rock, farBush}) world.AddBody(body);
    Phantom* phantom = Upright(0x4007u);
    world.AddPhantom(phantom);

    // Placed by its pose with no step between: the query sees the new place.
    const float at[3] = {10.0f, 0.0f, 0.0f};
    const float turn[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    phantom->SetPose(at, turn);
    Collected all;
    phantom->CollectPenetrations(all);
    EXPECT_EQ(all.bodies.size(), 2u);
    EXPECT_TRUE(Lists(all.bodies, bush));
    EXPECT_TRUE(Lists(all.bodies, rock));
    for (std::uint32_t word : all.phantomWords) EXPECT_EQ(word, 0x4007u);

    // Only the foliage bit: the rock is never tested.
    Collected foliage;
    phantom->CollectPenetrations(foliage, 0x8u);
    ASSERT_EQ(foliage.bodies.size(), 1u);
    EXPECT_EQ(foliage.bodies[0], bush);
    EXPECT_EQ(foliage.words[0], 0x8u);

    // A new shape, smaller than the gap to the rock, and nothing at all once far away.
    SphereShape* small = new SphereShape(0.1f);
    phantom->SetShape(small);
    small->RemoveReference();
    const float low[3] = {10.0f, 0.0f, 1.0f};
    phantom->SetPose(low, turn);
    Collected smaller;
    phantom->CollectPenetrations(smaller);
    ASSERT_EQ(smaller.bodies.size(), 1u);
    EXPECT_EQ(smaller.bodies[0], bush);
    const float away[3] = {-40.0f, 0.0f, 0.0f};
    phantom->SetPose(away, turn);
    Collected none;
    phantom->CollectPenetrations(none);
    EXPECT_TRUE(none.bodies.empty());

    world.RemovePhantom(phantom);
    phantom->RemoveReference();
    for (RigidBody* body : {bush, rock, farBush}) {
        world.RemoveBody(body);
        delete body;
    }
}
