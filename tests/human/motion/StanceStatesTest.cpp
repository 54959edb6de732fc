// The stance and movement states: the change type from the edges of the dropping and rising
// requests (a second press goes on to prone, or stands up from prone within 0.5 s), the AT4's
// limit, the transitions played and the stance given, the roll and its prone standing motion,
// the peek held at its tag, the clamber by height with its lifts, and the stream forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "human/motion/FakeClamberOwner.h"
#include "human/motion/MotionFixture.h"
#include "human/motion/MotionStateClamber.h"
#include "human/motion/MotionStatesStance.h"
#include "support/AssertRecorder.h"

namespace motion_test {
namespace {

using Change = MotionStateChangeStance;

// Drives the stance change and roll states directly, without the machine that would choose them.
// Each test sets `owner.stance` (0 upright, 1 crouched, 2 prone), enters the state, then feeds it
// frames and reads the stance and the recorded plays back from the fakes.
class StanceStatesTest : public MotionTest {
protected:
    // The cast is unchecked, so the id and the class have to stay paired.
    Change& Stance() { return static_cast<Change&>(State(HumanMotion::kState_ChangeStance)); }
    // One frame of the state with the request held (or released), the clock moved on.
    bool Frame(std::uint16_t request, float seconds = 0.1f) {
        // A press is an edge between the previous flags and the present ones. The old flags must
        // therefore be copied before the new request is written; in the other order both would be
        // equal and no press would ever show.
        owner.previous.SetActionFlags(owner.state.GetActionFlags());
        owner.state.SetActionFlags(request);
        owner.now += seconds;
        owner.frameTime = seconds;
        return Stance().Update();
    }
    // Whether the transition (as the motion substitution plays it) went to channel 0.
    bool Played(std::uint32_t motion) const {
        // The manager records motion numbers after substitution, so the expected number goes
        // through the same mapping before the search.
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
    // This released frame is what makes the next `kDown` a second press. Without it the flags
    // would be the same in both frames and the change would stay at crouch.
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
    // The gap runs from the first press to the second. Both cases pass through crouch first; the
    // later press then either raises the goal to upright (motion 189) or leaves it at crouch
    // (motion 183).
    const Case cases[] = {
        {"0.3 s apart", 0.3f, Change::kProneToUpright, 0, 189},
        {"0.6 s apart", 0.6f, Change::kProneToCrouch, 1, 183},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.stance = 2;
        // The previous case ends with `kUp` still set. Cleared here, it gives the first frame an
        // empty previous request, so that its `kUp` counts as a press.
        owner.state.SetActionFlags(0);
        manager.lastFrame[0] = 60;
        manager.plays.clear();
        Stance().Enter(HumanMotion::kState_Idle);
        Frame(kUp);
        EXPECT_EQ(Stance().GetCurrentChangeType(), Change::kProneToCrouch);
        EXPECT_EQ(owner.stance, 1);
        // The second press adds its own 0.1 s, so the release takes the rest: for a gap of 0.3,
        // 0.2 s released and then 0.1 s to the press.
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
    // Already crouched, the launcher leaves nothing lower to go to: the update reports the state
    // finished in its first frame and the stance is untouched.
    EXPECT_TRUE(Frame(kDown));
    EXPECT_EQ(Stance().GetCurrentChangeType(), Change::kNoChange);
    EXPECT_EQ(owner.stance, 1);
    // From upright, the same press, release and press that otherwise leads to prone stops at
    // crouch, and the second press leaves the type as it was.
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
    // The end is recognised on the motion that plays on channel 0, so the fake has to report the
    // substituted number there. Frame 59 of 60 already counts as finished.
    manager.playing[0] = static_cast<std::uint16_t>(MotionSet::Substitute(182));
    manager.currentFrame[0] = 59;
    // `kDown` was also set in the frame before, so this is a held request and no new press; the
    // true result comes from the finished transition.
    EXPECT_TRUE(Frame(kDown));
    EXPECT_FALSE(Stance().CanExitTo(HumanMotion::kState_Idle));
    EXPECT_TRUE(Stance().CanExitTo(HumanMotion::kState_Death));
    EXPECT_TRUE(Stance().CanExitTo(HumanMotion::kState_Incapacitated));

    std::stringstream first;
    Stance().WriteState(first);
    // The form is the motion set followed by six more bytes. A field added to the state changes
    // this size and the layout that `ReadState` expects.
    EXPECT_EQ(first.str().size(), MotionSet::kStreamSize + 4u + 2u);
    // A second controller with its own owner and manager is used so that the change type found in
    // the copy can have come only from the stream.
    FakeMotionOwner otherOwner;
    RecordingMotionManager otherManager;
    HumanMotion other(otherOwner, otherManager);
    auto& copy = static_cast<Change&>(*other.GetState(HumanMotion::kState_ChangeStance));
    copy.ReadState(first);
    EXPECT_EQ(copy.GetCurrentChangeType(), Change::kCrouchToProne);
    std::stringstream second;
    copy.WriteState(second);
    // `str()` returns the whole buffer even though `ReadState` has moved the read position, so the
    // two forms can be compared in full.
    EXPECT_EQ(first.str(), second.str());
}

TEST_F(StanceStatesTest, ARollPlaysItsMotionThenTheProneStandingOne) {
    auto& roll = static_cast<MotionStateRoll&>(State(HumanMotion::kState_Roll));
    owner.stance = 2;
    // The roll direction is itself the motion number: 77 set here is what channel 0 is expected to
    // play first.
    motion->SetRollDirection(77);
    roll.Enter(HumanMotion::kState_Idle);
    EXPECT_FALSE(roll.GetRollMotion().IsLooping());
    EXPECT_FALSE(roll.AllowsTurning());
    EXPECT_FALSE(roll.AllowsWeaponUse());
    // The length has to be known before the first update, because a roll motion without frames
    // ends there, as the second half of the test shows with 78.
    manager.framesForMotion[77] = 60;
    manager.lastFrame[0] = 60;
    manager.playing[0] = 77;
    EXPECT_FALSE(roll.Update());
    EXPECT_EQ(manager.MotionsOn(0).front(), 77);
    // One frame short of the 60 ends the roll. The same update starts the looping prone motion, so
    // it is the last play recorded.
    manager.currentFrame[0] = 59;
    EXPECT_TRUE(roll.Update());
    const RecordingMotionManager::Play& last = manager.plays.back();
    EXPECT_EQ(last.motion1, MotionStateRoll::ProneStandingMotion(0));
    EXPECT_TRUE(last.loop);
    EXPECT_EQ(MotionStateRoll::ProneStandingMotion(2), 50u);
    EXPECT_EQ(MotionStateRoll::ProneStandingMotion(7), 52u);

    // A roll whose motion has no frames plays nothing: it ends at once, not never.
    motion->SetRollDirection(78);
    roll.Enter(HumanMotion::kState_Idle);
    EXPECT_TRUE(roll.Update());
    EXPECT_EQ(manager.plays.back().motion1, MotionStateRoll::ProneStandingMotion(0));
}

}  // namespace
}  // namespace motion_test

namespace motion_test {
namespace {

class PeekingTest : public MotionTest {
protected:
    MotionStatePeeking& Peek() { return static_cast<MotionStatePeeking&>(State(HumanMotion::kState_Peeking)); }
    // The flags are replaced as a whole, so leaning right also drops the left lean, and 0 releases
    // both.
    void Lean(std::uint16_t side) { owner.state.SetActionFlags(side); }
    static constexpr std::uint16_t kLeft = SimHumanState::kAction_PeekLeft;
    static constexpr std::uint16_t kRight = SimHumanState::kAction_PeekRight;
};

TEST_F(PeekingTest, AHoldTagPausesTheRootAndSwitchingSidesLetsItGo) {
    Lean(kLeft);
    Peek().Enter(HumanMotion::kState_Idle);
    EXPECT_FALSE(Peek().Update());
    EXPECT_EQ(Peek().GetSide(), MotionStatePeeking::kSide_Left);
    EXPECT_FALSE(motion->GetPeekFlag());
    // The lean reaches its hold: the root channel is paused and stays so.
    manager.tags = {KQString("Lhold")};
    // The tag name and the channel's flags are supplied together; the flags are cleared again
    // before the side is switched below.
    manager.nextFlags[0] = 1u << 16;
    Peek().Update();
    EXPECT_TRUE(motion->GetPeekFlag());
    EXPECT_TRUE(manager.IsBoneFrozen(0));
    // The other side's tag does not hold a left lean; a right lean resumes at once.
    manager.tags = {KQString("Rhold")};
    Lean(kRight);
    manager.nextFlags[0] = 0;
    Peek().Update();
    // The listed tag now matches the new side, yet the frame that switches sides must leave the
    // peek flag clear and the root running.
    EXPECT_EQ(Peek().GetSide(), MotionStatePeeking::kSide_Right);
    EXPECT_FALSE(motion->GetPeekFlag());
    EXPECT_FALSE(manager.IsBoneFrozen(0));
}

TEST_F(PeekingTest, WhileStillPeekingOnlyIdleDeathIncapacitationAndThrowsMayFollow) {
    Lean(kLeft);
    Peek().Enter(HumanMotion::kState_Idle);
    // The held pose is set by hand instead of through a tag, so that the checks below show which
    // exits release it.
    motion->SetPeekFlag(true);
    manager.SetBoneFrozen(true, 0);
    EXPECT_FALSE(Peek().CanExitTo(HumanMotion::kState_Reload));
    // `CanExitTo` is more than a question: granting death clears the peek flag and unfreezes the
    // root, while granting a throw keeps both. The throw therefore has to be asked about before
    // death.
    EXPECT_TRUE(Peek().CanExitTo(HumanMotion::kState_ThrowItem));
    EXPECT_TRUE(motion->GetPeekFlag());  // the throw starts from the leaning pose
    EXPECT_TRUE(Peek().CanExitTo(HumanMotion::kState_Death));
    EXPECT_FALSE(motion->GetPeekFlag());
    EXPECT_FALSE(manager.IsBoneFrozen(0));
    Lean(0);
    EXPECT_TRUE(Peek().CanExitTo(HumanMotion::kState_Reload));
}

}  // namespace
}  // namespace motion_test

namespace motion_test {
namespace {

class ClamberStateTest : public MotionTest {
protected:
    // The owner gets a pointer to the fixture's own fake, so a test shapes the obstacle through
    // `clamber` and reads the soldier's position back from the same object.
    void SetUp() override {
        MotionTest::SetUp();
        owner.clamber = &clamber;
    }
    MotionStateClamber& Clamber() { return static_cast<MotionStateClamber&>(State(HumanMotion::kState_Clamber)); }
    FakeClamber clamber;
};

TEST_F(ClamberStateTest, TheHeightChoosesTheMotionAndALocalPlayerIsLiftedAtOnce) {
    struct Case {
        const char* name;
        float height;
        std::uint32_t motion;
        std::int32_t kind;
        float lift;  // a local player's soldier, at once
    };
    const Case cases[] = {
        {"1.2: chest", 1.2f, MotionStateClamber::kChestMotion, MotionStateClamber::kKind_High, 0.1f},
        {"0.95: waist", 0.95f, MotionStateClamber::kWaistMotion, MotionStateClamber::kKind_Medium, 0.05f},
        {"0.6: knee", 0.6f, MotionStateClamber::kKneeMotion, MotionStateClamber::kKind_Low, 0.1f},
    };
    owner.localPlayer = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected lifts are absolute heights, so each case has to start from zero again.
        clamber.at = KQVector3(0, 0, 0);
        clamber.height = c.height;
        Clamber().Enter(HumanMotion::kState_Idle);
        EXPECT_EQ(Clamber().GetClamberMotion().GetMotion1(), c.motion);
        EXPECT_EQ(Clamber().GetKind(), c.kind);
        EXPECT_NEAR(clamber.at.z, c.lift, 1e-5f);
        EXPECT_EQ(Clamber().AllowsTurning(), c.kind == MotionStateClamber::kKind_Low);
    }
    // One reset for each `Enter`, over three cases.
    EXPECT_EQ(clamber.resets, 3);
}

TEST_F(ClamberStateTest, AnAISoldierIsLiftedOverASecondOnlyWhenTheEndLiftIsHigher) {
    clamber.ground = 1.5f;  // the top stands 0.4 above the chest's nominal 1.1
    manager.framesForMotion[static_cast<std::uint16_t>(MotionSet::Substitute(MotionStateClamber::kChestMotion))] = 120;
    Clamber().Enter(HumanMotion::kState_Idle);
    // This soldier is not a local player, so entering works out the end position but does not move
    // him yet.
    EXPECT_EQ(clamber.at.z, 0.0f);
    EXPECT_NEAR(Clamber().GetEndPosition().z, 0.4f, 1e-5f);
    manager.lastFrame[0] = 120;
    owner.frameTime = 0.5f;
    EXPECT_FALSE(Clamber().Update());
    // Half a second of a lift spread over one second gives half of 0.4.
    EXPECT_NEAR(clamber.at.z, 0.2f, 1e-5f);
    // The motion ends: he stands on the top.
    manager.playing[0] = static_cast<std::uint16_t>(MotionSet::Substitute(MotionStateClamber::kChestMotion));
    manager.currentFrame[0] = 119;
    EXPECT_TRUE(Clamber().Update());
    // The finish puts him at the height of the top itself, 1.5, and not at the 0.4 of the end
    // lift.
    EXPECT_NEAR(clamber.at.z, 1.5f, 1e-5f);
    EXPECT_NEAR(clamber.at.x, 1.0f, 1e-5f);
    // A top no higher than the lift leaves the end at the start.
    clamber.at = KQVector3(0, 0, 0);
    // 1.1 less the nominal 1.1 leaves no lift to spread.
    clamber.ground = 1.1f;
    Clamber().Enter(HumanMotion::kState_Idle);
    EXPECT_EQ(Clamber().GetEndPosition().z, 0.0f);
}

TEST_F(ClamberStateTest, AClamberMotionWithoutFramesPutsHimOnTheTopAtOnce) {
    // The motion bank has no frames for the knee clamber: the motion never starts, and the
    // state would otherwise hold the soldier for good.
    clamber.height = 0.85f;
    clamber.ground = 0.0f;
    clamber.point = KQVector3(1.07f, 0, 0);
    Clamber().Enter(HumanMotion::kState_Idle);
    // 0.85 still takes the knee motion where 0.95 took the waist one, so the limit lies between
    // them.
    EXPECT_EQ(Clamber().GetClamberMotion().GetMotion1(), MotionStateClamber::kKneeMotion);
    EXPECT_TRUE(Clamber().Update());
    EXPECT_NEAR(clamber.at.x, 1.07f, 1e-5f);
    EXPECT_EQ(clamber.at.z, 0.0f);
}

TEST_F(ClamberStateTest, ClamberingDownEndsAtOnceAndDeathPutsHimOnTheGround) {
    // The recorder has to exist before `Enter`, which is where the assertion is raised. The text
    // checked below must match the asserted expression exactly, quotes included.
    tavrin::test::AssertRecorder asserts;
    clamber.height = 0.0f;
    Clamber().Enter(HumanMotion::kState_Idle);
    EXPECT_TRUE(asserts.Fired("false && \"Clamber down is not supported\""));
    EXPECT_TRUE(Clamber().Update());
    EXPECT_TRUE(manager.plays.empty());

    clamber.height = 1.0f;
    clamber.at = KQVector3(2, 0, 0.5f);
    Clamber().Enter(HumanMotion::kState_Idle);
    EXPECT_FALSE(Clamber().CanExitTo(HumanMotion::kState_Idle));
    // Granting death also moves him, here from 0.5 to 0.46, so this call changes the position that
    // the next line reads. The refused exit to idle comes first.
    EXPECT_TRUE(Clamber().CanExitTo(HumanMotion::kState_Death));
    EXPECT_NEAR(clamber.at.z, 0.46f, 1e-5f);  // the feet, onto the navigation mesh

    std::stringstream first;
    Clamber().WriteState(first);
    // 48 bytes follow the motion set, and reading them into a fresh controller must give the same
    // bytes when written again.
    EXPECT_EQ(first.str().size(), MotionSet::kStreamSize + 4u + 8u + 36u);
    FakeMotionOwner otherOwner;
    RecordingMotionManager otherManager;
    HumanMotion other(otherOwner, otherManager);
    other.GetState(HumanMotion::kState_Clamber)->ReadState(first);
    std::stringstream second;
    other.GetState(HumanMotion::kState_Clamber)->WriteState(second);
    EXPECT_EQ(first.str(), second.str());
}

}  // namespace
}  // namespace motion_test
