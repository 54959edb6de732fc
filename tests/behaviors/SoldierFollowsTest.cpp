// The soldier's following behaviours over simulated soldiers of one fire team on a flat
// 20 x 20 m mesh: the formation's move mode and its in-position table, the fallback walk of
// a blocked way and its end after 8 s (on the mesh with a block in its middle), the place
// beside and behind a vehicle; the medic's meet point kept up with the patient, his walk, the
// treatment begun once, and his end when the patient dies or gets up; and the location
// behaviour's way round a parked vehicle, never round a moving one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai/FireTeamAI.h"
#include "ai/IPathFinder.h"
#include "ai/VehicleAIBase.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/TeamDoActionBehavior.h"
#include "frame/clock/KQClockMgr.h"
#include "human/collision/CollisionFixture.h"
#include "objects/vehicles/StubVehicle.h"
#include "scene/portal/Actor.h"
#include "sim/constants/SimConstants.h"
#include "support/DruvoCapture.h"
#include "unitai/HumanAI.h"
#include "world/cover/KQPathFunctions.h"
#include "world/navmesh/NavMeshFixtures.h"

namespace {

using tavrin::test::DruvoCapture;

// A soldier's AI whose trail (the route points a follower takes his place from) the test lays.
class TrailedSoldier : public HumanAI {
public:
    using HumanAI::HumanAI;
    std::uint32_t GetNumRoutePoints() const override { return static_cast<std::uint32_t>(mTrail.size()); }
    const KQVector3& GetRoutePoint(std::uint32_t index) const override { return mTrail[index]; }
    std::vector<KQVector3> mTrail;
};

// A vehicle's AI with a trail of the test's, and nothing of its own to do.
class TrailedTruckAI : public VehicleAIBase {
public:
    explicit TrailedTruckAI(std::uint32_t id) { SetControllerID(id); }
    Kind GetKind() const override { return kGround; }
    void Update() override {}
    std::uint32_t GetNumRoutePoints() const override { return static_cast<std::uint32_t>(mTrail.size()); }
    const KQVector3& GetRoutePoint(std::uint32_t index) const override { return mTrail[index]; }
    std::vector<KQVector3> mTrail;
};

class TrailFactory : public HumanAIFactory {
public:
    IHumanAI* CreateHumanAI(std::uint32_t id) override { return new TrailedSoldier(id); }
    VehicleAIBase* CreateVehicleAI(std::uint32_t id, std::uint8_t) override { return new TrailedTruckAI(id); }
};

// A truck standing where it is put, facing +x, with a 4 x 2 m box about its middle.
class ParkedTruck : public objects_test::StubVehicle {
public:
    ParkedTruck() {
        auto* body = new Actor(0);
        body->SetNode(new KQNode());
        SetActor(body, nullptr);
        SetActorName(KQString("Pump Truck"));
        SetBoundingBox(KQBoundbox(KQVector3(-2.0f, -1.0f, 0.0f), KQVector3(2.0f, 1.0f, 2.0f)));
        SetCollisionRadius(1.0f);
        SetCollisionHeight(2.0f);
    }
    void Park(const KQVector3& at) {
        SetPosition(at);
        mState.mPosition = at;
    }
    void Drive(float speed) { mState.mVelocity = KQVector3(speed, 0.0f, 0.0f); }
};

class SoldierFollowsTest : public human_test::CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        if (blocked_) {
            BuildBlockedMesh();
        } else {
            BuildFlatMesh();
        }
        previousFactory_ = IHumanAIFactory::Set(&factory_);
        BehaviorTable::Install();
        aiMgr_ = VokAIMgr::Create();
        ASSERT_EQ(aiMgr_->Initialize(), 0);
        ASSERT_NE(aiMgr_->GetPathFinder(), nullptr);
        aiMgr_->GetPathFinder()->AllocateBuffers();
        aiMgr_->CreateCompanyAI(0, "company");
        aiMgr_->CreatePlatoonAI(0, 0, "platoon");
        team_ = aiMgr_->CreateFireTeamAI(0, 0, 0, "Gate");
        ASSERT_NE(team_, nullptr);
    }
    void TearDown() override {
        if (team_) {
            team_->Clear();
            for (std::uint32_t i = 0; i < team_->GetNumMembers(); ++i) team_->GetHumanAI(i)->GetAI().Clear();
        }
        delete aiMgr_;
        handlers_.Objects().clear();
        IHumanAIFactory::Set(previousFactory_);
        CollisionTest::TearDown();
    }
    // The flat mesh without its quads over x 8-12, y 4-16: a block the straight way cannot cross.
    void BuildBlockedMesh() {
        std::vector<KQVector3> vertices;
        std::vector<tavrin::test::NavTriangle> all, kept;
        tavrin::test::AddGrid(vertices, all, 0.0f, 0.0f, 0.0f, 10, 2.0f);
        for (const auto& t : all) {
            const KQVector3 c = (vertices[t.a] + vertices[t.b] + vertices[t.c]) * (1.0f / 3.0f);
            if (!(c.x > 8.0f && c.x < 12.0f && c.y > 4.0f && c.y < 16.0f)) kept.push_back(t);
        }
        tavrin::test::BuildMesh(*ground_.GetNavigationMesh(), vertices, kept);
    }
    // A soldier of the team, found by his id, with his AI in the manager.
    TrailedSoldier& Enlisted(std::uint32_t id, const KQVector3& at, const char* name) {
        SimHuman& s = Soldier(id, at);
        s.SetControlFlags(SimHuman::kControl_AI);
        handlers_.Objects()[id] = &s;
        auto* made = dynamic_cast<TrailedSoldier*>(aiMgr_->CreateHumanAI(0, 0, 0, members_++, name, id));
        EXPECT_NE(made, nullptr);
        made->BindBody(&s);
        return *made;
    }
    // The soldier stands at the point, and his AI knows it.
    static void Stand(HumanAI& ai, const KQVector3& at) {
        Put(*ai.GetSimHuman(), at);
        ai.BindSimHuman();
    }
    static bool Run(Behavior& behavior, HumanAI& ai) {
        bool completed = false;
        Behavior* add = nullptr;
        behavior.ExecuteHuman(&ai, completed, add);
        EXPECT_EQ(add, nullptr);
        return completed;
    }
    std::size_t Heard(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& record : link_.Records(5))
            if (std::string(reinterpret_cast<const char*>(record.data() + 12)).find(text) != std::string::npos) ++n;
        return n;
    }
    // Leader Osk at (x, 10) facing east with his trail behind him, Brask in slot 1 of the
    // team's formation; answers Brask's place.
    KQVector3 FormUp(TrailedSoldier& leader, TrailedSoldier& follower, float x) {
        Stand(leader, KQVector3(x, 10.0f, 0.0f));
        leader.mTrail = {{x, 10.0f, 0.0f}, {x - 2.0f, 10.0f, 0.0f}, {x - 4.0f, 10.0f, 0.0f}};
        team_->SetFormationLeader(&leader);
        follower.SetFormationSlot(1);
        team_->SetFormation(0);
        team_->UpdateFormation();
        return team_->GetFormationSpot(1);
    }
    static MoveInFormationBehavior* Following(std::uint32_t leader) {
        MoveInFormationBehavior* follow = MoveInFormationBehavior::Allocate();
        follow->SetLeaderID(static_cast<std::int32_t>(leader));
        return follow;
    }
    static float MeetDistance() {
        const SimConstants* constants = SimConstants::Get();
        return 2.0f * (constants ? constants->GetNavMeshProbeRadius() : KQPathFunctions::kProbeRadius) +
               MedicBehavior::kMeetMargin;
    }
    // Where the medic at `medic` stands to treat the patient at p.
    static KQVector3 MeetPoint(const KQVector3& p, const KQVector3& medic) {
        const KQVector3 away = p - medic;
        return p - away * (MeetDistance() / std::sqrt(away.LengthSquared()));
    }

    bool blocked_ = false;
    TrailFactory factory_;
    IHumanAIFactory* previousFactory_ = nullptr;
    VokAIMgr* aiMgr_ = nullptr;
    FireTeamAI* team_ = nullptr;
    std::uint32_t members_ = 0;
    DruvoCapture link_;
};

void ExpectNear(const KQVector3& a, const KQVector3& b, const char* what, float by = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, by) << what;
    EXPECT_NEAR(a.y, b.y, by) << what;
    EXPECT_NEAR(a.z, b.z, by) << what;
}

// --- formation

TEST_F(SoldierFollowsTest, AFollowerRunsFromFarWalksFromNearAndStaysAheadOfHisPlace) {
    TrailedSoldier& leader = Enlisted(10, KQVector3(12.0f, 10.0f, 0.0f), "Osk");
    TrailedSoldier& follower = Enlisted(11, KQVector3(4.0f, 10.0f, 0.0f), "Brask");
    MoveInFormationBehavior* follow = Following(10);
    // A leader who has left no trail yet: no place, counted as in position.
    follower.SetFormationSlot(1);
    EXPECT_FALSE(Run(*follow, follower));
    EXPECT_TRUE(follow->IsInPosition());

    const KQVector3 place = FormUp(leader, follower, 12.0f);
    const KQVector3 ahead = team_->GetFormationFacing();
    ASSERT_NEAR(ahead.x, 1.0f, 1e-4f);
    struct Case {
        const char* what;
        float along;  // from his place along the team's facing
        bool forward, fast;
        std::int32_t mode;
        bool inPosition;
    };
    const Case cases[] = {
        {"5 m behind: runs", -5.0f, false, false, 2, false},
        {"4 m behind: walks", -4.0f, false, false, 1, false},
        {"4.5 m behind, walking: walks", -4.5f, false, false, 1, false},
        {"4.5 m behind, running: runs on", -4.5f, false, true, 2, false},
        {"3 m behind: within 3.3 m", -3.0f, false, false, 1, true},
        {"3.5 m behind: beyond 3.3 m", -3.5f, false, false, 1, false},
        {"2 m behind, walking forward: beyond 1.65 m", -2.0f, true, false, 1, false},
        {"1.5 m behind, walking forward: within 1.65 m", -1.5f, true, false, 1, true},
        {"2 m in front: stays", 2.0f, false, false, 1, true},
        {"5 m in front, walking forward: stays", 5.0f, true, false, 2, true},
        {"7.5 m in front: beyond 7 m", 7.5f, false, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stand(follower, place + ahead * c.along);
        follower.ResetDesiredState();
        follower.GetDesiredState()->SetActionFlag(SimHumanState::kAction_Forward, c.forward);
        follower.GetDesiredState()->SetActionFlag(SimHumanState::kAction_Fast, c.fast);
        follower.SetMoveMode(0);
        EXPECT_FALSE(Run(*follow, follower));
        EXPECT_EQ(follower.GetMoveMode(), c.mode);
        EXPECT_EQ(follow->IsInPosition(), c.inPosition);
        ExpectNear(follower.GetGoal(), place, "his goal is his place");
        EXPECT_TRUE(follow->IsScriptEmpty());
    }
    follow->Release();
}

TEST_F(SoldierFollowsTest, BehindAVehicleEachSlotStandsBesideItsBoxAndBehindIt) {
    ParkedTruck truck;
    truck.SetGameObjectID(40);
    truck.Park(KQVector3(12.5f, 10.5f, 0.0f));
    handlers_.Objects()[40] = &truck;
    auto* truckAI = dynamic_cast<TrailedTruckAI*>(
        aiMgr_->CreateVehicleAI(ISimForceAI::VehicleKind::kGround, 0, 0, "Pump Truck", 40));
    ASSERT_NE(truckAI, nullptr);
    truckAI->mTrail = {{12.5f, 10.5f, 0.0f}, {9.5f, 10.5f, 0.0f}, {6.5f, 10.5f, 0.0f}, {3.5f, 10.5f, 0.0f}};
    TrailedSoldier& follower = Enlisted(11, KQVector3(2.5f, 2.5f, 0.0f), "Brask");
    // The box runs from (-2, -1) to (2, 1) about the truck's middle; the place is taken 5 m up
    // (for the ground to be found under it).
    struct Case {
        std::uint32_t slot;
        float spacing;
        KQVector3 place;
        const char* what;
    };
    const Case cases[] = {
        {1, MoveInFormationBehavior::kFormationUnit, {12.5f - 2.0f - 4.65f, 10.5f - 1.0f - 2.25f, 5.0f},
         "slot 1: 2.25 m beyond the box's minimum y, 4.65 m behind its minimum x"},
        {2, MoveInFormationBehavior::kFormationUnit, {12.5f - 2.0f - 4.65f, 10.5f + 1.0f + 3.0f, 5.0f},
         "slot 2: 3 m beyond its maximum y"},
        {1, 3.0f, {12.5f - 2.0f - 6.0f, 10.5f - 1.0f - 2.25f, 5.0f}, "a spacing of 3 m: 6 m behind"},
    };
    for (const Case& c : cases) {
        follower.SetFormationSlot(c.slot);
        MoveInFormationBehavior* follow = Following(40);
        follow->SetSpacing(c.spacing);
        EXPECT_FALSE(Run(*follow, follower)) << c.what;
        ExpectNear(follower.GetGoal(), c.place, c.what);
        follow->Release();
    }
    // One trail point too few for slot 3 (its point is the fourth behind the truck): no place.
    follower.SetFormationSlot(3);
    MoveInFormationBehavior* follow = Following(40);
    follower.SetGoal(KQVector3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(Run(*follow, follower));
    EXPECT_TRUE(follow->IsInPosition());
    ExpectNear(follower.GetGoal(), KQVector3(0.0f, 0.0f, 0.0f), "no goal given");
    follow->Release();
    handlers_.Objects().erase(40);
}

class BlockedWayTest : public SoldierFollowsTest {
protected:
    void SetUp() override {
        blocked_ = true;
        SoldierFollowsTest::SetUp();
    }
};

TEST_F(BlockedWayTest, AWayBlockedForMoreThanASecondIsWalkedRoundAndTheWalkDroppedAfter8s) {
    TrailedSoldier& leader = Enlisted(10, KQVector3(18.0f, 10.0f, 0.0f), "Osk");
    TrailedSoldier& follower = Enlisted(11, KQVector3(4.0f, 10.0f, 0.0f), "Brask");
    const KQVector3 place = FormUp(leader, follower, 18.0f);
    ASSERT_GT(place.x, 12.5f) << "his place lies beyond the block";
    ASSERT_FALSE(KQPathFunctions::IsStraightLineWalkable(follower.GetLocation(), place, nullptr));
    MoveInFormationBehavior* follow = Following(10);
    const float start = KQClockMgr::GameTime();
    for (int i = 0; i < 30 && follow->IsScriptEmpty(); ++i) {
        EXPECT_FALSE(Run(*follow, follower));
        Tick();
    }
    const float pushedAfter = KQClockMgr::GameTime() - start;
    EXPECT_GT(pushedAfter, 1.0f);
    EXPECT_LE(pushedAfter, 1.25f);
    ASSERT_TRUE(follow->IsTopBehavior(kLocationBehaviorType));
    const auto* walk = static_cast<const LocationBehavior*>(follow->TopBehavior());
    ExpectNear(walk->GetGoal(), place, "the walk goes to his place");
    EXPECT_FLOAT_EQ(walk->GetArrivalRadius(), MoveInFormationBehavior::kFormationUnit);
    EXPECT_EQ(Heard("Brask: MoveInFormation path blocked for "), 1u);
    EXPECT_FALSE(follow->IsInPosition());

    // The leader moves on while the walk runs; the walk keeps its goal for 8 s, then the place
    // is found again (and, still blocked, walked to at once).
    const KQVector3 moved = FormUp(leader, follower, 18.0f) + KQVector3(0.0f, 3.0f, 0.0f);
    Stand(leader, KQVector3(18.0f, 13.0f, 0.0f));
    leader.mTrail = {{18.0f, 13.0f, 0.0f}, {16.0f, 13.0f, 0.0f}, {14.0f, 13.0f, 0.0f}};
    team_->UpdateFormation();
    ExpectNear(team_->GetFormationSpot(1), moved, "the new place");
    const float walked = KQClockMgr::GameTime();
    const std::string blocked = "Brask: MoveInFormation path blocked for ";
    for (int i = 0; i < 100 && Heard(blocked) == 1; ++i) {
        EXPECT_FALSE(Run(*follow, follower));
        if (Heard(blocked) == 1) ExpectNear(walk->GetGoal(), place, "the walk's goal stays");
        Tick();
    }
    const float droppedAfter = KQClockMgr::GameTime() - walked;
    EXPECT_GT(droppedAfter, 8.0f);
    EXPECT_LE(droppedAfter, 8.35f);
    ASSERT_TRUE(follow->IsTopBehavior(kLocationBehaviorType));
    ExpectNear(static_cast<const LocationBehavior*>(follow->TopBehavior())->GetGoal(), moved, "a walk to the new place");
    EXPECT_EQ(Heard(blocked), 2u);
    follow->Release();
}

// --- medic

TEST_F(SoldierFollowsTest, TheMedicWalksToTheMeetPointItFollowsThePatientAndTreatsOnce) {
    TrailedSoldier& medic = Enlisted(20, KQVector3(4.0f, 10.0f, 0.0f), "Brask");
    TrailedSoldier& patientAI = Enlisted(21, KQVector3(12.0f, 10.0f, 0.0f), "Teln");
    SimHuman& patient = *patientAI.GetSimHuman();
    patient.SetIncapacitated(true);
    MedicBehavior* treat = MedicBehavior::Allocate();
    treat->SetPatientID(21);
    EXPECT_FALSE(Run(*treat, medic));  // finds him
    EXPECT_FALSE(Run(*treat, medic));
    const KQVector3 meet = MeetPoint(patient.GetWorldPosition(), medic.GetLocation());
    ExpectNear(treat->GetMeetPoint(), meet, "short of the patient on the medic's side");
    EXPECT_EQ(treat->GetMedicState(), MedicBehavior::kWalking);
    EXPECT_EQ(Heard("Brask: catching up with target soldier"), 1u);
    ASSERT_TRUE(treat->IsTopBehavior(kLocationBehaviorType));
    const auto* walk = static_cast<const LocationBehavior*>(treat->TopBehavior());
    ExpectNear(walk->GetGoal(), meet, "the walk goes to the meet point");
    EXPECT_EQ(walk->GetMoveMode(), 2) << "he runs";
    EXPECT_TRUE(medic.IsScriptEmpty()) << "on his own sub-stack, not the soldier's";

    // The meet point follows the patient every frame, also while the walk runs.
    Put(patient, KQVector3(12.0f, 12.0f, 0.0f));
    EXPECT_FALSE(Run(*treat, medic));
    ExpectNear(treat->GetMeetPoint(), MeetPoint(patient.GetWorldPosition(), medic.GetLocation()), "moved with him");
    Put(patient, KQVector3(12.0f, 10.0f, 0.0f));
    Stand(medic, meet);
    EXPECT_FALSE(Run(*treat, medic));  // the walk arrives
    EXPECT_TRUE(treat->IsScriptEmpty());
    EXPECT_FALSE(Run(*treat, medic));
    EXPECT_EQ(Heard("Brask: i must be there, eh?"), 1u);
    EXPECT_EQ(treat->GetMedicState(), MedicBehavior::kTreat);
    EXPECT_FALSE(Run(*treat, medic));
    EXPECT_EQ(treat->GetMedicState(), MedicBehavior::kTreating);
    EXPECT_TRUE(treat->IsTreatmentStarted());
    EXPECT_EQ(medic.GetSimHuman()->GetPatient(), &patient);

    // Dragged 6 m off: he catches up again, and the treatment is not begun a second time.
    medic.GetSimHuman()->SetTreatmentLink(nullptr);
    Put(patient, KQVector3(12.0f, 16.0f, 0.0f));
    EXPECT_FALSE(Run(*treat, medic));
    EXPECT_EQ(Heard("Brask: catching up with target soldier"), 2u);
    const KQVector3 again = treat->GetMeetPoint();
    Stand(medic, again);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Run(*treat, medic));
    EXPECT_EQ(Heard("Brask: i must be there, eh?"), 2u);
    EXPECT_EQ(treat->GetMedicState(), MedicBehavior::kTreating);
    EXPECT_EQ(medic.GetSimHuman()->GetPatient(), nullptr) << "begun once only";
    for (int i = 0; i < 20; ++i) {
        Tick();
        EXPECT_FALSE(Run(*treat, medic)) << "treating until he is up or dead";
    }
    treat->Release();
}

TEST_F(SoldierFollowsTest, ThePatientUpOrDeadEndsTheMedicWithHisWalkHisHoldFireAndTheOrderDone) {
    struct Case {
        const char* what;
        bool dies;
    } const cases[] = {{"gets up", false}, {"dies", true}};
    std::uint32_t id = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float y = c.dies ? 14.0f : 6.0f;
        TrailedSoldier& medic = Enlisted(id++, KQVector3(4.0f, y, 0.0f), "Brask");
        TrailedSoldier& patientAI = Enlisted(id++, KQVector3(14.0f, y, 0.0f), "Teln");
        SimHuman& patient = *patientAI.GetSimHuman();
        patient.SetIncapacitated(true);
        TeamDoActionBehavior* order = TeamDoActionBehavior::Allocate();
        order->SetAction(kTeamActionMedic);
        order->SetTargetID(static_cast<std::int32_t>(patient.GetGameObjectID()));
        team_->PushFront(order);
        MedicBehavior* treat = MedicBehavior::Allocate();
        treat->SetPatientID(static_cast<std::int32_t>(patient.GetGameObjectID()));
        EXPECT_FALSE(Run(*treat, medic));
        EXPECT_FALSE(Run(*treat, medic));
        ASSERT_FALSE(treat->IsScriptEmpty()) << "walking to him";
        if (c.dies) {
            patient.GetCurrentState().SetDead();
        } else {
            patient.SetIncapacitated(false);
        }
        EXPECT_TRUE(Run(*treat, medic));
        EXPECT_EQ(treat->GetMedicState(), MedicBehavior::kFinished);
        EXPECT_TRUE(treat->IsScriptEmpty()) << "the walk goes with it";
        EXPECT_NEAR(patientAI.GetHumanAICombat().GetHoldFireEndTime(), KQClockMgr::GameTime() + 2.0f, 1e-4f);
        EXPECT_TRUE(order->IsActionDone());
        treat->Release();
        team_->Clear();
    }
}

// --- location round a vehicle

TEST_F(SoldierFollowsTest, AParkedVehicleInTheWayIsWalkedRoundOnceIn2sAMovingOneNever) {
    struct Case {
        const char* what;
        float speed;
        std::vector<std::size_t> detours;  // after 0, 1.0 and 2.5 s
    } const cases[] = {{"parked", 0.0f, {1, 1, 2}}, {"moving", 2.0f, {0, 0, 0}}};
    std::uint32_t id = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link_.Clear();
        // Each case on a row of its own: the first case's soldier stays where he stopped.
        const float y = c.speed > 0.0f ? 15.0f : 5.0f;
        ParkedTruck truck;
        truck.SetGameObjectID(40);
        truck.Park(KQVector3(8.0f, y, 0.0f));
        truck.Drive(c.speed);
        handlers_.Objects()[40] = &truck;
        grid_.mControllers.push_back(&truck);
        TrailedSoldier& walker = Enlisted(id++, KQVector3(5.0f, y, 0.0f), "Brask");
        // He bumps into the truck on his way east.
        Move(*walker.GetSimHuman(), KQVector3(6.9f, y, 0.0f));
        walker.BindSimHuman();
        ASSERT_EQ(walker.GetSimHuman()->GetCollidedVehicle(), &truck);
        LocationBehavior* walk = LocationBehavior::Allocate();
        walk->SetLocation(KQVector3(walker.GetLocation().x + 8.0f, y, 0.0f));
        std::vector<std::size_t> heard;
        EXPECT_FALSE(Run(*walk, walker));
        EXPECT_EQ(walk->IsScriptEmpty(), c.speed > 0.0f) << "the way round is the walk's own legs";
        heard.push_back(Heard("Brask: trying to go around Pump Truck"));
        for (int frame = 1; frame <= 25; ++frame) {
            Tick();
            EXPECT_FALSE(Run(*walk, walker));
            if (frame == 10 || frame == 25) heard.push_back(Heard("Brask: trying to go around Pump Truck"));
            // The way round walked at once: the walk meets the truck again.
            walk->Clear();
        }
        EXPECT_EQ(heard, c.detours);
        walk->Release();
        std::erase(grid_.mControllers, &truck);
        handlers_.Objects().erase(40);
    }
}

}  // namespace
