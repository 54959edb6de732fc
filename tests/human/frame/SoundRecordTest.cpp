// The soldier's sound record: a dead soldier's says only that he is dead; a living one's
// carries his stance, place and what his motion is doing.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "human/motion/HumanMotion.h"
#include "human/soldier/SoldierFixture.h"
#include "scene/grass/KQNearFieldDefinitions.h"
#include "scene/grass/KQNearFieldNode.h"
#include "scene/portal/Room.h"
#include "sound/HumanSoundRecord.h"
#include "world/scene/KQSimRoom.h"

namespace {

using human_test::SoldierTest;

// Builds sound records from a fixture soldier and compares their fields after his state changes.
// Each case fills a separate record per state, so values from an earlier build cannot satisfy a
// later check. The ground cover case also needs a grass node, a scene room holding it and a
// simulation room linked to that scene.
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
    // A stale value put in beforehand: the build has to overwrite it, not just set the dead flag.
    dead.stance = 9;
    s.BuildSoundRecord(dead);
    // A default record with only the dead flag set is the yardstick, so the checks follow the
    // record's own defaults.
    HumanSoundRecord expected;
    expected.dead = true;
    EXPECT_TRUE(dead.dead);
    EXPECT_EQ(dead.stance, expected.stance);
    // He still stands at x = 3, so 0 shows that his place was not copied.
    EXPECT_FLOAT_EQ(dead.location.x, 0.0f);
    EXPECT_EQ(dead.speedClass, expected.speedClass);
    EXPECT_EQ(dead.clamberClass, expected.clamberClass);
    EXPECT_EQ(dead.throwStrength, expected.throwStrength);
    EXPECT_FALSE(dead.bleeding || dead.reloading || dead.changingInventory || dead.inFoliage);
}

// The grass under him: the classes of the room's ground cover at his place, none outside a
// room or where the room has no grass.
TEST_F(SoundRecordTest, TheGroundCoverClassesAreThoseOfHisRoomAtHisPlace) {
    std::istringstream definitions(
        "<NearFieldDefinitions><NearField><Width value=\"8\"/><Height value=\"8\"/></NearField>"
        "</NearFieldDefinitions>");
    KQArray<KQNearFieldNode*> read(1);
    ASSERT_EQ(KQReadNearFieldDefinitions(definitions, "cover.xml", read), 1u);
    KQNearFieldNode* grass = read[0];
    // One plane stays enabled, so its 0.5 height alone decides the height class.
    for (std::uint32_t p = 0; p < KQNearFieldNode::kPlaneCount; ++p)
        grass->GetPlane(p).mType = p == 0 ? KQNearFieldPlane::kBillboard : KQNearFieldPlane::kDisabled;
    grass->GetPlane(0).mHeight = 0.5f;
    grass->SetDensity(3, 3, 0, 15);
    Room scene;
    scene.AddNearFieldNode(grass);
    // Declared after the scene it points to, so it is destroyed first.
    KQSimRoom room(0, KQString("meadow"), nullptr);
    room.SetSceneRoom(&scene);

    SimHuman& s = Make(501);
    // He already stands on the grid point given density above, so the zeros below come from having
    // no room, not from his place.
    s.GetCurrentState().SetLocation(grass->GetGridPointPosition(3, 3));
    HumanSoundRecord outside;
    s.BuildSoundRecord(outside);
    EXPECT_EQ(outside.groundCoverHeightClass, 0) << "in no room";
    EXPECT_EQ(outside.groundCoverDensityClass, 0);

    s.SetRoom(&room);
    HumanSoundRecord inGrass;
    s.BuildSoundRecord(inGrass);
    EXPECT_EQ(inGrass.groundCoverHeightClass, 2) << "0.5 m of grass";
    EXPECT_EQ(inGrass.groundCoverDensityClass, 3) << "the thickest";
    // The room is local to this test while the soldier comes from the fixture, so he must let go
    // of it before it is destroyed.
    s.SetRoom(nullptr);
}

}  // namespace
