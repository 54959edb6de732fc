// How soon a soldier reacts (his reaction delay by alert level, none for the player's squad)
// and how fallen friends near him weigh on him.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "ai/CompanyAI.h"
#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "core/math/KQRandom.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/AwarenessFixture.h"
#include "unitai/HumanAIWorldFixture.h"
#include "unitai/HumanAI.h"

namespace {

using simulation_test::AwareSoldier;

const KQVector3 kEast(1.0f, 0.0f, 0.0f);
const KQVector3 kWest(-1.0f, 0.0f, 0.0f);
// The side whose fire teams the player commands in these tests.
constexpr std::int32_t kSquadSide = 3;

class HumanAIReactionTest : public unitai_test::HumanAIWorldTest {
protected:
    // An AI for each computer-driven soldier, in the first fire team of his side; the teams
    // of the squad side are the player's.
    void Enlist() override {
        for (VokSimController* soldier : sim_->GetSoldiers()) {
            if (!soldier || !soldier->IsAIControlled() || ai_->GetHumanAIByID(soldier->GetGameObjectID())) continue;
            EnlistIn(*soldier, static_cast<std::uint32_t>(soldier->GetTeam()), 0, 0, soldier->GetTeam() != kSquadSide);
        }
    }
};

struct DelayCase {
    std::int32_t side;
    std::int32_t level;
    float min;
    float max;
    const char* why;
};

TEST_F(HumanAIReactionTest, TheReactionDelayIsDrawnFromTheRangeOfTheAlertLevel) {
    const DelayCase cases[] = {
        {1, 0, 1.0f, 2.5f, "asleep"},
        {1, 1, 0.75f, 1.25f, "bored"},
        {1, 2, 0.25f, 0.75f, "alert"},
        {1, 3, 0.1f, 0.25f, "in combat"},
        {1, 4, 1.0f, 2.5f, "terrified"},
        {kSquadSide, 2, 0.0f, 0.0f, "the player's squad reacts at once"},
        {kSquadSide, 3, 0.0f, 0.0f, "also in combat"},
    };
    gRandom.Seed(19);
    // All made before the first frame (the awareness takes in the soldiers there are then),
    // each 15 m north of the last, all looking east.
    std::vector<AwareSoldier*> soldiers;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        soldiers.push_back(Soldier(static_cast<std::uint32_t>(i + 1), KQVector3(0.0f, 15.0f * static_cast<float>(i), 0.0f),
                                   cases[i].side, kEast));
        ASSERT_NE(soldiers.back(), nullptr);
        soldiers.back()->SetAlertLevel(cases[i].level);
    }
    Think(0.3f);
    std::vector<float> delays;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const DelayCase& c = cases[i];
        SCOPED_TRACE(c.why);
        ASSERT_NE(AIOf(soldiers[i]), nullptr);
        delays.push_back(AIOf(soldiers[i])->GetAwareness().GetReactionDelay());
        EXPECT_GE(delays.back(), c.min);
        EXPECT_LE(delays.back(), c.max);
    }
    // The same level keeps the delay.
    Think(0.5f);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(AIOf(soldiers[i])->GetAwareness().GetReactionDelay(), delays[i]) << cases[i].why;
}

TEST_F(HumanAIReactionTest, TwoFriendsFallenWithinFiveMetresEachWeighOnAScriptSoldier) {
    AwareSoldier* sentry = Soldier(1, KQVector3(0.0f, 0.0f, 0.0f), 1, kEast);
    AwareSoldier* mate = Soldier(2, KQVector3(3.0f, 1.0f, 0.0f), 1, kEast);
    AwareSoldier* other = Soldier(3, KQVector3(2.0f, -2.0f, 0.0f), 1, kEast);
    AwareSoldier* distant = Soldier(4, KQVector3(8.0f, 0.5f, 0.0f), 1, kEast);
    ASSERT_TRUE(sentry && mate && other && distant);
    // Of his side but of no fire team of his (no AI): only his own eyes tell him of them.
    for (AwareSoldier* friendly : {mate, other, distant}) friendly->mAI = false;
    sentry->SetAlertLevel(1);
    Think(1.0f);
    HumanAI* ai = AIOf(sentry);
    ASSERT_NE(ai, nullptr);
    // Used to gunfire (five events just now): what follows counts plainly.
    for (int i = 0; i < 5; ++i) ai->OnUnderFire();
    ai->SetSuppression(0.0f);
    for (AwareSoldier* fallen : {mate, other, distant}) fallen->mDead = true;
    Think(6.0f);
    EXPECT_EQ(sentry->GetAlertLevel(), 3) << AIOf(sentry)->GetSuppression();
    // 0.35 each for the two within 5 m, in combat by then (not the unprepared double); the
    // one at 8 m does not count.
    EXPECT_NEAR(ai->GetSuppression(), 0.7f, 1e-4f) << "events " << ai->GetSuppressionEvents() << " value " << ai->GetSuppression();
}

}  // namespace
