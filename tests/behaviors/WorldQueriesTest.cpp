// The AI manager's world queries on the simulation's soldiers: who scatters from a danger
// point (the ground plane only, the edge not included, soldiers without an AI passed over),
// and what a line of fire's cast answers.
#include <gtest/gtest.h>

#include <cstdint>

#include "ai/AITestSupport.h"
#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/PlanStepBehaviors.h"
#include "simulation/SimulationMgrFixture.h"
#include "support/AssertRecorder.h"

namespace {

using simulation_test::kClass_Soldier;
using simulation_test::TestController;

class WorldQueriesTest : public simulation_test::SimulationMgrTest {
protected:
    void SetUp() override {
        SimulationMgrTest::SetUp();
        previousFactory_ = IHumanAIFactory::Set(&factory_);
        BehaviorTable::Install();
        ai_ = VokAIMgr::Create();
        ASSERT_EQ(ai_->Initialize(), 0);
        ASSERT_TRUE(ai_->CreateCompanyAI(0, "River Militia"));
        ASSERT_TRUE(ai_->CreatePlatoonAI(0, 0, "Pump Watch"));
        ASSERT_TRUE(ai_->CreateFireTeamAI(0, 0, 0, "Gate"));
        inUse_ = Behavior::mInUse;
    }
    void TearDown() override {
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
            const std::uint32_t member = ai_->GetFireTeamAI(0, 0, 0)->GetNumMembers();
            EXPECT_TRUE(ai_->CreateHumanAI(0, 0, 0, member, "soldier", id));
        }
        return made;
    }
    KQScript& Script(std::uint32_t id) { return ai_->GetHumanAIByID(id)->GetAI(); }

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
    dead->mDead = true;
    Script(1).PushBack(DelayBehavior::Allocate());

    const KQVector3 danger(0.0f, 0.0f, 3.0f);
    ai_->ScatterHumansFrom(danger, 3.0f, 2.5f);
    ASSERT_EQ(Script(1).GetNumBehaviors(), 2u);
    ASSERT_TRUE(Script(1).IsTopBehavior(kRunFromExplosionBehaviorType)) << "heights never count";
    const auto& run = static_cast<const RunFromExplosionBehavior&>(*Script(1).TopBehavior());
    EXPECT_FLOAT_EQ(run.GetExplosionLocation().z, 3.0f) << "the point as given, not flattened";
    EXPECT_FLOAT_EQ(run.GetRadius(), 3.0f);
    EXPECT_FLOAT_EQ(run.GetMinRunDistance(), 2.5f);
    EXPECT_TRUE(Script(2).IsScriptEmpty()) << "the edge is outside";
    EXPECT_TRUE(Script(4).IsScriptEmpty()) << "the dead stay";
    EXPECT_EQ(Behavior::mInUse, inUse_ + 2) << "nothing made for the soldier without an AI";

    ai_->ScatterHumansFrom(danger, 3.0f, 2.5f);
    EXPECT_EQ(Script(1).GetNumBehaviors(), 3u) << "each call a fresh one";
}

TEST_F(WorldQueriesTest, ALineOfFireIsClearPastTheRangeOrOnItsTarget) {
    const KQVector3 start(0.0f, 0.0f, 1.0f);
    TestController* target = Make(20, 40, "target");
    TestController* other = Make(21, 40, "other");
    ASSERT_TRUE(target && other);
    struct Case {
        const char* what;
        bool hit;
        const VokSimController* hitController;
        float hitAt;
        const VokSimController* targetVehicle;
        bool clear;
    };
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
    KQVector3 hitPoint(7.0f, 7.0f, 7.0f);
    EXPECT_TRUE(ai_->HasLineOfFire(start, start, 0.5f, 0, nullptr, nullptr, hitPoint)) << "no way, nothing between";
    EXPECT_FLOAT_EQ(hitPoint.x, 7.0f) << "nothing cast";
}

}  // namespace
