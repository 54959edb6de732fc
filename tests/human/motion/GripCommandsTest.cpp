// The grip commands of motion tags: the helper point named in brackets, the defaults, the
// missing bracket's artists' line, the flag bits each command leaves, and a new left-arm
// motion taking its own flags with the frame's tags unread.
#include <gtest/gtest.h>

#include <string>

#include "human/motion/GripCommands.h"
#include "human/motion/MotionFixture.h"
#include "support/TestDrives.h"

namespace {

using motion_test::MotionTest;
using G = GripCommands;

TEST(GripCommandsTest, TagsSetTheGripPointsAndFlags) {
    struct Case {
        const char* tag;
        std::int32_t left, right;
        std::uint32_t set, clear;
    };
    const Case cases[] = {
        {"lefton [GrabPoint]", 2, 1, G::kLeftAttached | G::kInLeftHand, G::kInRightHand | G::kOnShoulder},
        {"lefton", 0, 1, G::kLeftAttached | G::kInLeftHand, G::kInRightHand},
        {"lefton far away [GrabPoint]", 0, 1, G::kLeftAttached, 0},
        {"lefton[ArmPitPoint] rightoff", 3, 1, G::kLeftAttached | G::kInLeftHand,
         G::kRightAttached | G::kInRightHand | G::kOnShoulder},
        {"lefton [NoSuchPoint]", 3, 1, G::kLeftAttached, 0},  // unchanged from the row before
        {"righton [ArmPitPoint]", 3, 3, G::kRightAttached | G::kInRightHand, G::kInLeftHand | G::kOnShoulder},
        {"rightoff", 3, 3, G::kInLeftHand, G::kRightAttached | G::kInRightHand},
        {"leftoff", 3, 3, G::kInRightHand, G::kLeftAttached | G::kInLeftHand | G::kOnShoulder},
        {"footstep", 3, 3, G::kInRightHand, 0},
    };
    GripCommands grip;
    grip.flags = G::kOnShoulder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        grip.ApplyTag(c.tag);
        EXPECT_EQ(grip.leftGrip, c.left);
        EXPECT_EQ(grip.rightGrip, c.right);
        EXPECT_EQ(grip.flags & c.set, c.set);
        EXPECT_EQ(grip.flags & c.clear, 0u);
    }
}

TEST(GripCommandsTest, AnOpenBracketWithoutItsCloseIsLoggedAndTakesTheDefault) {
    tavrin::test::ChannelCapture log(2);
    GripCommands grip;
    grip.leftGrip = 2;
    grip.ApplyTag("lefton [GrabPoint");
    EXPECT_EQ(grip.leftGrip, 0);
    EXPECT_NE(log.Text().find("ARTIST_OUT: BAD BAD! Animation grip command is missing closing bracket"),
              std::string::npos);
    // A ']' before the '[' is no closing bracket.
    grip.rightGrip = 3;
    grip.ApplyTag("] righton [GrabPoint");
    EXPECT_EQ(grip.rightGrip, 1);
}

class GripMotionTest : public MotionTest {};

TEST_F(GripMotionTest, ANewLeftArmMotionTakesTheRightArmFlagsAndIgnoresTheFrameTags) {
    manager.playing[11] = 225;
    manager.latestFlags[18] = G::kOnShoulder | G::kRightAttached;
    manager.tags.assign(1, KQString("lefton [GrabPoint]"));
    motion->UpdateGripCommands();
    EXPECT_EQ(motion->GetGripFlags(), G::kOnShoulder | G::kRightAttached);
    EXPECT_EQ(motion->GetLeftGripIndex(), 0);
    EXPECT_TRUE(motion->IsGunOnShoulderForCurrentMotion());
    // The same motion next frame: its tags count.
    motion->UpdateGripCommands();
    EXPECT_EQ(motion->GetLeftGripIndex(), 2);
    EXPECT_FALSE(motion->IsGunOnShoulderForCurrentMotion());
}

}  // namespace
