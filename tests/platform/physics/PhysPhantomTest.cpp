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
