// The particles' collision force against the simulation's collision scene: a step that
// crosses the tests' wall bounces, one that stays put asks no ray, and a force's room
// travels as its name.
#include <gtest/gtest.h>

#include <sstream>

#include "scene/particles/KQSimCollisionForce.h"
#include "simulation/SimParticleCollision.h"
#include "simulation/SimulationFixture.h"

namespace simulation_test {
namespace {

// SetUp installs the callbacks through which a force reaches the fixture's scene, and the tests
// then drive the force or HitsWorld directly. The scene's mMasks gains an entry for each ray, so
// its size is a test's running ray count.
class ParticleCollisionTest : public SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        SimParticleCollision::Install();
    }
    void TearDown() override {
        // The setters are static, so a callback left in place would outlast the fixture and still
        // be called in later tests.
        KQSimCollisionForce::SetCollisionCallback(nullptr);
        KQSimCollisionForce::SetReadCallback(nullptr);
        KQSimCollisionForce::SetWriteCallback(nullptr);
        SimulationTest::TearDown();
    }
};

TEST_F(ParticleCollisionTest, AStepThroughTheWallBouncesAndAStillPointAsksNothing) {
    KQSimCollisionForce force;
    KQVector3 position(11.0f, 0.0f, 0.0f);
    KQVector3 velocity(2.0f, 0.0f, 0.0f);
    float step = 0.5f;
    // The step from x = 9 to 11 crosses the wall at x = 10, and speed 2 halved gives the length 1
    // below.
    EXPECT_TRUE(force.Apply(KQVector3(9.0f, 0.0f, 0.0f), position, velocity, 1.0f, step, 0.0f, 1.0f));
    EXPECT_EQ(scene_.mMasks.size(), 1u);
    EXPECT_LT(position.x, 10.0f);
    EXPECT_NEAR(velocity.Length(), 1.0f, 1e-3f) << "the bounce is damped by half";

    KQVector3 still(3.0f, 0.0f, 0.0f);
    KQVector3 impact, normal;
    float distance = -1.0f;
    // Equal ends cast nothing; the next call casts one ray that ends short of the wall, so the
    // count goes from 1 to 2.
    EXPECT_FALSE(SimParticleCollision::HitsWorld(still, still, impact, normal, distance));
    EXPECT_FALSE(SimParticleCollision::HitsWorld(KQVector3(0.0f, 0.0f, 0.0f), still, impact, normal, distance));
    EXPECT_EQ(scene_.mMasks.size(), 2u) << "the coinciding positions cast no ray";
}

TEST_F(ParticleCollisionTest, TheRoomTravelsByNameAndAnUnknownNameGivesNone) {
    scene_.EnterRoomName(KQString("3rd floor"), room_);
    KQSimCollisionForce force;
    force.SetAppData(room_);
    std::stringstream stream;
    ASSERT_TRUE(force.Write(stream));
    KQSimCollisionForce read;
    ASSERT_TRUE(read.Read(stream));
    EXPECT_EQ(read.GetAppData(), room_);

    std::stringstream unknown;
    KQSimCollisionForce other;
    other.SetAppData(nullptr);
    ASSERT_TRUE(other.Write(unknown));
    // Starting from a room shows that Read puts null over the old value instead of leaving it.
    read.SetAppData(room_);
    ASSERT_TRUE(read.Read(unknown));
    EXPECT_EQ(read.GetAppData(), nullptr);
}

}  // namespace
}  // namespace simulation_test
