// The aim target: the seen enemy in the assistance cone, its head or chest by the rays and
// the reticule, the grace after death, and no assistance beyond 40 m, on hard or for a
// projectile-firing weapon.
#include <gtest/gtest.h>

#include "simulation/camera/AimTargetFakes.h"
#include "simulation/camera/SimCamera.h"
#include "world/awareness/AwarenessMgr.h"

namespace {

using simulation_test::AimLeader;
using simulation_test::AimTarget;
using simulation_test::AimWorld;

class AimTargetTest : public ::testing::Test {
protected:
    // The leader's awareness has seen the enemy at that distance straight ahead.
    void SeeEnemyAt(float distance) { simulation_test::SeeEnemyAt(awareness, target, distance); }
    void SetUp() override {
        aim.target = &target;
        camera.SetLeader(&leader);
        camera.SetAimWorld(&aim, &awareness);
    }

    AwarenessMgr awareness;
    AimLeader leader;
    AimTarget target;
    AimWorld aim;
    SimCamera camera{0, 0};
};

}  // namespace

TEST_F(AimTargetTest, TheHeadWhenSteadyAndClearElseTheChestElseNone) {
    SeeEnemyAt(10.0f);
    camera.FindAimTarget();
    ASSERT_TRUE(camera.HasAimTarget());
    EXPECT_EQ(camera.GetAimPoint(), target.GetAimHeadPosition());

    leader.steady = false;
    camera.FindAimTarget();
    EXPECT_EQ(camera.GetAimPoint(), target.GetAimEyePosition());

    leader.steady = true;
    aim.headBlocked = true;
    camera.FindAimTarget();
    EXPECT_EQ(camera.GetAimPoint(), target.GetAimEyePosition());

    aim.chestBlocked = true;
    camera.FindAimTarget();
    EXPECT_FALSE(camera.HasAimTarget());
}

TEST_F(AimTargetTest, AFallenTargetCountsForHalfASecond) {
    SeeEnemyAt(10.0f);
    target.dead = true;
    target.death = 1.0f;
    aim.now = 1.4f;
    camera.FindAimTarget();
    EXPECT_TRUE(camera.HasAimTarget());
    aim.now = 1.6f;
    camera.FindAimTarget();
    EXPECT_FALSE(camera.HasAimTarget());
}

TEST_F(AimTargetTest, NoAssistanceFarOffOnHardOrForAProjectileWeapon) {
    SeeEnemyAt(45.0f);
    camera.FindAimTarget();
    EXPECT_FALSE(camera.HasAimTarget());
    EXPECT_TRUE(camera.IsAimPointValid());
    EXPECT_EQ(camera.GetAimPoint(), leader.eye + KQVector3(10.0f, 0.0f, 0.0f));

    SeeEnemyAt(10.0f);
    aim.assist = false;
    camera.FindAimTarget();
    EXPECT_FALSE(camera.HasAimTarget());
    aim.assist = true;
    leader.assistedFirearm = false;
    camera.FindAimTarget();
    EXPECT_FALSE(camera.HasAimTarget());
}
