// The soldier's moving behaviours over a simulated soldier on a flat 20 x 20 m mesh: the
// delay's wait, the location's first run (the merge with the next leg, the goal already
// reached), its arrival table, a direct leg that never paths or strafes, the stuck cycle, the
// move mode given back after no path; a ride to no vehicle and a medic without a patient; and
// a stack of the moving classes written and read back, with the reads that must fail.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/PlanStepBehaviors.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/VokStreamReader.h"
#include "human/collision/CollisionFixture.h"
#include "simulation/CombatFixture.h"
#include "support/DruvoCapture.h"
#include "unitai/HumanAI.h"

namespace {

using tavrin::test::DruvoCapture;

// The fixture keeps every enlisted AI in ais_ and hands each the same team_, so the team must
// outlive them; the messages caught by link_ pile up over a whole test.
class SoldierMovesTest : public human_test::CollisionTest {
protected:
    // The base fixture comes up first because the mesh is built on it. The behaviour table is
    // installed before a test reads a stream back into behaviours.
    void SetUp() override {
        CollisionTest::SetUp();
        BuildFlatMesh();
        BehaviorTable::Install();
        aiMgr_ = VokAIMgr::Create();
        ASSERT_EQ(aiMgr_->Initialize(), 0);
    }
    void TearDown() override {
        // The scripts are emptied and the AIs destroyed while the manager and the simulated bodies
        // still exist; only then do the manager and the base fixture go.
        for (auto& ai : ais_) ai->Clear();
        ais_.clear();
        delete aiMgr_;
        CollisionTest::TearDown();
    }
    // The reference stays valid when more soldiers are added, because the vector holds pointers
    // and only those move. The body gets its AI control flag before it is bound.
    HumanAI& Enlisted(std::uint32_t id, const KQVector3& at) {
        SimHuman& s = Soldier(id, at);
        s.SetControlFlags(SimHuman::kControl_AI);
        ais_.push_back(std::make_unique<HumanAI>(id));
        HumanAI& made = *ais_.back();
        made.SetName("Brask");
        made.SetFireTeam(&team_);
        made.BindBody(&s);
        return made;
    }
    // The soldier stands at the point, and his AI knows it.
    static void Stand(HumanAI& ai, const KQVector3& at) {
        Put(*ai.GetSimHuman(), at);
        ai.BindSimHuman();
    }
    // One call is one step of the behaviour. The flag starts out false, so a behaviour that leaves
    // it alone counts as not done, and none of those run here may ask for a further behaviour.
    static bool Run(Behavior& behavior, HumanAI& ai) {
        bool completed = false;
        Behavior* add = nullptr;
        behavior.ExecuteHuman(&ai, completed, add);
        EXPECT_EQ(add, nullptr);
        return completed;
    }
    // Time passes in ticks of 0.1 s. The small margin absorbs the rounding of the summed floats:
    // 0.5 gives the steps 0.0 to 0.4, five ticks, where a sum just under 0.5 could otherwise add a
    // sixth. Zero seconds give no tick.
    void Wait(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-3f; t += 0.1f) Tick();
    }
    // The text is read as a C string from byte 12 of a record. A part of the line is enough for a
    // match, and a line from an earlier step of the same test counts too.
    bool Heard(const std::string& text) const {
        for (const auto& record : link_.Records(5))
            if (std::string(reinterpret_cast<const char*>(record.data() + 12)).find(text) != std::string::npos)
                return true;
        return false;
    }
    // The caller owns the result until it is pushed onto a script, whose Clear then gives it back;
    // one that is not pushed needs a Release.
    static LocationBehavior* Walk(const KQVector3& goal) {
        LocationBehavior* walk = LocationBehavior::Allocate();
        walk->SetLocation(goal);
        return walk;
    }

    VokAIMgr* aiMgr_ = nullptr;
    FireTeamAI team_{0, 0, 0};
    std::vector<std::unique_ptr<HumanAI>> ais_;
    DruvoCapture link_;
};

// --- delay

TEST_F(SoldierMovesTest, ADelayStartsOnItsFirstRunAndEndsOnlyOnceMoreThanItsTimeHasPassed) {
    struct Case {
        float delay;
        float waited;
        bool done;
    };
    // The time passed must be greater than the delay, not equal to it: 0 > 0 fails, 0 > -1 holds
    // without a tick, 2.0 > 2.0 fails and 2.1 > 2.0 holds.
    const Case cases[] = {{0.0f, 0.0f, false}, {0.0f, 0.1f, true}, {-1.0f, 0.0f, true},
                          {2.0f, 2.0f, false}, {2.0f, 2.1f, true}};
    for (const Case& c : cases) {
        DelayBehavior* delay = DelayBehavior::Allocate();
        delay->SetDelay(c.delay);
        // Starting from true proves that the first run writes false itself.
        bool completed = true;
        Behavior* add = nullptr;
        delay->ExecuteFireTeam(&team_, completed, add);
        EXPECT_FALSE(completed) << "never on the first run: " << c.delay;
        Wait(c.waited);
        // The second run goes through another entry point than the first, so the two must share
        // one start time. The null shows that the delay needs nothing from the vehicle.
        delay->ExecuteVehicle(nullptr, completed, add);
        EXPECT_EQ(completed, c.done) << c.delay << " after " << c.waited;
        delay->Release();
    }
}

TEST_F(SoldierMovesTest, AStreamedDelayResumesAgainstItsStartAndAPausedClockHoldsIt) {
    DelayBehavior* delay = DelayBehavior::Allocate();
    delay->SetDelay(1.0f);
    bool completed = false;
    Behavior* add = nullptr;
    // This run sets the start time, so it has to come before the stack is written.
    delay->ExecuteFireTeam(&team_, completed, add);
    Wait(0.5f);
    KQScript stack;
    stack.PushBack(delay);
    std::ostringstream out;
    stack.WriteScript(out);
    KQScript read;
    std::istringstream in(out.str());
    VokStreamReader reader(in, "test");
    ASSERT_TRUE(read.ReadScript(reader));
    auto* back = static_cast<DelayBehavior*>(read.TopBehavior());
    // The stream carries the moment of the start, not the time left, so the copy goes on with the
    // same wait.
    EXPECT_FLOAT_EQ(back->GetStartTime(), delay->GetStartTime());
    clock_->Suspend();
    Wait(2.0f);
    back->ExecuteFireTeam(&team_, completed, add);
    EXPECT_FALSE(completed) << "the paused clock kept the wait at 0.5 s";
    clock_->Unsuspend();
    // With the 0.5 s from before the pause this makes 1.1 s of running clock, just over the delay
    // of 1 s; the 2 s of the pause do not count.
    Wait(0.6f);
    back->ExecuteFireTeam(&team_, completed, add);
    EXPECT_TRUE(completed);
    stack.Clear();
    read.Clear();
}

// --- location

TEST_F(SoldierMovesTest, AGoalBesideTheNextLegsEndsAtOnceAndOneAlreadyReachedOnItsFirstWalk) {
    HumanAI& ai = Enlisted(200, KQVector3(3, 3, 0));
    LocationBehavior* first = Walk(KQVector3(10.0f, 10.0f, 0.0f));
    // Both legs must be on the soldier's script before the run, since the first finds its follower
    // there. Their goals lie 0.1 m apart.
    ai.PushBack(first);
    ai.PushBack(Walk(KQVector3(10.1f, 10.0f, 0.0f)));
    EXPECT_TRUE(Run(*first, ai));
    EXPECT_TRUE(Heard("Immediate goal and next goal are very close - moving on to next goal"));
    // The merge is decided before the leg hands its goal to the AI, so the AI's goal is still at
    // its initial zero.
    EXPECT_EQ(ai.GetGoal(), KQVector3(0.0f, 0.0f, 0.0f)) << "nothing was walked";
    ai.Clear();

    // The goal is the very spot he stands on, so the first run both starts the leg and finds it
    // finished. It was not pushed onto a script and is released by hand.
    LocationBehavior* here = Walk(ai.GetLocation());
    here->SetDirect();
    EXPECT_TRUE(Run(*here, ai));
    EXPECT_TRUE(Heard("Brask has reached his spot"));
    here->Release();
}

TEST_F(SoldierMovesTest, ArrivalCountsWithinTheToleranceAndPastTheGoalAlongTheWayCome) {
    struct Case {
        KQVector3 at;
        bool arrived;
        const char* what;
    };
    // All cases come from (5, 10), so the way points along +x to the goal at (10, 10). At x = 9 he
    // still has 1 m to go, at x = 11 he is 1 m past it. At (10, 11) he is level with the goal but
    // not past it, and 1 m is more than 0.02.
    const Case cases[] = {
        {{7.0f, 10.0f, 0.0f}, false, "beyond the radius"},
        {{10.01f, 10.0f, 0.0f}, true, "within 0.02"},
        {{9.0f, 10.0f, 0.0f}, false, "inside the radius, short of the goal"},
        {{11.0f, 10.0f, 0.0f}, true, "past it along the travel direction"},
        {{10.0f, 11.0f, 0.0f}, false, "beside it"},
    };
    HumanAI& ai = Enlisted(200, KQVector3(5, 10, 0));
    for (const Case& c : cases) {
        // Each case starts again from the same point, because the first run fixes the travel
        // direction from where he stands; only after that is he moved to the tested spot.
        Stand(ai, KQVector3(5.0f, 10.0f, 0.0f));
        LocationBehavior* walk = Walk(KQVector3(10.0f, 10.0f, 0.0f));
        walk->SetDirect();
        ASSERT_FALSE(Run(*walk, ai));
        EXPECT_FLOAT_EQ(walk->GetTravelDirection().x, 1.0f);
        Stand(ai, c.at);
        EXPECT_EQ(Run(*walk, ai), c.arrived) << c.what;
        walk->Release();
    }
}

TEST_F(SoldierMovesTest, ADirectLegNeverPathsNorStrafesEvenWhenItMakesNoProgress) {
    HumanAI& ai = Enlisted(200, KQVector3(1, 1, 0));
    LocationBehavior* leg = Walk(KQVector3(15.0f, 15.0f, 0.0f));
    leg->SetDirect();
    // Eighty ticks are 8 s, well over the 3.1 s after which an ordinary leg without progress
    // counts as stuck.
    for (int i = 0; i < 80; ++i) {
        EXPECT_FALSE(Run(*leg, ai));
        Tick();
    }
    EXPECT_FALSE(leg->NeedsPath());
    EXPECT_FALSE(leg->IsStuck());
    EXPECT_FALSE(Heard("stuck"));
    leg->Release();
}

TEST_F(SoldierMovesTest, ASoldierWithoutProgressStrafesToTheMeshSideRepathsThenStrafesTheOtherWay) {
    // Both ends on one triangle of the first quad: no path is needed.
    HumanAI& ai = Enlisted(200, KQVector3(0.2f, 0.05f, 0));
    LocationBehavior* walk = Walk(KQVector3(1.9f, 0.05f, 0.0f));
    // The goal is only 1.7 m away, so the radius is made small to keep an arrival from ending the
    // leg before it can get stuck.
    walk->SetArrivalRadius(0.01f);
    ASSERT_FALSE(Run(*walk, ai));
    // One run starts the leg, and the next, 3.1 s later from the same place, finds no progress.
    // Nothing is noticed between runs, so each wait needs a run after it.
    Wait(3.1f);
    ASSERT_FALSE(Run(*walk, ai));
    EXPECT_TRUE(walk->IsStuck());
    EXPECT_TRUE(walk->IsStrafing());
    // He heads along +x, so his left is towards larger y, where the rest of the mesh lies.
    EXPECT_TRUE(walk->IsStrafingLeft()) << "ahead and left of him lies on the mesh";
    EXPECT_TRUE(Heard("Brask: LocationBehavior is stuck - strafing left"));
    EXPECT_FALSE(ai.CanStrafeToWaypoint());
    // The strafe is over after 1.1 s. The run that ends it only repaths; a further 3.1 s without
    // progress are needed before he tries the other side.
    Wait(1.1f);
    Run(*walk, ai);
    EXPECT_TRUE(Heard("Brask: LocationBehavior stuck strafe complete - repathing"));
    EXPECT_FALSE(walk->IsStrafing());
    Wait(3.1f);
    Run(*walk, ai);
    EXPECT_TRUE(Heard("Brask: LocationBehavior still stuck - strafing right"));
    EXPECT_TRUE(walk->IsStrafing());
    walk->Release();
}

TEST_F(SoldierMovesTest, TheMoveModeComesBackAfterNoPathAndOnlyWhenOneWasSaved) {
    HumanAI& ai = Enlisted(200, KQVector3(1, 1, 0));
    ai.SetMoveMode(1);
    LocationBehavior* walk = Walk(KQVector3(17.0f, 17.0f, 0.0f));
    walk->SetMoveMode(2);
    // The first run saves the soldier's mode 1 and sets the leg's mode 2. The second fails to get
    // a path, ends the leg and puts 1 back.
    EXPECT_FALSE(Run(*walk, ai));
    EXPECT_EQ(ai.GetMoveMode(), 2);
    EXPECT_TRUE(walk->NeedsPath()) << "the goal is on another polygon";
    EXPECT_TRUE(Run(*walk, ai)) << "the test's manager has no path finder";
    EXPECT_TRUE(Heard("Brask: no path from "));
    EXPECT_EQ(ai.GetMoveMode(), 1);
    walk->Release();

    // Merged with the next leg at once: nothing was saved, nothing is given back.
    ai.SetMoveMode(0);
    // The goals are 0.1 m apart, so the leg ends before its mode 2 is applied. A mode given back
    // without one saved would overwrite the soldier's 0.
    LocationBehavior* merged = Walk(KQVector3(5.0f, 5.0f, 0.0f));
    merged->SetMoveMode(2);
    ai.PushBack(merged);
    ai.PushBack(Walk(KQVector3(5.0f, 5.1f, 0.0f)));
    EXPECT_TRUE(Run(*merged, ai));
    EXPECT_EQ(ai.GetMoveMode(), 0);
    ai.Clear();
}

// --- ride and medic

TEST_F(SoldierMovesTest, ARideToNoVehicleEndsAtOnceWithNothingSentAndAMedicWithoutPatientWaits) {
    simulation_test::MessageRecorder sent;
    sent.Listen({kMsgID_EnterVehicle, kMsgID_ExitVehicle});
    HumanAI& ai = Enlisted(200, KQVector3(3, 3, 0));
    RideBehavior* ride = RideBehavior::Allocate();
    ride->SetVehicleName(KQString("No Such Truck"));
    EXPECT_TRUE(Run(*ride, ai));
    ride->Release();
    // The count is taken after this update, so a message that is delivered only here would still
    // show.
    mgr_->Update();
    EXPECT_EQ(sent.Count(kMsgID_EnterVehicle), 0u);
    sent.Stop();

    // Without a patient id the medic keeps looking and stays in the find state; with an id that
    // leads to nobody, as below, he is done on the first run.
    MedicBehavior* waiting = MedicBehavior::Allocate();
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(Run(*waiting, ai)) << "no patient: never done";
        Tick();
    }
    EXPECT_EQ(waiting->GetMedicState(), MedicBehavior::kFind);
    waiting->Release();

    MedicBehavior* nobody = MedicBehavior::Allocate();
    nobody->SetPatientID(4242);
    EXPECT_TRUE(Run(*nobody, ai)) << "an id that names no soldier ends the treatment";
    nobody->Release();
}

// --- stream forms

std::string Written(const KQScript& script) {
    std::ostringstream out;
    script.WriteScript(out);
    return out.str();
}

// Both must hold: the script accepts what it read, and the reader has met no error on the way.
bool Reads(const std::string& bytes, KQScript& into) {
    std::istringstream in(bytes);
    VokStreamReader reader(in, "test");
    return into.ReadScript(reader) && reader.Ok();
}

TEST_F(SoldierMovesTest, AStackOfTheMovingClassesComesBackFieldForField) {
    KQScript stack;
    DelayBehavior* delay = DelayBehavior::Allocate();
    delay->SetDelay(3.5f);
    stack.PushBack(delay);
    LocationBehavior* walk = Walk(KQVector3(4.0f, 5.0f, 0.5f));
    walk->SetMoveMode(2);
    walk->SetArrivalRadius(0.75f);
    walk->SetStepStraight(true);
    walk->SetAllowStanceChange(false);
    LocationBehavior* leg = Walk(KQVector3(2.0f, 2.0f, 0.0f));
    leg->SetDirect();
    // A behaviour is itself a script, so this leg is written as part of the walk and not as a
    // further entry of the stack.
    walk->PushBack(leg);
    stack.PushBack(walk);
    MoveInFormationBehavior* follow = MoveInFormationBehavior::Allocate();
    follow->SetSpacing(2.5f);
    follow->SetExtraTolerance(0.5f);
    follow->SetFollowLeaderRoute(true);
    stack.PushBack(follow);
    RideBehavior* ride = RideBehavior::Allocate();
    ride->SetVehicleName(KQString("Pump Truck"));
    ride->SetSeatFlag(true);
    stack.PushBack(ride);
    MedicBehavior* medic = MedicBehavior::Allocate();
    stack.PushBack(medic);
    CoverAreaBehavior* cover = CoverAreaBehavior::Allocate();
    cover->SetArea(KQVector3(1, 2, 3), KQVector3(0, 1, 0), 0.5f);
    stack.PushBack(cover);
    ProbeBehavior* probe = ProbeBehavior::Allocate();
    probe->SetTarget(KQVector3(9, 9, 0));
    stack.PushBack(probe);

    const std::string bytes = Written(stack);
    KQScript read;
    ASSERT_TRUE(Reads(bytes, read));
    // Writing the copy again compares all stored fields at once, including those without a getter.
    // A field left out of the stream would not show here.
    EXPECT_EQ(Written(read), bytes);
    std::vector<std::int32_t> types;
    for (const Behavior* b = read.TopBehavior(); b; b = b->GetNext()) types.push_back(b->Type());
    EXPECT_EQ(types, (std::vector<std::int32_t>{kDelayBehaviorType, kLocationBehaviorType, kMoveInFormationBehaviorType,
                                                kRideBehaviorType, kMedicBehaviorType, kCoverAreaBehaviorType,
                                                kProbeBehaviorType}));
    const auto* walkBack = static_cast<const LocationBehavior*>(read.TopBehavior()->GetNext());
    EXPECT_EQ(walkBack->GetMoveMode(), 2);
    ASSERT_NE(walkBack->TopBehavior(), nullptr);
    EXPECT_TRUE(static_cast<const LocationBehavior*>(walkBack->TopBehavior())->IsDirect());
    stack.Clear();
    read.Clear();
}

TEST_F(SoldierMovesTest, ReadsRefuseStatesOutsideTheirRangeAndALocationHoldingAnotherClass) {
    // Takes over the behaviour and gives it back before returning, so only the bytes remain. The
    // count of behaviours in use at the end relies on this.
    auto single = [](Behavior* b) {
        KQScript s;
        s.PushBack(b);
        std::string bytes = Written(s);
        s.Clear();
        return bytes;
    };
    // After the class id: the empty sub-stack and no next behaviour (two ids of 0), then the
    // class's first field.
    constexpr std::size_t kFirstField = 6;
    // Works on its own copy and overwrites four bytes without changing the length; the offset must
    // leave room for them.
    auto patched = [](std::string bytes, std::size_t at, std::int32_t value) {
        std::memcpy(bytes.data() + at, &value, sizeof value);
        return bytes;
    };
    const std::string ride = single(RideBehavior::Allocate());
    const std::string medic = single(MedicBehavior::Allocate());
    // The medic's state follows its meet point, patient id and flag.
    const std::string location = single(LocationBehavior::Allocate());
    // The approach mode follows goal, direction, two floats, a flag, two modes and three flags.
    const std::size_t approach = kFirstField + 12 + 8 + 8 + 1 + 8 + 3;
    struct Case {
        std::string bytes;
        bool reads;
        const char* what;
    };
    // Each state is tried at its highest valid value and one above, the ride also below zero. The
    // last case loses its final three bytes.
    const Case cases[] = {
        {patched(ride, kFirstField, 2), true, "a ride that got out"},
        {patched(ride, kFirstField, 3), false, "ride state 3"},
        {patched(ride, kFirstField, -1), false, "ride state -1"},
        {patched(medic, kFirstField + 12 + 4 + 1, 4), true, "a medic finished"},
        {patched(medic, kFirstField + 12 + 4 + 1, 5), false, "medic state 5"},
        {patched(location, approach, 2), true, "a strafing-right approach"},
        {patched(location, approach, 3), false, "approach mode 3"},
        {ride.substr(0, ride.size() - 3), false, "a ride cut short"},
    };
    for (const Case& c : cases) {
        KQScript read;
        EXPECT_EQ(Reads(c.bytes, read), c.reads) << c.what;
        // A refused read must leave the script empty, with no half-read behaviour on it.
        EXPECT_EQ(read.IsScriptEmpty(), !c.reads) << c.what;
        read.Clear();
    }
    LocationBehavior* walk = LocationBehavior::Allocate();
    // Pushing and writing accept the foreign class; it is the read that turns it down.
    walk->PushBack(DelayBehavior::Allocate());
    const std::string odd = single(walk);
    KQScript read;
    EXPECT_FALSE(Reads(odd, read)) << "a location's legs are locations";
    EXPECT_EQ(Behavior::mInUse, 0u) << "nothing of the refused reads stayed out of the pools";
}

}  // namespace
