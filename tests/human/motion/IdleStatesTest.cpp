// The idle and attention states: Idle's fidget and look timers, the roll and the requests it
// makes; Fidget, LookAt, glances, hand signals and requested motions; their stream forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>

#include "human/motion/MotionFixture.h"
#include "human/motion/MotionStatesIdle.h"

namespace {

using motion_test::MotionTest;
using HandItem = IHumanMotionOwner::HandItem;

// The casts are unchecked and rely on the controller holding exactly these classes under these two
// ids. If an id is given to another class, these helpers must change with it.
class IdleStatesTest : public MotionTest {
protected:
    MotionStateIdle& Idle() { return static_cast<MotionStateIdle&>(State(HumanMotion::kState_Idle)); }
    MotionStateLookAt& LookAt() { return static_cast<MotionStateLookAt&>(State(HumanMotion::kState_LookAt)); }
};

TEST_F(IdleStatesTest, TimersFollowTheVariationSeed) {
    for (const std::uint32_t seed : {0u, 7u}) {
        Move(0, seed);
        // kNumStates is one past the last state id, so Enter is told of no real previous state.
        // Entering is what sets both timers, counted from the owner's present time.
        Idle().Enter(HumanMotion::kNumStates);
        EXPECT_FLOAT_EQ(Idle().GetNextFidgetTime(), owner.now + (seed ? 30.0f : 10.0f));
        EXPECT_FLOAT_EQ(Idle().GetNextLookTime(), owner.now + (seed ? 22.0f : 11.0f));
    }
}

TEST_F(IdleStatesTest, AnUprightSoldierFidgetsWhenDueButNotInCombat) {
    owner.GiveRifle();
    Move(0, 0);
    // The reset comes after the seed is set, so that the timers start from seed 0: the fidget is
    // due after 10 s. The steps below stop at 9.9 s and then pass it at 10.1 s.
    motion->Reset();
    Step(9.9f);
    EXPECT_EQ(motion->GetRequestedStates(), 0u);
    Step(0.2f);
    EXPECT_EQ(motion->GetPendingRequest(), HumanMotion::kState_Fidget);
    // Idle raises a request in one step and the controller serves it in the next, hence the extra
    // step before the state changes.
    Step();
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_Fidget);
    EXPECT_EQ(manager.plays.back().motion1, MotionStateFidget::kFidgetMotion);
    // The fidget holds the soldier until it plays out, unless he moves.
    EXPECT_FALSE(State(HumanMotion::kState_Fidget).CanExitTo(0));
    Move(SimHumanState::kAction_Forward);
    EXPECT_TRUE(State(HumanMotion::kState_Fidget).CanExitTo(0));

    // In combat every frame re-arms the timers: no fidget.
    motion->Reset();
    owner.alertLevel = 3;
    Move(0, 0);
    // Forty seconds is four times the 10 s fidget delay and more than three times the 11 s look
    // delay, so a timer left running would have raised a request.
    for (int i = 0; i < 40; ++i) Step(1.0f);
    EXPECT_EQ(motion->GetRequestedStates(), 0u);
    // Crouched, a due fidget is lost.
    owner.alertLevel = 2;
    owner.stance = 1;
    motion->Reset();
    Step(10.5f);
    EXPECT_EQ(motion->GetRequestedStates(), 0u);
    // The due time was passed without a request, and the timer starts again from the present.
    // Standing up right afterwards therefore does not bring the missed fidget back.
    EXPECT_FLOAT_EQ(Idle().GetNextFidgetTime(), owner.now + 10.0f);
}

TEST_F(IdleStatesTest, ASquadMemberLooksAtThePlayer) {
    owner.GiveRifle();
    owner.controlFlags = 1;
    owner.playerSoldier = 42;
    owner.targets[42] = KQVector3(10.0f, 0.0f, 1.7f);
    Move(0, 0);
    motion->Reset();
    // At 11.5 s the fidget (10 s) and the look (11 s) are both past their time, and the look is
    // the one left pending.
    Step(11.5f);
    ASSERT_EQ(motion->GetPendingRequest(), HumanMotion::kState_LookAt);
    EXPECT_EQ(LookAt().GetTargetID(), 42);
    EXPECT_FLOAT_EQ(LookAt().GetHoldTime(), 2.3f);
    // The look: 0.5 s in, the hold, 0.5 s back, and it refuses Idle while he stands.
    Step(0.1f);
    ASSERT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_LookAt);
    Step(0.5f);
    EXPECT_EQ(LookAt().GetPhase(), 1);
    // The hold is 2.3 s, so 2.4 s is enough to end it and begin the turn back. The step of 0.6 s
    // then covers the last 0.5 s.
    Step(2.4f);
    EXPECT_EQ(LookAt().GetPhase(), 2);
    Step(0.6f);
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_Idle);
    // The look forgets its target when it ends. It reached Idle by finishing, not by being
    // interrupted: the check below shows that it still refuses Idle as a replacement.
    EXPECT_EQ(LookAt().GetTargetID(), MotionStateLookAt::kNoTarget);
    EXPECT_FALSE(LookAt().CanExitTo(HumanMotion::kState_Idle));
    // With an AT4 he never looks; the timer keeps moving ahead.
    HandItem at4;
    at4.kind = HandItem::kFirearm;
    at4.type = 4;
    owner.Give(at4);
    // Thirty seconds covers the 11 s look delay more than twice. The check below masks out the
    // look's bit, since a fidget request would be legitimate here.
    for (int i = 0; i < 30; ++i) Step(1.0f);
    EXPECT_EQ(motion->GetRequestedStates() & (1u << HumanMotion::kState_LookAt), 0u);
    EXPECT_GT(Idle().GetNextLookTime(), owner.now);
}

TEST_F(IdleStatesTest, ALookEndsWhenItsTargetGoesAndTurnsTheHead) {
    owner.targets[9] = KQVector3(0.0f, 10.0f, 1.7f);  // square to the look direction
    motion->RequestLookAtTarget(9, 1.0f);
    Step(0.25f);
    ASSERT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_LookAt);
    // The target is at a right angle, pi / 2, and 0.25 s is half of the 0.5 s turn, so the head
    // has gone half the way, about 0.785.
    EXPECT_NEAR(LookAt().GetHeadAngle(), 1.5707963f * 0.5f, 1e-4f);
    KQQuat left;
    KQQuat right;
    manager.rotations.clear();
    LookAt().UpdateHands(left, right);
    ASSERT_EQ(manager.rotations.size(), 1u);
    EXPECT_EQ(manager.rotations[0].bone, 17);
    // A turn by a about the vertical has z = sin(a / 2), so twice the arc sine gives the angle
    // back. What reaches the bone is kMaxHeadAngle.
    EXPECT_NEAR(2.0f * std::asin(manager.rotations[0].rotation.z), MotionStateLookAt::kMaxHeadAngle, 1e-4f);
    // The target vanishes long before the 1 s hold is over, and the next step ends the look
    // without waiting for the turn back.
    owner.targets.clear();
    Step();
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_Idle);
}

TEST_F(IdleStatesTest, AProneSoldierMovingFastSidewaysRolls) {
    owner.GiveRifle();
    owner.stance = 2;
    Move(SimHumanState::kAction_Left | SimHumanState::kAction_Fast);
    Step();
    // The step only raises the request. As with the fidget, the change of state would come with
    // the step after it.
    EXPECT_EQ(motion->GetPendingRequest(), HumanMotion::kState_Roll);
}

TEST_F(IdleStatesTest, Glances) {
    owner.GiveRifle();
    motion->RequestGlance(1, false);
    Step();
    ASSERT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_RequestGlance);
    // A pending glance is itself a reason to choose this state, so it is taken out of the
    // controller on entry; left there, it would start the glance again after the motion ended.
    EXPECT_EQ(motion->GetGlance(), HumanMotion::kNoGlance) << "consumed on entry";
    EXPECT_EQ(manager.MotionsOn(18).back(), 339);
    EXPECT_FALSE(State(HumanMotion::kState_RequestGlance).CanExitTo(HumanMotion::kState_Reload));
    EXPECT_TRUE(State(HumanMotion::kState_RequestGlance).CanExitTo(HumanMotion::kState_Death));
    // Prone: no motion, finished in the frame it starts.
    motion->Reset();
    owner.stance = 2;
    motion->RequestGlance(0, false);
    Step();
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_Idle);
}

TEST_F(IdleStatesTest, AHandSignalMovesToTheArmsOnceTheSoldierWalks) {
    owner.GiveRifle();
    motion->RequestHandSignal(3, false);
    Step();
    ASSERT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_RequestHandSignal);
    EXPECT_EQ(manager.MotionsOn(0).back(), 267) << "the whole body signals";
    auto& signal = static_cast<MotionStateRequestHandSignal&>(State(HumanMotion::kState_RequestHandSignal));
    EXPECT_FLOAT_EQ(signal.GetSignalMotion().GetBlendFrames(), 7.0f);
    Move(SimHumanState::kAction_Forward);
    // Emptying the record makes the checks below speak of this step alone; otherwise the signal
    // played on the whole body earlier would still be listed.
    manager.plays.clear();
    Step();
    EXPECT_TRUE(signal.IsArmsOnly());
    EXPECT_EQ(manager.MotionsOn(0).back(), 79) << "the legs walk";
    EXPECT_EQ(manager.MotionsOn(11).back(), 267);
    Move(0);
    manager.plays.clear();
    Step();
    // The move to the arms goes one way: standing still again does not give the signal back to the
    // whole body. The test for an empty list comes first because back() on an empty vector is
    // undefined.
    EXPECT_TRUE(manager.MotionsOn(0).empty() || manager.MotionsOn(0).back() != 267) << "stays on the arms";
    // Crouched signals and the unknown ones.
    owner.stance = 1;
    signal.ChooseSignalMotion(11);
    EXPECT_EQ(signal.GetSignalMotion().GetMotion1(), 300u);
}

TEST_F(IdleStatesTest, AHeldMotionLoopsUntilDeath) {
    motion->RequestMotionHeld(480);
    manager.playing[0] = 480;
    manager.currentFrame[0] = 100.0f;
    // Frame 100 is well past the last frame, 50, where a motion requested without the hold would
    // have finished.
    manager.lastFrame[0] = 50.0f;
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_RequestMotion);
    EXPECT_TRUE(manager.plays.back().loop);
    owner.dead = true;
    Step();
    EXPECT_NE(motion->GetCurrentStateID(), HumanMotion::kState_RequestMotion);
    // Leaving the state clears the motion number, so the held motion cannot resume from an old
    // request.
    EXPECT_EQ(motion->GetRequestedMotion(), 0u);
}

TEST_F(IdleStatesTest, StatesStreamFormsReadBack) {
    owner.GiveRifle();
    LookAt().SetTargetPoint(KQVector3(1.0f, 2.0f, 3.0f), 4.5f);
    LookAt().SetTarget(12, 4.5f);
    motion->RequestHandSignal(7, false);
    motion->RequestGlance(0, false);
    motion->RequestMotionHeld(300);
    static_cast<MotionStateFidget&>(State(HumanMotion::kState_Fidget)).Enter(0);
    struct Case {
        std::int32_t state;
        std::size_t bytes;
    };
    // The sizes are fixed on purpose: a different number means the layout of the stream has
    // changed and older streams no longer line up. Peeking has nothing to keep and writes no
    // bytes.
    const Case cases[] = {{HumanMotion::kState_Idle, 8},           {HumanMotion::kState_Fidget, 32},
                          {HumanMotion::kState_LookAt, 29},        {HumanMotion::kState_RequestGlance, 32},
                          {HumanMotion::kState_RequestHandSignal, 33}, {HumanMotion::kState_RequestMotion, 33},
                          {HumanMotion::kState_Peeking, 0}};
    for (const Case& c : cases) {
        std::stringstream out;
        State(c.state).WriteState(out);
        EXPECT_EQ(out.str().size(), c.bytes) << c.state;
        RecordingMotionManager otherManager;
        FakeMotionOwner otherOwner;
        HumanMotion other(otherOwner, otherManager);
        std::stringstream in(out.str());
        // The state is read alone into a fresh controller, so its form must be complete in itself.
        // Writing it again and comparing the bytes also covers fields that have no getter.
        other.GetState(c.state)->ReadState(in);
        std::stringstream again;
        other.GetState(c.state)->WriteState(again);
        EXPECT_EQ(again.str(), out.str()) << c.state;
    }

    // A look's point and times must be numbers and its phase one of its three; a broken
    // record fails the stream and leaves the look as it was.
    std::stringstream look;
    LookAt().WriteState(look);
    const std::string form = look.str();
    const float nan = std::nanf("");
    const std::int32_t noPhase = 3;
    // The offsets point into the look's 29 bytes: the point's floats start at 0, the two times are
    // at 12 and 16, and the phase is at 21. Valid phases are 0 to 2, so 3 is the first bad one.
    const struct Broken {
        std::size_t at;
        const void* value;
    } broken[] = {{0, &nan}, {8, &nan}, {12, &nan}, {16, &nan}, {21, &noPhase}};
    for (const Broken& b : broken) {
        std::string bytes = form;
        std::memcpy(bytes.data() + b.at, b.value, 4);
        RecordingMotionManager otherManager;
        FakeMotionOwner otherOwner;
        HumanMotion other(otherOwner, otherManager);
        auto& otherLook = static_cast<MotionStateLookAt&>(*other.GetState(HumanMotion::kState_LookAt));
        std::stringstream in(bytes);
        otherLook.ReadState(in);
        EXPECT_TRUE(in.fail()) << "at " << b.at;
        // The record names target 12. Finding no target here shows that the fields are checked
        // before the first of them is stored.
        EXPECT_EQ(otherLook.GetTargetID(), MotionStateLookAt::kNoTarget) << "nothing taken";
    }
}

// A soldier read back from a saved game fidgets and looks when the saved one would have, not
// as one whose idle began at the load; times that are not numbers fail the record.
TEST_F(IdleStatesTest, TheIdleTimesComeBackFromTheStreamForm) {
    Move(0, 0);
    Idle().Enter(HumanMotion::kNumStates);
    const float fidget = Idle().GetNextFidgetTime();
    const float look = Idle().GetNextLookTime();
    std::stringstream out;
    Idle().WriteState(out);

    RecordingMotionManager otherManager;
    FakeMotionOwner otherOwner;
    // The reader's clock is 25 s ahead and its Idle is entered first, so it holds later times of
    // its own. The saved times must replace them exactly, without being shifted to the new clock.
    otherOwner.now = owner.now + 25.0f;
    HumanMotion other(otherOwner, otherManager);
    auto& idle = static_cast<MotionStateIdle&>(*other.GetState(HumanMotion::kState_Idle));
    idle.Enter(HumanMotion::kNumStates);
    std::stringstream in(out.str());
    idle.ReadState(in);
    ASSERT_TRUE(in);
    EXPECT_FLOAT_EQ(idle.GetNextFidgetTime(), fidget);
    EXPECT_FLOAT_EQ(idle.GetNextLookTime(), look);

    const float kept = idle.GetNextFidgetTime();
    for (const float bad : {std::nanf(""), INFINITY}) {
        // One field is broken at a time while the other holds a valid number, so a check of just
        // one of them, or storing the first before checking the second, would show.
        for (int field = 0; field < 2; ++field) {
            float times[2] = {1.0f, 2.0f};
            times[field] = bad;
            std::stringstream broken(std::string(reinterpret_cast<const char*>(times), sizeof times));
            idle.ReadState(broken);
            EXPECT_TRUE(broken.fail()) << field;
            EXPECT_FLOAT_EQ(idle.GetNextFidgetTime(), kept) << "nothing taken";
        }
    }
    // Four bytes are half of the 8-byte record: the first time can be read in full and the second
    // is missing. The state must still keep both of its old times.
    std::stringstream shortForm(std::string(4, '\0'));
    idle.ReadState(shortForm);
    EXPECT_TRUE(shortForm.fail());
    EXPECT_FLOAT_EQ(idle.GetNextFidgetTime(), kept);
}

}  // namespace
