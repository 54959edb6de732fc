// The soldier's sound record: a dead soldier's says only that he is dead; a living one's
// carries his stance, place and what his motion is doing.
#include <gtest/gtest.h>

#include <cstring>

#include "human/motion/HumanMotion.h"
#include "human/soldier/SoldierFixture.h"
#include "sound/HumanSoundRecord.h"

namespace {

using human_test::SoldierTest;

class SoundRecordTest : public SoldierTest {};

TEST_F(SoundRecordTest, ADeadSoldiersRecordHoldsOnlyTheDeadField) {
    SimHuman& s = Make(500);
    s.SetStance(SimHuman::kCrouchStanceType);
    s.GetCurrentState().SetLocation(KQVector3(3.0f, 4.0f, 0.0f));
    HumanSoundRecord alive;
    s.BuildSoundRecord(alive);
    EXPECT_FALSE(alive.dead);
    EXPECT_EQ(alive.stance, 1);
    EXPECT_FLOAT_EQ(alive.location.y, 4.0f);
    EXPECT_EQ(alive.clamberClass, -1);
    EXPECT_EQ(alive.throwStrength, -1);

    s.GetCurrentState().SetDead();
    HumanSoundRecord dead;
    dead.stance = 9;
    s.BuildSoundRecord(dead);
    HumanSoundRecord expected;
    expected.dead = true;
    EXPECT_TRUE(dead.dead);
    EXPECT_EQ(dead.stance, expected.stance);
    EXPECT_FLOAT_EQ(dead.location.x, 0.0f);
    EXPECT_EQ(dead.speedClass, expected.speedClass);
    EXPECT_EQ(dead.clamberClass, expected.clamberClass);
    EXPECT_EQ(dead.throwStrength, expected.throwStrength);
    EXPECT_FALSE(dead.bleeding || dead.reloading || dead.changingInventory || dead.inFoliage);
}

}  // namespace
