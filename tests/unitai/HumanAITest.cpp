// The soldier AI over a simulated soldier: its frame and its order, what reaches the body as
// input messages, stance requests and their restrictions, turning, steering, the trail, the
// catch-up mode, respawn and the stream form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "data/map/EnvironmentFile.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/VokStreamReader.h"
#include "human/collision/CollisionFixture.h"
#include "human/state/SimHumanState.h"
#include "simulation/CombatFixture.h"
#include "state/IVokDataMgr.h"
#include "unitai/HumanAI.h"
#include "unitai/ITouchRescue.h"
#include "unitai/CoverPointsFixture.h"

namespace {

// One full turn in radians; the turning test needs it because a small clockwise turn comes out as
// almost a whole turn.
constexpr float kTwoPi = 6.2831853f;

// Tests run soldier AIs on real simulated bodies but without an object manager, so a body changes
// by message only when a test calls Deliver. Messages pass from the AI to the bus, from the bus to
// the recorder, and from there, if the test wants it, to the body. Tests that compare a second
// frame with the first depend on that last step.
class HumanAITest : public human_test::CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        // The recorder keeps only the ids listed here, so an empty recorder means none of these
        // was sent and says nothing about other messages. A new test on another message has to add
        // its id first.
        recorder_.Listen({kMsgID_PeekLeft, kMsgID_PeekRight, kMsgID_DropStance, kMsgID_RaiseStance, kMsgID_AnalogTurn,
                          kMsgID_AnalogLook, kMsgID_UseItem, kMsgID_ChangeMagazine, kMsgID_SelectSlot0, kMsgID_SelectSlot1,
                          kMsgID_NextSelective, kMsgID_PerformAction, kMsgID_AnalogMove, kMsgID_AnalogStep,
                          kMsgID_SetDoHumanCollisions, kMsgID_SetDoTreeCollisions, kMsgID_SetHumanSpeedMultiplier,
                          kMsgID_ControllerIsInvalidTarget, kMsgID_SetControllerDetectable, kMsgID_ToggleNightVision});
    }
    void TearDown() override {
        // Reverse of the set-up: listening ends first, then the AIs go, and the base fixture under
        // them comes down last.
        recorder_.Stop();
        ais_.clear();
        CollisionTest::TearDown();
    }
    // An AI-controlled soldier at the point with its AI in the test's fire team.
    HumanAI& Enlisted(std::uint32_t id, const KQVector3& at, bool ai = true) {
        // The fire team set below is the shared member team_; a test that needs another side calls
        // SetFireTeam again afterwards. Without the AI control flag the body counts as a player's
        // soldier, which the frame treats differently.
        SimHuman& s = Soldier(id, at);
        if (ai) s.SetControlFlags(SimHuman::kControl_AI);
        // Held by pointer, so the reference handed back stays valid when a later call makes the
        // vector grow.
        ais_.push_back(std::make_unique<HumanAI>(id));
        HumanAI& made = *ais_.back();
        made.SetName("soldier");
        made.SetFireTeam(&team_);
        made.BindBody(&s);
        return made;
    }
    // The frame: the AI's update, then the bus delivers.
    void Frame(HumanAI& ai) {
        // Update only posts its messages; nothing shows in the recorder until the bus runs. Tests
        // that call ApplyDesiredState directly therefore run mgr_->Update() themselves.
        ai.Update();
        mgr_->Update();
    }
    // The test has no object manager to route the messages: each recorded one goes to the body.
    void Deliver(SimHuman& body) {
        // Replays whatever was recorded since the last Clear, without looking at the soldier's
        // number in the message. Clear the recorder before the next frame, or a second Deliver
        // hands the same messages over again.
        for (KQGameMessage* msg : recorder_.All()) body.HandleMessage(msg);
    }
    // Slot 0 holds the soldier's number in the messages checked here, so their values start at
    // slot 1.
    static float Payload(const KQGameMessage* msg, std::uint32_t i) { return msg->GetPayloadFloat(i); }

    FireTeamAI team_{0, 0, 0};
    simulation_test::MessageRecorder recorder_;
    std::vector<std::unique_ptr<HumanAI>> ais_;
};

// Two separate switches are tried: no fire team, then a team but the AI toggled off.
TEST_F(HumanAITest, WithoutAFireTeamOrWithTheAIOffNothingReachesTheBody) {
    HumanAI& ai = Enlisted(200, KQVector3(5, 5, 0));
    ai.SetFireTeam(nullptr);
    Frame(ai);
    EXPECT_TRUE(recorder_.All().empty());
    ai.SetFireTeam(&team_);
    VokAIMgr* mgr = VokAIMgr::Create();
    // The manager starts with the AI on, so the first toggle turns it off and the second turns it
    // on again.
    mgr->ToggleAI();
    Frame(ai);
    EXPECT_TRUE(recorder_.All().empty());
    mgr->ToggleAI();
    Frame(ai);
    // The counter-check: with both switches back the same soldier sends his move, so the silence
    // before came from the switches and not from a recorder that hears nothing.
    EXPECT_EQ(recorder_.Count(kMsgID_AnalogMove), 1u);
    delete mgr;
}

TEST_F(HumanAITest, AnIdleSoldierSendsAZeroMoveAndAZeroLeftStepEveryFrame) {
    HumanAI& ai = Enlisted(200, KQVector3(5, 5, 0));
    for (int frame = 0; frame < 3; ++frame) {
        Tick();
        Frame(ai);
    }
    std::vector<const KQGameMessage*> moves;
    for (const KQGameMessage* msg : recorder_.All())
        if (msg->GetMessageID() == kMsgID_AnalogMove || msg->GetMessageID() == kMsgID_AnalogStep) moves.push_back(msg);
    // Three frames of two messages each. The move comes first within a frame, so even indexes are
    // moves and odd ones are steps.
    ASSERT_EQ(moves.size(), 6u);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i]->GetMessageID(), i % 2 ? kMsgID_AnalogStep : kMsgID_AnalogMove);
        EXPECT_EQ(moves[i]->GetPayloadULong(0), 200u);
        // Slot 1 is the direction, 0 for forward and 2 for a step to the left; slot 2 is the
        // amount, zero for a soldier who wants to stand still.
        EXPECT_EQ(moves[i]->GetPayloadInt(1), i % 2 ? 2 : 0);
        EXPECT_EQ(moves[i]->GetPayloadFloat(2), 0.0f);
    }
}

struct StepLog {
    std::vector<std::uint32_t> steps;
    // The sink is a plain function pointer with a context pointer, so a static member takes the
    // log back out of self.
    static void Add(void* self, std::uint32_t step) { static_cast<StepLog*>(self)->steps.push_back(step); }
};

TEST_F(HumanAITest, TheFrameRunsItsStepsInOrderAndAPlayersStopsAtCollisions) {
    HumanAI& ai = Enlisted(200, KQVector3(5, 5, 0));
    HumanAI& player = Enlisted(201, KQVector3(9, 9, 0), false);
    StepLog log;
    // The sink is set on the class, not on one AI, so it hears both soldiers. It points at a local
    // log and has to be taken off again before the test returns.
    HumanAI::SetStepSink(&StepLog::Add, &log);
    Frame(ai);
    std::vector<std::uint32_t> all;
    for (std::uint32_t i = 1; i <= 25; ++i) all.push_back(i);
    EXPECT_EQ(log.steps, all);
    // Log and recorder are both emptied so that the player's frame is judged on its own and not on
    // what the AI soldier left behind.
    log.steps.clear();
    recorder_.Clear();
    Frame(player);
    HumanAI::SetStepSink(nullptr, nullptr);
    // Only the last step is checked: 13 of the 25 is where a frame ends for a body without the AI
    // control flag.
    EXPECT_EQ(log.steps.back(), 13u) << "a player's soldier only resolves collisions";
    EXPECT_TRUE(recorder_.All().empty()) << "and gets no input of the AI";
}

TEST_F(HumanAITest, AHiddenUnarmedScriptSoldierIsMarkedOnce) {
    HumanAI& ai = Enlisted(200, KQVector3(5, 5, 0));
    team_.SetScriptControlled(true);
    // Handed straight to the body and not through the bus, so the recorder doesn't hear it. The
    // one SetControllerDetectable counted at the end is therefore the AI's own.
    KQGameMessage* hide = KQGameMessage::Create(kMsgID_SetControllerDetectable);
    hide->AddPayloadULong(200);
    hide->AddPayload(false);
    ai.GetSimHuman()->HandleMessage(hide);
    // Create gives the test a reference of its own, which it drops once the body has handled the
    // message.
    hide->Release();
    ASSERT_FALSE(ai.GetSimHuman()->IsDetectable());
    // Three frames, because a marking sent again each frame would give a count of 3 instead of 1.
    for (int frame = 0; frame < 3; ++frame) {
        Tick();
        Frame(ai);
    }
    EXPECT_TRUE(ai.IsMarkedInvalidTarget());
    ASSERT_EQ(recorder_.Count(kMsgID_ControllerIsInvalidTarget), 1u) << "once, when the marking changes";
    EXPECT_EQ(recorder_.Count(kMsgID_SetControllerDetectable), 1u);
    EXPECT_TRUE(recorder_.Last(kMsgID_ControllerIsInvalidTarget)->GetPayloadBool(1));
}

TEST_F(HumanAITest, AStanceRequestKeepsTheEarlierTime) {
    HumanAI& ai = Enlisted(200, KQVector3(5, 5, 0));
    // The second argument is a delay from now. No Tick runs between the requests, so 2.0, 5.0 and
    // 0.5 are measured from the same moment and their times compare directly.
    ai.SetDesiredStance(1, 2.0f);
    const float first = ai.GetStanceTime();
    ai.SetDesiredStance(1, 5.0f);
    EXPECT_EQ(ai.GetStanceTime(), first) << "the same stance later keeps the earlier time";
    ai.SetDesiredStance(1, 0.5f);
    EXPECT_LT(ai.GetStanceTime(), first) << "an earlier one replaces it";
    ai.SetStanceLocked(true);
    // A request that would win on time, being due at once, is still refused: the lock is tested
    // before stance and time matter.
    ai.SetDesiredStance(2, 0.0f);
    EXPECT_EQ(ai.GetDesiredStance(), 1) << "nothing while locked";
}

TEST_F(HumanAITest, TheRestrictionTableAndItsThreeSecondWindow) {
    // Stances are 0 upright, 1 crouched and 2 prone. An allowed wish stands. Otherwise upright and
    // prone fall back to the crouch first and to the far end last, while a barred crouch prefers
    // upright to prone: wanting 1 with upright and prone allowed gives 0.
    const struct {
        std::int32_t wanted;
        bool upright, crouch, prone;
        std::int32_t result;
    } cases[] = {
        {0, true, false, false, 0}, {0, false, true, true, 1}, {0, false, false, true, 2},
        {1, false, true, false, 1}, {1, true, false, true, 0}, {1, false, false, true, 2},
        {2, false, false, true, 2}, {2, true, true, false, 1}, {2, true, false, false, 0},
    };
    std::uint32_t id = 300;
    for (const auto& c : cases) {
        // Packs the row into one number for the failure text: prone in the thousands, the wanted
        // stance in the hundreds, upright in the tens, crouch in the ones. Wanting 1 with upright
        // and prone allowed reads 1110.
        SCOPED_TRACE(c.wanted * 100 + c.upright * 10 + c.crouch + c.prone * 1000);
        // A new soldier for each row, since the 3 s block left by a forced change would otherwise
        // swallow the next row's request.
        HumanAI& ai = Enlisted(id++, KQVector3(5, 5, 0));
        // The small negative delay makes the request already due, so the update below deals with a
        // current wish and not a pending one.
        ai.SetDesiredStance(c.wanted, -0.01f);
        ai.SetAllowedStances(c.upright, c.crouch, c.prone);
        ai.UpdateDesiredStance();
        EXPECT_EQ(ai.GetDesiredStance(), c.result);
        // Six of the nine rows are forced changes; in the other three the wish is allowed, so
        // there is no block to test.
        if (c.result != c.wanted) {
            EXPECT_EQ(ai.GetStanceTime(), ai.GetStanceForcedTime());
            ai.SetDesiredStance(c.wanted, 0.0f);
            EXPECT_EQ(ai.GetDesiredStance(), c.result) << "a forced change blocks requests for 3 s";
            // Thirty-one ticks carry the clock just past the 3 s. The request then goes through
            // although the stance is still barred, because the restrictions are applied in
            // UpdateDesiredStance and not when a request is made.
            for (int i = 0; i < 31; ++i) Tick();
            ai.SetDesiredStance(c.wanted, 0.0f);
            EXPECT_EQ(ai.GetDesiredStance(), c.wanted) << "and only 3 s";
        }
    }
}

// The body looks at 0.1 rad and wants -0.3 rad. The short way is 0.4 rad clockwise through zero;
// the long way would be about 5.88 rad the other way.
TEST_F(HumanAITest, TurningAcrossZeroGoesTheShortWay) {
    HumanAI& ai = Enlisted(200, KQVector3(5, 5, 0));
    SimHuman& body = *ai.GetSimHuman();
    body.GetCurrentState().SetLookHorizAngle(0.1f);
    body.GetCurrentState().SetLookVertAngle(0.0f);
    // Has to follow the two angle setters: the desired state starts from the body's current look,
    // and the turn is measured from there.
    ai.ResetDesiredState();
    ai.SetDesiredLook(KQVector3(std::cos(-0.3f), std::sin(-0.3f), 0.0f));
    ai.SetTurnSmoothly(true);
    ai.UpdateTurning(0.05f);
    // The 0.2356 rad allowed in this time is less than the 0.4 rad needed, so he is still turning.
    // The result is 0.1 - 0.2356 = -0.1356, held as about 6.148 after the wrap.
    const float after = ai.GetDesiredState()->GetLookHorizAngle();
    // At the lazy rate of 4.71 rad/s a twentieth of a second turns 0.2356 rad clockwise.
    EXPECT_NEAR(after, kTwoPi + 0.1f - 0.2356f, 1e-3f);
    ai.ApplyDesiredState();
    mgr_->Update();
    // The message carries the difference from the body's angle, not the new angle: about 6.148 -
    // 0.1 = 6.048, which is the clockwise 0.2356 written as a positive turn.
    const KQGameMessage* turn = recorder_.Last(kMsgID_AnalogTurn);
    ASSERT_NE(turn, nullptr);
    EXPECT_NEAR(Payload(turn, 1), kTwoPi - 0.2356f, 1e-3f) << "the difference wrapped into [0, 2 pi)";
    EXPECT_EQ(Payload(turn, 2), 1.0f);
}

// Three passes over one body, each building on what the previous one delivered: a pure strafe, the
// change to walking forward, and walking on.
TEST_F(HumanAITest, TheStrafeRatioChoosesTheMessages) {
    HumanAI& ai = Enlisted(200, KQVector3(5, 5, 0));
    ai.ResetDesiredState();
    ai.StrafeLeft();
    ai.ApplyDesiredState();
    mgr_->Update();
    EXPECT_EQ(recorder_.Count(kMsgID_AnalogMove), 0u) << "a ratio of 1: only the step";
    ASSERT_EQ(recorder_.Count(kMsgID_AnalogStep), 1u);
    EXPECT_EQ(recorder_.Last(kMsgID_AnalogStep)->GetPayloadInt(1), 2);
    EXPECT_NEAR(Payload(recorder_.Last(kMsgID_AnalogStep), 2), 0.62f, 1e-5f) << "the normal pace + 0.02";
    // Puts the strafe on the body itself. Without this the next pass would not be a change from
    // strafing to walking.
    Deliver(*ai.GetSimHuman());
    EXPECT_NE(ai.GetSimHuman()->GetSideAmount(), 0.0f);
    recorder_.Clear();
    ai.ResetDesiredState();
    ai.MoveForward();
    ai.ApplyDesiredState();
    mgr_->Update();
    ASSERT_EQ(recorder_.Count(kMsgID_AnalogMove), 1u) << "a ratio of 0: the move";
    EXPECT_EQ(recorder_.Last(kMsgID_AnalogMove)->GetPayloadInt(1), 0);
    ASSERT_EQ(recorder_.Count(kMsgID_AnalogStep), 1u) << "and the zero step that ends the strafe";
    EXPECT_EQ(Payload(recorder_.Last(kMsgID_AnalogStep), 2), 0.0f);
    // The body now has the zero step as well, so the third pass finds no strafe left to end.
    Deliver(*ai.GetSimHuman());
    recorder_.Clear();
    ai.ResetDesiredState();
    ai.MoveForward();
    ai.ApplyDesiredState();
    mgr_->Update();
    EXPECT_EQ(recorder_.Count(kMsgID_AnalogStep), 0u) << "no step message once the body walks straight";
}

// Asks for everything at once, contradictory pairs included: both peeks and both stance changes go
// out, since ApplyDesiredState compares each with the body and doesn't weigh them against each
// other.
TEST_F(HumanAITest, EveryDifferenceGoesOutInTheTablesOrder) {
    HumanAI& ai = Enlisted(200, KQVector3(5, 5, 0));
    ai.ResetDesiredState();
    SimHumanState& want = *ai.GetDesiredState();
    want.SetActionFlag(SimHumanState::kAction_PeekLeft, true);
    want.SetActionFlag(SimHumanState::kAction_PeekRight, true);
    want.SetActionFlag(SimHumanState::kAction_LowerStance, true);
    want.SetActionFlag(SimHumanState::kAction_RaiseStance, true);
    // Offsets from the current look and not fixed angles, so there is a difference to send
    // whatever way the body faces.
    want.SetLookHorizAngle(want.GetLookHorizAngle() + 0.5f);
    want.SetLookVertAngle(want.GetLookVertAngle() + 0.25f);
    ai.RequestUseItem();
    ai.RequestReload();
    // Item 1 has to come out as SelectSlot1; slot 0 is listened for too, so a wrong slot would
    // show in the list.
    want.SetSelectedItem(1);
    ai.RequestNextSelective();
    ai.RequestPerformAction();
    ai.ApplyDesiredState();
    mgr_->Update();
    // The move and the step end the list although no movement was asked for; they are the zero
    // messages of a standing soldier.
    const std::vector<std::uint16_t> order = {kMsgID_PeekLeft,   kMsgID_PeekRight,      kMsgID_DropStance,  kMsgID_RaiseStance,
                                              kMsgID_AnalogTurn, kMsgID_AnalogLook,     kMsgID_UseItem,     kMsgID_ChangeMagazine,
                                              kMsgID_SelectSlot1, kMsgID_NextSelective, kMsgID_PerformAction, kMsgID_AnalogMove,
                                              kMsgID_AnalogStep};
    // Compares the whole list, so an extra or repeated message among the recorded ids fails the
    // test just as a wrong order does.
    EXPECT_EQ(recorder_.IDs(), order);
    for (const KQGameMessage* msg : recorder_.All()) EXPECT_EQ(msg->GetPayloadULong(0), 200u) << msg->GetMessageID();
    EXPECT_EQ(recorder_.Last(kMsgID_NextSelective)->GetPayloadUChar(2), 255);
    EXPECT_TRUE(recorder_.Last(kMsgID_PeekLeft)->GetPayloadBool(1));
}

TEST_F(HumanAITest, OnTheWaypointArrivesWithoutALook) {
    HumanAI& ai = Enlisted(200, KQVector3(5, 5, 0));
    ai.SetDesiredLook(KQVector3(0, 1, 0));
    // The target is the soldier's own position, so there is no direction to take from it. He
    // counts as arrived and the look set before must survive unchanged.
    EXPECT_TRUE(ai.MoveTowards(KQVector3(5, 5, 0), true, nullptr));
    EXPECT_EQ(ai.GetDesiredLook().y, 1.0f);
    EXPECT_FALSE(ai.MoveTowards(KQVector3(5, 9, 0), true, nullptr)) << "a point behind: turn first";
}

// The side a soldier steps to clear a line of fire is his name's: the same for any object
// number he is given (one soldier more in a mission gives everyone made after him another),
// and not the same for every name.
TEST_F(HumanAITest, TheSidestepsSideFollowsTheNameNotTheNumber) {
    // The names are the test data: each is tried under two numbers, and the set has to yield both
    // sides at least once.
    const char* names[] = {"Sentry", "Radio", "Guard", "Pumpman", "_Ora Vane", "_Bram Holt", "_Tova Irre", "Kell"};
    std::uint32_t id = 300;
    int lefts = 0;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        bool left[2] = {};
        for (bool& side : left) {
            // The number rises by one for each soldier, so a name gets an even one and then an odd
            // one: 300 and 301 for the first, 302 and 303 for the next. The position follows it,
            // keeping the soldiers 1 m apart.
            HumanAI& ai = Enlisted(id, KQVector3(5.0f + static_cast<float>(id - 300), 5, 0));
            ai.SetName(name);
            ai.ResetDesiredState();
            ai.SidestepByName();
            const SimHumanState& want = *ai.GetDesiredState();
            // Not equal on two flags means exactly one is set; neither or both would fail.
            EXPECT_NE(want.IsMovingLeft(), want.IsMovingRight()) << "a strafe to one side";
            side = want.IsMovingLeft();
            ++id;
        }
        EXPECT_EQ(left[0], left[1]) << "an even and an odd number";
        lefts += left[0];
    }
    EXPECT_GT(lefts, 0);
    EXPECT_LT(lefts, 8) << "both sides among the names";
}

TEST_F(HumanAITest, OfTwoBumpingSoldiersTheHigherNumberStepsAside) {
    BuildFlatMesh();
    HumanAIFactory factory;
    // The manager gets its soldier AIs from the factory in force. This one is a local, so the
    // previous one is put back at the end, after the manager has been deleted.
    IHumanAIFactory* previous = IHumanAIFactory::Set(&factory);
    VokAIMgr* mgr = VokAIMgr::Create();
    ASSERT_EQ(mgr->Initialize(), 0);
    ASSERT_TRUE(mgr->CreateCompanyAI(0, "company") && mgr->CreatePlatoonAI(0, 0, "platoon") &&
                mgr->CreateFireTeamAI(0, 0, 0, "team", true));
    const struct {
        const char* why;
        std::int32_t first, second;
        bool firstSteps, secondSteps;
    } cases[] = {
        {"the higher number steps aside", 1, 5, false, true},
        {"equal numbers: neither", 5, 5, false, false},
    };
    std::uint32_t id = 400;
    // Runs on across the cases, because the soldiers of both pairs join the same fire team and
    // each needs a place of his own.
    std::uint32_t member = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each pair well away from the one before.
        const float y = 5.0f + 4.0f * static_cast<float>(id - 400);
        // The pair starts 0.9 m apart and the move further down leaves 0.4 m, which makes the
        // contact. With 400 and 402 as first numbers the pairs stand at y 5 and 13.
        SimHuman& a = Soldier(id, KQVector3(5, y, 0));
        SimHuman& b = Soldier(id + 1, KQVector3(5.9f, y, 0));
        HumanAI* ais[2] = {};
        for (SimHuman* s : {&a, &b}) {
            s->SetControlFlags(SimHuman::kControl_AI);
            // Made through the manager and not by Enlisted, so that each AI can be looked up by
            // its soldier's number.
            ASSERT_TRUE(mgr->CreateHumanAI(0, 0, 0, member++, "soldier", s->GetGameObjectID()));
            HumanAI* ai = HumanAI::Of(mgr->GetHumanAIByID(s->GetGameObjectID()));
            ASSERT_NE(ai, nullptr);
            ai->BindBody(s);
            ais[s == &b] = ai;
        }
        ais[0]->SetAvoidancePriority(c.first);
        ais[1]->SetAvoidancePriority(c.second);
        Move(a, KQVector3(5.5f, y, 0));
        ASSERT_GT(a.GetNumCollidedControllers(), 0) << "they touch";
        // Clears the wishes first, so that any movement found afterwards comes from FixPosition
        // alone.
        for (HumanAI* ai : ais) ai->ResetDesiredState();
        EXPECT_EQ(ais[0]->FixPosition(), c.firstSteps);
        // Only the first soldier walked, yet the second may be the one to give way: the contact
        // counts for both, and the priority decides, not who bumped into whom.
        EXPECT_EQ(ais[1]->FixPosition(), c.secondSteps);
        EXPECT_EQ(ais[1]->GetDesiredState()->IsMoving(), c.secondSteps);
        EXPECT_FALSE(ais[0]->GetDesiredState()->IsMoving());
        id += 2;
    }
    delete mgr;
    IHumanAIFactory::Set(previous);
}

TEST_F(HumanAITest, TheVehicleLane) {
    // The vehicle stands at the origin and heads along +x with a lane of 3.5 to each side. At y 3
    // he is inside, at y 4 outside, and at x -1 the vehicle has already passed him.
    const struct {
        const char* why;
        KQVector3 at;
        bool steps;
    } cases[] = {
        {"in front within 3.5", KQVector3(10, 3, 0), true},
        {"beside the lane", KQVector3(10, 4, 0), false},
        {"behind", KQVector3(-1, 0.5f, 0), false},
    };
    std::uint32_t id = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        HumanAI& ai = Enlisted(id++, c.at);
        ai.ResetDesiredState();
        // Kept to prove that a soldier who need not move isn't turned either.
        const KQVector3 before = ai.GetDesiredState()->GetLookDirection();
        ai.StepAsideFromVehicle(KQVector3(0, 0, 0), KQVector3(1, 0, 0), 3.5f);
        // He clears the lane by turning square to it and walking forward, not by strafing, so the
        // look and the forward flag have to change together.
        EXPECT_EQ(ai.GetDesiredState()->IsMovingForward(), c.steps);
        if (c.steps) {
            EXPECT_NEAR(ai.GetDesiredState()->GetLookDirection().y, 1.0f, 1e-5f) << "away from the line";
            EXPECT_NEAR(ai.GetDesiredState()->GetLookHorizAngle(), 1.5707964f, 1e-5f) << "the angle the turn is sent by";
        } else {
            EXPECT_EQ(ai.GetDesiredState()->GetLookDirection().y, before.y);
        }
    }
}

// Eight stops at x 3, 5 and so on up to 17 go into a trail of seven. Index 0 is the last stop, 17;
// index 6 is the second, 5; the first, 3, is gone.
TEST_F(HumanAITest, TheTrailKeepsSevenPointsNewestFirst) {
    HumanAI& ai = Enlisted(200, KQVector3(1, 1, 0));
    SimHuman& body = *ai.GetSimHuman();
    for (int i = 1; i <= 8; ++i) {
        body.SetMovingForward(true);
        Put(body, KQVector3(1.0f + 2.0f * static_cast<float>(i), 1, 0));
        Tick();
        ai.Update();
    }
    ASSERT_EQ(ai.GetNumRoutePoints(), 7u);
    EXPECT_EQ(ai.GetRoutePoint(0).x, 17.0f);
    EXPECT_EQ(ai.GetRoutePoint(6).x, 5.0f) << "the oldest dropped out";
}

TEST_F(HumanAITest, CatchUpBeginsBeyondTheLeashAndFiveAndEndsWithinIt) {
    HumanAI& ai = Enlisted(200, KQVector3(0, 0, 0));
    // The soldier stands at the origin, so x is the distance itself. The leash is 40: the mode
    // begins beyond 45 and ends at 40, and the 5 between keep it from flickering on and off.
    const KQVector3 far(45.01f, 0, 0), edge(45.0f, 0, 0), inside(40.0f, 0, 0), between(42.0f, 0, 0);
    ai.UpdateCatchUpMode(&edge);
    EXPECT_FALSE(ai.IsInCatchUpMode()) << "exactly 5 beyond does not";
    ai.UpdateCatchUpMode(&far);
    EXPECT_TRUE(ai.IsInCatchUpMode());
    // 42 would not start the mode, but it doesn't end it either; the answer in this band depends
    // on the state before.
    ai.UpdateCatchUpMode(&between);
    EXPECT_TRUE(ai.IsInCatchUpMode()) << "only the leash itself ends it";
    ai.UpdateCatchUpMode(&inside);
    EXPECT_FALSE(ai.IsInCatchUpMode());
    ai.UpdateCatchUpMode(&far);
    ai.UpdateCatchUpMode(nullptr);
    EXPECT_FALSE(ai.IsInCatchUpMode()) << "no player soldier ends it at once";
}

TEST_F(HumanAITest, CatchUpSwitchesCollisionsOffAndSpeedsUp) {
    HumanAI& ai = Enlisted(200, KQVector3(0, 0, 0));
    const KQVector3 far(60.0f, 0, 0);
    // 60 is well beyond the 45 that starts the mode.
    ai.UpdateCatchUpMode(&far);
    ai.ResetDesiredState();
    ai.ApplyDesiredState();
    mgr_->Update();
    ASSERT_EQ(recorder_.Count(kMsgID_SetDoHumanCollisions), 1u);
    EXPECT_FALSE(recorder_.Last(kMsgID_SetDoHumanCollisions)->GetPayloadBool(1));
    ASSERT_EQ(recorder_.Count(kMsgID_SetDoTreeCollisions), 1u);
    ASSERT_EQ(recorder_.Count(kMsgID_SetHumanSpeedMultiplier), 1u);
    EXPECT_EQ(Payload(recorder_.Last(kMsgID_SetHumanSpeedMultiplier), 1), 1.5f);
    // The body takes over the switches and the speed. The second pass then compares equal and
    // sends nothing, which the count of 0 below relies on.
    Deliver(*ai.GetSimHuman());
    recorder_.Clear();
    ai.ResetDesiredState();
    ai.ApplyDesiredState();
    mgr_->Update();
    EXPECT_EQ(recorder_.Count(kMsgID_SetDoHumanCollisions), 0u) << "sent only on a difference";
}

TEST_F(HumanAITest, AvoidingATreeTurnsByTheClearance) {
    HumanAI& ai = Enlisted(200, KQVector3(5, 5, 0));
    // The pine 1.5 m ahead and a little left, its cylinder 0.3 m.
    const KQVector3 pine(6.5f, 5.2f, 0.0f);
    ASSERT_TRUE(ai.AvoidSpot(pine, 0.3f, 2.0f, KQVector3(15, 5, 0)));
    // Clearance is the gap between the tree's cylinder and the soldier's own: the distance between
    // centres, about 1.513, less both radii.
    const float clearance = std::sqrt(1.5f * 1.5f + 0.2f * 0.2f) - 0.3f - ai.GetSimHuman()->GetCollisionRadius();
    // The turn grows evenly from nothing at a clearance of 2 m to a quarter turn at contact; 1 m
    // would give 0.785 rad. The minus sign is a turn to the right, as the pine lies to the left of
    // his way along +x.
    const float turn = -(2.0f - clearance) * 1.5708f / 2.0f;
    EXPECT_NEAR(ai.GetDesiredLook().x, std::cos(turn), 1e-4f);
    EXPECT_NEAR(ai.GetDesiredLook().y, std::sin(turn), 1e-4f) << "to the right of a tree on the left";
    EXPECT_FALSE(ai.AvoidSpot(KQVector3(3, 5, 0), 0.3f, 2.0f, KQVector3(15, 5, 0))) << "a spot behind is passed";
}

TEST_F(HumanAITest, AnAlertOnTheRidingStanceStandsUnlessLocked) {
    HumanAI& ai = Enlisted(200, KQVector3(5, 5, 0));
    ai.GetSimHuman()->SetStance(3);
    // Both the body and the wish are put at stance 3, so the change to 0 below can come only from
    // the alert.
    ai.SetDesiredStance(3, -0.01f);
    ai.SetAlertLevel(2);
    EXPECT_EQ(ai.GetDesiredStance(), 0);
    HumanAI& locked = Enlisted(201, KQVector3(7, 5, 0));
    locked.GetSimHuman()->SetStance(3);
    locked.SetDesiredStance(3, -0.01f);
    // The lock has to be on before the level is set, since it is the setting of the level that
    // makes him stand up.
    locked.SetAlertLocked(true);
    locked.SetAlertLevel(2);
    EXPECT_EQ(locked.GetDesiredStance(), 3);
}

// A body in stance 3 on the ground stands when asked; the same body seated in a vehicle holds
// its seat, so its AI asks nothing, frame after frame, whatever stance it wants.
TEST_F(HumanAITest, ASeatedRiderAsksForNoStanceChange) {
    // The raises column says only whether there was any request, while drops is an exact count.
    const struct {
        bool seated;
        std::int32_t wanted;
        std::size_t raises, drops;
    } cases[] = {{false, 0, 1, 0}, {true, 0, 0, 0}, {true, 1, 0, 0}, {true, 2, 0, 0}};
    std::uint32_t id = 200;
    for (const auto& c : cases) {
        recorder_.Clear();
        HumanAI& ai = Enlisted(id, KQVector3(5.0f + static_cast<float>(id - 200) * 3.0f, 5, 0));
        SimHuman& body = *ai.GetSimHuman();
        // Seating alone puts the body in stance 3; on the ground the test sets it. The check below
        // makes sure both kinds start alike.
        if (c.seated) body.AttachToVehicle(body.GetWorldPosition(), KQQuat(), nullptr, 77, 0);
        else body.SetStance(3);
        ASSERT_EQ(body.GetStance(), 3);
        ai.SetDesiredStance(c.wanted, -0.01f);
        for (int frame = 0; frame < 3; ++frame) Frame(ai);
        // Reduced to yes or no because the messages never reach the body here: it stays in stance
        // 3 and may be asked again in each of the three frames.
        EXPECT_EQ(recorder_.Count(kMsgID_RaiseStance) > 0 ? 1u : 0u, c.raises) << "seated " << c.seated << " wants " << c.wanted;
        EXPECT_EQ(recorder_.Count(kMsgID_DropStance), c.drops) << "seated " << c.seated << " wants " << c.wanted;
        ++id;
    }
}

// Everything is first set to a value other than the one a respawn should leave, so a member that
// was forgotten shows up.
TEST_F(HumanAITest, RespawnResetsALifeAndKeepsTheRest) {
    HumanAI& ai = Enlisted(200, KQVector3(5, 5, 0));
    ai.SetMoveMode(2);
    ai.SetAvoidancePriority(3);
    ai.SetFormationSlot(4);
    ai.SetStanceLocked(true);
    ai.SetMarkedInvalidTarget(true);
    ai.SetProgressPoint(KQVector3(1, 2, 3));
    ai.SetEngagedThreat(77);
    ai.SetNextLegGoal(KQVector3(4, 4, 0));
    const KQVector3 far(60.0f, 0, 0);
    ai.UpdateCatchUpMode(&far);
    ai.ResetForRespawn();
    EXPECT_EQ(ai.GetMoveMode(), 1);
    // Of two bumping soldiers the higher number steps aside, so after a respawn he yields to
    // anyone with a lower priority number until he is given a new one.
    EXPECT_EQ(ai.GetAvoidancePriority(), 9999);
    EXPECT_EQ(ai.GetFormationSlot(), 0u);
    EXPECT_FALSE(ai.IsStanceLocked());
    EXPECT_EQ(ai.GetEngagedThreatID(), HumanAI::kNoID);
    EXPECT_FALSE(ai.HasNextLegGoal());
    EXPECT_FALSE(ai.IsInCatchUpMode());
    EXPECT_STREQ(ai.GetCurrentBehaviorName(), "* empty *");
    EXPECT_TRUE(ai.IsMarkedInvalidTarget()) << "kept across a respawn";
    // The progress point, like the invalid-target mark, belongs to what a respawn leaves alone.
    EXPECT_EQ(ai.GetProgressPoint().z, 3.0f);
}

TEST_F(HumanAITest, TheStreamFormReadsBackWhatItWrote) {
    HumanAI& ai = Enlisted(200, KQVector3(1, 1, 0));
    SimHuman& body = *ai.GetSimHuman();
    // Three stops at x 3, 5 and 7 give the trail some content, so that its order is tested by the
    // reading back too.
    for (int i = 1; i <= 3; ++i) {
        body.SetMovingForward(true);
        Put(body, KQVector3(1.0f + 2.0f * static_cast<float>(i), 1, 0));
        Tick();
        ai.Update();
    }
    unitai_test::LoadCoverPoints(*ground_.GetCoverPointMgr(),
                                 {CoverPoint(KQVector3(3, 4, 0), 0.0f, KQVector2(-1, 0), KQVector2(1, 0), true)});
    CoverPoint* point = ground_.GetCoverPointMgr()->GetCoverPoint(0, 0);
    // Written once without and once with a cover point, as both forms have to read back to the
    // same state.
    for (const bool cover : {false, true}) {
        SCOPED_TRACE(cover);
        ai.SetCoverPoint(cover ? point : nullptr, KQVector3(3, 3, 0));
        ai.SetAvoidancePriority(12);
        ai.GetAimState().SetAccuracyModifier(0.25f);
        std::ostringstream out;
        ai.Write(out);
        std::istringstream in(out.str());
        VokStreamReader reader(in, "soldier AI");
        // Made with number 0, so the 200 checked below can have come only from the stream.
        HumanAI back(0);
        ASSERT_TRUE(back.Read(reader));
        EXPECT_EQ(back.GetControllerID(), 200u);
        // Read while the soldiers and the map of before stand: bound to neither until linked.
        EXPECT_EQ(back.GetSimHuman(), nullptr);
        EXPECT_FALSE(back.HasCoverPoint());
        // Linking is a second step after reading: it turns the saved references into the body and
        // the cover point, which have to exist by then.
        back.LinkSaved();
        EXPECT_EQ(back.HasCoverPoint(), cover);
        EXPECT_EQ(back.GetNumRoutePoints(), ai.GetNumRoutePoints());
        EXPECT_EQ(back.GetRoutePoint(0).x, 7.0f) << "newest first";
        EXPECT_EQ(back.GetAvoidancePriority(), 12);
        EXPECT_EQ(back.GetAimState().GetAccuracyModifier(), 0.25f) << "the script's accuracy kept";
        std::ostringstream again;
        back.Write(again);
        // Writing the copy again and comparing the bytes covers the members that have no check of
        // their own above.
        EXPECT_EQ(again.str(), out.str());
    }
}

TEST_F(HumanAITest, AStreamOfEightRoutePointsIsRefused) {
    HumanAI& ai = Enlisted(200, KQVector3(1, 1, 0));
    ai.Update();
    std::ostringstream out;
    ai.Write(out);
    std::string bytes = out.str();
    // One update leaves one point in the trail; the offset below is worked out for exactly that
    // length.
    ASSERT_EQ(ai.GetNumRoutePoints(), 1u);
    // The count stands before its one point and the 116 bytes of the members after it, the
    // behaviour name's nine characters among them.
    const std::size_t at = bytes.size() - 116 - 9 - 12 - 4;
    // Proves that the offset hits the count. If the layout of the stream changes, the test stops
    // here instead of altering some other byte.
    ASSERT_EQ(bytes[at], 1);
    // Changes the low byte of the four-byte count from 1 to 8, one more than the seven points a
    // trail holds, so the reader has to refuse it.
    bytes[at] = 8;
    std::istringstream in(bytes);
    VokStreamReader reader(in, "soldier AI");
    HumanAI back(0);
    EXPECT_FALSE(back.Read(reader));
}

// A data manager whose mission environment the test sets: its night flag and prone rule.
class MissionData : public IVokDataMgr {
public:
    // Installs itself as the data manager for as long as it lives and puts the former one back
    // when destroyed, so such objects have to end in the reverse order of their making.
    MissionData() : mPrevious(IVokDataMgr::Set(this)) {}
    ~MissionData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    EnvironmentFile* GetEnvironmentFile() override { return &mEnvironment; }
    // Public so that a test can change the mission's rules between frames; the getter hands out
    // this same object.
    EnvironmentFile mEnvironment;

private:
    IVokDataMgr* mPrevious;
};

TEST_F(HumanAITest, TheMissionsNightAndProneRulesReachTheirSoldiers) {
    BuildFlatMesh();
    MissionData data;
    data.mEnvironment.SetNightVision(true);
    data.mEnvironment.SetProneRestricted(true);
    // The test's team is a scripted one; the player's squad is not.
    FireTeamAI player{0, 0, 1};
    player.SetScriptControlled(false);
    HumanAI& squad = Enlisted(200, KQVector3(5, 5, 0));
    HumanAI& enemy = Enlisted(201, KQVector3(9, 5, 0));
    // Enlisted has put him in the scripted team, so he has to be moved before the first frame.
    squad.SetFireTeam(&player);
    for (HumanAI* ai : {&squad, &enemy}) ai->SetDesiredStance(2, -0.01f);
    Tick();
    Frame(squad);
    Frame(enemy);
    EXPECT_EQ(squad.GetDesiredStance(), 2) << "the player's squad lies down where it likes";
    EXPECT_EQ(enemy.GetDesiredStance(), 1) << "the scripted soldier crouches where he can";
    // Both soldiers ran a frame, so a single toggle means that the scripted one sent none.
    ASSERT_EQ(recorder_.Count(kMsgID_ToggleNightVision), 1u) << "only the squad takes the night from the mission";
    EXPECT_EQ(recorder_.Last(kMsgID_ToggleNightVision)->GetPayloadULong(0), 200u);
    // The message only flips the goggles. Unless the body has taken it, the next frame would still
    // find them off and toggle again.
    Deliver(*squad.GetSimHuman());
    ASSERT_TRUE(squad.GetSimHuman()->IsNightVisionOn());
    recorder_.Clear();
    Tick();
    Frame(squad);
    EXPECT_EQ(recorder_.Count(kMsgID_ToggleNightVision), 0u) << "on, it stays on";
    data.mEnvironment.SetNightVision(false);
    Tick();
    Frame(squad);
    // The body still has them on while the mission now says day, and this mismatch brings one more
    // toggle.
    EXPECT_EQ(recorder_.Count(kMsgID_ToggleNightVision), 1u) << "a day mission turns it off";
}

TEST_F(HumanAITest, TheBackblastZoneAndItsHysteresis) {
    // The shooter at the origin faces +x; his back-blast runs 4 m back, 1 m either side.
    const KQVector3 start(0, 0, 0), end(-4, 0, 0);
    // The zone is 4 long and 1 to either side. While he is already stepping aside it grows to 4.8
    // and 1.25, so 4.4 back or 1.1 beside counts as inside only then. This keeps him from stopping
    // right at the edge.
    const struct {
        const char* why;
        KQVector3 at;
        bool avoiding, strafes;
    } cases[] = {
        {"inside, left of the axis", KQVector3(-2, 0.5f, 0), false, true},
        {"in front of the shooter", KQVector3(1, 0, 0), false, false},
        {"past the zone's end", KQVector3(-4.4f, 0, 0), false, false},
        {"past it, but already clearing: 1.2 times the length", KQVector3(-4.4f, 0, 0), true, true},
        {"beside it", KQVector3(-2, 1.1f, 0), false, false},
        {"beside it, but already clearing: 1.25 times the width", KQVector3(-2, 1.1f, 0), true, true},
    };
    std::uint32_t id = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        HumanAI& ai = Enlisted(id++, c.at);
        if (c.avoiding) {
            // A vehicle's warning keeps him stepping aside this frame.
            ai.SetWarningVehicleID(77);
            Frame(ai);
            ASSERT_TRUE(ai.IsAvoidingVehicle());
        }
        // Drops the movement that the frame above may have asked for, so that IsMoving speaks for
        // the strafe alone; the avoiding state itself remains.
        ai.ResetDesiredState();
        EXPECT_EQ(ai.StrafeFromBackblast(start, end, 1.0f), c.strafes);
        EXPECT_EQ(ai.GetDesiredState()->IsMoving(), c.strafes);
        if (!c.strafes) continue;
        EXPECT_NEAR(ai.GetDesiredState()->GetLookDirection().x, 1.0f, 1e-5f) << "he faces the shooter";
        // Facing +x his left is +y, which leads away from the axis for the rows at y 0.5 and 1.1.
        // The row exactly on the axis has no nearer side and goes left too.
        EXPECT_TRUE(ai.GetDesiredState()->IsMovingLeft()) << "and steps away from the axis";
    }
}

// A held soldier's behaviour (a hostage's or a captive's) that counts who touched him.
class HeldBehavior : public Behavior, public ITouchRescue {
public:
    explicit HeldBehavior(std::int32_t type) : mType(type) {}
    const char* GetName() const override { return "HeldBehavior"; }
    // The type comes from the test row, so this one class can pose as a hostage's, a captive's or
    // an unrelated behaviour.
    std::int32_t Type() const override { return mType; }
    std::uint16_t GetClassID() const override { return 950; }
    // Deletes itself, so it has to be made with new and must not be touched after its release.
    void Release() override {
        Reset();
        delete this;
    }
    // Keeps the pair in the order held, toucher; the test checks that order whichever of the two
    // ran his step.
    void OnTouchedBy(HumanAI& held, const HumanAI& toucher) override { mTouches.push_back({&held, &toucher}); }
    std::int32_t mType;
    std::vector<std::pair<const HumanAI*, const HumanAI*>> mTouches;
};

TEST_F(HumanAITest, AHeldSoldierLearnsWhoOfTheOtherSideTouchedHim) {
    BuildFlatMesh();
    HumanAIFactory factory;
    IHumanAIFactory* previous = IHumanAIFactory::Set(&factory);
    VokAIMgr* mgr = VokAIMgr::Create();
    ASSERT_EQ(mgr->Initialize(), 0);
    ASSERT_TRUE(mgr->CreateCompanyAI(0, "company") && mgr->CreatePlatoonAI(0, 0, "platoon") &&
                mgr->CreateFireTeamAI(0, 0, 0, "squad", false) && mgr->CreateFireTeamAI(0, 0, 1, "held", true));
    const struct {
        const char* why;
        std::int32_t heldType;
        bool heldFixes;  // the held soldier's own collision step runs, else the rescuer's
        bool toucherScripted;
        bool told;
    } cases[] = {
        {"a hostage touched: the rescuer's step tells him", kHostageBehaviorType, false, false, true},
        {"a captive touched: his own step tells him", kCaptiveBehaviorType, true, false, true},
        {"another behaviour is told nothing", kRideBehaviorType, false, false, false},
        {"touched by his own side", kCaptiveBehaviorType, true, true, false},
    };
    // Member places are counted for each team separately, since the toucher joins the squad in
    // some rows and the held soldier's own team in another.
    std::uint32_t id = 500, member[2] = {0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const float y = 5.0f + 2.0f * static_cast<float>(id - 500);
        SimHuman& held = Soldier(id, KQVector3(5, y, 0));
        SimHuman& other = Soldier(id + 1, KQVector3(5.9f, y, 0));
        held.SetControlFlags(SimHuman::kControl_AI);
        other.SetControlFlags(SimHuman::kControl_AI);
        ASSERT_TRUE(mgr->CreateHumanAI(0, 0, 1, member[1]++, "held", id));
        const std::uint32_t toucherTeam = c.toucherScripted ? 1 : 0;
        ASSERT_TRUE(mgr->CreateHumanAI(0, 0, toucherTeam, member[toucherTeam]++, "rescuer", id + 1));
        HumanAI* heldAI = HumanAI::Of(mgr->GetHumanAIByID(id));
        HumanAI* toucherAI = HumanAI::Of(mgr->GetHumanAIByID(id + 1));
        ASSERT_TRUE(heldAI && toucherAI);
        heldAI->BindBody(&held);
        toucherAI->BindBody(&other);
        // The AI takes the behaviour over through PushFront; the test keeps the plain pointer only
        // to read the touches while that AI lives.
        auto* behavior = new HeldBehavior(c.heldType);
        heldAI->PushFront(behavior);
        // The one whose step runs walks into the other.
        SimHuman& mover = c.heldFixes ? held : other;
        // The two start 0.9 m apart and either walk leaves 0.5 m: the held one goes from 5 to 5.4,
        // or the rescuer from 5.9 to 5.5.
        Move(mover, KQVector3(c.heldFixes ? 5.4f : 5.5f, y, 0));
        ASSERT_GT(mover.GetNumCollidedControllers(), 0) << "they touch";
        for (HumanAI* ai : {heldAI, toucherAI}) ai->ResetDesiredState();
        (c.heldFixes ? heldAI : toucherAI)->FixPosition();
        // Stops the test on a wrong count, so that the first entry is read only when there is one.
        ASSERT_EQ(behavior->mTouches.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(behavior->mTouches[0].first, heldAI);
            EXPECT_EQ(behavior->mTouches[0].second, toucherAI);
        }
        id += 2;
    }
    delete mgr;
    IHumanAIFactory::Set(previous);
}

}  // namespace
