// The shell casings' round robin and bodies, and the fake projectiles' results by key.
#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/PhysShapes.h"
#include "simulation/casings/SimShellCasings.h"
#include "world/physics/SimScenePhysics.h"

namespace simulation_test {
namespace {

TEST(SimShellCasings, HandedOutRoundRobinFromNumberOne) {
    SimShellCasings casings;
    // Asking too early is allowed and gives an entry without a body, so a caller has to check
    // mBody before using it.
    EXPECT_EQ(casings.NextRifle().mBody, nullptr) << "none before the mission loads";
    casings.Create(nullptr, nullptr, nullptr, nullptr, nullptr);
    std::vector<plat::phys::RigidBody*> rifle;
    for (std::uint32_t i = 0; i < 16; ++i) rifle.push_back(casings.NextRifle().mBody);
    std::vector<plat::phys::RigidBody*> pistol;
    // The pistol casings have a ring and a counter of their own: the sixth equals the first, so
    // there are five of them, and the sixteen rifle calls before have not moved their start.
    for (std::uint32_t i = 0; i < 6; ++i) pistol.push_back(casings.NextPistol().mBody);
    // 1, 2, ... 14, 0, 1: the fifteenth wraps to casing 0, the sixteenth is casing 1 again.
    EXPECT_EQ(rifle[15], rifle[0]);
    EXPECT_NE(rifle[14], rifle[0]);
    EXPECT_EQ(pistol[5], pistol[0]);
    const plat::phys::RigidBody& body = *rifle[0];
    EXPECT_FLOAT_EQ(body.GetMass(), 0.5f);
    EXPECT_FLOAT_EQ(body.GetLinearDamping(), 0.05f);
    EXPECT_FLOAT_EQ(body.GetAngularDamping(), 0.5f);
    EXPECT_EQ(body.GetFilterWord(), 0x10000u);
    EXPECT_EQ(body.GetMotionType(), plat::phys::kMotion_SphereInertia);
    EXPECT_NE(dynamic_cast<plat::phys::CapsuleShape*>(body.GetShape()), nullptr);
    float at[3];
    // A casing that has been handed out but not yet placed still sits where creation put it, at a
    // height of 50.
    body.GetPosition(at);
    EXPECT_FLOAT_EQ(at[2], 50.0f);
    // A second creation changes nothing; after the release there are none again.
    casings.Create(nullptr, nullptr, nullptr, nullptr, nullptr);
    // The last rifle casing handed out was number 1, so number 2 follows, which is rifle[1]. Had
    // the second creation reset the counter, this would be rifle[0]; had it made new bodies, it
    // would match neither.
    EXPECT_EQ(casings.NextRifle().mBody, rifle[1]);
    casings.Release(nullptr, nullptr);
    EXPECT_EQ(casings.NextRifle().mBody, nullptr);
}

TEST(SimFakeProjectiles, LandingsAreKeptByKeyAndCollectedOnce) {
    SimScenePhysics physics;
    KQBoundbox box;
    const KQVector3 corners[2] = {KQVector3(-100, -100, -10), KQVector3(100, 100, 100)};
    box.SetFromPoints(2, corners);
    physics.InitializeHavokWorld(nullptr, 0, box, nullptr);
    // A floor for the spheres to land on.
    auto* ground = new plat::phys::BoxShape(50, 50, 0.5f);
    plat::phys::BodyDesc floorDesc;
    floorDesc.shape = ground;
    floorDesc.position[2] = -0.5f;
    plat::phys::RigidBody floor(floorDesc);
    // The body holds its own reference to the shape, so the one from new is given up here and the
    // shape ends with the body.
    ground->RemoveReference();
    ASSERT_TRUE(physics.AddRigidBody(&floor));
    SimFakeProjectiles fakes;
    fakes.Create(&physics, KQVector3(0, 0, 1), KQVector3(1, 0, 0), 7);
    // Same key as the one before, on purpose: a key may have several results, and they are taken
    // together.
    fakes.Create(&physics, KQVector3(5, 0, 1), KQVector3(0, 0, 0), 7);
    fakes.Create(&physics, KQVector3(9, 0, 3), KQVector3(0, 0, 0), 8);
    for (int i = 0; i < 200 && fakes.GetFlyingCount() > 0; ++i) {
        // Update comes after the step because it looks for landings in the state the step has
        // left. The loop ends early once nothing flies; 200 steps, or 3.2 s, is the upper limit.
        physics.Step(0.016f);
        fakes.Update(&physics);
    }
    EXPECT_EQ(fakes.GetFlyingCount(), 0u);
    EXPECT_EQ(fakes.GetResultCount(), 3u);
    KQVector3 landed;
    ASSERT_TRUE(fakes.TakeResult(7, landed));
    // The position is that of the sphere's centre, which rests one radius above the floor.
    EXPECT_NEAR(landed.z, SimFakeProjectiles::kRadius, 0.05f);
    EXPECT_EQ(fakes.GetResultCount(), 1u) << "both results of the key are consumed";
    EXPECT_FALSE(fakes.TakeResult(7, landed));
    EXPECT_TRUE(fakes.TakeResult(8, landed));
    EXPECT_NEAR(landed.x, 9.0f, 0.01f);

    // Results nobody collects stay below 50: the oldest go.
    for (std::uint32_t k = 0; k < 60; ++k) fakes.Create(&physics, KQVector3(static_cast<float>(k) - 30.0f, 10, 0.2f), KQVector3(0, 0, 0), k);
    for (int i = 0; i < 300 && fakes.GetFlyingCount() > 0; ++i) {
        physics.Step(0.016f);
        fakes.Update(&physics);
    }
    EXPECT_EQ(fakes.GetResultCount(), SimFakeProjectiles::kMaxResults);
    EXPECT_FALSE(fakes.TakeResult(0, landed)) << "the oldest was dropped";
    EXPECT_TRUE(fakes.TakeResult(59, landed));
    fakes.Clear(&physics);
    // The floor is a local object destroyed before the physics, so it has to leave the world while
    // it still exists.
    physics.RemoveRigidBody(&floor);
}

}  // namespace
}  // namespace simulation_test
