// The AI manager's world queries on the simulation's soldiers, vehicles and guns: who scatters
// from a danger point (the ground plane only, the edge not included, soldiers without an AI
// passed over), the nearest enemy vehicle a soldier may fight, the gun he may take for a
// target, and what a line of fire's cast answers.
#include <gtest/gtest.h>

#include <cstdint>

#include "ai/AITestSupport.h"
#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/PlanStepBehaviors.h"
#include "behaviors/RunFromExplosionBehavior.h"
#include "objects/vehicles/StubVehicle.h"
#include "scene/portal/Actor.h"
#include "simulation/FakeGun.h"
#include "simulation/SimulationMgrFixture.h"
#include "support/AssertRecorder.h"

namespace {

using simulation_test::kClass_Soldier;
using simulation_test::TestController;

// SetUp registers a factory under each of these ids, and the helpers below pass them to Make to
// get the matching object.
constexpr std::uint16_t kClass_Vehicle = 40;
constexpr std::uint16_t kClass_Gun = 52;

// A real vehicle of the simulation's list that stands where the test puts it: a ground
// vehicle or an aircraft, a wreck or not, with the riders the test seats.
class QueryVehicle : public objects_test::StubVehicle {
public:
    QueryVehicle() {
        // A bare actor with an empty node gives the vehicle a body without any model. It is handed
        // to SetActor and no pointer is kept here.
        auto* body = new Actor(0);
        body->SetNode(new KQNode());
        SetActor(body, nullptr);
    }
    void Initialize(KQObject*) override {}
    bool IsGroundVehicle() const override { return mGround; }
    void Seat(VokSimController* rider) {
        SimVehicleSeat seat;
        // Each call adds one more seat. A null rider adds an empty one, marked as not occupied.
        seat.mOccupied = rider != nullptr;
        seat.mHuman = rider;
        mSeats.Add(seat);
    }
    // A time of death in the current state is what makes the vehicle a wreck, and the enemy search
    // then passes it over.
    void Wreck() { GetCurrentState().mTimeOfDeath = 1.0f; }
    bool mGround = true;
};

// A gun of the simulation's list: standing free or carried by another object, aiming where
// the test lets it, manned by whom the test says.
using QueryGun = simulation_test::FakeGun<TestController>;

KQStreamable* MakeQueryVehicle() { return new QueryVehicle(); }
KQStreamable* MakeQueryGun() {
    auto* gun = new QueryGun();
    gun->mClassID = kClass_Gun;
    // Guns can aim at everything unless a test switches this off, so each refusal to aim is set up
    // on purpose.
    gun->mCanAim = true;
    return gun;
}

class WorldQueriesTest : public simulation_test::SimulationMgrTest {
protected:
    void SetUp() override {
        SimulationMgrTest::SetUp();
        // Set before any soldier is created, so that the AIs come from the counting factory. The
        // previous factory is kept for TearDown.
        previousFactory_ = IHumanAIFactory::Set(&factory_);
        BehaviorTable::Install();
        IKQClassUtils::Get()->RegisterClass(kClass_Vehicle, &MakeQueryVehicle);
        IKQClassUtils::Get()->RegisterClass(kClass_Gun, &MakeQueryGun);
        ai_ = VokAIMgr::Create();
        ASSERT_EQ(ai_->Initialize(), 0);
        // Built from the top down, as each call names its parents by index: company 0, platoon 0
        // in it, then fire team 0 in that platoon.
        ASSERT_TRUE(ai_->CreateCompanyAI(0, "River Militia"));
        ASSERT_TRUE(ai_->CreatePlatoonAI(0, 0, "Pump Watch"));
        ASSERT_TRUE(ai_->CreateFireTeamAI(0, 0, 0, "Gate"));
        // Taken last, so that comparing with it counts only the behaviours a test adds and not
        // those the set-up itself holds.
        inUse_ = Behavior::mInUse;
    }
    void TearDown() override {
        // The scripts give their behaviours back while the AIs still exist. The manager goes next,
        // then the factory is restored, and the simulation is taken down last, the reverse of
        // SetUp.
        if (FireTeamAI* team = ai_->GetFireTeamAI(0, 0, 0))
            for (std::uint32_t m = 0; m < team->GetNumMembers(); ++m) team->GetHumanAI(m)->GetAI().Clear();
        delete ai_;
        IHumanAIFactory::Set(previousFactory_);
        SimulationMgrTest::TearDown();
    }
    // A soldier of the gate team at the point (with his AI unless told).
    TestController* Soldier(std::uint32_t id, const KQVector3& at, bool withAI = true) {
        TestController* made = Make(id, kClass_Soldier, "soldier");
        if (!made) return nullptr;
        made->SetPosition(at);
        if (withAI) {
            // The team's present size is the next free member index, so soldiers fill the team in
            // the order they are made.
            const std::uint32_t member = ai_->GetFireTeamAI(0, 0, 0)->GetNumMembers();
            // An ASSERT cannot be used in a function that returns a value, so a failure is
            // recorded here and the soldier is still returned.
            EXPECT_TRUE(ai_->CreateHumanAI(0, 0, 0, member, "soldier", id));
        }
        return made;
    }
    // Only for soldiers made with an AI, as the lookup's result is used without a check.
    KQScript& Script(std::uint32_t id) { return ai_->GetHumanAIByID(id)->GetAI(); }
    QueryVehicle* Vehicle(std::uint32_t id, const KQVector3& at, std::int32_t team, bool ground = true) {
        Make(id, kClass_Vehicle, "vehicle");
        // Make's result is not used for a vehicle, which is fetched from the object list by its id
        // instead. Null comes back when the object there is no QueryVehicle, so tests assert on
        // the pointer first.
        auto* made = dynamic_cast<QueryVehicle*>(objects_->GetGameObject(id));
        if (!made) return nullptr;
        made->SetPosition(at);
        made->SetTeam(team);
        made->mGround = ground;
        return made;
    }
    QueryGun* Gun(std::uint32_t id, const KQVector3& at, bool attached) {
        auto* made = dynamic_cast<QueryGun*>(Make(id, kClass_Gun, "gun"));
        if (!made) return nullptr;
        made->SetPosition(at);
        made->mAttached = attached;
        return made;
    }
    const IHumanAI* AIOf(std::uint32_t id) { return ai_->GetHumanAIByID(id); }

    ai_test::CountingFactory factory_;
    VokAIMgr* ai_ = nullptr;
    std::uint16_t inUse_ = 0;

private:
    IHumanAIFactory* previousFactory_ = nullptr;
};

TEST_F(WorldQueriesTest, SoldiersInsideTheRadiusAndItsMarginRunInFrontOfWhatTheyDo) {
    ASSERT_NE(Soldier(1, KQVector3(7.9f, 0.0f, 40.0f)), nullptr);  // inside, far above
    ASSERT_NE(Soldier(2, KQVector3(8.0f, 0.0f, 0.0f)), nullptr);   // exactly radius + 5
    ASSERT_NE(Soldier(3, KQVector3(0.0f, 1.0f, 0.0f), false), nullptr);
    TestController* dead = Soldier(4, KQVector3(1.0f, 0.0f, 0.0f));
    ASSERT_NE(dead, nullptr);
    // He stands 1 from the danger point, well inside the reach of 8, so being dead is the only
    // thing that keeps him from running.
    dead->mDead = true;
    Script(1).PushBack(DelayBehavior::Allocate());
    ASSERT_NE(Soldier(5, KQVector3(0.5f, 0.5f, 0.0f)), nullptr);
    // At about 0.7 he is inside too, but his ride behaviour holds him: no run is put in front of
    // it.
    Script(5).PushBack(RideBehavior::Allocate());

    const KQVector3 danger(0.0f, 0.0f, 3.0f);
    ai_->ScatterHumansFrom(danger, 3.0f, 2.5f);
    // The run goes in front of the delay and does not replace it, so he can take up what he was
    // doing afterwards.
    ASSERT_EQ(Script(1).GetNumBehaviors(), 2u);
    ASSERT_TRUE(Script(1).IsTopBehavior(kRunFromExplosionBehaviorType)) << "heights never count";
    const auto& run = static_cast<const RunFromExplosionBehavior&>(*Script(1).TopBehavior());
    EXPECT_FLOAT_EQ(run.GetExplosionLocation().z, 3.0f) << "the point as given, not flattened";
    EXPECT_FLOAT_EQ(run.GetBlastRadius(), 3.0f);
    EXPECT_FLOAT_EQ(run.GetMinCoverDistance(), 2.5f);
    EXPECT_TRUE(Script(2).IsScriptEmpty()) << "the edge is outside";
    EXPECT_TRUE(Script(4).IsScriptEmpty()) << "the dead stay";
    EXPECT_TRUE(Script(5).IsTopBehavior(kRideBehaviorType)) << "a rider keeps his seat";
    EXPECT_EQ(Script(5).GetNumBehaviors(), 1u);
    // The three are soldier 1's delay and run and soldier 5's ride.
    EXPECT_EQ(Behavior::mInUse, inUse_ + 3) << "nothing made for the soldier without an AI";

    ai_->ScatterHumansFrom(danger, 3.0f, 2.5f);
    EXPECT_EQ(Script(1).GetNumBehaviors(), 2u) << "one run at a time, however many hits";
}

TEST_F(WorldQueriesTest, ALineOfFireIsClearPastTheRangeOrOnItsTarget) {
    const KQVector3 start(0.0f, 0.0f, 1.0f);
    const VokSimController* target = Vehicle(20, KQVector3(4.0f, 0.0f, 1.0f), 1);
    const VokSimController* other = Vehicle(21, KQVector3(5.0f, 0.0f, 1.0f), 1);
    ASSERT_TRUE(target && other);
    struct Case {
        const char* what;
        bool hit;
        const VokSimController* hitController;
        float hitAt;
        const VokSimController* targetVehicle;
        bool clear;
    };
    // The range is 10 and the start lies at x = 0 on the same height, so hitAt is the distance
    // itself. Without a target the limit is 10.25: 10.2 blocks and 10.3 does not. With a target
    // only what was hit counts, so the hit at 4 on the target is clear while the one at 40 on the
    // world is not.
    const Case cases[] = {
        {"a hit short of the range + 0.25", true, nullptr, 10.2f, nullptr, false},
        {"a hit past it", true, nullptr, 10.3f, nullptr, true},
        {"nothing hit", false, nullptr, 0.0f, nullptr, true},
        {"the target hit", true, target, 4.0f, target, true},
        {"another object hit", true, other, 4.0f, target, false},
        {"the world hit before the target", true, nullptr, 40.0f, target, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KQVector3 at(c.hitAt, 0.0f, 1.0f);
        EXPECT_EQ(VokAIMgr::IsLineOfFireClear(c.hit, c.hitController, at, start, 10.0f, c.targetVehicle), c.clear);
    }
    // Values no cast would give here. A line of no length answers true before anything is cast and
    // leaves the hit point untouched.
    KQVector3 hitPoint(7.0f, 7.0f, 7.0f);
    EXPECT_TRUE(ai_->HasLineOfFire(start, start, 0.5f, 0, nullptr, nullptr, hitPoint)) << "no way, nothing between";
    EXPECT_FLOAT_EQ(hitPoint.x, 7.0f) << "nothing cast";
}

TEST_F(WorldQueriesTest, TheNearestEnemyVehicleIsWithinSixtyOfAnotherTeamAndInTheGunsReach) {
    TestController* seeker = Soldier(1, KQVector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(seeker, nullptr);
    seeker->SetTeam(0);
    // Exactly 60 away, which is already too far.
    QueryVehicle* edge = Vehicle(30, KQVector3(60.0f, 0.0f, 0.0f), 1);
    QueryVehicle* own = Vehicle(31, KQVector3(5.0f, 0.0f, 0.0f), 0);
    QueryVehicle* wreck = Vehicle(32, KQVector3(6.0f, 0.0f, 0.0f), 1);
    QueryVehicle* truck = Vehicle(33, KQVector3(0.0f, 40.0f, 0.0f), 1);
    // About 53.9 away (50 across and 20 up), so inside the limit but farther than the truck at 40.
    QueryVehicle* aircraft = Vehicle(34, KQVector3(0.0f, -50.0f, 20.0f), 1, false);
    ASSERT_TRUE(edge && own && wreck && truck && aircraft);
    wreck->Wreck();
    const IHumanAI* ai = AIOf(1);

    EXPECT_EQ(ai_->FindNearestEnemyVehicle(ai, false), truck) << "the edge, the own team and the wreck never";
    EXPECT_EQ(ai_->FindNearestEnemyVehicle(ai, true), aircraft) << "aircraft only";
    // Now 30 away, nearer than the truck's 40, so the same search changes its answer.
    aircraft->SetPosition(KQVector3(0.0f, 0.0f, 30.0f));
    EXPECT_EQ(ai_->FindNearestEnemyVehicle(ai, false), aircraft) << "heights count";

    // On a gun standing on its own, only ground vehicles; and only what the gun can aim at.
    QueryGun* gun = Gun(40, KQVector3(0.0f, 0.0f, 0.0f), false);
    ASSERT_NE(gun, nullptr);
    // From here the manned gun decides which vehicles count. Standing free it rules aircraft out,
    // so the truck at 40 wins over the aircraft at 30, and asking for aircraft only finds nothing.
    seeker->mMannedGun = gun;
    EXPECT_EQ(ai_->FindNearestEnemyVehicle(ai, false), truck);
    EXPECT_EQ(ai_->FindNearestEnemyVehicle(ai, true), nullptr);
    gun->mAttached = true;
    EXPECT_EQ(ai_->FindNearestEnemyVehicle(ai, true), aircraft) << "a gun carried by a vehicle fights aircraft";
    // Both the truck and the aircraft are still within 60, but a vehicle the gun cannot aim at is
    // no candidate.
    gun->mCanAim = false;
    EXPECT_EQ(ai_->FindNearestEnemyVehicle(ai, false), nullptr);
    // The link is undone before teardown, so the soldier is not left pointing at a gun while the
    // objects are removed.
    seeker->mMannedGun = nullptr;
}

TEST_F(WorldQueriesTest, AMountedGunInRangeEndsTheSearchAndAnotherSoldiersGunIsNeverOffered) {
    TestController* seeker = Soldier(1, KQVector3(0.0f, 0.0f, 0.0f));
    TestController* other = Soldier(2, KQVector3(50.0f, 0.0f, 0.0f));
    ASSERT_TRUE(seeker && other);
    const KQVector3 target(0.0f, 30.0f, 0.0f);
    // Distances from the seeker are 1, 3 and 6 for the free guns and 8, 7 and 20 for the mounted
    // ones. The order of creation matters: gun 43 at 8 is met before gun 44 at 7, and the first
    // mounted gun in range ends the search.
    QueryGun* taken = Gun(40, KQVector3(1.0f, 0.0f, 0.0f), false);
    QueryGun* nearFree = Gun(41, KQVector3(3.0f, 0.0f, 0.0f), false);
    QueryGun* farFree = Gun(42, KQVector3(6.0f, 0.0f, 0.0f), false);
    QueryGun* mounted = Gun(43, KQVector3(8.0f, 0.0f, 0.0f), true);
    QueryGun* nearerMounted = Gun(44, KQVector3(0.0f, 7.0f, 0.0f), true);
    QueryGun* outOfRange = Gun(45, KQVector3(20.0f, 0.0f, 0.0f), true);
    ASSERT_TRUE(taken && nearFree && farFree && mounted && nearerMounted && outOfRange);
    taken->mGunner = other;
    const IHumanAI* ai = AIOf(1);

    EXPECT_EQ(ai_->FindGunForTarget(ai, target, 10.0f, true), mounted)
        << "the first mounted gun in range ends the search, a nearer one after it unseen";
    mounted->mCanAim = false;
    EXPECT_EQ(ai_->FindGunForTarget(ai, target, 10.0f, true), nearerMounted) << "only guns that aim at the target";
    nearerMounted->mCanAim = false;
    EXPECT_EQ(ai_->FindGunForTarget(ai, target, 10.0f, true), nullptr) << "mounted only, out of range not";
    // With both mounted guns unable to aim, the free ones are left. Gun 40 at 1 is manned by
    // another soldier, so gun 41 at 3 is taken before gun 42 at 6.
    EXPECT_EQ(ai_->FindGunForTarget(ai, target, 10.0f, false), nearFree) << "the nearest free gun not his";

    nearFree->mGunner = seeker;
    EXPECT_EQ(ai_->FindGunForTarget(ai, target, 10.0f, false), nearFree) << "his own gun is his";
    nearFree->mGunner = nullptr;

    // Both kinds found: one of the two, by a draw.
    mounted->mCanAim = true;
    // The free gun is at 3 and the mounted one at 8, yet either may be chosen, so distance does
    // not settle it between the two kinds. Many draws are made so that both turn up; with an even
    // draw, 64 in a row giving the same gun is practically impossible.
    bool sawMounted = false, sawFree = false;
    for (int i = 0; i < 64; ++i) {
        VokSimController* chosen = ai_->FindGunForTarget(ai, target, 10.0f, false);
        sawMounted |= chosen == mounted;
        sawFree |= chosen == nearFree;
        ASSERT_TRUE(chosen == mounted || chosen == nearFree);
    }
    EXPECT_TRUE(sawMounted && sawFree);
}

TEST_F(WorldQueriesTest, ARiderOfTheTargetVehicleOrItsDriverIsOnTheLineOfFire) {
    TestController* driver = Make(20, kClass_Soldier, "driver");
    TestController* rider = Make(21, kClass_Soldier, "rider");
    TestController* stranger = Make(22, kClass_Soldier, "stranger");
    QueryVehicle* truck = Vehicle(30, KQVector3(10.0f, 0.0f, 0.0f), 1);
    QueryVehicle* other = Vehicle(31, KQVector3(20.0f, 0.0f, 0.0f), 1);
    ASSERT_TRUE(driver && rider && stranger && truck && other);
    truck->SetDriver(driver);
    // An empty seat comes before the rider's, so the check has to go past a seat without a soldier
    // to find him.
    truck->Seat(nullptr);
    truck->Seat(rider);
    const KQVector3 start(0.0f, 0.0f, 1.0f), at(10.0f, 0.0f, 1.0f);
    struct Case {
        const char* what;
        const VokSimController* hit;
        bool clear;
    };
    // The hit point is the same for every row, so only who was hit can change the answer.
    const Case cases[] = {
        {"the vehicle", truck, true},         {"its driver", driver, true},
        {"a seated passenger", rider, true},  {"a soldier who does not ride it", stranger, false},
        {"another vehicle", other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VokAIMgr::IsLineOfFireClear(true, c.hit, at, start, 10.0f, truck), c.clear);
    }
    // The driver is taken out by hand, so the truck holds no pointer to him when the objects are
    // removed.
    truck->SetDriver(nullptr);
}

}  // namespace
