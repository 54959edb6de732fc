// The responses that reach the AI: plans found by their script id and handed on by their editor
// id, platoon orders from their pools, vehicle loading, platoon respawn records, AI control
// (AI off and on, accuracy, threat priorities, captives, hostages, escorts, state messages) and
// the vehicle AI's settings and targets.
#include <cstring>
#include <string>
#include <vector>

#include "ai/AI.h"
#include "ai/CompanyAI.h"
#include "ai/FireTeamAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/CaptiveBehaviors.h"
#include "behaviors/PlatoonBehaviors.h"
#include "behaviors/VehicleStepBehaviors.h"
#include "data/map/VehicleGridFileReader.h"
#include "frame/messages/KQMessageIDs.h"
#include "objects/vehicles/StubVehicle.h"
#include "script/ScriptWorld.h"
#include "sim/respawn/EnemyRespawn.h"
#include "simulation/mission/VehiclePathList.h"
#include "simulation/SetupFixture.h"
#include "state/IVokRulesMgr.h"
#include "unitai/HumanAI.h"
#include "unitai/VehicleAI.h"

namespace script_test {
namespace {

// Floats go onto the script stack as 32-bit integers, so a float argument is passed as its raw
// bits. memcpy copies them unchanged, where a cast to int would turn 0.5f into 0.
std::int32_t FloatBits(float value) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Script ids of the tests' units and objects.
enum : std::int32_t {
    // Script ids are separate from the object ids they are bound to in SetUp: script id 7 stands
    // for soldier 20. Ids such as 99, 98, 77 and 76 stay unbound, and the tests use them for
    // failed lookups, so a new entry here must not take one of them.
    kCompanyID = 1,     // company 1
    kPlatoonID = 2,     // company 1, platoon 0 (teams 0-2)
    kTeamID = 3,        // company 1, platoon 0, team 0 (soldiers 10 and 11)
    kDeadTeamID = 4,    // team 1 (soldier 12, dead)
    kOtherTeamID = 5,   // team 2 (soldier 13)
    kNoAIPlatoonID = 6, // company 2, platoon 0: in the rules, without an AI
    kActorA = 7,        // soldier 20 of company 0
    kActorB = 8,        // soldier 21 of company 0
    kVehicleID = 9,     // vehicle 90 of company 0, with its AI
    kZoneID = 50,
};

// Builds the force that the tests share. Company 1 has AIs from the company down to its soldiers,
// company 2 exists in the rules without an AI, and company 0 holds two actors without AIs and one
// vehicle with its own. The fixture owns ai_ and deletes it in TearDown.
class AIResponsesTest : public ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        // The tests' own entries stand on ids 260-266, vehicle responses here.
        InstallTestEntries(false);
        // The replaced factory is kept so that TearDown can put it back. The fixture's own factory
        // is in place before the first human AI is created.
        previousFactory_ = IHumanAIFactory::Set(&factory_);
        ai_ = VokAIMgr::Create();
        BehaviorTable::Install();
        ASSERT_EQ(ai_->Initialize(), 0);
        // The ids cross on purpose: 11 is the script id of one plan and the editor id of the
        // other. A lookup that mixed up the two kinds of id would find the wrong plan instead of
        // passing by luck.
        simulation_test::ReadSetup(SetupData(), "<Engine><PlanList><Plan VeskId=\"20\" ScriptId=\"11\" Name=\"gate watch\"/>"
                                                "<Plan VeskId=\"11\" ScriptId=\"30\" Name=\"other\"/></PlanList></Engine>");
        // The corners (10, 20) and (14, 24) put the zone's centre at (12, 22), the point that the
        // defend and target location tests expect.
        AddZone(kZoneID, 0, KQVector3(10.0f, 20.0f, 0.0f), KQVector3(14.0f, 24.0f, 0.0f));
        ASSERT_TRUE(ai_->CreateCompanyAI(0, "Valley Guard"));
        ASSERT_TRUE(ai_->CreateCompanyAI(1, "River Militia"));
        ASSERT_TRUE(ai_->CreatePlatoonAI(1, 0, "Pump Watch"));
        // Team 0 gets a name of its own because the trace lines checked later print it, as in
        // "Toggled OFF team AI for Gate".
        for (std::uint32_t t = 0; t < 3; ++t) ASSERT_TRUE(ai_->CreateFireTeamAI(1, 0, t, t == 0 ? "Gate" : "T", true));
        // The order of these calls matters. Later tests reach soldier 12 as soldiers_[2] and
        // soldier 13 as soldiers_[3], so a soldier added ahead of them would shift those indexes.
        Member(10, 1, 0, 0);
        Member(11, 1, 0, 0);
        Kill(Member(12, 1, 0, 1));
        Member(13, 1, 0, 2);
        Team(2, 0, 0);
        // The two actors are added without Member, so they get no human AI. They serve as targets
        // and as actors named by a response.
        AddSoldier(20, 0, 0, 0, KQVector3(0.0f, 0.0f, 0.0f));
        AddSoldier(21, 0, 0, 0, KQVector3(1.0f, 0.0f, 0.0f));
        // The vehicle is entered in the same way as a soldier and then marked by its two flags as
        // a vehicle and not a human.
        Soldier& truck = AddSoldier(90, 0, 0, 1, KQVector3(5.0f, 5.0f, 0.0f));
        truck.mHuman = false;
        truck.mVehicle = true;
        ASSERT_TRUE(ai_->CreateVehicleAI(ISimForceAI::VehicleKind::kGround, 0, 0, "Pump Truck", 90));
        scripts_->BindUnit(kCompanyID, UnitID(1));
        scripts_->BindUnit(kPlatoonID, UnitID(1, 0));
        scripts_->BindUnit(kTeamID, UnitID(1, 0, 0));
        scripts_->BindUnit(kDeadTeamID, UnitID(1, 0, 1));
        scripts_->BindUnit(kOtherTeamID, UnitID(1, 0, 2));
        scripts_->BindUnit(kNoAIPlatoonID, UnitID(2, 0));
        scripts_->BindObject(kActorA, 20);
        scripts_->BindObject(kActorB, 21);
        scripts_->BindObject(kVehicleID, 90);
        // The respawn records live in one shared object that outlasts a test, so they are reset
        // both here and in TearDown.
        EnemyRespawn::Get().Reset();
        // The baseline is taken after the last AI is created, because a vehicle AI holds a pooled
        // behaviour for its whole life. Tests compare against this number, so anything above it is
        // a behaviour they put in use themselves.
        inUse_ = Behavior::mInUse;
        // Lines written during the setup must not satisfy a later Logged check.
        log_.Clear();
    }
    // The manager goes first, while the factory and the base fixture it was built on are still in
    // place. The earlier factory is then restored, and the base fixture is torn down last.
    void TearDown() override {
        EnemyRespawn::Get().Reset();
        delete ai_;
        IHumanAIFactory::Set(previousFactory_);
        ScriptWorldTest::TearDown();
    }
    // A soldier of the force with his AI, bound to him.
    Soldier& Member(std::uint32_t id, std::uint32_t c, std::uint32_t p, std::uint32_t t) {
        // The id doubles as the x coordinate, so members with different ids stand at different
        // points.
        Soldier& soldier = AddSoldier(id, c, p, t, KQVector3(static_cast<float>(id), 0.0f, 0.0f));
        // The team's present member count is used as the index for the new member. Without a team
        // AI the index is 0.
        const FireTeamAI* team = ai_->GetFireTeamAI(static_cast<std::int32_t>(c), static_cast<std::int32_t>(p),
                                                    static_cast<std::int32_t>(t));
        EXPECT_TRUE(ai_->CreateHumanAI(c, p, t, team ? team->GetNumMembers() : 0, "member", id));
        Human(id)->BindBody(&soldier);
        return soldier;
    }
    // Each of these lookups asks the manager afresh and keeps no pointer, so a test sees the AI as
    // the manager holds it at that moment.
    HumanAI* Human(std::uint32_t id) const { return HumanAI::Of(ai_->GetHumanAIByID(id)); }
    FireTeamAI* TeamAI(std::uint32_t t) const { return ai_->GetFireTeamAI(1, 0, static_cast<std::int32_t>(t)); }
    PlatoonAI* Platoon() const { return ai_->GetPlatoonAI(1, 0); }
    VehicleAI* Truck() const { return VehicleAI::Of(ai_->GetVehicleAIByID(90)); }
    // The response with its arguments in push order.
    void Perform(std::int32_t id, std::initializer_list<std::int32_t> args) {
        // The last argument in the list ends up on top of the stack. The size check holds for
        // failing responses too: one that stops at an unknown id must still have popped all of its
        // arguments, or the next call would read leftovers.
        for (std::int32_t a : args) scripts_->Push(static_cast<std::uint32_t>(a));
        EXPECT_TRUE(scripts_->PerformResponse(id));
        EXPECT_EQ(scripts_->GetStackSize(), 0u) << "response " << id << " pops its arguments";
    }

    // Being a member, the factory outlives ai_, which is deleted in TearDown.
    HumanAIFactory factory_;
    VokAIMgr* ai_ = nullptr;
    std::int32_t inUse_ = 0;

private:
    IHumanAIFactory* previousFactory_ = nullptr;
};

// ---- plans, orders, loading and respawn records

TEST_F(AIResponsesTest, APlanIsFoundByItsScriptIdAndHandedOnByItsEditorId) {
    // The behaviour is only a marker: it makes the team's script non-empty, so the test can tell
    // an assignment that clears the script from a call that changes nothing.
    TeamAI(0)->PushFront(CaptiveBehavior::Allocate());
    asserts_.Clear();
    Perform(26, {20, kTeamID});
    EXPECT_TRUE(Asserted("found")) << "20 is only the other plan's editor id";
    EXPECT_EQ(TeamAI(0)->GetPlanID(), -1);
    EXPECT_FALSE(TeamAI(0)->IsScriptEmpty()) << "nothing assigned";

    Perform(26, {11, kTeamID});
    EXPECT_EQ(TeamAI(0)->GetPlanID(), 20) << "the plan of script id 11, by its editor id";
    EXPECT_TRUE(TeamAI(0)->IsScriptEmpty());
    EXPECT_EQ(Behavior::mInUse, inUse_) << "the cleared behaviour went back to its pool";
    EXPECT_TRUE(Logged("Script Trace: Assigning trigger plan 11 to team 3"));
    Perform(26, {11, 99});
    EXPECT_TRUE(Logged("Scripting response ExecutePlanTeam was called for an unknown team"));

    // A platoon's plan goes to its fire teams with a member in action only.
    Perform(154, {30, kPlatoonID});
    // Script id 30 belongs to the plan with editor id 11, so team 0 moves from 20 to 11. Team 1
    // keeps -1 because its one member, soldier 12, is dead.
    EXPECT_EQ(TeamAI(0)->GetPlanID(), 11);
    EXPECT_EQ(TeamAI(1)->GetPlanID(), -1) << "wholly dead";
    EXPECT_EQ(TeamAI(2)->GetPlanID(), 11);
    EXPECT_TRUE(Logged("Script Trace: Assigning trigger plan 30 to living teams in platoon 2"));

    // The vehicle's plan, through its company's vehicle AIs; the abort empties its script.
    Truck()->PushFront(HostageBehavior::Allocate());
    Perform(27, {11, kVehicleID});
    EXPECT_TRUE(Truck()->IsScriptEmpty());
    EXPECT_TRUE(Logged("Script Trace: Assigning trigger plan 11 to vehicle 9"));
    TeamAI(2)->PushFront(CaptiveBehavior::Allocate());
    Perform(155, {kPlatoonID});
    EXPECT_TRUE(TeamAI(2)->IsScriptEmpty());
    Perform(29, {99});
    EXPECT_TRUE(Logged("Scripting response AbortPlanTeam was called for an unknown team"));
    EXPECT_EQ(Behavior::mInUse, inUse_);
}

TEST_F(AIResponsesTest, AnOrderReplacesTheLastAndEveryBehaviourGoesBackToItsPool) {
    // Two orders in a row leave one behaviour, the defend. The assault must have been released,
    // since the pool count below is just one above the baseline.
    Perform(175, {kPlatoonID, kZoneID, 0, FloatBits(2.0f)});
    Perform(176, {kPlatoonID, kZoneID});
    ASSERT_EQ(Platoon()->GetNumBehaviors(), 1u);
    // The type is asserted before the pointer is read as a defend behaviour, because static_cast
    // does no check of its own.
    ASSERT_TRUE(Platoon()->IsTopBehavior(kPlatoonDefendBehaviorType));
    const auto* defend = static_cast<const PlatoonDefendBehavior*>(Platoon()->TopBehavior());
    EXPECT_FLOAT_EQ(defend->GetLocation().x, 12.0f) << "the zone's centre";
    EXPECT_FLOAT_EQ(defend->GetLocation().y, 22.0f);
    EXPECT_EQ(Behavior::mInUse, inUse_ + 1);

    Perform(257, {kPlatoonID, kZoneID, FloatBits(40.0f)});
    const auto* charge = static_cast<const PlatoonChargeBehavior*>(Platoon()->TopBehavior());
    ASSERT_TRUE(Platoon()->IsTopBehavior(kPlatoonChargeBehaviorType));
    EXPECT_FLOAT_EQ(charge->GetEngageRange(), 40.0f);
    // The order names script id 7, and the behaviour's target reports the object bound to it,
    // soldier 20.
    Perform(205, {kPlatoonID, kActorA});
    ASSERT_TRUE(Platoon()->IsTopBehavior(kPlatoonSeekBehaviorType));
    EXPECT_EQ(static_cast<const PlatoonSeekBehavior*>(Platoon()->TopBehavior())->GetTarget()->GetGameObjectID(), 20u);

    // Patrol takes the zone through its variable.
    scripts_->BindZone(300, 44);
    Perform(204, {kPlatoonID, 300});
    ASSERT_TRUE(Platoon()->IsTopBehavior(kPlatoonPatrolBehaviorType));
    EXPECT_EQ(static_cast<const PlatoonPatrolBehavior*>(Platoon()->TopBehavior())->GetZone(), 44);
    // Five orders have been given by now, yet only the latest still holds a behaviour.
    EXPECT_EQ(Behavior::mInUse, inUse_ + 1);

    Perform(140, {kPlatoonID});
    EXPECT_TRUE(Platoon()->IsScriptEmpty());
    Perform(176, {kNoAIPlatoonID, kZoneID});
    EXPECT_EQ(Behavior::mInUse, inUse_) << "a platoon without AI hands the order back";

    // Each call has one id that cannot be resolved. 99, 77 and 98 are bound to nothing, while 97
    // is bound to object 555, which is not in the world, so the seek covers a binding that leads
    // nowhere. The expected texts differ in wording and must match exactly.
    Perform(175, {99, kZoneID, 1, FloatBits(1.0f)});
    Perform(176, {kPlatoonID, 77});
    Perform(257, {kPlatoonID, 77, FloatBits(1.0f)});
    Perform(203, {kPlatoonID, 98});
    scripts_->BindObject(97, 555);
    Perform(205, {kPlatoonID, 97});
    EXPECT_TRUE(Logged("Script Error: Platoon 99 not found for response PlatoonOrderAssault"));
    EXPECT_TRUE(Logged("Script Error: Location 77 not found for response srPlatoonOrderDefend"));
    EXPECT_TRUE(Logged("Script Error: Location id 77 not found for response PlatoonOrderChargeLocation"));
    EXPECT_TRUE(Logged("Script Error: Target id 98 not found for response PlatoonOrderCharge"));
    EXPECT_TRUE(Logged("Script Error: Target obj 97 not found for response PlatoonOrderSeek"));
    // The script was emptied by response 140 above, so a refused order must neither add a
    // behaviour nor keep one out of its pool.
    EXPECT_TRUE(Platoon()->IsScriptEmpty());
    EXPECT_EQ(Behavior::mInUse, inUse_);
}

TEST_F(AIResponsesTest, LoadingSendsEveryMemberInOrderDeadOnesIncluded) {
    // Records each message of the listed type as a line of text. Here a line reads message id,
    // vehicle, rider and a flag, so "872 90 10 false" sends soldier 10 to vehicle 90.
    Sent sent({kMsgID_EnterVehicle}, true, true);
    Perform(141, {kVehicleID, kPlatoonID});
    // The order is by fire team and then by member: 10 and 11 from team 0, the dead 12 from team 1
    // and 13 from team 2.
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"872 90 10 false", "872 90 11 false", "872 90 12 false",
                                                   "872 90 13 false"}));
    sent.lines.clear();
    Perform(141, {99, kPlatoonID});
    Perform(141, {kVehicleID, 99});
    EXPECT_TRUE(sent.lines.empty());
    EXPECT_TRUE(Logged("Scripting Error: Vehicle 99 not found for response VehicleLoadPlatoon."));
    EXPECT_TRUE(Logged("Scripting Error: Response VehicleLoadPlatoon could not find platoon 99"));
}

// A vehicle with the seats the test fills.
class Bus : public objects_test::StubVehicle {
public:
    // Rider id 0 makes an empty seat. A seat may have a rider id and a null controller, which
    // makes the code under test find the rider by his id.
    void Seat(std::uint32_t riderID, VokSimController* rider) {
        SimVehicleSeat seat;
        seat.mOccupied = riderID != 0;
        seat.mRiderID = riderID;
        seat.mHuman = rider;
        mSeats.Add(seat);
    }
};

TEST_F(AIResponsesTest, UnloadingTakesOffTheLivingRidersAndEmptiesTheirScripts) {
    Bus bus;
    bus.SetGameObjectID(91);
    // The object table holds the address of a local variable, so the entry is erased at the end of
    // the test, before the bus goes out of scope.
    objects_.Objects()[91] = &bus;
    scripts_->BindObject(30, 91);
    Sent sent({kMsgID_ExitVehicle}, true, true);
    Perform(142, {30});
    EXPECT_TRUE(sent.lines.empty()) << "no riders";

    // Confirms that index 2 really is the dead soldier, since the expected lines below depend on
    // it.
    ASSERT_TRUE(soldiers_[2]->mDead);
    bus.Seat(0, nullptr);                 // empty
    bus.Seat(10, nullptr);                // found by the rider's id
    bus.Seat(12, soldiers_[2].get());     // dead
    bus.Seat(13, soldiers_[3].get());
    Human(10)->PushFront(CaptiveBehavior::Allocate());
    Perform(142, {30});
    // Of the four seats, the empty one and the dead soldier's give no line. Soldier 10 gets off
    // although his seat has no controller, and his script is emptied as well.
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"873 91 10", "873 91 13"}));
    EXPECT_TRUE(Human(10)->IsScriptEmpty());
    EXPECT_EQ(Behavior::mInUse, inUse_);
    Perform(142, {99});
    EXPECT_TRUE(Logged("Scripting Error: Vehicle 99 not found for response VehicleUnload."));

    // Its turret switch refuses an index past the last turret (it has none).
    asserts_.Clear();
    // Turret index 0 is already past the end for a vehicle with no turrets.
    Perform(267, {30, 0, 0});
    EXPECT_TRUE(Asserted("false && \"The turret at the given index doesn't exist.\""));
    objects_.Objects().erase(91);
}

// The plan's unload step on the same kind of vehicle: seat 0 (the driver's) stays, the
// living riders of the other seats get off in seat order, a dead one is left.
TEST_F(AIResponsesTest, TheUnloadStepTakesOffTheLivingRidersPastTheDriversSeat) {
    // The smallest vehicle AI that can be built. Its id 91 is the one the bus is registered under,
    // and that is the only link between the two.
    class BusAI : public VehicleAI {
    public:
        BusAI() : VehicleAI(91) {}
        Kind GetKind() const override { return kGround; }
    } ai;
    // A vehicle AI holds one engage behaviour of its own for its life.
    const auto inUse = Behavior::mInUse;
    Bus bus;
    bus.SetGameObjectID(91);
    objects_.Objects()[91] = &bus;
    Sent sent({kMsgID_ExitVehicle}, true, true);
    // Runs one step through its whole life: taken from the pool, executed once against the AI and
    // released. Returns whether the step reported itself completed.
    const auto unload = [&] {
        VehicleUnloadBehavior* step = VehicleUnloadBehavior::Allocate();
        bool completed = false;
        Behavior* add = nullptr;
        step->ExecuteVehicle(&ai, completed, add);
        step->Release();
        return completed;
    };
    bus.Seat(10, nullptr);
    EXPECT_TRUE(unload());
    EXPECT_TRUE(sent.lines.empty()) << "only the driver's seat is held";
    // The seats are now 10 (driver), 13, empty, 12 (dead) and 11. Only 13 and 11 are past the
    // driver's seat and alive, so two exit messages are expected, in that order.
    bus.Seat(13, soldiers_[3].get());
    bus.Seat(0, nullptr);
    bus.Seat(12, soldiers_[2].get());
    bus.Seat(11, nullptr);
    EXPECT_TRUE(unload());
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"873 91 13", "873 91 11"}));
    EXPECT_EQ(Behavior::mInUse, inUse);
    // On a client the master's message goes nowhere; the step is done all the same.
    VokRulesStandIn client;
    client.SetMaster(kSystemChannel_Sim, false);
    IKQSystemDirectory* host = IKQSystemDirectory::Set(&client);
    sent.lines.clear();
    EXPECT_TRUE(unload());
    IKQSystemDirectory::Set(host);
    EXPECT_TRUE(sent.lines.empty());
    objects_.Objects().erase(91);
}

TEST_F(AIResponsesTest, RespawnRecordsAreMadeChangedWithinTheirBoundsAndRemoved) {
    // The platoon has no respawn record yet, so the setting is refused. Response 174 creates the
    // record that the later settings need.
    Perform(206, {kPlatoonID, 4});
    EXPECT_TRUE(Logged("Script Error: Platoon 2 referenced in response PlatoonRespawnSetLimit is not being managed for respawns"));
    Perform(174, {kPlatoonID, 3});
    const ManagedPlatoon* record = EnemyRespawn::Get().FindPlatoon(static_cast<std::int32_t>(UnitID(1, 0)));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mZoneSetID, 3);
    // 0 and 11 lie just outside the bounds and 10 is accepted below. The log is cleared on each
    // pass so that a line from the previous one cannot count.
    for (const std::int32_t size : {0, 11}) {
        log_.Clear();
        Perform(208, {kPlatoonID, size});
        EXPECT_TRUE(Logged("Script Error: Size " + std::to_string(size) + " is out of bounds for response PlatoonRespawnSetTeamSize"));
    }
    // -1 is the value of a team size that was never set, so neither refused call has stored
    // anything.
    EXPECT_EQ(record->mTeamSize, -1);
    Perform(208, {kPlatoonID, 10});
    Perform(207, {kPlatoonID, 6});
    Perform(209, {kPlatoonID, 11});
    // The values are read through the pointer fetched earlier, so the settings must change the
    // record in place. The plan is kept as the 11 the script gave, not as editor id 20.
    EXPECT_EQ(record->mTeamSize, 10);
    EXPECT_EQ(record->mMaxActive, 6);
    EXPECT_EQ(record->mPlanID, 11);
    // This removes the record, so the pointer held above must not be read after it.
    Perform(210, {kPlatoonID});
    EXPECT_EQ(EnemyRespawn::Get().FindPlatoon(static_cast<std::int32_t>(UnitID(1, 0))), nullptr);
    Perform(174, {99, 3});
    EXPECT_TRUE(Logged("Script Error: Platoon 99 not found for response PlatoonRespawnBegin"));
}

// ---- AI control

// The team's AI goes off; its members stop updating what they know and lose their scripts.
TEST_F(AIResponsesTest, TeamAIOffEmptiesTheScriptsAndOnDoesNotRestoreThem) {
    // The team and both of its members get a behaviour, so the checks show that switching off
    // clears the team's script and also each member's.
    TeamAI(0)->PushFront(CaptiveBehavior::Allocate());
    Human(10)->PushFront(CaptiveBehavior::Allocate());
    Human(11)->PushFront(HostageBehavior::Allocate());
    Perform(61, {kTeamID});
    EXPECT_TRUE(TeamAI(0)->IsAIOff());
    EXPECT_TRUE(Human(10)->IsAwarenessFrozen() && Human(11)->IsAwarenessFrozen());
    EXPECT_TRUE(TeamAI(0)->IsScriptEmpty() && Human(10)->IsScriptEmpty() && Human(11)->IsScriptEmpty());
    EXPECT_EQ(Behavior::mInUse, inUse_);
    EXPECT_TRUE(Logged("Script Trace: Toggled OFF team AI for Gate"));
    Perform(60, {kTeamID});
    EXPECT_FALSE(TeamAI(0)->IsAIOff() || Human(10)->IsAwarenessFrozen());
    EXPECT_TRUE(Human(10)->IsScriptEmpty());
    EXPECT_TRUE(Logged("Script Trace: Toggled ON team AI for Gate"));

    // The platoon has a flag of its own. Switching it off leaves the flags of its teams as they
    // were.
    Perform(116, {kPlatoonID});
    EXPECT_FALSE(Platoon()->IsAIEnabled());
    EXPECT_FALSE(TeamAI(0)->IsAIOff()) << "the fire teams' own flags stay";
    Perform(115, {kPlatoonID});
    EXPECT_TRUE(Platoon()->IsAIEnabled());
    EXPECT_TRUE(Logged("Script Trace: AI disabled for platoon 2"));
    Perform(60, {99});
    EXPECT_TRUE(Logged("Scripting response TeamAIOn could not find team 99"));
}

TEST_F(AIResponsesTest, AccuracyAndThreatPrioritiesReachEveryMemberOfTheTarget) {
    Perform(64, {kPlatoonID, FloatBits(0.5f)});
    EXPECT_FLOAT_EQ(Human(11)->GetAimState().GetAccuracyModifier(), 0.5f);
    EXPECT_FLOAT_EQ(Human(13)->GetAimState().GetAccuracyModifier(), 0.5f);
    // Actor A has no human AI and team 99 does not exist, so neither call may touch soldier 10,
    // who keeps the 0.5 set through his platoon.
    Perform(62, {kActorA, FloatBits(0.25f)});
    Perform(63, {99, FloatBits(0.3f)});
    EXPECT_TRUE(Logged("Scripting response AccuracyModifierTeam could not find team 99"));
    EXPECT_FLOAT_EQ(Human(10)->GetAimState().GetAccuracyModifier(), 0.5f);

    // Prefer actor A, then avoid actor B: both slots held; mode 1 avoids.
    Perform(187, {kTeamID, kActorA, 0});
    Perform(187, {kTeamID, kActorB, 1});
    const HumanAIAwareness& sentry = Human(10)->GetAwareness();
    EXPECT_EQ(sentry.GetPreferredObject(), 20);
    EXPECT_EQ(sentry.GetAvoidedObject(), 21);
    // The score is a fixed 1000000 for a preferred target and the same amount below zero for an
    // avoided one. The -1 stands for no unit, so only the object decides here.
    EXPECT_EQ(sentry.GetThreatPriorityScore(20, -1), 1000000.0f);
    EXPECT_EQ(sentry.GetThreatPriorityScore(21, -1), -1000000.0f);
    EXPECT_EQ(Human(13)->GetAwareness().GetPreferredObject(), -1) << "another fire team";

    // A platoon's unit id (team 255) takes in each of its fire teams, not another platoon's.
    Perform(179, {kCompanyID, kPlatoonID, 0});
    const HumanAIAwareness& other = Human(13)->GetAwareness();
    EXPECT_EQ(other.GetPreferredUnit(), static_cast<std::int32_t>(UnitID(1, 0)));
    // The preferred unit is the whole platoon 1/0, so a target from its team 2 scores 1000000,
    // while one from platoon 1/1 scores 0.
    EXPECT_EQ(other.GetThreatPriorityScore(5, MakeUnitID(1, 0, 2)), 1000000.0f);
    EXPECT_EQ(other.GetThreatPriorityScore(5, MakeUnitID(1, 1, 0)), 0.0f);
    EXPECT_EQ(other.GetThreatPriorityScore(21, MakeUnitID(1, 0, 0)), 1000000.0f);
    Perform(188, {kActorA, kPlatoonID, 3});
    Perform(182, {99, kPlatoonID, 0});
    Perform(181, {kCompanyID, 99, 0});
    EXPECT_TRUE(Logged("Scripting Error: Platoon 99 not found for response PrioritizeThreatPlatoonVsPlatoon."));
    EXPECT_TRUE(Logged("Scripting Error: Actor 99 not found for response PrioritizeThreatCompanyVsActor."));

    // One call on the platoon resets the preferred and avoided objects of soldier 10 and the
    // preferred unit of soldier 13.
    Perform(192, {kPlatoonID});
    EXPECT_EQ(sentry.GetPreferredObject(), -1);
    EXPECT_EQ(sentry.GetAvoidedObject(), -1);
    EXPECT_EQ(other.GetPreferredUnit(), -1);
}

TEST_F(AIResponsesTest, CaptivesHostagesAndEscortsTakeTheAvailableMembers) {
    // The second call must not stack a second captive behaviour: each of the two members ends with
    // one, which makes two above the baseline.
    Perform(85, {kTeamID});
    Perform(85, {kTeamID});
    for (const std::uint32_t id : {10u, 11u}) {
        EXPECT_EQ(Human(id)->GetNumBehaviors(), 1u) << id;
        EXPECT_TRUE(Human(id)->IsTopBehavior(kCaptiveBehaviorType));
    }
    EXPECT_EQ(Behavior::mInUse, inUse_ + 2);
    Perform(85, {kDeadTeamID});
    EXPECT_TRUE(Human(12)->IsScriptEmpty()) << "out of action";

    // Off leaves a member headed by something else alone.
    Human(11)->PushFront(HostageBehavior::Allocate());
    Perform(86, {kTeamID});
    EXPECT_TRUE(Human(10)->IsScriptEmpty());
    EXPECT_TRUE(Human(11)->IsTopBehavior(kHostageBehaviorType));
    Perform(90, {kTeamID});
    EXPECT_TRUE(Human(11)->IsTopBehavior(kCaptiveBehaviorType)) << "the behaviour under it resumes";
    EXPECT_TRUE(Logged("Script Trace: Made all members of Gate non-hostages"));
    Human(11)->Clear();
    EXPECT_EQ(Behavior::mInUse, inUse_);

    Human(11)->SetJoinedKorrinTeam(true);
    Perform(230, {kTeamID});
    EXPECT_TRUE(Human(10)->IsWaitingForEscort());
    EXPECT_FALSE(Human(11)->IsWaitingForEscort()) << "already in the player's squad";
    // Set by hand because the wait order skipped this soldier. Response 231 must clear the flag
    // even on a member that 230 would not have set.
    Human(11)->SetWaitingForEscort(true);
    Perform(231, {kTeamID});
    EXPECT_FALSE(Human(10)->IsWaitingForEscort() || Human(11)->IsWaitingForEscort());
    EXPECT_TRUE(Logged("Script Trace: Made all members of Gate wait for an escort"));
    Perform(89, {99});
    EXPECT_TRUE(Logged("Scripting response HostageTeamOn could not find team 99"));
}

TEST_F(AIResponsesTest, TheStateMessagesCarryTheirPayloads) {
    Sent sent({kMsgID_TorchActorHead, kMsgID_TrackThreat}, true, true);
    Perform(148, {kActorA});
    Perform(149, {kActorB});
    Perform(152, {kActorA});
    Perform(153, {});
    Perform(152, {99});
    // Five calls give four lines, since the unknown actor 99 sends nothing. The torch message
    // carries the actor and then the state. The threat message carries the state first, and names
    // an actor only when it is switched on.
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"881 20 true", "881 21 false", "889 true 20", "889 false"}));
    EXPECT_TRUE(Logged("Script Trace: Torching actor 20"));
    EXPECT_TRUE(Logged("Script Trace: SingleTreatModeOff"));
    EXPECT_TRUE(Logged("Scripting response SingleThreatModeOn was called for an unknown actor"));
    Perform(229, {77});
    EXPECT_TRUE(Logged("Script Error: Location 77 not found for response AILazeCompleted."));
    Perform(229, {kZoneID});
    EXPECT_TRUE(Logged("Script Trace: AI Commanded Laze has completed. Laze Point has been removed."));
}

// ---- vehicle AI

TEST_F(AIResponsesTest, TheVehicleSettingsAreStoredAsGiven) {
    VehicleAI& truck = *Truck();
    EXPECT_EQ(truck.GetTargetAimingOffset().LengthSquared(), 0.0f) << "zero when built";
    Perform(264, {kVehicleID, kZoneID});
    EXPECT_TRUE(truck.HasTargetLocation());
    Perform(265, {kVehicleID});
    EXPECT_FALSE(truck.HasTargetLocation());
    EXPECT_FLOAT_EQ(truck.GetTargetLocation().x, 12.0f) << "the point stays";
    // The offset is pushed as y, z, x: the values 1, 2, 3 arrive as x = 3, y = 1 and z = 2.
    Perform(266, {kVehicleID, FloatBits(1.0f), FloatBits(2.0f), FloatBits(3.0f)});
    EXPECT_FLOAT_EQ(truck.GetTargetAimingOffset().x, 3.0f);
    EXPECT_FLOAT_EQ(truck.GetTargetAimingOffset().y, 1.0f);
    EXPECT_FLOAT_EQ(truck.GetTargetAimingOffset().z, 2.0f);
    Perform(252, {kVehicleID, 1});
    Perform(250, {kVehicleID, 0});
    Perform(251, {kVehicleID, FloatBits(50.0f)});
    Perform(259, {kVehicleID, FloatBits(90.0f)});
    Perform(262, {kVehicleID, FloatBits(7.5f)});
    Perform(263, {kVehicleID, 0});
    EXPECT_TRUE(truck.GetHuntMode());
    EXPECT_FALSE(truck.GetAllowFreeEngagement());
    EXPECT_FLOAT_EQ(truck.GetFreeEngagementRange(), 50.0f);
    EXPECT_FLOAT_EQ(truck.GetReverseMovementAngle(), 90.0f);
    // No call in this test passes 120, so setting the reverse angle to 90 leaves the forward angle
    // at a value of its own.
    EXPECT_FLOAT_EQ(truck.GetForwardMovementAngle(), 120.0f);
    EXPECT_FLOAT_EQ(truck.GetDefaultAutoNavSpeed(), 7.5f);
    EXPECT_FALSE(truck.GetAllowAutoNavReverse());

    // The target object and the target unit are kept side by side: setting the team does not drop
    // the actor, and responses 248 and 249 between them reset both to -1.
    Perform(243, {kVehicleID, kActorA});
    Perform(246, {kVehicleID, kOtherTeamID});
    EXPECT_EQ(truck.GetTargetObject(), 20);
    EXPECT_EQ(truck.GetTargetUnit(), static_cast<std::int32_t>(UnitID(1, 0, 2)));
    Perform(248, {kVehicleID});
    Perform(249, {kVehicleID});
    EXPECT_EQ(truck.GetTargetObject(), -1);
    EXPECT_EQ(truck.GetTargetUnit(), -1);
    Perform(252, {99, 0});
    EXPECT_TRUE(Logged("Script Error: Vehicle 99 not found for response VehicleHuntMode."));
    EXPECT_TRUE(truck.GetHuntMode());
}

TEST_F(AIResponsesTest, TheVehicleTargetsTestTheirIdsInOrder) {
    // The organisation before the vehicle; the location before the vehicle.
    Perform(245, {98, 99});
    EXPECT_EQ(log_.Text(), "Scripting Error: Organization 99 not found for response VehicleSetTarget[Company/Platoon/Team].\n");
    log_.Clear();
    Perform(264, {98, 77});
    EXPECT_EQ(log_.Text(), "Script Error: Location 77 not found for response VehicleSetTargetLocation\n");
    log_.Clear();
    Perform(243, {98, kActorA});
    Perform(244, {kVehicleID, 97});
    EXPECT_TRUE(Logged("Script Error: Actor 98 not found for response VehicleSetTargetActor."));
    EXPECT_TRUE(Logged("Script Error: Target vehicle 97 not found for response VehicleSetTargetVehicle."));

    // No avatar yet: the assertion and the line; the target stays.
    asserts_.Clear();
    Perform(242, {kVehicleID});
    EXPECT_TRUE(Asserted("No player exists yet in script response VehicleSetTarget!"));
    EXPECT_TRUE(Logged("Script Error: Player does not exist yet to be target for response VehicleTargetPlayer."));
    EXPECT_EQ(Truck()->GetTargetObject(), -1);

    // Without a simulation there is no path: every index is refused, a negative one too.
    Perform(258, {kVehicleID, 0});
    Perform(258, {kVehicleID, -1});
    EXPECT_TRUE(Logged("Script Error: NavSet 0 not found for response VehicleSetNavigationSet."));
    EXPECT_TRUE(Logged("Script Error: NavSet -1 not found for response VehicleSetNavigationSet."));
    // With two navigation sets the second is the last valid one: the count is refused.
    VehicleGridFileReader grid;
    // One grid point in each of navigation sets 0 and 1 is enough for Build to make two paths.
    for (std::int32_t set = 0; set < 2; ++set) {
        SetupFileHeliGridPointEntry point;
        point.mPosition = KQVector3(static_cast<float>(set * 10), 0.0f, 0.0f);
        point.mNavSet = set;
        grid.GetSetupData().AddHeliGridPoint(point);
    }
    VehiclePathList paths;
    paths.Build(grid);
    ASSERT_EQ(paths.GetNumPaths(), 2u);
    // The manager is given the address of a local list, so it is set back to null below, before
    // the list goes out of scope.
    ai_->SetPathList(&paths);
    log_.Clear();
    Perform(258, {kVehicleID, 1});
    EXPECT_EQ(Truck()->GetNavigationSet(), 1);
    // Index 2 equals the number of paths and is refused, and the vehicle keeps set 1 from the call
    // before.
    Perform(258, {kVehicleID, 2});
    EXPECT_TRUE(Logged("Script Error: NavSet 2 not found for response VehicleSetNavigationSet."));
    EXPECT_EQ(Truck()->GetNavigationSet(), 1);
    EXPECT_FALSE(Logged("Script Error: NavSet 1 not found for response VehicleSetNavigationSet."));
    ai_->SetPathList(nullptr);

    // The arguments are vehicle, location and point to face. Each call spoils one of the last two,
    // so each of the two error lines is reached on its own.
    Perform(241, {kVehicleID, 77, kZoneID});
    Perform(241, {kVehicleID, kZoneID, 76});
    EXPECT_TRUE(Logged("Script Error: Location 77 not found for response RespawnVehicle."));
    EXPECT_TRUE(Logged("Script Error: PointAt 76 not found for response RespawnVehicle."));
    Perform(267, {99, 0, 1});
    EXPECT_TRUE(Logged("Scripting Error: Vehicle 99 not found for response VehicleEnableItem."));
}

}  // namespace
}  // namespace script_test
