// The soldier's watching, probing and special-order behaviours over a simulated soldier on a
// flat 20 x 20 m mesh: the cover area's end, its watch under the feet and its covering-flag
// timing, its stance table and a missing gun; the probe's stance table and its route; the
// charge placed on the spot or given up without a charge; the laze without a laze waypoint;
// the gun order on no gun; the hostage freed by a touch and the leader changed only by a
// player; the captive's announcement; the team's do-action without a soldier and with one;
// and the stream forms with the reads that must fail.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/ActionBehaviors.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/CaptiveBehaviors.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/TeamDoActionBehavior.h"
#include "frame/messages/VokStreamReader.h"
#include "human/collision/CollisionFixture.h"
#include "support/DruvoCapture.h"
#include "unitai/HumanAI.h"

namespace {

using tavrin::test::DruvoCapture;

// Drives single behaviours step by step on soldiers of one fire team and checks their state, their
// spoken lines and the orders they leave behind. SetUp builds the mesh, the AI manager and the
// team; Enlisted then adds soldiers, tying each body to an AI under the same id. Most tests call a
// behaviour directly through Run, while the hostage, captive and gun-order tests push it on a
// script, because touches, follow-up steps or the team must find it there. Spoken lines are
// captured for the whole test, so their counts add up. The last test needs no soldier: it writes
// scripts to bytes, reads them back and patches state values.
class SoldierActionsTest : public human_test::CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        BuildFlatMesh();
        // The replaced factory is kept for TearDown, since factory_ lives only as long as the
        // fixture.
        previousFactory_ = IHumanAIFactory::Set(&factory_);
        BehaviorTable::Install();
        aiMgr_ = VokAIMgr::Create();
        ASSERT_EQ(aiMgr_->Initialize(), 0);
        aiMgr_->CreateCompanyAI(0, "company");
        aiMgr_->CreatePlatoonAI(0, 0, "platoon");
        team_ = aiMgr_->CreateFireTeamAI(0, 0, 0, "Gate");
        ASSERT_NE(team_, nullptr);
    }
    void TearDown() override {
        // Scripts are emptied while the team and its soldiers still exist, and only then is the
        // manager deleted. team_ is still null if SetUp stopped before making it.
        if (team_) {
            team_->Clear();
            for (std::uint32_t i = 0; i < team_->GetNumMembers(); ++i) team_->GetHumanAI(i)->GetAI().Clear();
        }
        delete aiMgr_;
        IHumanAIFactory::Set(previousFactory_);
        CollisionTest::TearDown();
    }
    // A soldier of the team with his AI in the manager (found by his id), AI-driven or the
    // player's.
    HumanAI& Enlisted(std::uint32_t id, const KQVector3& at, const char* name = "Brask", bool ai = true) {
        SimHuman& s = Soldier(id, at);
        s.SetControlFlags(ai ? SimHuman::kControl_AI : SimHuman::kControl_Avatar);
        // members_ counts up from 0, so the order of the calls decides the slots: the first
        // soldier enlisted is member zero, which the gun order relies on.
        HumanAI* made = HumanAI::Of(aiMgr_->CreateHumanAI(0, 0, 0, members_++, name, id));
        EXPECT_NE(made, nullptr);
        made->BindBody(&s);
        return *made;
    }
    // Executes the behaviour without putting it on the soldier's script, so whatever appears on
    // that script was put there by the behaviour. None of the behaviours run this way may ask for
    // another to be added.
    static bool Run(Behavior& behavior, HumanAI& ai) {
        bool completed = false;
        Behavior* add = nullptr;
        behavior.ExecuteHuman(&ai, completed, add);
        EXPECT_EQ(add, nullptr);
        return completed;
    }
    // Counts records that contain the text, not occurrences within one record, and looks at all
    // captured since the fixture was made. A count of 1 after many runs therefore means the line
    // was not repeated.
    std::size_t Heard(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& record : link_.Records(5))
            if (std::string(reinterpret_cast<const char*>(record.data() + 12)).find(text) != std::string::npos) ++n;
        return n;
    }

    HumanAIFactory factory_;
    IHumanAIFactory* previousFactory_ = nullptr;
    VokAIMgr* aiMgr_ = nullptr;
    FireTeamAI* team_ = nullptr;
    std::uint32_t members_ = 0;
    DruvoCapture link_;
};

// --- cover area

TEST_F(SoldierActionsTest, ACoverAreaUnderTheFeetGuardsTheFacingAndEndsOnlyAtItsEndTime) {
    HumanAI& ai = Enlisted(5, KQVector3(4.0f, 4.0f, 0.0f));
    CoverAreaBehavior* cover = CoverAreaBehavior::Allocate();
    // The area's centre is the soldier's own position, so there is nowhere to walk and the
    // guarding starts on the first run.
    cover->SetArea(KQVector3(4.0f, 4.0f, 0.0f), KQVector3(0.0f, 1.0f, 0.0f), 0.5f);
    EXPECT_FALSE(Run(*cover, ai));
    EXPECT_EQ(Heard("Brask: covering location 4 4 0"), 1u);
    EXPECT_NEAR(cover->GetDirection().Dot(ai.GetFacingDirection()), 1.0f, 1e-4f) << "the facing, not the set direction";
    EXPECT_TRUE(ai.IsGuardingArc());
    // A tick is 0.1 s, so this is 30 s of guarding without an end.
    for (int i = 0; i < 300; ++i) {
        Tick();
        EXPECT_FALSE(Run(*cover, ai)) << "no end time: never done";
    }
    // The end time is a point on the game clock, not a duration. Fifteen ticks give 1.5 s, enough
    // to pass an end 1 s away.
    cover->SetEndTime(KQClockMgr::GameTime() + 1.0f);
    bool done = false;
    for (int i = 0; i < 15 && !done; ++i) {
        Tick();
        done = Run(*cover, ai);
    }
    EXPECT_TRUE(done) << "done once its end time has passed";
    cover->Release();
}

TEST_F(SoldierActionsTest, TheCoveringFlagSwitchesOnlyWithoutAnEndTimeOrWithMoreThanTenSecondsLeft) {
    struct Case {
        float endIn;
        bool toggles;
    };
    // A negative value means that no end time is set at all. The loop below lasts at most 7.5 s,
    // so the 30 s case still has about 22.5 s left at its end and stays above ten throughout,
    // while the 8 s case starts below ten.
    const Case cases[] = {{-1.0f, true}, {8.0f, false}, {30.0f, true}};
    std::uint32_t id = 20;
    for (const Case& c : cases) {
        // Each case gets a soldier of its own, so a flag left on by the case before cannot count
        // for this one.
        HumanAI& ai = Enlisted(id++, KQVector3(4.0f, 4.0f, 0.0f));
        CoverAreaBehavior* cover = CoverAreaBehavior::Allocate();
        cover->SetArea(KQVector3(10.0f, 4.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), 0.5f);
        if (c.endIn > 0.0f) cover->SetEndTime(KQClockMgr::GameTime() + c.endIn);
        bool on = false;
        for (int i = 0; i < 75 && !Run(*cover, ai); ++i) {
            // The flag goes on and off, so it is sampled after each unfinished run and one
            // sighting is enough.
            on |= ai.IsCoveringArea();
            Tick();
        }
        EXPECT_EQ(on, c.toggles) << c.endIn;
        cover->Release();
    }
}

TEST_F(SoldierActionsTest, TheCoverStanceFollowsSuppressionRulesAndTheStanceLimit) {
    struct Case {
        bool script, vale, limit;
        std::int32_t suppression, desired, stance;
    };
    // The columns are script, vale, limit, suppression, desired and the expected stance. With the
    // script alone, levels 0, 1 and 3 give stances 0, 1 and 2. The vale flag raises level 0 to
    // stance 1, and the limit holds level 2 at stance 1. Without the script, level 0 already gives
    // 1. The last row expects -1, which is none of the stances 0 to 2, when 2 is already desired
    // at level 1.
    const Case cases[] = {
        {true, false, false, 0, 0, 0},  {true, false, false, 1, 0, 1},  {true, false, false, 3, 0, 2},
        {true, false, true, 2, 0, 1},   {true, true, false, 0, 0, 1},   {true, true, false, 2, 0, 2},
        {true, true, true, 1, 0, 1},    {false, false, false, 0, 0, 1}, {false, false, false, 3, 1, 2},
        {false, false, false, 1, 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoverAreaBehavior::ChooseStance(c.script, c.vale, c.limit, c.suppression, c.desired), c.stance)
            << c.script << c.vale << c.limit << " level " << c.suppression << " desired " << c.desired;
}

TEST_F(SoldierActionsTest, AGunThatIsGoneIsReportedOnceAndNotHandledAgain) {
    HumanAI& ai = Enlisted(5, KQVector3(4.0f, 4.0f, 0.0f));
    CoverAreaBehavior* cover = CoverAreaBehavior::Allocate();
    cover->SetArea(KQVector3(10.0f, 4.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), 0.5f);
    // No object in this test has the id 4242, so looking the gun up finds nothing.
    cover->SetGunID(4242);
    for (int i = 0; i < 30; ++i) {
        Run(*cover, ai);
        Tick();
    }
    EXPECT_EQ(Heard(": shit!  this gun is missing!"), 1u);
    // The id is dropped to -1 once the gun is missed, which fits the single report in thirty runs.
    EXPECT_EQ(cover->GetGunID(), -1);
    cover->Release();
}

// --- probe

TEST_F(SoldierActionsTest, TheProbeStanceAndMoveModeFollowTheSuppressionLevel) {
    // The row is the suppression level; the columns are stance and move mode. The mode falls from
    // 2 to 1 as soon as there is any suppression, while the stance rises only from level 2: level
    // 1 gives {0, 1} and level 3 gives {2, 1}.
    const std::int32_t expected[4][2] = {{0, 2}, {0, 1}, {1, 1}, {2, 1}};
    for (std::int32_t level = 0; level < 4; ++level) {
        // Starting from -1, which no row expects, makes an output that was never set fail the
        // comparison.
        std::int32_t stance = -1, mode = -1;
        ProbeBehavior::StanceForSuppression(level, stance, mode);
        EXPECT_EQ(stance, expected[level][0]) << level;
        EXPECT_EQ(mode, expected[level][1]) << level;
    }
}

TEST_F(SoldierActionsTest, AProbeSixMetresOutIsOneWalkAndAnUnsuppressedSoldierNeverPauses) {
    HumanAI& ai = Enlisted(5, KQVector3(4.0f, 4.0f, 0.0f));
    ProbeBehavior* probe = ProbeBehavior::Allocate();
    // From x 4 to x 10 is 6 m, under the 7.35 m from which the way is split into hops.
    probe->SetTarget(KQVector3(10.0f, 4.0f, 0.0f));
    EXPECT_FALSE(Run(*probe, ai));
    EXPECT_EQ(Heard("Brask: beginning probe"), 1u);
    // This must be an ASSERT, because the next lines dereference the top behaviour. The walk lies
    // on the probe's own stack, not on the soldier's.
    ASSERT_NE(probe->TopBehavior(), nullptr);
    EXPECT_EQ(probe->TopBehavior()->Type(), kLocationBehaviorType);
    EXPECT_EQ(probe->TopBehavior()->GetNext(), nullptr) << "no cover hops under 7.35 m";
    EXPECT_EQ(ai.GetMoveMode(), 2) << "level 0 runs";
    EXPECT_FALSE(probe->IsCovering());
    EXPECT_EQ(Heard(": let's have a look-see"), 0u);
    probe->Release();
}

// --- demolition charge

TEST_F(SoldierActionsTest, AChargeOnTheSpotIsReachedAtOnceAndWithoutAChargeTheOrderEnds) {
    HumanAI& ai = Enlisted(5, KQVector3(4.0f, 4.0f, 0.0f));
    PlaceDemoChargeBehavior* demo = PlaceDemoChargeBehavior::Allocate();
    // The spot is where he already stands, yet the order still goes through its steps one run at a
    // time: the first run begins the walk, the second ends it and asks for the charge, and the
    // third finds none and cleans up.
    demo->SetLocation(KQVector3(4.0f, 4.0f, 0.0f));
    EXPECT_FALSE(Run(*demo, ai));
    EXPECT_EQ(Heard(": heading to the spot"), 1u);
    EXPECT_FALSE(Run(*demo, ai));
    EXPECT_EQ(Heard(": i must be there, eh?"), 1u) << "the walk ends on its first run";
    // The state and the wanted item are read between the second and third runs; one run later the
    // wanted item is the firearm again.
    EXPECT_EQ(demo->GetDemoState(), PlaceDemoChargeBehavior::kSelecting);
    EXPECT_EQ(ai.GetHumanAIInventory().GetDesiredItemType(), PlaceDemoChargeBehavior::kChargeItemType);
    // He carries no charge: the clean-up, his firearm asked for again.
    EXPECT_TRUE(Run(*demo, ai));
    EXPECT_EQ(Heard(": placing charge now"), 0u);
    EXPECT_EQ(ai.GetHumanAIInventory().GetDesiredItemType(), 1);
    demo->Release();
}

// --- laze and gun

TEST_F(SoldierActionsTest, ALazeWithoutALazeWaypointEndsTheFrameAfterItStartsAndAGunOrderOnNoGunAtOnce) {
    HumanAI& ai = Enlisted(5, KQVector3(4.0f, 4.0f, 0.0f));
    LazeTargetBehavior* laze = LazeTargetBehavior::Allocate();
    laze->SetLazePoint(KQVector3(15.0f, 4.0f, 0.0f));
    // The first run only sets up and asks for the designator. The missing waypoint is noticed on
    // the second, so an order without one still lasts two runs.
    EXPECT_FALSE(Run(*laze, ai));
    EXPECT_EQ(Heard(": initializing LazeTarget"), 1u);
    EXPECT_EQ(ai.GetHumanAIInventory().GetDesiredItemType(), LazeTargetBehavior::kDesignatorItemType);
    EXPECT_TRUE(Run(*laze, ai));
    EXPECT_EQ(Heard(": Laze waypoint gone, ending LazeTarget"), 1u);
    EXPECT_EQ(ai.GetHumanAIInventory().GetDesiredItemType(), 1) << "the firearm again";
    laze->Release();

    ManStationaryGunBehavior* gun = ManStationaryGunBehavior::Allocate();
    gun->SetGunID(4242);
    // Unlike the laze, this order finishes in its very first run.
    EXPECT_TRUE(Run(*gun, ai)) << "an id that names no gun ends the order";
    EXPECT_TRUE(ai.IsScriptEmpty()) << "and sends him nowhere";
    gun->Release();
}

// --- hostage and captive

TEST_F(SoldierActionsTest, AHostageIsFreedByATouchAndOnlyAPlayerTakesOverTheLead) {
    HumanAI& hostage = Enlisted(5, KQVector3(4.0f, 4.0f, 0.0f), "Hostage");
    HumanAI& rescuer = Enlisted(6, KQVector3(5.0f, 4.0f, 0.0f), "Rescuer");
    HumanAI& mate = Enlisted(7, KQVector3(5.0f, 5.0f, 0.0f), "Mate");
    HumanAI& player = Enlisted(8, KQVector3(6.0f, 4.0f, 0.0f), "Player", false);
    HostageBehavior* held = HostageBehavior::Allocate();
    // The hostage's script holds the behaviour from here on, so there is no Release in this test;
    // the Clear at the end drops it.
    hostage.PushFront(held);
    // The qualified name runs the script step of KQScript itself, without virtual dispatch to a
    // version in HumanAI.
    hostage.KQScript::Execute(&hostage);
    EXPECT_EQ(Heard("Hostage: beginning hostage behavior"), 1u);
    EXPECT_TRUE(hostage.IsUnarmed());
    EXPECT_TRUE(hostage.IsMarkedInvalidTarget());
    EXPECT_EQ(held->GetHostageState(), HostageBehavior::kGuarded);
    // The touch only changes the state to free. The leader is taken, and the line spoken, in the
    // next Execute, which is why a step follows each touch in this test.
    held->OnBumped(hostage, rescuer);
    EXPECT_EQ(held->GetHostageState(), HostageBehavior::kFree) << "a touch frees him";
    hostage.KQScript::Execute(&hostage);
    EXPECT_EQ(held->GetHostageState(), HostageBehavior::kFollowing);
    EXPECT_EQ(held->GetLeaderID(), 6);
    EXPECT_EQ(Heard("Hostage: i'm right behind Rescuer"), 1u);
    EXPECT_FALSE(hostage.IsMarkedInvalidTarget());
    ASSERT_TRUE(held->IsTopBehavior(kMoveInFormationBehaviorType));

    // Mate is AI-driven and touches him while he already follows Rescuer, so the id must still be
    // 6 after the step.
    held->OnBumped(hostage, mate);
    hostage.KQScript::Execute(&hostage);
    EXPECT_EQ(held->GetLeaderID(), 6) << "an AI soldier's touch changes nothing";
    held->OnBumped(hostage, player);
    hostage.KQScript::Execute(&hostage);
    EXPECT_EQ(held->GetLeaderID(), 8);
    EXPECT_EQ(Heard("hostage bumped by Player, will follow him"), 1u);
    hostage.KQScript::Execute(&hostage);
    // The shorter text would also match a line about Mate, so a count of 1 shows both that his
    // touch was not announced and that the player's was announced once.
    EXPECT_EQ(Heard("hostage bumped by "), 1u) << "one line";
    EXPECT_FALSE(held->GetHostageState() == HostageBehavior::kFree);
    hostage.Clear();
}

TEST_F(SoldierActionsTest, ACaptiveWhoseLeaderIsGoneIsFreeOnceAndAnnouncesEighteenOutsideARescueGame) {
    EXPECT_EQ(CaptiveBehavior::AnnouncementCode(), 18);
    HumanAI& captive = Enlisted(5, KQVector3(4.0f, 4.0f, 0.0f), "Captive");
    HumanAI& rescuer = Enlisted(6, KQVector3(5.0f, 4.0f, 0.0f), "Rescuer");
    CaptiveBehavior* held = CaptiveBehavior::Allocate();
    captive.PushFront(held);
    captive.KQScript::Execute(&captive);
    EXPECT_EQ(held->GetCaptiveState(), CaptiveBehavior::kWaiting);
    EXPECT_EQ(held->GetWaitTime(), -1000.0f);
    // Here the touch sets state and leader at once, with no Execute in between, unlike the
    // hostage's.
    held->OnBumped(captive, rescuer);
    EXPECT_EQ(held->GetCaptiveState(), CaptiveBehavior::kFollowing);
    EXPECT_EQ(held->GetLeaderID(), 6);
    // The formation behind him ends (his leader is gone).
    held->Clear();
    // Three steps give him the chance to repeat himself. He returns to waiting with leader -1 on
    // noticing the loss, so the line is counted once and not three times.
    for (int i = 0; i < 3; ++i) captive.KQScript::Execute(&captive);
    EXPECT_EQ(Heard(": he's dead, i'm free!  i'm free!"), 1u);
    EXPECT_EQ(held->GetCaptiveState(), CaptiveBehavior::kWaiting);
    EXPECT_EQ(held->GetLeaderID(), -1);
    captive.Clear();
}

// --- the team's do-action

TEST_F(SoldierActionsTest, ADoActionWithoutADemoCarrierEndsAtOnceAndAGunOrderGoesToMemberZero) {
    // Enlisted first, he has slot 0 and will be the one sent to the gun; neither soldier is given
    // anything to plant.
    HumanAI& first = Enlisted(5, KQVector3(4.0f, 4.0f, 0.0f), "First");
    HumanAI& second = Enlisted(6, KQVector3(6.0f, 4.0f, 0.0f), "Second");
    {
        TeamDoActionBehavior* demo = TeamDoActionBehavior::Allocate();
        demo->SetAction(kTeamActionPlantDemo);
        demo->SetLocation(KQVector3(10.0f, 10.0f, 0.0f));
        bool completed = false;
        Behavior* add = nullptr;
        // Executed without being on the team's script, which is enough here because the order ends
        // within this one call.
        demo->ExecuteFireTeam(team_, completed, add);
        EXPECT_TRUE(completed);
        EXPECT_EQ(Heard("Gate: we don't have a demo guy"), 1u);
        EXPECT_TRUE(first.IsScriptEmpty() && second.IsScriptEmpty()) << "nobody moves";
        demo->Release();
    }
    TeamDoActionBehavior* use = TeamDoActionBehavior::Allocate();
    use->SetAction(kTeamActionUseObject);
    use->SetTargetID(4242);
    // MarkDoneFor is given the team and nothing else, so the order has to lie on the team's script
    // to be found by it.
    team_->PushFront(use);
    bool completed = false;
    Behavior* add = nullptr;
    use->ExecuteFireTeam(team_, completed, add);
    EXPECT_FALSE(completed);
    // The chosen man is kept by his object id, 5, not by his slot, 0.
    EXPECT_EQ(use->GetDudeID(), 5);
    EXPECT_TRUE(first.IsTopBehavior(kManStationaryGunBehaviorType));
    EXPECT_TRUE(second.IsTopBehavior(kCoverAreaBehaviorType)) << "the other covers";
    // The gun order marks the action done as the soldier's behaviour does on success.
    TeamDoActionBehavior::MarkDoneFor(team_);
    EXPECT_TRUE(use->IsActionDone());
    // The mark does not end the order by itself; the next execution sees it and reports
    // completion.
    use->ExecuteFireTeam(team_, completed, add);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(first.IsTopBehavior(kManStationaryGunBehaviorType)) << "the gunner is left on his gun";
    team_->Clear();
}

// --- stream forms

std::string Written(const KQScript& script) {
    std::ostringstream out;
    script.WriteScript(out);
    return out.str();
}

// Succeeds only if the script reports a good read and the reader is still in order afterwards, so
// an error noted by either one counts as a failure.
bool Reads(const std::string& bytes, KQScript& into) {
    std::istringstream in(bytes);
    VokStreamReader reader(in, "test");
    return into.ReadScript(reader) && reader.Ok();
}

TEST_F(SoldierActionsTest, TheActionStacksComeBackAndStatesOutsideTheirRangesFailTheRead) {
    // Holds one of each action behaviour, several with values set by hand, so that a reader
    // leaving fields at their defaults would not give the same bytes again.
    KQScript stack;
    CoverAreaBehavior* cover = CoverAreaBehavior::Allocate();
    cover->SetArea(KQVector3(1, 2, 3), KQVector3(0, 1, 0), 0.5f);
    cover->SetEndTime(12.5f);
    cover->SetNoLookAround(true);
    stack.PushBack(cover);
    ProbeBehavior* probe = ProbeBehavior::Allocate();
    probe->SetTarget(KQVector3(9, 9, 0));
    probe->SetMaxDistance(11.0f);
    stack.PushBack(probe);
    PlaceDemoChargeBehavior* demo = PlaceDemoChargeBehavior::Allocate();
    demo->SetLocation(KQVector3(3, 4, 0));
    stack.PushBack(demo);
    LazeTargetBehavior* laze = LazeTargetBehavior::Allocate();
    laze->SetLazePoint(KQVector3(7, 8, 1))->SetIdealStartPosition(KQVector3(1, 1, 0))->SetPreferredStance(1);
    stack.PushBack(laze);
    stack.PushBack(ManStationaryGunBehavior::Allocate());
    stack.PushBack(HostageBehavior::Allocate());
    stack.PushBack(CaptiveBehavior::Allocate());
    TeamDoActionBehavior* action = TeamDoActionBehavior::Allocate();
    action->SetAction(kTeamActionLaze);
    action->SetLocation(KQVector3(5, 5, 0));
    stack.PushBack(action);
    const std::string bytes = Written(stack);
    KQScript read;
    ASSERT_TRUE(Reads(bytes, read));
    // Writing the read script again compares all the streamed fields at once, without an accessor
    // for each one.
    EXPECT_EQ(Written(read), bytes);
    std::vector<std::int32_t> types;
    // Walks the chain from the top, so this checks the order of the behaviours as well as their
    // types.
    for (const Behavior* b = read.TopBehavior(); b; b = b->GetNext()) types.push_back(b->Type());
    EXPECT_EQ(types, (std::vector<std::int32_t>{kCoverAreaBehaviorType, kProbeBehaviorType, kPlaceDemoChargeBehaviorType,
                                                kLazeTargetBehaviorType, kManStationaryGunBehaviorType,
                                                kHostageBehaviorType, kCaptiveBehaviorType,
                                                kTeamDoActionBehaviorType}));
    stack.Clear();
    read.Clear();

    // Gives the bytes of a script holding just this behaviour, as Allocate left it. The script is
    // cleared before it goes out of scope.
    auto single = [](Behavior* b) {
        KQScript s;
        s.PushBack(b);
        std::string bytes = Written(s);
        s.Clear();
        return bytes;
    };
    // In a stream of one behaviour its own fields begin at byte 6. The offsets below build on
    // this, so a change of what is written before the fields must be followed here.
    constexpr std::size_t kFirstField = 6;
    // The string is taken by value, so the base bytes stay unpatched and serve several cases.
    // memcpy is used because an offset such as 6 need not be aligned for a 32-bit integer.
    auto patched = [](std::string bytes, std::size_t at, std::int32_t value) {
        std::memcpy(bytes.data() + at, &value, sizeof value);
        return bytes;
    };
    const std::string demoBytes = single(PlaceDemoChargeBehavior::Allocate());
    const std::string lazeBytes = single(LazeTargetBehavior::Allocate());
    const std::string gunBytes = single(ManStationaryGunBehavior::Allocate());
    const std::string hostageBytes = single(HostageBehavior::Allocate());
    const std::string captiveBytes = single(CaptiveBehavior::Allocate());
    // The laze's state follows two points and four flags; the gun's its id and position.
    const std::size_t lazeState = kFirstField + 24 + 4;
    // A 4-byte id and a 12-byte position put the state at 6 + 4 + 12 = 22.
    const std::size_t gunState = kFirstField + 4 + 12;
    struct Case {
        std::string bytes;
        bool reads;
        const char* what;
    };
    // Most pairs stand on both sides of an upper bound, such as 4 read and 5 refused for the
    // demolition. The laze is different: 7 is read but 6 is not, so its states have a gap and a
    // plain upper limit would let 6 through. The captive is tried above and below his range, with
    // 3 and -1.
    const Case cases[] = {
        {patched(demoBytes, kFirstField, 4), true, "a placement finished"},
        {patched(demoBytes, kFirstField, 5), false, "demolition state 5"},
        {patched(lazeBytes, lazeState, 7), true, "a laze finishing"},
        {patched(lazeBytes, lazeState, 6), false, "laze state 6"},
        {patched(gunBytes, gunState, 5), true, "a gun order aborted"},
        {patched(gunBytes, gunState, 6), false, "gun state 6"},
        {patched(hostageBytes, kFirstField, 4), true, "a hostage extracted"},
        {patched(hostageBytes, kFirstField, 5), false, "hostage state 5"},
        {patched(captiveBytes, kFirstField, 3), false, "captive state 3"},
        {patched(captiveBytes, kFirstField, -1), false, "captive state -1"},
    };
    for (const Case& c : cases) {
        // A new script for each case, cleared after failed reads too, so nothing taken in before a
        // refusal is carried along.
        KQScript r;
        EXPECT_EQ(Reads(c.bytes, r), c.reads) << c.what;
        r.Clear();
    }
}

}  // namespace
