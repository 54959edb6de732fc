// The player's order behaviours on a team of standing soldiers: the team suppression's
// directions, shared end time, hold-fire end and stored form; the take-cover's tail append,
// its wait for the runners and its cover step.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/TeamFixture.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/FiringBehaviors.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/OrderBehaviors.h"
#include "behaviors/RunForCoverBehavior.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "support/DruvoCapture.h"

namespace {

using tavrin::test::DruvoCapture;

class SquadOrderBehaviorsTest : public ai_test::TeamTest {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        BehaviorTable::Install();
        mgr_ai_ = VokAIMgr::Create();
        ASSERT_EQ(mgr_ai_->Initialize(), 0);
        team_->SetName("_Alpha");
        lead_ = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
        other_ = Member(11, KQVector3(0.0f, 10.0f, 0.0f));
        team_->SetFormationLeader(lead_);
    }
    void TearDown() override {
        for (IHumanAI* m : {static_cast<IHumanAI*>(lead_), static_cast<IHumanAI*>(other_)}) m->GetAI().Clear();
        team_->Clear();
        team_.reset();
        delete mgr_ai_;
        TeamTest::TearDown();
    }
    bool Run(Behavior& behavior) {
        bool completed = false;
        Behavior* add = nullptr;
        behavior.ExecuteFireTeam(team_.get(), completed, add);
        return completed;
    }
    static std::vector<std::int32_t> Types(IHumanAI* member) {
        std::vector<std::int32_t> types;
        for (const Behavior* b = member->GetAI().TopBehavior(); b; b = b->GetNext()) types.push_back(b->Type());
        return types;
    }

    VokAIMgr* mgr_ai_ = nullptr;
    DruvoCapture link_;
    ai_test::CountingAI* lead_ = nullptr;
    ai_test::CountingAI* other_ = nullptr;
};

TEST_F(SquadOrderBehaviorsTest, TheTeamSuppressesOneEndTimeEachFromHisOwnPlaceUntilHoldFire) {
    TeamSuppressBehavior* suppress = TeamSuppressBehavior::Allocate();
    suppress->SetTargetLocation(KQVector3(10.0f, 10.0f, 0.0f));
    const float start = KQClockMgr::GameTime();
    EXPECT_FALSE(Run(*suppress));
    const float end = suppress->GetEndTime();
    EXPECT_GE(end - start, AIParam(AIParams::aipTeamSuppressTimeMin));
    EXPECT_LE(end - start, AIParam(AIParams::aipTeamSuppressTimeMax));
    for (IHumanAI* m : {static_cast<IHumanAI*>(lead_), static_cast<IHumanAI*>(other_)}) {
        ASSERT_EQ(Types(m), std::vector<std::int32_t>{kSuppressBehaviorType});
        EXPECT_FLOAT_EQ(static_cast<const SuppressBehavior*>(m->GetAI().TopBehavior())->GetEndTime(), end);
    }
    // Stored and read back: the same state, end time and point; the copy carries on.
    FireTeamAI stored(0, 0, 2), read(0, 0, 3);
    stored.PushBack(suppress);
    std::ostringstream out;
    stored.KQScript::WriteScript(out);
    std::istringstream in(out.str());
    VokStreamReader reader(in, "test");
    ASSERT_TRUE(read.KQScript::ReadScript(reader));
    auto* copy = dynamic_cast<TeamSuppressBehavior*>(read.TopBehavior());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSuppressState(), 1);
    EXPECT_FLOAT_EQ(copy->GetEndTime(), end);
    EXPECT_FLOAT_EQ(copy->GetTargetLocation().x, 10.0f);
    // Hold fire ends it before the end time: the cover step on the next run.
    EXPECT_FALSE(Run(*copy));
    team_->SetHoldFire(true);
    EXPECT_FALSE(Run(*copy));
    EXPECT_TRUE(Run(*copy));
    EXPECT_TRUE(team_->IsTopBehavior(kTeamCoverBehaviorType)) << "a team without a player covers its threat";
    stored.Clear();
    read.Clear();
}

TEST_F(SquadOrderBehaviorsTest, TakeCoverAppendsTheRunsAndWaitsForTheLastRunner) {
    lead_->GetAI().PushFront(LocationBehavior::Allocate());
    TeamTakeCoverBehavior* cover = TeamTakeCoverBehavior::Allocate();
    EXPECT_FALSE(Run(*cover));  // start: no leader check
    EXPECT_FALSE(Run(*cover));  // the runs
    EXPECT_EQ(Types(lead_), (std::vector<std::int32_t>{kLocationBehaviorType, kRunForCoverBehaviorType}))
        << "at the tail, after his walk";
    EXPECT_EQ(Types(other_), std::vector<std::int32_t>{kRunForCoverBehaviorType});
    EXPECT_FALSE(Run(*cover)) << "one still runs for cover";
    other_->GetAI().Clear();
    EXPECT_TRUE(Run(*cover)) << "the walk at the leader's head is no run";
    EXPECT_TRUE(team_->IsTopBehavior(kTeamCoverBehaviorType));
    cover->Release();
}

}  // namespace
