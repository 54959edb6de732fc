// A soldier whose collision the full physics world refuses is not made: its creation says so
// and the world keeps to its limit.
#include "human/soldier/SoldierFixture.h"
#include "platform/physics/PhysPhantom.h"
#include "platform/physics/PhysWorld.h"

namespace human_test {
namespace {

TEST_F(SoldierTest, ASoldierTheFullPhysicsWorldRefusesIsNotMade) {
    auto* physics = new SimScenePhysics();
    SimScenePhysics::Settings settings;
    settings.maxCollidables = 3;
    physics->InitializeHavokWorld(nullptr, 0, KQBoundbox(KQVector3(-50, -50, -10), KQVector3(50, 50, 10)), nullptr,
                                  settings);
    scene_.SetPhysics(physics);
    ASSERT_EQ(World()->GetMaxCollidables(), 3);
    int made = 0, refused = 0;
    for (std::uint32_t id = 10; id < 16; ++id) {
        SimHuman& soldier = Make(id);
        SimHumanInitData init = Record(KQVector3(static_cast<float>(id), 0.0f, 0.0f), 0.0f);
        soldier.Initialize(&init);
        if (soldier.IsMade()) {
            ++made;
            EXPECT_EQ(refused, 0) << "no soldier is made after the world filled";
            ASSERT_NE(soldier.GetPhantom(), nullptr);
            EXPECT_EQ(soldier.GetPhantom()->GetWorld(), World());
        } else {
            ++refused;
        }
        EXPECT_LE(World()->GetNumBodies() + World()->GetNumPhantoms(), 3);
    }
    EXPECT_GT(made, 0);
    EXPECT_GT(refused, 0);
    // Made soldiers go again cleanly, and the world has room for another then.
    soldiers_.clear();
    EXPECT_EQ(World()->GetNumPhantoms(), 0);
    SimHuman& again = Make(20);
    SimHumanInitData init = Record(KQVector3(0.0f, 0.0f, 0.0f), 0.0f);
    again.Initialize(&init);
    EXPECT_TRUE(again.IsMade());
}

}  // namespace
}  // namespace human_test
