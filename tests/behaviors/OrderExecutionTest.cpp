// The player's squad orders carried out with the real behaviours: what each order puts in
// its fire team's script and what those behaviours are given (where to go, whom to treat,
// where to laze, what to suppress), whom the orders choose, and the behaviours' stream forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AIParams.h"
#include "ai/SquadFixture.h"
#include "core/console/ConsoleTestSupport.h"
#include "core/console/KQConsole.h"
#include "frame/messages/KQMessageIDs.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/OrderBehaviors.h"
#include "behaviors/TeamEscortHumanBehavior.h"
#include "behaviors/TeamMoves.h"
#include "behaviors/TeamRegroupBehavior.h"
#include "behaviors/TeamStateChange.h"
#include "frame/messages/VokStreamReader.h"
#include "objects/vehicles/StubVehicle.h"
#include "scene/portal/Actor.h"
#include "simulation/FakeGun.h"

namespace {

using ai_test::kPlayer;
using simulation_test::TestController;

// Gives a platoon its orders and reads the result out of the fire teams' scripts: which behaviours
// were queued, in what order and with what data, and which soldiers were moved into the team. Slot
// 0 is Alpha, 1 Bravo and 2 Charlie throughout. A typical test places the squad, adjusts bodies,
// items and objects, lets a frame pass, gives the order, and compares the list of types before
// looking into single behaviours. That sequence matters, because the orders choose by the
// positions and equipment they find when given. Parameterised cases cover the choices of soldier.
constexpr std::uint16_t kClass_Vehicle = 40;
constexpr std::uint16_t kClass_Gun = 52;
// The types that the choice of weapon depends on. The truck case uses 0, which is also what a new
// vehicle starts with.
constexpr std::int32_t kTank = 2;
constexpr std::int32_t kHelicopter = 3;

// A vehicle standing where the test puts it, on the ground or in the air, of a vehicle type.
class OrderVehicle : public objects_test::StubVehicle {
public:
    // The stub is given a bare actor with an empty node, so it has a body in the scene without any
    // model being loaded.
    OrderVehicle() {
        auto* body = new Actor(0);
        body->SetNode(new KQNode());
        SetActor(body, nullptr);
    }
    void Initialize(KQObject*) override {}
    // Whether a vehicle counts as an aircraft follows from its type alone, so a test needs to set
    // just mType to switch between the two.
    bool IsGroundVehicle() const override { return mType != kHelicopter; }
    std::int32_t GetVehicleType() const override { return mType; }
    // Where the test stood it (the stub's node is never moved).
    KQVector3 GetWorldPosition() const override { return mAt; }
    std::int32_t mType = 0;
    // Kept apart from the object's own position, because the world position is answered from here.
    // Whoever moves the vehicle has to set both, as Vehicle() does.
    KQVector3 mAt{0.0f, 0.0f, 0.0f};
};

using OrderGun = simulation_test::FakeGun<TestController>;

KQStreamable* MakeOrderVehicle() { return new OrderVehicle(); }
// Every gun starts out able to aim and with its class number filled in. Whether it is mounted
// differs from test to test and is set afterwards in Gun().
KQStreamable* MakeOrderGun() {
    auto* gun = new OrderGun();
    gun->mClassID = kClass_Gun;
    gun->mCanAim = true;
    return gun;
}

// Adds the real behaviour table and two object classes to the squad fixture, along with helpers
// that read a team's script by slot number.
class OrderExecutionTest : public ai_test::SquadOnTheYardTest {
protected:
    void SetUp() override {
        BehaviorTable::Install();
        SquadOnTheYardTest::SetUp();
        // Make finds a class by its number, so both have to be registered before a test calls
        // Vehicle or Gun.
        IKQClassUtils::Get()->RegisterClass(kClass_Vehicle, &MakeOrderVehicle);
        IKQClassUtils::Get()->RegisterClass(kClass_Gun, &MakeOrderGun);
    }
    void TearDown() override {
        // A test may have built fewer teams than usual or no platoon at all, hence the null
        // checks. Members' scripts and then the team's are emptied while the squad still exists,
        // before the base class takes it down.
        if (PlatoonAI* platoon = ai_->GetPlatoonAI(0, 0))
            for (std::uint32_t t = 0; t < platoon->GetNumberOfFireTeams(); ++t)
                if (FireTeamAI* team = platoon->GetFireTeamAI(t)) {
                    for (std::uint32_t m = 0; m < team->GetNumMembers(); ++m) team->GetHumanAI(m)->GetAI().Clear();
                    team->Clear();
                }
        SquadOnTheYardTest::TearDown();
    }
    // The fire team's script, head first.
    std::vector<const Behavior*> Script(std::uint32_t slot) {
        std::vector<const Behavior*> script;
        for (const Behavior* b = Team(slot).TopBehavior(); b; b = b->GetNext()) script.push_back(b);
        return script;
    }
    // Reduces a script to its type numbers, so order, content and length are all checked in a
    // single comparison.
    std::vector<std::int32_t> Types(std::uint32_t slot) {
        std::vector<std::int32_t> types;
        for (const Behavior* b : Script(slot)) types.push_back(b->Type());
        return types;
    }
    // The cast is unchecked, so T must fit the type at that index; tests compare Types first. An
    // index past the end makes at() throw, which ends the test instead of reading beyond the list.
    template <typename T>
    const T& At(std::uint32_t slot, std::size_t index) {
        const std::vector<const Behavior*> script = Script(slot);
        EXPECT_LT(index, script.size());
        return *static_cast<const T*>(script.at(index));
    }
    // Gives null when no such object was made, which the callers assert against. The position is
    // written twice, for the object itself and for the world position the class answers with.
    OrderVehicle* Vehicle(std::uint32_t id, const KQVector3& at, std::int32_t type) {
        Make(id, kClass_Vehicle, "vehicle");
        auto* made = dynamic_cast<OrderVehicle*>(objects_->GetGameObject(id));
        if (!made) return nullptr;
        made->SetPosition(at);
        made->mAt = at;
        made->mType = type;
        return made;
    }
    // The last argument tells a mounted gun from a free one, which decides whether it counts
    // against aircraft.
    OrderGun* Gun(std::uint32_t id, const KQVector3& at, bool attached) {
        auto* made = dynamic_cast<OrderGun*>(Make(id, kClass_Gun, "gun"));
        if (!made) return nullptr;
        made->SetPosition(at);
        made->mAttached = attached;
        return made;
    }
};

// The completion marker is an ordinary team state change, so in the lists of types it shows up
// under this number.
constexpr std::int32_t kMarker = kTeamStateChangeType;

TEST_F(OrderExecutionTest, AnAdvanceSendsBravoToTheNavPointThenTakesCoverIfAnyoneIsAlert) {
    Place(3);
    Frame(400);
    ASSERT_TRUE(Platoon().OrderAdvance(&player_, KQVector3(0.0f, 1.0f, 0.0f), true));
    // The cover step stands behind the marker. Reaching the marker ends the order, so the team
    // looks for cover when the order already counts as done.
    ASSERT_EQ(Types(1), (std::vector<std::int32_t>{kTeamLocationBehaviorType, kMarker, kTeamTakeCoverBehaviorType}));
    const KQVector3& to = At<TeamLocationBehavior>(1, 0).GetTeamLocation();
    EXPECT_NEAR(to.x, 10.0f, 1e-4f);
    EXPECT_NEAR(to.y, 30.0f, 1e-4f) << "20 m along the order's direction from the leader";
    EXPECT_TRUE(At<TeamTakeCoverBehavior>(1, 2).GetCheckLeader());
    EXPECT_EQ(At<TeamTakeCoverBehavior>(1, 2).GetSearchRadius(), AIParam(AIParams::aipShortCoverSearch));
}

// Charlie's actions: whom they choose and where or on whom the action is done.
struct ActionCase {
    const char* name;
    std::int32_t order;  // the order's type
    // Zero means that nobody is given an item, and the next field is then not read.
    std::uint32_t carrier;
    std::int32_t item;
    std::vector<std::int32_t> types;
    std::int32_t action;
    // The id of the object acted on, or -1 when the action is aimed at a place.
    std::int32_t target;
    KQVector3 at;  // the action's location
};

// Joins the fixture to a table of cases; gtest builds a new squad for each, so no case sees
// another's scripts or items.
class CharlieActionTest : public OrderExecutionTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(CharlieActionTest, TheActionGetsItsPatientPointOrCharge) {
    const ActionCase& c = GetParam();
    Place(4);
    // The patient lies at the point the others are sent to; soldier 2 is the nearest to him.
    Body(4).SetPosition(KQVector3(10.0f, 25.0f, 0.0f));
    // Seven metres from the point, closer than the others, so a choice by distance has a clear
    // winner.
    Body(2).SetPosition(KQVector3(10.0f, 18.0f, 0.0f));
    if (c.carrier) Soldier(c.carrier).mItems[c.item] = true;
    Frame(400);
    const KQVector3 point(10.0f, 25.0f, 0.0f);
    const std::int32_t patient = 4;
    // Starts false, so an order type that none of the lines below handles fails at the assert
    // instead of passing unnoticed.
    bool done = false;
    if (c.order == kOrderSendMedic) done = Platoon().OrderSendMedic(&player_, &patient, true);
    if (c.order == kOrderLaze) done = Platoon().OrderLazeTarget(&player_, point, true);
    if (c.order == kOrderPlantDemo) done = Platoon().OrderPlantDemo(&player_, point, true);
    ASSERT_TRUE(done);
    EXPECT_EQ(Platoon().GetCurrentOrder(), c.order);
    ASSERT_EQ(Types(2), c.types);
    // Planting a charge starts with the walk to the spot, which pushes the action to second place.
    // The other two orders begin with the action itself.
    const std::size_t index = c.order == kOrderPlantDemo ? 1 : 0;
    const auto& action = At<TeamDoActionBehavior>(2, index);
    EXPECT_EQ(action.GetAction(), c.action);
    EXPECT_EQ(action.GetTargetID(), c.target);
    EXPECT_NEAR(action.GetActionLocation().x, c.at.x, 1e-4f);
    EXPECT_NEAR(action.GetActionLocation().y, c.at.y, 1e-4f);
    EXPECT_NEAR(action.GetActionLocation().z, c.at.z, 1e-4f);
    if (c.order == kOrderPlantDemo) {
        const KQVector3& walk = At<TeamLocationBehavior>(2, 0).GetTeamLocation();
        // Compared exactly and not within a tolerance: both behaviours must have been given the
        // very same point.
        EXPECT_EQ(walk.x, action.GetActionLocation().x) << "the charge goes where the team walks";
        EXPECT_EQ(walk.y, action.GetActionLocation().y);
    }
    const std::vector<std::uint32_t> charlie = Members(2);
    if (c.order == kOrderSendMedic) {
        // The patient is at distance zero from himself and would win any search for the nearest,
        // so he has to be left out of it.
        EXPECT_EQ(charlie, (std::vector<std::uint32_t>{2})) << "the nearest, never the patient himself";
    } else {
        ASSERT_FALSE(charlie.empty());
        // Soldier 3 carries the item while soldier 2 stands nearer, so having the equipment
        // outranks distance.
        EXPECT_EQ(charlie.front(), c.carrier) << "the carrier is chosen first";
    }
}

// The medic's case leaves the location at zero because the patient is named by id 4. The other two
// give a place and -1 for the target, and they differ in height: the laser's point is raised to
// 1.75, the charge stays on the ground at 0.
INSTANTIATE_TEST_SUITE_P(
    Orders, CharlieActionTest,
    ::testing::Values(
        ActionCase{"SendMedic", kOrderSendMedic, 0, 0, {kTeamDoActionBehaviorType, kMarker}, kTeamActionMedic, 4, {}},
        // The designator aims 1.75 m above the point.
        ActionCase{"Laze", kOrderLaze, 3, kLaserDesignatorHumanAIItemType, {kTeamDoActionBehaviorType, kMarker},
                   kTeamActionLaze, -1, {10.0f, 25.0f, 1.75f}},
        ActionCase{"PlantDemo", kOrderPlantDemo, 3, kDemoChargeHumanAIItemType,
                   {kTeamLocationBehaviorType, kTeamDoActionBehaviorType, kMarker}, kTeamActionPlantDemo, -1,
                   {10.0f, 25.0f, 0.0f}}),
    [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

// Attack Vehicle: against aircraft only mounted guns count, against a tank no gun at all.
struct VehicleCase {
    const char* name;
    std::int32_t type;
    // The gun is there in every case; this says whether it is fixed in place.
    bool mountedGun;
    bool grenades;
    bool air;
    // The one soldier expected in Charlie afterwards.
    std::uint32_t chosen;
};

// Each case starts from a fresh squad, so the gun, the vehicle and the grenades of one don't
// affect the next.
class AttackVehicleTest : public OrderExecutionTest, public ::testing::WithParamInterface<VehicleCase> {};

TEST_P(AttackVehicleTest, TheSoldierNearAGunGoesOnlyWhereGunsCanServe) {
    const VehicleCase& c = GetParam();
    Place(3);
    // Puts soldier 3 five metres from the vehicle at (35, 10), while the gun stands far off at
    // (11, 10). Being near the gun and being near the target thus point to different soldiers.
    Body(3).SetPosition(KQVector3(30.0f, 10.0f, 0.0f));
    // Both get grenades, so carrying them can't decide between the two and distance has to.
    if (c.grenades) Soldier(2).mItems[kGrenadeHumanAIItemType] = Soldier(3).mItems[kGrenadeHumanAIItemType] = true;
    ASSERT_NE(Gun(30, KQVector3(11.0f, 10.0f, 0.0f), c.mountedGun), nullptr);
    ASSERT_NE(Vehicle(40, KQVector3(35.0f, 10.0f, 0.0f), c.type), nullptr);
    Frame(400);
    const std::int32_t vehicle = 40;
    ASSERT_TRUE(Platoon().OrderAttackVehicle(&player_, &vehicle, true));
    EXPECT_EQ(Platoon().IsAttackingAirVehicle(), c.air);
    EXPECT_EQ(Members(2), (std::vector<std::uint32_t>{c.chosen}));
    ASSERT_EQ(Types(2), (std::vector<std::int32_t>{kTeamDoActionBehaviorType, kMarker}));
    EXPECT_EQ(At<TeamDoActionBehavior>(2, 0).GetAction(), kTeamActionAttackVehicle);
    EXPECT_EQ(At<TeamDoActionBehavior>(2, 0).GetTargetID(), 40);
}

// The free gun is enough against the truck, while the helicopter case has a mounted one, and both
// send soldier 2. In the tank case the same gun stands there but is passed over, and the choice
// falls on soldier 3, the grenadier nearest to the tank.
INSTANTIATE_TEST_SUITE_P(
    Orders, AttackVehicleTest,
    ::testing::Values(VehicleCase{"HelicopterMountedGunBySoldier2", kHelicopter, true, false, true, 2},
                      VehicleCase{"TruckFreeGunBySoldier2", 0, false, false, false, 2},
                      VehicleCase{"TankNoGunsTheNearestGrenadier", kTank, false, true, false, 3}),
    [](const ::testing::TestParamInfo<VehicleCase>& info) { return std::string(info.param.name); });

TEST_F(OrderExecutionTest, SuppressionAimsEveryTeamAtOnePointAheadOfTheCommander) {
    Place(3);
    ASSERT_TRUE(Platoon().SplitFromBaseTeam(&player_, 1, PlatoonAI::kFTBravo));
    // A global that affects the height aimed at. It is set explicitly so the test doesn't depend
    // on what ran before it.
    gSuppressMode = false;
    // The direction is along x, so from the commander at (10, 10) the point lies at x = 10 + range
    // with y unchanged. All three teams must get that one point and not one worked out from their
    // own places.
    ASSERT_TRUE(Platoon().OrderSuppress(&player_, KQVector3(1.0f, 0.0f, 0.0f), true));
    const float range = AIParam(AIParams::aipOptimalSuppressRange);
    for (std::uint32_t slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        const std::vector<std::int32_t> types = Types(slot);
        ASSERT_EQ(types.size(), 2u);
        EXPECT_EQ(types[0], kTeamSuppressBehaviorType);
        EXPECT_EQ(types[1], kMarker);
        const auto& suppress = At<TeamSuppressBehavior>(slot, 0);
        EXPECT_NEAR(suppress.GetTargetLocation().x, 10.0f + range, 1e-4f);
        EXPECT_NEAR(suppress.GetTargetLocation().y, 10.0f, 1e-4f);
        EXPECT_NEAR(suppress.GetTargetLocation().z, 0.0f, 1e-4f) << "the commander's height, the mode off";
        EXPECT_FALSE(suppress.HasSuppressPoint());
    }
}

// The platoon is built by hand because the squad helper would add the very teammates this case
// must lack: both teams exist, but the player is the only soldier.
TEST_F(OrderExecutionTest, ACoOpPlatoonStartsUseObjectBareAndTrue) {
    ASSERT_TRUE(ai_->CreateCompanyAI(0, "Valley Guard"));
    ASSERT_TRUE(ai_->CreatePlatoonAI(0, 0, "_Platoon"));
    ASSERT_TRUE(ai_->CreateFireTeamAI(0, 0, 0, "_Alpha", false));
    ASSERT_TRUE(ai_->CreateFireTeamAI(0, 0, 1, "_Bravo", false));
    Make(1, simulation_test::kClass_Soldier, "p", 0);
    ASSERT_TRUE(ai_->CreateHumanAI(0, 0, 0, 0, "p", 1));
    ASSERT_NE(Gun(30, KQVector3(5.0f, 0.0f, 0.0f), false), nullptr);
    const std::int32_t gun = 30;
    log_.Clear();
    // The order reports success and becomes the current one with its timer running, although no
    // team can carry it out.
    EXPECT_TRUE(Platoon().OrderUseObject(&player_, &gun, true));
    EXPECT_NE(log_.Text().find("PlatoonAI: No secondary teams available for orders. Probably CoOp and shouldn't even be here! "),
              std::string::npos);
    EXPECT_EQ(Platoon().GetCurrentOrder(), kOrderUseObject);
    EXPECT_TRUE(Platoon().IsOrderTimerActive());
    // The empty script means there is no completion marker either, so Bravo's script holds nothing
    // that would end this order.
    EXPECT_TRUE(Types(1).empty()) << "nobody moves, no behaviour";
}

TEST_F(OrderExecutionTest, ARegroupMergesOnItsThirdRunAndIsPopped) {
    Place(3);
    ASSERT_TRUE(Platoon().SplitFromBaseTeam(&player_, 1, PlatoonAI::kFTBravo));
    FireTeamAI& bravo = Team(1);
    // Queued by hand instead of through an order, so the behaviour can be stepped run by run.
    // SetMergeEE names the team that gives up its members, SetMergeTo the one that receives them.
    TeamRegroupBehavior* regroup = TeamRegroupBehavior::Allocate();
    regroup->SetMergeEE(PlatoonAI::kFTBravo);
    regroup->SetMergeTo(PlatoonAI::kFTAlpha);
    bravo.PushBack(regroup);
    bravo.Execute(&bravo);
    bravo.Execute(&bravo);
    // After two runs the soldier is still in Bravo. The third moves him, taking Alpha from two
    // members to three, and the behaviour then leaves the script.
    EXPECT_EQ(Members(1).size(), 1u);
    bravo.Execute(&bravo);
    EXPECT_TRUE(Members(1).empty());
    EXPECT_EQ(Members(0).size(), 3u);
    EXPECT_TRUE(bravo.IsScriptEmpty());
}

// The automatic medic: the patient with the least time left, once he has lain a quarter of
// the 60 s death time; none for a squad too small or with both teams busy.
struct MedicCase {
    const char* name;
    float left3, left4;  // soldiers 3 and 4's time left (-1: up)
    // How many the squad is built with, the player included.
    std::uint32_t soldiers;
    bool secondDead;
    // A busy team is one that already has a soldier split off into it.
    bool bravoBusy, charlieBusy;
    std::int32_t patient;  // -1: nobody is sent
    // Looked at only when a patient is expected; the cases with -1 just put 0 here.
    std::int32_t team;
};

// The cases share one sequence of steps and differ only in the state of the squad before the medic
// is chosen.
class AutoMedicTest : public OrderExecutionTest, public ::testing::WithParamInterface<MedicCase> {};

TEST_P(AutoMedicTest, TheMostUrgentPatientIsFetchedInTime) {
    const MedicCase& c = GetParam();
    Place(c.soldiers);
    // A downed soldier is not available to his team.
    Body(2).mDead = c.secondDead;
    Body(3).mHumanPart.mTimeLeft = c.left3;
    // The sign of the time left doubles as the switch: zero or more means the soldier is down, -1
    // that he is on his feet.
    Soldier(3).mDown = c.left3 >= 0.0f;
    // Smaller squads have no soldier 4 to change.
    if (c.soldiers >= 4) {
        Body(4).mHumanPart.mTimeLeft = c.left4;
        Soldier(4).mDown = c.left4 >= 0.0f;
    }
    if (c.bravoBusy) {
        ASSERT_TRUE(Platoon().SplitFromBaseTeam(&player_, 1, PlatoonAI::kFTBravo));
    }
    if (c.charlieBusy) {
        ASSERT_TRUE(Platoon().SplitFromBaseTeam(&player_, 1, PlatoonAI::kFTCharlie));
    }
    // Past the first triage, a second into the game (a frame moves the clock 0.1 s at most).
    for (int i = 0; i < 12; ++i) Frame(100);
    Platoon().UpdateAutoMedic();
    if (c.patient < 0) {
        EXPECT_EQ(Platoon().GetAutoMedicTeam(), PlatoonAI::kNoAutoMedicTeam);
        return;
    }
    ASSERT_EQ(Platoon().GetAutoMedicTeam(), c.team);
    // The medic action must be the very first step, so the team sets off for the patient at once.
    ASSERT_EQ(Types(static_cast<std::uint32_t>(c.team)).at(0), kTeamDoActionBehaviorType);
    const auto& action = At<TeamDoActionBehavior>(static_cast<std::uint32_t>(c.team), 0);
    EXPECT_EQ(action.GetAction(), kTeamActionMedic);
    EXPECT_EQ(action.GetTargetID(), c.patient);
    for (std::uint32_t id : Members(static_cast<std::uint32_t>(c.team)))
        EXPECT_NE(id, static_cast<std::uint32_t>(c.patient)) << "never the patient himself";
}

// Time lain is 60 minus the time left. With 45.0 left it is exactly 15, a quarter, and nobody goes
// yet; with 44.9 it is 15.1 and the medic is sent. With 30 and 12 left, the soldier with 12 comes
// first. The last two rows set the smallest squad: three soldiers with one dead leave two, too
// few, and four with one dead leave three, which is enough.
INSTANTIATE_TEST_SUITE_P(
    Supervision, AutoMedicTest,
    ::testing::Values(MedicCase{"TwelveSecondsBeforeThirty", 30.0f, 12.0f, 6, false, false, false, 4, PlatoonAI::kFTBravo},
                      MedicCase{"DownFifteenSecondsWaits", 45.0f, -1.0f, 6, false, false, false, -1, 0},
                      MedicCase{"DownLongerIsServed", 44.9f, -1.0f, 6, false, false, false, 3, PlatoonAI::kFTBravo},
                      MedicCase{"CharlieWhenBravoIsOut", 10.0f, -1.0f, 6, false, true, false, 3, PlatoonAI::kFTCharlie},
                      MedicCase{"BothTeamsBusy", 10.0f, -1.0f, 6, false, true, true, -1, 0},
                      // The player and the patient: the dead do not count, the downed do.
                      MedicCase{"TwoActiveSoldiers", 10.0f, -1.0f, 3, true, false, false, -1, 0},
                      MedicCase{"ThreeActiveSoldiers", 10.0f, -1.0f, 4, true, false, false, 3, PlatoonAI::kFTBravo}),
    [](const ::testing::TestParamInfo<MedicCase>& info) { return std::string(info.param.name); });

// A soldier moved into a team more than 5 m away walks to it, 3 m short; into Alpha never.
TEST_F(OrderExecutionTest, AMovedSoldierWalksToATeamMoreThan5mAway) {
    Place(5);
    // Both teams need a member from the start, because the distance to a team can only be measured
    // to somebody in it. Charlie's soldier is remembered so he can be repositioned in each case.
    ASSERT_TRUE(Platoon().SplitFromBaseTeam(&player_, 1, PlatoonAI::kFTCharlie));
    ASSERT_TRUE(Platoon().SplitFromBaseTeam(&player_, 1, PlatoonAI::kFTBravo));
    const std::uint32_t charlie = Members(2).at(0);
    struct Case {
        float distance;
        std::int32_t to;
        bool walks;
    };
    // Exactly 5 m is still close enough to stay put; the soldier walks only beyond it. The last
    // row has the same 6 m as the first, so only the destination, Alpha, can explain why he stays.
    const Case cases[] = {{6.0f, PlatoonAI::kFTCharlie, true}, {5.0f, PlatoonAI::kFTCharlie, false},
                          {6.0f, PlatoonAI::kFTAlpha, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " m into " << c.to);
        // Alpha stands at (10, 10); the team moved into, or moved out of into Alpha, c.distance
        // east of it.
        const std::int32_t from = c.to == PlatoonAI::kFTAlpha ? PlatoonAI::kFTBravo : PlatoonAI::kFTAlpha;
        // When joining Charlie the soldier comes from the end of Alpha's list; when joining Alpha
        // he is the one standing in Bravo.
        const std::uint32_t who = from == PlatoonAI::kFTBravo ? Members(1).at(0) : Members(0).back();
        Body(charlie).SetPosition(KQVector3(10.0f + c.distance, 10.0f, 0.0f));
        if (from == PlatoonAI::kFTBravo) Body(who).SetPosition(KQVector3(10.0f + c.distance, 10.0f, 0.0f));
        ASSERT_TRUE(Platoon().MoveHumanToFireTeam(&Soldier(who), c.to, from));
        const Behavior* head = Soldier(who).TopBehavior();
        // Checks both directions: a walk where one is due, and an empty script where none is.
        ASSERT_EQ(head != nullptr, c.walks);
        if (!c.walks) continue;
        ASSERT_EQ(head->Type(), kLocationBehaviorType);
        // For 6 m the goal is x = 10 + 6 - 3 = 13, three metres short of the team at 16.
        EXPECT_NEAR(static_cast<const LocationBehavior*>(head)->GetGoal().x, 10.0f + c.distance - 3.0f, 1e-4f);
        // The walk was only queued, so it is taken out again before the next case looks at
        // scripts.
        Soldier(who).Clear();
    }
}

// The console: "runforcover" sends the player's teammates among the first active-count
// indices running from his eye point; "behealed" heals every downed soldier of his squad.
TEST_F(OrderExecutionTest, TheConsoleRunsTheSquadForCoverAndHealsTheDowned) {
    KQConsole& console = tavrin::test::ReadyConsole();
    Place(4);
    // The commands start from the local player and not from an order's caller, so player slot 0
    // has to be tied to a soldier first.
    state_.PlayerAt(0).mAvatarID = kPlayer;
    state_.SetFirstActivePlayerNdx(0);
    // One dead of four leaves three active. That number serves as a limit on the indices and the
    // dead are not skipped: soldier 2 still gets the behaviour, while soldier 4, at index 3, falls
    // outside.
    Body(2).mDead = true;
    ASSERT_TRUE(console.Execute(false, "%s", "runforcover"));
    EXPECT_TRUE(Soldier(kPlayer).IsScriptEmpty());
    for (std::uint32_t id : {2u, 3u}) {
        SCOPED_TRACE(id);
        ASSERT_NE(Soldier(id).TopBehavior(), nullptr);
        EXPECT_EQ(Soldier(id).TopBehavior()->Type(), kRunForCoverBehaviorType);
    }
    EXPECT_TRUE(Soldier(4).IsScriptEmpty()) << "three are active: indices 0 to 2";
    // Empties the scripts the first command filled, so the second starts with idle soldiers.
    for (std::uint32_t id = 1; id <= 4; ++id) Soldier(id).Clear();

    Body(2).mDead = false;
    Body(3).mHumanPart.mTimeLeft = 20.0f;
    Body(4).mHumanPart.mTimeLeft = 40.0f;
    std::vector<std::vector<std::int64_t>> healed;
    // Drops messages sent so far, so the list collected below belongs to the healing command.
    network_.mSent.clear();
    ASSERT_TRUE(console.Execute(false, "%s", "behealed"));
    for (const auto& sent : network_.Of(kMsgID_HumanHealed)) healed.push_back(sent.mValues);
    // One message for each downed soldier, 3 and then 4. The player and soldier 2 are up and must
    // not appear.
    EXPECT_EQ(healed, (std::vector<std::vector<std::int64_t>>{{3, 0xFFFFFFFFll}, {4, 0xFFFFFFFFll}}));
}

// Each behaviour's fields through its stream form.
TEST_F(OrderExecutionTest, TheOrdersBehavioursTravelWithWhatTheyWereGiven) {
    MakeSquad(1);
    IBehaviorMaker* maker = IBehaviorMaker::Get();
    ASSERT_NE(maker, nullptr);
    FireTeamAI& team = Team(1);
    // Nearly every field gets a number of its own, so a value written or read in the wrong place
    // shows up as a mismatch instead of passing by chance.
    team.PushBack(maker->MakeTeamDoAction(kTeamActionLaze, 12, KQVector3(1.0f, 2.0f, 3.0f)));
    team.PushBack(maker->MakeTeamEscortHuman(13));
    team.PushBack(maker->MakeTeamTakeCover(true));
    team.PushBack(maker->MakeTeamProtectFriendly(14, 2.5f));
    team.PushBack(maker->MakeTeamSuppress(KQVector3(4.0f, 5.0f, 6.0f)));
    team.PushBack(maker->MakeTeamLocation(KQVector3(7.0f, 8.0f, 9.0f)));
    std::ostringstream out;
    // The qualified call picks the script's own stream form, so the team's other state stays out
    // of the bytes. The read below is qualified the same way and must stay its counterpart.
    team.KQScript::WriteScript(out);
    team.Clear();
    FireTeamAI read(0, 0, 1);
    std::istringstream in(out.str());
    VokStreamReader reader(in, "test");
    ASSERT_TRUE(read.KQScript::ReadScript(reader));
    std::vector<const Behavior*> script;
    for (const Behavior* b = read.TopBehavior(); b; b = b->GetNext()) script.push_back(b);
    ASSERT_EQ(script.size(), 6u);
    const auto& action = *static_cast<const TeamDoActionBehavior*>(script[0]);
    EXPECT_EQ(action.GetAction(), kTeamActionLaze);
    EXPECT_EQ(action.GetTargetID(), 12);
    EXPECT_EQ(action.GetActionLocation().z, 3.0f);
    EXPECT_EQ(static_cast<const TeamEscortHumanBehavior*>(script[1])->GetTargetID(), 13u);
    EXPECT_TRUE(static_cast<const TeamTakeCoverBehavior*>(script[2])->GetCheckLeader());
    const auto& protect = *static_cast<const TeamProtectFriendlyBehavior*>(script[3]);
    EXPECT_EQ(protect.GetTargetID(), 14u);
    EXPECT_EQ(protect.GetArrivalDistance(), 2.5f);
    const auto& suppress = *static_cast<const TeamSuppressBehavior*>(script[4]);
    EXPECT_EQ(suppress.GetTargetLocation().y, 5.0f);
    // A suppression given a place and no object reads back with all bits set as its target.
    EXPECT_EQ(suppress.GetTarget(), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<const TeamLocationBehavior*>(script[5])->GetTeamLocation().x, 7.0f);
    // Cut short anywhere, the script is refused.
    const std::string bytes = out.str();
    // One cut loses a single byte at the very end, the other half of the script, so both a nearly
    // whole and a badly broken stream must be refused.
    for (std::size_t cut : {bytes.size() - 1, bytes.size() / 2}) {
        FireTeamAI shorter(0, 0, 1);
        std::istringstream part(bytes.substr(0, cut));
        VokStreamReader partReader(part, "test");
        EXPECT_FALSE(shorter.KQScript::ReadScript(partReader)) << cut;
        // Steps read before the cut may already be in the script, so it is emptied even though the
        // read failed.
        shorter.Clear();
    }
    // This team is a local that the platoon doesn't know, so the loop in TearDown would not reach
    // its script.
    read.Clear();
}

}  // namespace
