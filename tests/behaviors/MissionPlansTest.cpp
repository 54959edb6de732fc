// Mission plans turned into scripts: the sample mission's "gate watch" on its gate team, the
// translation of the state-change steps, the pending zone behaviours, covers, fire-team and
// vehicle paths, destroy targets, restarts, and every step that is reported and skipped
// (those whose points lie outside the world among them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "ai/AITestSupport.h"
#include "ai/CompanyAI.h"
#include "ai/FireTeamAI.h"
#include "ai/IHumanAI.h"
#include "ai/MissionPlans.h"
#include "ai/PlatoonAI.h"
#include "ai/VehicleAIBase.h"
#include "behaviors/BehaviorFixture.h"
#include "behaviors/PlanStepBehaviors.h"
#include "behaviors/TeamCoverBehavior.h"
#include "behaviors/TeamMoves.h"
#include "behaviors/TeamRestartPlan.h"
#include "behaviors/TeamStateChange.h"
#include "behaviors/VehicleBehaviors.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "simulation/SetupFixture.h"
#include "support/DruvoCapture.h"
#include "support/TestEnvironment.h"

namespace {

// Runs small pieces of plan XML through the setup reader and the fire team's or vehicle's plan
// assignment, then checks the behaviours left in the script. SetUp builds one company, platoon and
// team with two members beside a free-standing vehicle, and then takes the pool count that later
// counts are measured against. A test usually goes through ReadPlan, an Assign call, Steps and As
// in that order. The setup, the log and the recorded asserts live as long as the test, so a test
// with several cases clears them itself between cases.
class MissionPlansTest : public behavior_test::BehaviorPoolsFixture {
protected:
    void SetUp() override {
        // Set hands back the factory it replaces. The counting one has to be in place before the
        // CreateHumanAI calls below, and the old one is kept for TearDown.
        previousFactory_ = IHumanAIFactory::Set(&factory_);
        BehaviorPoolsFixture::SetUp();
        ASSERT_TRUE(ai_->CreateCompanyAI(0, "River Militia"));
        ASSERT_TRUE(ai_->CreatePlatoonAI(0, 0, "Pump Watch"));
        team_ = ai_->CreateFireTeamAI(0, 0, 0, "Gate");
        ASSERT_NE(team_, nullptr);
        ASSERT_TRUE(ai_->CreateHumanAI(0, 0, 0, 0, "Sentry", 10));
        ASSERT_TRUE(ai_->CreateHumanAI(0, 0, 0, 1, "Radio", 11));
        vehicle_.SetName("Pump Truck");
        // Taken last, so whatever building the team drew from the pools is already counted. Tests
        // then write "inUse_ + n" for the n behaviours they expect to be out.
        inUse_ = Behavior::mInUse;
    }
    void TearDown() override {
        // The vehicle is a member of the fixture and outlives TearDown, so its script is emptied
        // by hand before the base class takes its own part down.
        vehicle_.Clear();
        BehaviorPoolsFixture::TearDown();
        // factory_ dies with the fixture, so the global pointer must not be left on it.
        IHumanAIFactory::Set(previousFactory_);
    }
    // A setup of that Engine XML (plan 5 holds the steps given).
    void Read(const std::string& engine) { simulation_test::ReadSetup(setup_, "<Engine>" + engine + "</Engine>"); }
    // The assignments find a plan by its VeskId, 5 here; the ScriptId is deliberately a different
    // number, so a lookup by the wrong one would miss. The extra XML lands after the plan list,
    // still inside the Engine element, which is where units and effects go.
    void ReadPlan(const std::string& steps, const std::string& more = "") {
        Read("<PlanList><Plan VeskId=\"5\" ScriptId=\"50\" Name=\"p\">" + steps + "</Plan></PlanList>" + more);
    }
    // The script's behaviours, head first.
    static std::vector<Behavior*> Steps(const KQScript& script) {
        // The pointers are borrowed from the script. Running, clearing or reassigning it ends
        // their use, so tests call this again after each such step.
        std::vector<Behavior*> steps;
        for (Behavior* b = script.TopBehavior(); b; b = b->GetNext()) steps.push_back(b);
        return steps;
    }
    // Compares the behaviour's own type number with T's before the static cast. The check is an
    // EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    template <typename T>
    static T& As(Behavior* b) {
        EXPECT_EQ(b->Type(), T::kType);
        return static_cast<T&>(*b);
    }
    // Looks for a fragment anywhere in the log, so a case may give just the telling part of a
    // line. Ending the text in a newline also pins down how the line ends.
    bool Logged(const std::string& line) const { return log_.Text().find(line) != std::string::npos; }

    ai_test::CountingFactory factory_;
    FireTeamAI* team_ = nullptr;
    ai_test::CountingVehicle vehicle_{90, VehicleAIBase::kGround};
    SetupFileData setup_;
    std::uint16_t inUse_ = 0;

private:
    IHumanAIFactory* previousFactory_ = nullptr;
};

TEST_F(MissionPlansTest, TheSampleMissionsGateTeamTakesGateWatch) {
    const std::string source = tavrin::test::SourceDir();
    // The sample mission is read from the source tree; without that directory there is nothing to
    // load, and the test is skipped rather than failed.
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    std::ifstream file(source + "/data/m01_kessa_pumphouse.mis");
    MissionFile mission;
    ASSERT_TRUE(mission.LoadEngine(file));
    const SetupFileData& setup = mission.GetSetupFileData();
    const std::int32_t gate = setup.FindTeamIndex(8);
    // A missing team would give a negative index, which the casts below would turn into a huge
    // unsigned one, so the test stops here first.
    ASSERT_GE(gate, 0);
    ASSERT_EQ(setup.GetTeam(static_cast<std::uint32_t>(gate)).mName, KQString("Gate"));
    // Emptied after loading, so the check for an empty log at the end speaks only of the plan's
    // translation.
    log_.Clear();

    // The plan's id comes from the team's own record in the mission, so the link from team to plan
    // is tested along with the steps.
    AssignFireTeamPlan(*team_, setup, setup.GetTeam(static_cast<std::uint32_t>(gate)).mPlanId);
    const auto steps = Steps(*team_);
    ASSERT_EQ(steps.size(), 4u);
    const auto& alert = As<TeamStateChange>(steps[0]);
    EXPECT_EQ(alert.GetKind(), 5);
    EXPECT_EQ(alert.GetValue(), 2) << "the file's state 1 is the AI's alertness 2";
    EXPECT_EQ(alert.GetFlag(), 0) << "Change = 0: unlocked, the team may still come to combat";
    const auto& path = As<TeamPathBehavior>(steps[1]);
    EXPECT_TRUE(path.IsTurningBack());
    EXPECT_FALSE(path.IsLooping());
    ASSERT_EQ(path.GetNumPoints(), 3u);
    EXPECT_FLOAT_EQ(path.GetPoint(0).x, 12.0f);
    EXPECT_FLOAT_EQ(path.GetPoint(2).y, 13.0f);
    EXPECT_FLOAT_EQ(As<DelayBehavior>(steps[2]).GetDelay(), 5.0f);
    // A restart step carries the id of the plan it stands in, which is what lets it assign that
    // plan again later.
    EXPECT_EQ(As<TeamRestartPlan>(steps[3]).GetPlanIndex(), 20);
    EXPECT_EQ(log_.Text(), "") << "no line for the sample's plan";
    EXPECT_EQ(asserts_.Count(), 0u);
}

// Each row gives one step and the kind, value and flag its state change must carry. All the steps
// become the same behaviour type, so these three numbers are the only thing that tells them apart.
TEST_F(MissionPlansTest, StateStepsAreTranslatedIntoTheAIsNumbering) {
    struct Case {
        const char* step;
        std::int32_t kind, value, flag;
    };
    // The numberings differ in more than an offset. Pace swaps 0 and 1 but keeps 2, alertness adds
    // one (State 3 becomes 4), formation maps 0, 1, 2 to 2, 0, 4, and ToggleAI is inverted,
    // Enabled 1 giving 0. Change, or Locked for ManGun, becomes the flag, and a missing Change
    // counts as 0. ExitVehicle and ManGun have no value to pass and carry -1.
    const Case cases[] = {
        {"<Pace Change=\"1\" Type=\"0\"/>", 3, 1, 1},  {"<Pace Change=\"0\" Type=\"1\"/>", 3, 0, 0},
        {"<Pace Type=\"2\"/>", 3, 2, 0},               {"<Alertness State=\"0\"/>", 5, 1, 0},
        {"<Alertness Change=\"1\" State=\"3\"/>", 5, 4, 1},         {"<Formation Type=\"0\"/>", 6, 2, 0},
        {"<Formation Type=\"1\"/>", 6, 0, 0},          {"<Formation Change=\"1\" Type=\"2\"/>", 6, 4, 1},
        {"<Stance Change=\"1\" Type=\"3\"/>", 4, 3, 1}, {"<CombatROE State=\"2\"/>", 1, 2, 0},
        {"<MoveROE State=\"1\"/>", 2, 1, 0},           {"<ToggleAI Enabled=\"1\"/>", 7, 0, 0},
        {"<ToggleAI Enabled=\"0\"/>", 7, 1, 0},        {"<Grenades FragUsage=\"2\"/>", 8, 2, 0},
        {"<ExitVehicle/>", 10, -1, 0},                 {"<ManGun Locked=\"1\"/>", 11, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Each case reuses plan id 5, so the previous case's plan has to go before the next one is
        // read.
        setup_.Clear();
        ReadPlan(c.step);
        AssignFireTeamPlan(*team_, setup_, 5);
        const auto steps = Steps(*team_);
        // The team's script is not cleared between cases. A size of one therefore also shows that
        // an assignment replaces the old script instead of adding to it.
        ASSERT_EQ(steps.size(), 1u);
        const auto& change = As<TeamStateChange>(steps[0]);
        EXPECT_EQ(change.GetKind(), c.kind);
        EXPECT_EQ(change.GetValue(), c.value);
        EXPECT_EQ(change.GetFlag(), c.flag);
    }
    // A value outside the file's numbering takes the default.
    setup_.Clear();
    ReadPlan("<Pace Type=\"7\"/>");
    // Cleared between reading and assigning, so the assert found below must come from the
    // translation and not from the XML reader.
    asserts_.Clear();
    AssignFireTeamPlan(*team_, setup_, 5);
    EXPECT_TRUE(Asserted("0"));
    // Type 7 ends up as value 1, the same as Type 0 in the table above.
    EXPECT_EQ(As<TeamStateChange>(Steps(*team_)[0]).GetValue(), 1);
}

// AddZone makes no step of its own. Zones gather until a Patrol or DefendZone takes them all, and
// gathering then starts afresh, which is why the circle after the patrol reaches only the defend
// step.
TEST_F(MissionPlansTest, ZonesGoToTheNextPatrolOrDefendAndNoneIsLeftOut) {
    ReadPlan("<AddZone Type=\"0\" Pos0=\"4;4;0;\" Pos1=\"0;0;0;\"/><AddZone Type=\"1\" Pos0=\"10;0;0;\" Pos1=\"13;4;0;\"/>"
             "<Patrol/><AddZone Type=\"1\" Pos0=\"0;0;0;\" Pos1=\"2;0;0;\"/><DefendZone/>");
    AssignFireTeamPlan(*team_, setup_, 5);
    const auto steps = Steps(*team_);
    ASSERT_EQ(steps.size(), 2u);
    const auto& patrol = As<TeamPatrolZoneBehavior>(steps[0]);
    // The corners were given as (4, 4) and then (0, 0), so the rectangle is stored with its
    // corners put in order.
    ASSERT_EQ(patrol.GetZone().GetNumRects(), 1u);
    EXPECT_FLOAT_EQ(patrol.GetZone().GetRect(0).mFirst.x, 0.0f) << "the first corner the smaller";
    ASSERT_EQ(patrol.GetZone().GetNumCircles(), 1u);
    // A circle is given by its centre and a point on its rim: from (10, 0) to (13, 4) is 3 across
    // and 4 up, so the radius is 5.
    EXPECT_FLOAT_EQ(patrol.GetZone().GetCircle(0).mRadius, 5.0f);
    const auto& defend = As<TeamDefendZoneBehavior>(steps[1]);
    EXPECT_EQ(defend.GetZone().GetNumRects(), 0u);
    ASSERT_EQ(defend.GetZone().GetNumCircles(), 1u) << "only the zone after the patrol";
    EXPECT_FLOAT_EQ(defend.GetZone().GetCircle(0).mRadius, 2.0f);
    EXPECT_EQ(Behavior::mInUse, inUse_ + 2) << "the zone behaviours not used went back";

    setup_.Clear();
    // With no Patrol or DefendZone behind them the zones have no taker. Both kinds of pending
    // behaviour are then reported and released, so the count returns to the baseline.
    ReadPlan("<AddZone Type=\"1\" Pos0=\"0;0;0;\" Pos1=\"2;0;0;\"/><AddZone Type=\"0\"/>");
    log_.Clear();
    AssignFireTeamPlan(*team_, setup_, 5);
    EXPECT_TRUE(team_->IsScriptEmpty());
    EXPECT_TRUE(Logged("WARNING:  unreferenced patrol zone\n"));
    EXPECT_TRUE(Logged("WARNING:  unreferenced defend zone\n"));
    EXPECT_EQ(Behavior::mInUse, inUse_);
}

// Every case puts a wait behind the step that fails. Finding exactly that wait in the script
// proves both that the bad step left nothing behind and that the translation carried on after it.
TEST_F(MissionPlansTest, EveryStepThatCannotBeMadeIsReportedAndTheRestGoesOn) {
    struct Case {
        const char* step;
        const char* line;
    };
    // Some rows lose more than one step: once an AddZone is refused, the Patrol after it has no
    // zone and is skipped as well. In the last row the first point lies inside the world and only
    // 513 is out, yet the whole path is dropped, not just that point.
    const Case cases[] = {
        {"<Patrol/>", "ERROR: there are no zones defined, this patrolzone will be skipped"},
        {"<DefendZone/>", "ERROR: there are no zones defined, this defendzone will be skipped"},
        {"<EnterVehicle TargetID=\"66\" Driver=\"1\"/>", "VehicleID 66 not found for EnterVehicle plan step"},
        {"<EscortVehicle TargetID=\"67\" Range=\"5\"/>", "VehicleID 67 not found for EscortVehicle plan step"},
        {"<Follow TargetID=\"68\" Range=\"5\"/>", "TargetID 68 not found for Follow plan step"},
        {"<UnloadVehicle/>", "Use exit vehicle for humans.  Unload vehicle for vehicles."},
        {"<Ambush/>", "Plan step type 8 not implemented for FireTeamAI"},
        {"<HelicopterBladesOn Enabled=\"1\"/>", "Plan step type 28 not implemented for FireTeamAI"},
        {"<DestroyTarget Target=\"77\"/>", "DestroyTarget has an unknown target, ScriptId = 77"},
        // Points outside the world's 1,024 m square (or 10 km up): the step is skipped.
        {"<AddZone VeskId=\"9\" Type=\"0\" Pos0=\"65536;0;0;\" Pos1=\"0;0;0;\"/><Patrol/>",
         "Plan 5 (p): AddZone step 9 Pos0 (65536, 0, 0) lies outside the world; the step is skipped"},
        {"<AddZone Type=\"1\" Pos0=\"0;0;0;\" Pos1=\"0;-600;0;\"/><DefendZone/>", "Pos1 (0, -600, 0) lies outside"},
        {"<Cover Pos0=\"0;0;20000;\" Pos1=\"1;0;0;\"/>", "Cover step 0 Pos0 (0, 0, 20000) lies outside the world"},
        {"<Path Action=\"0\"><Point Pos=\"1;0;0;\"/><Point Pos=\"513;0;0;\"/></Path>",
         "Path step 0 point (513, 0, 0) lies outside the world"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        setup_.Clear();
        ReadPlan(std::string(c.step) + "<Wait Time=\"2\"/>");
        log_.Clear();
        AssignFireTeamPlan(*team_, setup_, 5);
        EXPECT_TRUE(Logged(std::string(c.line))) << log_.Text();
        const auto steps = Steps(*team_);
        ASSERT_EQ(steps.size(), 1u) << "only the wait after it";
        EXPECT_EQ(steps[0]->Type(), kDelayBehaviorType);
    }
    // Empty files and waits of no time add nothing and say nothing.
    setup_.Clear();
    // These are harmless leftovers of an editor's form rather than mistakes, so unlike the cases
    // above they leave the log empty.
    ReadPlan("<Animation File=\"\"/><Voice File=\"\"/><Wait Time=\"0\"/><Wait Time=\"-1\"/>");
    log_.Clear();
    AssignFireTeamPlan(*team_, setup_, 5);
    EXPECT_TRUE(team_->IsScriptEmpty());
    EXPECT_EQ(log_.Text(), "");

    setup_.Clear();
    ReadPlan("<Path/><Wait Time=\"1\"/>");
    log_.Clear();
    AssignVehiclePlan(vehicle_, setup_, 5);
    setup_.Clear();
    ReadPlan("<Path Action=\"1\"><Point Pos=\"0;-65536;0;\"/></Path><Wait Time=\"1\"/>");
    log_.Clear();
    AssignVehiclePlan(vehicle_, setup_, 5);
    EXPECT_TRUE(Logged("Path step 0 point (0, -65536, 0) lies outside the world; the step is skipped\n"));
    // The bad point is found before anything is recorded, so the vehicle is not left with part of
    // a route.
    EXPECT_EQ(vehicle_.GetNumRecordedRoutePoints(), 0u);
    ASSERT_EQ(Steps(vehicle_).size(), 1u) << "only the wait";
    vehicle_.Clear();
    setup_.Clear();
    ReadPlan("<Animation File=\"wave\"/>");
    AssignVehiclePlan(vehicle_, setup_, 5);
    // The vehicle's translation accepts a different set of steps from the team's. An Animation is
    // named by its type number, 0, and skipped.
    EXPECT_TRUE(Logged("Plan step type 0 not implemented for VehicleAI\n"));
    EXPECT_TRUE(vehicle_.IsScriptEmpty());
}

TEST_F(MissionPlansTest, AnUnknownPlanLeavesEveryScriptOfTheTeamEmpty) {
    // The team and one member are given something to lose first; otherwise empty scripts at the
    // end would prove nothing.
    team_->PushBack(DelayBehavior::Allocate());
    team_->GetHumanAI(1)->GetAI().PushBack(DelayBehavior::Allocate());
    ReadPlan("<Wait Time=\"1\"/>");
    // No plan has the id 404. The old scripts are cleared all the same, so a failed assignment
    // leaves the team idle instead of on its former plan.
    AssignFireTeamPlan(*team_, setup_, 404);
    EXPECT_TRUE(Asserted("planentry"));
    EXPECT_TRUE(team_->IsScriptEmpty());
    EXPECT_TRUE(team_->GetHumanAI(1)->GetAI().IsScriptEmpty()) << "the members' scripts are emptied too";
    EXPECT_EQ(Behavior::mInUse, inUse_);

    // A platoon running its own behaviour is reported; the plan is given all the same.
    ai_->GetPlatoonAI(0, 0)->PushBack(DelayBehavior::Allocate());
    asserts_.Clear();
    AssignFireTeamPlan(*team_, setup_, 5);
    EXPECT_TRUE(Asserted(
        "VokAIMgr::Get()->GetPlatoonAI(teamAI->GetCompanyIndex(), teamAI->GetPlatoonIndex())->IsScriptEmpty()"));
    EXPECT_EQ(Steps(*team_).size(), 1u);
    ai_->GetPlatoonAI(0, 0)->Clear();
}

TEST_F(MissionPlansTest, CoversTakeTheirArcFromTheArrowAndAnyDirectionWithoutOne) {
    // The first arrow runs from (3, 4, 0) to (3, 4, 9), straight up, so it has no horizontal
    // length at all. The second is 12 long on the ground.
    ReadPlan("<Cover Pos0=\"3;4;0;\" Pos1=\"3;4;9;\" Time=\"7\"/><Cover Pos0=\"0;0;0;\" Pos1=\"12;0;0;\" Time=\"1\"/>");
    AssignFireTeamPlan(*team_, setup_, 5);
    const auto steps = Steps(*team_);
    ASSERT_EQ(steps.size(), 2u);
    const auto& still = As<TeamCoverBehavior>(steps[0]);
    EXPECT_FLOAT_EQ(still.GetCoverLocation().x, 3.0f);
    EXPECT_FLOAT_EQ(still.GetDuration(), 7.0f);
    const KQVector3& d = still.GetThreatDirection();
    EXPECT_FLOAT_EQ(d.z, 0.0f) << "heights never name a direction";
    // An arrow of no length can't be normalised, yet the direction must still be a unit vector.
    // Which way it points is left open, so only its length is checked.
    EXPECT_NEAR(d.x * d.x + d.y * d.y, 1.0f, 1e-5f) << "a horizontal unit direction";
    // A half angle of 3.079 radians is about 176 degrees to either side, practically all round.
    // The long arrow below narrows it to 0.0314, less than two degrees.
    EXPECT_NEAR(still.GetCoverHalfAngle(), 0.5f * 6.158f, 1e-3f);
    EXPECT_NEAR(As<TeamCoverBehavior>(steps[1]).GetCoverHalfAngle(), 0.0314f, 1e-4f) << "an arrow of 9 or more";
}

TEST_F(MissionPlansTest, PathsCycleOrNotAndVehiclesKeepTheirSpeeds) {
    // A speed of -1 means "as the point before", so the three speeds -1, 3, -1 come out as 0, 3,
    // 3.
    const char* cycling = "<Path Action=\"2\"><Point Pos=\"1;0;0;\" Speed=\"-1\"/><Point Pos=\"2;0;0;\" Speed=\"3\"/>"
                          "<Point Pos=\"3;0;0;\" Speed=\"-1\" OffsetAngle=\"0.5\" MoveType=\"2\"/></Path>";
    ReadPlan(cycling);
    AssignFireTeamPlan(*team_, setup_, 5);
    ASSERT_EQ(Steps(*team_).size(), 1u);
    EXPECT_TRUE(As<TeamPathBehavior>(Steps(*team_)[0]).IsTurningBack());
    EXPECT_TRUE(As<TeamPathBehavior>(Steps(*team_)[0]).IsLooping());

    // The same plan is read differently by the two kinds of AI: the team gets one path behaviour
    // holding all the points, the vehicle a recorded route and one step a point.
    AssignVehiclePlan(vehicle_, setup_, 5);
    EXPECT_EQ(vehicle_.GetRouteRepeatMode(), VehicleAIBase::kRepeatLoop);
    ASSERT_EQ(vehicle_.GetNumRecordedRoutePoints(), 3u);
    EXPECT_FLOAT_EQ(vehicle_.GetRecordedRoutePoint(0)->mSpeed, 0.0f) << "nothing before the first to inherit";
    EXPECT_FLOAT_EQ(vehicle_.GetRecordedRoutePoint(1)->mSpeed, 3.0f);
    EXPECT_FLOAT_EQ(vehicle_.GetRecordedRoutePoint(2)->mSpeed, 3.0f);
    EXPECT_FLOAT_EQ(vehicle_.GetRecordedRoutePoint(2)->mFaceAngle, 0.5f);
    EXPECT_EQ(vehicle_.GetRecordedRoutePoint(2)->mPathMode, 2);
    // The recorded route is driven at once: one location step a point, all pending.
    EXPECT_EQ(Steps(vehicle_).size(), 3u);
    EXPECT_EQ(vehicle_.GetPendingRoutePoints(), 3);

    // Once along the points: no route, each point a location step of the vehicle's script.
    setup_.Clear();
    ReadPlan("<Path Action=\"0\"><Point Pos=\"1;0;0;\" Speed=\"4\"/><Point Pos=\"2;0;0;\" Speed=\"-1\"/></Path>"
             "<HelicopterBladesOn Enabled=\"0\"/><UnloadVehicle/><Restart/>");
    AssignVehiclePlan(vehicle_, setup_, 5);
    // The route recorded by the cycling plan is gone as well, so a new plan clears more than the
    // script.
    EXPECT_EQ(vehicle_.GetNumRecordedRoutePoints(), 0u);
    const auto steps = Steps(vehicle_);
    // Two location steps, then the blades, the unloading and the restart. The second location
    // inherits its speed of 4 from the first.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_FLOAT_EQ(As<VehicleLocationBehavior>(steps[1]).GetRoutePoint().mSpeed, 4.0f);
    EXPECT_EQ(As<VehicleStateChange>(steps[2]).GetKind(), 3);
    EXPECT_FLOAT_EQ(As<VehicleStateChange>(steps[2]).GetValue(), 0.0f);
    EXPECT_EQ(steps[3]->Type(), kVehicleUnloadBehaviorType);
    EXPECT_EQ(As<VehicleRestartPlan>(steps[4]).GetPlanIndex(), 5);

    // The vehicle's restart replaces its whole script (no mission here: an empty one).
    vehicle_.RemoveAt(0);
    vehicle_.RemoveAt(0);
    vehicle_.RemoveAt(0);
    vehicle_.RemoveAt(0);
    asserts_.Clear();
    vehicle_.Execute(&vehicle_);
    EXPECT_TRUE(Asserted("planentry"));
    EXPECT_TRUE(vehicle_.IsScriptEmpty());
    EXPECT_EQ(Behavior::mInUse, inUse_ + 1) << "only the fire team's path is out";
}

TEST_F(MissionPlansTest, DestroyTargetsResolveByTheFirstEntryOfTheirScriptId) {
    // Script id 7 belongs to an actor and to an effect, 8 to an effect alone, and -1 stands for
    // the player's avatar. The actor isn't in the world and no player exists, so of the three
    // steps just the one for 8 is made, at (4, 5, 6).
    ReadPlan("<DestroyTarget Target=\"7\"/><DestroyTarget Target=\"8\"/><DestroyTarget Target=\"-1\"/>",
             "<Units><Company VeskId=\"1\" Name=\"c\"><Platoon VeskId=\"2\" Name=\"p\"><Team VeskId=\"3\" Name=\"t\">"
             "<Actor VeskId=\"60\" ScriptId=\"7\" Name=\"Nobody\"/></Team></Platoon></Company></Units>"
             "<EffectList><Effect VeskId=\"61\" ScriptId=\"7\" Name=\"e\" Pos=\"1;2;3;\"/>"
             "<Effect VeskId=\"62\" ScriptId=\"8\" Name=\"f\" Pos=\"4;5;6;\"/></EffectList>");
    log_.Clear();
    AssignFireTeamPlan(*team_, setup_, 5);
    EXPECT_TRUE(Logged("DestroyTarget cannot find actor Nobody\n")) << "the actor decides: the effect is not tried";
    EXPECT_TRUE(Logged("DestroyTarget set to target avatar\n"));
    EXPECT_TRUE(Asserted("(gameID != kGameObjectID_Invalid) && \"No player exists yet in Resolve Destroy Target!\""));
    const auto steps = Steps(*team_);
    ASSERT_EQ(steps.size(), 1u) << "only the effect's position; no player yet";
    const auto& target = As<DestroyTargetBehavior>(steps[0]);
    // A target known by position alone has no object id, which reads as -1.
    EXPECT_EQ(target.GetTargetID(), -1);
    EXPECT_FLOAT_EQ(target.GetTargetLocation().y, 5.0f);
}

// A plan's Restart runs the plan again from the current mission's setup: a plan ending in
// it loops for ever, what follows it never runs, and one of the Restart alone is rebuilt on
// every run of the script, the pools balanced throughout.
TEST_F(MissionPlansTest, APlanWithARestartLoopsAndWhatFollowsTheRestartNeverRuns) {
    simulation_test::MissionData data;
    // The restart gets its plan from the current data manager and not from the setup handed to the
    // first assignment, so this mission's data must be the current one while the script runs.
    IVokDataMgr* previous = IVokDataMgr::Set(&data);
    simulation_test::ReadSetup(data.Setup(),
                               "<Engine><PlanList><Plan VeskId=\"5\" ScriptId=\"50\" Name=\"loop\">"
                               "<Alertness State=\"1\"/><Restart/><Voice File=\"never.wav\"/></Plan>"
                               "<Plan VeskId=\"6\" ScriptId=\"60\" Name=\"only\"><Restart/></Plan></PlanList></Engine>");
    tavrin::test::DruvoCapture link;
    AssignFireTeamPlan(*team_, data.Setup(), 5);
    ASSERT_EQ(Steps(*team_).size(), 3u);
    // A round is two runs of the script. The first finishes the alertness change and leaves two
    // steps; the second reaches the restart, which builds all three again.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        team_->Execute(team_);
        ASSERT_TRUE(team_->IsTopBehavior(kTeamRestartPlanType)) << "the state change done";
        EXPECT_EQ(Steps(*team_).size(), 2u);
        team_->Execute(team_);
        ASSERT_TRUE(team_->IsTopBehavior(kTeamStateChangeType)) << "back at the first step";
        EXPECT_EQ(Steps(*team_).size(), 3u);
        EXPECT_EQ(Steps(*team_).back()->Type(), kTeamVoiceBehaviorType) << "the step after the restart waits on";
        EXPECT_EQ(Behavior::mInUse, inUse_ + 3);
    }

    // Here the restart is replaced by a new copy of itself. One run must rebuild it once and stop,
    // instead of going on to the fresh copy within the same run.
    AssignFireTeamPlan(*team_, data.Setup(), 6);
    // Drops what the loop above and this assignment sent, so the four records counted below match
    // the four runs.
    link.Clear();
    for (int round = 0; round < 4; ++round) {
        team_->Execute(team_);
        ASSERT_EQ(Steps(*team_).size(), 1u);
        ASSERT_TRUE(team_->IsTopBehavior(kTeamRestartPlanType));
        EXPECT_EQ(Behavior::mInUse, inUse_ + 1);
    }
    EXPECT_EQ(link.Records(5).size(), 4u) << "one loop line a run";
    EXPECT_EQ(asserts_.Count(), 0u);
    // The mission data is local to this test, so the script is emptied and the previous data
    // manager put back before the data goes out of scope.
    team_->Clear();
    IVokDataMgr::Set(previous);
}

}  // namespace
