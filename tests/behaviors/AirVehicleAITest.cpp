// The helicopter and jet AIs against the simulation's objects: a hit on a gunship makes the
// soldiers near it run only when it is more than a metre above the ground, its third chase
// tactic cycles through its run, its circle back and its pause, and a jet's frame before its
// next-update time leaves its script untouched.
#include <gtest/gtest.h>

#include <cstdint>

#include "ai/AITestSupport.h"
#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/RunFromExplosionBehavior.h"
#include "behaviors/VehicleStepBehaviors.h"
#include "objects/vehicles/StubVehicle.h"
#include "scene/portal/Actor.h"
#include "simulation/SimulationMgrFixture.h"
#include "unitai/HelicopterAI.h"
#include "unitai/JetAI.h"

namespace {

using simulation_test::kClass_Soldier;
using simulation_test::TestController;

constexpr std::uint16_t kClass_Aircraft = 41;
constexpr float kFrame = 0.016f;

// An aircraft of the simulation's list that stands where the test puts it.
class Aircraft : public objects_test::StubVehicle {
public:
    Aircraft() {
        auto* body = new Actor(0);
        body->SetNode(new KQNode());
        SetActor(body, nullptr);
    }
    std::uint16_t GetClassID() const override { return kClass_Aircraft; }
    void Initialize(KQObject*) override {}
    bool IsGroundVehicle() const override { return false; }
};

KQStreamable* MakeAircraft() { return new Aircraft(); }

// A gunship's AI over flat ground at height 0, its pose and frame time the test's.
class GunshipAI : public HelicopterAI {
public:
    explicit GunshipAI(std::uint32_t id) : HelicopterAI(id) {}
    void Place(const KQVector3& at) { mPosition = mLocation = at; }

protected:
    void ReadPose() override {}
    float FrameTime() const override { return kFrame; }
    bool FindGround(const KQVector3&, float& height) const override {
        height = 0.0f;
        return true;
    }
};

// A jet's AI whose clock the test sets.
class ClockedJetAI : public JetAI {
public:
    using JetAI::JetAI;
    float mNow = 10.0f;

protected:
    float CurrentTime() const override { return mNow; }
};

class AirVehicleAITest : public simulation_test::SimulationMgrTest {
protected:
    void SetUp() override {
        SimulationMgrTest::SetUp();
        previousFactory_ = IHumanAIFactory::Set(&factory_);
        BehaviorTable::Install();
        IKQClassUtils::Get()->RegisterClass(kClass_Aircraft, &MakeAircraft);
        ai_ = VokAIMgr::Create();
        ASSERT_EQ(ai_->Initialize(), 0);
        ASSERT_TRUE(ai_->CreateCompanyAI(0, "Valley Guard"));
        ASSERT_TRUE(ai_->CreatePlatoonAI(0, 0, "Ford Watch"));
        ASSERT_TRUE(ai_->CreateFireTeamAI(0, 0, 0, "Bank"));
        gHelicopter = HelicopterSettings();
    }
    void TearDown() override {
        gHelicopter = HelicopterSettings();
        if (FireTeamAI* team = ai_->GetFireTeamAI(0, 0, 0))
            for (std::uint32_t m = 0; m < team->GetNumMembers(); ++m) team->GetHumanAI(m)->GetAI().Clear();
        delete ai_;
        IHumanAIFactory::Set(previousFactory_);
        SimulationMgrTest::TearDown();
    }
    TestController* Soldier(std::uint32_t id, const KQVector3& at) {
        TestController* made = Make(id, kClass_Soldier, "soldier");
        if (!made) return nullptr;
        made->SetPosition(at);
        EXPECT_TRUE(ai_->CreateHumanAI(0, 0, 0, ai_->GetFireTeamAI(0, 0, 0)->GetNumMembers(), "soldier", id));
        return made;
    }
    Aircraft* Plane(std::uint32_t id, const KQVector3& at) {
        Make(id, kClass_Aircraft, "aircraft");
        auto* made = dynamic_cast<Aircraft*>(objects_->GetGameObject(id));
        if (made) made->SetPosition(at);
        return made;
    }
    KQScript& Script(std::uint32_t id) { return ai_->GetHumanAIByID(id)->GetAI(); }

    ai_test::CountingFactory factory_;
    VokAIMgr* ai_ = nullptr;

private:
    IHumanAIFactory* previousFactory_ = nullptr;
};

TEST_F(AirVehicleAITest, AHitGunshipMakesTheSoldiersNearItRunOnlyMoreThanAMetreUp) {
    ASSERT_NE(Soldier(1, KQVector3(3.0f, 0.0f, 0.0f)), nullptr);
    Aircraft* kite = Plane(20, KQVector3(0.0f, 0.0f, 0.9f));
    ASSERT_NE(kite, nullptr);
    GunshipAI ai(20);
    ai.ReactToHit();
    EXPECT_TRUE(Script(1).IsScriptEmpty()) << "0.9 m up: it may set down, nobody runs";

    kite->SetPosition(KQVector3(0.0f, 0.0f, 1.1f));
    ai.ReactToHit();
    ASSERT_TRUE(Script(1).IsTopBehavior(kRunFromExplosionBehaviorType)) << "1.1 m up";
    const auto& run = static_cast<const RunFromExplosionBehavior&>(*Script(1).TopBehavior());
    EXPECT_EQ(run.GetExplosionLocation(), KQVector3(0.0f, 0.0f, 1.1f)) << "from where it is";
    EXPECT_FLOAT_EQ(run.GetBlastRadius(), HelicopterAI::kScatterRadius);
    EXPECT_FLOAT_EQ(run.GetMinCoverDistance(), HelicopterAI::kScatterMinCover);
}

// Tactic 2: a run past the target, within 8 m of it a circle back for 5 s with the speed
// falling to the circling speed, then a pause of 3 s facing it at speed 0, and a run again.
TEST_F(AirVehicleAITest, TheThirdChaseTacticRunsCirclesBackAndPauses) {
    ASSERT_NE(Soldier(1, KQVector3(0.0f, 0.0f, 0.0f)), nullptr);
    gHelicopter.mTactic = 2;
    GunshipAI ai(20);
    ai.SetTargetObject(1);

    // Far out: a run at the point 30 m past the target, high up, gathering speed.
    ai.Place(KQVector3(-100.0f, 0.0f, 20.0f));
    ai.FollowTarget();
    EXPECT_EQ(ai.GetAttackState(), 0);
    EXPECT_LT((ai.GetMoveTarget() - KQVector3(30.0f, 0.0f, gHelicopter.mSafeAlt)).Length(), 1e-4f);
    EXPECT_NEAR(ai.GetMoveSpeed(), gHelicopter.mAttackAccel * kFrame, 1e-5f);
    // Within the attack range: the attack speed, on its attack run.
    ai.Place(KQVector3(-50.0f, 0.0f, 20.0f));
    ai.FollowTarget();
    EXPECT_FLOAT_EQ(ai.GetMoveSpeed(), gHelicopter.mAttackSpeed);
    EXPECT_TRUE(ai.IsOnAttackRun());

    // Over it: the circle back starts and lasts 5 s.
    ai.Place(KQVector3(5.0f, 0.0f, 20.0f));
    ai.FollowTarget();
    ASSERT_EQ(ai.GetAttackState(), 1);
    int frames = 0;
    while (ai.GetAttackState() == 1 && frames < 1000) {
        ai.FollowTarget();
        ++frames;
    }
    EXPECT_NEAR(frames * kFrame, gHelicopter.mCircleBackTime, 2 * kFrame);
    EXPECT_FLOAT_EQ(ai.GetMoveSpeed(), gHelicopter.mCircleSpeed) << "slowed to the circling speed";

    // The pause: no speed, the target itself the move target, for 3 s.
    ASSERT_EQ(ai.GetAttackState(), 2);
    ai.FollowTarget();
    EXPECT_FLOAT_EQ(ai.GetMoveSpeed(), 0.0f);
    EXPECT_LT(ai.GetMoveTarget().Length(), 1e-4f);
    frames = 1;
    while (ai.GetAttackState() == 2 && frames < 1000) {
        ai.FollowTarget();
        ++frames;
    }
    EXPECT_NEAR(frames * kFrame, gHelicopter.mAttackPauseTime, 2 * kFrame);
    EXPECT_EQ(ai.GetAttackState(), 0) << "and a run again";
}

TEST_F(AirVehicleAITest, AJetBeforeItsNextUpdateTimeLeavesItsScriptAlone) {
    ASSERT_NE(Plane(30, KQVector3(0.0f, 0.0f, 50.0f)), nullptr);
    ClockedJetAI jet(30);
    VehicleStateChange* step = VehicleStateChange::Allocate();
    step->Set(VehicleStateChange::kDesiredSpeed, 7.0f, false);
    jet.PushBack(step);
    jet.SetDesiredSpeed(3.0f);

    jet.SetNextUpdateTime(10.5f);
    jet.Update();
    EXPECT_FALSE(jet.IsScriptEmpty()) << "skipped: the step waits";
    EXPECT_FLOAT_EQ(jet.GetDesiredSpeed(), 3.0f);
    EXPECT_FLOAT_EQ(jet.GetNextUpdateTime(), 10.5f);

    jet.mNow = 10.5f;
    jet.Update();
    EXPECT_TRUE(jet.IsScriptEmpty()) << "its time come: the step ran";
    EXPECT_FLOAT_EQ(jet.GetDesiredSpeed(), 7.0f);
    EXPECT_FLOAT_EQ(jet.GetNextUpdateTime(), jet.GetSimVehicle()->GetNextUpdateTime() + JetAI::kUpdateDelay);
}

}  // namespace
