// The vehicle defence's deployment on a team of standing soldiers: every available member
// runs for cover against the point and covers it, the suppressors chosen with a chance of a
// half that halves on each one told; without contacts the point lies 10 ahead of the leader;
// without an escort behind the engagement the fight ends at once; the stored started byte.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "ai/FireTeamAI.h"
#include "ai/TeamFixture.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/DefendVehicleBehavior.h"
#include "behaviors/FiringBehaviors.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/PlanStepBehaviors.h"
#include "behaviors/RunForCoverBehavior.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/CombatFixture.h"
#include "support/AssertRecorder.h"

namespace {

class DefendVehicleTest : public ai_test::TeamTest {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        IKQClassUtils::Get()->RegisterClass(26, &simulation_test::MakeCombatOf<26>);
        BehaviorTable::Install();
        mgr_ai_ = VokAIMgr::Create();
        ASSERT_EQ(mgr_ai_->Initialize(), 0);
        team_->SetName("Escort");
        for (std::uint32_t i = 0; i < 4; ++i) Member(10 + i, KQVector3(0.0f, 2.0f * static_cast<float>(i), 0.0f));
        team_->SetFormationLeader(team_->GetHumanAI(0));
    }
    void TearDown() override {
        for (std::uint32_t i = 0; i < team_->GetNumMembers(); ++i) team_->GetHumanAI(i)->GetAI().Clear();
        team_->Clear();
        team_.reset();
        delete mgr_ai_;
        TeamTest::TearDown();
    }
    // Whether the member was told to suppress (his head), with the run for cover and the cover
    // area behind it either way.
    bool Suppresses(std::uint32_t member) const {
        const Behavior* head = team_->GetHumanAI(member)->GetAI().TopBehavior();
        return head && head->Type() == kSuppressBehaviorType;
    }

    VokAIMgr* mgr_ai_ = nullptr;
};

TEST_F(DefendVehicleTest, EveryMemberCoversThePointAheadAndTheSuppressorsChanceHalvesOnEachOneTold) {
    // Leader at the origin facing +x, no contacts: the point lies 10 ahead of him.
    int first = 0, secondAfterFirst = 0, secondAlone = 0, firstTold = 0;
    const int trials = 600;
    for (int trial = 0; trial < trials; ++trial) {
        DefendVehicleBehavior* defend = DefendVehicleBehavior::Allocate();
        defend->DeployAroundVehicle(*team_);
        for (std::uint32_t i = 0; i < team_->GetNumMembers(); ++i) {
            const Behavior* b = team_->GetHumanAI(i)->GetAI().TopBehavior();
            if (b && b->Type() == kSuppressBehaviorType) {
                EXPECT_EQ(static_cast<const SuppressBehavior*>(b)->GetTarget(), KQVector3(10.0f, 0.0f, 0.0f));
                b = b->GetNext();
            }
            ASSERT_TRUE(b && b->Type() == kRunForCoverBehaviorType) << "member " << i;
            EXPECT_EQ(static_cast<const RunForCoverBehavior*>(b)->GetThreatLocation(), KQVector3(10.0f, 0.0f, 0.0f));
            b = b->GetNext();
            ASSERT_TRUE(b && b->Type() == kCoverAreaBehaviorType) << "member " << i;
            EXPECT_EQ(static_cast<const CoverAreaBehavior*>(b)->GetCoverLocation(), KQVector3(10.0f, 0.0f, 0.0f));
            EXPECT_EQ(b->GetNext(), nullptr);
        }
        const bool one = Suppresses(0), two = Suppresses(1);
        first += one;
        if (one) {
            ++firstTold;
            secondAfterFirst += two;
        } else {
            secondAlone += two;
        }
        defend->Release();
    }
    EXPECT_NEAR(static_cast<double>(first) / trials, 0.5, 0.07);
    EXPECT_NEAR(static_cast<double>(secondAfterFirst) / firstTold, 0.25, 0.07) << "halved: the first was told";
    EXPECT_NEAR(static_cast<double>(secondAlone) / (trials - firstTold), 0.5, 0.08) << "not halved: nobody was";
}

TEST_F(DefendVehicleTest, WithoutAnEscortBehindTheEngagementTheFightEndsAtOnce) {
    tavrin::test::AssertRecorder asserts;
    DefendVehicleBehavior* defend = DefendVehicleBehavior::Allocate();
    team_->PushFront(DelayBehavior::Allocate());
    bool completed = false;
    Behavior* add = nullptr;
    defend->ExecuteFireTeam(team_.get(), completed, add);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(asserts.Fired("false"));
    EXPECT_FALSE(defend->IsStarted());
    defend->Release();
}

TEST_F(DefendVehicleTest, TheStoredFormKeepsTheStartedByte) {
    for (const bool started : {false, true}) {
        std::ostringstream out;
        DefendVehicleBehavior* defend = DefendVehicleBehavior::Allocate();
        defend->Write(out);
        std::string bytes = out.str();
        // The started byte comes last.
        bytes.back() = static_cast<char>(started ? 1 : 0);
        std::istringstream in(bytes);
        VokStreamReader reader(in, "test");
        DefendVehicleBehavior* read = DefendVehicleBehavior::Allocate();
        ASSERT_TRUE(read->ReadBehavior(reader));
        EXPECT_EQ(read->IsStarted(), started);
        EXPECT_EQ(read->GetVehicleAI(), nullptr) << "found again on its next run";
        read->Release();
        defend->Release();
    }
}

}  // namespace
