// The locomotion choice: body and arm motions by alert class, stance, direction, speed, item,
// wounds and allegiance; the sidestep blend, pivots, peeks, timed standing variants, and the
// sets kept while the movement has not changed.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <functional>

#include "human/motion/MotionFixture.h"

namespace {

using motion_test::MotionTest;
using HandItem = IHumanMotionOwner::HandItem;
constexpr std::uint16_t kForward = SimHumanState::kAction_Forward;
constexpr std::uint16_t kBackward = SimHumanState::kAction_Backward;
constexpr std::uint16_t kLeft = SimHumanState::kAction_Left;
constexpr std::uint16_t kFast = SimHumanState::kAction_Fast;
constexpr std::uint16_t kSlow = SimHumanState::kAction_Slow;

// The type number picks the column of the motion tables. In the cases below 0 is the pistol, 1 the
// rifle, 3 the grenade launcher and 4 the AT4. One magazine is loaded, so the weapon is not an
// empty one.
HandItem Firearm(std::int32_t type) {
    HandItem item;
    item.kind = HandItem::kFirearm;
    item.type = type;
    item.loadedMagazines = 1;
    return item;
}

// Asks the idle state directly for its choice, with no update run, so a row tests the table lookup
// alone. Each row gets its own owner, manager and controller, which keeps sets stored by one row
// from answering for the next.
TEST(Locomotion, CellsOfTheTables) {
    struct Case {
        const char* what;
        std::int32_t alert;
        std::int32_t stance;
        std::uint16_t flags;
        std::int32_t item;  // firearm motion type, -1 empty-handed
        // Runs after the alert level, stance and item are set but before the movement flags are
        // merged in, so a row can change any of the former and can leave a variation seed in the
        // action word.
        std::function<void(FakeMotionOwner&)> more;
        // The second body motion is 0 where a single motion plays. Only the gun-on-the-hip row
        // moving back and left expects a pair, 92 with 504.
        std::uint32_t body1, body2, arms;
        bool looping;
    };
    const auto none = [](FakeMotionOwner&) {};
    const Case cases[] = {
        {"combat upright rifle standing, seed 0", 3, 0, 0, 1, none, 32, 0, 32, true},
        {"combat upright rifle standing, seed 4", 3, 0, 0, 1,
         [](FakeMotionOwner& o) { o.state.SetActionFlags(4u << SimHumanState::kFidgetShift); }, 33, 0, 33, true},
        {"combat upright rifle, player", 3, 0, 0, 1, [](FakeMotionOwner& o) { o.localPlayer = true; }, 32, 0, 32, true},
        {"casual upright running with a rifle", 1, 0, kForward | kFast, 1, none, 124, 0, 124, true},
        {"casual upright running empty-handed", 1, 0, kForward | kFast, -1, none, 125, 0, 6, true},
        {"casual upright walking slowly", 1, 0, kForward | kSlow, 1, none, 55, 0, 55, true},
        {"combat upright turning right", 3, 0, 0, 1, [](FakeMotionOwner& o) { o.turningRight = true; }, 337, 0, 337,
         false},
        {"alert crouched turning left", 2, 1, 0, 1, [](FakeMotionOwner& o) { o.turningLeft = true; }, 551, 0, 551,
         false},
        {"prone never pivots", 3, 2, 0, 1, [](FakeMotionOwner& o) { o.turningRight = true; }, 50, 0, 50, true},
        {"alert upright pistol walking: standing arms", 2, 0, kForward, 0, none, 79, 0, 18, true},
        {"prone rifle crawling: arms copy the body", 3, 2, kForward, 1, none, 88, 0, 88, true},
        {"prone pistol crawling: arms copy the body", 3, 2, kForward, 0, none, 88, 0, 88, true},
        {"prone fast to the left does not loop", 2, 2, kLeft | kFast, 1, none, 153, 0, 153, false},
        {"alert enemy back-left, gun on the hip", 2, 0, kBackward | kLeft, 1,
         [](FakeMotionOwner& o) {
             o.allegiance = 2;
             MotionState::GetSwitches().gunOnHip = true;
         },
         92, 504, 92, true},
        {"combat upright limping forward", 3, 0, kForward, 1,
         [](FakeMotionOwner&) { MotionState::GetSwitches().limping = true; }, 82, 0, 82, true},
        {"combat crouched walking slowly", 3, 1, kForward | kSlow, 1, none, 56, 0, 56, true},
        {"combat crouched enemy sidestep right, slow", 3, 1, SimHumanState::kAction_Right | kSlow, 1,
         [](FakeMotionOwner& o) { o.allegiance = 2; }, 69, 0, 69, true},
        {"an AT4 in hand makes the alert class combat", 2, 0, 0, 4, none, 38, 0, 38, true},
        {"combat crouched grenade launcher standing", 3, 1, 0, 3, none, 46, 0, 46, true},
        {"zoomed in: combat", 2, 0, 0, 1, [](FakeMotionOwner& o) { o.zoomed = true; }, 32, 0, 32, true},
    };
    for (const Case& c : cases) {
        // The switches are static and outlive the owner and controller. Without this reset the
        // gunOnHip or limping set by one row would change the motions chosen for the rows after
        // it.
        MotionState::GetSwitches() = MotionState::Switches{};
        FakeMotionOwner owner;
        RecordingMotionManager manager;
        owner.alertLevel = c.alert;
        owner.stance = c.stance;
        if (c.item >= 0) owner.Give(Firearm(c.item));
        c.more(owner);
        // Keeps bits 13-15, where the seed lives, because SetActionFlags replaces the whole word.
        // Seed 4 is 4 << 13 = 0x8000, which survives the mask and is then joined with the row's
        // flags. With three standing variants, 4 % 3 = 1 gives motion 32 + 1 = 33.
        const auto seed = static_cast<std::uint16_t>(owner.state.GetActionFlags() & 0xE000u);
        owner.state.SetActionFlags(static_cast<std::uint16_t>(seed | c.flags));
        // The last frame's word equals this frame's, so the row describes a soldier already moving
        // this way and not one who has just changed direction.
        owner.previous.SetActionFlags(owner.state.GetActionFlags());
        HumanMotion motion(owner, manager);
        MotionSet body;
        MotionSet arms;
        motion.GetState(HumanMotion::kState_Idle)->ChooseLocomotionMotions(body, arms);
        EXPECT_EQ(body.GetMotion1(), c.body1) << c.what;
        EXPECT_EQ(body.GetMotion2(), c.body2) << c.what;
        EXPECT_EQ(arms.GetMotion1(), c.arms) << c.what;
        EXPECT_EQ(body.IsLooping(), c.looping) << c.what;
        EXPECT_EQ(body.GetChannelMask(), 1u) << c.what;
        // The arms are played on channels 11 and 18 even when their motion number is the same as
        // the body's, while the body keeps to channel 0, whose mask is 1.
        EXPECT_EQ(arms.GetChannelMask(), (1u << 11) | (1u << 18)) << c.what;
    }
    // These tests use plain TEST, with no fixture to clean up, so the shared switches are put back
    // here for whatever test runs next.
    MotionState::GetSwitches() = MotionState::Switches{};
}

// Follows one diagonal move through two calls: the first chooses the forward and sidestep pair,
// the second must give the same pair with a fresh ratio. The ratio is the forward share of the
// horizontal speed, so 1 is pure forward and 0 pure sidestep.
TEST_F(MotionTest, DiagonalMovementBlendsForwardAndSidestep) {
    owner.alertLevel = 3;
    owner.GiveRifle();
    Move(kForward | kLeft);
    // The vertical 0.5 must not count: 2 / sqrt(2*2 + 2*2) = 0.7071, which is sqrt(0.5). Counting
    // it would give about 0.696 and fail the 0.001 tolerance.
    owner.state.SetVelocity(KQVector3(2.0f, 2.0f, 0.5f));
    MotionSet body;
    MotionSet arms;
    State(0).ChooseLocomotionMotions(body, arms);
    EXPECT_EQ(body.GetMotion1(), 76u);
    EXPECT_EQ(body.GetMotion2(), 98u);
    EXPECT_TRUE(body.IsBlendedMotion());
    EXPECT_NEAR(body.GetBlendRatio(), std::sqrt(0.5f), 1e-3f);
    EXPECT_TRUE(body.IsSameDirection()) << "forward this frame and the last";
    // Nothing changed: the same sets, only the ratio follows the velocity.
    owner.state.SetVelocity(KQVector3(3.0f, 0.0f, 0.0f));
    // Empty sets are passed in, so the motions found in them afterwards must have come from what
    // the controller kept. The velocity is now straight ahead, 3 / 3 = 1.
    MotionSet body2;
    MotionSet arms2;
    State(0).ChooseLocomotionMotions(body2, arms2);
    EXPECT_EQ(body2.GetMotion1(), 76u);
    EXPECT_EQ(body2.GetMotion2(), 98u);
    EXPECT_FLOAT_EQ(body2.GetBlendRatio(), 1.0f);
    // A still soldier's ratio is 1.
    owner.state.SetVelocity(KQVector3(0.0f, 0.0f, 3.0f));
    // Only vertical speed is left, so the horizontal length is zero and the share would be 0 / 0.
    // The defined answer is 1, plain forward.
    EXPECT_FLOAT_EQ(State(0).GetSidestepBlendRatio(), 1.0f);
    owner.state.SetVelocity(KQVector3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(State(0).GetSidestepBlendRatio(), 0.0f, 1e-6f);
}

// The variant on show is held until an expiry time kept by the controller. A new seed matters only
// once that time has passed, so a soldier does not jump between standing motions when his seed
// changes.
TEST_F(MotionTest, TimedStandingVariantHoldsForItsTime) {
    owner.alertLevel = 3;
    owner.GiveRifle();
    // Seed 7 picks entry 7 % 3 = 1 of the three standing motions, which is 33, and holds it for 25
    // seconds.
    Move(0, 7);
    MotionSet body;
    MotionSet arms;
    State(0).ChooseLocomotionMotions(body, arms);
    EXPECT_EQ(body.GetMotion1(), 32u + 7u % 3u);
    EXPECT_FLOAT_EQ(motion->GetIdleVariantExpiry(), owner.now + 25.0f);
    // Another seed within the time keeps the motion while the list offers it...
    Move(0, 0);
    owner.now += 20.0f;
    MotionSet again;
    // Seed 0 alone would pick 32, but 20 of the 25 seconds have passed, so 33 stays. The list is a
    // temporary that lives only until the end of this statement, so the chooser must not keep the
    // pointer.
    State(0).ChooseTimedVariant(std::array<std::uint32_t, 3>{32, 33, 34}.data(), 3, again);
    EXPECT_EQ(again.GetMotion1(), 33u);
    // ...and after it the seed chooses again (seed 0: 10 s).
    owner.now += 6.0f;
    // The clock is now 26 seconds past the first choice, one second beyond the expiry. The new
    // expiry counts from this moment and not from the old one.
    State(0).ChooseTimedVariant(std::array<std::uint32_t, 3>{32, 33, 34}.data(), 3, again);
    EXPECT_EQ(again.GetMotion1(), 32u);
    EXPECT_FLOAT_EQ(motion->GetIdleVariantExpiry(), owner.now + 10.0f);
}

TEST_F(MotionTest, PeeksByStanceAndItem) {
    struct Case {
        std::int32_t stance;
        std::int32_t item;  // firearm type, -1 none
        std::uint32_t left, right;
    };
    const Case cases[] = {{0, 1, 192, 193}, {0, -1, 194, 195}, {1, 0, 200, 201}, {1, -1, 202, 203},
                          {2, 3, 208, 209}, {2, -1, 210, 211}, {2, 4, 0, 0}};
    for (const Case& c : cases) {
        owner.stance = c.stance;
        // Both the item and the selection are cleared, as the owner is shared by all rows.
        // Otherwise an empty-handed row would still see the weapon given in the row before.
        owner.items.clear();
        owner.state.SetSelectedItem(-1);
        if (c.item >= 0) owner.Give(Firearm(c.item));
        MotionSet left;
        MotionSet right;
        // Starts the right-hand set on a wrong channel to show that the chooser puts it back on
        // channel 0. The mask is checked in the last row as well, where a prone soldier with an
        // AT4 gets no peek motion at all.
        right.SetChannel(11);
        State(17).ChoosePeekLeftMotion(left);
        State(17).ChoosePeekRightMotion(right);
        EXPECT_EQ(left.GetMotion1(), c.left) << c.stance << " " << c.item;
        EXPECT_EQ(right.GetMotion1(), c.right) << c.stance << " " << c.item;
        EXPECT_EQ(right.GetChannelMask(), 1u);
    }
}

TEST_F(MotionTest, HolsterAndDrawMotions) {
    struct Case {
        std::int32_t stance;
        HandItem::Kind kind;
        std::int32_t type;
        bool hip;
        std::uint32_t holster, draw;
    };
    // The draw number cannot be worked out from the holster number: most pairs run upwards, such
    // as 312 and 313, but the row for type 4 has holster 319 and draw 318.
    const Case cases[] = {
        {0, HandItem::kFirearm, 0, false, 312, 313}, {0, HandItem::kFirearm, 2, false, 308, 309},
        {0, HandItem::kFirearm, 1, true, 310, 311},  {1, HandItem::kFirearm, 1, true, 320, 321},
        {2, HandItem::kFirearm, 3, false, 330, 331}, {3, HandItem::kFirearm, 4, false, 319, 318},
        {1, HandItem::kThrown, 0, false, 324, 325},  {2, HandItem::kHandHeld, 1, false, 334, 335},
    };
    for (const Case& c : cases) {
        owner.stance = c.stance;
        HandItem item;
        item.kind = c.kind;
        item.type = c.type;
        owner.Give(item);
        // Written for each row, false as well as true, so a hip row does not carry over into the
        // next.
        MotionState::GetSwitches().gunOnHip = c.hip;
        MotionSet holster;
        MotionSet draw;
        EXPECT_TRUE(State(2).ChooseHolsterMotion(holster));
        EXPECT_TRUE(State(2).ChooseDrawMotion(draw, 0));
        EXPECT_EQ(holster.GetMotion1(), c.holster) << c.stance << " " << c.type;
        EXPECT_EQ(draw.GetMotion1(), c.draw) << c.stance << " " << c.type;
    }
    owner.items.clear();
    MotionSet none;
    // With nothing carried, both choosers report false and leave the set at motion 0, so a caller
    // must check the result before playing it.
    EXPECT_FALSE(State(2).ChooseHolsterMotion(none));
    EXPECT_FALSE(State(2).ChooseDrawMotion(none, 3));
    EXPECT_EQ(none.GetMotion1(), 0u);
}

}  // namespace
