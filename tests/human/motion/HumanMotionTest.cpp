// The motion controller: the order in which it chooses the next state, requests, hand
// signals and glances, finished states, the reload test, look smoothing, the torso bend,
// the hand-item classes and the stream form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "core/console/ConsoleTestSupport.h"
#include "human/motion/MotionFixture.h"
#include "human/motion/MotionStatesIdle.h"
#include "support/AssertRecorder.h"

namespace {

using motion_test::MotionTest;
using HandItem = IHumanMotionOwner::HandItem;

// The conditions pile up in the fixture and nothing clears them between rows, so each row has to
// win against all rows above it in the table. A new state belongs at its rank in the list;
// appended at the end, it would be tested as stronger than death.
TEST_F(MotionTest, ChoiceFollowsItsPriorityOrder) {
    // Each row turns one condition on over all those below it; the choice is that row's state.
    struct Row {
        const char* what;
        std::function<void(MotionTest&)> set;
        std::int32_t state;
    };
    // The table runs from the weakest condition, peeking, to the strongest, death. The numbers are
    // state ids and say nothing about rank: 17 loses to 23, which loses to 16.
    const Row rows[] = {
        {"peeking", [](MotionTest& t) { t.owner.state.SetActionFlag(SimHumanState::kAction_PeekLeft, true); }, 17},
        {"supply point", [](MotionTest& t) { t.owner.supplyPoint = true; }, 23},
        {"gun camera", [](MotionTest& t) { t.owner.gunCamera = true; }, 16},
        {"stance change",
         [](MotionTest& t) { t.owner.state.SetActionFlag(SimHumanState::kAction_LowerStance, true); }, 6},
        {"throw",
         [](MotionTest& t) {
             HandItem grenade;
             grenade.kind = HandItem::kThrown;
             t.owner.Give(grenade);
             // The use button is set in the current and in the previous action state, so this row
             // is about a button that is held, not one newly pressed.
             t.owner.state.SetActionButton(SimHumanState::kButton_UseItem, true);
             t.owner.previous.SetActionButton(SimHumanState::kButton_UseItem, true);
         },
         4},
        {"reload",
         [](MotionTest& t) {
             t.owner.GiveRifle();
             t.owner.state.SetActionButton(SimHumanState::kButton_Reload, true);
         },
         1},
        {"glance", [](MotionTest& t) { t.motion->RequestGlance(0, false); }, 11},
        {"hand signal", [](MotionTest& t) { t.motion->RequestHandSignal(3, false); }, 10},
        {"changing item", [](MotionTest& t) { t.owner.changingItem = true; }, 2},
        {"manning a gun", [](MotionTest& t) { t.owner.manning = true; }, 7},
        {"wounded", [](MotionTest& t) { t.owner.wounded = true; }, 12},
        {"swapping", [](MotionTest& t) { t.owner.swapping = true; }, 21},
        {"doctor", [](MotionTest& t) { t.owner.doctor = true; }, 14},
        {"vehicle", [](MotionTest& t) { t.owner.attached = true; }, 20},
        {"request", [](MotionTest& t) { t.motion->RequestState(22); }, 22},
        {"incapacitated", [](MotionTest& t) { t.owner.incapacitated = true; }, 13},
        {"dead", [](MotionTest& t) { t.owner.dead = true; }, 3},
    };
    // With no condition set the choice is Idle, so the first row's 17 must come from its own
    // condition.
    EXPECT_EQ(motion->ChooseNextState(), HumanMotion::kState_Idle);
    for (const Row& row : rows) {
        row.set(*this);
        EXPECT_EQ(motion->ChooseNextState(), row.state) << row.what;
    }
    // The dead soldier goes to Death and stays there; attached to a vehicle he plays no death
    // motion (nor Idle), and the pending request stays.
    Step();
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_Death);
    EXPECT_TRUE(manager.plays.empty());
    EXPECT_EQ(motion->GetPendingRequest(), 22);
}

TEST_F(MotionTest, RequestsAreServedLowestFirstAndOnlyBelow25) {
    motion->RequestState(15);
    motion->RequestState(8);
    motion->RequestState(27);
    // The three requests are held together as bits 8, 15 and 27, and the pending one is the lowest
    // set bit. The order of the calls does not matter: 15 was asked for first, yet 8 is served
    // first.
    EXPECT_EQ(motion->GetPendingRequest(), 8);
    manager.playing[0] = 0;
    motion->RequestMotion(76);
    Step();
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_RequestMotion);
    // Entering the state used up request 8, so the next lowest bit, 15, is now pending.
    EXPECT_EQ(motion->GetPendingRequest(), 15);
    // RequestMotion lets only death or incapacitation take over; 15 waits until it finishes.
    manager.playing[0] = 76;
    manager.currentFrame[0] = 1.0f;
    manager.lastFrame[0] = 40.0f;
    Step();
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_RequestMotion);
    // Frame 39 with a last frame of 40 already counts as played out, whereas frame 1 in the step
    // before did not. A motion therefore ends one frame before the last frame that the manager
    // reports.
    manager.currentFrame[0] = 39.0f;
    Step();  // the motion plays out: back to Idle, its motion cleared
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_Idle);
    EXPECT_EQ(motion->GetRequestedMotion(), 0u);
    // The clamber (15) finds no obstacle to go over: it is entered and finishes in the same frame.
    Step();
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_Idle);
    // Requests 8 and 15 have been used up. Bit 27 stays set, because a request from 25 up is
    // recorded but not served.
    EXPECT_EQ(motion->GetRequestedStates(), 1u << 27);
    // States outside 0-31 are refused (with an assertion) and change nothing.
    tavrin::test::AssertRecorder asserts;
    // In C++ a shift of a 32-bit value by 32 or by -1 is undefined, so the range has to be checked
    // before the bit is built. Each of these three calls asserts once, which gives the count of 3
    // below.
    motion->RequestState(32);
    motion->RequestState(-1);
    motion->ClearRequest(40);
    EXPECT_EQ(motion->GetRequestedStates(), 1u << 27);
    EXPECT_EQ(asserts.Count(), 3u);
}

TEST_F(MotionTest, ARefusedHandSignalIsDroppedUnlessPersistent) {
    motion->RequestMotionHeld(76);
    Step();
    ASSERT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_RequestMotion);
    // The second argument is what separates these two requests: with false the signal is lost at
    // the first refusal, with true the glance survives it.
    motion->RequestHandSignal(2, false);
    motion->RequestGlance(1, true);
    Step();  // the held motion refuses: the signal is dropped that step, the glance kept
    EXPECT_EQ(motion->GetHandSignal(), HumanMotion::kNoHandSignal);
    EXPECT_EQ(motion->GetGlance(), 1);
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_RequestMotion);
    // An AT4 in hand takes no signal at all.
    HandItem at4;
    at4.kind = HandItem::kFirearm;
    at4.type = 4;
    owner.Give(at4);
    // No Step follows, so the refusal happens inside the request itself, and even a persistent
    // signal does not get past it.
    motion->RequestHandSignal(2, true);
    EXPECT_EQ(motion->GetHandSignal(), HumanMotion::kNoHandSignal);
}

TEST_F(MotionTest, ReloadIsNotChosenWithEveryMagazineEmpty) {
    owner.GiveRifle(0);
    owner.state.SetActionButton(SimHumanState::kButton_Reload, true);
    EXPECT_EQ(motion->ChooseNextState(), HumanMotion::kState_Idle);
    // ChooseNextState is not a pure query: on finding nothing to reload with, it also clears the
    // reload button in the owner's state.
    EXPECT_FALSE(owner.state.IsActionButton(SimHumanState::kButton_Reload));
}

TEST_F(MotionTest, LookAnglesFollowTheirTargetsAtALimitedRate) {
    owner.now = 0.0f;
    motion->SetTargetLook(1.0f, -0.5f);
    motion->SmoothLookAngles();  // no time passed: the targets at once
    EXPECT_FLOAT_EQ(motion->GetLookHoriz(), 1.0f);
    EXPECT_FLOAT_EQ(motion->GetLookVert(), -0.5f);
    owner.now = 0.1f;
    // The horizontal target is wrapped to about -2.283 and the angle then moves straight toward
    // it, downward from 1.0. It does not go up through pi, although 4.0 lies above the current
    // angle as written.
    motion->SetTargetLook(4.0f, 0.5f);  // 4.0 is 4.0 - 2 pi, below the current angle
    motion->SmoothLookAngles();
    // The limit is 1.5 radians per second, so 0.1 s allows a change of 0.15. Both targets are
    // further away than that, and the angles stop at 0.85 and -0.35.
    EXPECT_NEAR(motion->GetLookHoriz(), 1.0f - 0.15f, 1e-5f);
    EXPECT_NEAR(motion->GetLookVert(), -0.5f + 0.15f, 1e-5f);
}

TEST_F(MotionTest, UpdateAimBendsTheTorsoByHalves) {
    float h = 4.0f;
    float v = 1.2f;
    // Both arguments are read and written back: the caller gets the horizontal angle wrapped by 2
    // pi and the vertical one cut to its limit.
    State(HumanMotion::kState_Idle).UpdateAim(h, v);
    EXPECT_NEAR(h, 4.0f - 6.28319f, 1e-4f);
    // The upward angle of 1.2 is cut to 0.942478, which is 0.3 pi or 54 degrees. The halves given
    // to the bones are taken from this cut value.
    EXPECT_FLOAT_EQ(v, 0.942478f);
    ASSERT_EQ(manager.rotations.size(), 2u);
    EXPECT_EQ(manager.rotations[0].bone, 9);
    EXPECT_EQ(manager.rotations[1].bone, 10);
    // The chest turns about the body's side axis by v / 2.
    const KQQuat chest = manager.rotations[1].rotation;
    EXPECT_NEAR(2.0f * std::acos(chest.w), 0.942478f / 2.0f, 1e-4f);
    // Prone: both bones turn about the vertical by h / 2 and v is not applied.
    manager.rotations.clear();
    owner.stance = 2;
    // The first call replaced h by its wrapped value, so it is set again. The vertical angle keeps
    // its cut value of 0.942478, which makes the zero x below meaningful.
    h = 4.0f;
    State(HumanMotion::kState_Idle).UpdateAim(h, v);
    ASSERT_EQ(manager.rotations.size(), 2u);
    for (const auto& r : manager.rotations) {
        // A turn by an angle a about the vertical has z = sin(a / 2) in its quaternion. Each bone
        // takes h / 2, so z is sin(h / 4), with h wrapped to -2.28319.
        EXPECT_NEAR(r.rotation.z, std::sin(-2.28319f / 4.0f), 1e-4f);
        EXPECT_NEAR(r.rotation.x, 0.0f, 1e-6f);
    }
}

TEST_F(MotionTest, TurningIsRefusedOnlyProneAndFast) {
    owner.GiveRifle();
    for (std::int32_t stance = 0; stance < 3; ++stance) {
        for (const bool fast : {false, true}) {
            owner.stance = stance;
            // The soldier moves forward in all six combinations, so a slow crawl while prone still
            // allows turning; it takes stance 2 together with the fast flag to refuse it.
            Move(SimHumanState::kAction_Forward | (fast ? SimHumanState::kAction_Fast : 0));
            EXPECT_EQ(motion->AllowsTurning(), !(stance == 2 && fast)) << stance << fast;
        }
    }
    // The loop ends prone and fast, the one combination that refuses turning, so this shows that
    // weapon use is decided separately.
    EXPECT_TRUE(motion->AllowsWeaponUse());
}

TEST_F(MotionTest, HandItemMotionClasses) {
    struct Case {
        HandItem::Kind kind;
        std::int32_t type;
        bool alternate;
        std::int32_t motionClass;
    };
    // Several items share a class: firearm types 1 and 2 and hand-held type 3 all give 2, and an
    // empty hand gives 0 like an item of the other kind. For a thrown item the alternate throw
    // changes the class from 5 to 7.
    const Case cases[] = {
        {HandItem::kNone, 0, false, 0},     {HandItem::kFirearm, 0, false, 1},   {HandItem::kFirearm, 1, false, 2},
        {HandItem::kFirearm, 2, false, 2},  {HandItem::kFirearm, 3, false, 3},   {HandItem::kFirearm, 4, false, 4},
        {HandItem::kThrown, 0, false, 5},   {HandItem::kThrown, 0, true, 7},     {HandItem::kHandHeld, 0, false, 6},
        {HandItem::kHandHeld, 1, false, 8}, {HandItem::kHandHeld, 2, false, 9},  {HandItem::kHandHeld, 3, false, 2},
        {HandItem::kOther, 0, false, 0},
    };
    for (const Case& c : cases) {
        HandItem item;
        item.kind = c.kind;
        item.type = c.type;
        item.alternateThrow = c.alternate;
        owner.Give(item);
        EXPECT_EQ(motion->GetHandItemMotionClass(-1), c.motionClass) << int(c.kind) << " " << c.type;
    }
    tavrin::test::AssertRecorder asserts;
    HandItem odd;
    odd.kind = HandItem::kFirearm;
    odd.type = 9;
    owner.Give(odd);
    // A firearm type outside the known ones asserts and falls back to 0, the class of an empty
    // hand, so the caller still gets a usable number.
    EXPECT_EQ(motion->GetHandItemMotionClass(0), 0);
    EXPECT_TRUE(asserts.Fired("0"));
}

TEST_F(MotionTest, StreamFormReadsBackWithItsStates) {
    owner.GiveRifle();
    motion->RequestLookAt(KQVector3(3.0f, 4.0f, 1.5f), 2.0f);
    motion->RequestHandSignal(5, false);
    motion->RequestState(19);
    motion->SetTargetLook(0.25f, -0.125f);
    Step();
    // The value is set after the step and before Write, and it must turn up in the other manager
    // below: the controller's stream form carries the manager's state too.
    manager.stateBytes = 0xABCD1234u;
    std::stringstream stream;
    motion->Write(stream);
    RecordingMotionManager otherManager;
    FakeMotionOwner otherOwner;
    HumanMotion other(otherOwner, otherManager);
    other.Read(stream);
    // Read has to consume exactly what Write produced. Leftover bytes would shift whatever follows
    // the controller in a longer stream.
    EXPECT_EQ(stream.peek(), std::char_traits<char>::eof());
    EXPECT_EQ(other.GetCurrentStateID(), motion->GetCurrentStateID());
    EXPECT_EQ(other.GetRequestedStates(), motion->GetRequestedStates());
    EXPECT_FLOAT_EQ(other.GetLookHoriz(), 0.25f);
    EXPECT_EQ(otherManager.stateBytes, 0xABCD1234u);
    std::stringstream again;
    other.SetTargetLook(0.25f, -0.125f);
    other.Write(again);
    EXPECT_EQ(again.str(), stream.str());
}

TEST_F(MotionTest, ReadRefusesAStateOutsideTheMachine) {
    std::stringstream stream;
    motion->Write(stream);
    std::string bytes = stream.str();
    // The current state follows the look angles and the states' forms.
    std::stringstream states;
    for (std::int32_t id = 0; id < HumanMotion::kNumStates; ++id) State(id).WriteState(states);
    // The first 8 bytes are the two look angles. The length of the states' forms is measured by
    // writing them again, so this offset stays right when a state changes its form; the requests
    // follow the 4 bytes of the current state.
    const std::size_t at = 8 + states.str().size();
    const std::int32_t bad = 77;
    const std::uint32_t all = 0xFFFFFFFFu;
    bytes.replace(at, 4, reinterpret_cast<const char*>(&bad), 4);
    bytes.replace(at + 4, 4, reinterpret_cast<const char*>(&all), 4);
    std::stringstream in(bytes);
    motion->Read(in);
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_Idle);
    // The mask read from the stream is cut to bits 0 to 24, the states that exist. This is
    // stricter than RequestState, which accepts 27 and simply leaves it unserved.
    EXPECT_EQ(motion->GetRequestedStates(), (1u << 25) - 1u);
}

TEST_F(MotionTest, ConsoleCommandsForceTheMotionClasses) {
    KQConsole& console = tavrin::test::ReadyConsole();
    MotionState& idle = State(HumanMotion::kState_Idle);
    // The owner's alert level stays at 2 throughout, so the class goes from 3 to 1 through the
    // commands alone.
    owner.alertLevel = 2;
    ASSERT_TRUE(console.Execute(false, "%s", "makecombat"));
    EXPECT_EQ(idle.GetMotionAlertClass(), 3);
    ASSERT_TRUE(console.Execute(false, "%s", "makecasual"));
    EXPECT_EQ(idle.GetMotionAlertClass(), 1);
    EXPECT_FALSE(idle.UsesEnemyMotions());
    ASSERT_TRUE(console.Execute(false, "%s", "makeenemy"));
    EXPECT_TRUE(idle.UsesEnemyMotions());
    // The same command a second time switches the enemy motions off again, so makeenemy is a
    // toggle.
    ASSERT_TRUE(console.Execute(false, "%s", "makeenemy"));
    EXPECT_FALSE(idle.UsesEnemyMotions());
    ASSERT_TRUE(console.Execute(false, "%s", "makelimping"));
    EXPECT_TRUE(idle.IsLimping());
    ASSERT_TRUE(console.Execute(false, "%s", "makegunonhip"));
    EXPECT_TRUE(idle.IsGunOnHip());
}

TEST_F(MotionTest, AnEnemyLimpsOnAWoundedLeg) {
    MotionState& idle = State(HumanMotion::kState_Idle);
    owner.allegiance = 2;
    EXPECT_FALSE(idle.IsLimping());
    owner.state.AddWound(6);
    EXPECT_TRUE(idle.IsLimping());
    owner.allegiance = 1;
    // The wound is still there and just the allegiance has changed. The answer is worked out at
    // each call from both conditions and is not remembered.
    EXPECT_FALSE(idle.IsLimping()) << "only enemies limp";
}

}  // namespace
