// The probe of a soldier who has spotted an enemy: it ends at once with its line, unless his
// fire team keeps the Vale rules, or it was told not to stop on contact and the team may
// advance at all costs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/MoveBehaviors.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/AwarenessFixture.h"
#include "support/DruvoCapture.h"
#include "unitai/HumanAI.h"

namespace {

using simulation_test::AwareSoldier;

// Puts one sentry in view of one enemy, then asks a series of probes whether that sighting stops
// them. SetUp installs the factory and behaviour table before the AI manager is created, and
// TearDown undoes this in reverse. Watch builds the units round the sentry and runs world and AI
// together until he has had time to see the enemy. The test then changes the rules of his team
// between cases, while the sighting itself stays the same.
class ProbeSightingTest : public simulation_test::AwarenessWorldTest {
protected:
    void SetUp() override {
        AwarenessWorldTest::SetUp();
        // Set hands back the factory it replaces. It is kept because factory_ dies with the
        // fixture and must not stay installed after it.
        previousFactory_ = IHumanAIFactory::Set(&factory_);
        BehaviorTable::Install();
        ai_ = VokAIMgr::Create();
        ASSERT_EQ(ai_->Initialize(), 0);
    }
    void TearDown() override {
        delete ai_;
        IHumanAIFactory::Set(previousFactory_);
        AwarenessWorldTest::TearDown();
    }
    // The sentry's AI in company 1's first team, the simulation's frames of 50 ms and the AI's.
    HumanAI* Watch(AwareSoldier& sentry, float seconds) {
        ai_->CreateCompanyAI(0, "company");
        ai_->CreateCompanyAI(1, "company");
        ai_->CreatePlatoonAI(1, 0, "platoon");
        ai_->CreateFireTeamAI(1, 0, 0, "team", true);
        ai_->CreateHumanAI(1, 0, 0, 0, "Brask", sentry.GetGameObjectID());
        // The world's frame comes first in each round and the AI's update second. With 2.0 s this
        // makes about 40 rounds.
        for (float t = 0.0f; t < seconds; t += 0.05f) {
            Frame(50);
            ai_->Update();
        }
        // The cast is unchecked and relies on factory_ making HumanAI objects; a null result stays
        // null for the caller to assert on.
        return static_cast<HumanAI*>(ai_->GetHumanAIByID(sentry.GetGameObjectID()));
    }

    HumanAIFactory factory_;
    VokAIMgr* ai_ = nullptr;

private:
    IHumanAIFactory* previousFactory_ = nullptr;
};

TEST_F(ProbeSightingTest, ASpottedEnemyEndsTheProbeWhereTheTeamsRulesLetHimStop) {
    AwareSoldier* sentry = Soldier(1, KQVector3(-6.0f, 0.0f, 0.0f), 1, KQVector3(1.0f, 0.0f, 0.0f));
    AwareSoldier* enemy = Soldier(2, KQVector3(0.0f, 0.0f, 0.0f), 2, KQVector3(-1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(sentry && enemy);
    enemy->mAI = false;
    sentry->SetAlertLevel(3);
    HumanAI* human = Watch(*sentry, 2.0f);
    ASSERT_NE(human, nullptr);
    ASSERT_TRUE(human->GetAwareness().SawEnemy()) << "the enemy 6 m ahead is seen";
    FireTeamAI& team = *human->GetFireTeamAI();

    // Rows one and three differ only in the stop flag, rows two and three only in the movement
    // rule. The last row has both reasons to stop, so only its combat rule can explain that he
    // goes on.
    const struct {
        bool stopOnContact;
        std::int32_t combat, movement;
        bool stops;
        const char* why;
    } cases[] = {
        {true, kCombatROEAssault, kMovementROEAdvanceAtAllCosts, true, "told to stop"},
        {false, kCombatROEAssault, kMovementROEAdvance, true, "the team may not go on at all costs"},
        {false, kCombatROEAssault, kMovementROEAdvanceAtAllCosts, false, "told to go on, at all costs"},
        {true, kCombatROEVale, kMovementROEAdvance, false, "the Vale rules"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        team.SetCombatROE(c.combat);
        team.SetMovementROE(c.movement);
        // A new probe per case keeps a finished one from affecting the next; the team is shared,
        // so both its rules are set each time.
        ProbeBehavior* probe = ProbeBehavior::Allocate();
        probe->SetTarget(KQVector3(20.0f, 0.0f, 0.0f));
        probe->SetStopOnContact(c.stopOnContact);
        EXPECT_EQ(probe->StopsOnSighting(*human), c.stops);
        if (c.stops) {
            tavrin::test::DruvoCapture link;
            bool completed = false;
            Behavior* add = nullptr;
            probe->ExecuteHuman(human, completed, add);
            EXPECT_TRUE(completed && probe->IsProbeDone());
            EXPECT_TRUE(probe->IsScriptEmpty()) << "no walk begun";
            bool said = false;
            // The text is read as a C string starting 12 bytes into the record.
            for (const auto& record : link.Records(5))
                said = said || std::string(reinterpret_cast<const char*>(record.data() + 12))
                                       .find("Brask: probe completed, i spotted someone") != std::string::npos;
            EXPECT_TRUE(said);
        }
        probe->Release();
    }
}

}  // namespace
