// What the simulation manager answers enemy respawn (its host: the rules manager's force
// set-up, the game objects behind its member ids, the current time and the zone point
// search; the soldiers' own respawn is a function the test installs) and the barrage
// manager (the player allies).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/mission/SetupFileZoneEntry.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "sim/VokObjectMgr.h"
#include "sim/respawn/EnemyRespawn.h"
#include "simulation/SimBarrageAllies.h"
#include "simulation/SimEnemyRespawnHost.h"
#include "simulation/barrage/BarrageManager.h"
#include "simulation/SimulationFixture.h"
#include "simulation/VokSimulationMgr.h"
#include "state/records/VokForce.h"
#include "simulation/explosions/ISimObjectCreation.h"
#include "simulation/forces/AcceptingForceAI.h"
#include "state/rules/VokRulesMgr.h"

namespace simulation_test {
namespace {

constexpr std::uint16_t kClass_Soldier = 26;

constexpr std::uint16_t kClass_Ally = 30;

// A soldier of the player's side.
class AllyController : public TestController {
public:
    bool IsPlayerAlly() const override { return true; }
};

KQStreamable* MakeSoldier() {
    auto* made = new TestController();
    made->mClassID = kClass_Soldier;
    made->mHuman = true;
    return made;
}

KQStreamable* MakeAlly() {
    auto* made = new AllyController();
    made->mClassID = kClass_Ally;
    made->mHuman = true;
    return made;
}

std::vector<std::int32_t> gRespawned;
bool RecordRespawn(const EnemyRespawnSoldier& soldier) {
    gRespawned.push_back(soldier.mObjectID);
    return true;
}

class RespawnHostTest : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        IKQClassUtils::Get()->RegisterClass(kClass_Soldier, &MakeSoldier);
        IKQClassUtils::Get()->RegisterClass(kClass_Ally, &MakeAlly);
        PlayThreeSystems(0, true);
        rules_.SetMasterSystemID(kSystemChannel_Sim, 0);
        sim_ = VokSimulationMgr::Create();
        ASSERT_EQ(sim_->Initialize(), 0);
        objects_ = VokObjectMgr::Get();
        force_ = VokRulesMgr::Create();
        // Company 0 of the enemy: platoon 0 with one fire team of soldiers 300 and 301.
        Company* company = force_->AddCompany(KQString("Enemy"), 1);
        FireTeam* team = company->AddPlatoon(0, KQString("First"))->AddFireTeam(0, KQString("Alpha"));
        team->AddMember(0, 300);
        team->AddMember(1, 301);
        for (std::uint32_t id : {300u, 301u}) soldiers_.push_back(Make(id));
        gRespawned.clear();
        host_.SetRespawnFunction(&RecordRespawn);
    }
    void TearDown() override {
        host_.SetRespawnFunction(nullptr);
        delete force_;
        sim_->Shutdown();
        delete sim_;
        // The registry outlives the test: take the stand-in classes off it again, so that
        // later tests in the same program do not make these controllers for ids 26 and 30.
        IKQClassUtils::Get()->RegisterClass(kClass_Soldier, nullptr);
        IKQClassUtils::Get()->RegisterClass(kClass_Ally, nullptr);
        bus_test::BusTest::TearDown();
    }
    TestController* Make(std::uint32_t id, std::uint16_t classID = kClass_Soldier) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_CreateGameObject);
        msg->AddPayload(static_cast<unsigned short>(classID));
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(static_cast<char>(0));
        KQGameMessage* init = KQGameMessage::Create(kMsgID_InitSimHuman);
        init->AddPayload("enemy");
        msg->AddPayload(static_cast<KQObject*>(init));
        init->Release();
        IKQGameMessageMgr::MasterSendAll(kSystemChannel_Sim, msg);
        msg->Release();
        return dynamic_cast<TestController*>(objects_->GetGameObject(id));
    }

    SimEnemyRespawnHost& host_ = SimEnemyRespawnHost::Instance();
    VokSimulationMgr* sim_ = nullptr;
    VokObjectMgr* objects_ = nullptr;
    VokRulesMgr* force_ = nullptr;
    std::vector<TestController*> soldiers_;
};

// A TOE's platoons join the first friendly company of the rules manager's list.
TEST_F(RespawnHostTest, TheFriendlyCompanyIsTheFirstOfAllegianceZero) {
    ISimObjectCreation* creation = sim_->Creation();
    EXPECT_EQ(creation->FindFriendlyCompany(), -1) << "company 0 is of another side";
    force_->AddCompany(KQString("Neutral"), 2);
    force_->AddCompany(KQString("Allies"), 0);
    force_->AddCompany(KQString("More allies"), 0);
    EXPECT_EQ(creation->FindFriendlyCompany(), 2);
}

TEST_F(RespawnHostTest, TheForceSetUpAndTheSoldiersAnswerTheQueries) {
    ASSERT_EQ(soldiers_.size(), 2u);
    ASSERT_NE(soldiers_[0], nullptr);
    EXPECT_EQ(host_.GetNumFireTeams(0, 0), 1);
    EXPECT_EQ(host_.GetNumFireTeams(0, 1), -1) << "no such platoon";
    EXPECT_EQ(host_.GetNumMembers(0, 0, 0), 2);
    EXPECT_EQ(host_.GetMemberID(0, 0, 0, 1), 301);
    EXPECT_EQ(host_.GetMemberID(0, 0, 0, 2), -1);
    EXPECT_EQ(host_.GetAllegiance(0), 1);
    EXPECT_TRUE(host_.HasFireTeamAI(0, 0, 0));
    EXPECT_FALSE(host_.HasPlatoonAI(3, 0));

    EXPECT_EQ(host_.GetPlatoonActiveMembers(0, 0), 2);
    EXPECT_EQ(host_.GetMemberState(300), EnemyRespawnMember::Up);
    EXPECT_EQ(host_.GetMemberState(999), EnemyRespawnMember::NoSoldier);
    soldiers_[0]->mDead = true;
    EXPECT_EQ(host_.GetFireTeamActiveMembers(0, 0, 0), 1);
    EXPECT_EQ(host_.GetMemberState(300), EnemyRespawnMember::Up) << "dead but not disabled";
    soldiers_[0]->Disable();
    EXPECT_EQ(host_.GetMemberState(300), EnemyRespawnMember::Down);
    EXPECT_STREQ(host_.GetTypeName(999), "(no object)");
}

// With an AI installed, the units' AI and its steps are the AI's.
class UnitsAI : public AcceptingForceAI {
public:
    void AssignFireTeamPlan(std::uint32_t c, std::uint32_t p, std::uint32_t t, const SetupFileData&, std::int32_t plan) override {
        Note("plan", c, p, t, plan);
    }
    bool HasPlatoonAI(std::uint32_t c, std::uint32_t p) const override { return c == 0 && p == 1; }
    bool HasFireTeamAI(std::uint32_t, std::uint32_t, std::uint32_t t) const override { return t == 2; }
    void ResetFireTeamAI(std::uint32_t c, std::uint32_t p, std::uint32_t t) override { Note("reset", c, p, t, 0); }
    void OnFireTeamRespawned(std::uint32_t c, std::uint32_t p, std::uint32_t t) override { Note("back", c, p, t, 0); }
    void Note(const char* what, std::uint32_t c, std::uint32_t p, std::uint32_t t, std::int32_t plan) {
        mCalls.push_back(std::string(what) + " " + std::to_string(c) + "." + std::to_string(p) + "." + std::to_string(t) +
                         (plan ? " " + std::to_string(plan) : ""));
    }
    std::vector<std::string> mCalls;
};

TEST_F(RespawnHostTest, TheUnitsAIAnswersThroughTheForcesAI) {
    UnitsAI ai;
    ISimForceAI* previous = ISimForceAI::Set(&ai);
    EXPECT_FALSE(host_.HasPlatoonAI(0, 0)) << "the AI's answer, not the set-up's";
    EXPECT_TRUE(host_.HasPlatoonAI(0, 1));
    EXPECT_FALSE(host_.HasFireTeamAI(0, 0, 0));
    EXPECT_TRUE(host_.HasFireTeamAI(0, 1, 2));
    EXPECT_FALSE(host_.HasFireTeamAI(-1, 1, 2));
    host_.ResetFireTeamAI(0, 1, 2);
    host_.AssignFireTeamPlan(0, 1, 2, 20);
    host_.OnFireTeamRespawned(0, 1, 2);
    ISimForceAI::Set(previous);
    // No mission: no set-up to take the plan from.
    EXPECT_EQ(ai.mCalls, (std::vector<std::string>{"reset 0.1.2", "back 0.1.2"}));
}

TEST_F(RespawnHostTest, ThePointSearchStaysInsideTheZone) {
    const struct {
        const char* what;
        std::int32_t type;
        KQVector3 corner0, corner1;
    } zones[] = {
        {"box", ztBox, KQVector3(10, 20, 3), KQVector3(14, 22, 3)},
        {"circle", ztRadius, KQVector3(-5, -5, 1), KQVector3(-2, -5, 1)},
    };
    for (const auto& z : zones) {
        SetupFileZoneEntry zone;
        zone.mType = z.type;
        zone.mCorner0 = z.corner0;
        zone.mCorner1 = z.corner1;
        for (int i = 0; i < 20; ++i) {
            KQVector3 point;
            if (!host_.FindPointInZone(zone, point)) continue;  // a circle's corners may miss 10 times
            EXPECT_TRUE(zone.Contains(point)) << z.what;
            EXPECT_EQ(point.z, z.corner0.z) << z.what;
        }
    }
    SetupFileZoneEntry empty;
    empty.mPolygon = true;
    KQVector3 point;
    EXPECT_FALSE(host_.FindPointInZone(empty, point)) << "a polygon without points";
}

TEST_F(RespawnHostTest, TheSimulationManagerHandsItToEnemyRespawn) {
    // A managed platoon whose team is all down comes back through the host: the zone set
    // names a zone the current mission does not have (no mission here), so the respawn
    // finds no location and nothing is counted.
    for (TestController* soldier : soldiers_) {
        soldier->mDead = true;
        soldier->Disable();
    }
    EnemyRespawn& respawn = EnemyRespawn::Get();
    respawn.Reset();
    respawn.Begin(MakeUnitID(0, 0, 0), 4);
    respawn.AddZone(4, 77);
    respawn.Update();
    EXPECT_TRUE(gRespawned.empty());
    EXPECT_NE(log_.Text().find("Failed to respawn - no location found"), std::string::npos) << log_.Text();
    EXPECT_EQ(respawn.GetRespawnsUsed(MakeUnitID(0, 0, 0)), 0);
    respawn.Reset();
}

TEST_F(RespawnHostTest, TheBarrageManagersAlliesAreThePlayersSideInListOrder) {
    Make(500, kClass_Ally);
    Make(501, kClass_Ally);
    KQArray<std::int32_t> allies;
    SimBarrageAllies::Instance().CollectPlayerAllies(allies);
    ASSERT_EQ(allies.Size(), 2u) << "the enemy soldiers are no allies";
    EXPECT_EQ(allies[0], 500);
    EXPECT_EQ(allies[1], 501);
    sim_->GetBarrageManager()->RebuildPlayerAllies();
    EXPECT_EQ(sim_->GetBarrageManager()->GetPlayerAllies().Size(), 2u) << "the simulation manager's source";
}

}  // namespace
}  // namespace simulation_test
