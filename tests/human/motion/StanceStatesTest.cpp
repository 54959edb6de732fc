// The stance states: the change type from the edges of the dropping and rising requests (a
// second press goes on to prone, or stands up from prone within 0.5 s), the AT4's limit, the
// transitions played and the stance given, the roll and its prone standing motion after it,
// and the stream form.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "human/motion/MotionFixture.h"
#include "human/motion/MotionStatesStance.h"

namespace motion_test {
namespace {

using Change = MotionStateChangeStance;

class StanceStatesTest : public MotionTest {
protected:
    Change& Stance() { return static_cast<Change&>(State(HumanMotion::kState_ChangeStance)); }
    // One frame of the state with the request held (or released), the clock moved on.
    bool Frame(std::uint16_t request, float seconds = 0.1f) {
        owner.previous.SetActionFlags(owner.state.GetActionFlags());
        owner.state.SetActionFlags(request);
        owner.now += seconds;
        owner.frameTime = seconds;
        return Stance().Update();
    }
    // Whether the transition (as the motion substitution plays it) went to channel 0.
    bool Played(std::uint32_t motion) const {
        const std::vector<std::uint16_t> played = manager.MotionsOn(0);
        return std::find(played.begin(), played.end(), MotionSet::Substitute(motion)) != played.end();
    }
    static constexpr std::uint16_t kDown = SimHumanState::kAction_LowerStance;
    static constexpr std::uint16_t kUp = SimHumanState::kAction_RaiseStance;
};

TEST_F(StanceStatesTest, ASecondPressDownGoesOnToProne) {
    Stance().Enter(HumanMotion::kState_Idle);
    manager.lastFrame[0] = 60;  // transitions take a while
    Frame(kDown);
    EXPECT_EQ(Stance().GetCurrentChangeType(), Change::kUprightToCrouch);
    EXPECT_EQ(owner.stance, 1);
    Frame(0);
    EXPECT_EQ(Stance().GetCurrentChangeType(), Change::kUprightToCrouch);  // held on release
    Frame(kDown);
    EXPECT_EQ(Stance().GetCurrentChangeType(), Change::kUprightToProne);
    EXPECT_EQ(owner.stance, 2);
    EXPECT_TRUE(Played(187));
}

TEST_F(StanceStatesTest, TwoPressesUpFromProneWithinHalfASecondStandUp) {
    struct Case {
        const char* name;
        float gap;
        std::int32_t type;
        std::int32_t stance;
        std::uint16_t motion;
    };
    const Case cases[] = {
        {"0.3 s apart", 0.3f, Change::kProneToUpright, 0, 189},
        {"0.6 s apart", 0.6f, Change::kProneToCrouch, 1, 183},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.stance = 2;
        owner.state.SetActionFlags(0);
        manager.lastFrame[0] = 60;
        manager.plays.clear();
        Stance().Enter(HumanMotion::kState_Idle);
        Frame(kUp);
        EXPECT_EQ(Stance().GetCurrentChangeType(), Change::kProneToCrouch);
        EXPECT_EQ(owner.stance, 1);
        Frame(0, c.gap - 0.1f);
        Frame(kUp, 0.1f);
        EXPECT_EQ(Stance().GetCurrentChangeType(), c.type);
        EXPECT_EQ(owner.stance, c.stance);
        EXPECT_TRUE(Played(c.motion));
    }
}

TEST_F(StanceStatesTest, WithTheAT4DownNeverReachesProne) {
    IHumanMotionOwner::HandItem launcher;
    launcher.kind = IHumanMotionOwner::HandItem::kFirearm;
    launcher.type = 4;
    owner.Give(launcher);
    manager.lastFrame[0] = 60;
    owner.stance = 1;
    Stance().Enter(HumanMotion::kState_Idle);
    EXPECT_TRUE(Frame(kDown));
    EXPECT_EQ(Stance().GetCurrentChangeType(), Change::kNoChange);
    EXPECT_EQ(owner.stance, 1);
    owner.stance = 0;
    owner.state.SetActionFlags(0);
    Stance().Enter(HumanMotion::kState_Idle);
    Frame(kDown);
    Frame(0);
    Frame(kDown);
    EXPECT_EQ(Stance().GetCurrentChangeType(), Change::kUprightToCrouch);
    EXPECT_EQ(owner.stance, 1);
}

TEST_F(StanceStatesTest, AFinishedTransitionEndsTheStateAndOnlyDeathCutsItShort) {
    owner.stance = 1;
    Stance().Enter(HumanMotion::kState_Idle);
    manager.lastFrame[0] = 60;
    EXPECT_FALSE(Frame(kDown));
    EXPECT_TRUE(Played(182));
    manager.playing[0] = static_cast<std::uint16_t>(MotionSet::Substitute(182));
    manager.currentFrame[0] = 59;
    EXPECT_TRUE(Frame(kDown));
    EXPECT_FALSE(Stance().CanExitTo(HumanMotion::kState_Idle));
    EXPECT_TRUE(Stance().CanExitTo(HumanMotion::kState_Death));
    EXPECT_TRUE(Stance().CanExitTo(HumanMotion::kState_Incapacitated));

    std::stringstream first;
    Stance().WriteState(first);
    EXPECT_EQ(first.str().size(), MotionSet::kStreamSize + 4u + 2u);
    FakeMotionOwner otherOwner;
    RecordingMotionManager otherManager;
    HumanMotion other(otherOwner, otherManager);
    auto& copy = static_cast<Change&>(*other.GetState(HumanMotion::kState_ChangeStance));
    copy.ReadState(first);
    EXPECT_EQ(copy.GetCurrentChangeType(), Change::kCrouchToProne);
    std::stringstream second;
    copy.WriteState(second);
    EXPECT_EQ(first.str(), second.str());
}

TEST_F(StanceStatesTest, ARollPlaysItsMotionThenTheProneStandingOne) {
    auto& roll = static_cast<MotionStateRoll&>(State(HumanMotion::kState_Roll));
    owner.stance = 2;
    motion->SetRollDirection(77);
    roll.Enter(HumanMotion::kState_Idle);
    EXPECT_FALSE(roll.GetRollMotion().IsLooping());
    EXPECT_FALSE(roll.AllowsTurning());
    EXPECT_FALSE(roll.AllowsWeaponUse());
    manager.lastFrame[0] = 60;
    manager.playing[0] = 77;
    EXPECT_FALSE(roll.Update());
    EXPECT_EQ(manager.MotionsOn(0).front(), 77);
    manager.currentFrame[0] = 59;
    EXPECT_TRUE(roll.Update());
    const RecordingMotionManager::Play& last = manager.plays.back();
    EXPECT_EQ(last.motion1, MotionStateRoll::ProneStandingMotion(0));
    EXPECT_TRUE(last.loop);
    EXPECT_EQ(MotionStateRoll::ProneStandingMotion(2), 50u);
    EXPECT_EQ(MotionStateRoll::ProneStandingMotion(7), 52u);
}

}  // namespace
}  // namespace motion_test
