// The team's animation step on simulated soldiers: it waits while the leader still plays an
// earlier requested motion, has each available member's body play the named motion (none for
// a name outside the table) and holds him, and ends in the first run after the leader's
// motion is over.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "assets/anim/MotionNames.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/PlanStepBehaviors.h"
#include "behaviors/TeamFileSteps.h"
#include "human/collision/CollisionFixture.h"
#include "human/motion/HumanMotion.h"
#include "unitai/HumanAI.h"

namespace {

class TeamAnimationTest : public human_test::CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        BehaviorTable::Install();
        aiMgr_ = VokAIMgr::Create();
        ASSERT_EQ(aiMgr_->Initialize(), 0);
        for (std::uint32_t id = 31; id <= 32; ++id) {
            SimHuman& body = Soldier(id, KQVector3(5.0f, static_cast<float>(id - 26), 0.0f));
            body.SetControlFlags(SimHuman::kControl_AI);
            ais_.push_back(std::make_unique<HumanAI>(id));
            ais_.back()->SetName("Brask");
            ais_.back()->BindBody(&body);
            ASSERT_TRUE(team_.AddHumanAI(0, ais_.back().get()));
        }
        team_.SetFormationLeader(ais_[0].get());
    }
    void TearDown() override {
        for (auto& ai : ais_) {
            ai->Clear();
            team_.RemoveHumanAI(ai.get());
        }
        team_.Clear();
        ais_.clear();
        delete aiMgr_;
        CollisionTest::TearDown();
    }
    bool Run(Behavior& behavior) {
        bool completed = false;
        Behavior* add = nullptr;
        behavior.ExecuteFireTeam(&team_, completed, add);
        return completed;
    }
    SimHuman& Leader() { return *ais_[0]->GetSimHuman(); }
    static void EndMotion(SimHuman& body) { body.GetHumanMotion()->ClearRequest(HumanMotion::kState_RequestMotion); }

    VokAIMgr* aiMgr_ = nullptr;
    FireTeamAI team_{0, 0, 0};
    std::vector<std::unique_ptr<HumanAI>> ais_;
};

TEST_F(TeamAnimationTest, TheStepWaitsForTheLeadersEarlierMotionPlaysItsOwnAndEndsAfterIt) {
    Leader().RequestMotionWithoutFlag(12);
    auto* animation = TeamAnimationBehavior::Allocate();
    animation->SetMotionName(KQString("5314_ua_thro_grn"));
    EXPECT_FALSE(Run(*animation));
    EXPECT_FALSE(animation->IsStarted()) << "the leader still plays an earlier motion";
    EXPECT_TRUE(ais_[1]->IsScriptEmpty());
    EndMotion(Leader());
    EXPECT_FALSE(Run(*animation));
    ASSERT_TRUE(animation->IsStarted());
    const auto throwID = static_cast<std::uint32_t>(GetMotionNameID("5314_ua_thro_grn"));
    for (auto& ai : ais_) {
        EXPECT_TRUE(ai->GetSimHuman()->IsPlayingRequestedMotion());
        EXPECT_EQ(ai->GetSimHuman()->GetHumanMotion()->GetRequestedMotion(), throwID);
        EXPECT_TRUE(ai->IsTopBehavior(kDelayBehaviorType));
    }
    EXPECT_FALSE(Run(*animation)) << "held while the leader plays it";
    // Only the leader is watched: the other may still be in his.
    EndMotion(Leader());
    EXPECT_TRUE(Run(*animation));
    for (auto& ai : ais_) EXPECT_TRUE(ai->IsScriptEmpty());
    animation->Release();
}

// The default name is one the table does not hold.
TEST_F(TeamAnimationTest, ANameOutsideTheTablePlaysNothingAndHoldsTheMembersForOneRun) {
    for (const char* name : {"no_such_motion", TeamAnimationBehavior::kDefaultMotion}) {
        SCOPED_TRACE(name);
        auto* animation = TeamAnimationBehavior::Allocate();
        animation->SetMotionName(KQString(name));
        EXPECT_FALSE(Run(*animation));
        for (auto& ai : ais_) {
            EXPECT_FALSE(ai->GetSimHuman()->IsPlayingRequestedMotion());
            EXPECT_TRUE(ai->IsTopBehavior(kDelayBehaviorType));
        }
        EXPECT_TRUE(Run(*animation));
        for (auto& ai : ais_) EXPECT_TRUE(ai->IsScriptEmpty());
        animation->Release();
    }
}

}  // namespace
