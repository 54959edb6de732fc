// A sentry's fight on the sample map's yard, the simulation's awareness feeding his AI: a
// soldier of the other side in the open before him becomes his threat and draws his fire,
// one standing behind the hut never does.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "ShtMaker.h"
#include "ai/FireTeamAI.h"
#include "human/damage/DamageFixture.h"
#include "human/soldier/SoldierSimulationFixture.h"
#include "support/TestEnvironment.h"
#include "unitai/FightingFixture.h"
#include "unitai/HumanAI.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace {

std::string DataDir() { return tavrin::test::SourceDir() + "/data"; }

class HumanAISampleMapTest : public human_test::SoldierSimulationTest {
protected:
    void SetUp() override {
        if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        SoldierSimulationTest::SetUp();
    }
    void TearDown() override {
        if (tavrin::test::SourceDir().empty()) return;
        ai_.reset();
        SoldierSimulationTest::TearDown();
    }
    void BeforeSimulation() override {
        world_ = std::make_unique<shtmake::MapWorld>(DataDir());
        ASSERT_TRUE(world_->LoadMap("kessa_valley.map")) << world_->GetError();
        std::ifstream cache(DataDir() + "/maps/kessa_valley.sht", std::ios::binary);
        ASSERT_TRUE(world_->ReadCache(cache)) << world_->GetError();
        ASSERT_GT(SimScene::Get()->GetNavigationMesh()->GetNumPolygons(), 0u);
    }
    void AfterSimulation() override { world_.reset(); }

    // A soldier of that side, standing still, facing east (0) or as told.
    SimHuman& Place(std::uint32_t id, const KQVector3& at, std::int32_t side, float facing = 0.0f) {
        SimHuman* soldier = CreateSoldier(id, at, facing);
        EXPECT_NE(soldier, nullptr);
        if (!soldier) std::abort();
        soldier->SetTeam(side);
        if (!active_) {
            active_ = true;
            Activate();
        }
        return *soldier;
    }
    // Frames of the game at 30 Hz: the simulation with its awareness, the sentry's AI, then
    // the messages of the frame.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++frame_;
            bus_test::FakeNow() = 1000 + static_cast<std::uint32_t>(frame_ * 100 / 3);
            clock_->Update();
            sim_->Update();
            if (ai_) ai_->Update();
            mgr_->Update();
        }
    }

    human_test::DamageData data_;
    unitai_test::CountingFiring firing_;
    std::unique_ptr<shtmake::MapWorld> world_;
    FireTeamAI team_{1, 0, 0};
    std::unique_ptr<HumanAI> ai_;
    bool active_ = false;
    int frame_ = 0;
};

TEST_F(HumanAISampleMapTest, TheSentryFiresAtTheSoldierInTheOpenNeverAtTheOneBehindTheHut) {
    // West of the hut (its walls at x 4 and 8 about y 0), looking east along it.
    SimHuman& sentry = Place(801, KQVector3(-4.0f, 0.0f, 0.0f), 1);
    // North-east of him in the open, short of the hut's west wall.
    SimHuman& open = Place(802, KQVector3(2.0f, 3.0f, 0.0f), 2, 3.14159f);
    // East of the hut on his line of sight, the hut between them.
    SimHuman& hidden = Place(803, KQVector3(12.0f, 0.0f, 0.0f), 2, 3.14159f);
    const std::uint16_t gun = data_.AddGun(1, 1000.0f);
    auto* rifle = new simulation_test::FakeItem(simulation_test::FakeItem::kFirearm, gun);
    rifle->mRounds = 30;
    sentry.GetInventory()->SetItem(0, rifle);
    rifle->Release();
    sentry.SetControlFlags(SimHuman::kControl_AI);
    sentry.SetAlertLevel(2);
    ai_ = std::make_unique<HumanAI>(sentry.GetGameObjectID());
    ai_->SetName("Sentry");
    ai_->SetFireTeam(&team_);
    ai_->BindBody(&sentry);

    bool listed = false;
    for (int frame = 0; frame < 150; ++frame) {
        Run(1);
        HumanAIAwareness& awareness = ai_->GetAwareness();
        for (std::uint32_t i = 0; i < awareness.GetThreatCount(); ++i) {
            const HumanAIThreat* threat = awareness.GetThreat(i);
            if (!threat) continue;
            ASSERT_NE(threat->mThreat, &hidden) << "frame " << frame << ": the hut hides him";
            listed = listed || threat->mThreat == &open;
        }
    }
    const AwarenessMgr* awareness = AwarenessMgr::GetActive();
    ASSERT_NE(awareness, nullptr);
    const AwarenessEntry* seen = awareness->FindEntry(&sentry, static_cast<std::int32_t>(open.GetGameObjectID()));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->GetState(), static_cast<std::uint32_t>(kAwareState_Seen));
    const AwarenessEntry* unseen = awareness->FindEntry(&sentry, static_cast<std::int32_t>(hidden.GetGameObjectID()));
    EXPECT_TRUE(!unseen || unseen->GetState() != static_cast<std::uint32_t>(kAwareState_Seen));
    EXPECT_TRUE(listed) << "the soldier in the open is his threat";
    EXPECT_EQ(sentry.GetAlertLevel(), 3);
    EXPECT_EQ(ai_->GetHumanAICombat().GetNextThreat(), &open);
    ASSERT_EQ(firing_.Pushes(), 1u) << "he opens fire, aimed or suppressive";
    const VokSimController* target = firing_.mEngaged.empty() ? firing_.mSuppressed[0] : firing_.mEngaged[0];
    EXPECT_EQ(target, &open);

    // Out from behind the hut, farther off but in the open north of it, he is listed too.
    const KQVector3 out(12.0f, 12.0f, 0.0f);
    hidden.SetCurrentLocation(out);
    hidden.SetPosition(out);
    bool listedOut = false;
    for (int frame = 0; frame < 90 && !listedOut; ++frame) {
        Run(1);
        HumanAIAwareness& list = ai_->GetAwareness();
        for (std::uint32_t i = 0; i < list.GetThreatCount(); ++i)
            listedOut = listedOut || (list.GetThreat(i) && list.GetThreat(i)->mThreat == &hidden);
    }
    EXPECT_TRUE(listedOut) << "only the hut kept him off the list";
}

// Along a direction from the muzzle: the hut's west wall 8 m east of him blocks a ray or a
// sphere that reaches it; a short look, or one west into the open, is clear. A stun counts
// for 10 s.
TEST_F(HumanAISampleMapTest, ALookAlongADirectionIsBlockedByTheHutWithinItsLength) {
    SimHuman& sentry = Place(801, KQVector3(-4.0f, 0.0f, 0.0f), 1);
    const std::uint16_t gun = data_.AddGun(1, 1000.0f);
    auto* rifle = new simulation_test::FakeItem(simulation_test::FakeItem::kFirearm, gun);
    sentry.GetInventory()->SetItem(0, rifle);
    rifle->Release();
    sentry.GetCurrentState().SetSelectedItem(0);
    sentry.SetControlFlags(SimHuman::kControl_AI);
    ai_ = std::make_unique<HumanAI>(sentry.GetGameObjectID());
    ai_->SetName("Sentry");
    ai_->SetFireTeam(&team_);
    ai_->BindBody(&sentry);
    Run(2);
    const KQVector3 east(1.0f, 0.0f, 0.0f), west(-1.0f, 0.0f, 0.0f);
    struct Case {
        KQVector3 direction;
        float length, radius;
        bool blocked;
        const char* why;
    };
    const Case cases[] = {
        {east, 12.0f, 0.0f, true, "a ray into the wall"},
        {east, 5.0f, 0.0f, false, "a ray short of it"},
        {west, 12.0f, 0.0f, false, "a ray into the open"},
        {east, 12.0f, 0.3f, true, "a sphere meeting it within 0.7 of its length"},
        {east, 9.0f, 0.3f, false, "a sphere meeting it only past 0.7 of its length"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ai_->CheckLOSAlong(c.direction, c.length, c.radius), c.blocked) << c.why;

    EXPECT_FALSE(ai_->IsRecentlyStunned());
    ai_->MarkStunned();
    Run(290);
    EXPECT_TRUE(ai_->IsRecentlyStunned()) << "9.7 s on";
    Run(20);
    EXPECT_FALSE(ai_->IsRecentlyStunned()) << "10.3 s on";
}

}  // namespace
