// The soldier's turning and looking limits, heading, placement, velocity of the frame, the
// stance changes the navigation mesh allows and the camera's room.
#include <gtest/gtest.h>

#include <cmath>

#include "human/collision/CollisionFixture.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokGameInfo.h"

namespace {

using human_test::CollisionTest;

// Expected angles below zero are written as this minus their size, since the look angle is kept
// from 0 up to a full turn.
constexpr float kTwoPi = 6.28318531f;

// One turn: the body's facing, the look angle before, the turn added to it, and the look angle
// expected after limiting and wrapping. The name labels a failure.
struct TurnCase {
    const char* name;
    std::uint32_t stance;
    bool mansGun;
    float facing;
    float look;
    float turn;
    float expected;
};

// Upright the look turns freely; prone it stays within 1 radian of the body's facing, and at a
// fixed gun within a third of pi. With the body at 3.0, a look of 3.5 turned by 1.0 would reach
// 4.5 and is held at 4.0. At the gun, 1.0 - 1.5 is held at 1.0 - 1.0472 = -0.0472, which wraps to
// about 6.236.
TEST_F(CollisionTest, TurnsAreHeldWithinTheirCones) {
    const float third = 1.0471976f;
    const TurnCase cases[] = {
        {"upright turns freely", SimHuman::kUprightStanceType, false, 0.0f, 0.9f, 2.0f, 2.9f},
        {"upright wraps", SimHuman::kUprightStanceType, false, 0.0f, 0.2f, -0.5f, kTwoPi - 0.3f},
        {"prone within", SimHuman::kProneStanceType, false, 0.0f, 0.5f, 0.3f, 0.8f},
        {"prone at the left edge", SimHuman::kProneStanceType, false, 0.0f, 0.9f, 0.3f, 1.0f},
        {"prone at the right edge", SimHuman::kProneStanceType, false, 0.0f, 0.0f, -1.2f, kTwoPi - 1.0f},
        {"prone about a turned body", SimHuman::kProneStanceType, false, 3.0f, 3.5f, 1.0f, 4.0f},
        {"fixed gun within", SimHuman::kUprightStanceType, true, 1.0f, 1.0f, 1.0f, 2.0f},
        {"fixed gun at its traverse", SimHuman::kUprightStanceType, true, 1.0f, 1.0f, 1.2f, 1.0f + third},
        {"fixed gun the other way", SimHuman::kUprightStanceType, true, 1.0f, 1.0f, -1.5f, kTwoPi + 1.0f - third},
    };
    // A new id gives each case a new soldier, so no stance, gun or angle carries over.
    std::uint32_t id = 100;
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimHuman& s = Soldier(id++, KQVector3(5.0f, 5.0f, 0.0f));
        s.SetStance(c.stance);
        // The soldier himself serves as the gun: the limit applies when the pointer is not null.
        s.SetStationaryGun(c.mansGun ? &s : nullptr);
        // Facing and look must both be in place before the turn, because the cone is measured from
        // the facing.
        s.GetCurrentState().SetFacingAngle(c.facing);
        s.GetCurrentState().SetLookHorizAngle(c.look);
        s.Turn(c.turn, 0.0f);
        EXPECT_NEAR(s.GetLookHorizAngle(), c.expected, 1e-5f);
        // The horizontal part of the look direction shrinks with the cosine of the vertical angle,
        // hence the second factor.
        EXPECT_NEAR(s.GetLookDirection().x, std::cos(c.expected) * std::cos(s.GetCurrentState().GetLookVertAngle()),
                    1e-4f);
    }
}

TEST_F(CollisionTest, VerticalLooksStopAtTheirLimits) {
    SimHuman& s = Soldier(110, KQVector3(5.0f, 5.0f, 0.0f));
    // Upright and crouched share a limit 0.08 short of a right angle; prone stops 0.75 short of
    // it.
    const struct {
        std::uint32_t stance;
        float limit;
    } cases[] = {{SimHuman::kUprightStanceType, 1.4907963f},
                 {SimHuman::kCrouchStanceType, 1.4907963f},
                 {SimHuman::kProneStanceType, 0.8207963f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stance);
        s.SetStance(c.stance);
        // The previous stance ended at its lower limit, so each one starts again from level.
        s.GetCurrentState().SetLookVertAngle(0.0f);
        s.Look(0.5f, 0.0f);
        EXPECT_NEAR(s.GetCurrentState().GetLookVertAngle(), 0.5f, 1e-6f);
        // Looks add up before they are limited: 0.5 + 2.0 = 2.5 is cut to the limit, and from
        // there -5.0 runs to the opposite one.
        s.Look(2.0f, 0.0f);
        EXPECT_FLOAT_EQ(s.GetCurrentState().GetLookVertAngle(), c.limit);
        s.Look(-5.0f, 0.0f);
        EXPECT_FLOAT_EQ(s.GetCurrentState().GetLookVertAngle(), -c.limit);
    }
}

TEST_F(CollisionTest, AHeadingOfZeroIsExactlyTheXAxis) {
    SimHuman& s = Soldier(120, KQVector3(5.0f, 5.0f, 0.0f));
    // A vertical angle is set first to show that SetHeading levels the look as well as turning it.
    s.GetCurrentState().SetLookVertAngle(0.4f);
    s.SetHeading(1.5f);
    EXPECT_FLOAT_EQ(s.GetFacingAngle(), 1.5f);
    EXPECT_FLOAT_EQ(s.GetLookHorizAngle(), 1.5f);
    EXPECT_FLOAT_EQ(s.GetCurrentState().GetLookVertAngle(), 0.0f);
    EXPECT_NEAR(s.GetFacingDirection().y, std::sin(1.5f), 1e-4f);
    // Compared exactly, where a heading of 1.5 is allowed an error of 1e-4. Coming from 1.5, the
    // values cannot be left over from the start.
    s.SetHeading(0.0f);
    EXPECT_EQ(s.GetFacingDirection().x, 1.0f);
    EXPECT_EQ(s.GetFacingDirection().y, 0.0f);
    EXPECT_EQ(s.GetCurrentState().GetLookDirection().x, 1.0f);
    EXPECT_EQ(s.GetCurrentState().GetLookDirection().z, 0.0f);
}

TEST_F(CollisionTest, PlacingMarksTheSoldierAndPutsItOutdoors) {
    SimHuman& s = Soldier(130, KQVector3(5.0f, 5.0f, 0.0f));
    // Having no room is what makes a soldier unplaced; PlaceAt has to supply the outdoor room
    // along with the position.
    s.SetRoom(nullptr);
    EXPECT_FALSE(s.IsPlaced());
    EXPECT_TRUE(s.PlaceAt(KQVector3(7.0f, 8.0f, 1.0f)));
    EXPECT_TRUE(s.IsPlaced());
    EXPECT_EQ(s.GetRoom(), ground_.GetOutdoorRoom());
    EXPECT_FLOAT_EQ(s.GetLocation().x, 7.0f);
    EXPECT_FLOAT_EQ(s.GetWorldPosition().y, 8.0f);
}

TEST_F(CollisionTest, TheVelocityIsTheMotionsTurnedToTheHeading) {
    VokGameInfo game;
    VokStateStandIn state;
    state.mGameDescription = &game;
    // The state manager is global and this one points at locals, so the previous one must be put
    // back before the test returns.
    IVokStateMgr* previous = IVokStateMgr::Set(&state);
    SimHuman& s = Soldier(140, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetControlFlags(SimHuman::kControl_AI);
    s.SetHeading(1.5707964f);
    s.SetMotionVelocity(KQVector3(2.0f, 0.0f, 0.5f));
    s.SetHumanSpeedMultiplier(0.5f);
    s.CalculateCurrentVelocity();
    // Half of (2, 0, 0.5) is (1, 0, 0.25); a quarter turn carries the x part over to y and leaves
    // z alone.
    EXPECT_NEAR(s.GetHumanVelocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(s.GetHumanVelocity().y, 1.0f, 1e-4f);
    EXPECT_NEAR(s.GetHumanVelocity().z, 0.25f, 1e-4f);
    // The game's option makes every soldier 1.5 times as fast, whatever its own factor.
    game.SetFlag(kGameInfoFlag_Arcade, true);
    s.CalculateCurrentVelocity();
    // 2 x 1.5 = 3. Were his own factor of 0.5 still applied, it would be 1.5.
    EXPECT_NEAR(s.GetHumanVelocity().y, 3.0f, 1e-4f);
    IVokStateMgr::Set(previous);
}

TEST_F(CollisionTest, OffTheMeshEveryStanceChangeIsAllowed) {
    SimHuman& s = Soldier(150, KQVector3(50.0f, 50.0f, 0.0f));
    for (std::uint32_t stance : {SimHuman::kUprightStanceType, SimHuman::kCrouchStanceType, SimHuman::kProneStanceType}) {
        s.SetStance(stance);
        // True even when upright, and lowering is true even when prone, so a true answer does not
        // promise that a further stance exists.
        EXPECT_TRUE(s.CanRaiseStance());
        EXPECT_TRUE(s.CanLowerStance());
    }
}

TEST_F(CollisionTest, TheCameraIsOutdoorsOnceThereIsAnEyePoint) {
    SimHuman& s = Soldier(160, KQVector3(5.0f, 5.0f, 0.0f));
    KQSimRoom indoors(9, KQString("cellar"), nullptr);
    s.SetRoom(&indoors);
    // An eye point at x 0 and y 0 is taken as none, even with a height, so the camera falls back
    // to the soldier's own room.
    s.SetEyePoint(KQVector3(0.0f, 0.0f, 1.7f));
    EXPECT_EQ(s.GetCameraRoom(), &indoors);
    s.SetEyePoint(KQVector3(5.0f, 5.0f, 1.7f));
    EXPECT_EQ(s.GetCameraRoom(), ground_.GetRoom(0));
    // The room is a local and the soldier outlives it, so the pointer must be dropped here.
    s.SetRoom(nullptr);
}

}  // namespace
