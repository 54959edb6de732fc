// A plan's Restart step on a fire team: the line to the debugging tool with the script's owner
// id, the team's script replaced (the step released with it, never completed, nothing of it
// touched after), a plan id that names no plan leaving an empty script, and its stream form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "ai/FireTeamAI.h"
#include "behaviors/BehaviorFixture.h"
#include "behaviors/SoldierBehaviors.h"
#include "behaviors/TeamRestartPlan.h"
#include "frame/messages/VokStreamReader.h"
#include "support/DruvoCapture.h"

namespace {

using tavrin::test::DruvoCapture;

class TeamRestartPlanTest : public behavior_test::BehaviorPoolsFixture {};

TEST_F(TeamRestartPlanTest, TheTeamLoopsWithALineAndTheStepGoesWithItsScript) {
    DruvoCapture link;
    FireTeamAI team(0, 1, 2);
    team.SetName("Gate");
    std::int32_t owner = -1;
    ASSERT_TRUE(AI::MakeFireTeamOwnerID(0, 1, 2, owner));
    team.SetOwnerID(owner);
    TeamRestartPlan* restart = TeamRestartPlan::Allocate();
    restart->SetPlanIndex(4711);  // no mission names it
    team.PushBack(restart);
    team.PushBack(DelayBehavior::Allocate());  // a step after the restart
    link.Clear();
    asserts_.Clear();

    team.Execute(&team);
    EXPECT_TRUE(Asserted("planentry"));
    EXPECT_TRUE(team.IsScriptEmpty()) << "no stale step left";
    EXPECT_EQ(Behavior::mInUse, inUseBefore_) << "the restart and the step after it went back";
    const auto texts = link.Records(5);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(DruvoCapture::S32(texts[0], 8), owner);
    EXPECT_STREQ(reinterpret_cast<const char*>(texts[0].data() + 12), "Gate: looping this plan back to start");
    for (const auto& record : link.Records(KQScript::kChangeRecordType))
        EXPECT_NE(DruvoCapture::S32(record, 16), KQScript::kOpPopFront) << "the restart is never popped as completed";

    team.Update();
    EXPECT_TRUE(team.IsScriptEmpty());
}

TEST_F(TeamRestartPlanTest, ThePlanIndexTravelsAndResetsToZero) {
    FireTeamAI written(0, 0, 0);
    TeamRestartPlan* restart = TeamRestartPlan::Allocate();
    restart->SetPlanIndex(-7);
    written.PushBack(restart);
    std::ostringstream out;
    written.KQScript::WriteScript(out);
    const std::string form = out.str();
    ASSERT_EQ(form.size(), 2u + 2u + 2u + 4u) << "class id, own stack, next, the index";
    std::istringstream in(form);
    VokStreamReader reader(in, "test");
    FireTeamAI read(0, 0, 0);
    ASSERT_TRUE(read.ReadScript(reader));
    ASSERT_TRUE(read.IsTopBehavior(kTeamRestartPlanType));
    EXPECT_EQ(static_cast<TeamRestartPlan*>(read.TopBehavior())->GetPlanIndex(), -7);
    read.Clear();
    written.Clear();
    TeamRestartPlan* again = TeamRestartPlan::Allocate();
    EXPECT_EQ(again->GetPlanIndex(), 0);
    again->Release();
}

}  // namespace
