// The soldier AI over the simulation's awareness: what a soldier's image holds (an enemy seen,
// one heard near enough, a gunshot, a fallen friend) raises its alert level as its level and
// its fire team allow, after its reaction delay, and each change is logged.
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>

#include <string>
#include <utility>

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

class HumanAIAwarenessTest : public unitai_test::HumanAIWorldTest {
protected:
    void SetUp() override {
        HumanAIWorldTest::SetUp();
        gRandom.Seed(71);
    }
};

// A parameterised case is named by its reason, so the registered test names stay the same
// from run to run (a printed case holds pointers and padding).
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name(info.param.why);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// An enemy in sight at that distance, the sentry's level before and after, and whether its
// fire team may advance.
struct SightCase {
    std::int32_t from;
    float distance;
    bool mayAdvance;
    std::int32_t to;
    const char* why;
};

class SightRuleTest : public HumanAIAwarenessTest, public testing::WithParamInterface<SightCase> {};

TEST_P(SightRuleTest, AnEnemyInSightRaisesTheLevelAsTheLevelAndTheFireTeamAllow) {
    const SightCase& c = GetParam();
    // West of the wall at x = 10.
    AwareSoldier* sentry = Soldier(1, KQVector3(-c.distance, 0.0f, 0.0f), 1, kEast);
    AwareSoldier* enemy = Soldier(2, KQVector3(0.0f, 0.0f, 0.0f), 2, kWest);
    ASSERT_TRUE(sentry && enemy);
    enemy->mAI = false;
    sentry->SetAlertLevel(c.from);
    Think(0.05f);
    ASSERT_NE(AIOf(sentry), nullptr);
    AIOf(sentry)->GetFireTeam()->SetMovementROE(c.mayAdvance ? kMovementROEAdvance : kMovementROEHold);
    Think(2.0f);
    EXPECT_EQ(sentry->GetAlertLevel(), c.to) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SightRuleTest,
    testing::Values(SightCase{2, 8.0f, false, 3, "a team that holds goes to combat"},
                    SightCase{1, 8.0f, false, 3, "bored, holding"},
                    SightCase{2, 35.0f, false, 3, "far off in the open"},
                    SightCase{1, 8.0f, true, 3, "an enemy made out is combat also for a team that may advance"},
                    SightCase{0, 8.0f, false, 0, "asleep: no contact is taken"},
                    SightCase{4, 8.0f, false, 4, "terrified: no contact is taken"}),
    CaseName<SightCase>);

TEST_F(HumanAIAwarenessTest, TheRiseWaitsForTheReactionDelayAndIsLogged) {
    AwareSoldier* sentry = Soldier(1, KQVector3(0.0f, 0.0f, 0.0f), 1, kEast);
    AwareSoldier* enemy = Soldier(2, KQVector3(8.0f, 0.0f, 0.0f), 2, kWest);
    ASSERT_TRUE(sentry && enemy);
    sentry->SetActorName(KQString("Sentry"));
    enemy->mAI = false;
    Think(0.2f);
    EXPECT_EQ(sentry->GetAlertLevel(), 2) << "seen at once, but an alert soldier reacts after 0.25 s at least";
    const float delay = AIOf(sentry)->GetAwareness().GetReactionDelay();
    EXPECT_GE(delay, 0.25f);
    EXPECT_LE(delay, 0.75f);
    Think(1.0f);
    EXPECT_EQ(sentry->GetAlertLevel(), 3);
    EXPECT_EQ(enemy->GetAlertLevel(), 2) << "the player's soldier has no AI to raise it";
    EXPECT_NE(log_.Text().find("Sentry: alert level 2 -> 3\n"), std::string::npos) << log_.Text();
    EXPECT_EQ(log_.Text().find("alert level 3 -> 3"), std::string::npos) << "only changes are logged";
}

// What keeps a sentry at its level with another soldier 8 m before its eyes.
struct QuietCase {
    const char* why;
    void (*prepare)(AwareSoldier& sentry, AwareSoldier& other, HumanAI& ai, VokAIMgr& mgr);
};

class QuietTest : public HumanAIAwarenessTest, public testing::WithParamInterface<QuietCase> {};

TEST_P(QuietTest, NoRiseForAFriendAFallenEnemyALockOrAnAIThatIsOff) {
    AwareSoldier* sentry = Soldier(1, KQVector3(0.0f, 0.0f, 0.0f), 1, kEast);
    AwareSoldier* other = Soldier(2, KQVector3(8.0f, 0.0f, 0.0f), 2, kWest);
    ASSERT_TRUE(sentry && other);
    other->mAI = false;
    Think(0.05f);
    ASSERT_NE(AIOf(sentry), nullptr);
    GetParam().prepare(*sentry, *other, *AIOf(sentry), *ai_);
    Think(2.0f);
    EXPECT_EQ(sentry->GetAlertLevel(), 2) << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuietTest,
    testing::Values(
        QuietCase{"a team-mate", [](AwareSoldier&, AwareSoldier& other, HumanAI&, VokAIMgr&) { other.SetTeam(1); }},
        QuietCase{"a dead enemy", [](AwareSoldier&, AwareSoldier& other, HumanAI&, VokAIMgr&) { other.mDead = true; }},
        QuietCase{"a locked level", [](AwareSoldier&, AwareSoldier&, HumanAI& ai, VokAIMgr&) { ai.SetAlertLocked(true); }},
        QuietCase{"frozen awareness",
                  [](AwareSoldier&, AwareSoldier&, HumanAI& ai, VokAIMgr&) { ai.SetAwarenessFrozen(true); }},
        QuietCase{"AI switched off", [](AwareSoldier&, AwareSoldier&, HumanAI&, VokAIMgr& mgr) { mgr.ToggleAI(); }},
        QuietCase{"a player's soldier",
                  [](AwareSoldier& sentry, AwareSoldier&, HumanAI&, VokAIMgr&) { sentry.mAI = false; }}),
    CaseName<QuietCase>);

TEST_F(HumanAIAwarenessTest, AHeardEnemyCountsAsSeenWithinTheRangeOfTheLevel) {
    // Behind the wall at x = 10, 8 m away: heard running, never seen. The bored sentry's range
    // is 7.5 m, the alert one's 10 m. The two pairs are 100 m apart.
    AwareSoldier* bored = Soldier(1, KQVector3(3.0f, 0.0f, 0.0f), 1, kEast);
    AwareSoldier* alert = Soldier(2, KQVector3(3.0f, 100.0f, 0.0f), 3, kEast);
    AwareSoldier* runner = Soldier(3, KQVector3(11.0f, 0.0f, 0.0f), 2, kWest);
    AwareSoldier* runner2 = Soldier(4, KQVector3(11.0f, 100.0f, 0.0f), 2, kWest);
    ASSERT_TRUE(bored && alert && runner && runner2);
    for (AwareSoldier* r : {runner, runner2}) {
        r->mAI = false;
        r->mRunning = true;
    }
    bored->SetAlertLevel(1);
    Think(2.0f);
    for (auto [sentry, heard] : {std::pair{bored, runner}, std::pair{alert, runner2}}) {
        const AwarenessEntry* entry = Entry(sentry, heard);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetState(), static_cast<std::uint32_t>(kAwareState_Noticed));
    }
    EXPECT_EQ(bored->GetAlertLevel(), 1);
    EXPECT_FALSE(AIOf(bored)->GetAwareness().SawEnemy());
    EXPECT_EQ(alert->GetAlertLevel(), 3);
    EXPECT_TRUE(AIOf(alert)->GetAwareness().SawEnemy());
}

TEST_F(HumanAIAwarenessTest, AGunshotNearABoredSoldierIsFireAtHimAfterHisDelay) {
    AwareSoldier* sentry = Soldier(1, KQVector3(0.0f, 0.0f, 0.0f), 1, kEast);
    AwareSoldier* shooter = Soldier(3, KQVector3(14.0f, 0.0f, 0.0f), 2, kWest);
    ASSERT_TRUE(sentry && shooter);
    shooter->mAI = false;
    sentry->SetAlertLevel(1);
    Think(0.5f);
    sim_->NotifyFiredWeapon(shooter, 0);
    Think(0.5f);
    EXPECT_EQ(sentry->GetAlertLevel(), 1) << "a bored soldier reacts after 0.75 s at least";
    Think(1.0f);
    EXPECT_EQ(sentry->GetAlertLevel(), 3) << "a shot within 20 m of him is fire at him: his team goes to combat";
    EXPECT_GT(AIOf(sentry)->GetSuppression(), 0.0f);
}

TEST_F(HumanAIAwarenessTest, AFallenFriendWithinFiveMetresAlarmsHim) {
    AwareSoldier* sentry = Soldier(1, KQVector3(0.0f, 0.0f, 0.0f), 1, kEast);
    AwareSoldier* mate = Soldier(2, KQVector3(3.0f, 1.0f, 0.0f), 1, kEast);
    ASSERT_TRUE(sentry && mate);
    sentry->SetAlertLevel(1);
    Think(1.0f);
    EXPECT_EQ(sentry->GetAlertLevel(), 1);
    // The team-mate pass looks at one soldier's fallen friends a second.
    mate->mDead = true;
    Think(4.0f);
    EXPECT_EQ(sentry->GetAlertLevel(), 3) << "a friend fallen within 5 m";
    EXPECT_GT(AIOf(sentry)->GetSuppression(), 0.0f) << "the loss weighs on him";
}

}  // namespace
