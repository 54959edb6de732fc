// The projectile's contact listener in small worlds: water (a controller-less body of shape
// group bit 0x10) is passed into but still latched, destructible-only mode, and the listener
// going with its body.
#include <gtest/gtest.h>

#include "objects/projectile/ProjectileCollisionListener.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"
#include "simulation/controller/VokSimController.h"

namespace {

using namespace plat::phys;

class Wall : public VokSimController {
public:
    explicit Wall(bool destructible) : mDestructible(destructible) {}
    bool IsSimDestructible() const override { return mDestructible; }

private:
    bool mDestructible;
};

RigidBody* Body(Shape* shape, MotionType motion, float z, std::uint32_t word, VokSimController* owner) {
    BodyDesc desc;
    desc.shape = shape;
    desc.motion = motion;
    desc.mass = motion == kMotion_Fixed ? 0.0f : 1.0f;
    desc.position[2] = z;
    desc.filterWord = word;
    auto* body = new RigidBody(desc);
    shape->RemoveReference();
    body->SetOwner(owner ? static_cast<ISimBodyOwner*>(owner) : nullptr);
    return body;
}

struct Drop {
    bool hit = false;
    bool otherIsGround = false;
    float z = 0.0f;
};

// A ball of its own controller dropped from 1 m on a slab; the listener watches the ball.
Drop DropOn(std::uint32_t slabWord, VokSimController* slabOwner, bool destructibleOnly) {
    World world{WorldDesc()};
    VokSimController projectile;
    RigidBody* slab = Body(new BoxShape(3.0f, 3.0f, 0.5f), kMotion_Fixed, -0.5f, slabWord, slabOwner);
    RigidBody* ball = Body(new SphereShape(0.2f), kMotion_SphereInertia, 1.0f, 0, &projectile);
    ProjectileCollisionListener* listener = nullptr;
    new ProjectileCollisionListener(ball, destructibleOnly, &listener);
    world.AddBody(slab);
    world.AddBody(ball);
    for (int i = 0; i < 90; ++i) world.Step(0.016f);
    Drop drop;
    EXPECT_NE(listener, nullptr);
    drop.hit = listener->HasHit();
    drop.otherIsGround = listener->GetOtherBody() == slab;
    float p[3];
    ball->GetPosition(p);
    drop.z = p[2];
    world.RemoveBody(ball);
    EXPECT_EQ(listener, nullptr) << "the listener went with its body";
    world.RemoveBody(slab);
    delete ball;
    delete slab;
    return drop;
}

TEST(ProjectileCollisionListener, WaterIsEnteredAndStillLatched) {
    const Drop ground = DropOn(0x01, nullptr, false);
    EXPECT_TRUE(ground.hit);
    EXPECT_TRUE(ground.otherIsGround);
    EXPECT_NEAR(ground.z, 0.2f, 0.05f) << "it rests on the ground";
    for (const bool destructibleOnly : {false, true}) {
        const Drop water = DropOn(0x10 | 0x01, nullptr, destructibleOnly);
        EXPECT_TRUE(water.hit) << "the controller-less side counts in either mode";
        EXPECT_TRUE(water.otherIsGround);
        EXPECT_LT(water.z, -0.5f) << "the contact is rejected: it sinks";
    }
    // Bit 0x10 on a body with a controller rejects nothing.
    Wall owned(false);
    EXPECT_NEAR(DropOn(0x10, &owned, false).z, 0.2f, 0.05f);
}

TEST(ProjectileCollisionListener, DestructibleOnlyModeLatchesWallsNotSoldiers) {
    Wall soldier(false), wall(true);
    EXPECT_FALSE(DropOn(0, &soldier, true).hit) << "two controllers, neither destructible";
    EXPECT_TRUE(DropOn(0, &soldier, false).hit) << "every contact counts by default";
    const Drop onWall = DropOn(0, &wall, true);
    EXPECT_TRUE(onWall.hit);
    EXPECT_TRUE(onWall.otherIsGround);
}

// Never in a world, the body's deletion takes the listener; in one, its world's end does.
TEST(ProjectileCollisionListener, GoesWithItsBody) {
    ProjectileCollisionListener* listener = nullptr;
    RigidBody* body = Body(new SphereShape(0.2f), kMotion_SphereInertia, 0.0f, 0, nullptr);
    new ProjectileCollisionListener(body, true, &listener);
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(body->GetNumContactListeners(), 1);
    delete body;
    EXPECT_EQ(listener, nullptr);
    body = Body(new SphereShape(0.2f), kMotion_SphereInertia, 0.0f, 0, nullptr);
    {
        World world{WorldDesc()};
        world.AddBody(body);
        new ProjectileCollisionListener(body, false, &listener);
    }
    EXPECT_EQ(listener, nullptr);
    EXPECT_EQ(body->GetNumContactListeners(), 0);
    delete body;
}

}  // namespace
